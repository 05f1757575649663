// The screens' and dialogs' own sections: where each label, button and list stands,
// and the few pictures that belong to one screen (loading bar, check boxes, slider,
// list rows, scroll arrows, the player list's backing sheet). Screen sections hold
// window coordinates; labels, "back_sel" and logos of the big dialogs are relative to
// the dialog at (101, 33).
#include <cmath>
#include <string>
#include <vector>

#include "tools/datasetbuilder/Comics.h"
#include "tools/datasetbuilder/Menus.h"
#include "tools/datasetbuilder/MenusLayout.h"
#include "tools/datasetbuilder/MenusPaint.h"
#include "tools/datasetbuilder/TextsTable.h"

namespace Builder {

namespace L = MenuLayout;

namespace {

struct Place {
    const char* name;
    int x, y, w, h;
};

void AddPlaces(DataSet& set, const std::string& section, const std::vector<Place>& places)
{
    for (const Place& p : places)
        set.AddEntry(section, {p.name, p.x, p.y, p.w, p.h});
}

constexpr int kSmallW = L::kBtnSmall.w, kSmallH = L::kBtnSmall.h;
constexpr int kBigW = L::kBtnBig.w, kBigH = L::kBtnBig.h;
// Relative to the big dialog.
constexpr int Rx(int windowX) { return windowX - L::kDialogX; }
constexpr int Ry(int windowY) { return windowY - L::kDialogY; }

// ---- loading screen ----

constexpr int kBarX = 255, kBarY = 498, kBarW = 280, kBarH = 30;

void BuildLoading(DataSet& set)
{
    const char* section = "game_l";
    const char* folder = "menus/game_l";
    {
        Canvas c(kScreenWidth, kScreenHeight);
        cairo_t* cr = c.cr();
        PaintHarbour(cr);
        PaintPalmTree(cr, 190, 598, 212, 420, 80);
        PaintPalmTree(cr, 50, 600, 100, 270, 125);
        cairo_save(cr);
        cairo_translate(cr, 480, 120);
        PaintShip(cr, 41);
        cairo_restore(cr);
        cairo_save(cr);
        cairo_translate(cr, 400 - 360 * 0.65, 40);
        cairo_scale(cr, 1.3, 1.3);
        PaintLogo(cr);
        cairo_restore(cr);
        // A wooden board under the bar and its line.
        PaintShadow(cr, 400, kBarY + kBarH + 22, kBarW / 2 + 50, 10, 0.3);
        PaintWoodBoard(cr, kBarX - 40, kBarY - 44, kBarW + 80, kBarH + 60, 14, FromHex(0x7E4A22), 61);
        PaintRopeFrame(cr, kBarX - 33, kBarY - 37, kBarW + 66, kBarH + 46, 10, 3);
        c.Save(set, section, folder, {"back"});
    }
    {
        // The trough the bar fills.
        Canvas c(kBarW, kBarH);
        cairo_t* cr = c.cr();
        RoundedRect(cr, 1, 1, kBarW - 2, kBarH - 2, 12);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, kBarH);
        cairo_pattern_add_color_stop_rgb(g, 0, 0.25, 0.14, 0.06);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.45, 0.28, 0.13);
        cairo_set_source(cr, g);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(g);
        SetSource(cr, FromHex(0x2A160A));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        c.Save(set, section, folder, {"progress_b", kBarX, kBarY});
    }
    {
        // The fill, and the button it turns into: normal on the left, under the mouse
        // on the right.
        Canvas c(2 * kBarW, kBarH);
        cairo_t* cr = c.cr();
        for (int half = 0; half < 2; ++half) {
            const double ox = half * kBarW;
            RoundedRect(cr, ox + 1, 1, kBarW - 2, kBarH - 2, 12);
            cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, kBarH);
            const double lift = half ? 0.1 : 0;
            cairo_pattern_add_color_stop_rgb(g, 0, 0.45 + lift, 0.92, 0.88);
            cairo_pattern_add_color_stop_rgb(g, 0.5, 0.1 + lift, 0.7, 0.7);
            cairo_pattern_add_color_stop_rgb(g, 1, 0.04 + lift, 0.46, 0.52);
            cairo_set_source(cr, g);
            cairo_fill_preserve(cr);
            cairo_pattern_destroy(g);
            SetSource(cr, Palette::kGold);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
            RoundedRect(cr, ox + 6, 4, kBarW - 12, 9, 5);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.3);
            cairo_fill(cr);
        }
        c.Save(set, section, folder, {"progress", kBarX, kBarY, kBarW, kBarH});
    }
    AddPlaces(set, section, {{"loading", kBarX - 20, kBarY - 36, kBarW + 40, 30}});
}

