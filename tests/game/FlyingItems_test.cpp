// What flies when birds leave a chain: how items are spawned, how they fall, bounce
// and are caught, the thrown birds that land and walk, the falling leader, and the
// small birds of missed shots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "ItemFixtures.h"
#include "game/app/GameBindings.h"
#include "game/core/GameSettings.h"
#include "game/core/Profiles.h"

namespace LumoTest {
namespace {

using Lumo::CBird;
using Lumo::FlyingItem;

class FlyingItems : public ItemsHarness {
protected:
    CBird& SomeBird()
    {
        std::vector<CBird*> birds = ChainBirds(0);
        EXPECT_GE(birds.size(), 3u);
        return *birds[1];
    }
    // The busy item last filled: the one of highest slot.
    FlyingItem* LastItem()
    {
        FlyingItem* last = nullptr;
        for (FlyingItem& item : stage->flyingItems)
            if (item.state != Lumo::kItemFree)
                last = &item;
        return last;
    }
    int Score() const { return Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressScore); }
};

// A bird that did not slide flies up and to one side within the start limits; its
// removal decides whether it fades, spins away, or is thrown with a trail.
TEST_F(FlyingItems, KnockedOutBirdsByRemovalType)
{
    StartOffering({});
    struct Case {
        int removal;
        int kind;
        bool trail;
    };
    const Case cases[] = {
        {Lumo::kRemoveKnockedOut, Lumo::kItemSpinning, false},
        {Lumo::kRemoveBlast, Lumo::kItemThrown, true},
        {Lumo::kRemoveColourBomb, Lumo::kItemThrown, true},
        {Lumo::kRemoveRocket, Lumo::kItemThrown, true},
        {Lumo::kRemoveEaten, Lumo::kItemThrown, true},
        {Lumo::kRemoveExplosionBackward, Lumo::kItemThrown, true},
        {Lumo::kRemoveExplosion, Lumo::kItemKnockedOut, false},
        {Lumo::kRemoveDagger, Lumo::kItemKnockedOut, false},
        {Lumo::kRemoveSingleKill, Lumo::kItemKnockedOut, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removal);
        for (int round = 0; round < 8; ++round) {
            CBird& b = SomeBird();
            b.slideX = b.x;
            b.slideY = b.y;
            stage->SpawnRemovedBird(&b, c.removal);
            FlyingItem* item = LastItem();
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->kind, c.kind);
            EXPECT_EQ(item->colour, b.colour);
            EXPECT_EQ(item->alpha, 250);
            EXPECT_LT(item->vy, 0.0f) << "it flies up";
            EXPECT_LE(std::fabs(item->vx), 3.5f);
            EXPECT_GE(item->vy, -3.85f);
            EXPECT_EQ(item->emitter1 != nullptr, c.trail);
            if (c.kind != Lumo::kItemKnockedOut) {
                EXPECT_GE(std::fabs(item->spin), 0.025f * 3.14159f);
                EXPECT_LE(std::fabs(item->spin), 0.05f * 3.14159f);
            } else {
                EXPECT_EQ(item->spin, 0.0f);
            }
            stage->ReleaseFlyingItem(*item);
        }
    }
}

// A bird that slid into place flies away from its slide position, at most 3.5
// across and 3.85 up or down.
TEST_F(FlyingItems, SlidBirdFliesFromItsSlidePosition)
{
    StartOffering({});
    struct Case {
        float dx, dy;
        float vx, vy;
    };
    const Case cases[] = {{-10.0f, 0.0f, 3.5f, 0.0f}, {0.0f, 10.0f, 0.0f, -3.85f}, {10.0f, -10.0f, -3.5f, 3.85f}};
    for (const Case& c : cases) {
        CBird& b = SomeBird();
        b.slideX = b.x + c.dx;
        b.slideY = b.y + c.dy;
        stage->SpawnRemovedBird(&b, Lumo::kRemoveExplosion);
        FlyingItem* item = LastItem();
        ASSERT_NE(item, nullptr);
        EXPECT_FLOAT_EQ(item->vx, c.vx) << c.dx << "," << c.dy;
        EXPECT_FLOAT_EQ(item->vy, c.vy) << c.dx << "," << c.dy;
        EXPECT_EQ(item->x, b.x);
        EXPECT_EQ(item->y, b.y);
        stage->ReleaseFlyingItem(*item);
    }
}

