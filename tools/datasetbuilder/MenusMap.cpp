// The map of stages: an island in the sea with every level along one route, from the
// harbour in the south-west to the volcano in the north-east. The route gives the map
// points of "data/map.lev"; the picture, the level icons and the section "map" follow
// the same points.
#include <cmath>
#include <string>
#include <vector>

#include "game/core/LevelFile.h"
#include "tools/datasetbuilder/Chapters.h"
#include "tools/datasetbuilder/Menus.h"
#include "tools/datasetbuilder/MenusLayout.h"
#include "tools/datasetbuilder/MenusPaint.h"

namespace Builder {

namespace L = MenuLayout;

namespace {

// Section and folder of the map's own pictures and entries. The level icons and the loading bar
// don't use them: they are saved to "game" and "menus".
const char* const kSection = "map";
const char* const kFolder = "menus/map";

// A place in window pixels, y growing downwards. Doubles keep the curve samples exact until
// MapPoints rounds the levels' places.
struct Pt {
    double x, y;
};

// The route's bends, chapter regions in order: harbour, jungle, beach, cliffs,
// caves, storm coast, volcano.
const Pt kRoute[] = {
    {80, 505},  {145, 522}, {215, 505}, {238, 452}, {190, 408}, {120, 384}, {92, 322},  {140, 280}, {225, 298},
    {300, 348}, {332, 420}, {385, 486}, {460, 512}, {545, 500}, {615, 515}, {688, 492}, {728, 430}, {706, 364},
    {632, 342}, {552, 366}, {476, 392}, {418, 336}, {452, 272}, {392, 224}, {302, 228}, {216, 214}, {142, 186},
    {108, 134}, {170, 96},  {262, 110}, {350, 134}, {440, 150}, {530, 158}, {610, 130}, {668, 98},  {722, 112},
};

// The island's coast, clockwise.
const Pt kCoast[] = {
    {40, 470},  {30, 380},  {45, 290},  {40, 200},  {62, 118},  {130, 62},  {250, 56},  {360, 80},
    {460, 100}, {560, 96},  {640, 58},  {744, 62},  {778, 150}, {764, 262}, {778, 364}, {768, 468},
    {724, 546}, {620, 560}, {500, 556}, {380, 562}, {260, 560}, {150, 570}, {70, 552},
};

// The curve from p1 to p2 for t from 0 to 1. At t = 0 the formula leaves p1 and at t = 1 it leaves
// p2, so the line passes through the listed bends. p0 and p3 just set the direction at the two
// ends, which lets neighbouring segments meet without a corner.
Pt CatmullRom(const Pt& p0, const Pt& p1, const Pt& p2, const Pt& p3, double t)
{
    const double t2 = t * t, t3 = t2 * t;
    auto f = [&](double a, double b, double c, double d) {
        return 0.5 * (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (-a + 3 * b - 3 * c + d) * t3);
    };
    return {f(p0.x, p1.x, p2.x, p3.x), f(p0.y, p1.y, p2.y, p3.y)};
}

// A dense polyline through the points (open or closed).
std::vector<Pt> Smooth(const Pt* pts, int n, bool closed, int per = 24)
{
    // Each segment gives "per" samples, at t = 0, 1/per and so on, without its own end point. The
    // 36 bends of the route at 40 per segment give 35 * 40 + 1 = 1401 points; the 23 of the closed
    // coast at 24 give 552.
    std::vector<Pt> out;
    auto at = [&](int i) {
        // The remainder of a negative number is negative in C++, hence the second step: -1 in a
        // ring of 23 becomes 22, the last point.
        if (closed)
            return pts[((i % n) + n) % n];
        // An open line has no neighbour beyond its ends, so the end point stands in for it.
        return pts[std::clamp(i, 0, n - 1)];
    };
    // A closed line has one segment more, from the last point back to the first.
    const int segments = closed ? n : n - 1;
    for (int i = 0; i < segments; ++i)
        for (int k = 0; k < per; ++k)
            out.push_back(CatmullRom(at(i - 1), at(i), at(i + 1), at(i + 2), static_cast<double>(k) / per));
    // The last segment stops short of its end, so the open line's last point is added here. A
    // closed line needs none, as it began with that point.
    if (!closed)
        out.push_back(pts[n - 1]);
    return out;
}

// The levels' places: equal steps along the route, one per level in global order.
std::vector<Pt> MapPoints()
{
    // The same samples as the trail in PaintMapPicture. Both calls must keep the same points and
    // step count, or the icons leave the drawn trail.
    const std::vector<Pt> line = Smooth(kRoute, static_cast<int>(std::size(kRoute)), false, 40);
    // along[i] is the length of the line from its start to sample i. Samples are not evenly spaced
    // in pixels, so equal steps have to be measured by length and not by index.
    std::vector<double> along(line.size(), 0);
    for (size_t i = 1; i < line.size(); ++i)
        along[i] = along[i - 1] + std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
    const int total = TotalLevels();
    std::vector<Pt> points;
    // Not reset for each level: s grows with i, so one walk along the line serves them all.
    size_t j = 0;
    for (int i = 0; i < total; ++i) {
        // Level 0 gets the route's first point and the last level its end. This needs at least two
        // levels, as the length is split into total - 1 steps.
        const double s = along.back() * i / (total - 1);
        // Stops where s lies between samples j and j + 1, or at the last sample.
        while (j + 1 < line.size() && along[j + 1] < s)
            ++j;
        const size_t k = std::min(j + 1, line.size() - 1);
        const double span = along[k] - along[j];
        // Rounding in s may push the last level past the end; then j and k are the same sample,
        // the span is 0, and t = 0 takes that sample as it is.
        const double t = span > 0 ? (s - along[j]) / span : 0;
        // Whole pixels: the file holds floats, the game reads ints.
        points.push_back(
            {std::round(line[j].x + (line[k].x - line[j].x) * t), std::round(line[j].y + (line[k].y - line[j].y) * t)});
    }
    return points;
}

// Chapter of a level given by its global index, from 0. "first" is the index at which chapter c
// begins: with 10 levels in chapter 0, index 9 gives 0 and index 10 gives 1. An index past the
// last level counts as the last chapter.
int ChapterOf(int index)
{
    int first = 0;
    for (int c = 0; c < kChapters; ++c) {
        if (index < first + kLevelsPerChapter[c])
            return c;
        first += kLevelsPerChapter[c];
    }
    return kChapters - 1;
}

// Adds the coast to the current path, moved "grow" pixels away from the island's middle, or
// towards it if negative. The caller then fills it, clips to it or tests points against it; the
// path should be empty before the call, as the coast is added to whatever is there.
void CoastPath(cairo_t* cr, double grow = 0)
{
    const std::vector<Pt> coast = Smooth(kCoast, static_cast<int>(std::size(kCoast)), true);
    // The middle is the mean of the coast's samples.
    double cx = 0, cy = 0;
    for (const Pt& p : coast) {
        cx += p.x;
        cy += p.y;
    }
    cx /= coast.size();
    cy /= coast.size();
    for (size_t i = 0; i < coast.size(); ++i) {
        // Moves along the ray from the middle: a sample 30 right and 40 down of it is 50 away, and
        // grow = 10 puts it at 36 and 48. Where the coast runs at a slant to the ray, the
        // resulting band is thinner than "grow".
        const double dx = coast[i].x - cx, dy = coast[i].y - cy;
        const double d = std::hypot(dx, dy);
        const double x = coast[i].x + dx / d * grow, y = coast[i].y + dy / d * grow;
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

// With no points the result is 1e9, which passes any test for clearance.
double DistanceToNearest(const std::vector<Pt>& points, double x, double y)
{
    double best = 1e9;
    for (const Pt& p : points)
        best = std::min(best, std::hypot(p.x - x, p.y - y));
    return best;
}

// Theme colours of the ground under each chapter's levels.
const uint32_t kGround[kChapters] = {0xD9C28A, 0x2F7D32, 0xF1D89A, 0xA48A6A, 0x8A8C90, 0x4E6B5A, 0x7A4A32};

// The light comes from the upper left: with r = 10 the shadow is moved 4 right and 5 down, the
// highlight 3.5 left and 4 up. The shadow goes first so that the crown covers part of it.
void PaintTree(cairo_t* cr, double x, double y, double r, Rgb colour)
{
    PaintShadow(cr, x + r * 0.4, y + r * 0.5, r * 1.1, r * 0.5, 0.3);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    PaintBody(cr, MakeRamp(colour), x, y, r, 1.2);
    PaintHighlight(cr, x - r * 0.35, y - r * 0.4, r * 0.5, 0.35);
}

// r is half the width: with r = 10 the rock is 20 wide and 13 high, with its flat foot 5 below y.
void PaintRock(cairo_t* cr, double x, double y, double r, Rgb colour)
{
    PaintShadow(cr, x + r * 0.3, y + r * 0.5, r * 1.1, r * 0.45, 0.3);
    cairo_move_to(cr, x - r, y + r * 0.5);
    cairo_line_to(cr, x - r * 0.6, y - r * 0.5);
    cairo_line_to(cr, x + r * 0.1, y - r * 0.8);
    cairo_line_to(cr, x + r * 0.9, y - r * 0.2);
    cairo_line_to(cr, x + r, y + r * 0.5);
    cairo_close_path(cr);
    PaintBody(cr, MakeRamp(colour), x, y, r, 1.2);
}

// A hut of fixed size around (x, y). The roof comes after the wall, since it overlaps the wall's
// top by a pixel and hangs 4 pixels over on both sides; the door is drawn last, down to the wall's
// foot.
void PaintHut(cairo_t* cr, double x, double y)
{
    PaintShadow(cr, x + 4, y + 9, 13, 4, 0.3);
    cairo_rectangle(cr, x - 8, y - 4, 16, 12);
    PaintBody(cr, MakeRamp(FromHex(0xC79A62)), x, y + 2, 10, 1.2);
    cairo_move_to(cr, x - 12, y - 3);
    cairo_line_to(cr, x, y - 14);
    cairo_line_to(cr, x + 12, y - 3);
    cairo_close_path(cr);
    PaintBody(cr, MakeRamp(FromHex(0xB8843A)), x, y - 8, 12, 1.2);
    cairo_rectangle(cr, x - 2.5, y + 1, 5, 7);
    SetSource(cr, FromHex(0x4A2C14));
    cairo_fill(cr);
}

struct PalmSpot {
    double x, y;
};

// Picks 14 places by trial. "island" must hold the coast as its current path; the tests read that
// path and leave it in place. The order of the result matters, as it numbers the entries "palm1"
// to "palm14".
std::vector<PalmSpot> PalmSpots(const std::vector<Pt>& points, cairo_t* island)
{
    // Palms on the land near the coast, clear of the icons and of each other.
    std::vector<PalmSpot> spots;
    MenuRandom rnd(907);
    // The limit on tries ends the search even if the palms cannot all be placed.
    for (int tries = 0; tries < 4000 && spots.size() < 14; ++tries) {
        const double x = rnd.Range(60, 740), y = rnd.Range(90, 540);
        // The two extra points, 16 pixels off on either side along a diagonal, keep the palm away
        // from the shore.
        if (!cairo_in_fill(island, x, y) || !cairo_in_fill(island, x + 16, y + 16) ||
            !cairo_in_fill(island, x - 16, y - 16))
            continue;
        if (DistanceToNearest(points, x, y) < 34)
            continue;
        bool crowded = false;
        // 60 pixels between palms is more than the 44 of a leaf layer.
        for (const PalmSpot& s : spots)
            crowded = crowded || std::hypot(s.x - x, s.y - y) < 60;
        if (crowded)
            continue;
        spots.push_back({x, y});
    }
    // Fewer palms would leave some of the numbered entries out, so the build stops instead.
    if (spots.size() < 14)
        throw BuildError("map: no room for 14 palms");
    return spots;
}

// Paints from the bottom up, so the order of the blocks decides what covers what. Waves, grass and
// decorations each have their own random generator: changing the number of draws in one leaves the
// others where they were.
void PaintMapPicture(cairo_t* cr, const std::vector<Pt>& points, const std::vector<PalmSpot>& palms)
{
    // Sea.
    cairo_rectangle(cr, 0, 0, kScreenWidth, kScreenHeight);
    // The first colour holds up to 100 pixels from the centre. The window's corners are 500 away,
    // (500 - 100) / 460 = 0.87 of the way to the second colour, so the darkest blue is never quite
    // reached.
    cairo_pattern_t* g = cairo_pattern_create_radial(400, 300, 100, 400, 300, 560);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.2, 0.62, 0.82);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.1, 0.33, 0.6);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    // The context holds its own reference to its source, so the one from creation can go at once.
    cairo_pattern_destroy(g);
    MenuRandom rnd(611);
    for (int i = 0; i < 150; ++i) {
        const double x = rnd.Range(0, kScreenWidth), y = rnd.Range(0, kScreenHeight);
        cairo_move_to(cr, x, y);
        cairo_curve_to(cr, x + 4, y - 3, x + 8, y - 3, x + 12, y);
        cairo_curve_to(cr, x + 16, y + 3, x + 20, y + 3, x + 24, y);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.22);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
    // Shallows, surf, beach and land.
    CoastPath(cr, 26);
    // Each fill covers the middle of the one before, so they must go from the largest to the
    // smallest. What stays visible is a ring of each: shallows from 26 to 8 pixels outside the
    // coast, surf from 8 to 4, sand from 4 outside to 14 inside, then grass.
    cairo_set_source_rgba(cr, 0.45, 0.9, 0.88, 0.55);
    cairo_fill(cr);
    CoastPath(cr, 8);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
    cairo_fill(cr);
    CoastPath(cr, 4);
    SetSource(cr, Palette::kSand);
    cairo_fill(cr);
    CoastPath(cr, -14);
    g = cairo_pattern_create_linear(0, 60, 0, 560);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.42, 0.7, 0.32);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.5, 0.75, 0.36);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);

    // Everything up to the matching restore is cut off 2 pixels inside the coast, so tufts, ground
    // colours and the volcano may be drawn without regard to the shore.
    cairo_save(cr);
    CoastPath(cr, -2);
    cairo_clip(cr);
    // Grass tufts over the land.
    MenuRandom grass(617);
    for (int i = 0; i < 1400; ++i) {
        // Spread over the island's whole rectangle; the clip drops those that fall in the sea.
        const double x = grass.Range(30, 780), y = grass.Range(50, 570);
        const double l = grass.Range(2.5, 5);
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x - 1.2, y - l);
        cairo_move_to(cr, x + 2, y);
        cairo_line_to(cr, x + 2.6, y - l * 0.8);
        const bool light = grass.Unit() < 0.5;
        cairo_set_source_rgba(cr, light ? 0.62 : 0.24, light ? 0.85 : 0.5, light ? 0.45 : 0.2, 0.45);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    // Each chapter's ground under its levels.
    for (size_t i = 0; i < points.size(); ++i) {
        // The colour fades from 0.7 to nothing at 62 pixels. Blobs of neighbouring levels overlap,
        // so the ground of one chapter passes softly into the next.
        const Rgb c = FromHex(kGround[ChapterOf(static_cast<int>(i))]);
        cairo_pattern_t* blob = cairo_pattern_create_radial(points[i].x, points[i].y, 0, points[i].x, points[i].y, 62);
        cairo_pattern_add_color_stop_rgba(blob, 0, c.r, c.g, c.b, 0.7);
        cairo_pattern_add_color_stop_rgba(blob, 1, c.r, c.g, c.b, 0);
        cairo_set_source(cr, blob);
        cairo_arc(cr, points[i].x, points[i].y, 62, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_pattern_destroy(blob);
    }
    // The volcano at the route's end.
    const Pt top = points.back();
    // The crater's rim is 2 pixels above the last level's point, so its icon sits at the mouth.
    // The route ends at x = 722, which puts the right foot at 812, outside the window; the clip
    // ends it at the coast.
    PaintShadow(cr, top.x + 10, top.y + 62, 92, 16, 0.35);
    cairo_move_to(cr, top.x - 90, top.y + 60);
    cairo_curve_to(cr, top.x - 40, top.y + 20, top.x - 20, top.y + 4, top.x - 14, top.y - 2);
    cairo_line_to(cr, top.x + 14, top.y - 2);
    cairo_curve_to(cr, top.x + 20, top.y + 4, top.x + 40, top.y + 20, top.x + 90, top.y + 60);
    cairo_curve_to(cr, top.x + 40, top.y + 72, top.x - 40, top.y + 72, top.x - 90, top.y + 60);
    cairo_close_path(cr);
    PaintBody(cr, MakeRamp(FromHex(0x7B5238)), top.x, top.y + 20, 70, 1.5);
    // Three streams of lava: the middle one runs straight down, the outer two spread to 30 pixels
    // left and right.
    for (int k = -1; k <= 1; ++k) {
        cairo_move_to(cr, top.x + k * 6, top.y);
        cairo_curve_to(cr, top.x + k * 14, top.y + 20, top.x + k * 22, top.y + 30, top.x + k * 30, top.y + 48);
        cairo_set_source_rgba(cr, 1, 0.35, 0.1, 0.85);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
    // Decorations by theme, clear of the route.
    MenuRandom deco(733);
    for (int i = 0; i < 900; ++i) {
        const double x = deco.Range(40, 770), y = deco.Range(60, 560);
        // Keeps the icons free. With the limit of 70 below, decorations stand in a band of 24 to
        // 70 pixels around the levels.
        if (DistanceToNearest(points, x, y) < 24)
            continue;
        // The distance alone is not enough here: the index of the nearest level is needed to find
        // its chapter. Of two equally near levels the earlier one counts.
        double best = 1e9;
        int nearest = 0;
        for (size_t k = 0; k < points.size(); ++k) {
            const double d = std::hypot(points[k].x - x, points[k].y - y);
            if (d < best) {
                best = d;
                nearest = static_cast<int>(k);
            }
        }
        if (best > 70)
            continue;
        const int chapter = ChapterOf(nearest);
        // One number decides both whether something is drawn and what. In chapter 0, 0.03 gives a
        // hut, 0.09 a tree and 0.5 nothing, so the limits in each case set how dense the theme is.
        const double pick = deco.Unit();
        switch (chapter) {
        case 0:
            if (pick < 0.06)
                PaintHut(cr, x, y);
            else if (pick < 0.12)
                PaintTree(cr, x, y, 6, FromHex(0x4E9E3A));
            break;
        case 1:
            if (pick < 0.45)
                PaintTree(cr, x, y, deco.Range(7, 11), FromHex(deco.Unit() < 0.5 ? 0x2E8B35 : 0x237A2C));
            break;
        case 2:
            if (pick < 0.05)
                PaintTree(cr, x, y, 6, FromHex(0x56A844));
            break;
        case 3:
            if (pick < 0.2)
                PaintRock(cr, x, y, deco.Range(6, 11), FromHex(0x9C8366));
            break;
        case 4:
            if (pick < 0.2)
                PaintRock(cr, x, y, deco.Range(6, 10), FromHex(0x7E8188));
            else if (pick < 0.24) {
                // A cave mouth: the upper half of a circle, stretched to 14 wide and 5 high. The
                // points are fixed as they are added, so the scale can be undone before the path
                // is closed along its flat foot and filled.
                cairo_save(cr);
                cairo_translate(cr, x, y);
                cairo_scale(cr, 1.4, 1);
                cairo_arc(cr, 0, 0, 5, M_PI, 2 * M_PI);
                cairo_restore(cr);
                cairo_close_path(cr);
                SetSource(cr, FromHex(0x1E1A20));
                cairo_fill(cr);
            }
            break;
        case 5:
            if (pick < 0.25)
                PaintTree(cr, x, y, deco.Range(6, 9), FromHex(0x2F5F4A));
            break;
        // The volcano's chapter. These rocks are painted after the mountain and may therefore
        // stand on its slopes.
        default:
            if (pick < 0.12)
                PaintRock(cr, x, y, deco.Range(5, 9), FromHex(0x5A3A2A));
            break;
        }
    }
    // Palm trunks under the swaying tops the screen draws.
    for (const PalmSpot& p : palms) {
        // The spot is the top of the trunk, which leans right as it goes 26 pixels down.
        // MakeMapSwingers centres the palm's entry on the same spot, so both must get the same
        // list.
        PaintShadow(cr, p.x + 14, p.y + 26, 16, 5, 0.3);
        cairo_move_to(cr, p.x - 2, p.y);
        cairo_curve_to(cr, p.x - 3, p.y + 10, p.x, p.y + 20, p.x + 2, p.y + 26);
        cairo_line_to(cr, p.x + 7, p.y + 26);
        cairo_curve_to(cr, p.x + 5, p.y + 18, p.x + 3, p.y + 8, p.x + 3, p.y);
        cairo_close_path(cr);
        PaintBody(cr, MakeRamp(FromHex(0x9B7147)), p.x + 2, p.y + 13, 14, 1);
    }
    // Ends the clip to the land: the cloud and the trail are drawn without it.
    cairo_restore(cr);
    // A storm cloud over the storm coast.
    {
        // Global index of the first level of chapter 5: the sum of the five chapters before it.
        const int first = [] {
            int f = 0;
            for (int c = 0; c < 5; ++c)
                f += kLevelsPerChapter[c];
            return f;
        }();
        // The chapter's middle level, by whole division: with 7 levels it is the one at offset 3.
        const Pt mid = points[first + kLevelsPerChapter[5] / 2];
        // Six slanted streaks of rain, drawn before the cloud so that it can cover their upper
        // ends.
        for (int k = 0; k < 6; ++k) {
            const double x = mid.x - 36 + k * 13;
            cairo_move_to(cr, x, mid.y - 34);
            cairo_line_to(cr, x - 6, mid.y - 16);
            cairo_set_source_rgba(cr, 0.75, 0.85, 1, 0.6);
            cairo_set_line_width(cr, 1.2);
            cairo_stroke(cr);
        }
        PaintCloud(cr, mid.x - 50, mid.y - 66, 100, 36, 77, 0.9);
    }
    // The route: a dotted trail with a light edge.
    const std::vector<Pt> line = Smooth(kRoute, static_cast<int>(std::size(kRoute)), false, 40);
    // The same dashes twice, first wide and light, then narrow and dark, which leaves an edge of
    // (6 - 3.2) / 2 = 1.4 pixels. Round caps lengthen each dash by the line's width: the light
    // pass closes its gaps of 6 entirely, while the dark one keeps gaps of 2.8 and so gives the
    // dots.
    for (int pass = 0; pass < 2; ++pass) {
        cairo_move_to(cr, line[0].x, line[0].y);
        for (const Pt& p : line)
            cairo_line_to(cr, p.x, p.y);
        const double dash[2] = {7, 6};
        cairo_set_dash(cr, dash, 2, 0);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        if (pass == 0) {
            cairo_set_source_rgba(cr, 1, 0.95, 0.8, 0.8);
            cairo_set_line_width(cr, 6);
        } else {
            SetSource(cr, FromHex(0x8A4E1E));
            cairo_set_line_width(cr, 3.2);
        }
        cairo_stroke(cr);
    }
    // Dashes stay set on the context, so they are switched off for whatever is stroked next.
    cairo_set_dash(cr, nullptr, 0, 0);
}

// A grey picture of how much the water moves: white for the open sea, black for the land.
void PaintWaterMask(cairo_t* cr)
{
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // No moving water on the land; it fades in over the shallows.
    for (int k = 0; k < 8; ++k) {
        // From the outside in, as each fill replaces the middle of the last: k = 0 lies 26 pixels
        // out with grey 0.875, k = 7 lies 5 out and is black.
        CoastPath(cr, 26 - k * 3);
        const double v = 1 - (k + 1) / 8.0;
        cairo_set_source_rgb(cr, v, v, v);
        cairo_fill(cr);
    }
    CoastPath(cr, 2);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_fill(cr);
}

// Draws the level icon in two sizes, 28 and 40 pixels, which differ in the middle: a white dot on
// the small one, a star on the big one.
void MakeMapIcons(DataSet& set)
{
    // Four looks: locked, open, selected, under the mouse.
    const std::vector<Look> looks = {Look::Disabled, Look::Normal, Look::Selected, Look::Hover};
    for (int big = 0; big < 2; ++big) {
        const int s = big ? 40 : 28;
        SaveLooks(set, "game", "menus", {big ? "map_big" : "map_sm"}, s, s, looks,
                  [big](cairo_t* cr, double w, double h, Look look) {
                      // The selected icon is a pixel smaller, to leave room for its glow: on the
                      // big one the disc ends at 16 and the glow has up to 20. The other looks are
                      // drawn alike here.
                      const double c = w / 2, r = w / 2 - (look == Look::Selected ? 4 : 3);
                      if (look == Look::Selected)
                          PaintGlow(cr, c, c, w / 2, Palette::kGold, 0.9);
                      PaintShadow(cr, c + 1.5, c + 2.5, r, r * 0.8, 0.3);
                      cairo_arc(cr, c, c, r, 0, 2 * M_PI);
                      PaintBody(cr, MakeRamp(Palette::kGold), c, c, r, 1.5);
                      // The inner disc leaves a gold ring of 0.28 r, nearly 5 pixels on the big
                      // icon.
                      cairo_arc(cr, c, c, r * 0.72, 0, 2 * M_PI);
                      PaintBody(cr, MakeRamp(look == Look::Selected ? FromHex(0xE8513A) : Palette::kTurquoise), c, c,
                                r * 0.72, 1.2);
                      if (big) {
                          StarPath(cr, c, c + 0.5, r * 0.55, r * 0.24);
                          PaintBody(cr, MakeRamp(FromHex(0xFFF1B0)), c, c, r * 0.55, 1);
                      } else {
                          cairo_arc(cr, c, c, r * 0.25, 0, 2 * M_PI);
                          SetSource(cr, FromHex(0xFFFFFF), 0.95);
                          cairo_fill(cr);
                      }
                      PaintHighlight(cr, c - r * 0.35, c - r * 0.4, r * 0.45, 0.6);
                      (void)h;
                  });
    }
    {
        // The loading bar's fill; the screen draws as much of it as is loaded.
        Canvas c(L::kMapBarW, L::kMapBarH);
        cairo_t* cr = c.cr();
        RoundedRect(cr, 1, 1, L::kMapBarW - 2, L::kMapBarH - 2, 9);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, L::kMapBarH);
        cairo_pattern_add_color_stop_rgb(g, 0, 1, 0.92, 0.55);
        cairo_pattern_add_color_stop_rgb(g, 0.5, 0.98, 0.7, 0.18);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.85, 0.45, 0.1);
        cairo_set_source(cr, g);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(g);
        cairo_save(cr);
        cairo_clip_preserve(cr);
        for (int x = -20; x < L::kMapBarW + 20; x += 18) {
            cairo_move_to(cr, x, L::kMapBarH);
            cairo_line_to(cr, x + 9, L::kMapBarH);
            cairo_line_to(cr, x + 9 + L::kMapBarH, 0);
            cairo_line_to(cr, x + L::kMapBarH, 0);
            cairo_close_path(cr);
        }
        cairo_set_source_rgba(cr, 1, 1, 1, 0.18);
        cairo_fill(cr);
        cairo_restore(cr);
        SetSource(cr, FromHex(0x7A3E10));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        c.Save(set, "game", "menus", {"map_loading", L::kMapBarX, L::kMapBarY});
    }
}