// ---- main menu ----

void BuildMain(DataSet& set)
{
    const char* section = "main";
    const int ax = L::kArrow.w, ah = L::kArrow.h;
    SaveLooks(set, section, "menus/main", {"is_not_you", 315, 570, 3 * L::kIsNotYou.w, L::kIsNotYou.h}, L::kIsNotYou.w,
              L::kIsNotYou.h, {Look::Normal, Look::Hover, Look::Pressed}, [](cairo_t* cr, double w, double h, Look) {
                  // The button draws no label of its own: the plank carries its words.
                  PaintWoodBoard(cr, 1, 1, w - 2, h - 3, 9, FromHex(0x7E4A22), 131);
                  PaintTitleText(cr, "Change captain", w / 2, h / 2 + 4.5, 14, FromHex(0xFFFFFF), FromHex(0xFFE7A8),
                                 FromHex(0x3A1E08));
              });
    AddPlaces(set, section,
              {
                  {"trofi", L::kSignLeftX, 225, ax, ah},
                  {"highscore", L::kSignRightX, 275, ax, ah},
                  {"options", L::kSignLeftX, 325, ax, ah},
                  {"help", L::kSignRightX, 375, ax, ah},
                  {"exit", L::kSignLeftX, 425, ax, ah},
                  {"start", L::kStartX, L::kStartY, L::kStart.w, L::kStart.h},
                  // The welcome line stands one button height above the player button,
                  // its 500 px centred on the screen.
                  {"welcome", 650, 570, 500, L::kIsNotYou.h},
                  // The three birds of the scene and their shadows.
                  {"bird_0", 10, 425, 150, 150},
                  {"bird_0_ten", 25, 548, 130, 30},
                  {"bird_1", 455, 388, 100, 100},
                  {"bird_1_ten", 462, 474, 90, 24},
                  {"bird_2", 275, 137, 50, 50},
              });
}

// ---- results, continue, high scores ----

void BuildResults(DataSet& set)
{
    // The cheering birds stand along the top of the board (y 0 to 76): the caption
    // starts below their feet.
    AddPlaces(set, "nextlev",
              {
                  {"stage_tit", 121, 78, 557, 30},
                  {"stage_name", 121, 106, 557, 28},
                  {"lev_score", 121, 138, 557, 30},
                  {"shots", 141, 215, 170, 26},
                  {"max_chain", 314, 215, 170, 26},
                  {"accuracy", 487, 215, 170, 26},
                  {"max_combo", 228, 282, 170, 26},
                  {"treasures", 401, 282, 170, 26},
                  {"overal_scores", 121, 348, 557, 26},
                  {"new_record", 121, 415, 557, 28},
                  {"special_prize", 121, 445, 557, 28},
                  // The bonus level's lines.
                  {"perfect", 121, 215, 557, 40},
                  {"good", 121, 215, 557, 26},
                  {"lost_elem", 121, 348, 557, 26},
                  {"back", 150, 485, kSmallW, kSmallH},
                  {"ok", 480, 485, kSmallW, kSmallH},
              });
    AddPlaces(set, "contin",
              {
                  {"cont_tit", 121, 66, 557, 34},
                  {"want_cont", 121, 108, 557, 28},
                  {"stage_text", 121, 160, 557, 28},
                  {"name_text", 121, 192, 557, 28},
                  {"score_text", 121, 245, 557, 28},
                  {"score_numb", 121, 276, 557, 48},
                  {"cont_sav", (kScreenWidth - kBigW) / 2, 345, kBigW, kBigH},
                  {"start_new", (kScreenWidth - kBigW) / 2, 408, kBigW, kBigH},
                  {"back", (kScreenWidth - kBigW) / 2, 471, kBigW, kBigH},
              });
    // The first row of each column; the others follow one height apart.
    AddPlaces(set, "score",
              {
                  {"mode_tit", 121, 64, 557, 34},
                  {"numb", 150, 112, 60, 34},
                  {"names", 222, 112, 290, 34},
                  {"scores", 512, 112, 140, 34},
                  {"ok", (kScreenWidth - kSmallW) / 2, 478, kSmallW, kSmallH},
              });
}

// ---- comic pages ----