// Forty slots: a request that finds none spawns nothing and disturbs nothing.
TEST_F(FlyingItems, FullSlotsDropTheRest)
{
    StartOffering({3});
    CBird& b = SomeBird();
    stage->SpawnTreasures(&b, 45);
    EXPECT_EQ(BusyItems(), Lumo::CGame::kFlyingItemSlots);
    for (const FlyingItem& item : stage->flyingItems) {
        EXPECT_EQ(item.kind, Lumo::kItemTreasure);
        EXPECT_LE(std::fabs(item.vx), Lumo::gGameSettings.treasure_vx_max);
        EXPECT_GE(item.vy, Lumo::gGameSettings.treasure_vy_min);
        EXPECT_LE(item.vy, Lumo::gGameSettings.treasure_vy_max);
    }
    b.carriesBonus = 1;
    stage->SpawnRemovedBird(&b, Lumo::kRemoveBlast);
    stage->SpawnFallingLeader(&b);
    EXPECT_EQ(BusyItems(), Lumo::CGame::kFlyingItemSlots);
    EXPECT_EQ(SoundCount(Lumo::SOUND_ELEM_BONUS), 0) << "no slot, no icon";
    for (const FlyingItem& item : stage->flyingItems) {
        EXPECT_EQ(item.kind, Lumo::kItemTreasure);
    }
}

// A carrier that leaves its chain for any cause releases an icon of an offered kind,
// wearing two turning marks; without an offered kind nothing is released.
TEST_F(FlyingItems, CarrierReleasesAnOfferedIcon)
{
    StartOffering({6});
    CBird& b = SomeBird();
    const int colour = b.colour;
    b.carriesBonus = 1;
    stage->RemoveRun(&b, &b, Lumo::kRemoveMatch);
    FlyingItem* icon = LastItem();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->kind, 6);
    EXPECT_EQ(icon->colour, colour);
    EXPECT_EQ(icon->alpha, 255);
    ASSERT_NE(icon->tween1, nullptr);
    ASSERT_NE(icon->tween2, nullptr);
    EXPECT_TRUE(icon->tween1->Running() && icon->tween2->Running());
    EXPECT_EQ(SoundCount(Lumo::SOUND_ELEM_BONUS), 1);
    Lumo::cTween* mark = icon->tween1;
    stage->ReleaseFlyingItem(*icon);
    EXPECT_FALSE(mark->Running()) << "released with its item";

    stage->offeredKinds.clear();
    CBird& other = SomeBird();
    other.carriesBonus = 1;
    stage->RemoveRun(&other, &other, Lumo::kRemoveBlast);
    EXPECT_EQ(BusyItems(), 0);
}

TEST_F(FlyingItems, PickBonusKind)
{
    StartOffering({});
    EXPECT_EQ(stage->PickBonusKind(), Lumo::CGame::kNoBonusKind);

    stage->offeredKinds = {4};
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(stage->PickBonusKind(), 4);
    }

    stage->offeredKinds = {0, 5};
    int previous = stage->PickBonusKind();
    for (int i = 0; i < 30; ++i) {
        const int kind = stage->PickBonusKind();
        EXPECT_EQ(kind, previous == 0 ? 5 : 0);
        previous = kind;
    }

    stage->offeredKinds = {0, 1, 2, 6, 9};
    std::set<int> seen;
    previous = stage->PickBonusKind();
    for (int i = 0; i < 300; ++i) {
        const int kind = stage->PickBonusKind();
        EXPECT_NE(kind, previous);
        seen.insert(kind);
        previous = kind;
    }
    EXPECT_EQ(seen.size(), 5u);
}

