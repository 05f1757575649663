// The three big birds of the main menu's harbour scene and their shadows. They are drawn
// at the size and place the menu shows them, so their faces line up with what the menu
// draws on top: bird 0's pupils are a separate picture placed on fixed eye points, so
// every cel of bird 0 keeps its eye whites exactly there and leaves the pupils out.
#include <cmath>
#include <string>

#include "tools/datasetbuilder/BirdsDraw.h"
#include "tools/datasetbuilder/BirdsMenu.h"

namespace Builder {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr const char* kSection = "game";
constexpr const char* kFolder = "birds";

const Rgb kPupil = {0.10, 0.08, 0.16};
const Rgb kEyeWhite = {1.0, 1.0, 0.98};

// Bird 0's pupil picture. The menu puts its top left half a pupil beyond the eye point,
// so the pupil's centre rests one pupil size beyond it.
constexpr int kPupilSize = 12;
// Bird 0's eye points in its picture (the menu keeps them 50 and 95 px right of the
// bird's left edge and 62 px below its top), and the eye whites' centres that follow.
constexpr double kEye0X[2] = {50 + kPupilSize, 95 + kPupilSize};
constexpr double kEye0Y = 62 + kPupilSize;

Ramp FeatherRamp(int colour)
{
    Ramp r = BirdRamp(colour);
    Ramp f = r;
    f.light = r.base;
    f.base = Mix(r.base, r.shade, 0.5);
    f.shade = Mix(r.shade, r.outline, 0.5);
    return f;
}

Ramp BeakRamp() { return MakeRamp(FromHex(0xFF9F1C)); }

// A feather-like teardrop from its root at (x, y), pointing along `angle`.
void Feather(cairo_t* cr, const Ramp& ramp, double x, double y, double angle, double length, double width,
             double outline)
{
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_move_to(cr, 0, -width * 0.5);
    cairo_curve_to(cr, length * 0.45, -width * 0.75, length * 0.85, -width * 0.35, length, 0);
    cairo_curve_to(cr, length * 0.85, width * 0.35, length * 0.45, width * 0.75, 0, width * 0.5);
    cairo_curve_to(cr, -width * 0.3, width * 0.3, -width * 0.3, -width * 0.3, 0, -width * 0.5);
    cairo_close_path(cr);
    cairo_restore(cr);
    PaintBody(cr, ramp, x + std::cos(angle) * length * 0.3, y + std::sin(angle) * length * 0.3, length * 0.6, outline);
}

// A round cartoon bird seen from the front: a big body sphere that is also its head, a
// crest, a tail tuft, two wings, feet and a face. Everything scales with `r`.
struct BigBird {
    int colour = 0;
    double x = 0, y = 0;                        // centre of the body
    double r = 50;                              // body radius
    double squash = 1;                          // vertical scale of the body, about its bottom
    double wing = 0;                            // 0 folded .. 1 raised; beyond 1 flaps higher
    double wingRoot = 0.82, wingLength = 0.72;  // shoulder from the centre and wing length, times r
    double crestSway = 0;
    double tailSway = 0;
    bool feet = true;
    // Face: eye centres relative to the body centre, eye white radii.
    double eyeX[2] = {-0.33, 0.33};  // times r
    double eyeY = -0.2;              // times r
    double eyeRx = 0.22, eyeRy = 0.26;
    bool pupils = true;
    double lookX = 0, lookY = 0;  // pupils, -1..1 of their travel
    double eyeOpen = 1;
    bool happyEyes = false;
    bool angry = false;
    double beakOpen = 0;
    double faceShift = 0;  // the beak and cheeks slide towards the way the bird looks, times r
};

void DrawEyeWhite(cairo_t* cr, const Ramp& ramp, double ex, double ey, double rx, double ry, double lw)
{
    EllipsePath(cr, ex, ey, rx, ry);
    SetSource(cr, kEyeWhite);
    cairo_fill_preserve(cr);
    SetSource(cr, Mix(ramp.outline, kPupil, 0.5));
    cairo_set_line_width(cr, lw);
    cairo_stroke(cr);
    // A faint shade along the lower rim makes the white round.
    cairo_save(cr);
    EllipsePath(cr, ex, ey, rx, ry);
    cairo_clip(cr);
    cairo_pattern_t* g = cairo_pattern_create_radial(ex - rx * 0.3, ey - ry * 0.4, 0, ex, ey, std::max(rx, ry) * 1.1);
    cairo_pattern_add_color_stop_rgba(g, 0.6, 0.55, 0.6, 0.75, 0);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.55, 0.6, 0.75, 0.35);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
}

