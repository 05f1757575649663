/*
 * Paints menu artwork with cairo: wood, parchment, rope, lettering, a sky, a ship, palms and a
 * logo, and also builds strips that show one drawing in several interaction states. The larger
 * painters are layered from the smaller ones, back to front, so the order of calls decides what
 * covers what. What passes between them is the cairo context: its current path, source and line
 * settings, and stroke or fill empties the path unless the preserving variant is used. Several
 * painters add to the current path without clearing it first, so they need a context with no open
 * path. Random detail comes from a generator seeded inside each painter that uses one, so equal
 * arguments give equal pictures.
 */
#include "tools/datasetbuilder/MenusPaint.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace Builder {

// One step of a 32-bit xorshift generator. The three shifts must stay in this order to keep the
// sequence, and with it every seeded picture. A state of zero would stay zero for good, because
// shifting and xoring zero gives zero.
uint32_t MenuRandom::Next()
{
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

namespace {

// Sets a vertical gradient as the source and leaves the path alone, so it can be called between
// building a path and filling it. Above y0 and below y1 the end colours simply continue, as cairo
// pads gradients by default.
void LinearV(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom, double alpha = 1.0)
{
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, alpha);
    cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, alpha);
    cairo_set_source(cr, g);
    // The context holds its own reference after cairo_set_source, so dropping this one does not
    // end the pattern while it is the source.
    cairo_pattern_destroy(g);
}

// Places short strokes along the flattened current path every `step` px; the path is
// consumed.
void AlongPath(cairo_t* cr, double step, const std::function<void(double x, double y, double angle)>& mark)
{
    // Work on a private copy and empty the context's path, since mark is free to build and stroke
    // paths of its own on the same context. The flat copy holds no curves, so moves, lines and
    // closes are the only elements to handle.
    cairo_path_t* path = cairo_copy_path_flat(cr);
    cairo_new_path(cr);
    double px = 0, py = 0, sx = 0, sy = 0, carry = 0;
    std::vector<std::pair<double, double>> points;
    // One element takes a header entry plus its points, so the index advances by the header's
    // length and d[1] is the first point.
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        const cairo_path_data_t* d = &path->data[i];
        switch (d->header.type) {
        case CAIRO_PATH_MOVE_TO:
            px = sx = d[1].point.x;
            py = sy = d[1].point.y;
            points.clear();
            points.emplace_back(px, py);
            break;
        case CAIRO_PATH_LINE_TO: points.emplace_back(d[1].point.x, d[1].point.y); break;
        // Closing adds the edge back to the start of the subpath, so a frame gets marks on its
        // last side too.
        case CAIRO_PATH_CLOSE_PATH: points.emplace_back(sx, sy); break;
        default: break;
        }
        if (points.size() >= 2) {
            const auto [ax, ay] = points[points.size() - 2];
            const auto [bx, by] = points.back();
            const double len = std::hypot(bx - ax, by - ay);
            const double angle = std::atan2(by - ay, bx - ax);
            // The distance left over from the previous segment comes first, which keeps the
            // spacing even around corners. With step 3 and a segment of 10, marks fall at 0, 3, 6
            // and 9, t ends at 12, and the next segment starts 2 in. A segment of zero length runs
            // no iteration, so nothing is divided by zero, and the carry passes through unchanged.
            double t = carry;
            while (t < len) {
                mark(ax + (bx - ax) * t / len, ay + (by - ay) * t / len, angle);
                t += step;
            }
            carry = t - len;
        }
    }
    (void)px;
    (void)py;
    cairo_path_destroy(path);
}

}  // namespace

// Lays wavy translucent lines and, on long pieces, a few knots over whatever is already there. It
// sets no clip and strokes may stray past the rectangle, so a caller that needs a clean edge must
// clip first, as PaintWoodBoard and the ship's hull do. The order of the random draws is part of
// the result: adding or moving one changes everything drawn after it.
void PaintWoodGrain(cairo_t* cr, double x, double y, double w, double h, Rgb base, uint32_t seed, bool vertical)
{
    MenuRandom rnd(seed);
    const Rgb dark = Darker(base, 0.45);
    const Rgb light = Lighter(base, 0.25);
    const double across = vertical ? w : h;
    const double along = vertical ? h : w;
    // About one line per 3.5 units of width, with at least three on narrow strips; 150 across
    // gives 42 lines.
    const int lines = std::max(3, static_cast<int>(across / 3.5));
    cairo_save(cr);
    cairo_translate(cr, x, y);
    if (vertical) {
        // After this shift and quarter turn, local x runs down the piece and local y runs from its
        // right edge to the left. The rest of the method can then draw along x in both cases.
        cairo_translate(cr, w, 0);
        cairo_rotate(cr, M_PI / 2);
    }
    for (int i = 0; i < lines; ++i) {
        const double y0 = rnd.Range(0, across);
        const double amp = rnd.Range(0.4, 2.2);
        const double freq = rnd.Range(0.01, 0.05);
        const double phase = rnd.Range(0, 6.28);
        cairo_move_to(cr, -2, y0 + amp * std::sin(phase));
        for (double t = 0; t <= along + 4; t += 6)
            cairo_line_to(cr, t, y0 + amp * std::sin(t * freq + phase) + 0.6 * std::sin(t * 0.13 + phase * 2));
        const bool bright = rnd.Unit() < 0.3;
        SetSource(cr, bright ? light : dark, bright ? rnd.Range(0.10, 0.22) : rnd.Range(0.12, 0.32));
        cairo_set_line_width(cr, rnd.Range(0.6, 1.6));
        cairo_stroke(cr);
    }
    // A knot or two on longer boards.
    const int knots = static_cast<int>(along / 280);
    for (int k = 0; k < knots; ++k) {
        const double kx = rnd.Range(20, along - 20);
        const double ky = rnd.Range(across * 0.25, across * 0.75);
        const double r = rnd.Range(2.5, 4.5);
        // Rings go from the outside in, with radii of 1.5, 1 and 0.5 times r and opacities of
        // 0.18, 0.28 and 0.38, so the knot darkens towards its middle.
        for (int ring = 3; ring >= 1; --ring) {
            cairo_save(cr);
            cairo_translate(cr, kx, ky);
            cairo_scale(cr, 2.2, 1.0);
            cairo_arc(cr, 0, 0, r * ring / 2.0, 0, 2 * M_PI);
            // The path keeps its stretched shape after the restore, but the stroke that follows
            // uses the unscaled pen. Stroking before the restore would make the ring 2.2 times
            // thicker at its left and right ends.
            cairo_restore(cr);
            SetSource(cr, dark, 0.18 + 0.1 * (3 - ring));
            cairo_set_line_width(cr, 0.9);
            cairo_stroke(cr);
        }
    }
    cairo_restore(cr);
}

