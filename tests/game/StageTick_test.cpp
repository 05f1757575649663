// The stage's tick in its order: the dialog hold, the pause overlay, the start delay,
// the progress bar, the aim arrow, the hint alpha, the timed clock, and the typed words.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "GameHarness.h"
#include "StageFixtures.h"
#include "game/app/GameBindings.h"
#include "game/app/PlayDialogs.h"
#include "game/core/GameSettings.h"

namespace LumoTest {
namespace {

using Lumo::CBird;

// Steps a stage tick by tick on level 2-1, a straight path, and reads its state back after each
// run of ticks. Start prepares the profile, the level file and the stage; a test then sets fields
// by hand, ticks, and compares the birds' distances, countdowns, sounds or profile with what that
// many ticks should give. Distances are compared exactly, so equal lists mean that no bird moved
// at all. The typed words go through the stage's own character input, and each case gets a fresh
// Start so that effects don't mix.
constexpr int kChapter = 1;
constexpr int kLevel = 0;

class StageTick : public StageHarness {
protected:
    // An ASSERT in here returns from Start alone, not from the test that called it, so a failed
    // start is reported but the caller still goes on.
    void Start(bool skipDelay = true)
    {
        UseProfile(kChapter, kLevel, 0, lives);
        // The profile counts chapters and levels from 0 and the level files from 1: chapter 1 with
        // level 0 needs the file of level 2-1.
        WriteLevel(kChapter + 1, kLevel + 1, StageFixtures::StraightLevel());
        ASSERT_TRUE(StartStage());
        if (skipDelay)
            SkipStartDelay();
    }
    // Copies the numbers rather than the bird pointers, so a list taken earlier keeps its values
    // while the birds move on.
    std::vector<float> Distances() const
    {
        std::vector<float> d;
        for (const CBird* b : ChainBirds(0))
            d.push_back(b->distance);
        return d;
    }
    // Feeds the characters one by one, as key presses would arrive; a word takes effect on
    // whichever character completes it.
    void Type(const std::string& text)
    {
        for (char c : text)
            stage->OnChar(c);
    }
    // Start hands this to the profile, so a test that needs another value must set it before
    // calling Start.
    int lives = 3;
};

// The dialog hold runs only the base update; the pause overlay rises by 4 to 128 and
// falls again by 4 before play resumes, with everything frozen meanwhile.
TEST_F(StageTick, DialogHoldAndPauseOverlayFreezeTheBoard)
{
    Start();
    ASSERT_TRUE(Tick(20));
    // The -1 is the shot's step in y for each tick of play: it stays at 500 through both holds and
    // reads 499 after the first tick that runs.
    CBird& shot = LaunchShot(1, 400.0f, 500.0f, Lumo::kKindOrdinary, -1.0f);

    stage->dialogOpen = 1;
    std::vector<float> before = Distances();
    int tick = stage->TickCount();
    ASSERT_TRUE(Tick(10));
    EXPECT_EQ(Distances(), before);
    EXPECT_EQ(stage->TickCount(), tick + 10) << "the base update runs";
    EXPECT_FLOAT_EQ(shot.y, 500.0f);
    stage->dialogOpen = 0;

    stage->SetPaused(true);
    tick = stage->TickCount();
    // The assignment yields the pair itself, so this sets the countdown to 300 of 500 and keeps
    // the 300 for the checks below.
    const int daggersLeft = (stage->daggers = {500, 300}).second;
    std::vector<int> alphas;
    // Steps of 4 reach 128 on the 32nd tick, which is index 31; the eight ticks after it show that
    // the value stops there.
    for (int t = 0; t < 40; ++t) {
        ASSERT_TRUE(Tick());
        alphas.push_back(stage->pauseAlpha);
    }
    EXPECT_EQ(alphas[0], 4);
    EXPECT_EQ(alphas[31], 128);
    EXPECT_EQ(alphas[39], 128);
    stage->SetPaused(false);
    int fading = 0;
    // The limit of 100 ends the loop if the overlay never fades; 128 falling by 4 needs 32 ticks.
    while (stage->pauseAlpha > 0 && fading < 100) {
        ASSERT_TRUE(Tick());
        ++fading;
    }
    EXPECT_EQ(fading, 32);
    EXPECT_EQ(Distances(), before);
    EXPECT_FLOAT_EQ(shot.y, 500.0f);
    EXPECT_EQ(stage->daggers.second, daggersLeft);
    // Unlike the dialog hold, which let the count rise by 10, the pause leaves the tick count
    // where it was, through the fade as well.
    EXPECT_EQ(stage->TickCount(), tick);
    ASSERT_TRUE(Tick());
    EXPECT_NE(Distances(), before);
    EXPECT_FLOAT_EQ(shot.y, 499.0f);
    EXPECT_EQ(stage->daggers.second, daggersLeft - 1) << "the countdowns run again";
}

// The stage asks the program's opener for its dialogs (the menu button or Escape, a
// trophy, the level's new bonus on its first update) and holds play only when one was
// opened; a finished level opens no menu.
TEST_F(StageTick, DialogsHoldPlayOnlyWhenTheOpenerOpensOne)
{
    struct Opened {
        int id, param;
        Lumo::Widget* screen;
    };
    // The opener below has an empty capture list, so it can reach these two only because they are
    // static. They outlive the test body, hence the clearing and setting before each use.
    static std::vector<Opened> opened;
    static bool opens = false;
    Lumo::RegisterPlayDialogOpener([](Lumo::GameApp*, int id, int param, Lumo::Widget* screen) {
        opened.push_back({id, param, screen});
        return opens;
    });
    // A failed ASSERT leaves the test early, so the opener is taken back in a destructor;
    // otherwise it would stay registered for the tests that follow.
    struct Unregister {
        ~Unregister() { Lumo::RegisterPlayDialogOpener(nullptr); }
    } unregister;
    struct Case {
        // Labels the trace and also picks out the bonus case in the loop below, so the two strings
        // must stay equal.
        const char* what;
        std::function<void()> ask;
        int id, param;
    };
    const Case cases[] = {
        {"Escape", [this] { Type("\x1b"); }, 9, 0},
        {"a trophy", [this] { stage->AwardTrophy(5); }, 120, 5},
        // The level (2-1) names the colour bomb and the bomb: the colour bomb is asked first.
        {"the new bonus",
         [this] {
             // Both texts carry this level's suffix, yet one request is expected, with 8 as its
             // parameter. The tick here is the stage's first, which is when the question is asked.
             stage->texts = {{"bomb_lev_2_1", "b"}, {"cbomb_lev_2_1", "c"}};
             ASSERT_TRUE(Tick());
         },
         121, 8},
    };
    for (bool open : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (open ? ", opened" : ", refused"));
            opens = open;
            // A new stage for each combination, because the bonus is asked on a first update and
            // an opened dialog would still hold the board.
            Start();
            // The other cases spend the first update here; the bonus case must not, since its own
            // tick has to be the first one.
            if (std::strcmp(c.what, "the new bonus") != 0) {
                ASSERT_TRUE(Tick());
            }
            // Drops whatever was asked during the start, so that the size of 1 below counts the
            // case's own request.
            opened.clear();
            sounds.clear();
            c.ask();
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened[0].id, c.id);
            EXPECT_EQ(opened[0].param, c.param);
            EXPECT_EQ(opened[0].screen, stage.get());
            EXPECT_EQ(stage->dialogOpen, open ? 1 : 0);
            // Taken after the request, because the bonus case runs a tick while asking and may
            // move the board before play is held.
            const std::vector<float> before = Distances();
            ASSERT_TRUE(Tick(5));
            // Works both ways: an opened dialog must leave the distances equal after five ticks, a
            // refused one must leave them different.
            EXPECT_EQ(Distances() == before, open) << "the board holds only under a dialog";
        }