void DrawPupil(cairo_t* cr, double px, double py, double radius)
{
    SetSource(cr, kPupil);
    FillEllipse(cr, px, py, radius, radius * 1.08);
    SetSource(cr, {1, 1, 1});
    FillEllipse(cr, px - radius * 0.35, py - radius * 0.4, radius * 0.36, radius * 0.36);
    FillEllipse(cr, px + radius * 0.35, py + radius * 0.38, radius * 0.15, radius * 0.15);
}

void DrawBigBird(cairo_t* cr, const BigBird& b)
{
    const Ramp ramp = BirdRamp(b.colour);
    const Ramp feather = FeatherRamp(b.colour);
    const double r = b.r;
    const double s = r / 17.0;  // line widths and small parts follow the bird's size
    const double ry = r * b.squash;
    const double cy = b.y + r - ry;  // the body squashes about its bottom

    // Tail tuft behind, to the lower left.
    for (int k = -1; k <= 1; ++k)
        Feather(cr, feather, b.x - r * 0.7, cy + ry * 0.45, kPi * 0.92 + k * 0.35 + b.tailSway, r * 0.5, r * 0.28,
                1.2 * s);
    // Crest on top, leaning with the sway.
    for (int k = -1; k <= 1; ++k)
        Feather(cr, feather, b.x + k * r * 0.14, cy - ry + r * 0.12, -kPi / 2 + k * 0.45 + b.crestSway,
                r * (0.5 - std::abs(k) * 0.12), r * 0.26, 1.2 * s);
    // Feet under the body.
    if (b.feet) {
        const Ramp beak = BeakRamp();
        for (int k = -1; k <= 1; k += 2) {
            const double fx = b.x + k * r * 0.36;
            const double fy = b.y + r * 0.98;
            for (int t = -1; t <= 1; ++t) {
                EllipsePath(cr, fx + t * r * 0.1 + k * r * 0.02, fy + r * 0.02, r * 0.1, r * 0.055, t * 0.5);
                PaintBody(cr, beak, fx, fy, r * 0.12, 0.9 * s);
            }
        }
    }
    // Wings on the sides: folded down along the body, raised up and out.
    auto wing = [&](int side) {
        const double a = 1.25 - 2.0 * b.wing;  // angle below the horizontal
        const double angle = side > 0 ? a : kPi - a;
        Feather(cr, feather, b.x + side * r * b.wingRoot, cy + ry * 0.05, angle, r * b.wingLength,
                r * b.wingLength * 0.58, 1.3 * s);
    };
    wing(-1);
    wing(1);

    // The body.
    EllipsePath(cr, b.x, cy, r, ry);
    SetSource(cr, ramp.outline);
    cairo_set_line_width(cr, 2.2 * s);
    cairo_stroke(cr);
    EllipsePath(cr, b.x, cy, r, ry);
    FillLit(cr, ramp, b.x, cy, r);
    {
        cairo_save(cr);
        EllipsePath(cr, b.x, cy, r - 0.5, ry - 0.5);
        cairo_clip(cr);
        const Rgb belly = Mix(ramp.highlight, ramp.light, b.colour == 0 ? 0.0 : 0.35);
        cairo_pattern_t* g = cairo_pattern_create_radial(b.x, cy + ry * 0.5, 1, b.x, cy + ry * 0.55, r * 0.7);
        cairo_pattern_add_color_stop_rgba(g, 0, belly.r, belly.g, belly.b, 0.9);
        cairo_pattern_add_color_stop_rgba(g, 1, belly.r, belly.g, belly.b, 0);
        cairo_set_source(cr, g);
        FillEllipse(cr, b.x, cy + ry * 0.55, r * 0.62, ry * 0.5);
        cairo_pattern_destroy(g);
        cairo_restore(cr);
    }
    PaintHighlight(cr, b.x - r * 0.4, cy - ry * 0.45, r * 0.4, 0.55);

    // Face. The eyes stay where the table puts them whatever the body does.
    const double eyeRx = r * b.eyeRx, eyeRy = r * b.eyeRy;
    const double ey = b.y + r * b.eyeY;
    for (int k = 0; k < 2; ++k) {
        const double ex = b.x + r * b.eyeX[k];
        // A rosy cheek under the eye.
        const double chx = ex + r * b.faceShift * 0.5, chy = ey + eyeRy + r * 0.06;
        cairo_pattern_t* g = cairo_pattern_create_radial(chx, chy, 0, chx, chy, r * 0.14);
        cairo_pattern_add_color_stop_rgba(g, 0, 1.0, 0.45, 0.55, 0.5);
        cairo_pattern_add_color_stop_rgba(g, 1, 1.0, 0.45, 0.55, 0);
        cairo_set_source(cr, g);
        cairo_arc(cr, chx, chy, r * 0.14, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_pattern_destroy(g);

        if (b.happyEyes || b.eyeOpen < 0.12) {
            SetSource(cr, kPupil);
            cairo_set_line_width(cr, 1.2 * s);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            const double bend = b.happyEyes ? -eyeRy * 0.55 : eyeRy * 0.4;
            cairo_move_to(cr, ex - eyeRx * 0.85, ey + eyeRy * 0.15);
            cairo_curve_to(cr, ex - eyeRx * 0.4, ey + bend, ex + eyeRx * 0.4, ey + bend, ex + eyeRx * 0.85,
                           ey + eyeRy * 0.15);
            cairo_stroke(cr);
            continue;
        }
        DrawEyeWhite(cr, ramp, ex, ey, eyeRx, eyeRy, 0.8 * s);
        cairo_save(cr);
        EllipsePath(cr, ex, ey, eyeRx, eyeRy);
        cairo_clip(cr);
        if (b.pupils) {
            const double pr = std::min(eyeRx, eyeRy) * 0.55;
            DrawPupil(cr, ex + b.lookX * (eyeRx - pr - 1), ey + eyeRy * 0.08 + b.lookY * (eyeRy - pr - 1), pr);
        }
        // Lids close from the top; an angry lid slants down towards the beak.
        const double lid = (1 - b.eyeOpen) * 2 * eyeRy;
        if (lid > 0 || b.angry) {
            const double inward = b.eyeX[k] < 0 ? 1 : -1;
            const double top = ey - eyeRy - 1;
            const double outer = top + lid + (b.angry ? eyeRy * 0.35 : 0);
            const double inner = top + lid + (b.angry ? eyeRy * 0.85 : 0);
            cairo_move_to(cr, ex - inward * (eyeRx + 1), top);
            cairo_line_to(cr, ex + inward * (eyeRx + 1), top);
            cairo_line_to(cr, ex + inward * (eyeRx + 1), inner);
            cairo_line_to(cr, ex - inward * (eyeRx + 1), outer);
            cairo_close_path(cr);
            SetSource(cr, ramp.light);
            cairo_fill(cr);
            SetSource(cr, ramp.outline);
            cairo_set_line_width(cr, 0.9 * s);
            cairo_move_to(cr, ex - inward * (eyeRx + 1), outer);
            cairo_line_to(cr, ex + inward * (eyeRx + 1), inner);
            cairo_stroke(cr);
        }
        cairo_restore(cr);
        if (b.angry) {
            // A thick brow above, slanting down towards the beak.
            const double inward = b.eyeX[k] < 0 ? 1 : -1;
            SetSource(cr, kPupil);
            cairo_set_line_width(cr, 2.2 * s);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_move_to(cr, ex - inward * eyeRx * 1.05, ey - eyeRy * 1.15);
            cairo_line_to(cr, ex + inward * eyeRx * 0.9, ey - eyeRy * 0.55);
            cairo_stroke(cr);
        }
    }

    // The beak between and below the eyes.
    {
        const Ramp beak = BeakRamp();
        const double bx = b.x + (r * (b.eyeX[0] + b.eyeX[1]) / 2) + r * b.faceShift;
        const double by = ey + eyeRy * 0.75;
        const double w = r * 0.17, h = r * 0.2;
        if (b.beakOpen > 0) {
            const double drop = b.beakOpen * h * 0.9;
            EllipsePath(cr, bx, by + h * 0.35 + drop * 0.5, w * 0.75, h * 0.25 + drop * 0.5);
            SetSource(cr, {0.62, 0.10, 0.16});
            cairo_fill(cr);
            SetSource(cr, {1.0, 0.45, 0.5});
            FillEllipse(cr, bx, by + h * 0.45 + drop * 0.8, w * 0.4, h * 0.1 + drop * 0.2);
            cairo_move_to(cr, bx - w * 0.7, by + h * 0.3 + drop);
            cairo_curve_to(cr, bx - w * 0.3, by + h * 0.85 + drop, bx + w * 0.3, by + h * 0.85 + drop, bx + w * 0.7,
                           by + h * 0.3 + drop);
            cairo_close_path(cr);
            PaintBody(cr, beak, bx, by + h * 0.5 + drop, w, 0.9 * s);
        }
        cairo_move_to(cr, bx - w, by - h * 0.3);
        cairo_curve_to(cr, bx - w * 0.4, by - h * 0.6, bx + w * 0.4, by - h * 0.6, bx + w, by - h * 0.3);
        cairo_curve_to(cr, bx + w * 0.6, by + h * 0.3, bx + w * 0.2, by + h * 0.7, bx, by + h * 0.75);
        cairo_curve_to(cr, bx - w * 0.2, by + h * 0.7, bx - w * 0.6, by + h * 0.3, bx - w, by - h * 0.3);
        cairo_close_path(cr);
        PaintBody(cr, beak, bx - w * 0.2, by - h * 0.2, w * 1.1, 0.9 * s);
        PaintHighlight(cr, bx - w * 0.35, by - h * 0.25, w * 0.35, 0.7);
    }
}

// ---- bird 0: the big red bird on the sand, left ----

constexpr int kBird0 = 150;

BigBird Bird0()
{
    BigBird b;
    b.colour = 1;
    b.r = 52;
    b.x = (kEye0X[0] + kEye0X[1]) / 2;
    b.y = kBird0 - 8 - b.r * 0.98;
    for (int k = 0; k < 2; ++k)
        b.eyeX[k] = (kEye0X[k] - b.x) / b.r;
    b.eyeY = (kEye0Y - b.y) / b.r;
    b.eyeRx = 14.5 / b.r;
    b.eyeRy = 16.5 / b.r;
    b.pupils = false;
    return b;
}

// Idle: breathing, the crest and tail swaying, a little shrug of the wings.
void Bird0Idle(cairo_t* cr, int row, int rows)
{
    const double t = 2 * kPi * row / rows;
    BigBird b = Bird0();
    b.squash = 1 + 0.025 * std::sin(t);
    b.crestSway = 0.12 * std::sin(t + 0.8);
    b.tailSway = 0.12 * std::sin(t + 1.6);
    b.wing = 0.06 + 0.06 * std::sin(t);
    DrawBigBird(cr, b);
}

void Bird0Angry(cairo_t* cr)
{
    BigBird b = Bird0();
    b.angry = true;
    b.beakOpen = 0.8;
    b.wing = 1.2;  // both wings shaken up high, clear of the picture's edges
    b.squash = 1.04;
    b.crestSway = 0;
    DrawBigBird(cr, b);
}

void Bird0Pupil(cairo_t* cr) { DrawPupil(cr, kPupilSize / 2.0, kPupilSize / 2.0, kPupilSize / 2.0 - 0.5); }

// ---- bird 1: the blue bird at the foot of the gangway, right ----

constexpr int kBird1 = 100;

BigBird Bird1()
{
    BigBird b;
    b.colour = 4;
    b.r = 35;
    b.x = 52;
    b.y = kBird1 - 4 - b.r * 0.98;
    b.eyeRx = 0.25;
    b.eyeRy = 0.29;
    b.eyeX[0] = -0.3;
    b.eyeX[1] = 0.3;
    return b;
}

// Idle, one cel every half second or so: looking ahead, up, ahead, then a contented
// shut-eyed moment.
void Bird1Idle(cairo_t* cr, int row, int)
{
    BigBird b = Bird1();
    const double t = 2 * kPi * row / 4;
    b.squash = 1 + 0.02 * std::sin(t);
    b.crestSway = 0.1 * std::sin(t);
    if (row == 1)
        b.lookY = -0.7;
    if (row == 3)
        b.happyEyes = true;
    DrawBigBird(cr, b);
}

// One look to the side: the eyes and face turn there, hold, and come back.
void Bird1Look(cairo_t* cr, int row, int rows, double side)
{
    BigBird b = Bird1();
    const double u = (row + 0.5) / rows;
    const double amount = std::min(1.0, std::sin(u * kPi) * 1.6);
    b.lookX = side * amount;
    b.faceShift = side * 0.1 * amount;
    for (int k = 0; k < 2; ++k)
        b.eyeX[k] += side * 0.08 * amount;
    b.crestSway = -side * 0.2 * amount;
    b.tailSway = side * 0.15 * amount;
    b.wing = 0.1 * amount;
    b.eyeOpen = row == rows / 2 ? 0.5 : 1.0;
    DrawBigBird(cr, b);
}

void Bird1Left(cairo_t* cr, int row, int rows) { Bird1Look(cr, row, rows, -1); }
void Bird1Right(cairo_t* cr, int row, int rows) { Bird1Look(cr, row, rows, 1); }

// ---- bird 2: the small yellow bird hovering in front of the sign ----

constexpr int kBird2 = 50;

BigBird Bird2()
{
    BigBird b;
    b.colour = 2;
    b.r = 15;
    b.x = 25;
    b.y = 27;
    b.feet = false;
    b.wingRoot = 0.7;
    b.wingLength = 0.9;
    b.eyeRx = 0.26;
    b.eyeRy = 0.3;
    return b;
}

// Hovering: a full wing beat with the body rising on the down stroke.
void Bird2Idle(cairo_t* cr, int row, int rows)
{
    const double t = 2 * kPi * row / rows;
    BigBird b = Bird2();
    b.wing = 0.7 + 0.75 * std::cos(t);
    b.y += 2.0 * std::sin(t);
    b.tailSway = 0.15 * std::sin(t);
    DrawBigBird(cr, b);
}

void Bird2Angry(cairo_t* cr)
{
    BigBird b = Bird2();
    b.wing = 1.5;
    b.angry = true;
    b.beakOpen = 0.8;
    DrawBigBird(cr, b);
}

// ---- shadows ----

void Shadow(cairo_t* cr, double w, double h)
{
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_scale(cr, w / 2 - 1, h / 2 - 1);
    cairo_pattern_t* g = cairo_pattern_create_radial(0.08, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.12, 0.08, 0.04, 0.32);
    cairo_pattern_add_color_stop_rgba(g, 0.6, 0.12, 0.08, 0.04, 0.24);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.12, 0.08, 0.04, 0);
    cairo_set_source(cr, g);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
}