// Builds the board in layers: a filled gradient, grain clipped to the rounded shape, edge
// lighting, then two outlines. The path is preserved through the fill so that the same shape can
// become the clip.
void PaintWoodBoard(cairo_t* cr, double x, double y, double w, double h, double radius, Rgb base, uint32_t seed)
{
    cairo_save(cr);
    RoundedRect(cr, x, y, w, h, radius);
    LinearV(cr, y, y + h, Lighter(base, 0.18), Darker(base, 0.22));
    cairo_fill_preserve(cr);
    cairo_clip(cr);
    PaintWoodGrain(cr, x, y, w, h, base, seed);
    // Light along the top edge, shade along the bottom.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.28);
    // Both edge bands are 6 units deep, expressed as a share of the height: at h = 150 the light
    // ends at 0.04 and the shade begins at 0.96. The limits of 0.45 and 0.55 keep the stops in
    // order on boards too low to hold two such bands.
    cairo_pattern_add_color_stop_rgba(g, std::min(0.45, 6.0 / h), 1, 1, 1, 0.0);
    cairo_pattern_add_color_stop_rgba(g, std::max(0.55, 1 - 6.0 / h), 0, 0, 0, 0.0);
    cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, 0.25);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    // The outlines must not be cut by the board's own clip. This lifts a clip set by the caller as
    // well, until cairo_restore at the end brings that one back.
    cairo_reset_clip(cr);
    RoundedRect(cr, x + 2, y + 2, w - 4, h - 4, std::max(1.0, radius - 2));
    SetSource(cr, Lighter(base, 0.4), 0.35);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    RoundedRect(cr, x + 0.75, y + 0.75, w - 1.5, h - 1.5, radius);
    SetSource(cr, Darker(base, 0.5));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Fills the sheet with a gradient that is brightest a little up and left of the centre, then
