// The menus' pictures of the common bank "game": the shared background, the main
// menu's harbour scene, the palm and the clouds the scenery files name, the water,
// the buttons, the dialog frames, the credits logos and the helper badges.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/datasetbuilder/Menus.h"
#include "tools/datasetbuilder/MenusLayout.h"
#include "tools/datasetbuilder/MenusPaint.h"

namespace Builder {

namespace L = MenuLayout;

namespace {

// Section and folder handed to each Canvas::Save and SaveLooks call below, so all the menu
// pictures end up under one name. The scenery files and the icon are written by path instead.
const char* const kSection = "game";
const char* const kFolder = "menus";

// ---- the harbour ----

void PaintSea(cairo_t* cr, double top, double bottom, uint32_t seed)
{
    // Fills the strip between top and bottom, but anchors the gradient to the horizon and to row
    // 480. Colours therefore follow the screen position and not the strip, and below 480 the last
    // stop simply continues.
    cairo_rectangle(cr, 0, top, kScreenWidth, bottom - top);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, L::kHorizon, 0, 480);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.13, 0.45, 0.72);
    cairo_pattern_add_color_stop_rgb(g, 0.45, 0.13, 0.6, 0.8);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.25, 0.82, 0.8);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // Glints, smaller and closer together towards the horizon.
    MenuRandom rnd(seed);
    // Squaring t crowds the glints near the horizon: t = 0.5 lands a quarter of the way down. The
    // heights run from 4 px below the horizon to 6 px above bottom, so bottom has to lie more than
    // 10 px below the horizon.
    for (int i = 0; i < 260; ++i) {
        const double t = rnd.Unit();
        const double y = L::kHorizon + 4 + t * t * (bottom - L::kHorizon - 10);
        // A skipped glint also leaves out the two random draws below, so another top would shift
        // the glints that follow. Both callers pass the horizon as top, where y is at least 4 px
        // lower and nothing is skipped.
        if (y < top)
            continue;
        const double x = rnd.Range(-10, kScreenWidth + 10);
        // The length, arch, opacity and line width all grow with t. A glint at t = 1 is 14 to 25
        // px long, one near the horizon about 3 px.
        const double len = 3 + 22 * t * rnd.Range(0.5, 1.0);
        cairo_move_to(cr, x, y);
        cairo_curve_to(cr, x + len * 0.3, y - 1.5 * t - 0.5, x + len * 0.7, y - 1.5 * t - 0.5, x + len, y);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.18 + 0.3 * t);
        cairo_set_line_width(cr, 0.8 + 1.4 * t);
        cairo_stroke(cr);
    }
}

void PaintFarIslands(cairo_t* cr)
{
    const Rgb haze = FromHex(0x6FA9B8);
    struct Hill {
        double x, w, h;
    };
    // Left edge, width and height of each hill. The first starts at -20 and so runs off the left
    // side of the picture.
    static const Hill kHills[] = {{-20, 210, 46}, {120, 150, 30}, {400, 120, 22}, {470, 90, 14}};
    for (const Hill& h : kHills) {
        cairo_move_to(cr, h.x, L::kHorizon + 1);
        // The height sets the control points, not the summit: the curve reaches roughly 0.79 of
        // it, so the 46 px hill stands about 36 px above the horizon. The foot is one pixel below
        // the horizon, where the sea painted afterwards hides it.
        cairo_curve_to(cr, h.x + h.w * 0.25, L::kHorizon - h.h, h.x + h.w * 0.6, L::kHorizon - h.h * 1.1, h.x + h.w,
                       L::kHorizon + 1);
        cairo_close_path(cr);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, L::kHorizon - h.h, 0, L::kHorizon);
        cairo_pattern_add_color_stop_rgb(g, 0, haze.r * 0.9, haze.g * 0.95, haze.b);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.62, 0.8, 0.85);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }
}

void ShorePath(cairo_t* cr, double offset)
{
    // Lays the shore line down as an open path and leaves filling or stroking to the caller. A
    // negative offset moves it up the screen, towards the sea. It starts at -2, just off the left
    // edge, so no line end shows there.
    cairo_move_to(cr, -2, L::ShoreY(-2) + offset);
    for (int x = 0; x <= kScreenWidth + 4; x += 8)
        cairo_line_to(cr, x, L::ShoreY(x) + offset);
}

void PaintBeach(cairo_t* cr, uint32_t seed)
{
    // The sand covers everything from the shore line to the bottom of the screen. PaintHarbour
    // fills the sea only down to row 490, so ShoreY must not go below that or a strip would stay
    // unpainted between water and sand.
    ShorePath(cr, 0);
    cairo_line_to(cr, kScreenWidth + 4, kScreenHeight);
    cairo_line_to(cr, -2, kScreenHeight);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 460, 0, 600);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.86, 0.74, 0.5);
    cairo_pattern_add_color_stop_rgb(g, 0.12, 0.96, 0.87, 0.64);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.9, 0.74, 0.47);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // Foam where the waves run up.
    for (int k = 0; k < 3; ++k) {
        // Three foam lines at offsets -2, -7 and -12, each thinner and fainter than the one
        // before: opacity 0.75, 0.53 and 0.31, width 3, 2.3 and 1.6.
        ShorePath(cr, -2 - k * 5);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.75 - k * 0.22);
        cairo_set_line_width(cr, 3 - k * 0.7);
        cairo_stroke(cr);
    }
    // Ripples in the sand, pebbles and a few shells.
    MenuRandom rnd(seed);
    // x has to be drawn before y, because the upper limit of y comes from the shore line at that
    // x. The 14 px margin keeps the ripples out of the wet edge.
    for (int i = 0; i < 60; ++i) {
        const double x = rnd.Range(0, kScreenWidth);
        const double y = rnd.Range(L::ShoreY(x) + 14, kScreenHeight - 2);
        const double len = rnd.Range(10, 30);
        cairo_move_to(cr, x, y);
        cairo_curve_to(cr, x + len * 0.3, y - 2, x + len * 0.7, y - 2, x + len, y);
        cairo_set_source_rgba(cr, 0.62, 0.45, 0.24, 0.22);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
    for (int i = 0; i < 24; ++i) {
        const double x = rnd.Range(0, kScreenWidth);
        const double y = rnd.Range(L::ShoreY(x) + 16, kScreenHeight - 4);
        const double r = rnd.Range(1.5, 3.5);
        // The ellipse is made by scaling a circle. The path keeps its shape after cairo_restore,
        // while the outline that PaintBody adds is no longer stretched by the scale.
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, 1.4, 1);
        cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
        cairo_restore(cr);
        // Every third piece, 8 of the 24, gets the pink shell colour; the others are brown
        // pebbles.
        PaintBody(cr, MakeRamp(i % 3 ? FromHex(0xB89B78) : FromHex(0xE9A7A0)), x, y, r * 1.4, 0.7);
    }
}

}  // namespace

