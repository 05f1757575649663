// The elements of the bonus level: the queue on the ledge, throws, bounces on the
// spring board, the catch zone, sinking and the squash.
#include "BonusFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace Lumo;
using BonusFixtures::Playfield;

class BonusElements : public Playfield {};

TEST_F(BonusElements, QueueWalksToTheStopOneWaitingAtATime)
{
    Make({0, kBonusBird + 2, kBonusHeart}, 300);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(E(i).x, -33.0f * static_cast<float>(i + 1));
        EXPECT_FLOAT_EQ(E(i).y, static_cast<float>(geometry.elemY));
        EXPECT_EQ(E(i).state, kElementWalking);
        EXPECT_EQ(E(i).follows, i > 0 ? 1 : 0);
        EXPECT_EQ(E(i).hasFollower, i < 2 ? 1 : 0);
        EXPECT_GE(std::fabs(E(i).spin), 0.05f);
        EXPECT_LT(std::fabs(E(i).spin), 0.1f);
    }
    EXPECT_EQ(E(1).image, &host.birdImage);

    // On the way in, a follower never comes closer than 42 nor falls more than 45 behind.
    const int walked = RunUntil([&] {
        if (tick > 0)
            for (size_t i = 1; i < 3; ++i) {
                const float gap = E(i - 1).x - E(i).x;
                EXPECT_GE(gap, 42.0f);
                EXPECT_LE(gap, 45.0f);
            }
        return E(0).state == kElementWaiting;
    });
    EXPECT_EQ(walked, 90 + 33);
    EXPECT_FLOAT_EQ(E(0).x, static_cast<float>(geometry.elemXStop));
    EXPECT_EQ(field.waiting, 0);
    RunUntil([&] { return E(2).state == kElementBlocked && E(1).state == kElementBlocked; }, 50);
    EXPECT_FLOAT_EQ(E(1).x, 90.0f - 42.0f);
    EXPECT_FLOAT_EQ(E(2).x, 90.0f - 84.0f);
    EXPECT_EQ(host.progress, 0);

    // Thrown 300 updates after reaching the stop; the next one leads now and walks on.
    const int stopped = walked;
    RunUntil([&] { return E(0).state == kElementFlying; });
    EXPECT_EQ(tick - stopped, 300);
    EXPECT_EQ(host.progress, 1);
    EXPECT_EQ(host.Count(SOUND_VILET_NEW), 1);
    EXPECT_EQ(E(0).sparks, 1);
    EXPECT_EQ(E(1).follows, 0);
    EXPECT_EQ(E(1).state, kElementWalking);
    // The element behind stays blocked until its leader is more than 44 ahead.
    RunUntil([&] { return E(2).state == kElementWalking; });
    EXPECT_GT(E(1).x - E(2).x, 44.0f);
    EXPECT_LE(E(1).x - E(2).x, 45.0f);
    RunUntil([&] { return E(1).state == kElementWaiting; });
    EXPECT_EQ(field.waiting, 1);
}

TEST_F(BonusElements, SpringBounceThrowsAgainAndPushesTheBoard)
{
    Make({kBonusBird}, 100);
    // Falling at 3.7 onto the board.
    Throw(0, 400.0f, static_cast<float>(geometry.gunY) - 12.0f, 0.0f, 3.7f);
    field.StepElements(++tick);
    EXPECT_EQ(host.Count(SOUND_PRIG_SKOK), 1);
    EXPECT_EQ(field.boat.depth, 6);
    EXPECT_EQ(field.boat.ripples[0].active, 1);
    EXPECT_EQ(E(0).springBounces, 1);
    // Its own throw again: the arc comes down at x ≈ 400 + 141, short of the deck.
    EXPECT_FLOAT_EQ(E(0).vx, 1.2f);
    EXPECT_FLOAT_EQ(E(0).vy, -2.95f);
    EXPECT_GE(std::fabs(E(0).spin), 0.05f);
}