// Makes the parts that move over the painted map: two ships, and the palm tops with their leaves.
// The pictures of a palm are made once; the numbered entries at the end say where each palm
// stands.
void MakeMapSwingers(DataSet& set, const std::vector<PalmSpot>& palms)
{
    // Ships: their entries hold the centre they rock about.
    struct ShipAt {
        const char* name;
        int x, y;
        bool mirrored;
    };
    static const ShipAt kShips[] = {{"map_ship", 45, 42, false}, {"map_ship1", 405, 586, true}};
    for (const ShipAt& s : kShips) {
        Canvas c(66, 73);
        cairo_t* cr = c.cr();
        // Turns x into 66 - x, so the ship looks the other way within the same canvas. This must
        // come before the scale below, as the 66 is in canvas pixels.
        if (s.mirrored) {
            cairo_translate(cr, 66, 0);
            cairo_scale(cr, -1, 1);
        }
        // At this scale the canvas of 66 x 73 has room for a drawing about 300 x 331 units in
        // size.
        cairo_scale(cr, 0.22, 0.22);
        PaintShip(cr, s.mirrored ? 52 : 51);
        c.Save(set, kSection, kFolder, {s.name, s.x, s.y});
    }
    // The palm tops and their four leaf layers, all centred on the top.
    {
        Canvas c(20, 20);
        cairo_t* cr = c.cr();
        // Three round bodies at x = 7, 10 and 13, the middle one 3 lower, around the centre of the
        // canvas.
        for (int k = 0; k < 3; ++k) {
            const double x = 7 + k * 3, y = 10 + (k == 1 ? 3 : 0);
            cairo_arc(cr, x, y, 3.5, 0, 2 * M_PI);
            PaintBody(cr, MakeRamp(FromHex(0x7A4E22)), x, y, 3.5, 0.8);
        }
        c.Save(set, kSection, kFolder, {"macushka"});
    }
    // One picture of two fronds, at the angles a0 and a1 in radians.
    struct LeafLayer {
        const char* name;
        double a0, a1;
        uint32_t colour;
    };
    static const LeafLayer kLayers[] = {
        {"back_leaf", M_PI + 0.6, -0.5, 0x2E7D32},
        {"back_leaf_2", -1.6, M_PI * 0.75, 0x2E7D32},
        {"front_leaf", M_PI + 0.1, 0.35, 0x4CAF50},
        {"front_leaf_2", -0.95, M_PI * 0.45, 0x56B84A},
    };
    for (const LeafLayer& l : kLayers) {
        Canvas c(44, 44);
        // Both fronds start at the canvas centre. The sign of the cosine tells right from left and
        // flips the bend to match: -0.5 gives 0.6, while pi + 0.6 gives -0.6.
        for (double a : {l.a0, l.a1})
            PaintFrond(c.cr(), 22, 22, a, 17, std::cos(a) >= 0 ? 0.6 : -0.6, FromHex(l.colour));
        c.Save(set, kSection, kFolder, {l.name});
    }
    // A box of 20 x 20 centred on the spot, the size of "macushka". The fraction is dropped before
    // the 10 is taken off: 123.7 becomes 113.
    for (size_t k = 0; k < palms.size(); ++k)
        set.AddEntry(kSection, {"palm" + std::to_string(k + 1), static_cast<int>(palms[k].x) - 10,
                                static_cast<int>(palms[k].y) - 10, 20, 20});
}