// scatters stains and fibres inside the rounded shape. The seed fixes their places and sizes,
// while their number follows from the area.
void PaintParchment(cairo_t* cr, double x, double y, double w, double h, double radius, uint32_t seed)
{
    cairo_save(cr);
    RoundedRect(cr, x, y, w, h, radius);
    cairo_pattern_t* g = cairo_pattern_create_radial(x + w * 0.42, y + h * 0.38, std::min(w, h) * 0.1, x + w / 2,
                                                     y + h / 2, std::max(w, h) * 0.72);
    const Rgb c = Palette::kParchment;
    const Rgb e = Palette::kParchmentEdge;
    cairo_pattern_add_color_stop_rgb(g, 0, Lighter(c, 0.3).r, Lighter(c, 0.3).g, Lighter(c, 0.3).b);
    cairo_pattern_add_color_stop_rgb(g, 0.6, c.r, c.g, c.b);
    cairo_pattern_add_color_stop_rgb(g, 1, e.r, e.g, e.b);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_clip(cr);
    MenuRandom rnd(seed);
    // Three stains plus one per 9000 square units, so a sheet of 300 by 300 gets 13. The fibres
    // below follow the same idea without a minimum: that sheet gets 75, and a very small one gets
    // none.
    const int stains = static_cast<int>(w * h / 9000) + 3;
    for (int i = 0; i < stains; ++i) {
        const double sx = rnd.Range(x, x + w);
        const double sy = rnd.Range(y, y + h);
        const double r = rnd.Range(8, 40);
        // The stain fades to zero opacity exactly at the radius of the arc that is filled, so no
        // rim shows.
        cairo_pattern_t* s = cairo_pattern_create_radial(sx, sy, 0, sx, sy, r);
        cairo_pattern_add_color_stop_rgba(s, 0, e.r, e.g * 0.95, e.b * 0.85, rnd.Range(0.06, 0.14));
        cairo_pattern_add_color_stop_rgba(s, 1, e.r, e.g, e.b, 0);
        cairo_set_source(cr, s);
        cairo_arc(cr, sx, sy, r, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_pattern_destroy(s);
    }
    // Fine fibres.
    for (int i = 0; i < static_cast<int>(w * h / 1200); ++i) {
        const double fx = rnd.Range(x, x + w);
        const double fy = rnd.Range(y, y + h);
        const double a = rnd.Range(-0.4, 0.4);
        const double l = rnd.Range(3, 9);
        cairo_move_to(cr, fx, fy);
        cairo_line_to(cr, fx + l * std::cos(a), fy + l * std::sin(a));
        SetSource(cr, Darker(e, 0.2), 0.12);
        cairo_set_line_width(cr, 0.6);
        cairo_stroke(cr);
    }
    cairo_reset_clip(cr);
    RoundedRect(cr, x + 0.75, y + 0.75, w - 1.5, h - 1.5, radius);
    SetSource(cr, Darker(e, 0.35));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_restore(cr);
}

namespace {

void RopeAlongCurrentPath(cairo_t* cr, double thickness)
{
    const Rgb rope = Palette::kRope;
    // The second stroke below empties the path, so a copy is kept to lay the twists along the same
    // line.
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    SetSource(cr, Darker(rope, 0.55));
    cairo_set_line_width(cr, thickness + 2);
    cairo_stroke_preserve(cr);
    SetSource(cr, rope);
    cairo_set_line_width(cr, thickness);
    cairo_stroke(cr);
    // The twists: short diagonal strokes across the rope.
    cairo_append_path(cr, path);
    const double t = thickness;
    // Twists sit 0.75 of the thickness apart but no closer than 2.5 units: a rope of 5 gets one
    // every 3.75. Each is turned 0.9 radians from the rope's direction and reaches 0.55 of the
    // thickness to both sides, followed by a shorter light stroke shifted one unit right.
    AlongPath(cr, std::max(2.5, t * 0.75), [&](double x, double y, double angle) {
        const double a = angle + 0.9;
        const double dx = std::cos(a) * t * 0.55;
        const double dy = std::sin(a) * t * 0.55;
        cairo_move_to(cr, x - dx, y - dy);
        cairo_line_to(cr, x + dx, y + dy);
        SetSource(cr, Darker(rope, 0.45), 0.75);
        cairo_set_line_width(cr, std::max(0.8, t * 0.16));
        cairo_stroke(cr);
        cairo_move_to(cr, x - dx * 0.5 + 1, y - dy * 0.5);
        cairo_line_to(cr, x + dx * 0.1 + 1, y + dy * 0.1);
        SetSource(cr, Lighter(rope, 0.5), 0.6);
        cairo_set_line_width(cr, std::max(0.6, t * 0.12));
        cairo_stroke(cr);
    });
    cairo_path_destroy(path);
}

}  // namespace

void PaintRope(cairo_t* cr, double x0, double y0, double x1, double y1, double thickness)
{
    cairo_save(cr);
    // Saving the context does not save the path, so leftovers from earlier drawing are dropped
    // here; otherwise they would turn into rope too.
    cairo_new_path(cr);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    RopeAlongCurrentPath(cr, thickness);
    cairo_restore(cr);
}

void PaintRopeFrame(cairo_t* cr, double x, double y, double w, double h, double radius, double thickness)
{
    cairo_save(cr);
    cairo_new_path(cr);
    RoundedRect(cr, x, y, w, h, radius);
    RopeAlongCurrentPath(cr, thickness);
    cairo_restore(cr);
}

// The arc is added to the current path as it stands. If a current point were left over, cairo
// would join it to the circle with a straight line.
void PaintNail(cairo_t* cr, double x, double y, double r)
{
    const Ramp brass = MakeRamp(FromHex(0xC9A13B));
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    PaintBody(cr, brass, x, y, r, 0.8);
    PaintHighlight(cr, x - r * 0.35, y - r * 0.35, r * 0.55, 0.8);
}

// Only builds the outline and leaves painting to the caller. Corners alternate between the outer
// and inner radius, starting with an outer one straight up when turn is 0. Five points give ten
// corners 36 degrees apart. With zero points no corner is added.
void StarPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double turn)
{
    for (int i = 0; i < points * 2; ++i) {
        const double a = -M_PI / 2 + turn + i * M_PI / points;
        const double r = i % 2 ? inner : outer;
        if (i == 0)
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

namespace {

// DejaVu Sans Bold straight from its file through FreeType, so no font lookup runs.
// The face lives for the whole run.
cairo_font_face_t* TitleFace()
{
    struct Holder {
        FT_Library library = nullptr;
        FT_Face face = nullptr;
        cairo_font_face_t* cairoFace = nullptr;
    };
    // The initialiser runs once, on first use, and later calls return the same face. If it throws,
    // the static stays uninitialised and the next call tries again. The holder is deliberately
    // kept alive because the cairo face refers to the FreeType face without owning it.
    static Holder* holder = [] {
        auto* h = new Holder;
        static const char* const kPaths[] = {
            "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
            "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf",
            "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf",
        };
        if (FT_Init_FreeType(&h->library) != 0)
            throw BuildError("menus: FreeType does not start");
        // The first path that opens wins, since the check on h->face skips the remaining ones. A
        // failed attempt resets the pointer so that the next path is tried.
        for (const char* path : kPaths)
            if (!h->face && FT_New_Face(h->library, path, 0, &h->face) != 0)
                h->face = nullptr;
        if (!h->face)
            throw BuildError("menus: DejaVu Sans Bold not found");
        h->cairoFace = cairo_ft_font_face_create_for_ft_face(h->face, 0);
        return h;
    }();
    return holder->cairoFace;
}

}  // namespace

// The face and size stay set on the context after the call, so wrap it in save and restore if
// later text should look different.
void SetTitleFont(cairo_t* cr, double size)
{
    cairo_set_font_face(cr, TitleFace());
    cairo_set_font_size(cr, size);
}

// Draws one line of text in three passes over the same outlines: an offset shadow, an outlined
// gradient face and a highlight. The text path is rebuilt for each pass because the fill or clip
// before it has used it up.
void PaintTitleText(cairo_t* cr, const std::string& text, double cx, double baseline, double size, Rgb top, Rgb bottom,
                    Rgb outline)
{
    cairo_save(cr);
    SetTitleFont(cr, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    // Centres the visible ink rather than the advance width. With cx = 180, a width of 100 and a
    // bearing of 3, x becomes 127, so the ink runs from 130 to 230.
    const double x = cx - ext.width / 2 - ext.x_bearing;
    // Shadow.
    cairo_move_to(cr, x + 2, baseline + 2.5);
    cairo_text_path(cr, text.c_str());
    cairo_set_source_rgba(cr, 0.1, 0.05, 0.0, 0.35);
    cairo_set_line_width(cr, size * 0.14);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    // Outline, then the gradient face.
    cairo_move_to(cr, x, baseline);
    cairo_text_path(cr, text.c_str());
    SetSource(cr, outline);
    cairo_set_line_width(cr, size * 0.14);
    // The stroke is centred on the letter edge and the fill then covers its inner half. At size 54
    // the line is 7.56 wide and about 3.78 of it stays visible outside. Filling first would let
    // the outline eat into the letters.
    cairo_stroke_preserve(cr);
    // The bearing is negative for ink above the baseline, so the gradient spans from the top of
    // the ink to the baseline. Parts that hang below it take the bottom colour.
    LinearV(cr, baseline + ext.y_bearing, baseline, top, bottom);
    cairo_fill(cr);
    // A thin highlight on the upper half.
    cairo_move_to(cr, x, baseline);
    cairo_text_path(cr, text.c_str());
    cairo_clip(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, baseline + ext.y_bearing, 0, baseline);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.55);
    cairo_pattern_add_color_stop_rgba(g, 0.45, 1, 1, 1, 0.0);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
}

// Paints the same face once per look and sets the results side by side in one image, in the order
// of the looks list. The callback receives the look and may draw it differently; the shift and
// tints here are added on top.
void SaveLooks(DataSet& set, const std::string& section, const std::string& folder, const BankEntry& entry, int w,
               int h, const std::vector<Look>& looks, const FaceFn& face)
{
    Canvas strip(w * static_cast<int>(looks.size()), h);
    cairo_t* cr = strip.cr();
    for (size_t i = 0; i < looks.size(); ++i) {
        const Look look = looks[i];
        // A canvas per look lets the finished drawing serve as a mask below, so tints follow its
        // alpha instead of filling the whole rectangle.
        Canvas cell(w, h);
        face(cell.cr(), w, h, look);
        cairo_surface_flush(cell.surface());
        const double ox = static_cast<double>(i) * w;
        // A pressed face moves down by one pixel. The clip to its cell then cuts off the lowest
        // row instead of letting it run out, and the masks use the same offset so that the tint
        // stays aligned.
        const double oy = look == Look::Pressed ? 1 : 0;
        cairo_save(cr);
        cairo_rectangle(cr, ox, 0, w, h);
        cairo_clip(cr);
        cairo_set_source_surface(cr, cell.surface(), ox, oy);
        cairo_paint(cr);
        switch (look) {
        case Look::Hover:
            cairo_set_source_rgba(cr, 1, 1, 1, 0.14);
            cairo_mask_surface(cr, cell.surface(), ox, oy);
            break;
        case Look::Pressed:
            cairo_set_source_rgba(cr, 0.1, 0.05, 0, 0.14);
            cairo_mask_surface(cr, cell.surface(), ox, oy);
            break;
        case Look::Disabled:
            // A grey source has no saturation, so this operator drains the colour beneath it and
            // keeps the brightness. The normal operator must return before the grey veil is added,
            // or the veil would not dull the picture.
            cairo_set_operator(cr, CAIRO_OPERATOR_HSL_SATURATION);
            cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
            cairo_mask_surface(cr, cell.surface(), ox, oy);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            cairo_set_source_rgba(cr, 0.2, 0.2, 0.2, 0.25);
            cairo_mask_surface(cr, cell.surface(), ox, oy);
            break;
        default: break;
        }
        cairo_restore(cr);
    }
    strip.Save(set, section, folder, entry);
}

// Covers only the area from the top down to the horizon; what lies below is left untouched.
void PaintSky(cairo_t* cr, double w, double horizon, Rgb top, Rgb bottom)
{
    cairo_rectangle(cr, 0, 0, w, horizon);
    LinearV(cr, 0, horizon, top, bottom);
    cairo_fill(cr);
}

void PaintSun(cairo_t* cr, double x, double y, double r)
{
    // The glow reaches five radii out and goes first, so the crisp disc lies on top of it.
    PaintGlow(cr, x, y, r * 5, FromHex(0xFFF2B0), 0.45);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    cairo_pattern_t* g = cairo_pattern_create_radial(x - r * 0.3, y - r * 0.3, 0, x, y, r);
    cairo_pattern_add_color_stop_rgb(g, 0, 1, 1, 0.93);
    cairo_pattern_add_color_stop_rgb(g, 1, 1, 0.9, 0.55);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// Joins several circles and a rounded bar into one shape, fills it in a single pass, then adds a
// highlight inside it. Filling once matters when alpha is below 1, as separate fills would show
// darker overlaps.
void PaintCloud(cairo_t* cr, double x, double y, double w, double h, uint32_t seed, double alpha)
{
    MenuRandom rnd(seed);
    cairo_save(cr);
    cairo_new_path(cr);
    // A flat base and round puffs above it.
    const int puffs = 4 + static_cast<int>(rnd.Next() % 3);
    const double baseY = y + h * 0.78;
    for (int i = 0; i < puffs; ++i) {
        const double t = (i + 0.5) / puffs;
        const double px = x + w * (0.12 + 0.76 * t);
        // Puffs are largest in the middle. With four of them, the outer ones have t = 0.125, edge
        // 0.4375 and a radius near 0.33 h, the inner ones edge 0.8125 and about 0.43 h, before the
        // random factor.
        const double edge = 1 - std::abs(t - 0.5) * 1.5;
        const double r = h * (0.22 + 0.26 * edge) * rnd.Range(0.85, 1.1);
        // Without a new subpath, cairo would draw a line from the end of the previous circle to
        // the start of this one.
        cairo_new_sub_path(cr);
        cairo_arc(cr, px, baseY - r * 0.55, r, 0, 2 * M_PI);
    }
    cairo_new_sub_path(cr);
    RoundedRect(cr, x + w * 0.06, baseY - h * 0.22, w * 0.88, h * 0.22, h * 0.11);
    cairo_path_t* shape = cairo_copy_path(cr);
    // Shadowed underside, then a lit top.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgba(g, 0.0, 1, 1, 1, alpha);
    cairo_pattern_add_color_stop_rgba(g, 0.55, 0.97, 0.98, 1, alpha);
    cairo_pattern_add_color_stop_rgba(g, 1.0, 0.74, 0.83, 0.93, alpha);
    cairo_set_source(cr, g);
    // The winding rule fills the union of the overlapping circles; the even-odd rule would punch
    // holes where two of them meet. It also governs the clip below.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_append_path(cr, shape);
    cairo_clip(cr);
    PaintHighlight(cr, x + w * 0.35, y + h * 0.25, h * 0.5, 0.5 * alpha);
    cairo_path_destroy(shape);
    cairo_restore(cr);
}

// Draws in fixed coordinates, roughly 300 units wide with the hull ending at y = 300, so the
// caller places and sizes the ship through the context's transform. The bow points right. The seed
// affects nothing but the grain of the hull.
void PaintShip(cairo_t* cr, uint32_t seed)
{
    MenuRandom rnd(seed);
    const Rgb hull = FromHex(0x7A4320);
    const Rgb sail = FromHex(0xF7EEDC);
    cairo_save(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);

    const double mastX[3] = {92, 160, 222};
    const double mastTop[3] = {52, 22, 70};
    const double deck = 214;

    // Rigging behind the sails.
    SetSource(cr, FromHex(0x4A3222), 0.7);
    cairo_set_line_width(cr, 0.9);
    for (int m = 0; m < 3; ++m) {
        cairo_move_to(cr, mastX[m], mastTop[m]);
        cairo_line_to(cr, m == 0 ? 22 : mastX[m - 1] + 8, deck - 6);
        cairo_move_to(cr, mastX[m], mastTop[m]);
        cairo_line_to(cr, m == 2 ? 296 : mastX[m + 1] - 8, m == 2 ? 196 : deck - 6);
    }
    // The ropes are collected in one path and stroked together, so their crossings do not get
    // darker despite the partial opacity.
    cairo_stroke(cr);

    // Masts.
    for (int m = 0; m < 3; ++m) {
        cairo_rectangle(cr, mastX[m] - 3, mastTop[m], 6, deck - mastTop[m]);
        LinearV(cr, mastTop[m], deck, FromHex(0x9B6433), FromHex(0x6A3C1C));
        cairo_fill_preserve(cr);
        SetSource(cr, FromHex(0x3E2210));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    // Bowsprit.
    cairo_move_to(cr, 262, 206);
    cairo_line_to(cr, 298, 186);
    SetSource(cr, FromHex(0x5E3519));
    cairo_set_line_width(cr, 4.5);
    cairo_stroke(cr);

    // Sails: two billowing squares per mast, the lower one wider.
    for (int m = 0; m < 3; ++m) {
        const double top = mastTop[m] + 12;
        // The two sails share the space between 12 below the mast top and 26 above the deck. On
        // the middle mast that is 154 high from y = 34: the sails start at 34 and 111, and each is
        // 0.46 of the span tall, leaving a gap of about 6 under the upper one.
        const double span = deck - 26 - top;
        for (int s = 0; s < 2; ++s) {
            const double half = (s == 0 ? 26 : 34) * (m == 1 ? 1.1 : 0.95);
            const double y0 = top + s * span * 0.5;
            const double y1 = y0 + span * 0.46;
            const double cx = mastX[m];
            // Yard.
            cairo_move_to(cr, cx - half - 4, y0);
            cairo_line_to(cr, cx + half + 4, y0);
            SetSource(cr, FromHex(0x5E3519));
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
            cairo_move_to(cr, cx - half, y0 + 1);
            cairo_line_to(cr, cx + half, y0 + 1);
            cairo_curve_to(cr, cx + half + 7, y0 + (y1 - y0) * 0.4, cx + half + 7, y1 - 6, cx + half - 2, y1);
            cairo_curve_to(cr, cx + half * 0.4, y1 + 6, cx - half * 0.4, y1 + 6, cx - half + 2, y1);
            cairo_curve_to(cr, cx - half - 7, y1 - 6, cx - half - 7, y0 + (y1 - y0) * 0.4, cx - half, y0 + 1);
            cairo_close_path(cr);
            cairo_pattern_t* g = cairo_pattern_create_linear(cx - half, y0, cx + half, y1);
            cairo_pattern_add_color_stop_rgb(g, 0, 1, 1, 1);
            cairo_pattern_add_color_stop_rgb(g, 0.5, sail.r, sail.g, sail.b);
            cairo_pattern_add_color_stop_rgb(g, 1, 0.82, 0.76, 0.66);
            cairo_set_source(cr, g);
            cairo_fill_preserve(cr);
            cairo_pattern_destroy(g);
            SetSource(cr, FromHex(0x8C7A5E));
            cairo_set_line_width(cr, 1.3);
            cairo_stroke(cr);
            // Seams.
            for (int k = 1; k < 3; ++k) {
                const double sx = cx - half + 2 * half * k / 3;
                cairo_move_to(cr, sx, y0 + 3);
                cairo_curve_to(cr, sx + 2, y0 + (y1 - y0) * 0.5, sx + 2, y1 - 4, sx, y1 + 3);
            }
            SetSource(cr, FromHex(0xB9AA8E), 0.7);
            cairo_set_line_width(cr, 0.8);
            cairo_stroke(cr);
        }
    }
    // Jib sail at the bow.
    cairo_move_to(cr, 232, 86);
    cairo_curve_to(cr, 262, 120, 284, 160, 294, 188);
    cairo_line_to(cr, 236, 196);
    cairo_close_path(cr);
    LinearV(cr, 86, 196, FromHex(0xFFFFFF), FromHex(0xD9CDB8));
    cairo_fill_preserve(cr);
    SetSource(cr, FromHex(0x8C7A5E));
    cairo_set_line_width(cr, 1.3);
    cairo_stroke(cr);

    // Pennants.
    for (int m = 0; m < 3; ++m) {
        const double t = mastTop[m];
        cairo_move_to(cr, mastX[m], t);
        cairo_curve_to(cr, mastX[m] + 10, t - 6, mastX[m] + 18, t + 2, mastX[m] + 28, t - 2);
        cairo_curve_to(cr, mastX[m] + 20, t + 6, mastX[m] + 10, t + 3, mastX[m], t + 10);
        cairo_close_path(cr);
        SetSource(cr, m == 1 ? Palette::kTurquoise : FromHex(0xE8513A));
        cairo_fill_preserve(cr);
        SetSource(cr, FromHex(0x3A2A20));
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
    }

    // Hull.
    auto hullPath = [&] {
        cairo_move_to(cr, 14, 196);
        cairo_line_to(cr, 58, 206);
        cairo_curve_to(cr, 120, deck + 4, 200, deck + 4, 252, 206);
        cairo_line_to(cr, 282, 194);
        cairo_curve_to(cr, 276, 236, 262, 276, 238, 300);
        cairo_line_to(cr, 70, 300);
        cairo_curve_to(cr, 40, 284, 22, 250, 14, 196);
        cairo_close_path(cr);
    };
    hullPath();
    const Ramp hullRamp = MakeRamp(hull);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 196, 0, 300);
    cairo_pattern_add_color_stop_rgb(g, 0, hullRamp.light.r, hullRamp.light.g, hullRamp.light.b);
    cairo_pattern_add_color_stop_rgb(g, 0.5, hullRamp.base.r, hullRamp.base.g, hullRamp.base.b);
    cairo_pattern_add_color_stop_rgb(g, 1, hullRamp.shade.r, hullRamp.shade.g, hullRamp.shade.b);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    // This inner save limits the clip to the hull details. Planks, grain, band and ports can run
    // past the sides here, while the border drawn after the matching restore keeps its full width.
    cairo_save(cr);
    cairo_clip(cr);
    // Planks.
    for (double py = 214; py < 300; py += 9) {
        cairo_move_to(cr, 0, py);
        cairo_curve_to(cr, 100, py + 6, 200, py + 6, 300, py - 6);
    }
    SetSource(cr, hullRamp.outline, 0.35);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // Grain goes on before the band so that the paint covers it. At 280 long, this area gets
    // exactly one knot.
    PaintWoodGrain(cr, 10, 196, 280, 104, hull, rnd.Next());
    // The painted band with gold trim and the gun ports.
    cairo_move_to(cr, 0, 232);
    cairo_curve_to(cr, 100, 240, 200, 240, 300, 222);
    cairo_line_to(cr, 300, 242);
    cairo_curve_to(cr, 200, 260, 100, 260, 0, 252);
    cairo_close_path(cr);
    SetSource(cr, Palette::kTurquoise);
    cairo_fill_preserve(cr);
    SetSource(cr, Palette::kGold);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    for (int p = 0; p < 6; ++p) {
        const double px = 62 + p * 33;
        // The ports follow the curve of the band with a small sine, then rise where the hull
        // sweeps up. Only the last port, at x = 227, lies beyond 200, and it is lifted by 27 *
        // 0.08 = 2.16.
        const double py = 243 + 4 * std::sin(p * 0.5) - (px > 200 ? (px - 200) * 0.08 : 0);
        cairo_arc(cr, px, py, 4.5, 0, 2 * M_PI);
        SetSource(cr, FromHex(0x2A1A10));
        cairo_fill_preserve(cr);
        SetSource(cr, Palette::kGold);
        cairo_set_line_width(cr, 1.4);
        cairo_stroke(cr);
    }
    // The water line darkens the hull's foot.
    cairo_rectangle(cr, 0, 280, 300, 20);
    LinearV(cr, 280, 300, FromHex(0x1A3550), FromHex(0x1A3550), 0.0);
    cairo_pattern_t* foot = cairo_pattern_create_linear(0, 276, 0, 300);
    cairo_pattern_add_color_stop_rgba(foot, 0, 0.05, 0.15, 0.3, 0);
    cairo_pattern_add_color_stop_rgba(foot, 1, 0.05, 0.2, 0.35, 0.55);
    cairo_set_source(cr, foot);
    cairo_fill(cr);
    cairo_pattern_destroy(foot);
    cairo_restore(cr);
    hullPath();
    SetSource(cr, hullRamp.outline);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // Rail.
    cairo_move_to(cr, 14, 190);
    cairo_line_to(cr, 58, 200);
    cairo_curve_to(cr, 120, deck - 2, 200, deck - 2, 252, 200);
    cairo_line_to(cr, 282, 188);
    SetSource(cr, FromHex(0x5E3519));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // Stern lantern.
    PaintGlow(cr, 18, 178, 12, FromHex(0xFFD36B), 0.7);
    cairo_rectangle(cr, 14, 172, 8, 11);
    SetSource(cr, FromHex(0xFFE29A));
    cairo_fill_preserve(cr);
    SetSource(cr, FromHex(0x3A2410));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);

    // Foam and reflection below the water line.
    for (int i = 0; i < 3; ++i) {
        cairo_save(cr);
        cairo_translate(cr, 154, 302 + i * 8);
        // Flattens a circle into a thin ellipse, then drops the scale before stroking so that the
        // line keeps an even width. The rings shrink through radii 120, 98 and 76 and fade from
        // 0.55 to 0.25 as they move down.
        cairo_scale(cr, 1.0, 0.12);
        cairo_arc(cr, 0, 0, 120 - i * 22, 0, 2 * M_PI);
        cairo_restore(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.55 - i * 0.15);
        cairo_set_line_width(cr, 2.0);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

// First walks a bending centre line, then hangs leaflets on it and draws the midrib over their
// roots. The angle is the starting direction in radians, and droop is the total turn over the
// whole length. As y grows downwards, a positive droop bends a frond pointing right towards the
// ground, and one pointing left needs a negative value.
void PaintFrond(cairo_t* cr, double x, double y, double angle, double length, double droop, Rgb colour)
{
    const Ramp ramp = MakeRamp(colour);
    const int steps = 22;
    // There is one more point than there are steps, since both ends are stored. The leaflet loop
    // relies on this when it reads point i + 1.
    std::vector<double> px(steps + 1), py(steps + 1), pa(steps + 1);
    double cx = x, cy = y, a = angle;
    for (int i = 0; i <= steps; ++i) {
        px[i] = cx;
        py[i] = cy;
        pa[i] = a;
        cx += std::cos(a) * length / steps;
        cy += std::sin(a) * length / steps;
        a += droop / steps;
    }
    cairo_save(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_new_path(cr);
    // Leaflets on both sides, longest in the middle of the frond.
    for (int i = 2; i < steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        // The sine peaks at t of about 0.41, and the added 4 keeps the leaflets near the tip from
        // vanishing. For a length of 100 that gives about 40 at i = 9 and about 8 at i = 21.
        const double l = length * 0.36 * std::sin(M_PI * (0.15 + 0.85 * t)) + 4;
        for (int side = -1; side <= 1; side += 2) {
            const double la = pa[i] + side * 0.95 + droop * 0.3;
            const double tipX = px[i] + std::cos(la) * l;
            const double tipY = py[i] + std::sin(la) * l + l * 0.18;
            const double width = std::max(2.5, l * 0.16);
            const double nx = -std::sin(la) * width;
            const double ny = std::cos(la) * width;
            cairo_move_to(cr, px[i] - nx * 0.4, py[i] - ny * 0.4);
            // The second control point equals the end point, which brings the curve into a sharp
            // tip. The return curve ends at the next point of the centre line, so the root of the
            // leaflet spans one step.
            cairo_curve_to(cr, px[i] + (tipX - px[i]) * 0.4 + nx, py[i] + (tipY - py[i]) * 0.4 + ny, tipX, tipY, tipX,
                           tipY);
            cairo_curve_to(cr, tipX, tipY, px[i] + (tipX - px[i]) * 0.4 - nx, py[i] + (tipY - py[i]) * 0.4 - ny,
                           px[i + 1], py[i + 1]);
            cairo_close_path(cr);
        }
    }
    cairo_path_t* leaves = cairo_copy_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_radial(x, y, 0, x, y, length * 1.1);
    cairo_pattern_add_color_stop_rgb(g, 0, ramp.light.r, ramp.light.g, ramp.light.b);
    cairo_pattern_add_color_stop_rgb(g, 0.6, ramp.base.r, ramp.base.g, ramp.base.b);
    cairo_pattern_add_color_stop_rgb(g, 1, ramp.shade.r, ramp.shade.g, ramp.shade.b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_append_path(cr, leaves);
    SetSource(cr, ramp.outline);
    cairo_set_line_width(cr, 1.1);
    cairo_stroke(cr);
    cairo_path_destroy(leaves);
    // The midrib.
    cairo_move_to(cr, px[0], py[0]);
    for (int i = 1; i <= steps; ++i)
        cairo_line_to(cr, px[i], py[i]);
    SetSource(cr, ramp.outline);
    cairo_set_line_width(cr, 3.2);
    cairo_stroke_preserve(cr);
    SetSource(cr, Lighter(colour, 0.35));
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Draws shadow, leaning trunk, bark rings and crown in that order, so the fronds hide the trunk's
// top. The foot must lie below the crown, meaning footY is greater than crownY, because the height
// scales the whole trunk.
void PaintPalmTree(cairo_t* cr, double footX, double footY, double crownX, double crownY, double frondLength)
{
    const double h = footY - crownY;
    // This is the half width at the foot; at the crown it narrows to half of that. A height of 200
    // gives 14, and trunks shorter than about 86 stay at 6.
    const double w = std::max(6.0, h * 0.07);
    PaintShadow(cr, footX + w, footY, w * 3.5, w * 0.8, 0.3);
    cairo_move_to(cr, footX - w, footY);
    cairo_curve_to(cr, footX - w, footY - h * 0.4, crownX - w * 0.9, crownY + h * 0.35, crownX - w * 0.5, crownY);
    cairo_line_to(cr, crownX + w * 0.5, crownY);
    cairo_curve_to(cr, crownX + w * 0.6, crownY + h * 0.35, footX + w, footY - h * 0.4, footX + w, footY);
    cairo_close_path(cr);
    PaintBody(cr, MakeRamp(FromHex(0x9B7147)), (footX + crownX) / 2, (footY + crownY) / 2, h / 2, 1.3);
    for (int k = 1; k < 9; ++k) {
        const double t = k / 9.0;
        // The rings follow the lean with a mix of a square and a straight term, 0.8 and 0.2, which
        // add up to the full offset at t = 1. The shift is therefore small near the foot and grows
        // towards the crown.
        const double x = footX + (crownX - footX) * t * t * 0.8 + (crownX - footX) * 0.2 * t;
        const double y = footY - h * t;
        cairo_move_to(cr, x - w * (1 - 0.4 * t), y);
        cairo_curve_to(cr, x - w * 0.3, y - 3, x + w * 0.3, y - 3, x + w * (1 - 0.4 * t), y);
    }
    SetSource(cr, FromHex(0x5E3F22), 0.6);
    cairo_set_line_width(cr, 1.1);
    cairo_stroke(cr);
    static const double kAngles[] = {M_PI + 0.5, M_PI + 1.25, -1.1, -0.25, 0.45, M_PI - 0.45};
    // The sign of the cosine tells whether a frond points right or left, and the droop is chosen
    // to bend it downwards on either side. Later fronds overlap earlier ones.
    for (double a : kAngles)
        PaintFrond(cr, crownX, crownY, a, frondLength, std::cos(a) > 0 ? 0.8 : -0.8, Palette::kLeaf);
}

// Assembles the sign in fixed coordinates around x = 180, from the hanging ropes forward to the
// corner nails. The constant grain seed gives the same board on each call.
void PaintLogo(cairo_t* cr)
{
    // Ropes from the hook at the top centre, where the sign swings from.
    PaintRope(cr, 180, 4, 62, 74, 5);
    PaintRope(cr, 180, 4, 298, 74, 5);
    PaintNail(cr, 180, 6, 6);
    PaintShadow(cr, 184, 218, 160, 14, 0.25);
    PaintWoodBoard(cr, 18, 62, 324, 150, 16, Palette::kWood, 71);
    PaintRopeFrame(cr, 28, 72, 304, 130, 11, 4);
    // A turquoise wave under the lettering.
    cairo_move_to(cr, 56, 176);
    for (int i = 0; i <= 24; ++i)
        cairo_line_to(cr, 56 + i * 10, 176 + 5 * std::sin(i * 0.9));
    SetSource(cr, Darker(Palette::kTurquoise, 0.4));
    cairo_set_line_width(cr, 6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke_preserve(cr);
    SetSource(cr, Palette::kTurquoise);
    cairo_set_line_width(cr, 3.5);
    cairo_stroke(cr);
    PaintTitleText(cr, "Birds", 180, 136, 54, FromHex(0xFFF3A0), FromHex(0xF08A1C), FromHex(0x5A2A0A));
    PaintTitleText(cr, "of the Bay", 180, 170, 26, FromHex(0xC8FFFA), FromHex(0x18A7B5), FromHex(0x0C3A52));
    PaintNail(cr, 36, 80, 4);
    PaintNail(cr, 324, 80, 4);
    PaintNail(cr, 36, 194, 4);
    PaintNail(cr, 324, 194, 4);
}

}  // namespace Builder
