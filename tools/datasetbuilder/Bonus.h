#pragma once
// The bonus levels: the boat with its spring board, the elements it catches, the
// ledge and the deck of each bonus level's scene, and the level descriptions
// "data/levels/level<c>-<l>b.lev" that put them together.
#include <cairo.h>

#include "tools/datasetbuilder/DataSet.h"

namespace Builder {

// Where the scene stands: the descriptions carry all but waterY as their geometry
// keys, and the ledge, the deck and the water strip are placed to meet them (the
// elements' feet 20 px below elemY, the boat's waterline 48 px below gunY).
struct BonusGeometry {
    int gunY = 480;        // height of the board's centre
    int elemY = 430;       // height of the elements walking on the ledge and the deck
    int elemXStop = 90;    // where they wait on the ledge to be thrown
    int grenzLeft = 110;   // the boat's range
    int grenzRight = 690;  // the deck begins here
    int toPoint = 735;     // where the last throw of an element aims
    int waterY = 510;      // top of the water strip
};
inline constexpr BonusGeometry kBonusGeometry{};

// Sizes of the bonus pictures.
struct BonusSize {
    int width, height, rows;
};
inline constexpr BonusSize kBoard = {98, 20, 1};
inline constexpr BonusSize kSpring = {34, 36, 1};
inline constexpr BonusSize kBoat = {150, 64, 7};
inline constexpr BonusSize kRipple = {90, 24, 1};
inline constexpr BonusSize kWaves = {120, 40, 6};
inline constexpr BonusSize kElement = {44, 44, 20};
inline constexpr BonusSize kLedge = {140, 160, 1};
inline constexpr BonusSize kDeck = {124, 160, 1};

// Element kinds 0-5 (bonus items) and 6 (the heart), drawn as "bonus_el_<kind + 1>".
inline constexpr int kBonusElementImages = 7;

void PaintBoard(cairo_t* cr);
void PaintSpring(cairo_t* cr);
void PaintBoatCel(cairo_t* cr, double y0, int row);
void PaintRipple(cairo_t* cr);
void PaintWavesCel(cairo_t* cr, double y0, double phase);
void PaintElementCel(cairo_t* cr, int kind, double y0, double phase);
// The ledge (left) and the deck (right) of chapter c's bonus scene.
void PaintLedge(cairo_t* cr, int chapter);
void PaintDeck(cairo_t* cr, int chapter);

// Draws the bonus pictures and writes the bonus-level descriptions of chapters 1-6.
void BuildBonusLevels(DataSet& set);

}  // namespace Builder