void PaintHarbour(cairo_t* cr)
{
    // Painted from back to front, and the order matters. The sky reaches one row past the horizon
    // and the sea then covers that row, so no gap can show between them.
    PaintSky(cr, kScreenWidth, L::kHorizon + 1, FromHex(0x4FAEE3), FromHex(0xD2F0FF));
    PaintSun(cr, 735, 55, 30);
    PaintCloud(cr, 20, 150, 160, 40, 5, 0.45);
    PaintCloud(cr, 560, 170, 120, 34, 6, 0.4);
    PaintFarIslands(cr);
    PaintSea(cr, L::kHorizon, 490, 17);
    // A far sail on the horizon and gulls over the water.
    cairo_move_to(cr, 356, L::kHorizon - 2);
    cairo_line_to(cr, 376, L::kHorizon - 2);
    cairo_line_to(cr, 372, L::kHorizon + 2);
    cairo_line_to(cr, 360, L::kHorizon + 2);
    cairo_close_path(cr);
    SetSource(cr, FromHex(0x5A4A3A), 0.8);
    cairo_fill(cr);
    cairo_move_to(cr, 366, L::kHorizon - 3);
    cairo_line_to(cr, 366, L::kHorizon - 18);
    cairo_line_to(cr, 375, L::kHorizon - 4);
    cairo_close_path(cr);
    SetSource(cr, FromHex(0xF4F0E6), 0.9);
    cairo_fill(cr);
    // Centre x, height and half the wing span. Each gull is two mirrored curves that meet at the
    // centre, so the first one stretches from x = 421 to 439.
    static const double kGulls[][3] = {{430, 96, 9}, {452, 110, 7}, {118, 70, 8}};
    for (const auto& g : kGulls) {
        cairo_move_to(cr, g[0] - g[2], g[1]);
        cairo_curve_to(cr, g[0] - g[2] * 0.6, g[1] - g[2] * 0.6, g[0] - g[2] * 0.2, g[1] - g[2] * 0.5, g[0], g[1]);
        cairo_curve_to(cr, g[0] + g[2] * 0.2, g[1] - g[2] * 0.5, g[0] + g[2] * 0.6, g[1] - g[2] * 0.6, g[0] + g[2],
                       g[1]);
        SetSource(cr, FromHex(0x3C4A5A), 0.75);
        cairo_set_line_width(cr, 1.6);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
    // The beach comes last because its sand and foam have to lie over the lower edge of the sea.
    PaintBeach(cr, 29);
}

namespace {

void MakeBack(DataSet& set)
{
    // The harbour is flattened into one screen-sized picture. MakeWater paints the same sea again
    // as a layer of its own, so changes to PaintSea show in both.
    Canvas c(kScreenWidth, kScreenHeight);
    PaintHarbour(c.cr());
    c.Save(set, kSection, kFolder, {"back"});
}

void MakeWater(DataSet& set)
{
    // The water and its mask share this top row and height, so that a pixel of one belongs to the
    // same pixel of the other. Change them together.
    const int top = L::kHorizon;
    const int h = 215;
    {
        Canvas c(kScreenWidth, h);
        // PaintSea works in screen coordinates; the shift puts the horizon on row 0 of this
        // shorter canvas.
        cairo_translate(c.cr(), 0, -top);
        // The same seed as in PaintHarbour. The glint heights also scale with bottom, so the two
        // sets of glints coincide only if top + h equals the 490 used there.
        PaintSea(c.cr(), top, top + h, 17);
        c.Save(set, kSection, kFolder, {"water_menu", 0, top});
    }
    {
        // The mask's red channel is where the moving water shows: none at the
        // horizon, full over the open sea, fading out at the foam.
        Canvas c(kScreenWidth, h);
        // Cairo has to finish any pending drawing before the pixels are written directly, and has
        // to be told afterwards, with mark_dirty, that they changed.
        cairo_surface_flush(c.surface());
        unsigned char* px = cairo_image_surface_get_data(c.surface());
        const int stride = cairo_image_surface_get_stride(c.surface());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < kScreenWidth; ++x) {
                // Back to a screen row, because ShoreY and the horizon are given in screen
                // coordinates.
                const double sy = top + y;
                // Rises from 0 on the horizon row to 1 at 60 rows below it, and stays there.
                const double fromHorizon = std::min(1.0, (sy - top) / 60.0);
                // Is 1 at 20 px or more above the shore line and falls to 0 at 6 px above it,
                // before the foam begins to thicken.
                const double toShore = std::clamp((L::ShoreY(x) - 6 - sy) / 14.0, 0.0, 1.0);
                // The two fades multiply. Thirty rows below the horizon and 13 px above the shore
                // gives 0.5 * 0.5 = 0.25, stored as 64. Adding 0.5 rounds to nearest, and the
                // largest value, 255.5, still truncates to 255.
                const auto v = static_cast<unsigned char>(255 * fromHorizon * toShore + 0.5);
                // The stride counts bytes, so the row offset is added before the cast and x after
                // it. The alpha is full, so cairo's premultiplied colours need no scaling.
                uint32_t* p = reinterpret_cast<uint32_t*>(px + y * stride) + x;
                *p = 0xFF000000u | v << 16 | v << 8 | v;
            }
        cairo_surface_mark_dirty(c.surface());
        c.Save(set, kSection, kFolder, {"menu_mask", 0, top});
    }
    // "water_tex", the shimmer tile the menu water shares with the stage, is drawn
    // with the stage's effect sprites.
}

// ---- the main menu's props ----

void MakeShip(DataSet& set)
{
    Canvas c(300, 330);
    // MakeContinuePicture makes the same PaintShip call at half size, so a change to the ship, or
    // to its 300 x 330 extent, shows in both pictures.
    PaintShip(c.cr(), 41);
    c.Save(set, kSection, kFolder, {"main_menu_ship", L::kShipX, L::kShipY});
}

void MakePier(DataSet& set)
{
    // A short wooden pier from the beach out towards the ship, seen from the shore:
    // wide at its foot, narrower where it ends in the water.
    const int w = 110, h = 110;
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    const Rgb wood = FromHex(0x9A6234);
    const double footY = 100, endY = 14;
    // Half the deck's width at a height: 22 px at the far end, 33 px midway, 44 px at the foot.
    // Posts, planks and rails all take their edges from it, so they follow the same perspective.
    auto halfAt = [&](double y) { return 22 + 22 * (y - endY) / (footY - endY); };
    // Posts into the water under both edges.
    for (int i = 0; i < 4; ++i) {
        // Posts stand at y = 18, 40, 62 and 84 and get thicker and longer towards the shore. They
        // are painted first so that the planks lie over them.
        const double y = endY + 4 + i * 22;
        const double half = halfAt(y);
        for (int s = -1; s <= 1; s += 2) {
            const double x = w / 2.0 + s * (half - 2);
            const double pw = 3 + i * 0.8;
            cairo_rectangle(cr, x - pw / 2, y, pw, 12 + i * 2);
            SetSource(cr, Darker(wood, 0.4));
            cairo_fill(cr);
            // A pale line across the post, 2 px above its lower end, marks where it meets the
            // water.
            cairo_move_to(cr, x - pw, y + 10 + i * 2);
            cairo_line_to(cr, x + pw, y + 10 + i * 2);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
            cairo_set_line_width(cr, 1.2);
            cairo_stroke(cr);
        }
    }
    // The deck: planks across, each a little taller towards the shore.
    double y = endY;
    // Plank height grows from 4 px at the far end towards 10 px at the foot. The last plank starts
    // above row 100 and is less than 10 px tall, so the deck can pass footY but stays within the
    // 110 px canvas. The counter only alternates the two wood tones.
    for (int i = 0; y < footY; ++i) {
        const double ph = 4 + 6 * (y - endY) / (footY - endY);
        const double h0 = halfAt(y), h1 = halfAt(y + ph);
        // Each plank is a trapezoid between the deck widths at its top and bottom, which keeps the
        // sides straight across planks. It ends 0.8 px short to leave a dark joint.
        cairo_move_to(cr, w / 2.0 - h0, y);
        cairo_line_to(cr, w / 2.0 + h0, y);
        cairo_line_to(cr, w / 2.0 + h1, y + ph - 0.8);
        cairo_line_to(cr, w / 2.0 - h1, y + ph - 0.8);
        cairo_close_path(cr);
        SetSource(cr, i % 2 ? wood : Lighter(wood, 0.1));
        cairo_fill_preserve(cr);
        SetSource(cr, Darker(wood, 0.5));
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
        y += ph;
    }
    // Rope rails on two posts at the far end.
    for (int s = -1; s <= 1; s += 2) {
        const double x = w / 2.0 + s * (halfAt(endY) - 1);
        cairo_rectangle(cr, x - 2, endY - 12, 4, 14);
        SetSource(cr, Darker(wood, 0.3));
        cairo_fill(cr);
        // The rail runs from the post top at the far end to a point near the foot, spreading with
        // the deck from x = 34 and 76 to x = 14 and 96.
        PaintRope(cr, x, endY - 10, w / 2.0 + s * (halfAt(footY) - 3), footY - 14, 2);
    }
    c.Save(set, kSection, kFolder, {"trap", 450, 388});
}

void MakeAnchor(DataSet& set)
{
    // The board lies on the sand right of the anchor; the anchor is drawn at the left.
    const int bx = L::kNameBoardX - L::kAnchorX, by = L::kNameBoardY - L::kAnchorY;
    Canvas c(bx + L::kNameBoardW + 4, 96);
    cairo_t* cr = c.cr();
    PaintShadow(cr, bx + L::kNameBoardW / 2.0 + 3, by + L::kNameBoardH, L::kNameBoardW / 2.0, 5, 0.35);
    PaintWoodBoard(cr, bx, by, L::kNameBoardW, L::kNameBoardH, 8, FromHex(0x6E3F1C), 136);
    PaintNail(cr, bx + 8, by + L::kNameBoardH / 2.0, 2.5);
    PaintNail(cr, bx + L::kNameBoardW - 8, by + L::kNameBoardH / 2.0, 2.5);
    PaintShadow(cr, 34, 90, 28, 5, 0.3);
    const Ramp iron = MakeRamp(FromHex(0x5C6670));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Ring, shank, stock and the curved arms with their flukes.
    cairo_arc(cr, 32, 11, 7, 0, 2 * M_PI);
    // The path is stroked twice, dark and wide, then light and narrow, which leaves a thin dark
    // rim on both sides of the ring.
    SetSource(cr, iron.outline);
    cairo_set_line_width(cr, 5);
    cairo_stroke_preserve(cr);
    SetSource(cr, iron.light);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    // Strokes the current path three times, narrower each time: outline, body, shine. For w = 6
    // the widths are 8.5, 6 and 1.8. The last stroke uses the path up, so each part has to be laid
    // down and stroked before the next one starts.
    auto stroke = [&](double w) {
        SetSource(cr, iron.outline);
        cairo_set_line_width(cr, w + 2.5);
        cairo_stroke_preserve(cr);
        SetSource(cr, iron.base);
        cairo_set_line_width(cr, w);
        cairo_stroke_preserve(cr);
        SetSource(cr, iron.highlight, 0.5);
        cairo_set_line_width(cr, w * 0.3);
        cairo_stroke(cr);
    };
    cairo_move_to(cr, 32, 18);
    cairo_line_to(cr, 32, 80);
    stroke(6);
    cairo_move_to(cr, 18, 28);
    cairo_line_to(cr, 46, 28);
    stroke(5);
    cairo_arc_negative(cr, 32, 56, 24, M_PI * 0.98, M_PI * 0.02);
    cairo_new_path(cr);
    // With y pointing down, going backwards from 0.95 to 0.05 of pi passes through the bottom of
    // the circle, so the arms hang below the centre and reach y = 76. cairo_arc with the same
    // angles would go over the top.
    cairo_arc_negative(cr, 32, 52, 24, M_PI * 0.95, M_PI * 0.05);
    stroke(5);
    // One fluke at each end of the arms, at x = 8 and x = 56; s mirrors the triangle so that both
    // lean the right way.
    for (int s = -1; s <= 1; s += 2) {
        const double x = 32 + s * 24;
        cairo_move_to(cr, x, 44);
        cairo_line_to(cr, x - s * 6, 56);
        cairo_line_to(cr, x + s * 5, 56);
        cairo_close_path(cr);
        PaintBody(cr, iron, x, 50, 8, 1.5);
    }
    c.Save(set, kSection, kFolder, {"anchor", L::kAnchorX, L::kAnchorY});
}

void MakePost(DataSet& set)
{
    Canvas c(L::kPostW, L::kPostH);
    cairo_t* cr = c.cr();
    const double w = L::kPostW, h = L::kPostH;
    RoundedRect(cr, 5, 6, w - 10, h - 6, 4);
    // A sideways gradient, light at the left and dark at the right, makes the flat post look
    // round.
    cairo_pattern_t* g = cairo_pattern_create_linear(5, 0, w - 5, 0);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.72, 0.47, 0.24);
    cairo_pattern_add_color_stop_rgb(g, 0.4, 0.6, 0.38, 0.19);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.36, 0.21, 0.1);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    // The clip holds the grain inside the rounded outline. It has to end here, because the cap,
    // the ropes and the sand below reach beyond that outline.
    cairo_save(cr);
    cairo_clip_preserve(cr);
    PaintWoodGrain(cr, 5, 6, w - 10, h - 6, Palette::kWood, 83, true);
    cairo_restore(cr);
    SetSource(cr, Darker(Palette::kWood, 0.55));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // A rounded cap on top, rope lashings where the signs hang.
    cairo_save(cr);
    // Halving the height turns the circle into a flat ellipse, and also moves its centre from y =
    // 14 to y = 7.
    cairo_scale(cr, 1, 0.5);
    cairo_arc(cr, w / 2, 14, w / 2 - 3, 0, 2 * M_PI);
    cairo_restore(cr);
    PaintBody(cr, MakeRamp(Palette::kWoodDark), w / 2, 6, w / 2, 1.5);
    // Three lashings 100 px apart, each of three ropes 4 px apart that drop 2 px from left to
    // right, so they look wound and not stacked. If the signs move in the layout, these heights
    // have to follow by hand.
    for (double y : {58.0, 158.0, 258.0})
        for (int k = 0; k < 3; ++k)
            PaintRope(cr, 4, y + k * 4, w - 4, y + k * 4 + 2, 3);
    // The foot sinks into a little sand mound.
    cairo_save(cr);
    cairo_translate(cr, w / 2, h - 2);
    cairo_scale(cr, 1, 0.25);
    // From pi to 2 pi is the upper half of the circle when y points down, so the mound bulges
    // upwards; the scale flattens it to a quarter.
    cairo_arc(cr, 0, 0, w / 2, M_PI, 2 * M_PI);
    cairo_restore(cr);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0.9, 0.76, 0.5);
    cairo_fill(cr);
    c.Save(set, kSection, kFolder, {"stolb", L::kPostX, L::kPostY});
}

