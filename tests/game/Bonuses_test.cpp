// Bonuses and helpers: what each bonus does, the bonus bar and its skull, the colour
// bomb, the brothers, the helper badges, and the developer words that start them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ItemFixtures.h"
#include "game/app/GameBindings.h"
#include "game/core/EffectFile.h"
#include "game/core/GameSettings.h"
#include "game/core/Profiles.h"
#include "game/effects/Effect.h"
#include "widgets/ButtonWidget.h"
#include "widgets/WidgetManager.h"

namespace LumoTest {
namespace {

using Lumo::CBird;

class Bonuses : public ItemsHarness {
protected:
    int Score() const { return Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressScore); }
    std::vector<CBird*> OnBoard(int colour = -1) const
    {
        std::vector<CBird*> birds;
        for (CBird* b : ChainBirds(0))
            if (b->colour != Lumo::kLeaderColour && (colour < 0 || b->colour == colour))
                birds.push_back(b);
        return birds;
    }
};

// Pause is refused while back runs, slow while back or pause runs; back stops both;
// each glows along the tracks when the level has an outline.
TEST_F(Bonuses, PauseSlowAndBack)
{
    struct Case {
        std::vector<int> ids;
        bool pause, slow, back;
    };
    const Case cases[] = {
        {{0}, true, false, false},    {{1}, false, true, false},       {{2}, false, false, true},
        {{2, 0}, false, false, true}, {{2, 1}, false, false, true},    {{0, 1}, true, false, false},
        {{1, 0}, true, false, false}, {{0, 1, 2}, false, false, true},
    };
    for (const Case& c : cases) {
        StartOffering({});
        for (int id : c.ids)
            stage->ActivateBonus(id, nullptr);
        EXPECT_EQ(stage->PauseRunning(), c.pause) << ::testing::PrintToString(c.ids);
        EXPECT_EQ(stage->SlowRunning(), c.slow) << ::testing::PrintToString(c.ids);
        EXPECT_EQ(stage->BackRunning(), c.back) << ::testing::PrintToString(c.ids);
    }

    // The glow's particles come from the outline; backward ones drift along it.
    StartOffering({});
    KillEmitters();
    stage->outlinePoints.clear();
    stage->ActivateBonus(0, nullptr);
    EXPECT_TRUE(Emitters(31).empty()) << "no outline, no glow";
    stage->outlinePoints = {{10.0f, 10.0f}, {20.0f, 10.0f}, {30.0f, 10.0f}};
    stage->outlineDirections = {{1.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.0f}};
    stage->ActivateBonus(1, nullptr);
    EXPECT_TRUE(Emitters(30).empty()) << "slow refused while pause runs";
    stage->ActivateBonus(2, nullptr);
    ASSERT_EQ(Emitters(32).size(), 1u);
    const Lumo::cEmitter* glow = Emitters(32)[0];
    EXPECT_EQ(glow->pointCount, 3);
    EXPECT_EQ(glow->directionCount, 3);
    EXPECT_EQ(glow->speedBase, -0.5f);
    EXPECT_EQ(glow->duration, Lumo::gGameSettings.time_back * 10);
}

// A special shot bonus loads the gun's current bird when ordinary, else its next,
// else waits as a pending shot.
TEST_F(Bonuses, SpecialShotsLoadTheGun)
{
    struct Case {
        int id, kind;
        size_t pending;
    };
    const Case cases[] = {
        {4, Lumo::kKindBomb, 0}, {9, Lumo::kKindRocket, 1}, {5, Lumo::kKindRainbow, 2}, {6, Lumo::kKindFlush, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        StartOffering({});
        stage->ActivateBonus(c.id, nullptr);
        EXPECT_EQ(stage->gun.current.kind, c.kind);
        EXPECT_EQ(stage->gun.next.kind, Lumo::kKindOrdinary);
        stage->ActivateBonus(c.id, nullptr);
        EXPECT_EQ(stage->gun.next.kind, c.kind);
        stage->ActivateBonus(c.id, nullptr);
        stage->ActivateBonus(c.id, nullptr);
        EXPECT_EQ(stage->pendingShots[c.pending], 2);
    }
    StartOffering({});
    stage->ActivateBonus(7, nullptr);
    EXPECT_EQ(stage->gun.current.kind, Lumo::kKindDagger);
    EXPECT_EQ(stage->gun.next.kind, Lumo::kKindDagger);
    EXPECT_TRUE(stage->DaggersRunning());
    EXPECT_EQ(SoundCount(Lumo::SOUND_DAGGER_TR), 1);
}

// A bomb shot and an axe blast the birds within radius_bomb and score each; a flush
// shot recolours the birds around it one after another.
TEST_F(Bonuses, ShotEffectsWhereTheyHit)
{
    for (int kind : {Lumo::kKindBomb, Lumo::kKindAxe}) {
        SCOPED_TRACE(kind);
        StartOffering({});
        ShiftChain(0, 500.0f);
        std::vector<CBird*> birds = OnBoard();
        CBird shot;
        shot.x = birds[5]->x;
        shot.y = birds[5]->y;
        int inside = 0;
        for (CBird* b : birds) {
            const int dx = static_cast<int>(b->x - shot.x), dy = static_cast<int>(b->y - shot.y);
            inside += dx * dx + dy * dy <= Lumo::gGameSettings.radius_bomb ? 1 : 0;
        }
        ASSERT_GE(inside, 2);
        const int before = Score();
        stage->ActivateBonus(kind, &shot);
        EXPECT_EQ(static_cast<int>(OnBoard().size()), static_cast<int>(birds.size()) - inside);
        EXPECT_EQ(Score() - before, inside * Lumo::gGameSettings.score_one);
        EXPECT_EQ(SoundCount(Lumo::SOUND_BOMB), 1);
        EXPECT_FALSE(Emitters(2).empty()) << "the blast";
        EXPECT_TRUE(CheckChains(*stage).empty()) << CheckChains(*stage);
        sounds.clear();
    }

    StartOffering({});
    ShiftChain(0, 500.0f);
    std::vector<CBird*> birds = OnBoard();
    CBird shot;
    shot.x = birds[5]->x;
    shot.y = birds[5]->y;
    shot.colour = 6;
    stage->ActivateBonus(Lumo::kKindFlush, &shot);
    EXPECT_EQ(SoundCount(Lumo::SOUND_FLUSH), 1);
    EXPECT_EQ(Emitters(26).size(), 1u) << "the dark flush";
    int recoloured = 0;
    for (CBird* b : birds)
        recoloured += b->pendingColour == 6 ? 1 : 0;
    EXPECT_GE(recoloured, 2);
}

// The colour bomb strikes the farthest bird of its colour every 10 ticks, each strike
// starting from the last, until none with x above -100 is left; then its bolts fade.
TEST_F(Bonuses, ColourBombStrikesTheFarthest)
{
    StartOffering({});
    PaintChain(0, {2, 1, 2, 3, 2, 1, 2, 3, 2, 1, 2});
    ShiftChain(0, 500.0f);
    stage->gun.current.colour = 2;
    stage->gun.current.x = 400.0f;
    stage->gun.current.y = 560.0f;
    stage->ActivateBonus(8, nullptr);
    EXPECT_EQ(stage->colourBombColour, 2);
    EXPECT_TRUE(stage->boltBeams[0].alive && stage->boltBeams[1].alive);
    EXPECT_EQ(stage->boltBeams[0].vertices[1].color, Lumo::gBoltColors[2].ToARGB());
    // The bolts follow the gun's bird from their corners.
    stage->gun.current.x = 300.0f;
    stage->StepColourBombFlashes();
    for (size_t i = 0; i < 2; ++i) {
        const Lumo::TexVertex* v = stage->boltBeams[i].vertices;
        EXPECT_FLOAT_EQ((v[2].x + v[3].x) / 2.0f, 300.0f);
        EXPECT_FLOAT_EQ((v[0].x + v[5].x) / 2.0f, i == 0 ? 0.0f : 800.0f);
        EXPECT_FLOAT_EQ((v[0].y + v[5].y) / 2.0f, 550.0f);
    }
    stage->gun.current.x = 400.0f;

    int strikes = 0;
    float fromX = 400.0f, fromY = 560.0f;
    for (int tick = 1; tick <= 2000 && stage->colourBombColour >= 0; ++tick) {
        CBird* expected = nullptr;
        float best = -1.0f;
        for (CBird* b : OnBoard(2))
            if (b->x > -100.0f) {
                const float d = (b->x - fromX) * (b->x - fromX) + (b->y - fromY) * (b->y - fromY);
                if (d > best) {
                    best = d;
                    expected = b;
                }
            }
        const float ex = expected ? expected->x : 0.0f, ey = expected ? expected->y : 0.0f;
        const size_t before = OnBoard(2).size();
        stage->StepHelpers();
        if (OnBoard(2).size() < before) {
            ++strikes;
            EXPECT_EQ(tick % 10, 0) << "every 10 ticks";
            EXPECT_EQ(stage->colourBombX, ex);
            fromX = ex;
            fromY = ey;
        }
    }
    EXPECT_EQ(stage->colourBombColour, -1);
    EXPECT_EQ(strikes, 6);
    for (CBird* b : OnBoard(2)) {
        EXPECT_LE(b->x, -100.0f);
    }
    EXPECT_TRUE(CheckChains(*stage).empty()) << CheckChains(*stage);
    for (int i = 0; i < 20; ++i)
        stage->StepEffectPools();
    EXPECT_FALSE(stage->boltBeams[0].alive || stage->boltBeams[1].alive) << "faded within 20 ticks";
}

// The bar moves 0.4 a tick toward its target and fires only above 70: the skull,
// then a homing trail that marks a chain bird as the carrier.
TEST_F(Bonuses, BarSkullAndCarrier)
{
    StartOffering({3});
    ShiftChain(0, 600.0f);
    stage->barShown = 69.0f;
    stage->barTarget = 70.0f;
    for (int i = 0; i < 10; ++i)
        stage->StepBonusBar();
    EXPECT_EQ(stage->barShown, 70.0f);
    EXPECT_FALSE(stage->skullRunning) << "70 exactly does not fire";
    stage->barTarget = 71.0f;
    stage->StepBonusBar();
    EXPECT_FALSE(stage->skullRunning);
    stage->StepBonusBar();
    EXPECT_TRUE(stage->skullRunning);
    EXPECT_EQ(stage->barShown, 70.0f);
    EXPECT_EQ(stage->barTarget, 0.0f);
    EXPECT_EQ(SoundCount(Lumo::SOUND_BONUS_BAR_FULL), 1);
    EXPECT_EQ(stage->skullCountdown.second, 120);

    CBird* carrier = nullptr;
    for (int tick = 0; tick < 1000 && !carrier; ++tick) {
        ASSERT_TRUE(Tick());
        if (tick < 100) {
            EXPECT_FALSE(stage->trailLaunched) << "the skull holds the trail back";
        }
        for (CBird* b : ChainBirds(0))
            if (b->carriesBonus)
                carrier = b;
    }
    ASSERT_NE(carrier, nullptr);
    EXPECT_EQ(SoundCount(Lumo::SOUND_BONUS_ELEM), 1);
    EXPECT_FALSE(stage->skullRunning || stage->trailLaunched) << "the bar can fire again";
    for (Lumo::cTween* mark : {carrier->tween1, carrier->tween2, carrier->tween3, carrier->tween4}) {
        ASSERT_NE(mark, nullptr);
        EXPECT_TRUE(mark->Running());
    }
    Lumo::cTween* mark = carrier->tween1;
    stage->RemoveRun(carrier, carrier, Lumo::kRemoveBlast);
    EXPECT_FALSE(mark->Running()) << "the marks go with the bird";
}

// The brothers kill one bird per interval while their run lasts, shaking the board,
// and stop when their kills are used up or their run ends.
TEST_F(Bonuses, Brothers)
{
    Lumo::gGameSettings.time_dlit_brothers = 300;
    Lumo::gGameSettings.kolvo_kill_brothers = 3;
    struct Case {
        int interval;  // 0: as the settings give it
        std::vector<int> killTicks;
        int end;
    };
    const Case cases[] = {{0, {101, 202}, 300}, {10, {11, 22, 33}, 33}};
    for (const Case& c : cases) {
        StartOffering({});
        ShiftChain(0, 500.0f);
        stage->OnHelperButton(2);
        EXPECT_EQ(SoundCount(Lumo::SOUND_BROTHERS_TR), 1);
        if (c.interval) {
            stage->brothersKill.first = c.interval;
            stage->brothersKill.second = c.interval;
        }
        std::vector<int> kills;
        int end = 0;
        for (int tick = 1; tick <= 400; ++tick) {
            const size_t before = SoundCount(Lumo::SOUND_BROTHERS);
            stage->StepHelpers();
            if (static_cast<size_t>(SoundCount(Lumo::SOUND_BROTHERS)) > before)
                kills.push_back(tick);
            if (!end && stage->brothersRun.second == 0)
                end = tick;
            if (!end) {
                EXPECT_LT(stage->shakeX, Lumo::gGameSettings.delta_brothers_x);
                EXPECT_LT(stage->shakeY, Lumo::gGameSettings.delta_brothers_y);
            }
        }
        EXPECT_EQ(kills, c.killTicks);
        EXPECT_EQ(end, c.end);
        EXPECT_EQ(stage->shakeX, 0);
        EXPECT_EQ(stage->shakeY, 0);
        EXPECT_TRUE(CheckChains(*stage).empty()) << CheckChains(*stage);
        sounds.clear();
    }
}

// A badge works once per attempt; the tutorial and the end of play ignore it. The
// Indian's next press throws four axes.
TEST_F(Bonuses, HelperBadges)
{
    StartOffering({});
    ShiftChain(0, 500.0f);
    stage->OnHelperButton(1);
    stage->OnHelperButton(1);
    EXPECT_EQ(SoundCount(Lumo::SOUND_FENIX_TR), 1);
    EXPECT_EQ(stage->walkers[0].state, Lumo::kBirdOnPath);

    stage->OnHelperButton(3);
    EXPECT_TRUE(stage->helper3Mode);
    ASSERT_TRUE(Tick());
    stage->OnMouseDown(400, 300, 1);
    int axes = 0;
    for (const CBird& shot : stage->shots)
        axes += shot.state == Lumo::kBirdFlying && shot.kind == Lumo::kKindAxe ? 1 : 0;
    EXPECT_EQ(axes, 4);

    StartOffering({});
    stage->victoryState = 1;
    stage->OnHelperButton(2);
    stage->victoryState = 0;
    stage->defeatState = 1;
    stage->OnHelperButton(2);
    stage->defeatState = 0;
    EXPECT_EQ(SoundCount(Lumo::SOUND_BROTHERS_TR), 0);
    stage->OnHelperButton(2);
    EXPECT_EQ(SoundCount(Lumo::SOUND_BROTHERS_TR), 1) << "the ignored presses used nothing up";

    sounds.clear();
    UseProfile(0, 0);
    WriteLevel(1, 1, StageFixtures::StraightLevel());
    ASSERT_TRUE(StartStage());
    ASSERT_TRUE(stage->TutorialOn());
    for (int id = 1; id <= 3; ++id)
        stage->OnHelperButton(id);
    EXPECT_EQ(SoundCount(Lumo::SOUND_FENIX_TR) + SoundCount(Lumo::SOUND_INDIAN_TR), 0);
    EXPECT_FALSE(stage->helper3Mode);
}

// A badge pressed once is off for the rest of the attempt; a lost life gives back the
// badges of the helpers the profile owns, and only those, and they work again.
TEST_F(Bonuses, ALostLifeGivesBackTheBadgesOfOwnedHelpers)
{
    StartOffering({});
    // Owned in this mode: the baboon (slot 2) and the Indian (slot 1), not the brothers.
    Lumo::ProfileRecord& profile = *Lumo::gProfiles.current;
    profile.helpers[2 * 2 + 1] = profile.helpers[2 * 1 + 1] = 1;
    Lumo::WidgetManager manager(nullptr);
    manager.AddChild(stage.get());
    auto disabled = [this] {
        std::string flags;
        for (size_t id = 1; id <= 3; ++id)
            flags += stage->stageButtons[id]->disabled ? 'x' : '-';
        return flags;
    };
    EXPECT_EQ(disabled(), "-x-");
    ShiftChain(0, 500.0f);
    stage->OnHelperButton(1);
    stage->OnHelperButton(3);
    EXPECT_EQ(disabled(), "xxx");

    stage->OnDefeat();
    EXPECT_EQ(Lumo::ProfileProgress(profile, Lumo::kProgressLives), 2) << "a life lost, the level again";
    EXPECT_EQ(disabled(), "-x-");
    SkipStartDelay();
    ShiftChain(0, 500.0f);
    sounds.clear();
    stage->OnHelperButton(1);
    EXPECT_EQ(SoundCount(Lumo::SOUND_FENIX_TR), 1);
    EXPECT_EQ(disabled(), "xx-");
    manager.RemoveChild(stage.get());
}

// The developer words start their bonuses and helpers.
TEST_F(Bonuses, CheatWordsStartBonuses)
{
    struct Case {
        const char* word;
        std::function<bool()> started;
    };
    const Case cases[] = {
        {"freeze", [this] { return stage->PauseRunning(); }},
        {"retro", [this] { return stage->BackRunning(); }},
        {"blast", [this] { return stage->gun.current.kind == Lumo::kKindBomb; }},
        {"chroma", [this] { return stage->colourBombColour >= 0; }},
        {"daggers", [this] { return stage->DaggersRunning(); }},
        {"primate", [this] { return stage->walkers[0].state == Lumo::kBirdOnPath; }},
        {"brethren", [this] { return stage->brothersRun.second > 0; }},
    };
    for (const Case& c : cases) {
        StartOffering({});
        ShiftChain(0, 500.0f);
        Lumo::ClearTypedKeys();
        for (const char* ch = c.word; *ch; ++ch)
            stage->OnChar(*ch);
        EXPECT_TRUE(c.started()) << c.word;
    }
}

// The full bar starts the skull 170 left of and 110 above the bar's rectangle,
// growing from its first element; a start while it runs changes nothing.
TEST_F(Bonuses, FullBarStartsTheSkull)
{
    Lumo::EffectFile file;
    file.life = 50;
    file.growthDelay = 2;
    file.framePeriod = 1;
    for (int i = 0; i < 4; ++i)
        file.offsets.push_back({static_cast<int16_t>(10 * i), 0});
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(Lumo::EncodeEffectFile(file, bytes));
    ASSERT_TRUE(gSkullEffect.LoadFromBytes(bytes.data(), bytes.size()));
    StartOffering({3});
    Lumo::Rect bar;
    stage->GetCommonRect(bar, "bonus_gr");
    stage->barShown = 70.5f;
    stage->StepBonusBar();
    EXPECT_TRUE(gSkullEffect.running);
    EXPECT_EQ(gSkullEffect.startX, bar.x - 170);
    EXPECT_EQ(gSkullEffect.startY, bar.y - 110);
    EXPECT_EQ(gSkullEffect.first, 0) << "grown from its first element";
    EXPECT_EQ(gSkullEffect.image, stage->GetCommonImage("spark_sleif"));
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(Tick());
    stage->barShown = 71.0f;
    gSkullEffect.startX = 12345;
    stage->StepBonusBar();
    EXPECT_EQ(gSkullEffect.startX, 12345) << "a running skull is not started again";
    gSkullEffect = CEffectZmeika();
}

// On the level that introduces a helper its badge flies in from the centre and is
// shown when the flight ends; other helpers' badges do not fly.
TEST_F(Bonuses, BadgeFlights)
{
    StartOffering({});
    stage->CreateHelperBadges();
    EXPECT_EQ(stage->badgeFlights[0].state, 1) << "chapter index 1, level 0: the baboon";
    EXPECT_EQ(stage->badgeFlights[1].state, 0);
    EXPECT_EQ(stage->badgeFlights[2].state, 0);
    for (int i = 0; i < 1000 && stage->badgeFlights[0].state != 0; ++i)
        stage->StepBadgeFlights();
    EXPECT_EQ(stage->badgeFlights[0].state, 0);
    EXPECT_NEAR(stage->badgeFlights[0].x, 566.0f, 50.0f);
    EXPECT_NEAR(stage->badgeFlights[0].y, 581.0f, 50.0f);

    UseProfile(2, 1);
    stage->CreateHelperBadges();
    for (const Lumo::cHomingSprite& flight : stage->badgeFlights)
        EXPECT_EQ(flight.state, 0);
}

}  // namespace
}  // namespace LumoTest