void PlaceComicPages(DataSet& set)
{
    // Every page is drawn alike (Comics.h): the texts go in the parchment boxes under
    // the two panels, the first in the left box, the second and third one above the
    // other in the right; the buttons sit on the plank along the bottom, inside its nails.
    const ComicRect& left = kComicCaptions[0];
    const ComicRect& right = kComicCaptions[1];
    const int inset = 10;
    const int half = (right.height - 3 * inset) / 2;
    const Place boxes[] = {
        {"", left.x + inset, left.y + inset, left.width - 2 * inset, left.height - 2 * inset},
        {"", right.x + inset, right.y + inset, right.width - 2 * inset, half},
        {"", right.x + inset, right.y + 2 * inset + half, right.width - 2 * inset, half},
    };
    const int plankMiddle = kComicButtonBar.y + 30 + 31;
    const int bottom = plankMiddle - kSmallH / 2;
    const int leftX = 48, rightX = kScreenWidth - 48 - kSmallW;
    for (const ComicPage& page : kComicPages) {
        const std::string name = page.name;
        for (size_t i = 0; i < std::size(boxes) && i < std::size(page.texts); ++i) {
            const Place& b = boxes[i];
            set.AddEntry("komics", {name + "_text_" + std::to_string(i), b.x, b.y, b.w, b.h});
        }
        if (name[0] == '1') {
            set.AddEntry("komics", {name + "_next", rightX, bottom, kSmallW, kSmallH});
        } else {
            set.AddEntry("komics", {name + "_prev", leftX, bottom, kSmallW, kSmallH});
            const bool last = name == "2complete" || name == "2defeat";
            set.AddEntry("komics", {name + (last ? "_ok" : "_continue"), rightX, bottom, kSmallW, kSmallH});
        }
    }
}

// ---- dialogs laid out from their sections ----

void PaintCheckBox(cairo_t* cr, double ox, bool checked)
{
    const double s = L::kCheckBox.w;
    PaintShadow(cr, ox + s / 2 + 1, s - 4, s / 2 - 4, 4, 0.3);
    PaintWoodBoard(cr, ox + 1, 1, s - 2, s - 3, 8, Palette::kWood, checked ? 141 : 142);
    RoundedRect(cr, ox + 6, 6, s - 12, s - 13, 5);
    SetSource(cr, FromHex(0xFFF6DF));
    cairo_fill_preserve(cr);
    SetSource(cr, FromHex(0x6E3F1C));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    if (checked) {
        cairo_move_to(cr, ox + 9, 17);
        cairo_line_to(cr, ox + 15, 24);
        cairo_line_to(cr, ox + 28, 7);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        SetSource(cr, FromHex(0x0B5A5E));
        cairo_set_line_width(cr, 6);
        cairo_stroke_preserve(cr);
        SetSource(cr, Palette::kTurquoise);
        cairo_set_line_width(cr, 3.5);
        cairo_stroke(cr);
    }
}

void SaveCheckBox(DataSet& set, const std::string& section, const std::string& folder, int x, int y)
{
    // Unchecked on the left, checked on the right.
    Canvas c(2 * L::kCheckBox.w, L::kCheckBox.h);
    PaintCheckBox(c.cr(), 0, false);
    PaintCheckBox(c.cr(), L::kCheckBox.w, true);
    c.Save(set, section, folder, {"check_box", x, y, 0, 0});
}