    opens = true;
    Start();
    ASSERT_TRUE(Tick());
    opened.clear();
    Type("\x1b");
    EXPECT_EQ(SoundCount(Lumo::SOUND_BUTTON), 1);
    // No real dialog exists to close itself, so the hold is lifted by hand. The empty list below
    // then comes from the victory and not from a dialog still open.
    stage->dialogOpen = 0;
    opened.clear();
    stage->victoryState = 1;
    Type("\x1b");
    stage->OnButtonClick(0);
    EXPECT_TRUE(opened.empty()) << "no menu once the level is won";
    EXPECT_EQ(stage->dialogOpen, 0);

    // Without a text of this level nothing is asked at its start.
    Start();
    opened.clear();
    stage->texts = {{"bomb_lev_2_2", "another level's"}};
    ASSERT_TRUE(Tick(3));
    EXPECT_TRUE(opened.empty());
}

// During the start delay the gun runs and the board holds still; "SOUND_CICI" plays
// once, 12 ticks before the delay's end.
TEST_F(StageTick, StartDelayRunsTheGunButNotTheBoard)
{
    Start(false);
    const int delay = Lumo::gGameSettings.time_init_game;
    // With a delay of 12 or less, the expected tick, delay - 12, would fall before the loop's
    // first tick.
    ASSERT_GT(delay, 12);
    const std::vector<float> before = Distances();
    stage->OnMouseDown(400, 300, 1);
    int cici = -1;
    // Runs one tick less than the delay and counts from 1, so t is the number of ticks done: a
    // delay of 100 would put the sound at tick 88.
    for (int t = 1; t < delay; ++t) {
        // The count is cumulative, so the tick on which it grows is the tick on which the sound
        // played; -1 in cici means not heard yet.
        const int heard = SoundCount(Lumo::SOUND_CICI);
        ASSERT_TRUE(Tick());
        if (SoundCount(Lumo::SOUND_CICI) > heard) {
            EXPECT_EQ(cici, -1) << "once";
            cici = t;
        }
    }
    EXPECT_EQ(cici, delay - 12);
    EXPECT_EQ(Distances(), before);
    EXPECT_EQ(Lumo::LevelStats[Lumo::kStatShots], 1) << "the gun fired meanwhile";
    // The delay's last tick starts the board; its birds pick up speed from the next.
    ASSERT_TRUE(Tick(2));
    EXPECT_NE(Distances(), before);
}

