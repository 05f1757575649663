// Every level the data set ships is won by a plain player, chapter by chapter: the stage
// through its mouse input (PlainPlayer), the bonus level by keeping the boat under the
// falling element. One test a chapter, StageEndToEnd.EveryShippedLevelIsWon/<chapter>,
// so that the chapters run side by side.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "GameHarness.h"
#include "PlainPlayer.h"
#include "game/core/BonusLevelFile.h"

namespace LumoTest {
namespace {

// Updates a level may take from its start to its results: a won ordinary level needs a
// few thousand (about a minute of play at 100 a second), the bound leaves room for a
// slow chain or an unlucky draw of colours.
constexpr int kLevelTickBound = 40000;

std::string LevelFile(int chapter, int level, bool bonus)
{
    return "data/levels/level" + std::to_string(chapter) + "-" + std::to_string(level) + (bonus ? "b" : "") +
           ".lev";
}

class ChapterWon : public BonusHarness {
public:
    explicit ChapterWon(int chapter) : chapter(chapter) {}

    void TestBody() override
    {
        int played = 0;
        for (int level = 1;; ++level) {
            const bool ordinary = std::filesystem::exists(LevelFile(chapter, level, false));
            const bool bonusLevel = std::filesystem::exists(LevelFile(chapter, level, true));
            if (!ordinary && !bonusLevel)
                break;
            const std::string name = std::to_string(chapter) + "-" + std::to_string(level);
            SCOPED_TRACE("level " + name);
            if (bonusLevel)
                PlayBonus(level, name);
            else
                PlayStage(level, name);
            ++played;
        }
        EXPECT_GT(played, 0) << "chapter " << chapter << " ships no level";
    }

private:
    void PlayStage(int level, const std::string& name)
    {
        UseProfile(chapter - 1, level - 1);
        ASSERT_TRUE(StartStage()) << "level " << name << " did not start";
        PlainPlayer player(*stage);
        int ticks = 0;
        for (; ticks < kLevelTickBound && stage->victoryState != 3 && stage->defeatState == 0; ++ticks) {
            player.Act();
            ASSERT_TRUE(Tick()) << "level " << name;
        }
        std::printf("level %s: %s after %d ticks, %d shots, %d swaps, %.0f of %u points\n", name.c_str(),
                    stage->victoryState == 3 ? "won" : "not won", ticks, player.shots, player.swaps,
                    stage->levelPoints, stage->targetPoints);
        EXPECT_EQ(stage->defeatState, 0) << "level " << name << " was lost after " << ticks << " ticks, "
                                         << stage->levelPoints << " of " << stage->targetPoints << " points";
        EXPECT_EQ(stage->victoryState, 3) << "level " << name << " was not won within " << kLevelTickBound
                                          << " ticks, " << stage->levelPoints << " of " << stage->targetPoints
                                          << " points";
    }

    void PlayBonus(int level, const std::string& name)
    {
        UseProfile(chapter - 1, level - 1);
        ASSERT_TRUE(StartBonus()) << "bonus level " << name << " did not start";
        const int count = static_cast<int>(Lumo::gBonusLevelDesc.ElementCount());
        const int ticks = BonusTicksUntil([&] { return bonus->finishState == 2; }, true, kLevelTickBound);
        std::printf("bonus level %s: %d of %d caught after %d ticks\n", name.c_str(), bonus->field.caught, count,
                    ticks);
        EXPECT_GT(count, 0) << "bonus level " << name << " throws nothing";
        EXPECT_EQ(bonus->finishState, 2) << "bonus level " << name << " did not end within " << kLevelTickBound
                                         << " ticks";
        EXPECT_EQ(bonus->field.caught, count) << "bonus level " << name << ": the boat missed some";
    }

    int chapter;
};

// One test per chapter of the built set, in the suite of the stage's other whole-level
// tests (whose fixture the factory names).
const bool kRegistered = [] {
    const std::filesystem::path levels = DataSetFolder() / "data" / "levels";
    for (int chapter = 1; std::filesystem::exists(levels / ("level" + std::to_string(chapter) + "-1.lev")); ++chapter)
        ::testing::RegisterTest("StageEndToEnd", ("EveryShippedLevelIsWon/" + std::to_string(chapter)).c_str(),
                                nullptr, nullptr, __FILE__, __LINE__,
                                [chapter]() -> StageHarness* { return new ChapterWon(chapter); });
    return true;
}();

}  // namespace
}  // namespace LumoTest
