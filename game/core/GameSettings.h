#pragma once
// The gameplay settings: the constants of "game.ini" and "data/tune.ini", each with a
// built-in default that a key missing from the file keeps, and the stage table with
// the map points. The loading thread reads them once; everything after only reads.
#include "game/core/LevelFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Lumo {

// One field per INI key, named after the key. Ticks are 10 ms updates.
struct GameSettings {
    // "game.ini", [game_properties]
    int score_one = 100;
    int score_treasure = 150;
    int time_defeat = 500;
    int time_win_game = 500;
    int time_init_game = 100;
    int time_daggers = 500;
    float vel_fly_koof = 1.0f;
    float vel_fly_koof_speed = 1.5f;
    int time_bonus_period = 2000;
    int time_pause = 500;
    int time_slow = 500;
    int time_back = 500;
    int radius_bomb = 7000;
    int time_speed_shot = 5000;
    int radius_flush_bomb = 7000;
    int time_dlit_brothers = 500;
    int kolvo_kill_brothers = 10;
    int delta_brothers_x = 5;
    int delta_brothers_y = 5;
    int delta_brothers_time = 5;
    int next_score_bonus = 2500;
    int warning_sound_period = 10;
    int troph_11 = 10000;
    int troph_2 = 500000;
    int troph_8 = 3;
    int troph_9 = 5;
    int troph_1 = 5;
    int troph_5 = 10;
    float deltavel = 0.1f;
    // The digit-group separator of FormatGrouped.
    char rasdel_znak = ' ';

    // "data/tune.ini", [game_tune]
    int delta_win_path = 50;
    float victory_bird_velocity = -5.6f;
    float victory_treasure_vx_max = 0.0f;
    float victory_treasure_vx_min = 0.0f;
    float victory_treasure_vy_max = -1.5f;
    float victory_treasure_vy_min = -1.5f;
    float treasure_vx_max = 6.0f;
    float treasure_vx_min = 0.0f;
    float treasure_vy_max = 3.2f;
    float treasure_vy_min = 0.0f;
    float treasure_ax_max = 0.01f;
    float treasure_ax_min = 0.01f;
    float treasure_ay_max = 0.06f;
    float treasure_ay_min = 0.03f;
    int bonus_treasure_max = 2;
    int bonus_treasure_min = 1;
};

struct StageTable {
    // Stages of the adventure.
    int stages = 7;
    // Entry k: the levels of stage k + 1.
    std::vector<int> levelsPerStage;
    // The levels of all stages (saturating at the int range).
    int totalLevels = 0;
    // The map points "data/map.lev" holds, at most totalLevels, in stage order.
    std::vector<MapPoint> mapPoints;

    // The map point of the index-th level of all stages; (0, 0) for a level the map
    // file holds no point for.
    MapPoint MapPointOf(int index) const;
};

// The running game's settings, read once by the loading thread.
extern GameSettings gGameSettings;
extern StageTable gStageTable;

// Reads the settings from the working folder in the game's order: the "game.ini" keys,
// the stage count and stage1 to stageN, the "data/tune.ini" keys, then the map points
// of "data/map.lev" (none when it cannot be read). Missing files and keys keep the defaults, except
// that the game cannot start without the level count of every stage: a stageN key that is missing or below 1 returns
// false with a message naming it in `error`.
bool ReadGameSettings(GameSettings& settings, StageTable& table, std::string& error);

// The map of stages ("data/map.lev", named in `file`) holds its points; false when it
// is missing or damaged. The start needs it.
bool MapFileReadable(std::string& file);

}  // namespace Lumo
