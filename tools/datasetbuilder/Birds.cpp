// The birds of the common bank: every pose of every colour, the gun parts, the special
// shots, bonus icons and helpers, and the leader. Each animated picture is a table row
// naming a small function that draws one cel from its row number.
#include <cmath>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tools/datasetbuilder/BirdsDraw.h"
#include "tools/datasetbuilder/BirdsKit.h"
#include "tools/datasetbuilder/BirdsMenu.h"
#include "tools/datasetbuilder/Comics.h"
#include "tools/datasetbuilder/Parts.h"

namespace Builder {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr const char* kSection = "game";
constexpr const char* kFolder = "birds";

// A blink on the given rows of a cycle: half shut, shut, half shut.
double Blink(int row, int at)
{
    const int d = row - at;
    if (d == 0 || d == 2)
        return 0.45;
    if (d == 1)
        return 0.0;
    return 1.0;
}

// Chain birds stand with their toes 21 px below the cel centre: the track bed's top.
BirdPose Standing(const Cel& c)
{
    BirdPose p;
    p.colour = c.colour;
    p.size = 0.9;
    p.x = c.width / 2;
    p.y = c.height / 2 + 21 - 19.5 * p.size;
    return p;
}

// Walking in three-quarter view, facing right: one cycle of two steps over 40 path units.
void WalkCel(const Cel& c, double yaw)
{
    BirdPose p = Standing(c);
    const double phase = 2 * kPi * c.t();
    p.yaw = yaw;
    p.step = phase;
    p.stepAmount = 1;
    p.y -= std::abs(std::sin(phase)) * 2.6;
    p.tilt = std::sin(phase) * (std::abs(yaw) > 0.9 ? 0.05 : 0.08) + yaw * 0.06;
    p.wing = 0.12 + 0.1 * std::sin(2 * phase);
    p.squash = 1.0 - 0.03 * std::cos(2 * phase);
    p.eyeOpen = Blink(c.row, 27);
    p.lookX = yaw * 0.6;
    DrawBird(c.cr, p);
}

void DrawWalk(const Cel& c) { WalkCel(c, 0.45); }
void DrawForward(const Cel& c) { WalkCel(c, 1.0); }
void DrawBackward(const Cel& c) { WalkCel(c, -1.0); }

// Turning from the walk's three-quarter view to a profile.
void TurnCel(const Cel& c, double toYaw)
{
    BirdPose p = Standing(c);
    const double u = (c.row + 1.0) / c.rows;
    p.yaw = 0.45 + (toYaw - 0.45) * u;
    p.wing = 0.15 + 0.25 * std::sin(u * kPi);
    p.y -= std::sin(u * kPi) * 1.5;
    p.lookX = p.yaw;
    DrawBird(c.cr, p);
}

void DrawTurnForward(const Cel& c) { TurnCel(c, 1.0); }
void DrawTurnBackward(const Cel& c) { TurnCel(c, -1.0); }

// Sitting down: the body settles and the legs fold away.
void DrawSitDown(const Cel& c)
{
    BirdPose p = Standing(c);
    const double u = (c.row + 1.0) / c.rows;
    p.yaw = 0.45 - 0.3 * u;
    p.squash = 1.0 - 0.08 * u;
    p.sitting = u > 0.6;
    p.y += p.sitting ? 0 : 3 * u;
    p.eyeOpen = 1 - 0.3 * u;
    DrawBird(c.cr, p);
}

// Sitting: breathing, blinking and looking about.
void DrawSitting(const Cel& c)
{
    BirdPose p = Standing(c);
    const double t = c.t();
    p.sitting = true;
    p.squash = 0.92 + 0.025 * std::sin(2 * kPi * t * 2);
    p.yaw = 0.15 + 0.3 * std::sin(2 * kPi * t);
    p.lookX = std::sin(2 * kPi * t);
    p.eyeOpen = std::min(Blink(c.row, 4), Blink(c.row, 14)) * 0.85;
    p.wing = 0.05;
    DrawBird(c.cr, p);
}

// A big yawn: eyes shut, beak wide, wings stretched.
void DrawYawn(const Cel& c)
{
    BirdPose p = Standing(c);
    const double t = c.t();
    const double y = std::sin(kPi * std::min(1.0, t * 1.25));  // 0 -> 1 -> 0, resting at the end
    p.sitting = true;
    p.yaw = 0.1;
    p.squash = 0.92 + 0.08 * y;
    p.beakOpen = y;
    p.eyeOpen = 1 - y;
    p.wing = 0.05 + 0.8 * y * y;
    p.tilt = -0.08 * y;
    DrawBird(c.cr, p);
}

// The rolled-up bird. Row 0 is the gun's and the flight's look, centred; the other rows
// bounce it happily for the results dance.
void DrawRolled(const Cel& c)
{
    const double t = c.t();
    const double floorY = c.height - 6 - 17;
    const double bounce = std::abs(std::cos(2 * kPi * t));
    const double y = c.row == 0 ? c.height / 2 : floorY - (floorY - c.height / 2) * bounce;
    const double spin = c.row == 0 ? 0 : 0.35 * std::sin(2 * kPi * t * 2);
    if (c.row != 0)
        PaintShadow(c.cr, c.width / 2 + 3, c.height - 6, 13 - 4 * bounce, 3, 0.25);
    cairo_save(c.cr);
    const double sq = c.row == 0 ? 1 : 1 - 0.12 * (1 - bounce) * (1 - bounce);
    cairo_translate(c.cr, c.width / 2, y + 17 * (1 - sq));
    cairo_scale(c.cr, 1 / std::sqrt(sq), sq);
    DrawBirdBall(c.cr, c.colour, 0, 0, 17, spin, c.row != 0, c.row == 0 ? 0 : 0.5 + 0.5 * std::sin(2 * kPi * t * 4));
    cairo_restore(c.cr);
}

// Cheering: wings flapping above the head, hopping on the spot.
void DrawJoy(const Cel& c)
{
    BirdPose p;
    p.colour = c.colour;
    p.size = 0.95;
    const double t = c.t();
    const double hop = std::abs(std::sin(2 * kPi * t * 2));
    p.x = c.width / 2;
    p.y = c.height - 6 - 19.5 * p.size - hop * 6;
    p.yaw = 0.25 * std::sin(2 * kPi * t);
    p.wing = 1.0 + 0.5 * std::sin(2 * kPi * t * 4);
    p.happyEyes = true;
    p.beakOpen = 0.6 + 0.3 * std::sin(2 * kPi * t * 2);
    p.stepAmount = 0;
    p.shadow = false;
    PaintShadow(c.cr, c.width / 2 + 3, c.height - 6, 13 - 3 * hop, 3, 0.28);
    DrawBird(c.cr, p);
}

// Jumping: crouch, leap, stretch at the top, land with a squash.
void DrawJump(const Cel& c)
{
    BirdPose p;
    p.colour = c.colour;
    p.size = 0.95;
    const double t = c.t();
    const double air = std::max(0.0, std::sin(kPi * (t - 0.2) / 0.6));
    const bool flying = t > 0.2 && t < 0.8;
    const double crouch = flying ? 0 : std::sin(kPi * (t < 0.2 ? t / 0.2 : (t - 0.8) / 0.2));
    p.x = c.width / 2;
    p.y = c.height - 6 - 19.5 * p.size - air * 20 + crouch * 3;
    p.squash = flying ? 1.0 + 0.12 * (1 - air) : 1.0 - 0.16 * crouch;
    p.wing = flying ? 0.3 + 1.0 * air : -0.1;
    p.beakOpen = flying ? 0.7 * air : 0;
    p.happyEyes = flying;
    p.shadow = false;
    PaintShadow(c.cr, c.width / 2 + 3, c.height - 6, 13 - 5 * air, 3, 0.28 - 0.1 * air);
    DrawBird(c.cr, p);
}

// The menu's flyers: side on, flying right, one wing beat every 20 px.
void DrawFlyer(const Cel& c)
{
    BirdPose p;
    p.colour = c.colour;
    p.size = 0.78;
    const double phase = 2 * kPi * c.t();
    p.x = c.width / 2 - 1;
    p.y = c.height / 2 + 5 + std::sin(phase) * 1.5;
    p.yaw = 0.9;
    p.flying = true;
    p.shadow = false;
    p.wing = 0.5 + 0.5 * std::cos(phase);
    p.tilt = 0.1 - 0.08 * std::cos(phase);
    p.squash = 0.95;
    DrawBird(c.cr, p);
}

// A small far-away bird diving head first into the scenery, wings swept up in a V. At
// this size the posed bird would blur, so it is drawn from a few bold shapes.
void DrawSmallDiver(const Cel& c)
{
    cairo_t* cr = c.cr;
    const Ramp ramp = BirdRamp(c.colour);
    cairo_save(cr);
    cairo_translate(cr, c.width / 2, c.height / 2);
    cairo_rotate(cr, 0.15);
    for (int pass = 0; pass < 2; ++pass) {
        for (int side = -1; side <= 1; side += 2) {
            cairo_move_to(cr, side * 2.5, -1);
            cairo_curve_to(cr, side * 6, -4, side * 9, -8, side * 11.5, -12.5);
            cairo_curve_to(cr, side * 8, -10, side * 5, -8, side * 1.5, -5);
            cairo_close_path(cr);
        }
        cairo_move_to(cr, -2.5, -8);
        cairo_line_to(cr, 0, -14);
        cairo_line_to(cr, 2.5, -8);
        cairo_close_path(cr);
        EllipsePath(cr, 0, -2, 5.2, 8);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, 6.5, 5, 0, 2 * kPi);
        if (pass == 0) {
            SetSource(cr, ramp.outline);
            cairo_set_line_width(cr, 2.4);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke(cr);
        } else {
            FillLit(cr, ramp, 0, 0, 10);
        }
    }
    cairo_move_to(cr, -2, 10.5);
    cairo_line_to(cr, 0, 15.5);
    cairo_line_to(cr, 2, 10.5);
    cairo_close_path(cr);
    PaintBody(cr, MakeRamp(FromHex(0xFF9F1C)), 0, 12, 3, 0.8);
    SetSource(cr, {1, 1, 1});
    FillEllipse(cr, 2.2, 6, 1.8, 2);
    SetSource(cr, {0.1, 0.08, 0.16});
    FillEllipse(cr, 2.6, 6.6, 1, 1.2);
    cairo_restore(cr);
}

