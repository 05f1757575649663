#pragma once
// The menus' own strokes on top of the shared vocabulary: wood, parchment, rope,
// sea and sky, button strips with their looks side by side, and the larger props
// (ship, palm fronds, logo) that several screens show.
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/datasetbuilder/Paint.h"

namespace Builder {

// A small fixed-seed generator, so every picture comes out the same on every run.
class MenuRandom {
public:
    explicit MenuRandom(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
    uint32_t Next();
    double Unit() { return (Next() & 0xFFFFFF) / double(0x1000000); }  // [0, 1)
    double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }

private:
    uint32_t state_;
};

// The interface palette.
namespace Palette {
inline const Rgb kWood = FromHex(0xA8692F);
inline const Rgb kWoodDark = FromHex(0x6E3F1C);
inline const Rgb kWoodLight = FromHex(0xD89A55);
inline const Rgb kRope = FromHex(0xD9B77A);
inline const Rgb kParchment = FromHex(0xF3E2B8);
inline const Rgb kParchmentEdge = FromHex(0xD8B77C);
inline const Rgb kTurquoise = FromHex(0x1FB5B0);
inline const Rgb kSea = FromHex(0x1F7FC0);
inline const Rgb kDeepSea = FromHex(0x144E8C);
inline const Rgb kGold = FromHex(0xF2C12E);
inline const Rgb kSand = FromHex(0xF0D59A);
inline const Rgb kLeaf = FromHex(0x3E9E3A);
}  // namespace Palette

// A wooden board: rounded, grained, lit from the top left, with a dark outline.
void PaintWoodBoard(cairo_t* cr, double x, double y, double w, double h, double radius, Rgb base, uint32_t seed);
// Wood grain streaks over the current clip.
void PaintWoodGrain(cairo_t* cr, double x, double y, double w, double h, Rgb base, uint32_t seed,
                    bool vertical = false);
// A sheet of parchment with soft stains and a darker rim.
void PaintParchment(cairo_t* cr, double x, double y, double w, double h, double radius, uint32_t seed);
// A twisted rope from one point to another.
void PaintRope(cairo_t* cr, double x0, double y0, double x1, double y1, double thickness);
// A rope along a rounded rectangle's edge.
void PaintRopeFrame(cairo_t* cr, double x, double y, double w, double h, double radius, double thickness);
// A brass nail head.
void PaintNail(cairo_t* cr, double x, double y, double r);
// A five-point star path.
void StarPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points = 5, double turn = 0);

// Text drawn straight into a picture (only where the picture is the text, like the
// logo): DejaVu Sans Bold, light-to-saturated fill, dark outline and a soft shadow.
void SetTitleFont(cairo_t* cr, double size);
void PaintTitleText(cairo_t* cr, const std::string& text, double cx, double baseline, double size, Rgb top, Rgb bottom,
                    Rgb outline);

// The looks a strip holds side by side.
enum class Look { Normal, Hover, Pressed, Disabled, Selected };
using FaceFn = std::function<void(cairo_t* cr, double w, double h, Look look)>;
// Draws `face` once per look into a strip of `looks.size()` cells of w x h and saves
// it as the entry. Over what the face draws, hover is about 10 % lighter, pressed
// darker with the content 1 px down, disabled grey; selected is the face's own.
void SaveLooks(DataSet& set, const std::string& section, const std::string& folder, const BankEntry& entry, int w,
               int h, const std::vector<Look>& looks, const FaceFn& face);

// Scenery shared by the screens.
void PaintSky(cairo_t* cr, double w, double horizon, Rgb top, Rgb bottom);
void PaintSun(cairo_t* cr, double x, double y, double r);
void PaintCloud(cairo_t* cr, double x, double y, double w, double h, uint32_t seed, double alpha = 1.0);
// A ship at anchor in a box of 300 x 330 at the origin, the water line at y 300.
void PaintShip(cairo_t* cr, uint32_t seed);
// A palm frond from (x, y) along `angle` (radians, 0 points right), `length` long,
// drooping by `droop` (radians over its length).
void PaintFrond(cairo_t* cr, double x, double y, double angle, double length, double droop, Rgb colour);
// A whole palm: trunk from its foot to the crown, fronds all round.
void PaintPalmTree(cairo_t* cr, double footX, double footY, double crownX, double crownY, double frondLength);
// The game's hanging sign with the title on it, in a box of 360 x 240.
void PaintLogo(cairo_t* cr);

}  // namespace Builder