// Each value moves by a fixed step per tick and its last step is cut short at the target, so none
// overshoots.
TEST_F(StageTick, ProgressArrowAndHintStepTowardTheirTargets)
{
    Start();
    // In steps of 0.005 the bar shows 0.005, 0.010 and then 0.012, not 0.015.
    stage->progress = 0.012f;
    stage->arrowY = 100.0f;
    // The arrow climbs by 0.5: 100.5, 101.0, and then the remaining 0.2.
    stage->arrowTargetY = 101.2f;
    // With no bird aimed at, the alpha drops by 10 a tick; from 5 it ends at 0 rather than -5.
    stage->arrowAlpha = 45;
    stage->hintTarget = ChainBirds(0)[3];
    struct Step {
        float shown;
        float arrowY;
        int arrowAlpha;
        int hintAlpha;
    };
    const Step steps[] = {
        {0.005f, 100.5f, 35, 5}, {0.010f, 101.0f, 25, 10}, {0.012f, 101.2f, 15, 15},
        {0.012f, 101.2f, 5, 20}, {0.012f, 101.2f, 0, 25},
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(Tick());
        EXPECT_NEAR(stage->shownProgress, s.shown, 1e-6f);
        EXPECT_FLOAT_EQ(stage->arrowY, s.arrowY);
        EXPECT_EQ(stage->arrowAlpha, s.arrowAlpha);
        EXPECT_EQ(stage->hintAlpha, s.hintAlpha);
    }
    // A freed hint target fades the hint.
    stage->hintTarget = &stage->chains[0].store.back();
    // The case needs a record that is not in play, so this is checked first; the hint then loses
    // the same 5 a tick that it gained, from 25 to 20.
    ASSERT_EQ(stage->hintTarget->state, Lumo::kBirdFree);
    ASSERT_TRUE(Tick());
    EXPECT_EQ(stage->hintAlpha, 20);

    // Aimed at a bird, the arrow shows: its alpha rises by 10 a tick.
    ShiftChain(0, 400.0f);
    stage->OnMouseMove(static_cast<int>(ChainBirds(0)[4]->x), 300);
    ASSERT_TRUE(Tick(3));
    // Without an aimed bird the alpha would fall instead, so the aim must be confirmed before the
    // rise is measured.
    ASSERT_NE(stage->aimedBird, nullptr);
    const int alpha = stage->arrowAlpha;
    ASSERT_TRUE(Tick());
    EXPECT_EQ(stage->arrowAlpha, alpha + 10);
}

