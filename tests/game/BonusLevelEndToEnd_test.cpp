// The bonus level from its start to its end over the built data set, with the real
// score library: a boat that meets every throw, and one that is never moved.
#include "GameHarness.h"

#include "game/core/BonusLevelFile.h"

#include <fstream>

namespace {

using namespace Lumo;

class BonusLevelEndToEnd : public LumoTest::BonusHarness {
protected:
    ProfileRecord& Profile() { return *gProfiles.current; }
    int Value(ProgressKind kind) { return ProfileProgress(Profile(), kind); }
};

TEST_F(BonusLevelEndToEnd, BoatCatchesAll)
{
    UseProfile(0, 9, 500, 3);
    ASSERT_TRUE(StartBonus()) << bonus->LoadError();
    const int count = static_cast<int>(gBonusLevelDesc.ElementCount());
    const int hearts = static_cast<int>(
        std::count(gBonusLevelDesc.elementKinds.begin(), gBonusLevelDesc.elementKinds.end(), kBonusHeart));
    ASSERT_GT(count, 0);
    BonusTicksUntil([&] { return bonus->finishState == 2; }, true);

    EXPECT_EQ(bonus->field.caught, count);
    EXPECT_EQ(LevelStats[3], 0);
    EXPECT_EQ(LevelStats[6], (count - hearts) * gGameSettings.score_treasure);
    // The level's points are added once, to the profile and to the score library.
    EXPECT_EQ(Value(kProgressScore), 500 + LevelStats[6]);
    EXPECT_EQ(RZHScoreGameScoreGet(), 500 + LevelStats[6]);
    EXPECT_EQ(Value(kProgressLives), 3 + hearts);
    EXPECT_EQ(RZHScoreGameLifesGet(), 3 + hearts);
    // The first chapter's description names the baboon; its trophy is 4.
    EXPECT_EQ(gBonusLevelDesc.baboonWon, 1);
    EXPECT_EQ(Profile().helpers[2 * 2 + 1], 1);
    EXPECT_EQ(LevelStats[1], 1);
    EXPECT_EQ(gBonusTrophy, 4);
    EXPECT_EQ(Profile().trophies[4], 1);
    EXPECT_EQ(bonus->fades, (std::vector<std::pair<int, int>>{{kScreenResults, kScreenBonus}}));
    EXPECT_EQ(SoundCount(SOUND_USPECH), count);
    EXPECT_EQ(SoundCount(SOUND_PROPAST), 0);
}

TEST_F(BonusLevelEndToEnd, IdleLosesAll)
{
    // Thrown from the stop at (1.2, −2.95), each comes down near x = 280, well left of
    // the board that waits in the middle.
    BonusLevelEntries entries;
    entries.elements = {{0, "10 20 10"}, {kBonusHeart, "10 20 10"}, {kBonusBird + 2, "10 20 10"}};
    entries.sprites = {{"water1", 0, 510, 800, 90, 0, 0, 1, 0}};
    entries.bonus = "babuin";
    const std::string name = BonusLevelFileName(1, 10);
    std::filesystem::remove(name);
    std::ofstream(name, std::ios::binary) << EncodeBonusLevel(entries);

    UseProfile(0, 9, 500, 3);
    ASSERT_TRUE(StartBonus()) << bonus->LoadError();
    BonusTicksUntil([&] { return bonus->finishState == 2; }, false);

    EXPECT_EQ(bonus->field.boat.x, 400);
    EXPECT_EQ(bonus->field.caught, 0);
    EXPECT_EQ(SoundCount(SOUND_PROPAST), 3);
    EXPECT_EQ(LevelStats[3], 3);
    EXPECT_EQ(LevelStats[6], 0);
    EXPECT_EQ(Value(kProgressScore), 500);
    EXPECT_EQ(RZHScoreGameScoreGet(), 500);
    EXPECT_EQ(Value(kProgressLives), 3);
    EXPECT_EQ(Profile().helpers[2 * 2 + 1], 1);
    EXPECT_EQ(gBonusTrophy, -1);
    EXPECT_EQ(Profile().trophies[4], 0);
    EXPECT_EQ(bonus->fades, (std::vector<std::pair<int, int>>{{kScreenResults, kScreenBonus}}));
}

}  // namespace