struct BirdSheet {
    const char* suffix;  // the name is "bird<N><suffix>" unless `prefix` says otherwise
    const char* prefix;
    int width;
    int height;
    int rows;
    void (*draw)(const Cel&);
};

// Every picture of one colour. Cel sizes follow how each is drawn: chain poses centred on
// a bird of the 42-px chain, the dancers from their top left along the results frame,
// the flyers centred on their flight line, the small divers unscaled.
const BirdSheet kSheets[] = {
    {"_f", "bird", 52, 44, 20, DrawFlyer},
    {"", "sm_bds_", 34, 34, 1, DrawSmallDiver},
    {"_yawn", "bird", 60, 60, 16, DrawYawn},
    {"_happ_m", "bird", 68, 76, 20, DrawRolled},
    {"_joy", "bird", 68, 76, 20, DrawJoy},
    {"_jump", "bird", 68, 76, 20, DrawJump},
    {"_w", "bird", 56, 60, 40, DrawWalk},
    {"_fw", "bird", 56, 60, 40, DrawForward},
    {"_in_fw", "bird", 56, 60, 6, DrawTurnForward},
    {"_bw", "bird", 56, 60, 40, DrawBackward},
    {"_in_bw", "bird", 56, 60, 6, DrawTurnBackward},
    {"_s", "bird", 56, 60, 20, DrawSitting},
    {"_in_s", "bird", 56, 60, 6, DrawSitDown},
};

