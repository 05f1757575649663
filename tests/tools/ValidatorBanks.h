#pragma once
// What the game looks up in its image-bank sections: every section it loads, the names
// the loading step takes from "game" (with the particle images), the cel rows the code
// relies on, and the images whose width holds several looks side by side or whose
// size the dialogs depend on. The validator test checks a built set against it.
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tools/datasetbuilder/TextsTable.h"

namespace ValidatorBanks {

inline constexpr int kColours = 7;  // bird colours 0 to 6
inline constexpr int kGuns = 8;     // gun colours 0 to 7
inline constexpr int kMaxEntries = 401;

// Every section a screen, a dialog or the loading step reads.
inline const std::vector<std::string> kSections = {"game",   "game_sec", "game_st", "game_l",  "main",
                                                   "map",    "nextlev",  "contin",  "komics",  "score",
                                                   "trophy", "player",   "options", "credits", "help"};

// The names the loading step takes from the common section, in its order, and the
// images the particle templates are made from.
inline std::vector<std::string> CommonNames()
{
    std::vector<std::string> names = {"back",          "continue_img", "bonus_gr_flag",
                                      "bonus_gr_full", "bonus_gr_eye", "bonus_gr"};
    for (int n = 0; n < kColours; ++n) {
        const std::string c = std::to_string(n);
        for (const char* suffix :
             {"_f", "_yawn", "_happ_m", "_joy", "_jump", "_w", "_fw", "_in_fw", "_bw", "_in_bw", "_s", "_in_s"})
            names.push_back("bird" + c + suffix);
        names.push_back("sm_bds_" + c);
        names.push_back("gun_basis" + c);
        names.push_back("gun_up" + c);
    }
    names.push_back("gun_basis7");
    names.push_back("gun_up7");
    for (int n = 0; n <= 12; ++n)
        names.push_back("cursor" + std::to_string(n));
    for (int n = 0; n <= 16; ++n)
        names.push_back("bird_bonus" + std::to_string(n));
    for (const char* name :
         {"arrow", "gold_dust", "palm1", "palm2", "coin", "diamond_sm", "diamond_md", "diamond_bg", "spark_sleif",
          "glow", "splash_small", "splash_big", "patel_sm", "patel_bg", "main_bonus", "bomb_last", "glow_bonus",
          "grad_multipl", "hint", "warning", "doors", "lightning", "dark_spot", "glow_spot", "rainbow_rays",
          "water_tex", "firework_spark", "mark_glow", "start_skull", "start_sword1", "start_sword2", "gun_sh",
          // particle templates
          "bomb_cloud", "bomb_dust", "bomb_spark", "dark_bomb_spark", "dark_rocket", "flame_dust", "glow_star",
          "mana_splash", "rocket_spark"})
        names.push_back(name);
    return names;
}

// Every picture of a bird colour ("bird<n><suffix>"): the help page's demos and the
// dances step every colour through colour 0's rows, so each colour keeps its count.
inline const std::vector<std::string> kBirdPictureSuffixes = {"_f",  "_yawn",  "_happ_m", "_joy",   "_jump", "_w",
                                                              "_fw", "_in_fw", "_bw",     "_in_bw", "_s",    "_in_s"};

// The entries each screen and dialog takes from its own section and from the common
// one (layout rectangles, most named like the text drawn in them, images and buttons),
// by section.
inline std::map<std::string, std::vector<std::string>> ScreenNames()
{
    std::map<std::string, std::vector<std::string>> names = {
        // Stage, bonus level, main menu, map and the dialogs, from the common section.
        {"game", {"progr_game",     "progr_final",  "btn_medium",  "game_plashka",
                  "btn_babuin",     "btn_brother",  "btn_indian",  "board_bonus",
                  "boat_bonus",     "spring_bonus", "ripple",      "waves",
                  "main_menu_ship", "stolb",        "menu_logo",   "palm_shadow",
                  "trap",           "anchor",       "main_glow1",  "main_glow2",
                  "copyright",      "water_menu",   "menu_mask",   "btn_arrow_l",
                  "btn_arrow_r",    "btn_start1",   "bird_0_telo", "bird_0_angry",
                  "bird_0_eye",     "bird_ten_0",   "bird_1_telo", "bird_1_left",
                  "bird_1_right",   "bird_ten_1",   "bird_2_telo", "bird_2_angry",
                  "map_sm",         "map_big",      "map_loading", "btn_small",
                  "btn_big",        "back_menu",    "dlg",         "name_field",
                  "mirv_logo",      "talus_logo",   "horn"}},
        {"game_st", {"stage", "lives", "lives_time", "scull_live", "scores", "menu", "babuin", "brothers", "indian"}},
        {"game_sec", {"tutorial"}},
        {"game_l", {"back", "progress", "progress_b", "loading"}},
        {"main",
         {"bird_0", "bird_1", "bird_2", "bird_0_ten", "bird_1_ten", "welcome", "is_not_you", "trofi", "highscore",
          "options", "help", "exit", "start"}},
        {"map",
         {"map_general", "water_mask", "map_ship", "macushka", "back_leaf", "back_leaf_2", "front_leaf", "front_leaf_2",
          "map_tit", "loading", "ok", "back"}},
        {"nextlev",
         {"lev_score", "shots", "treasures", "max_combo", "max_chain", "accuracy", "overal_scores", "special_prize",
          "new_record", "stage_tit", "stage_name", "good", "lost_elem", "ok", "back"}},
        {"contin",
         {"cont_tit", "want_cont", "stage_text", "name_text", "score_text", "score_numb", "back", "cont_sav",
          "start_new"}},
        {"score", {"numb", "scores", "names", "mode_tit", "ok"}},
        {"trophy", {"back_trophy", "name_trophy", "opis_trophy", "ok"}},
        {"player", {"back_sel", "pl_list", "done", "delete", "create_pl", "sel_a", "sel_n", "up", "down"}},
        {"options",
         {"slider", "center", "check_box", "music_sl", "sound_sl", "custom_chk", "ok", "ok_gm", "credits", "credits_gm",
          "help_gm", "quit_gm", "disp_mode", "sound", "music", "custom_cursor"}},
        {"credits",
         {"devel_by", "music_by", "devel_on", "sound_by", "copyright", "mirv_logo", "talus_logo", "horn", "ok"}},
        {"help",
         {"check_box", "help_string_1", "help_string_2", "help_string_3", "help_string_4", "dont_show", "ok", "titul"}},
    };
    for (int n = 0; n <= 12; ++n) {
        const std::string trophy = "troph_" + std::to_string(n);
        names["game"].insert(names["game"].end(), {trophy, trophy + "_sm", trophy + "_sm_em"});
    }
    // The bonus level's items and heart, by kind + 1.
    for (int n = 1; n <= 7; ++n)
        names["game"].push_back("bonus_el_" + std::to_string(n));
    for (int n = 1; n <= 14; ++n)
        names["map"].push_back("palm" + std::to_string(n));
    // Every story page: its picture, the boxes of its texts, and the button to its other
    // page.
    for (const Builder::ComicPage& page : Builder::kComicPages) {
        const std::string name = page.name;
        names["game_sec"].push_back(name);
        names["komics"].push_back(name + (name[0] == '1' ? "_next" : "_prev"));
        for (size_t i = 0; i < std::size(page.texts); ++i)
            names["komics"].push_back(name + "_text_" + std::to_string(i));
    }
    return names;
}

// Cel rows: exactly `rows`, or at least `rows` when atLeast is set.
struct Rows {
    std::string section;
    std::string name;
    int rows;
    bool atLeast;
};

inline std::vector<Rows> RowRules()
{
    std::vector<Rows> rules = {
        {"game", "bomb_last", 40, false},
        {"game", "bird_bonus15", 12, false},
        {"game", "doors", 3, false},
        {"game", "lightning", 6, false},
    };
    for (int n = 0; n < kColours; ++n) {
        const std::string bird = "bird" + std::to_string(n);
        for (const char* walk : {"_w", "_fw", "_bw"})
            rules.push_back({"game", bird + walk, 40, false});
        rules.push_back({"game", bird + "_f", 20, false});  // the menu flyers' wing cycle
        rules.push_back({"game", bird + "_s", 19, true});
        for (const char* pose : {"_in_fw", "_in_bw", "_in_s"})
            rules.push_back({"game", bird + pose, 2, true});
        for (const char* dance : {"_happ_m", "_joy", "_jump"})  // the results screen's dancers
            rules.push_back({"game", bird + dance, 20, false});
    }
    for (int n = 0; n < kGuns; ++n)
        rules.push_back({"game", "gun_basis" + std::to_string(n), 10, true});
    return rules;
}

// Images that hold `looks` equal looks side by side (buttons, icons, check boxes).
struct Looks {
    std::string section;
    std::string name;
    int looks;
};

inline std::vector<Looks> LookRules()
{
    std::vector<Looks> rules = {
        {"game", "btn_small", 3},    {"game", "btn_big", 3},    {"game", "btn_arrow_l", 3}, {"game", "btn_arrow_r", 3},
        {"game", "btn_start1", 3},   {"main", "is_not_you", 3}, {"game", "map_sm", 4},      {"game", "map_big", 4},
        {"options", "check_box", 2}, {"help", "check_box", 2},  {"game_l", "progress", 2},
    };
    for (int n = 0; n <= 12; ++n)
        rules.push_back({"game", "troph_" + std::to_string(n) + "_sm", 2});
    return rules;
}

// Images drawn at a size the code depends on.
struct Size {
    std::string section;
    std::string name;
    int width;
    int height;
};

inline const std::vector<Size> kSizeRules = {
    {"game", "dlg", 431, 249},        {"game", "back_menu", 597, 534}, {"game", "btn_babuin", 144, 36},
    {"game", "btn_brother", 144, 36}, {"game", "btn_indian", 144, 36},
};

}  // namespace ValidatorBanks