// Packs the levels' places into a level file. The order of the points is the levels' global order
// and must stay so.
void WriteMapFile(DataSet& set, const std::vector<Pt>& points)
{
    Lumo::LevelData map;
    // The points sit in the first path's map points; the path itself is a stub of
    // two points 8 units apart, as the layout requires points for the block to count.
    Lumo::LevelPath& path = map.paths[0];
    path.points = {{0, 0}, {8, 0}};
    // One angle for each of the two stub points; the length below is the distance between them.
    path.angles = {0, 0};
    path.length = 8;
    // The count is stored apart from the list, so it has to match the points added below and the
    // bytes after them.
    path.mapPointCount = static_cast<int32_t>(points.size());
    for (const Pt& p : points)
        path.mapPoints.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
    path.mapBytes.assign(points.size(), 0);
    std::vector<uint8_t> bytes;
    if (!Lumo::EncodeLevelFile(map, bytes))
        throw BuildError("map: the map file cannot be encoded");
    set.WriteFile("data/map.lev", bytes);
}

// Stops the build if the route no longer suits the levels, for example after a bend or the number
// of levels has changed. "island" must hold the coast path, as for PalmSpots.
void CheckPoints(const std::vector<Pt>& points, cairo_t* island)
{
    if (static_cast<int>(points.size()) != TotalLevels())
        throw BuildError("map: one point per level");
    // Each level and the four points 12 pixels around it must be on land. Two levels clash only if
    // they are within 22 pixels on both axes, a little more than two hover ranges of 10: 25 apart
    // in x and 5 in y is fine.
    for (size_t i = 0; i < points.size(); ++i) {
        const Pt& p = points[i];
        for (const Pt& d : {Pt{0, 0}, Pt{12, 0}, Pt{-12, 0}, Pt{0, 12}, Pt{0, -12}})
            if (!cairo_in_fill(island, p.x + d.x, p.y + d.y))
                throw BuildError("map: level " + std::to_string(i) + " is off the island");
        // The hover test takes the first level within 10 px on both axes.
        for (size_t j = i + 1; j < points.size(); ++j)
            if (std::abs(points[j].x - p.x) <= 22 && std::abs(points[j].y - p.y) <= 22)
                throw BuildError("map: levels " + std::to_string(i) + " and " + std::to_string(j) + " too close");
    }
}

}  // namespace