void MakeLogo(DataSet& set)
{
    Canvas c(L::kLogoW, L::kLogoH);
    PaintLogo(c.cr());
    c.Save(set, kSection, kFolder, {"menu_logo", L::kLogoX, L::kLogoY});
}

void PaintRays(cairo_t* cr, double size, int rays, Rgb colour, double alpha)
{
    // Half the size serves as both the centre and the radius, so the rays touch the edges of a
    // square canvas of that size. Callers must pass the size their canvas has.
    const double c = size / 2;
    for (int i = 0; i < rays; ++i) {
        const double a = i * 2 * M_PI / rays;
        // Half the angle of one ray. The rays fill 55% of the circle: with 14 of them, one starts
        // every 25.7 degrees and is about 14 degrees wide.
        const double spread = M_PI / rays * 0.55;
        cairo_move_to(cr, c, c);
        cairo_arc(cr, c, c, c, a - spread, a + spread);
        cairo_close_path(cr);
    }
    // All the wedges are one path and are filled once. The colour fades to nothing exactly at the
    // rim, so no hard edge shows when the picture turns. With alpha 0.3 the halfway point has
    // 0.105.
    cairo_pattern_t* g = cairo_pattern_create_radial(c, c, 0, c, c, c);
    cairo_pattern_add_color_stop_rgba(g, 0, colour.r, colour.g, colour.b, alpha);
    cairo_pattern_add_color_stop_rgba(g, 0.5, colour.r, colour.g, colour.b, alpha * 0.35);
    cairo_pattern_add_color_stop_rgba(g, 1, colour.r, colour.g, colour.b, 0);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    PaintGlow(cr, c, c, c * 0.45, colour, alpha * 0.5);
}

