/*
 * Feeds small INI texts to ReadGameSettings and compares the settings, stage table and error text
 * it fills in. Most tests go through the fixture's Read, which writes the files, puts the outputs
 * back to their defaults, frees the INI cache and then parses. The cache is also freed around each
 * test, so text from an earlier case cannot answer a later one. The last test skips Read, so that
 * no game.ini gets written.
 */
#include "game/core/GameSettings.h"

#include "game/core/IniFile.h"

#include "GameTestFolder.h"

#include <gtest/gtest.h>

namespace Lumo {
namespace {

class GameSettingsFiles : public GameTestFolder {
protected:
    void SetUp() override
    {
        GameTestFolder::SetUp();
        IniFreeCache();
    }
    void TearDown() override
    {
        IniFreeCache();
        GameTestFolder::TearDown();
    }

    // Reads the settings from the given game.ini (and tune.ini, when given) into
    // defaults.
    bool Read(const std::string& gameIni, const std::string& tuneIni = std::string())
    {
        WriteFile("game.ini", gameIni);
        // A tune.ini written by an earlier Read in the same test stays on disk, since an empty
        // argument only skips the write.
        if (!tuneIni.empty())
            WriteFile("data/tune.ini", tuneIni);
        // Fresh defaults keep values of a previous case from passing as defaults. The error text
        // is not reset here: the success row that follows failing rows in the stage table test
        // relies on ReadGameSettings clearing it.
        settings = GameSettings{};
        table = StageTable{};
        IniFreeCache();
        return ReadGameSettings(settings, table, error);
    }

    // The smallest valid stage section, with 5 + 4 = 9 levels. Tests about other keys append it
    // because reading fails when the stage keys are absent.
    static constexpr char kStages[] = "[map_stage]\nstages=2\nstage1=5\nstage2=4\n";

