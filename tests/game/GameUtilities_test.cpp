/*
 * Drives the game's small core helpers through fixed inputs and compares the results with values
 * worked out by hand. Much of what is tested lives in process-wide state: the trig tables, the
 * random state, the typed-key buffer, the digit separator and the time zone. So the tests bring
 * that state to a known point first, by filling the tables, seeding before drawing or emptying the
 * buffer. The separator and the time zone are put back afterwards, since later tests share the
 * process.
 */
#include "game/core/GameUtilities.h"

#include "game/core/GameSettings.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <cmath>
#include <numbers>
#include <vector>

namespace Lumo {
namespace {

TEST(GameUtilities, TrigTablesHoldTheSineAndCosineOfEachStep)
{
    InitTrigTables();
    // Index 1024 is a full turn, so the tables hold at least 1025 entries. The angle is rounded to
    // float before the sine is taken, and the tolerance of 1e-6 absorbs that rounding.
    for (int i : {0, 1, 255, 256, 512, 768, 1023, 1024}) {
        const double angle = static_cast<float>(i * 2.0 * std::numbers::pi / 1024.0);
        EXPECT_NEAR(gSinTable[i], std::sin(angle), 1e-6) << i;
        EXPECT_NEAR(gCosTable[i], std::cos(angle), 1e-6) << i;
    }
}

TEST(GameUtilities, FastSinAndCosReadTheStepTheAngleFallsIn)
{
    InitTrigTables();
    const float step = static_cast<float>(2.0 * std::numbers::pi / 1024.0);
    struct Case {
        const char* what;
        float radians;
        int entry;
    };
    // The angle is divided by the step and truncated towards zero, then wrapped to 1024 entries:
    // 1024.5 steps become 1024 and wrap to 0, while -1.5 steps become -1 and wrap to 1023. Angles
    // with no usable int value read entry 0.
    const Case cases[] = {
        {"zero", 0.0f, 0},
        // 1.5707964f × 162.97466f is 255.99999…, truncated: entry 255, not 256.
        {"the float nearest pi/2", static_cast<float>(std::numbers::pi / 2), 255},
        {"just above a step", 10.5f * step, 10},
        {"a full turn wraps", 1024.5f * step, 0},
        // A negative angle between two steps takes the step nearer to zero.
        {"just below zero", -0.5f * step, 0},
        {"one and a half steps below zero", -1.5f * step, 1023},
        {"beyond the int range", 1e12f, 0},
        {"not a number", std::nanf(""), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Exact equality is intended: the result is the table entry itself, with no interpolation
        // between neighbours.
        EXPECT_EQ(FastSin(c.radians), gSinTable[c.entry]);
        EXPECT_EQ(FastCos(c.radians), gCosTable[c.entry]);
    }
}

TEST(GameUtilities, GameRandomStepsFromItsSeed)
{
    SetGameRandomSeed(0);
    // From 0 the product is 0, so only the added constant remains. The modulus 0xFFFFFFFF is
    // larger than this state, which therefore comes back unreduced.
    EXPECT_EQ(GameRandomRaw(0xFFFFFFFFu), 512344345u);  // the first step from 0

    SetGameRandomSeed(0);
    EXPECT_EQ(GameRandom(10), 5);

    // n = 0 and an empty range do not step: the next draw is still the first.
    SetGameRandomSeed(0);
    EXPECT_EQ(GameRandom(0), 0);
    EXPECT_EQ(GameRandomRaw(0), 0u);
    EXPECT_EQ(GameRandomRange(4, 4), 4);
    EXPECT_EQ(GameRandomFloat(2.0f, 2.0f), 2.0f);
    EXPECT_EQ(GameRandomFloatMilli(3.0f, 3.0f), 3.0f);
    // The five calls above left the state alone: one stray step would make this the second draw,
    // 2403699884 % 10 = 4.
    EXPECT_EQ(GameRandom(10), 5);
}

// The sequences written out, worked by hand from the step (state × 123455, halved,
// plus 512344345, all modulo 2^32): a saved replay of any level depends on them.
TEST(GameUtilities, GameRandomGivesTheSameFirstValuesForEachSeed)
{
    struct Case {
        uint32_t seed;
        uint32_t states[4];
        int hundreds[4];  // GameRandom(100) from the same seed
    };
    // The product wraps to 32 bits before it is halved, and halving drops the remainder. Seed 1
    // gives 123455 / 2 = 61727, plus 512344345 = 512406072. Seed 0xFFFFFFFF gives 4294843841,
    // halved 2147421920, plus 512344345 = 2659766265.
    const Case cases[] = {
        {0u, {512344345u, 2403699884u, 956726339u, 1037114967u}, {45, 84, 39, 67}},
        {1u, {512406072u, 1918985981u, 1668946490u, 1321243964u}, {72, 81, 90, 64}},
        {12345u, {1274370332u, 1880986635u, 1116459891u, 1892518079u}, {32, 35, 91, 79}},
        {0xFFFFFFFFu, {2659766265u, 1814610236u, 1266091003u, 1919814011u}, {65, 36, 3, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        SetGameRandomSeed(c.seed);
        for (uint32_t state : c.states)
            EXPECT_EQ(GameRandomRaw(0xFFFFFFFFu), state);
        // The four raw draws moved the state on, so the seed is set again to line up the hundreds
        // with the same states: 512406072 % 100 = 72 for seed 1.
        SetGameRandomSeed(c.seed);
        for (int value : c.hundreds)
            EXPECT_EQ(GameRandom(100), value);
    }
}

TEST(GameUtilities, GameRandomFamilyFollowsTheSameSequence)
{
    // Each function draws one step and reduces it its own way; from the same seed
    // they see the same state.
    auto state = [](uint32_t seed) {
        SetGameRandomSeed(seed);
        return GameRandomRaw(0xFFFFFFFFu);  // state mod (2^32 − 1): the state itself below that
    };
    for (uint32_t seed : {0u, 1u, 12345u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(seed);
        const uint32_t s = state(seed);
        SetGameRandomSeed(seed);
        // The mask keeps the result non-negative for large n; with n = 7 the remainder is at most
        // 6 and the mask changes nothing.
        EXPECT_EQ(GameRandom(7), static_cast<int>((s % 7u) & 0x7FFFFFFFu));
        SetGameRandomSeed(seed);
        // The width is 5 - (-3) = 8. For seed 0, 512344345 % 8 = 1, which gives -2.
        EXPECT_EQ(GameRandomRange(-3, 5), -3 + static_cast<int>(s % 8u));
        SetGameRandomSeed(seed);
        EXPECT_EQ(GameRandomFloat(1.0f, 2.0f), static_cast<float>(1.0f + (s % 10000u) / 10000.0));
        SetGameRandomSeed(seed);
        // With the bounds reversed the value runs down from the first one: for seed 0 the
        // remainder is 345, so the result is 2 - 0.345 = 1.655.
        EXPECT_EQ(GameRandomFloatMilli(2.0f, 1.0f), 2.0f - static_cast<float>((s % 1000u) / 1000.0));
    }
}

TEST(GameUtilities, GameRandomStaysInItsRange)
{
    SetGameRandomSeed(99);
    // The seed is fixed, so a failure repeats at the same draw.
    for (int i = 0; i < 2000; ++i) {
        const int r = GameRandom(6);
        ASSERT_TRUE(r >= 0 && r < 6);
        const int range = GameRandomRange(-10, 10);
        ASSERT_TRUE(range >= -10 && range < 10);
        const float f = GameRandomFloat(-1.0f, 1.0f);
        ASSERT_TRUE(f >= -1.0f && f < 1.0f);
        const float milli = GameRandomFloatMilli(1.0f, -1.0f);
        // The first bound can be reached and the second cannot, whichever is larger. The largest
        // fraction is 0.999, so the lowest value here is 1 - 0.999 × 2 = -0.998.
        ASSERT_TRUE(milli > -1.0f && milli <= 1.0f);
    }
}

TEST(GameUtilities, IntPairRunsWhileBothAreSet)
{
    IntPair pair;
    // A new pair counts as not set, and so does one with only its first value filled in.
    EXPECT_FALSE(pair.BothSet());
    pair.first = 500;
    EXPECT_FALSE(pair.BothSet());
    pair.second = pair.first;
    EXPECT_TRUE(pair.BothSet());
    pair.Clear();
    EXPECT_EQ(pair.first, 0);
    EXPECT_EQ(pair.second, 0);
}

TEST(GameUtilities, HeapBlocksCanBeWrittenWholeAndFreed)
{
    for (size_t bytes : {size_t{0}, size_t{1}, size_t{4096}}) {
        SCOPED_TRACE(bytes);
        auto* block = static_cast<unsigned char*>(MemAlloc(bytes));
        ASSERT_NE(block, nullptr) << "even an empty request gives a block of its own";
        // Writing every requested byte touches the end of the block, so a memory checker would
        // notice one that is too short. For 0 bytes nothing is written.
        std::memset(block, 0xA5, bytes);
        MemFree(block);
    }
    MemFree(nullptr);
}

// In a zone five hours east of UTC with no summer time, the day's seconds are UTC's
// plus five hours: the local clock, not the machine's UTC.
TEST(GameUtilities, DaySecondsFollowTheLocalClock)
{
    const char* saved = std::getenv("TZ");
    // The text is copied because setenv may invalidate the pointer from getenv. After that the
    // pointer only tells an unset variable from an empty one.
    const std::string previous = saved ? saved : "";
    // POSIX counts this offset westwards, so -5 means five hours east of UTC; tzset then makes the
    // C library take it up.
    setenv("TZ", "<+05>-5", 1);
    tzset();
    int expected = 0, got = 0;
    // Read again when a second turned between the two clocks.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::time_t before = std::time(nullptr);
        got = GetDaySeconds();
        // At 20:00 UTC this is 72000 + 18000 = 90000, modulo 86400 = 3600: one o'clock on the next
        // local day.
        expected = static_cast<int>((before + 5 * 3600) % 86400);
        if (std::time(nullptr) == before)
            break;
    }
    if (saved)
        setenv("TZ", previous.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    EXPECT_EQ(got, expected);
}

TEST(GameUtilities, FormatClockWritesHoursMinutesAndSeconds)
{
    EXPECT_EQ(FormatClock(3725, ":"), "01:02:05");
    EXPECT_EQ(FormatClock(0, ":"), "00:00:00");
    EXPECT_EQ(FormatClock(59, " - "), "00 - 00 - 59");
    // Hours do not wrap at 24 and may take more than two digits.
    EXPECT_EQ(FormatClock(100 * 3600, ":"), "100:00:00");
}

TEST(GameUtilities, FormatGroupedSeparatesGroupsOfThreeDigits)
{
    const char saved = gGameSettings.rasdel_znak;
    struct Case {
        char separator;
        int value;
        const char* text;
    };
    // The sign is not counted as a digit: -123 gets no separator after the minus, and -1234 gets
    // one after the 1.
    const Case cases[] = {
        {',', 0, "0"},
        {',', 999, "999"},
        {',', 1000, "1,000"},
        {',', 1234567, "1,234,567"},
        {',', 100000, "100,000"},
        {',', INT_MAX, "2,147,483,647"},
        {' ', 25000, "25 000"},
        {'.', -1234, "-1.234"},
        {'.', -123, "-123"},
    };
    for (const Case& c : cases) {
        gGameSettings.rasdel_znak = c.separator;
        EXPECT_EQ(FormatGrouped(c.value), c.text);
    }
    // A failed EXPECT does not leave the function, so the shared setting is restored in that case
    // too.
    gGameSettings.rasdel_znak = saved;
}

TEST(GameUtilities, TypedWordsMatchTheEndOfWhatWasTyped)
{
    auto type = [](const std::string& text) {
        for (char c : text)
            AddTypedChar(c);
    };
    ClearTypedKeys();
    type("abc");
    EXPECT_FALSE(MatchTypedCode("xabc"));  // longer than what was typed
    // "ab" was typed but is not at the end. A failed match keeps the buffer, otherwise "bc" could
    // not match next.
    EXPECT_FALSE(MatchTypedCode("ab"));
    EXPECT_TRUE(MatchTypedCode("bc"));
    EXPECT_FALSE(MatchTypedCode("c"));  // a match empties the buffer

    // Only the last 16 characters are kept, so long typing still matches at its end.
    type(std::string(10000, 'z') + "word");
    EXPECT_TRUE(MatchTypedCode("word"));
    type(std::string(13, 'z') + "word");
    // 17 characters were typed and the first is dropped, leaving 12 z and the word; a code of 18
    // characters is longer than the buffer can hold.
    EXPECT_FALSE(MatchTypedCode(std::string(14, 'z') + "word"));
    ClearTypedKeys();
}

TEST(GameUtilities, ColourTablesByBirdColour)
{
    struct Case {
        int colour;
        Color bird;
        Color light;
    };
    const Case cases[] = {
        {0, Color(255, 255, 255), Color(255, 255, 255)}, {1, Color(255, 32, 32), Color(255, 128, 128)},
        {2, Color(255, 231, 24), Color(255, 255, 128)},  {3, Color(60, 194, 42), Color(128, 255, 128)},
        {4, Color(41, 72, 203), Color(32, 32, 255)},     {5, Color(255, 37, 176), Color(180, 32, 180)},
        {6, Color(20, 20, 20), Color(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        // Packed values are compared, so a difference in alpha fails as well as one in red, green
        // or blue.
        EXPECT_EQ(gBirdColors[c.colour].ToARGB(), c.bird.ToARGB());
        EXPECT_EQ(gBirdLightColors[c.colour].ToARGB(), c.light.ToARGB());
        // The bolt colour is the same for all seven indices.
        EXPECT_EQ(gBoltColors[c.colour].ToARGB(), Color(128, 128, 255).ToARGB());
        EXPECT_EQ(gBirdColors[c.colour].GetAlpha(), 255);
    }
}

}  // namespace
}  // namespace Lumo