void MakeGlows(DataSet& set)
{
    // Drawn added on top and turning slowly: sun rays, and a shine behind the start
    // button. Their entries hold their centres.
    {
        Canvas c(260, 260);
        PaintRays(c.cr(), 260, 14, FromHex(0xFFE9A0), 0.3);
        // The centre is that of the sun in PaintHarbour, 735, 55. The two are written separately
        // and have to move together.
        c.Save(set, kSection, kFolder, {"main_glow1", 735, 55});
    }
    {
        Canvas c(240, 240);
        PaintRays(c.cr(), 240, 18, FromHex(0x9FF4EC), 0.12);
        // Derived from the start button's position and size, so this shine follows when the button
        // moves in the layout.
        c.Save(set, kSection, kFolder, {"main_glow2", L::kStartX + L::kStart.w / 2, L::kStartY + L::kStart.h / 2});
    }
}

void MakeCopyright(DataSet& set)
{
    Canvas c(196, 17);
    cairo_t* cr = c.cr();
    SetTitleFont(cr, 11);
    // Cairo's text calls take UTF-8, hence the two bytes for the sign. The space right after them
    // also ends the hex escape, which would otherwise swallow a following digit.
    const std::string text = std::string("\xC2\xA9 2026 ") + "Lumo Games";
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    // Right-aligns the text by its measured advance, 3 px from the canvas edge, which is x = 793
    // on the screen. Text wider than 193 px would start left of the canvas and lose its beginning.
    const double x = 196 - ext.x_advance - 3;
    cairo_move_to(cr, x + 1, 13);
    // The dark copy goes first, one pixel right and down, so it stays visible as a shadow that
    // keeps the light text readable on the sand.
    cairo_set_source_rgba(cr, 0.3, 0.18, 0.05, 0.6);
    cairo_show_text(cr, text.c_str());
    cairo_move_to(cr, x, 12);
    cairo_set_source_rgba(cr, 1, 0.98, 0.9, 0.95);
    cairo_show_text(cr, text.c_str());
    c.Save(set, kSection, kFolder, {"copyright", 600, 580});
}

// ---- palm and clouds (named by the scenery files) ----

struct Frond {
    // Used both to save the picture and as the spr value in palm1.ini, so it has to pass the
    // length check in Sprite.
    const char* name;
    double angle;  // radians, 0 points right
    double length;
    // Handed to PaintFrond. The two leaves that point left have negative values and the three that
    // point right positive ones.
    double droop;
    double swing;  // the scenery file's amplitude
    uint32_t tint;
};
// The order counts: WriteSceneryFiles numbers its sections by position in this table, not by the
// name, so a leaf that is moved would get another leaf's section.
const Frond kFronds[] = {
    {"palm_leaf1", M_PI + 0.45, 150, -1.0, 0.06, 0x3E9E3A}, {"palm_leaf2", M_PI + 1.15, 112, -0.8, -0.05, 0x4DAF3F},
    {"palm_leaf3", -1.25, 108, 0.85, 0.05, 0x45A83C},       {"palm_leaf4", -0.3, 156, 1.0, -0.07, 0x3A9636},
    {"palm_leaf5", 0.45, 118, 0.6, 0.08, 0x36903A},
};

// Side of the square canvas for a leaf. The leaf grows from the middle, so twice its length leaves
// room in any direction, with 20 px to spare: length 150 gives 340. MakePalm and WriteSceneryFiles
// both call this, which keeps the picture and its file entry in step.
int FrondBox(const Frond& f) { return static_cast<int>(2 * f.length + 40); }

void MakePalm(DataSet& set)
{
    // The trunk leans from its foot in the sand up to the crown.
    const int tx = 0, ty = 90;
    {
        // The canvas starts at screen row 90 and reaches the bottom of the screen, so tx and ty
        // turn screen positions into canvas ones.
        Canvas c(180, kScreenHeight - ty);
        cairo_t* cr = c.cr();
        // The foot lies 10 px below the canvas, so the trunk runs off the bottom edge and shows no
        // cut end.
        const double x0 = 72 - tx, y0 = kScreenHeight - ty + 10;
        const double x1 = L::kPalmCrownX - tx, y1 = L::kPalmCrownY - ty;
        const int rings = 22;
        const Ramp bark = MakeRamp(FromHex(0x9B7147));
        for (int i = 0; i < rings; ++i) {
            // Each ring reaches 15% into the next one, so no gap opens between them where the
            // trunk bends. Drawing from the foot up lets each ring cover the top of the one below.
            const double t0 = static_cast<double>(i) / rings, t1 = (i + 1.15) / rings;
            auto at = [&](double t, double& x, double& y) {
                // A straight line from foot to crown, bent to the left by up to 24 px at half
                // height. The sine is zero at both ends, so foot and crown stay where they are.
                x = x0 + (x1 - x0) * t - 40 * std::sin(t * M_PI) * 0.6;
                y = y0 + (y1 - y0) * t;
            };
            double ax, ay, bx, by;
            at(t0, ax, ay);
            at(t1, bx, by);
            // Half the trunk's width, from 18 px at the foot to about 11 px at the crown.
            const double w0 = 18 - 7 * t0, w1 = 18 - 7 * t1;
            cairo_move_to(cr, ax - w0, ay);
            cairo_line_to(cr, bx - w1, by + 3);
            cairo_curve_to(cr, bx - w1 * 0.4, by - 2, bx + w1 * 0.4, by - 2, bx + w1, by + 3);
            cairo_line_to(cr, ax + w0, ay);
            cairo_close_path(cr);
            cairo_pattern_t* g = cairo_pattern_create_linear(ax - w0, 0, ax + w0, 0);
            cairo_pattern_add_color_stop_rgb(g, 0, bark.light.r, bark.light.g, bark.light.b);
            cairo_pattern_add_color_stop_rgb(g, 0.5, bark.base.r, bark.base.g, bark.base.b);
            cairo_pattern_add_color_stop_rgb(g, 1, bark.shade.r, bark.shade.g, bark.shade.b);
            cairo_set_source(cr, g);
            cairo_fill_preserve(cr);
            cairo_pattern_destroy(g);
            SetSource(cr, bark.outline);
            cairo_set_line_width(cr, 1.3);
            cairo_stroke(cr);
        }
        // Coconuts under the crown.
        const double cx = x1, cy = y1 + 8;
        for (int k = 0; k < 3; ++k) {
            // The middle nut hangs 6 px lower than its neighbours, which makes a small cluster of
            // three.
            const double nx = cx - 9 + k * 9, ny = cy + (k == 1 ? 6 : 0);
            cairo_arc(cr, nx, ny, 7, 0, 2 * M_PI);
            PaintBody(cr, MakeRamp(FromHex(0x7A4E22)), nx, ny, 7, 1.2);
            PaintHighlight(cr, nx - 2.5, ny - 2.5, 3, 0.5);
        }
        // palm1.ini repeats this position as the literals x=0 and y=90. Change tx or ty and that
        // text has to change too.
        c.Save(set, kSection, kFolder, {"palm1", tx, ty});
    }
    for (const Frond& f : kFronds) {
        const int box = FrondBox(f);
        Canvas c(box, box);
        // The root of the leaf is the exact centre of the picture, which is the point
        // WriteSceneryFiles gives as xR and yR.
        PaintFrond(c.cr(), box / 2.0, box / 2.0, f.angle, f.length, f.droop, FromHex(f.tint));
        // Subtracting half the box puts the picture's centre, and so the leaf's root, on the
        // crown. The first leaf, with a box of 340, starts 170 px left of and above it.
        c.Save(set, kSection, kFolder, {f.name, L::kPalmCrownX - box / 2, L::kPalmCrownY - box / 2, 0, 0, 1, 0, 0});
    }
    {
        // The palm and its leaves as a shadow on the sand.
        Canvas c(300, 64);
        cairo_t* cr = c.cr();
        PaintShadow(cr, 82, 50, 40, 9, 0.32);
        // Five faint patches from x = 120 to 256 stand in for the leaves; the sine varies their
        // height so they don't form a straight row.
        for (int i = 0; i < 5; ++i)
            PaintShadow(cr, 120 + i * 34, 28 + 6 * std::sin(i * 1.7), 30, 8, 0.16);
        c.Save(set, kSection, kFolder, {"palm_shadow", 0, 540});
    }
    {
        // A small palm on its own.
        Canvas c(110, 150);
        cairo_t* cr = c.cr();
        PaintPalmTree(cr, 50, 144, 62, 48, 44);
        c.Save(set, kSection, kFolder, {"palm2"});
    }
}