// Draws a whole picture: `rows` cels stacked top to bottom.
struct Sheet {
    std::string name;
    int width, height, rows, value;
    int colour;
    void (*draw)(const Cel&);
};

std::unique_ptr<Canvas> Render(const Sheet& s)
{
    auto canvas = std::make_unique<Canvas>(s.width, s.height * s.rows);
    for (int r = 0; r < s.rows; ++r) {
        cairo_t* cr = canvas->cr();
        cairo_save(cr);
        cairo_rectangle(cr, 0, r * s.height, s.width, s.height);
        cairo_clip(cr);
        cairo_translate(cr, 0, r * s.height);
        s.draw(Cel{cr, s.colour, r, s.rows, double(s.width), double(s.height)});
        cairo_restore(cr);
    }
    return canvas;
}

}  // namespace

void BuildBirds(DataSet& set)
{
    std::vector<Sheet> sheets;
    for (int colour = 0; colour < 7; ++colour) {
        for (const BirdSheet& b : kSheets) {
            const std::string name = std::string(b.prefix) + std::to_string(colour) + b.suffix;
            sheets.push_back({name, b.width, b.height, b.rows, 0, colour, b.draw});
        }
    }
    for (const KitSheet& k : KitSheets())
        sheets.push_back({k.name, k.width, k.height, k.rows, k.value, k.colour, k.draw});

    // The story pages go to another section, so they are drawn alongside; within each
    // section the entries keep their table order.
    std::exception_ptr comicsError;
    std::thread comics([&] {
        try {
            BuildComics(set);
        } catch (...) {
            comicsError = std::current_exception();
        }
    });
    try {
        DrawAndSaveInOrder(
            sheets.size(), [&](size_t i) { return Render(sheets[i]); },
            [&](size_t i, Canvas& picture) {
                BankEntry entry;
                entry.name = sheets[i].name;
                entry.rows = sheets[i].rows;
                entry.value = sheets[i].value;
                picture.Save(set, kSection, kFolder, entry);
            });
    } catch (...) {
        comics.join();
        throw;
    }
    comics.join();
    if (comicsError)
        std::rethrow_exception(comicsError);
    BuildMenuBirds(set);
}

}  // namespace Builder