// Builds the whole screen from one list of points, which is why the steps run in this order: the
// points are placed and checked, then the palms are set around them, and after that the map file,
// the pictures and the entries are written. A failed check throws before anything is added to the
// set.
void BuildMenuMap(DataSet& set)
{
    const std::vector<Pt> points = MapPoints();
    // Never painted or saved: this canvas just carries the coast path for the tests. Filling it
    // would clear the path and the tests would find no land.
    Canvas shape(kScreenWidth, kScreenHeight);
    // 16 pixels inside the coast, 2 further in than the edge of the grass, so what passes the
    // tests stands clear of the beach.
    CoastPath(shape.cr(), -16);
    CheckPoints(points, shape.cr());
    const std::vector<PalmSpot> palms = PalmSpots(points, shape.cr());
    WriteMapFile(set, points);
    {
        Canvas c(kScreenWidth, kScreenHeight);
        PaintMapPicture(c.cr(), points, palms);
        c.Save(set, kSection, kFolder, {"map_general"});
    }
    {
        Canvas c(kScreenWidth, kScreenHeight);
        PaintWaterMask(c.cr());
        c.Save(set, kSection, kFolder, {"water_mask"});
    }
    MakeMapIcons(set);
    MakeMapSwingers(set, palms);
    // Title lines, buttons and the loading line.
    set.AddEntry(kSection, {"map_tit", 150, 6, 500, 26});
    set.AddEntry(kSection, {"back", 20, 548, L::kBtnSmall.w, L::kBtnSmall.h});
    // Mirrors "back": its right edge is 20 pixels from the window's right side.
    set.AddEntry(kSection, {"ok", kScreenWidth - 20 - L::kBtnSmall.w, 548, L::kBtnSmall.w, L::kBtnSmall.h});
    // The text line above the bar: it starts 28 higher and is 26 high, which leaves a gap of 2.
    set.AddEntry(kSection, {"loading", L::kMapBarX, L::kMapBarY - 28, L::kMapBarW, 26});
}

}  // namespace Builder