// The gun catches what touches its 100 x 54 box: a treasure scores once and counts,
// an icon starts its bonus; the falling leader is never caught.
TEST_F(FlyingItems, CatchingInTheGunsBox)
{
    StartOffering({3});
    stage->gun.x = 400.0f;
    stage->gun.y = 540.0f;
    const int before = Score();
    FlyingItem& treasure = PutItem(Lumo::kItemTreasure, 400.0f + 50.0f + 9.0f, 540.0f);
    stage->StepFlyingItems();
    EXPECT_EQ(treasure.state, Lumo::kItemFree);
    EXPECT_EQ(Score() - before, Lumo::gGameSettings.score_treasure);
    EXPECT_EQ(Lumo::LevelStats[Lumo::kStatTreasures], 1);
    EXPECT_EQ(SoundCount(Lumo::SOUND_BRULIK_1), 1);
    stage->StepFlyingItems();
    EXPECT_EQ(Score() - before, Lumo::gGameSettings.score_treasure) << "scored once";

    FlyingItem& wide = PutItem(Lumo::kItemTreasure, 400.0f + 50.0f + 11.0f, 540.0f);
    stage->StepFlyingItems();
    EXPECT_EQ(wide.state, Lumo::kItemFlying) << "its box does not reach the gun's";
    stage->ReleaseFlyingItem(wide);

    FlyingItem& icon = PutItem(3, 400.0f, 540.0f);
    stage->StepFlyingItems();
    EXPECT_EQ(icon.state, Lumo::kItemFree);
    EXPECT_TRUE(stage->GuideRunning());

    FlyingItem& leader = PutItem(Lumo::kItemFallingLeader, 400.0f, 530.0f);
    leader.ay = 0.15f;
    stage->StepFlyingItems();
    EXPECT_EQ(leader.state, Lumo::kItemFlying);
}

// The new-bonus dialog's press throws the icon up from the dialog's picture in the
// first slot; the gun follows it (the mouse does not move it meanwhile) and catches it,
// which starts the bonus and ends the following. A second press throws it again from
// the start; kinds that are not bonuses throw nothing.
TEST_F(FlyingItems, TheIntroducedBonusFliesAndTheGunFollowsItUntilCaught)
{
    StartOffering({});
    stage->ThrowIntroducedBonus(15);
    stage->ThrowIntroducedBonus(-1);
    EXPECT_EQ(LastItem(), nullptr);
    EXPECT_EQ(stage->introducedItem, -1);

    FlyingItem& item = stage->flyingItems[0];
    for (int press = 0; press < 2; ++press) {
        stage->ThrowIntroducedBonus(3);
        EXPECT_EQ(stage->introducedItem, 0);
        EXPECT_EQ(item.state, Lumo::kItemFlying);
        EXPECT_EQ(item.kind, 3);
        EXPECT_EQ(item.x, 263.0f);
        EXPECT_EQ(item.y, 272.0f);
        EXPECT_TRUE(item.vx > -4.7f && item.vx <= 2.2f) << item.vx;
        EXPECT_TRUE(item.vy > -5.5f && item.vy <= -2.2f) << item.vy;
        EXPECT_EQ(item.ax, 0.01f);
        EXPECT_EQ(item.ay, 0.07f);
        EXPECT_EQ(item.alpha, 255);
        ASSERT_NE(item.image, nullptr);
        EXPECT_LT(item.frame, item.image->rows);
        EXPECT_EQ(item.frameHeight, item.image->height / item.image->rows);
        ASSERT_TRUE(Tick(3));
    }
    const float gunBefore = stage->gun.x;
    stage->OnMouseMove(gunBefore < 400.0f ? 700 : 100, 300);
    EXPECT_EQ(stage->gun.x, gunBefore) << "the mouse waits while the icon flies";
    int ticks = 0;
    while (stage->introducedItem >= 0 && ticks < 600) {
        const float x = item.x;
        ASSERT_TRUE(Tick());
        ++ticks;
        if (stage->introducedItem >= 0) {
            EXPECT_NEAR(stage->gun.x, std::clamp(x, 50.0f, 750.0f), 8.0f) << "tick " << ticks;
        }
    }
    EXPECT_EQ(stage->introducedItem, -1);
    EXPECT_EQ(item.state, Lumo::kItemFree);
    EXPECT_TRUE(stage->GuideRunning()) << "caught by the gun";

    stage->ThrowIntroducedBonus(6);
    ASSERT_TRUE(stage->LoadLevel(true));
    EXPECT_EQ(stage->introducedItem, -1) << "a level start frees it";
}