TEST_F(BonusElements, BounceThatWouldLandNearTheDeckIsAimedAtToPoint)
{
    struct Case {
        float x;
        bool reaimed;
    };
    // The natural arc lands 141 px on; the deck's edge less 30 is at 670.
    const Case cases[] = {{400.0f, false}, {520.0f, false}, {540.0f, true}, {640.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        Make({0}, 100);
        field.boat.x = static_cast<int>(c.x);
        std::vector<float> speeds;
        for (int round = 0; round < 40; ++round) {
            Throw(0, c.x, static_cast<float>(geometry.gunY) - 12.0f, 0.0f, 1.0f);
            field.StepElements(++tick);
            ASSERT_EQ(E(0).springBounces, 1);
            E(0).springBounces = 0;
            if (!c.reaimed) {
                EXPECT_FLOAT_EQ(E(0).vx, 1.2f);
                continue;
            }
            // vx 1.0 to 1.5 in tenths, vy = −ay (d / vx + 15) with d half the way left.
            const float tenths = E(0).vx * 10.0f;
            EXPECT_NEAR(tenths, std::round(tenths), 1e-4);
            EXPECT_GE(E(0).vx, 1.0f);
            EXPECT_LE(E(0).vx, 1.5f + 1e-6f);
            const float d = (static_cast<float>(geometry.toPoint) - c.x) * 0.5f;
            EXPECT_NEAR(E(0).vy, -0.04f * (d / E(0).vx + 15.0f), 1e-4);
            speeds.push_back(E(0).vx);
        }
        if (c.reaimed) {
            std::sort(speeds.begin(), speeds.end());
            EXPECT_LT(speeds.front(), 1.05f);
            EXPECT_GT(speeds.back(), 1.45f);
        }
    }
}

TEST_F(BonusElements, MissedElementDropsStraightAndHurriesTheNextThrow)
{
    struct Case {
        const char* what;
        bool anotherInFlight;
    };
    const Case cases[] = {{"nothing else in the air", false}, {"another in the air", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.Reset();
        tick = 0;
        Make({0, 1, 2}, 100);
        field.boat.x = 150;
        Throw(0, 300.0f, static_cast<float>(geometry.gunY) + 25.0f, 2.0f, 1.0f);
        if (c.anotherInFlight)
            Throw(1, 500.0f, 100.0f, 0.0f, -3.0f);
        E(2).state = kElementWaiting;
        E(2).countdown = 400;
        field.waiting = 2;
        // The first step still carries it 2 px on; then it falls straight.
        field.StepElements(++tick);
        EXPECT_FLOAT_EQ(E(0).x, 302.0f);
        EXPECT_FLOAT_EQ(E(0).vx, 0.0f);
        RunUntil([&] { return E(0).state == kElementOut; }, 100);
        EXPECT_FLOAT_EQ(E(0).x, 302.0f);
        ASSERT_EQ(host.splashes.size(), 1u);
        EXPECT_FLOAT_EQ(host.splashes[0], 302.0f);
        EXPECT_EQ(host.Count(SOUND_PROPAST), 1);
        // Otherwise its own delay runs on.
        EXPECT_EQ(E(2).countdown, c.anotherInFlight ? 400 - tick : BonusPlayfield::kThrowAfterLoss);
    }
}

TEST_F(BonusElements, CatchZoneHopsFirstAndScoresOnTheSecondContact)
{
    struct Case {
        int kind;
        size_t treasures, hearts;
    };
    for (const Case& c : {Case{3, 1, 0}, Case{kBonusBird + 4, 1, 0}, Case{kBonusHeart, 0, 1}}) {
        SCOPED_TRACE(c.kind);
        host.Reset();
        Make({c.kind}, 100);
        field.boat.x = 150;
        const float deckY = static_cast<float>(geometry.elemY);
        Throw(0, static_cast<float>(geometry.grenzRight) + 10.0f, deckY - 40.0f, 1.0f, 2.5f);
        E(0).angle = 2.0f;
        RunUntil([&] { return E(0).deckHops == 1; }, 100);
        // The first contact sinks 16 px into the deck's front before it hops.
        EXPECT_GT(E(0).y, deckY + 12.0f);
        EXPECT_FLOAT_EQ(E(0).vx, 0.1f);
        EXPECT_FLOAT_EQ(E(0).vy, -1.5f);
        EXPECT_EQ(E(0).righting, 1);
        EXPECT_EQ(E(0).state, kElementFlying);
        EXPECT_TRUE(host.treasures.empty() && host.hearts.empty());
        RunUntil([&] { return E(0).state == kElementLanded; }, 200);
        EXPECT_NEAR(E(0).y, deckY, 3.0f);
        EXPECT_TRUE(host.treasures.empty() && host.hearts.empty());
        // It scores once its squash is over, walks off the right edge and counts caught.
        RunUntil([&] { return E(0).state == kElementWalkingOff; }, 100);
        EXPECT_FLOAT_EQ(E(0).y, deckY);
        EXPECT_EQ(host.Count(SOUND_USPECH), 1);
        EXPECT_FLOAT_EQ(E(0).angle, 0.0f);
        RunUntil([&] { return E(0).state == kElementOut; }, 200);
        EXPECT_EQ(field.caught, 1);
        EXPECT_EQ(host.treasures.size(), c.treasures);
        EXPECT_EQ(host.hearts.size(), c.hearts);
        EXPECT_TRUE(host.splashes.empty());
        EXPECT_FALSE(field.StepElements(++tick)) << "nothing left in play";
    }
}

TEST_F(BonusElements, SquashGoesDownAndBackByTwoHundredthsAnUpdate)
{
    struct Case {
        float target;
        int updates;
    };
    for (const Case& c : {Case{0.6f, 40}, Case{0.7f, 30}, Case{0.9f, 10}}) {
        SCOPED_TRACE(c.target);
        BonusElement e;
        e.SquashY(c.target);
        float lowest = 1.0f;
        int updates = 0;
        while (e.squashMode != kNoSquash && updates < 100) {
            if (e.SquashDone())
                e.StartUnsquash();
            e.StepSquash();
            lowest = std::min(lowest, e.scaleY);
            ++updates;
        }
        EXPECT_FLOAT_EQ(lowest, c.target);
        EXPECT_NEAR(updates, c.updates, 2);
        EXPECT_FLOAT_EQ(e.scaleY, 1.0f);
        EXPECT_FLOAT_EQ(e.scaleX, 1.0f);
    }
}

}  // namespace