void BuildOptions(DataSet& set)
{
    const char* section = "options";
    const char* folder = "menus/options";
    {
        // The slider's groove: start cap, middle and end cap side by side.
        const int p = 16, h = 16;
        Canvas c(3 * p, h);
        cairo_t* cr = c.cr();
        // Caps round at the outer ends, the middle plain so it tiles.
        auto groove = [&](double x0, double x1, bool roundLeft, bool roundRight) {
            const double r = (h - 4) / 2.0;
            cairo_new_path(cr);
            if (roundLeft)
                cairo_arc(cr, x0 + r + 1, h / 2.0, r, M_PI / 2, 3 * M_PI / 2);
            else
                cairo_move_to(cr, x0, 2);
            if (roundRight)
                cairo_arc(cr, x1 - r - 1, h / 2.0, r, -M_PI / 2, M_PI / 2);
            else {
                cairo_line_to(cr, x1, 2);
                cairo_line_to(cr, x1, h - 2);
            }
            if (!roundLeft)
                cairo_line_to(cr, x0, h - 2);
            cairo_close_path(cr);
            cairo_pattern_t* g = cairo_pattern_create_linear(0, 2, 0, h - 2);
            cairo_pattern_add_color_stop_rgb(g, 0, 0.22, 0.12, 0.05);
            cairo_pattern_add_color_stop_rgb(g, 1, 0.52, 0.33, 0.16);
            cairo_set_source(cr, g);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
            cairo_move_to(cr, x0 + (roundLeft ? 6 : 0), h - 2.5);
            cairo_line_to(cr, x1 - (roundRight ? 6 : 0), h - 2.5);
            cairo_set_source_rgba(cr, 1, 0.9, 0.7, 0.45);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        };
        groove(0, p, true, false);
        groove(p, 2 * p, false, false);
        groove(2 * p, 3 * p, false, true);
        c.Save(set, section, folder, {"slider"});
    }
    {
        // The thumb: a brass knob with a turquoise inlay.
        Canvas c(28, 34);
        cairo_t* cr = c.cr();
        PaintShadow(cr, 15, 30, 11, 4, 0.35);
        RoundedRect(cr, 3, 2, 22, 28, 9);
        PaintBody(cr, MakeRamp(FromHex(0xC9A13B)), 14, 16, 16, 1.8);
        cairo_arc(cr, 14, 16, 6, 0, 2 * M_PI);
        PaintBody(cr, MakeRamp(Palette::kTurquoise), 14, 16, 6, 1.2);
        PaintHighlight(cr, 10, 9, 5, 0.7);
        c.Save(set, section, folder, {"center"});
    }
    // The full-screen box carries the check box picture; the custom-cursor box sits
    // below it. The rows start a line's height under the dialog's title.
    constexpr int kRows = 154;
    SaveCheckBox(set, section, folder, 560, kRows + 128);
    AddPlaces(set, section,
              {
                  {"music_sl", 360, kRows, 260, 34},
                  {"sound_sl", 360, kRows + 60, 260, 34},
                  {"custom_chk", 560, kRows + 188, L::kCheckBox.w, L::kCheckBox.h},
                  // Labels, relative to the dialog.
                  {"music", Rx(171), Ry(kRows + 5), 180, 28},
                  {"sound", Rx(171), Ry(kRows + 65), 180, 28},
                  {"disp_mode", Rx(171), Ry(kRows + 133), 360, 28},
                  {"custom_cursor", Rx(171), Ry(kRows + 193), 360, 28},
                  // Options dialog buttons.
                  {"credits", 170, 470, kSmallW, kSmallH},
                  {"ok", 458, 470, kSmallW, kSmallH},
                  // The in-game menu's buttons.
                  {"help_gm", 170, 400, kSmallW, kSmallH},
                  {"quit_gm", 458, 400, kSmallW, kSmallH},
                  {"credits_gm", 170, 470, kSmallW, kSmallH},
                  {"ok_gm", 458, 470, kSmallW, kSmallH},
              });
}

constexpr int kListX = 176, kListY = 150, kListW = 400, kListH = 282, kRowH = 30;
// "New captain" below the list's sheet.
constexpr int kCreateGap = 4, kCreateH = 30;

