#pragma once
// The values the builder writes into the game's settings files, in the order the game
// reads them: "game.ini" ([game_properties] and the stage table [map_stage]),
// "data/tune.ini" ([game_tune]) and the score library's "Ranklet.ini". The validator
// test reads the written files back through the game's readers against this table.
//
// The INI reader's rules shape the values: key=value with no blank before '=', no '['
// anywhere in a value, and no value longer than 10 characters (ints and floats are
// read from 10 characters at most).
#include <charconv>
#include <string>
#include <system_error>

#include "tools/datasetbuilder/Chapters.h"

namespace Builder {

// The score and chain thresholds of the trophies the stage awards; the trophy texts
// quote them, so they are named once here.
inline constexpr int kTrophyScoreSmall = 10000;  // troph_11
inline constexpr int kTrophyScoreBig = 500000;   // troph_2
inline constexpr int kTrophyChainSmall = 3;      // troph_8
inline constexpr int kTrophyChainBig = 5;        // troph_9
inline constexpr int kTrophyComboSmall = 5;      // troph_1
inline constexpr int kTrophyComboBig = 10;       // troph_5

struct SettingValue {
    const char* key;
    double value;
    bool isFloat;  // written as the shortest decimal that reads back as the value
};

// "game.ini", [game_properties]. The digit-group separator key is left out on purpose:
// its blank default is what the game should use, and an empty value would make the
// reader take the next line.
inline constexpr SettingValue kGameProperties[] = {
    {"score_one", 100, false},
    {"score_treasure", 150, false},
    {"time_defeat", 500, false},
    {"time_win_game", 500, false},
    {"time_init_game", 100, false},
    {"time_daggers", 500, false},
    {"vel_fly_koof", 1.0, true},
    {"vel_fly_koof_speed", 1.5, true},
    {"time_bonus_period", 2000, false},
    {"time_pause", 500, false},
    {"time_slow", 600, false},
    {"time_back", 400, false},
    {"radius_bomb", 7000, false},
    {"time_speed_shot", 2000, false},  // 20 s of aim guide: long enough to enjoy, short enough to matter
    {"radius_flush_bomb", 7000, false},
    {"time_dlit_brothers", 500, false},
    {"kolvo_kill_brothers", 10, false},
    {"delta_brothers_x", 5, false},
    {"delta_brothers_y", 5, false},
    {"delta_brothers_time", 5, false},
    {"next_score_bonus", 2500, false},
    {"warning_sound_period", 45, false},  // a warning beat about twice a second, not a buzz
    {"troph_11", kTrophyScoreSmall, false},
    {"troph_2", kTrophyScoreBig, false},
    {"troph_8", kTrophyChainSmall, false},
    {"troph_9", kTrophyChainBig, false},
    {"troph_1", kTrophyComboSmall, false},
    {"troph_5", kTrophyComboBig, false},
    {"deltavel", 0.1, true},
};

// "data/tune.ini", [game_tune].
inline constexpr SettingValue kGameTune[] = {
    {"delta_win_path", 50, false},
    {"victory_bird_velocity", -5.6, true},
    {"victory_treasure_vx_max", 0, true},
    {"victory_treasure_vx_min", 0, true},
    {"victory_treasure_vy_max", -1.5, true},
    {"victory_treasure_vy_min", -1.5, true},
    {"treasure_vx_max", 6, true},
    {"treasure_vx_min", 0, true},
    {"treasure_vy_max", 3.2, true},
    {"treasure_vy_min", 0, true},
    {"treasure_ax_max", 0.01, true},
    {"treasure_ax_min", 0.01, true},
    {"treasure_ay_max", 0.06, true},
    {"treasure_ay_min", 0.03, true},
    {"bonus_treasure_max", 2, false},
    {"bonus_treasure_min", 1, false},
};

inline constexpr const char* kGameIni = "game.ini";
inline constexpr const char* kTuneIni = "data/tune.ini";
inline constexpr const char* kPropertiesSection = "game_properties";
inline constexpr const char* kStageSection = "map_stage";
inline constexpr const char* kTuneSection = "game_tune";

// The score library's configuration: the game's name and version on the portal, the
// score files' version and one table per game mode (0 timed, 1 adventure). No portal
// addresses: the library keeps scores locally and writes no portal pages.
inline constexpr const char* kRankletIni = "Ranklet.ini";
inline constexpr const char* kRankletCrc = "Ranklet.ini.crc";
inline constexpr int kScoreFileVersion = 1;
inline constexpr const char* kScoreTableNames[] = {"Against the clock", "Adventure"};

// The value as the file holds it: an int in decimal, a float as the shortest text that
// reads back as the same 32-bit float.
inline std::string SettingText(const SettingValue& setting)
{
    char buffer[32];
    std::to_chars_result result;
    if (setting.isFloat)
        result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(setting.value));
    else
        result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<int>(setting.value));
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string();
}

}  // namespace Builder
