/*
 * Fills the gameplay settings from two INI files and builds the stage table. Tables pair each key
 * with a member pointer, and one loop reads them all. The level counts must be summed before the
 * map points are read, because the total caps how many points are taken. A missing setting is
 * tolerated, but a missing level count ends the read at once, with the tuning and the map points
 * still unread.
 */
#include "game/core/GameSettings.h"

#include "game/core/IniFile.h"

#include <climits>
#include <iterator>

#include "core/Debug.h"
#include "game/core/LevelFile.h"

namespace Lumo {

GameSettings gGameSettings;
StageTable gStageTable;

namespace {

constexpr char kGameIni[] = "game.ini";
constexpr char kTuneIni[] = "data/tune.ini";
constexpr char kMapFile[] = "data/map.lev";
constexpr char kPropertiesSection[] = "game_properties";
constexpr char kStageSection[] = "map_stage";
constexpr char kTuneSection[] = "game_tune";
// Used when "stages" is absent or below 1; it matches the initial value of StageTable::stages.
constexpr int kDefaultStages = 7;

// A setting: its key and where it goes, either an int or a float.
struct Setting {
    const char* key;
    // Exactly one of the two member pointers is set in each row. ReadSettings tests only this one
    // and otherwise goes through floatField, so a row with neither would use a null member
    // pointer.
    int GameSettings::*intField;
    float GameSettings::*floatField;
};

// In the order the game reads them.
constexpr Setting kGameIniSettings[] = {
    {"score_one", &GameSettings::score_one, nullptr},
    {"score_treasure", &GameSettings::score_treasure, nullptr},
    {"time_defeat", &GameSettings::time_defeat, nullptr},
    {"time_win_game", &GameSettings::time_win_game, nullptr},
    {"time_init_game", &GameSettings::time_init_game, nullptr},
    {"time_daggers", &GameSettings::time_daggers, nullptr},
    {"vel_fly_koof", nullptr, &GameSettings::vel_fly_koof},
    {"vel_fly_koof_speed", nullptr, &GameSettings::vel_fly_koof_speed},
    {"time_bonus_period", &GameSettings::time_bonus_period, nullptr},
    {"time_pause", &GameSettings::time_pause, nullptr},
    {"time_slow", &GameSettings::time_slow, nullptr},
    {"time_back", &GameSettings::time_back, nullptr},
    {"radius_bomb", &GameSettings::radius_bomb, nullptr},
    {"time_speed_shot", &GameSettings::time_speed_shot, nullptr},
    {"radius_flush_bomb", &GameSettings::radius_flush_bomb, nullptr},
    {"time_dlit_brothers", &GameSettings::time_dlit_brothers, nullptr},
    {"kolvo_kill_brothers", &GameSettings::kolvo_kill_brothers, nullptr},
    {"delta_brothers_x", &GameSettings::delta_brothers_x, nullptr},
    {"delta_brothers_y", &GameSettings::delta_brothers_y, nullptr},
    {"delta_brothers_time", &GameSettings::delta_brothers_time, nullptr},
    {"next_score_bonus", &GameSettings::next_score_bonus, nullptr},
    {"warning_sound_period", &GameSettings::warning_sound_period, nullptr},
    {"troph_11", &GameSettings::troph_11, nullptr},
    {"troph_2", &GameSettings::troph_2, nullptr},
    {"troph_8", &GameSettings::troph_8, nullptr},
    {"troph_9", &GameSettings::troph_9, nullptr},
    {"troph_1", &GameSettings::troph_1, nullptr},
    {"troph_5", &GameSettings::troph_5, nullptr},
    {"deltavel", nullptr, &GameSettings::deltavel},
};

// A new tuning value needs a field with a default and a row here; the loop and the total in the
// log message take their size from the array.
constexpr Setting kTuneIniSettings[] = {
    {"delta_win_path", &GameSettings::delta_win_path, nullptr},
    {"victory_bird_velocity", nullptr, &GameSettings::victory_bird_velocity},
    {"victory_treasure_vx_max", nullptr, &GameSettings::victory_treasure_vx_max},
    {"victory_treasure_vx_min", nullptr, &GameSettings::victory_treasure_vx_min},
    {"victory_treasure_vy_max", nullptr, &GameSettings::victory_treasure_vy_max},
    {"victory_treasure_vy_min", nullptr, &GameSettings::victory_treasure_vy_min},
    {"treasure_vx_max", nullptr, &GameSettings::treasure_vx_max},
    {"treasure_vx_min", nullptr, &GameSettings::treasure_vx_min},
    {"treasure_vy_max", nullptr, &GameSettings::treasure_vy_max},
    {"treasure_vy_min", nullptr, &GameSettings::treasure_vy_min},
    {"treasure_ax_max", nullptr, &GameSettings::treasure_ax_max},
    {"treasure_ax_min", nullptr, &GameSettings::treasure_ax_min},
    {"treasure_ay_max", nullptr, &GameSettings::treasure_ay_max},
    {"treasure_ay_min", nullptr, &GameSettings::treasure_ay_min},
    {"bonus_treasure_max", &GameSettings::bonus_treasure_max, nullptr},
    {"bonus_treasure_min", &GameSettings::bonus_treasure_min, nullptr},
};

// Returns how many of the keys were not found (they keep their values).
template <size_t N>
int ReadSettings(const char* file, const char* section, const Setting (&settings)[N], GameSettings& out)
{
    int missing = 0;
    for (const Setting& setting : settings) {
        // The setting itself is passed as the output, so a key that is not found leaves the value
        // already there.
        const bool found = setting.intField != nullptr ? IniGetInt(file, section, setting.key, out.*setting.intField)
                                                       : IniGetFloat(file, section, setting.key, out.*setting.floatField);
        missing += found ? 0 : 1;
    }
    return missing;
}

}  // namespace

MapPoint StageTable::MapPointOf(int index) const
{
    // The negative test comes first, since the cast would turn -1 into a huge index. The map may
    // hold fewer points than there are levels: with 5 points, index 5 gives (0, 0).
    if (index < 0 || static_cast<size_t>(index) >= mapPoints.size())
        return MapPoint{};
    return mapPoints[static_cast<size_t>(index)];
}

bool MapFileReadable(std::string& file)
{
    // The name is stored before anything is read, so the caller has it whatever the result.
    file = kMapFile;
    // Read whole as a level is, so that a cut anywhere is seen, not only in the points.
    LevelData level;
    std::vector<MapPoint> points;
    // INT_MAX lifts the cap on points, as no stage table is at hand here. A file that loads but
    // holds no point still fails.
    return LoadLevelFile(kMapFile, level) && ReadLevelPoints(kMapFile, points, INT_MAX) > 0;
}

bool ReadGameSettings(GameSettings& settings, StageTable& table, std::string& error)
{
    error.clear();
    // The settings are not reset first, unlike the table below, so a missing key keeps what the
    // caller passed in: the defaults only for a fresh object. The count of missing keys is dropped
    // here, so gaps in this file are not logged.
    ReadSettings(kGameIni, kPropertiesSection, kGameIniSettings, settings);
    // The separator is a char and fits neither kind of table row. It is also assigned in every
    // case, so a missing key sets a blank and does not keep the earlier value.
    std::string separator;
    // Only a single character is a separator; an absent, empty or longer value is a blank.
    settings.rasdel_znak =
        IniGetString(kGameIni, kPropertiesSection, "rasdel_znak", separator, 1) && separator.size() == 1 ? separator[0]
                                                                                                         : ' ';

    // The level counts are appended below, so a second read without this reset would add to the
    // old list.
    table = StageTable{};
    int stages = kDefaultStages;
    IniGetInt(kGameIni, kStageSection, "stages", stages);
    table.stages = stages >= 1 ? stages : kDefaultStages;
    // The sum is wider than int and is clamped after each stage, so it never exceeds twice
    // INT_MAX: 2147483647 + 5 is held for a moment and cut back to 2147483647.
    long long total = 0;
    for (int stage = 1; stage <= table.stages; ++stage) {
        const std::string key = "stage" + std::to_string(stage);
        // Starting from 0 for each stage keeps an absent key from inheriting the previous stage's
        // count. With stages = 3, the keys stage1, stage2 and stage3 must all be present.
        int levels = 0;
        if (!IniGetInt(kGameIni, kStageSection, key, levels) || levels < 1) {
            error = std::string(kGameIni) + ": the level count \"" + key + "\" of section [" + kStageSection +
                    "] is missing or below 1";
            // The table is left partly filled: it has the counts of the stages before this one,
            // while totalLevels is still 0 and there are no map points.
            return false;
        }
        table.levelsPerStage.push_back(levels);
        total += levels;
        if (total > INT_MAX)
            total = INT_MAX;
    }
    // The clamp above makes this cast exact; stages of 10, 12 and 15 levels give 37.
    table.totalLevels = static_cast<int>(total);

    // Without its tuning the game still plays, on the defaults; the log says so.
    if (const int missing = ReadSettings(kTuneIni, kTuneSection, kTuneIniSettings, settings); missing > 0)
        DebugPrintf("%s: %d of its %d settings cannot be read (the file is missing or damaged); they keep their "
                    "defaults\n",
                    kTuneIni, missing, static_cast<int>(std::size(kTuneIniSettings)));
    // The result is ignored, so an unreadable map does not fail the read; MapPointOf then answers
    // (0, 0). MapFileReadable is the strict check.
    ReadLevelPoints(kMapFile, table.mapPoints, table.totalLevels);
    return true;
}

}  // namespace Lumo