struct CloudArt {
    const char* name;
    // The canvas size, which is also written as xs and ys in the scenery files.
    int w, h;
    uint32_t seed;
};
// Picked by index: the menu list stores positions in this table and the stage list cycles through
// it with % 3. Reordering or resizing it changes both files.
const CloudArt kClouds[] = {{"cloud_m1", 200, 78, 11}, {"cloud_m2", 150, 60, 12}, {"cloud_m3", 240, 88, 13}};

void MakeClouds(DataSet& set)
{
    for (const CloudArt& a : kClouds) {
        Canvas c(a.w, a.h);
        // The cloud is kept 2 px inside the canvas on every side.
        PaintCloud(c.cr(), 2, 2, a.w - 4, a.h - 4, a.seed);
        c.Save(set, kSection, kFolder, {a.name});
    }
}

// The scenery files. Numbers are written plainly (the reader takes at most ten
// characters) and every key sits at the start of its line.
std::string Num(double v)
{
    char buf[32];
    // Four significant digits. %g turns to exponents below 0.0001 and from 10000 up; the speeds
    // and swings in the tables here stay well within those limits.
    std::snprintf(buf, sizeof buf, "%.4g", v);
    // An overlong number stops the build here, where the message can name it, and is not left for
    // the reader to trip over.
    if (std::strlen(buf) > 10)
        throw BuildError(std::string("scenery file number too long: ") + buf);
    return buf;
}

// The scenery reads image names into 20-character buffers.
std::string Sprite(const char* name)
{
    // Nineteen characters and the closing zero fill the reader's 20.
    if (std::strlen(name) > 19)
        throw BuildError(std::string("scenery image name too long: ") + name);
    return name;
}

void WriteSceneryFiles(DataSet& set)
{
    {
        // Menu clouds drift across the sky behind the logo.
        struct C {
            int art;
            double vel;
        };
        // The middle picture is used twice, drifting in opposite directions. The count in the
        // [main] text below is typed by hand and has to match the length of this list.
        static const C kMenu[] = {{0, 0.45}, {1, -0.35}, {2, 0.3}, {1, 0.55}};
        std::string ini = "[main]\noblaka_num=4\n";
        int k = 1;
        for (const C& c : kMenu) {
            const CloudArt& a = kClouds[c.art];
            // Section numbers start at 1. The first entry becomes [oblako1] with xs=200, ys=78,
            // vel=0.45 and spr=cloud_m1. The text ends with a newline so that the next section
            // starts its own line.
            ini += "[oblako" + std::to_string(k++) + "]\nxs=" + std::to_string(a.w) + "\nys=" + std::to_string(a.h) +
                   "\nvel=" + Num(c.vel) + "\nspr=" + Sprite(a.name) + "\n";
        }
        set.WriteText("data/effect/oblaka.ini", ini);
    }
    {
        // The stage's ten slots: 0-3 in front of the tracks, 4-9 behind them. Each
        // level puts its own cloud pictures into them; the wind blows from the right,
        // the near clouds faster than the far ones.
        static const double kVel[10] = {-0.16, -0.12, -0.2, -0.14, -0.06, -0.045, -0.07, -0.05, -0.08, -0.04};
        std::string ini = "[main]\noblaka_num=10\n";
        for (int k = 0; k < 10; ++k) {
            const CloudArt& a = kClouds[k % 3];
            // Sections count from 1 and slots from 0, so slot 4, the first one behind the tracks,
            // is written as [oblako5].
            ini += "[oblako" + std::to_string(k + 1) + "]\nxs=" + std::to_string(a.w) + "\nys=" + std::to_string(a.h) +
                   "\nvel=" + Num(kVel[k]) + "\nspr=" + Sprite(a.name) + "\n";
        }
        set.WriteText("data/effect/oblaka2.ini", ini);
    }
    {
        // The trunk's entry, with the same picture name and position that MakePalm saves.
        std::string ini = "[stvol]\nspr=palm1\nx=0\ny=90\n";
        int k = 1;
        for (const Frond& f : kFronds) {
            const int box = FrondBox(f);
            // x and y repeat the position MakePalm saves for the leaf; xR and yR are the root
            // inside the picture. Their sum is the crown for each leaf, so all five stay joined
            // there. For the first leaf xR is 170.
            ini += "[palm_leaf" + std::to_string(k++) + "]\nx=" + std::to_string(L::kPalmCrownX - box / 2) +
                   "\ny=" + std::to_string(L::kPalmCrownY - box / 2) + "\nxR=" + std::to_string(box / 2) +
                   "\nyR=" + std::to_string(box / 2) + "\nangl=" + Num(f.swing) + "\nspr=" + Sprite(f.name) + "\n";
        }
        set.WriteText("data/effect/palm1.ini", ini);
    }
}

// ---- buttons ----

void ButtonBoard(cairo_t* cr, double w, double h, Rgb base, uint32_t seed, bool rope)
{
    // The shadow is painted first and lower than the board, which ends 3 px above the bottom so
    // that the shadow can show there.
    PaintShadow(cr, w / 2 + 1, h - 4, w / 2 - 4, 5, 0.3);
    PaintWoodBoard(cr, 1, 1, w - 2, h - 4, 10, base, seed);
    if (rope)
        PaintRopeFrame(cr, 5, 5, w - 10, h - 12, 7, 2.2);
}