// Each bounce on the panel keeps a third of the speed, upward; once an item comes
// down slower than 0.1 it sparkles (a spinning bird does not) and is gone.
TEST_F(FlyingItems, PanelBouncesUntilSlow)
{
    StartOffering({});
    struct Case {
        int kind;
        bool sparkle;
    };
    for (const Case& c : {Case{Lumo::kItemTreasure, true}, Case{Lumo::kItemSpinning, false}}) {
        SCOPED_TRACE(c.kind);
        KillEmitters();
        stage->panelTop = 500;
        stage->gun.x = -1000.0f;
        FlyingItem& item = PutItem(c.kind, 200.0f, 480.0f, 0.0f, 3.0f);
        item.ay = 0.05f;
        item.ax = 0.01f;
        int bounces = 0;
        for (int step = 0; step < 2000 && item.state != Lumo::kItemFree; ++step) {
            const float vy = item.vy;
            stage->StepFlyingItems();
            if (item.state != Lumo::kItemFree && item.vy < 0.0f && vy > 0.0f) {
                ++bounces;
                EXPECT_NEAR(item.vy, -(vy + item.ay) * 0.33f, 1e-5f);
            }
            if (item.state == Lumo::kItemFree) {
                EXPECT_LE(vy + item.ay, 0.1f + 1e-6f);
            }
        }
        EXPECT_EQ(item.state, Lumo::kItemFree);
        EXPECT_GE(bounces, 2);
        EXPECT_EQ(!Emitters(19).empty(), c.sparkle);
    }
}

// Side walls turn an item back; it leaves when its top passes the bottom edge while
// falling, not before.
TEST_F(FlyingItems, WallsAndTheBottomEdge)
{
    StartOffering({});
    stage->panelTop = 100000;
    stage->gun.x = -1000.0f;
    struct Case {
        float x, y, vx, vy;
        bool released;
        float vxAfter;
    };
    const Case cases[] = {
        {300.0f, 300.0f, 0.0f, 1.0f, false, 0.0f},  {300.0f, 610.0f, 0.0f, 1.0f, true, 0.0f},
        {300.0f, 612.0f, 0.0f, -1.0f, false, 0.0f}, {12.0f, 300.0f, -4.0f, 0.0f, false, 4.0f},
        {790.0f, 300.0f, 4.0f, 0.0f, false, -4.0f}, {790.0f, 300.0f, -4.0f, 0.0f, false, -4.0f},
    };
    for (const Case& c : cases) {
        FlyingItem& item = PutItem(Lumo::kItemTreasure, c.x, c.y, c.vx, c.vy);
        stage->StepFlyingItems();
        EXPECT_EQ(item.state == Lumo::kItemFree, c.released) << c.x << "," << c.y;
        if (!c.released) {
            EXPECT_EQ(item.vx, c.vxAfter) << c.x << "," << c.y;
        }
        stage->ReleaseFlyingItem(item);
    }
}