void BuildPlayer(DataSet& set)
{
    const char* section = "player";
    const char* folder = "menus/player";
    {
        // A sunken sheet behind the list and its scroll bar, relative to the dialog, and
        // under it the wooden plank that "New captain" stands on, so the label reads
        // as the button it is.
        const int w = kListW + 36 + 20, h = kListH + 20;
        Canvas c(w, h + kCreateGap + kCreateH + 4);
        cairo_t* cr = c.cr();
        PaintShadow(cr, w / 2.0 + 1, h + kCreateGap + kCreateH, w / 2.0 - 6, 4, 0.3);
        PaintWoodBoard(cr, 1, h + kCreateGap - 2, w - 2, kCreateH + 4, 10, Palette::kWood, 152);
        PaintNail(cr, 10, h + kCreateGap + kCreateH / 2.0, 3);
        PaintNail(cr, w - 10, h + kCreateGap + kCreateH / 2.0, 3);
        RoundedRect(cr, 1, 1, w - 2, h - 2, 10);
        SetSource(cr, FromHex(0xFFF8E6));
        cairo_fill_preserve(cr);
        cairo_save(cr);
        cairo_clip_preserve(cr);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 16);
        cairo_pattern_add_color_stop_rgba(g, 0, 0.3, 0.17, 0.05, 0.35);
        cairo_pattern_add_color_stop_rgba(g, 1, 0.3, 0.17, 0.05, 0);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
        cairo_restore(cr);
        SetSource(cr, FromHex(0x7A5128));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        c.Save(set, section, folder, {"back_sel", Rx(kListX - 10), Ry(kListY - 10)});
    }
    {
        // Row under the mouse: a soft light band; selected row: a turquoise band.
        Canvas a(kListW, kRowH);
        RoundedRect(a.cr(), 2, 1, kListW - 4, kRowH - 2, 8);
        cairo_set_source_rgba(a.cr(), 1, 0.85, 0.45, 0.45);
        cairo_fill(a.cr());
        a.Save(set, section, folder, {"sel_a"});
        Canvas n(kListW, kRowH);
        RoundedRect(n.cr(), 2, 1, kListW - 4, kRowH - 2, 8);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, kRowH);
        cairo_pattern_add_color_stop_rgb(g, 0, 0.25, 0.8, 0.78);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.05, 0.52, 0.56);
        cairo_set_source(n.cr(), g);
        cairo_fill_preserve(n.cr());
        cairo_pattern_destroy(g);
        SetSource(n.cr(), FromHex(0x0B4A50));
        cairo_set_line_width(n.cr(), 1.5);
        cairo_stroke(n.cr());
        n.Save(set, section, folder, {"sel_n"});
    }
    for (int down = 0; down < 2; ++down) {
        // Two frames: normal, then under the mouse.
        Canvas c(72, 36);
        cairo_t* cr = c.cr();
        for (int f = 0; f < 2; ++f) {
            const double ox = f * 36;
            PaintWoodBoard(cr, ox + 2, 2, 32, 32, 8, f ? Lighter(Palette::kWood, 0.12) : Palette::kWood, 150 + f);
            const double cy = 18, dir = down ? 1 : -1;
            cairo_move_to(cr, ox + 10, cy - dir * 5);
            cairo_line_to(cr, ox + 18, cy + dir * 5);
            cairo_line_to(cr, ox + 26, cy - dir * 5);
            cairo_close_path(cr);
            SetSource(cr, FromHex(0xFFF1C8));
            cairo_fill_preserve(cr);
            SetSource(cr, FromHex(0x4A2A10));
            cairo_set_line_width(cr, 1.2);
            cairo_stroke(cr);
        }
        c.Save(set, section, folder, {down ? "down" : "up"});
    }
    AddPlaces(set, section,
              {
                  {"pl_list", kListX, kListY, kListW, kListH},
                  {"create_pl", kListX - 10, kListY + kListH + 10 + kCreateGap, kListW + 56, kCreateH},
                  {"delete", 166, 488, kSmallW, kSmallH},
                  {"done", 452, 488, kSmallW, kSmallH},
              });
}

void BuildCredits(DataSet& set)
{
    AddPlaces(set, "credits",
              {
                  // Logos, relative to the dialog.
                  // The title's line ends about 96 px down; the logos stand clear of it.
                  {"mirv_logo", 38, 108, 150, 100},
                  {"talus_logo", 223, 108, 150, 100},
                  {"horn", 408, 108, 150, 100},
                  // The text blocks, centred on the dialog's sheet.
                  {"devel_by", 30, 240, 537, 30},
                  {"music_by", 30, 276, 537, 44},
                  {"devel_on", 30, 322, 537, 44},
                  {"sound_by", 30, 368, 537, 44},
                  {"copyright", 30, 416, 537, 56},
                  {"ok", (kScreenWidth - kSmallW) / 2, 482, kSmallW, kSmallH},
              });
}

void BuildHelp(DataSet& set)
{
    // The demos: a row of birds top right (y 70), a driving gun top left (y 150), a
    // catching gun bottom right (x 460-760, y 290-440). Each text sits right under or
    // beside its demonstration's pane; the last one below the others.
    SaveCheckBox(set, "help", "menus/help", 40, 545);
    AddPlaces(set, "help",
              {
                  {"titul", 20, 6, 760, 30},
                  {"help_string_1", 402, 206, 382, 42},
                  {"help_string_2", 30, 202, 360, 62},
                  {"help_string_3", 30, 340, 390, 62},
                  {"help_string_4", 30, 440, 390, 62},
                  {"dont_show", 84, 548, 330, 30},
                  {"ok", kScreenWidth - 20 - kSmallW, 545, kSmallW, kSmallH},
              });
}

}  // namespace

void BuildMenuScreens(DataSet& set)
{
    BuildLoading(set);
    BuildMain(set);
    BuildResults(set);
    PlaceComicPages(set);
    BuildOptions(set);
    BuildPlayer(set);
    BuildCredits(set);
    BuildHelp(set);
}

}  // namespace Builder