void MakeButtons(DataSet& set)
{
    // The painters below ignore the look they are given and draw the same picture each time, so
    // what sets the looks apart has to come from SaveLooks.
    const std::vector<Look> three = {Look::Normal, Look::Hover, Look::Pressed};
    SaveLooks(set, kSection, kFolder, {"btn_small"}, L::kBtnSmall.w, L::kBtnSmall.h, three,
              [](cairo_t* cr, double w, double h, Look) {
                  ButtonBoard(cr, w, h, Palette::kWood, 101, false);
                  // The board covers the rows from 1 to h - 3, so the nails sit at half of h - 3
                  // and not at half the button's height.
                  PaintNail(cr, 10, (h - 3) / 2, 3);
                  PaintNail(cr, w - 10, (h - 3) / 2, 3);
              });
    SaveLooks(set, kSection, kFolder, {"btn_big"}, L::kBtnBig.w, L::kBtnBig.h, three,
              [](cairo_t* cr, double w, double h, Look) { ButtonBoard(cr, w, h, FromHex(0x188F98), 102, true); });
    for (int side = 0; side < 2; ++side) {
        SaveLooks(set, kSection, kFolder, {side == 0 ? "btn_arrow_l" : "btn_arrow_r"}, L::kArrow.w, L::kArrow.h, three,
                  [side](cairo_t* cr, double w, double h, Look) {
                      // A signboard pointing its way; the square end is nailed to the post.
                      cairo_save(cr);
                      if (side == 1) {
                          // The sign is drawn once, pointing left. For the other side the move and
                          // the negative scale turn x into w - x, which mirrors the point, the
                          // shadow and the nail together.
                          cairo_translate(cr, w, 0);
                          cairo_scale(cr, -1, 1);
                      }
                      // The slanted part is 22 px long. The 4 px taken off the height leave room
                      // for the shadow below.
                      const double tip = 22, bh = h - 4;
                      cairo_move_to(cr, 2, bh / 2);
                      cairo_line_to(cr, tip, 2);
                      cairo_line_to(cr, w - 8, 2);
                      cairo_arc(cr, w - 8, 8, 6, -M_PI / 2, 0);
                      cairo_line_to(cr, w - 2, bh - 8);
                      cairo_arc(cr, w - 8, bh - 8, 6, 0, M_PI / 2);
                      cairo_line_to(cr, tip, bh - 2);
                      cairo_close_path(cr);
                      // The outline is needed twice, and the fill for the shadow uses the path up.
                      // The copy is appended again under a shift of 2, 3 for the shadow and
                      // without it for the board, then freed below.
                      cairo_path_t* shape = cairo_copy_path(cr);
                      cairo_save(cr);
                      cairo_translate(cr, 2, 3);
                      cairo_append_path(cr, shape);
                      cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
                      cairo_fill(cr);
                      cairo_restore(cr);
                      cairo_append_path(cr, shape);
                      cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, bh);
                      const Rgb b = Palette::kWood;
                      cairo_pattern_add_color_stop_rgb(g, 0, Lighter(b, 0.2).r, Lighter(b, 0.2).g, Lighter(b, 0.2).b);
                      cairo_pattern_add_color_stop_rgb(g, 1, Darker(b, 0.2).r, Darker(b, 0.2).g, Darker(b, 0.2).b);
                      cairo_set_source(cr, g);
                      cairo_fill_preserve(cr);
                      cairo_pattern_destroy(g);
                      cairo_save(cr);
                      cairo_clip_preserve(cr);
                      PaintWoodGrain(cr, 0, 0, w, bh, b, side == 0 ? 201 : 202);
                      cairo_restore(cr);
                      SetSource(cr, Darker(b, 0.5));
                      cairo_set_line_width(cr, 1.6);
                      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                      cairo_stroke(cr);
                      cairo_path_destroy(shape);
                      PaintNail(cr, w - 13, bh / 2, 3.2);
                      cairo_restore(cr);
                  });
    }
    SaveLooks(set, kSection, kFolder, {"btn_start1"}, L::kStart.w, L::kStart.h, three,
              [](cairo_t* cr, double w, double h, Look) {
                  PaintShadow(cr, w / 2 + 2, h - 6, w / 2 - 6, 7, 0.35);
                  PaintWoodBoard(cr, 2, 2, w - 4, h - 8, 12, FromHex(0xC9772A), 301);
                  // The coloured panel lies inside the board and ends at h - 13, which is also
                  // where its gradient ends.
                  RoundedRect(cr, 9, 9, w - 18, h - 22, 9);
                  cairo_pattern_t* g = cairo_pattern_create_linear(0, 9, 0, h - 13);
                  cairo_pattern_add_color_stop_rgb(g, 0, 0.3, 0.85, 0.82);
                  cairo_pattern_add_color_stop_rgb(g, 1, 0.05, 0.5, 0.56);
                  cairo_set_source(cr, g);
                  cairo_fill_preserve(cr);
                  cairo_pattern_destroy(g);
                  SetSource(cr, Palette::kGold);
                  cairo_set_line_width(cr, 2.2);
                  cairo_stroke(cr);
                  PaintHighlight(cr, w * 0.3, 16, 30, 0.35);
                  for (int s = -1; s <= 1; s += 2) {
                      // One star 24 px in from each side of the button.
                      StarPath(cr, w / 2 + s * (w / 2 - 24), (h - 8) / 2 + 1, 9, 4);
                      PaintBody(cr, MakeRamp(Palette::kGold), w / 2 + s * (w / 2 - 24), (h - 8) / 2, 9, 1.2);
                  }
              });
}

// ---- dialog frames ----

// A wooden frame round a parchment sheet, lashed with rope; drawn whole at the size
// the dialog has; its middle is plain sheet, so it can be sliced in thirds and grow.
// A dusk of `tan` over the sheet makes it a leather tone on which both black text and
// white outlined text read (the small frame carries both).
void PaintFramedSheet(cairo_t* cr, double w, double h, double border, uint32_t seed, double tan = 0)
{
    PaintWoodBoard(cr, 0, 0, w, h, 12, FromHex(0x8E5426), seed);
    // The sheet takes the seed after the board's, so callers need to leave a gap between the seeds
    // they pass.
    PaintParchment(cr, border, border, w - 2 * border, h - 2 * border, 10, seed + 1);
    if (tan > 0) {
        // Exactly the parchment's rectangle and corner radius, painted before the rope, so the
        // wood and the rope keep their own colours.
        RoundedRect(cr, border, border, w - 2 * border, h - 2 * border, 10);
        cairo_set_source_rgba(cr, 0.36, 0.22, 0.1, tan);
        cairo_fill(cr);
    }
    // The rope lies 3 px outside the sheet and covers the seam between parchment and wood.
    PaintRopeFrame(cr, border - 3, border - 3, w - 2 * border + 6, h - 2 * border + 6, 12, 3.2);
    // Near the middle of the wooden border: 10 px from the edges with a border of 16, 13 px with
    // one of 22. The nails have to stay within the outer thirds, or they would stretch when the
    // frame is sliced.
    const double n = border / 2 + 2;
    PaintNail(cr, n, n, 4);
    PaintNail(cr, w - n, n, 4);
    PaintNail(cr, n, h - n, 4);
    PaintNail(cr, w - n, h - n, 4);
}

void MakeDialogFrames(DataSet& set)
{
    {
        Canvas c(L::kSmallW, L::kSmallH);
        PaintFramedSheet(c.cr(), L::kSmallW, L::kSmallH, 16, 401, 0.72);
        c.Save(set, kSection, kFolder, {"dlg"});
    }
    {
        Canvas c(L::kBigW, L::kBigH);
        PaintFramedSheet(c.cr(), L::kBigW, L::kBigH, 22, 411);
        c.Save(set, kSection, kFolder, {"back_menu", L::kDialogX, L::kDialogY});
    }
    {
        // The name field, relative to the small dialog: the edit sits 10 px inside it.
        Canvas c(300, 40);
        cairo_t* cr = c.cr();
        RoundedRect(cr, 1, 1, 298, 38, 9);
        SetSource(cr, FromHex(0xFFF9EA));
        cairo_fill_preserve(cr);
        cairo_save(cr);
        cairo_clip_preserve(cr);
        // A dark band that fades out by y = 14 makes the field look sunk into the sheet.
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 1, 0, 14);
        cairo_pattern_add_color_stop_rgba(g, 0, 0.35, 0.2, 0.05, 0.35);
        cairo_pattern_add_color_stop_rgba(g, 1, 0.35, 0.2, 0.05, 0);
        cairo_set_source(cr, g);
        // cairo_paint fills the whole clip, here the rounded field, and leaves the path alone. The
        // path also outlasts the restore, so the stroke below can still draw the border with it.
        cairo_paint(cr);
        cairo_pattern_destroy(g);
        cairo_restore(cr);
        SetSource(cr, FromHex(0x7A5128));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        c.Save(set, kSection, kFolder, {"name_field", 65, 104});
    }
}

// ---- credits logos, helper badges, the framed picture ----