    GameSettings settings;
    StageTable table;
    std::string error;
};

TEST_F(GameSettingsFiles, KeysInTheFilesReplaceTheirDefaults)
{
    ASSERT_TRUE(Read(std::string("[game_properties]\nscore_one=200\ntime_pause=77\nvel_fly_koof=2.5\n"
                                 "deltavel=0.25\nrasdel_znak=.\ntroph_2=1\n") +
                         kStages,
                     "[game_tune]\ndelta_win_path=9\nvictory_bird_velocity=-1.25\nbonus_treasure_min=3\n"))
        << error;
    EXPECT_EQ(settings.score_one, 200);
    EXPECT_EQ(settings.time_pause, 77);
    // 2.5, 0.25 and -1.25 have exact binary forms, so plain equality works for these floats.
    EXPECT_EQ(settings.vel_fly_koof, 2.5f);
    EXPECT_EQ(settings.deltavel, 0.25f);
    EXPECT_EQ(settings.rasdel_znak, '.');
    EXPECT_EQ(settings.troph_2, 1);
    EXPECT_EQ(settings.delta_win_path, 9);
    EXPECT_EQ(settings.victory_bird_velocity, -1.25f);
    EXPECT_EQ(settings.bonus_treasure_min, 3);
    // Keys the files do not hold keep their defaults.
    EXPECT_EQ(settings.score_treasure, 150);
    EXPECT_EQ(settings.vel_fly_koof_speed, 1.5f);
    EXPECT_EQ(settings.treasure_vy_max, 3.2f);
    EXPECT_EQ(settings.bonus_treasure_max, 2);
}

TEST_F(GameSettingsFiles, MissingOrUnreadableKeysKeepTheDefaults)
{
    // A blank before '=' hides the key; a value of more than 10 characters is not read.
    ASSERT_TRUE(Read(std::string("[game_properties]\nscore_one = 200\ntime_defeat=12345678901\n") + kStages)) << error;
    const GameSettings defaults;
    EXPECT_EQ(settings.score_one, 100);
    // The value written has 11 characters, one over the limit, so the default stays.
    EXPECT_EQ(settings.time_defeat, 500);
    EXPECT_EQ(settings.troph_2, defaults.troph_2);
    EXPECT_EQ(settings.deltavel, defaults.deltavel);
    EXPECT_EQ(settings.treasure_ay_min, defaults.treasure_ay_min);
    EXPECT_EQ(settings.rasdel_znak, ' ');
}

TEST_F(GameSettingsFiles, SeparatorIsOneCharacterOrABlank)
{
    struct Case {
        const char* line;
        char separator;
    };
    // With an empty value the read runs on into "x=1", three characters where one is accepted, so
    // the result is a blank, as for "ab" and for a missing key.
    const Case cases[] = {
        {"rasdel_znak=.\n", '.'},     {"rasdel_znak=,\n", ','},
        {"rasdel_znak=\nx=1\n", ' '},  // the next line's text is too long
        {"rasdel_znak=ab\n", ' '},    {"other=1\n", ' '},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(Read(std::string("[game_properties]\n") + c.line + kStages)) << error;
        EXPECT_EQ(settings.rasdel_znak, c.separator);
    }
}

TEST_F(GameSettingsFiles, StageTableCountsTheLevels)
{
    struct Case {
        std::string stages;
        bool result;
        int count;
        int total;
        // Null in rows that succeed; only the failing branch may build a string from it.
        const char* missing;  // the key the error names
    };
    const std::string seven = "stage1=1\nstage2=2\nstage3=3\nstage4=4\nstage5=5\nstage6=6\nstage7=7\n";
    // A count that is zero, negative or absent makes the reader count the stage keys itself: seven
    // keys give 1 + 2 + ... + 7 = 28 levels. A positive count demands every key up to it, so 9
    // fails at stage8, and a stage with zero or negative levels is reported like a missing one.
    // The total stops at INT_MAX: 2000000000 twice would be 4000000000, too large for a 32-bit
    // int.
    const Case cases[] = {
        {"stages=2\nstage1=5\nstage2=4\n", true, 2, 9, nullptr},
        {"stages=0\n" + seven, true, 7, 28, nullptr},
        {"stages=-3\n" + seven, true, 7, 28, nullptr},
        {seven, true, 7, 28, nullptr},
        {"stages=9\n" + seven, false, 0, 0, "stage8"},
        {"stages=2\nstage1=5\n", false, 0, 0, "stage2"},
        {"stages=2\nstage1=5\nstage2=0\n", false, 0, 0, "stage2"},
        {"stages=2\nstage1=-1\nstage2=3\n", false, 0, 0, "stage1"},
        {"stages=2\nstage1=2000000000\nstage2=2000000000\n", true, 2, INT_MAX, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stages);
        const bool result = Read(std::string("[map_stage]\n") + c.stages);
        // Ends the test on a mismatch, so the failing branch is never entered with a null key.
        ASSERT_EQ(result, c.result);
        if (result) {
            EXPECT_EQ(table.stages, c.count);
            EXPECT_EQ(table.levelsPerStage.size(), static_cast<size_t>(c.count));
            EXPECT_EQ(table.totalLevels, c.total);
            EXPECT_TRUE(error.empty());
        } else {
            // Searching with the quotes included keeps "stage1" from matching a longer key such as
            // "stage10".
            EXPECT_NE(error.find(std::string("\"") + c.missing + "\""), std::string::npos) << error;
        }
    }
}

TEST_F(GameSettingsFiles, WithoutGameIniTheStartStopsAtStage1)
{
    // With no stage count and no keys, counting finds not even stage1, while the other settings
    // keep their defaults.
    settings = GameSettings{};
    EXPECT_FALSE(ReadGameSettings(settings, table, error));
    EXPECT_NE(error.find("\"stage1\""), std::string::npos) << error;
    EXPECT_EQ(settings.score_one, 100);
}

}  // namespace
}  // namespace Lumo
