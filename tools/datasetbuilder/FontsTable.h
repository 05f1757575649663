#pragma once
// The image fonts the builder renders: face, size and look of each, with the colours of
// its face gradient and outline. The validator reads the colours to tell how well a
// text's fill stands out against what it is drawn on.
namespace Builder::FontsTable {

inline constexpr const char* kSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
inline constexpr const char* kCondensedBold = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf";

struct Colour {
    int r, g, b;
};

enum class Look {
    Outlined,  // gradient face, dark outline, soft shadow
    Ink,       // plain face for black text, a faint light edge below it
};

struct FontStyle {
    const char* id;
    const char* name;  // file name without extension, under data/fonts
    const char* face;
    int pixels;  // em size in pixels
    Look look;
    Colour top, bottom, outline;  // face gradient and outline (Outlined only)
    double outlineWidth;
};

// Sizes follow the boxes the screens draw into: captions across the stage, HUD and
// button labels about 20 px high, results and dialog text between 15 and 20 px, the
// floating score lines 20 px apart.
inline constexpr FontStyle kFonts[] = {
    {"FONT_GENERAL", "general", kSansBold, 18, Look::Outlined, {255, 255, 255}, {212, 219, 228}, {36, 42, 60}, 2.0},
    {"FONT_GENERAL_BLACK", "general_black", kSansBold, 20, Look::Ink, {}, {}, {}, 0},
    {"FONT_MINI_SCORE",
     "mini_score",
     kSansBold,
     15,
     Look::Outlined,
     {255, 255, 255},
     {218, 222, 230},
     {30, 32, 44},
     1.5},
    {"FONT_NUMBER_SMALL",
     "number_small",
     kSansBold,
     13,
     Look::Outlined,
     {255, 255, 255},
     {205, 215, 228},
     {24, 34, 60},
     1.5},
    {"FONT_STAGE", "stage", kSansBold, 40, Look::Outlined, {255, 250, 168}, {255, 136, 16}, {92, 38, 8}, 2.0},
    {"FONT_STAGE_NAME",
     "stage_name",
     kSansBold,
     28,
     Look::Outlined,
     {236, 255, 255},
     {22, 174, 214},
     {10, 46, 86},
     2.0},
    {"FONT_STAT_SCORES_BIG",
     "stat_scores_big",
     kSansBold,
     32,
     Look::Outlined,
     {255, 252, 198},
     {246, 176, 18},
     {96, 52, 4},
     2.0},
    {"FONT_STAT_TEXT", "stat_text", kCondensedBold, 16, Look::Ink, {}, {}, {}, 0},
    {"FONT_STAT_WHITE",
     "stat_white",
     kSansBold,
     16,
     Look::Outlined,
     {255, 255, 255},
     {204, 224, 242},
     {22, 48, 84},
     2.0},
    {"FONT_STAT_YELOW", "stat_yelow", kSansBold, 16, Look::Outlined, {255, 251, 168}, {255, 194, 0}, {96, 56, 0}, 2.0},
    {"FONT_TUTORIAL", "tutorial", kCondensedBold, 17, Look::Ink, {}, {}, {}, 0},
};

}  // namespace Builder::FontsTable