// A thrown bird comes down at y 500 and walks on at 3 the way it was going; it falls as
// every item does and the side wall turns it back; walking into the gun kicks it up
// spinning.
TEST_F(FlyingItems, ThrownBirdLandsWalksAndIsKicked)
{
    StartOffering({});
    stage->panelTop = 1000;  // nothing bounces on the panel here
    stage->gun.x = 400.0f;
    stage->gun.y = 520.0f;
    FlyingItem& away = PutItem(Lumo::kItemThrown, 100.0f, 497.0f, -0.5f, 4.0f);
    away.ay = 0.15f;
    FlyingItem& toward = PutItem(Lumo::kItemThrown, 320.0f, 497.0f, 0.5f, 4.0f);
    toward.ay = 0.15f;
    stage->StepFlyingItems();
    for (FlyingItem* item : {&away, &toward}) {
        EXPECT_EQ(item->kind, Lumo::kItemWalking);
        EXPECT_EQ(item->y, 500.0f);
    }
    EXPECT_EQ(away.vx, -3.0f);
    EXPECT_EQ(toward.vx, 3.0f);
    EXPECT_EQ(away.transform.scaleX, -1.0f) << "mirrored when walking left";

    // Gravity takes hold from the landing: 0.15 more each tick.
    stage->StepFlyingItems();
    EXPECT_FLOAT_EQ(away.y, 500.15f);
    stage->StepFlyingItems();
    EXPECT_FLOAT_EQ(away.y, 500.45f);

    bool kicked = false, turned = false;
    for (int step = 0; step < 200 && !(kicked && turned); ++step) {
        stage->StepFlyingItems();
        if (!turned && away.state == Lumo::kItemFlying && away.kind == Lumo::kItemWalking && away.vx > 0.0f) {
            turned = true;
            EXPECT_LT(away.x - 10.0f, 3.0f) << "at the left wall";
        }
        if (!kicked && toward.kind == Lumo::kItemSpinning) {
            kicked = true;
            EXPECT_LT(toward.vy, 0.0f);
            EXPECT_LT(toward.y + 10.0f, 520.0f - 27.0f) << "above the catch box";
        }
    }
    EXPECT_TRUE(kicked);
    EXPECT_TRUE(turned) << "the left wall turns the walker back";
}

// The falling leader drops straight through the panel; past y 590 it makes the line
// blast and is gone.
TEST_F(FlyingItems, FallingLeaderMakesTheLineBlast)
{
    StartOffering({});
    stage->panelTop = 400;
    CBird& b = SomeBird();
    b.y = 300.0f;
    stage->SpawnFallingLeader(&b);
    FlyingItem* leader = LastItem();
    ASSERT_NE(leader, nullptr);
    EXPECT_EQ(leader->kind, Lumo::kItemFallingLeader);
    EXPECT_EQ(leader->alpha, 254);
    EXPECT_EQ(leader->ay, 0.15f);
    float y = leader->y;
    int steps = 0;
    while (leader->state != Lumo::kItemFree && steps++ < 500) {
        EXPECT_TRUE(Emitters(35).empty());
        y = leader->y;
        stage->StepFlyingItems();
        if (leader->state != Lumo::kItemFree) {
            EXPECT_GE(leader->y, y) << "it never bounces";
        }
    }
    EXPECT_GT(y, 590.0f);
    EXPECT_FALSE(Emitters(35).empty());
}

// At most five small birds; each passes y 400 on its 134th tick and is off.
TEST_F(FlyingItems, MissedShotSmallBirds)
{
    StartOffering({});
    for (int i = 0; i < Lumo::CGame::kSmallBirdSlots; ++i) {
        EXPECT_TRUE(stage->StartMissedShotBird(100.0f * static_cast<float>(i), i));
    }
    EXPECT_FALSE(stage->StartMissedShotBird(600.0f, 1));
    for (int t = 1; t < 134; ++t)
        stage->StepMissedShotBirds();
    for (const Lumo::SmallBird& b : stage->smallBirds) {
        EXPECT_TRUE(b.active);
    }
    EXPECT_EQ(SoundCount(Lumo::SOUND_BULK), 0);
    stage->StepMissedShotBirds();
    for (const Lumo::SmallBird& b : stage->smallBirds) {
        EXPECT_FALSE(b.active);
    }
    EXPECT_EQ(SoundCount(Lumo::SOUND_BULK), Lumo::CGame::kSmallBirdSlots);

    // An ordinary shot that leaves the board sends one of its colour.
    LaunchShot(2, 400.0f, -30.0f, Lumo::kKindOrdinary, -20.0f);
    ASSERT_TRUE(Tick(2));
    EXPECT_TRUE(stage->smallBirds[0].active);
    EXPECT_EQ(stage->smallBirds[0].colour, 2);
    EXPECT_EQ(SoundCount(Lumo::SOUND_OUT_SCREEN), 1);
}

}  // namespace
}  // namespace LumoTest
