/*
 * Compares the random generator with known MT19937 results and with std::mt19937. The generator
 * returns 31-bit non-negative numbers, so the tests clear the top bit of each 32-bit reference
 * value before comparing. Both tracked generators must be drawn in step, because a single skipped
 * value shifts the rest of the sequence.
 */
#include "core/MersenneTwister.h"

#include <gtest/gtest.h>

#include <random>

using Lumo::MersenneTwister;

namespace {

TEST(MersenneTwister, MatchesPublishedReferenceOutputs)
{
    MersenneTwister mt(5489);
    const uint32_t expected[] = {3499211612u, 581869302u, 3890346734u, 3586334585u, 545404204u};
    for (uint32_t e : expected)
        EXPECT_EQ(mt.Next(), static_cast<int32_t>(e & 0x7FFFFFFFu));
    MersenneTwister tenThousand(5489);
    int32_t v = 0;
    for (int i = 0; i < 10000; ++i)
        v = tenThousand.Next();
    EXPECT_EQ(v, static_cast<int32_t>(4123659995u & 0x7FFFFFFFu));
}

TEST(MersenneTwister, MatchesStandardGeneratorAcrossRegenerations)
{
    // 1300 draws cover the first regeneration, the 625th draw's second one and more.
    for (uint32_t seed : {1u, 4357u, 5489u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(seed);
        MersenneTwister mt(seed);
        std::mt19937 reference(seed);
        // The state holds 624 words, so draws 1, 625 and 1249 rebuild it. 1300 draws pass the
        // third of these.
        for (int i = 0; i < 1300; ++i)
            ASSERT_EQ(mt.Next(), static_cast<int32_t>(reference() & 0x7FFFFFFFu)) << "draw " << i;
    }
}

TEST(MersenneTwister, SeedZeroMeans4357AndReseedRestarts)
{
    MersenneTwister a(0);
    MersenneTwister b(4357);
    MersenneTwister c;
    for (int i = 0; i < 700; ++i) {
        int32_t v = a.Next();
        ASSERT_EQ(v, b.Next());
        ASSERT_EQ(v, c.Next());
        ASSERT_GE(v, 0);
    }
    // Reseeding comes 700 draws in, in the middle of a state table, so it must discard the unused
    // words as well.
    a.Seed(77);
    std::mt19937 reference(77);
    EXPECT_EQ(a.Next(), static_cast<int32_t>(reference() & 0x7FFFFFFFu));
}

TEST(MersenneTwister, GlobalGeneratorReplaysAfterReseed)
{
    Lumo::RandomSeed(123456);
    // Elements in braces are evaluated from left to right, so the array holds the draws in the
    // order they were made.
    int32_t first[3] = {Lumo::RandomNext(), Lumo::RandomNext(), Lumo::RandomNext()};
    Lumo::RandomSeed(123456);
    for (int32_t v : first)
        EXPECT_EQ(Lumo::RandomNext(), v);
    std::mt19937 reference(123456);
    EXPECT_EQ(first[0], static_cast<int32_t>(reference() & 0x7FFFFFFFu));
}

}  // namespace