struct MenuPicture {
    const char* name;
    int width, height, rows;
    void (*draw)(cairo_t* cr, int row, int rows, int width, int height);
};

const MenuPicture kPictures[] = {
    {"bird_0_telo", kBird0, kBird0, 8, [](cairo_t* cr, int row, int rows, int, int) { Bird0Idle(cr, row, rows); }},
    {"bird_0_angry", kBird0, kBird0, 1, [](cairo_t* cr, int, int, int, int) { Bird0Angry(cr); }},
    {"bird_0_eye", kPupilSize, kPupilSize, 1, [](cairo_t* cr, int, int, int, int) { Bird0Pupil(cr); }},
    {"bird_ten_0", 130, 30, 1, [](cairo_t* cr, int, int, int w, int h) { Shadow(cr, w, h); }},
    {"bird_1_telo", kBird1, kBird1, 4, [](cairo_t* cr, int row, int rows, int, int) { Bird1Idle(cr, row, rows); }},
    {"bird_1_left", kBird1, kBird1, 10, [](cairo_t* cr, int row, int rows, int, int) { Bird1Left(cr, row, rows); }},
    {"bird_1_right", kBird1, kBird1, 10, [](cairo_t* cr, int row, int rows, int, int) { Bird1Right(cr, row, rows); }},
    {"bird_ten_1", 90, 24, 1, [](cairo_t* cr, int, int, int w, int h) { Shadow(cr, w, h); }},
    {"bird_2_telo", kBird2, kBird2, 8, [](cairo_t* cr, int row, int rows, int, int) { Bird2Idle(cr, row, rows); }},
    {"bird_2_angry", kBird2, kBird2, 1, [](cairo_t* cr, int, int, int, int) { Bird2Angry(cr); }},
};

}  // namespace

void BuildMenuBirds(DataSet& set)
{
    for (const MenuPicture& p : kPictures) {
        Canvas canvas(p.width, p.height * p.rows);
        for (int row = 0; row < p.rows; ++row) {
            cairo_t* cr = canvas.cr();
            cairo_save(cr);
            cairo_rectangle(cr, 0, row * p.height, p.width, p.height);
            cairo_clip(cr);
            cairo_translate(cr, 0, row * p.height);
            p.draw(cr, row, p.rows, p.width, p.height);
            cairo_restore(cr);
        }
        BankEntry entry;
        entry.name = p.name;
        entry.rows = p.rows;
        canvas.Save(set, kSection, kFolder, entry);
    }
}

}  // namespace Builder