void MakeCreditLogos(DataSet& set)
{
    {
        // A boat under sail on a round sea badge.
        Canvas c(150, 100);
        cairo_t* cr = c.cr();
        // The three logos are each 150 x 100 and stand in one row at y = 92, with 35 px between
        // them. Another size here would upset that spacing.
        cairo_arc(cr, 75, 50, 44, 0, 2 * M_PI);
        PaintBody(cr, MakeRamp(Palette::kTurquoise), 75, 50, 44, 2.5);
        cairo_arc(cr, 75, 50, 38, 0, 2 * M_PI);
        SetSource(cr, Palette::kGold);
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
        cairo_move_to(cr, 48, 64);
        cairo_line_to(cr, 102, 64);
        cairo_line_to(cr, 94, 74);
        cairo_line_to(cr, 56, 74);
        cairo_close_path(cr);
        PaintBody(cr, MakeRamp(Palette::kWood), 75, 69, 28, 1.5);
        cairo_move_to(cr, 76, 22);
        cairo_line_to(cr, 76, 62);
        cairo_line_to(cr, 52, 60);
        cairo_close_path(cr);
        PaintBody(cr, MakeRamp(FromHex(0xFAF3E2)), 66, 45, 24, 1.5);
        cairo_move_to(cr, 80, 28);
        cairo_curve_to(cr, 96, 40, 98, 52, 96, 60);
        cairo_line_to(cr, 80, 61);
        cairo_close_path(cr);
        PaintBody(cr, MakeRamp(FromHex(0xFAF3E2)), 88, 46, 20, 1.5);
        c.Save(set, kSection, kFolder, {"mirv_logo", 38, 92});
    }
    {
        // A shield with a rocky peak and the sun behind it.
        Canvas c(150, 100);
        cairo_t* cr = c.cr();
        cairo_move_to(cr, 40, 8);
        cairo_line_to(cr, 110, 8);
        cairo_curve_to(cr, 112, 50, 100, 78, 75, 94);
        cairo_curve_to(cr, 50, 78, 38, 50, 40, 8);
        cairo_close_path(cr);
        // Kept because the shield's outline is needed again, as the clip for the scene and then
        // for the gold rim.
        cairo_path_t* shield = cairo_copy_path(cr);
        PaintBody(cr, MakeRamp(FromHex(0x2E6FB5)), 75, 48, 50, 2.5);
        cairo_save(cr);
        cairo_append_path(cr, shield);
        cairo_clip(cr);
        PaintSun(cr, 86, 38, 12);
        cairo_move_to(cr, 36, 80);
        cairo_line_to(cr, 64, 34);
        cairo_line_to(cr, 76, 52);
        cairo_line_to(cr, 86, 44);
        cairo_line_to(cr, 114, 80);
        cairo_close_path(cr);
        PaintBody(cr, MakeRamp(FromHex(0x8C8F96)), 70, 60, 40, 1.5);
        // The snow shares the peak at 64, 34, and its lower corners lie on the two slopes, so it
        // has to be moved along with the mountain.
        cairo_move_to(cr, 57, 46);
        cairo_line_to(cr, 64, 34);
        cairo_line_to(cr, 71, 45);
        cairo_close_path(cr);
        SetSource(cr, FromHex(0xFFFFFF), 0.9);
        cairo_fill(cr);
        cairo_restore(cr);
        // The rim waits until the clip is gone; inside it, the outer half of the 3 px line would
        // be cut away.
        cairo_append_path(cr, shield);
        SetSource(cr, Palette::kGold);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        cairo_path_destroy(shield);
        c.Save(set, kSection, kFolder, {"talus_logo", 223, 92});
    }
    {
        // A brass post horn: a looped tube opening into a wide bell.
        Canvas c(150, 100);
        cairo_t* cr = c.cr();
        PaintShadow(cr, 78, 90, 56, 6, 0.25);
        const Ramp brass = MakeRamp(FromHex(0xD9A531));
        // Strokes the current path as a metal tube: dark outline, brass body, narrow shine. The
        // last stroke consumes the path, so each piece of the horn calls it straight after its own
        // path.
        auto tube = [&](double width) {
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            SetSource(cr, brass.outline);
            cairo_set_line_width(cr, width + 3);
            cairo_stroke_preserve(cr);
            SetSource(cr, brass.base);
            cairo_set_line_width(cr, width);
            cairo_stroke_preserve(cr);
            SetSource(cr, brass.highlight, 0.8);
            cairo_set_line_width(cr, width * 0.3);
            cairo_stroke(cr);
        };
        cairo_arc(cr, 62, 50, 30, 0, 2 * M_PI);
        tube(7);
        cairo_move_to(cr, 14, 30);
        cairo_curve_to(cr, 30, 24, 40, 22, 52, 21);
        tube(5);
        // Starts at the loop's rightmost point, 62 + 30 = 92, so the tube seems to leave the loop
        // there.
        cairo_move_to(cr, 92, 50);
        cairo_curve_to(cr, 98, 50, 104, 48, 108, 46);
        tube(8);
        cairo_move_to(cr, 106, 40);
        cairo_curve_to(cr, 118, 34, 126, 22, 130, 16);
        cairo_line_to(cr, 138, 82);
        cairo_curve_to(cr, 130, 74, 120, 60, 106, 54);
        cairo_close_path(cr);
        PaintBody(cr, brass, 122, 48, 30, 2);
        cairo_save(cr);
        cairo_translate(cr, 134, 49);
        // Squeezes a circle of radius 34 into the bell's opening, about 19 px wide and 68 px tall.
        // It is painted after the bell and covers its right edge.
        cairo_scale(cr, 0.28, 1);
        cairo_arc(cr, 0, 0, 34, 0, 2 * M_PI);
        cairo_restore(cr);
        PaintBody(cr, MakeRamp(FromHex(0x8A5A1A)), 134, 49, 20, 2);
        cairo_move_to(cr, 8, 28);
        cairo_line_to(cr, 16, 26);
        cairo_line_to(cr, 16, 34);
        cairo_close_path(cr);
        PaintBody(cr, brass, 12, 30, 6, 1.2);
        // A red cord with a tassel.
        cairo_move_to(cr, 40, 74);
        cairo_curve_to(cr, 50, 90, 76, 92, 86, 74);
        SetSource(cr, FromHex(0xC23A2A));
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
        c.Save(set, kSection, kFolder, {"horn", 408, 92});
    }
}

