// A level won: the victory starts once the bar is full and every path is empty, a
// victory bird per path walks back to where the last tail stood and drops treasures on
// the visible path, the celebration with its fireworks follows, then the results.
#include <gtest/gtest.h>

#include "GameHarness.h"
#include "StageFixtures.h"
#include "game/app/Screens.h"
#include "game/core/GameSettings.h"
#include "ranklet/Exports.h"

namespace LumoTest {
namespace {

// Plays a won level from the full bar to the results screen by stepping victoryState from 0 to 3.
// The tests fill the bar and empty the paths by hand, and some also write the place where the
// victory bird stops, which fixes how long its walk lasts. Treasures and fireworks are counted
// tick by tick, from a sound count and from a countdown that returns to its full value. The game
// mode is a global that one test changes, so it is put back after each test.
class Victory : public StageHarness {
protected:
    void TearDown() override
    {
        Lumo::gGameMode = 1;
        StageHarness::TearDown();
    }
    void Start(const Lumo::LevelData& level)
    {
        // The score of 700 and the 2 lives are the base for the results checked in the last test.
        UseProfile(1, 0, 700, 2);
        WriteLevel(2, 1, level);
        ASSERT_TRUE(StartStage());
        SkipStartDelay();
    }
    static Lumo::LevelData Level(int paths)
    {
        Lumo::LevelData level = paths == 2 ? StageFixtures::TwoPathLevel() : StageFixtures::StraightLevel();
        for (Lumo::LevelPath& path : level.paths)
            path.spawnDistance = 100000.0f;
        return level;
    }
};

TEST_F(Victory, StartsWhenTheBarIsFullAndEveryPathEmpty)
{
    for (int paths : {1, 2}) {
        SCOPED_TRACE(testing::Message() << paths << " paths");
        Start(Level(paths));
        stage->progressFull = 1;
        // All four countdowns are set running, so that finding them stopped below shows the
        // victory's doing.
        for (Lumo::IntPair* countdown : {&stage->pauseBonus, &stage->slowBonus, &stage->backBonus, &stage->guide})
            countdown->second = countdown->first = 100;
        EmptyPath(0);
        ASSERT_TRUE(Tick());
        if (paths == 2) {
            // With two paths, emptying the first is not enough; the victory waits for the second.
            EXPECT_EQ(stage->victoryState, 0) << "path 1 still holds a chain";
            EmptyPath(1);
            ASSERT_TRUE(Tick());
        }
        ASSERT_EQ(stage->victoryState, 1);
        EXPECT_FALSE(stage->PauseRunning() || stage->SlowRunning() || stage->BackRunning() || stage->GuideRunning());
        for (int p = 0; p < paths; ++p) {
            const Lumo::CBird& bird = stage->victoryBirds[static_cast<size_t>(p)];
            EXPECT_EQ(bird.state, Lumo::kBirdOnPath);
            EXPECT_EQ(bird.colour, 4);
            EXPECT_EQ(bird.path, p);
            EXPECT_EQ(bird.alpha, 255);
            // The bird begins 1200 past the path's end and walks back towards its start.
            EXPECT_EQ(bird.distance, stage->Path(p).length + 1200.0f);
            EXPECT_EQ(stage->coinCountdown[static_cast<size_t>(p)], Lumo::gGameSettings.delta_win_path);
        }
        ASSERT_TRUE(Tick(20));
        EXPECT_EQ(stage->chains[0].tail, nullptr) << "no chain enters during the victory";
        // The stage is destroyed before the next round builds its own.
        stage.reset();
    }
}

// Once the bar is full no chain enters, but the stop still follows the tail until the
// last bird is gone: the victory bird walks to where the last tail stood.
TEST_F(Victory, TheStopFollowsTheTailAfterTheBarFills)
{
    Start(Level(1));
    ASSERT_TRUE(Tick(30));
    stage->progressFull = 1;
    const float filledAt = stage->chains[0].tail->distance;
    ASSERT_TRUE(Tick(99));
    ASSERT_NE(stage->chains[0].tail, nullptr);
    // Written as the tick begins, before the chain moves on.
    const float tail = stage->chains[0].tail->distance;
    // The tail must have moved since the bar filled, or a stop frozen at that moment would pass
    // unnoticed.
    ASSERT_GT(tail, filledAt + 1.0f);
    ASSERT_TRUE(Tick());
    EXPECT_EQ(stage->victoryStop[0], tail);

    EmptyPath(0);
    ASSERT_TRUE(Tick());
    ASSERT_EQ(stage->victoryState, 1);
    // With no tail left to follow, the stop keeps its last value instead of being overwritten.
    EXPECT_EQ(stage->victoryStop[0], tail);
}

TEST_F(Victory, BirdWalksToTheLastTailDroppingTreasuresOnTheVisiblePath)
{
    Start(Level(1));
    const float length = stage->Path(0).length;
    // The walk covers the 1200 beyond the end and then 600 of the visible path, long enough for
    // several treasures.
    const float stop = length - 600.0f;
    stage->progressFull = 1;
    EmptyPath(0);
    // Written after the path is emptied, because a tick with a tail still present would replace it
    // with the tail's distance.
    stage->victoryStop[0] = stop;
    ASSERT_TRUE(Tick());
    ASSERT_EQ(stage->victoryState, 1);
    // A reference, so the loop sees the bird's state and distance change with each tick.
    const Lumo::CBird& bird = stage->victoryBirds[0];
    int treasuresBeyondEnd = 0;
    int treasuresOnPath = 0;
    int ticksOnPath = 0;
    float lastDistance = bird.distance;
    while (stage->victoryState == 1 && stage->TickCount() < 5000) {
        // Each treasure plays this sound, so the growth of its count over a tick is the number
        // dropped.
        const int before = SoundCount(Lumo::SOUND_BRULIK);
        // Where the bird stood before the tick, since the tick itself moves it; whether it was
        // beyond the end is judged by this.
        lastDistance = bird.distance;
        ASSERT_TRUE(Tick());
        const int dropped = SoundCount(Lumo::SOUND_BRULIK) - before;
        if (bird.state == Lumo::kBirdOnPath && lastDistance >= length)
            treasuresBeyondEnd += dropped;
        else
            treasuresOnPath += dropped;
        if (lastDistance < length)
            ++ticksOnPath;
        if (stage->victoryState == 2) {
            EXPECT_EQ(bird.state, Lumo::kBirdFree) << "the celebration starts on the tick the bird vanishes";
            EXPECT_LE(lastDistance, stop) << "the tick after its last move";
        }
    }
    ASSERT_EQ(stage->victoryState, 2);
    EXPECT_EQ(bird.alpha, 0);
    EXPECT_EQ(treasuresBeyondEnd, 0) << "no treasure before the bird enters the visible path";
    const int period = Lumo::gGameSettings.delta_win_path;
    // The bounds allow a gap of the period or one tick more, with one drop to spare at each end.
    // With a period of 50 and 300 ticks on the path, 4 to 7 treasures pass.
    EXPECT_GE(treasuresOnPath, ticksOnPath / (period + 1) - 1);
    EXPECT_LE(treasuresOnPath, ticksOnPath / period + 1);
    EXPECT_EQ(SoundCount(Lumo::SOUND_WIN), 1);
    ASSERT_FALSE(music.fades.empty());
    EXPECT_FALSE(music.fades.back().in);
    EXPECT_EQ(music.fades.back().id, 2) << "the chapter's track";
    EXPECT_DOUBLE_EQ(music.fades.back().step, 0.01);
}

TEST_F(Victory, FireworksAfterTheEightiethTickThenTheResults)
{
    for (int mode : {1, 0}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        Lumo::gGameMode = mode;
        Start(Level(1));
        // Added after the start, to the library's counts and not to the profile, so the profile
        // shows them only if the results copy them over.
        RZHScoreGameScoreAdd(55);
        RZHScoreGameLifesAdd(1);
        stage->progressFull = 1;
        EmptyPath(0);
        // The bird starts at length + 1200, so it has 200 to walk and the celebration begins
        // within the 100 ticks allowed.
        stage->victoryStop[0] = stage->Path(0).length + 1000.0f;
        for (int i = 0; i < 100 && stage->victoryState != 2; ++i)
            ASSERT_TRUE(Tick());
        ASSERT_EQ(stage->victoryState, 2);
        const int period = stage->winDelay.first;
        std::vector<int> fireworkAt;
        // The five extra ticks let the delay run out; the loop still ends if the state never
        // changes.
        for (int i = 0; stage->victoryState == 2 && i < period + 5; ++i) {
            const int before = stage->fireworks.second;
            ASSERT_TRUE(Tick());
            // A firework is a countdown that jumps back to its full value; the second test leaves
            // out ticks on which it merely rests there.
            if (stage->fireworks.second == stage->fireworks.first && before != stage->fireworks.first)
                fireworkAt.push_back(period - stage->winDelay.second);
        }
        ASSERT_FALSE(fireworkAt.empty());
        EXPECT_EQ(fireworkAt.front(), 81) << "the first after 80 ticks of the win delay";
        for (size_t i = 1; i < fireworkAt.size(); ++i)
            EXPECT_EQ(fireworkAt[i] - fireworkAt[i - 1], 20);
        EXPECT_EQ(stage->victoryState, 3);
        ASSERT_TRUE(Tick(10));
        // Exactly one change of screen is asked for, even after ten more ticks.
        EXPECT_EQ(stage->fades, (std::vector<std::pair<int, int>>{{Lumo::kScreenResults, Lumo::kScreenStage}}));
        const int score = Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressScore);
        const int lives = Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressLives);
        if (mode == 1) {
            // 700 from the profile and the 55 added make 755, and the 2 lives become 3.
            EXPECT_EQ(score, 755) << "the profile takes the library's count";
            EXPECT_EQ(lives, 3);
        } else {
            EXPECT_EQ(score, 700) << "the timed mode leaves the profile as it is";
            EXPECT_EQ(lives, 2);
        }
        stage.reset();
    }
}

}  // namespace
}  // namespace LumoTest