// In the timed mode the clock loses a second every 100 ticks, only while no victory runs.
TEST_F(StageTick, TimedClockLosesASecondEveryHundredTicks)
{
    Lumo::gGameMode = 0;
    // In this mode the profile's lives field holds the clock, and it must be set before Start.
    // Over 400 ticks it loses four seconds, 100 to 96, or none with a victory running.
    lives = 100;
    for (int victory : {0, 1}) {
        Start();
        stage->victoryState = static_cast<uint8_t>(victory);
        ASSERT_TRUE(Tick(400));
        EXPECT_EQ(Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressLives), victory ? 100 : 96);
    }
}

TEST_F(StageTick, TypedWords)
{
    // One length per word, in the order of the word list; a word added, dropped or moved has to be
    // matched here.
    const int lengths[Lumo::CGame::kCheatWordCount] = {6, 6, 5, 5, 5, 7, 5, 7, 7, 7, 5, 6, 8, 7, 7, 5, 7, 9, 5, 6};
    const auto& words = Lumo::CGame::CheatWords();
    for (int i = 0; i < Lumo::CGame::kCheatWordCount; ++i) {
        const std::string word = words[static_cast<size_t>(i)];
        EXPECT_EQ(static_cast<int>(word.size()), lengths[i]) << word;
        for (char c : word)
            EXPECT_TRUE(c >= 'a' && c <= 'z') << word;
        // Words are recognised at the end of what was typed, so a word that ended in an earlier
        // one would complete both at once.
        for (int j = 0; j < i; ++j)
            EXPECT_FALSE(word.ends_with(words[static_cast<size_t>(j)])) << word << " hides " << words[j];
    }

    struct Case {
        const char* typed;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"zz champ",
         [this] {
             // The letters typed before the word don't matter; what counts is that the text ends
             // in it.
             EXPECT_EQ(stage->victoryState, 1);
             EXPECT_TRUE(stage->progressFull);
             EXPECT_EQ(stage->shownProgress, 1.0f);
             EXPECT_EQ(stage->winDelay.second, stage->winDelay.first);
             EXPECT_EQ(stage->guide.second, 0);
         }},
        {"fullgauge", [this] { EXPECT_EQ(stage->barShown, 75.0f); }},
        {"trophy",
         [this] {
             ASSERT_EQ(stage->dialogRequests.size(), 1u);
             EXPECT_EQ(stage->dialogRequests[0].id, 120);
             EXPECT_EQ(stage->dialogRequests[0].param, 1);
             EXPECT_EQ(SoundCount(Lumo::SOUND_TROFI), 1);
         }},
        {"heart", [this] { EXPECT_EQ(SoundCount(Lumo::SOUND_LIVE_ADD), 1); }},
        {"\x1b",
         [this] {
             ASSERT_EQ(stage->dialogRequests.size(), 1u);
             EXPECT_EQ(stage->dialogRequests[0].id, 9);
         }},
        {"openall",
         [this] {
             ASSERT_FALSE(Lumo::gStageTable.levelsPerStage.empty());
             // Highest chapter and level count from 0, so the last ones are the sizes less one.
             EXPECT_EQ(Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressHighestChapter),
                       static_cast<int>(Lumo::gStageTable.levelsPerStage.size()) - 1);
             EXPECT_EQ(Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressHighestLevel),
                       Lumo::gStageTable.levelsPerStage.back() - 1);
         }},
        {"replay",
         [this] {
             EXPECT_EQ(stage->startDelay.second, stage->startDelay.first);
             // The chain is back at its starting place although 50 ticks had moved it: 11 gaps of
             // 42 behind -10 put the tail at -472.
             EXPECT_FLOAT_EQ(stage->chains[0].tail->distance, -10.0f - 42.0f * 11);
             EXPECT_TRUE(stage->gun.active);
         }},
        {"champ champ", [this] { EXPECT_EQ(stage->victoryState, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Start();
        ASSERT_TRUE(Tick(50));
        // Letters left from the previous case could otherwise join with the new ones into a word.
        Lumo::ClearTypedKeys();
        sounds.clear();
        stage->dialogRequests.clear();
        Type(c.typed);
        c.check();
    }
}

// Each developer word does its own thing and none of the others': after typing a word,
// its effect holds and no other word's does.
TEST_F(StageTick, EveryDeveloperWordHasItsOwnEffect)
{
    // Returning auto drops the reference, so this gives a copy; the assignments further down call
    // ProfileProgress directly to write.
    auto profileValue = [](auto field) { return Lumo::ProfileProgress(*Lumo::gProfiles.current, field); };
    // Captured by reference in the effects below, so they compare with the value stored just
    // before each word is typed.
    int livesBefore = 0;
    auto gunKind = [this](int kind) { return stage->gun.current.kind == kind; };
    struct Effect {
        const char* word;
        std::function<bool()> holds;
    };
    const Effect effects[] = {
        {"replay",
         [&] {
             // The unchanged lives tell this word from losenow, which has to cost exactly one.
             return stage->startDelay.second == stage->startDelay.first &&
                    profileValue(Lumo::kProgressLives) == livesBefore;
         }},
        {"freeze", [this] { return stage->PauseRunning(); }},
        {"snail", [this] { return stage->SlowRunning(); }},
        {"retro", [this] { return stage->BackRunning(); }},
        {"blast", [&] { return gunKind(Lumo::kKindBomb); }},
        {"missile", [&] { return gunKind(Lumo::kKindRocket); }},
        {"prism", [&] { return gunKind(Lumo::kKindRainbow); }},
        {"primate", [this] { return stage->walkers[0].state == Lumo::kBirdOnPath; }},
        {"hatchet", [this] { return stage->helper3Mode == 1; }},
        {"losenow", [&] { return profileValue(Lumo::kProgressLives) == livesBefore - 1; }},
        {"champ", [this] { return stage->victoryState == 1 && stage->progressFull; }},
        {"chroma", [this] { return stage->colourBombColour >= 0; }},
        {"brethren", [this] { return stage->brothersRun.second > 0; }},
        {"cascade", [&] { return gunKind(Lumo::kKindFlush); }},
        {"daggers", [this] { return stage->DaggersRunning(); }},
        {"guide", [this] { return stage->GuideRunning(); }},
        {"openall",
         [&] {
             return profileValue(Lumo::kProgressHighestChapter) ==
                        static_cast<int>(Lumo::gStageTable.levelsPerStage.size()) - 1 &&
                    profileValue(Lumo::kProgressHighestLevel) == Lumo::gStageTable.levelsPerStage.back() - 1;
         }},
        {"fullgauge", [this] { return stage->barShown == 75.0f; }},
        {"heart", [this] { return SoundCount(Lumo::SOUND_LIVE_ADD) == 1; }},
        {"trophy",
         [this] {
             return stage->dialogRequests.size() == 1 && stage->dialogRequests[0].id == 120 &&
                    stage->dialogRequests[0].param == 1;
         }},
    };
    // A new word without a row in this table fails to compile.
    static_assert(std::size(effects) == Lumo::CGame::kCheatWordCount);
    // With a single chapter the highest chapter would be 0, the very value it is reset to below,
    // and the word could not be seen to change it.
    ASSERT_GT(Lumo::gStageTable.levelsPerStage.size(), 1u);
    // Joins the names of the effects that hold, each after a space, so one comparison reports a
    // missing effect and a stray one alike.
    auto holding = [&] {
        std::string names;
        for (const Effect& e : effects)
            if (e.holds())
                names += std::string(" ") + e.word;
        return names;
    };
    for (const Effect& effect : effects) {
        SCOPED_TRACE(effect.word);
        Start();
        Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressHighestChapter) = 0;
        Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressHighestLevel) = 0;
        ShiftChain(0, 500.0f);
        ASSERT_TRUE(Tick(50));
        Lumo::ClearTypedKeys();
        sounds.clear();
        stage->dialogRequests.clear();
        livesBefore = profileValue(Lumo::kProgressLives);
        // An effect that already held would be credited to the word, so none may hold before
        // typing.
        ASSERT_EQ(holding(), "") << "before the word";
        Type(effect.word);
        EXPECT_EQ(holding(), std::string(" ") + effect.word);
    }
}

}  // namespace
}  // namespace LumoTest