void PaintBadgeFace(cairo_t* cr, double w, double h, int helper)
{
    // The radius comes from the width alone, so a badge much lower than it is wide would lose the
    // top and bottom of its ring.
    const double cx = w / 2, cy = h / 2, r = w / 2 - 2;
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    PaintBody(cr,
              MakeRamp(helper == 0   ? FromHex(0xE4843A)
                       : helper == 1 ? FromHex(0x3F7FD0)
                                     : FromHex(0x47A84A)),
              cx, cy, r, 1.6);
    cairo_arc(cr, cx, cy, r - 3, 0, 2 * M_PI);
    SetSource(cr, FromHex(0xFFF1C8), 0.8);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // Draws a pair of dark eyes at x - gap and x + gap with radius s, each with a small white
    // glint up and to the left. The sizes scale with s, so it serves all three faces.
    auto eyes = [&](double x, double y, double gap, double s) {
        for (int k = -1; k <= 1; k += 2) {
            cairo_arc(cr, x + k * gap, y, s, 0, 2 * M_PI);
            SetSource(cr, FromHex(0x1E1410));
            cairo_fill(cr);
            cairo_arc(cr, x + k * gap - s * 0.3, y - s * 0.35, s * 0.35, 0, 2 * M_PI);
            SetSource(cr, FromHex(0xFFFFFF));
            cairo_fill(cr);
        }
    };
    if (helper == 0) {
        // The baboon: round ears, brown face, a long pink muzzle.
        for (int k = -1; k <= 1; k += 2) {
            // The ears come before the face, which then hides their inner halves.
            cairo_arc(cr, cx + k * 11, cy - 2, 4, 0, 2 * M_PI);
            PaintBody(cr, MakeRamp(FromHex(0x6E4426)), cx + k * 11, cy - 2, 4, 1);
        }
        cairo_arc(cr, cx, cy + 1, 11, 0, 2 * M_PI);
        PaintBody(cr, MakeRamp(FromHex(0x8A5A34)), cx, cy, 11, 1.2);
        cairo_save(cr);
        cairo_translate(cr, cx, cy + 5);
        cairo_scale(cr, 1.2, 0.8);
        cairo_arc(cr, 0, 0, 6, 0, 2 * M_PI);
        cairo_restore(cr);
        PaintBody(cr, MakeRamp(FromHex(0xF0A6A0)), cx, cy + 5, 7, 1);
        eyes(cx, cy - 3, 4, 1.8);
    } else if (helper == 1) {
        // The brothers: two round faces side by side under sailor caps.
        for (int k = -1; k <= 1; k += 2) {
            // The faces are 12 px apart with a radius of 7, so they overlap by 2 px and the right
            // one lies in front.
            const double fx = cx + k * 6, fy = cy + 2;
            cairo_arc(cr, fx, fy, 7, 0, 2 * M_PI);
            PaintBody(cr, MakeRamp(FromHex(0xF2C9A0)), fx, fy, 7, 1);
            // The upper half of a circle, closed by a straight line, makes the cap.
            cairo_arc(cr, fx, fy - 4, 6.5, M_PI, 2 * M_PI);
            cairo_close_path(cr);
            PaintBody(cr, MakeRamp(FromHex(0xFFFFFF)), fx, fy - 6, 6, 1);
            eyes(fx, fy, 2.4, 1.1);
        }
    } else {
        // The guide with a feather in his band.
        cairo_arc(cr, cx, cy + 2, 10, 0, 2 * M_PI);
        PaintBody(cr, MakeRamp(FromHex(0xC98A5A)), cx, cy + 2, 10, 1.2);
        cairo_rectangle(cr, cx - 10, cy - 4, 20, 3.5);
        SetSource(cr, FromHex(0xD33B2C));
        cairo_fill(cr);
        // The feather starts at the top edge of the headband, so it has to move with the band.
        cairo_move_to(cr, cx + 4, cy - 4);
        cairo_curve_to(cr, cx + 2, cy - 10, cx + 6, cy - 15, cx + 9, cy - 16);
        cairo_curve_to(cr, cx + 10, cy - 11, cx + 8, cy - 7, cx + 6, cy - 4);
        cairo_close_path(cr);
        PaintBody(cr, MakeRamp(FromHex(0xF4E4C0)), cx + 6, cy - 10, 6, 0.9);
        eyes(cx, cy + 2, 3.5, 1.5);
    }
}

void MakeBadges(DataSet& set)
{
    // Four looks: disabled, normal, mouse-over, pressed.
    const std::vector<Look> four = {Look::Disabled, Look::Normal, Look::Hover, Look::Pressed};
    // The position in this list is the helper number that PaintBadgeFace switches on; reordering
    // the names would put the wrong faces on them.
    const char* const names[3] = {"btn_babuin", "btn_brother", "btn_indian"};
    for (int i = 0; i < 3; ++i)
        SaveLooks(set, kSection, kFolder, {names[i]}, L::kBadge.w, L::kBadge.h, four,
                  [i](cairo_t* cr, double w, double h, Look) { PaintBadgeFace(cr, w, h - 1, i); });
}

void MakeContinuePicture(DataSet& set)
{
    Canvas c(320, 200);
    cairo_t* cr = c.cr();
    PaintWoodBoard(cr, 0, 0, 320, 200, 14, Palette::kWood, 501);
    cairo_save(cr);
    RoundedRect(cr, 14, 14, 292, 172, 8);
    cairo_clip(cr);
    // From here to the restore, positions count from the inner corner of the frame, and the view
    // is 292 x 172. The clip cuts off whatever reaches past it.
    cairo_translate(cr, 14, 14);
    PaintSky(cr, 292, 110, FromHex(0x4FAEE3), FromHex(0xD2F0FF));
    PaintSun(cr, 240, 34, 14);
    cairo_rectangle(cr, 0, 110, 292, 62);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 110, 0, 172);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.13, 0.45, 0.72);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.25, 0.8, 0.8);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_translate(cr, 70, 8);
    // At half size the ship's 300 x 330 area becomes 150 x 165 and, starting at y = 8, just fills
    // the height of the view.
    cairo_scale(cr, 0.5, 0.5);
    PaintShip(cr, 41);
    cairo_restore(cr);
    // The same rectangle as the clip, drawn again after the restore so that the full width of the
    // line covers the edge between picture and wood.
    RoundedRect(cr, 14, 14, 292, 172, 8);
    SetSource(cr, Palette::kWoodDark);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    c.Save(set, kSection, kFolder, {"continue_img"});
}

// ---- the program's icon ----

void WriteIcon(DataSet& set)
{
    // A red bird in a sea-blue ring, 64 x 64; the window shows it.
    Canvas c(64, 64);
    cairo_t* cr = c.cr();
    cairo_arc(cr, 32, 32, 30, 0, 2 * M_PI);
    PaintBody(cr, MakeRamp(Palette::kTurquoise), 32, 32, 30, 2);
    cairo_arc(cr, 33, 35, 17, 0, 2 * M_PI);
    const Ramp red = BirdRamp(1);
    PaintBody(cr, red, 33, 35, 17, 2);
    PaintHighlight(cr, 27, 28, 7, 0.6);
    // The beak is painted after the body, so it overlaps the bird's right edge.
    cairo_move_to(cr, 48, 33);
    cairo_line_to(cr, 58, 37);
    cairo_line_to(cr, 47, 41);
    cairo_close_path(cr);
    PaintBody(cr, MakeRamp(Palette::kGold), 52, 37, 6, 1.2);
    cairo_arc(cr, 40, 30, 5, 0, 2 * M_PI);
    SetSource(cr, FromHex(0xFFFFFF));
    cairo_fill_preserve(cr);
    SetSource(cr, red.outline);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_arc(cr, 41.5, 30.5, 2.4, 0, 2 * M_PI);
    SetSource(cr, FromHex(0x1A1010));
    cairo_fill(cr);
    cairo_arc(cr, 40.7, 29.5, 0.9, 0, 2 * M_PI);
    SetSource(cr, FromHex(0xFFFFFF));
    cairo_fill(cr);
    cairo_surface_flush(c.surface());
    // The icon goes out as a plain PNG under the data set's root and gets no entry in the section,
    // unlike the pictures above.
    const auto path = set.Root() / kIconFile;
    std::error_code error;
    // The error code keeps this call from throwing. If the folder can't be made, the PNG write
    // below fails too, and that is what ends the build with a message.
    std::filesystem::create_directories(path.parent_path(), error);
    if (cairo_surface_write_to_png(c.surface(), path.string().c_str()) != CAIRO_STATUS_SUCCESS)
        throw BuildError("cannot write " + path.string());
}

}  // namespace

void BuildMenuCommon(DataSet& set)
{
    // Each step makes its own canvases and passes nothing on to the next. The scenery files agree
    // with the saved pictures only because both are made from kFronds, kClouds and FrondBox.
    // Nothing here catches a BuildError, so one ends the remaining steps.
    MakeBack(set);
    MakeWater(set);
    MakeShip(set);
    MakePier(set);
    MakeAnchor(set);
    MakePost(set);
    MakeLogo(set);
    MakeGlows(set);
    MakeCopyright(set);
    MakePalm(set);
    MakeClouds(set);
    WriteSceneryFiles(set);
    MakeButtons(set);
    MakeDialogFrames(set);
    MakeCreditLogos(set);
    MakeBadges(set);
    MakeContinuePicture(set);
    WriteIcon(set);
}

}  // namespace Builder
