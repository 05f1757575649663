// Reads back, with the game's own code, what a walk under X left in its run folder, and
// prints it for the walk to check. Run on purpose only, by the walks, from the run
// folder and with the run folder's score library loaded (LD_LIBRARY_PATH), so the
// library reads the tables the game wrote beside it:
//   test_menus --gtest_also_run_disabled_tests --gtest_filter=WalkReader.*
// LUMO_WALK_LEVELS names level files (separated by spaces) whose best scores to print.
//
// Lines:
//   profiles <count>
//   profile <i> current <0|1> help <flag> chapter <c> level <l> highest_chapter <c>
//     highest_level <l> score <s> lives <n> music <volume> full_screen <0|1>
//     save <path or -> name <name>          (the adventure's values, on one line)
//   level <file> best <score>
//   table <t> entries <n>
//   table <t> row <i> score <s> name <name>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "game/core/LevelFile.h"
#include "game/core/Profiles.h"
#include "ranklet/Exports.h"

namespace LumoTest {
namespace {

TEST(WalkReader, DISABLED_Print)
{
    Lumo::gProfiles = {};
    const bool loaded = Lumo::LoadProfiles("profile.dat");
    std::printf("profiles %d\n", loaded ? static_cast<int>(Lumo::gProfiles.records.size()) : 0);
    const int adventure = 1;
    auto value = [&](const Lumo::ProfileRecord& r, Lumo::ProgressKind kind) {
        return r.progress[2 * kind + adventure];
    };
    for (size_t i = 0; loaded && i < Lumo::gProfiles.records.size(); ++i) {
        const Lumo::ProfileRecord& r = *Lumo::gProfiles.records[i];
        const std::string save(r.savePath, strnlen(r.savePath, sizeof r.savePath));
        std::printf(
            "profile %zu current %d help %d chapter %d level %d highest_chapter %d highest_level %d score %d "
            "lives %d music %g full_screen %d save %s name %s\n",
            i, &r == Lumo::gProfiles.current ? 1 : 0, r.noHelpScreen, value(r, Lumo::kProgressChapter),
            value(r, Lumo::kProgressLevel), value(r, Lumo::kProgressHighestChapter),
            value(r, Lumo::kProgressHighestLevel), value(r, Lumo::kProgressScore), value(r, Lumo::kProgressLives),
            static_cast<double>(r.musicVolume), r.fullScreen, save.empty() ? "-" : save.c_str(), r.name);
    }
    Lumo::gProfiles = {};

    if (const char* levels = std::getenv("LUMO_WALK_LEVELS")) {
        std::istringstream names(levels);
        std::string file;
        while (names >> file) {
            Lumo::LevelData level;
            if (Lumo::LoadLevelFile(file, level))
                std::printf("level %s best %d\n", file.c_str(), level.header.bestScore);
            else
                std::printf("level %s unreadable\n", file.c_str());
            Lumo::FreeLevelData(level);
        }
    }

    // Started as the game starts it; the tables are read, never written back.
    RZHScoreInit(10, 2, "EMPTY");
    const int entries = RZHScoreHScoreNumbGet();
    for (int table = 0; table < RZHScoreComplNumbGet(); ++table) {
        std::printf("table %d entries %d\n", table, entries);
        for (int row = 0; row < entries; ++row) {
            const char* name = RZHScoreNameGet(static_cast<unsigned>(row), static_cast<unsigned>(table));
            std::printf("table %d row %d score %d name %s\n", table, row,
                        RZHScoreValGet(static_cast<unsigned>(row), static_cast<unsigned>(table)), name ? name : "");
        }
    }
    std::fflush(stdout);
}

}  // namespace
}  // namespace LumoTest
