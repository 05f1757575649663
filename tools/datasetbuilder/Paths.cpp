/*
 * Draws candidate bird paths as dense polylines, cuts them into evenly spaced points and judges
 * whether the result can be played. DrawShape picks random parameters for one shape family and
 * passes them to a drawing helper, which steers a PathPen and merges the pen's tightest radius
 * into a shared minimum. SampleEvery8 then turns the polyline into a SampledPath, and
 * CheckPathShape needs that path together with the radius, which is recorded only while drawing.
 * Nothing here retries: after a refusal the caller has to draw again.
 */
#include "tools/datasetbuilder/Paths.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Builder {

namespace {

constexpr double kPi = std::numbers::pi;
// The pen's step: fine enough that cutting the polyline into 8-unit chords is exact
// to well below a hundredth of a unit on the tightest bends.
constexpr double kPenStep = 0.5;

double Distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Reflection keeps distances and radii, so a mirrored path needs no new tightest radius; only its
// turning direction flips. A point at x = 220 lands at 580.
std::vector<Vec2> MirrorX(const std::vector<Vec2>& points)
{
    std::vector<Vec2> mirrored = points;
    for (Vec2& p : mirrored)
        p.x = kScreenW - p.x;
    return mirrored;
}

// Extends the polyline backward from its first point, against its first heading, until
// a bird there is well off screen: every path enters from outside.
std::vector<Vec2> WithLeadIn(const std::vector<Vec2>& points)
{
    const Vec2 a = points[0];
    // Reads the first heading across four pen steps, or up to the last point of a shorter
    // polyline. The two points must differ, because len divides below.
    const Vec2 b = points[std::min<size_t>(4, points.size() - 1)];
    const double len = Distance(a, b);
    const double ux = (a.x - b.x) / len;
    const double uy = (a.y - b.y) / len;
    std::vector<Vec2> lead;
    double t = 0.0;
    const double outside = 2.5 * kBirdReach;
    for (;;) {
        const Vec2 p{a.x + ux * t, a.y + uy * t};
        lead.push_back(p);
        // The left, right and top edges end the lead once it is 60 units outside. The bottom edge
        // is not tested: a lead going down runs on to 2000 units, and since it crosses
        // kGunZoneTop, CheckPathShape refuses it.
        if (p.x < -outside || p.x > kScreenW + outside || p.y < -outside || t > 2000.0)
            break;
        t += kPenStep;
    }
    // The lead was built outward from the path, so it is reversed to run toward it. It already
    // ends in points[0] (t = 0), which is why the insertion begins at the second point.
    std::reverse(lead.begin(), lead.end());
    lead.insert(lead.end(), points.begin() + 1, points.end());
    return lead;
}

// Moves the polyline so that its bounding box is centred on (cx, cy).
void CentreOn(std::vector<Vec2>& points, double cx, double cy)
{
    double minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (const Vec2& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const double dx = cx - (minX + maxX) / 2.0;
    const double dy = cy - (minY + maxY) / 2.0;
    for (Vec2& p : points) {
        p.x += dx;
        p.y += dy;
    }
}

// A round spiral, drawn from the origin, turned by `rotation`; its rounds wind inward.
std::vector<Vec2> DrawRoundSpiral(double outer, double inner, double pitch, bool clockwise, double rotation,
                                  double& tightest)
{
    PathPen pen({0.0, 0.0}, rotation);
    // Each full round shrinks the radius by `pitch`, so there are (outer - inner) / pitch rounds.
    // From 190 down to 50 with a pitch of 70 that is two rounds, a turn of 4 pi.
    const double turn = (outer - inner) * 2.0 * kPi / pitch;
    pen.Spiral(outer, inner, clockwise ? turn : -turn);
    tightest = std::min(tightest, pen.TightestRadius());
    return pen.Points();
}

// Rows joined by U-bends. The rows run between `left` and `right` (the bends bulge
// past them by the radius); a row may wiggle; `bulbs` puts a loop into the first and
// last rows; the last row stops at `endAt` of its length.
struct RowsPlan {
    bool fromLeft = true;
    double top = 70.0;
    double gap = 120.0;
    int rows = 3;
    double left = 100.0;
    double right = 700.0;
    double endAt = 0.5;
    double swing = 0.0;
    double wavelength = 200.0;
    bool bulbs = false;
    double bulbRadius = 50.0;
    double bulbAt = 0.35;
};

void DrawRow(PathPen& pen, double length, const RowsPlan& plan, bool bulb, double bulbAt)
{
    if (bulb) {
        // A loop hanging below the row (heading right) or standing above it (heading
        // left): two 135-degree feet and a 270-degree bulb, the neck 1.41 bulb radii wide.
        const double foot = 40.0;
        // Each foot advances 0.707 of its radius along the row and the bulb 1.414 of its own,
        // which gives this sum: a bulb of 50 takes 127.3 units of row. Across the row the loop
        // reaches 1.707 * (foot + bulbRadius), here 153.6.
        const double footWidth = 1.414 * (foot + plan.bulbRadius);
        const double before = std::max(0.0, (length - footWidth) * bulbAt);
        pen.Line(before);
        // The three turns add up to zero, so the pen leaves the loop on the row's own line and
        // heading. The foot radius of 40 is also the smallest bend CheckPathShape accepts.
        pen.Arc(foot, 0.75 * kPi);
        pen.Arc(plan.bulbRadius, -1.5 * kPi);
        pen.Arc(foot, 0.75 * kPi);
        pen.Line(std::max(0.0, length - footWidth - before));
        return;
    }
    if (plan.swing <= 0.0) {
        pen.Line(length);
        return;
    }
    // Whole wavelengths, stretched to fill the row: the heading at both ends is the
    // row's own, so the bends join smoothly.
    double advance = 0.0;  // x advance of one wavelength per unit of wavelength: J0(swing)
    for (int i = 0; i < 64; ++i)
        advance += std::cos(plan.swing * std::sin((i + 0.5) * 2.0 * kPi / 64.0)) / 64.0;
    // For a row of 600 with wavelength 200 and swing 0.45, advance is about 0.95 and 600 / 190
    // rounds to 3 waves. The wavelength becomes 210.5, and the pen runs 631.6 units to get 600
    // across.
    const int waves = std::max(1, static_cast<int>(std::lround(length / (plan.wavelength * advance))));
    const double wavelength = length / (waves * advance);
    pen.Wiggle(wavelength * waves, plan.swing, wavelength);
}

std::vector<Vec2> DrawRows(const RowsPlan& plan, double& tightest)
{
    const double radius = plan.gap / 2.0;
    const double rowLength = plan.right - plan.left;
    const double startX = plan.fromLeft ? -2.5 * kBirdReach : kScreenW + 2.5 * kBirdReach;
    PathPen pen({startX, plan.top}, plan.fromLeft ? 0.0 : kPi);
    const double firstLength = plan.fromLeft ? plan.right - startX : startX - plan.left;
    // Only the run-in to the near end of the first row, 160 units with the default left and right.
    // The loop draws the row itself, so a bulb or a wiggle stays inside it.
    pen.Line(firstLength - rowLength);
    // Heading right, a positive half turn leads down; heading left, a negative one does. Flipping
    // the sign after each bend therefore makes every bend step down by one gap.
    double turn = plan.fromLeft ? kPi : -kPi;
    for (int row = 0; row < plan.rows; ++row) {
        const bool last = row == plan.rows - 1;
        const bool bulb = plan.bulbs && (row == 0 || last);
        if (last)
            DrawRow(pen, rowLength * plan.endAt, plan, bulb, plan.bulbAt);
        else
            DrawRow(pen, rowLength, plan, bulb, plan.bulbAt);
        if (!last) {
            pen.Arc(radius, turn);
            turn = -turn;
        }
    }
    tightest = std::min(tightest, pen.TightestRadius());
    return pen.Points();
}

// A rounded-rectangle spiral winding inward inside the box; it enters along its first
// side from outside the screen and ends after `sides` sides, the last one half run.
struct RectPlan {
    double left = 60.0;
    double top = 60.0;
    double right = 740.0;
    double bottom = 460.0;
    double radius = 55.0;
    double pitch = 70.0;
    int sides = 6;
    bool clockwise = true;
    int firstHeading = 0;  // 0 right, 1 down, 2 left, 3 up
};

std::vector<Vec2> DrawRectSpiral(const RectPlan& plan, double& tightest)
{
    double left = plan.left, top = plan.top, right = plan.right, bottom = plan.bottom;
    const double r = plan.radius;
    const double off = 2.5 * kBirdReach;
    int heading = plan.firstHeading;
    Vec2 start{};
    // The entry runs along the outer side the first heading belongs to.
    const bool cw = plan.clockwise;
    switch (heading) {
    case 0: start = {-off, cw ? top : bottom}; break;
    case 1: start = {cw ? right : left, -off}; break;
    case 2: start = {kScreenW + off, cw ? bottom : top}; break;
    default: start = {cw ? left : right, kScreenH + off}; break;
    }
    PathPen pen(start, heading * kPi / 2.0);
    for (int side = 0; side < plan.sides; ++side) {
        const Vec2 at = pen.Position();
        double run = 0.0;
        switch (heading) {
        // Each run stops one radius short of the side ahead, where the corner arc begins. With the
        // defaults the first run goes from x = -60 to 685, and the arc then ends at x = 740, y =
        // 115.
        case 0: run = right - r - at.x; break;
        case 1: run = bottom - r - at.y; break;
        case 2: run = at.x - (left + r); break;
        default: run = at.y - (top + r); break;
        }
        if (side == plan.sides - 1) {
            pen.Line(std::max(0.0, run / 2.0));
            break;
        }
        pen.Line(std::max(0.0, run));
        pen.Arc(r, cw ? kPi / 2.0 : -kPi / 2.0);
        // The side just run is done: the next round keeps a pitch inside it.
        const bool alongTop = (heading == 0 && cw) || (heading == 2 && !cw);
        const bool alongBottom = (heading == 2 && cw) || (heading == 0 && !cw);
        const bool alongRight = (heading == 1 && cw) || (heading == 3 && !cw);
        if (alongTop)
            top += plan.pitch;
        else if (alongBottom)
            bottom -= plan.pitch;
        else if (alongRight)
            right -= plan.pitch;
        else
            left += plan.pitch;
        heading = (heading + (cw ? 1 : 3)) % 4;
    }
    tightest = std::min(tightest, pen.TightestRadius());
    return pen.Points();
}

// Slanted runs across the screen joined by bends, stepping down.
std::vector<Vec2> DrawZigZag(PathRandom& random, double& tightest)
{
    const bool fromLeft = random.Coin();
    const int legs = 3 + random.Below(2);
    const double slant = legs == 3 ? random.Range(0.08, 0.14) : random.Range(0.04, 0.06);
    const double radius = legs == 3 ? random.Range(48.0, 60.0) : random.Range(46.0, 50.0);
    const double top = random.Range(40.0, 70.0);
    const double span = random.Range(560.0, 640.0);
    const double off = 2.5 * kBirdReach;
    PathPen pen({fromLeft ? -off : kScreenW + off, top}, fromLeft ? slant : kPi - slant);
    // This turn takes a heading of slant to pi - slant, and the opposite turn takes it back, so
    // every leg slopes down by the same angle.
    const double turn = kPi - 2.0 * slant;
    const double margin = (kScreenW - span) / 2.0;
    // Dividing by the cosine turns horizontal distance into length; going left both are negative,
    // so the length stays positive. With a span of 600 and a slant of 0.1, the first leg from the
    // left runs 763.8 units to cover 760.
    pen.Line(((fromLeft ? kScreenW - margin : margin) - pen.Position().x) / std::cos(pen.Heading()));
    double sign = fromLeft ? 1.0 : -1.0;
    for (int leg = 1; leg < legs; ++leg) {
        pen.Arc(radius, sign * turn);
        sign = -sign;
        // With a span of 600, a radius of 50 and a slant of 0.1 this gives about 593. A middle leg
        // runs 92 percent of it, about 546, while the last leg stops near half way so that the
        // path ends well inside the screen.
        const double length = (span - 2.0 * radius * std::sin(turn / 2.0) * std::sin(slant)) / std::cos(slant);
        pen.Line(leg == legs - 1 ? length * random.Range(0.4, 0.6) : length * 0.92);
    }
    tightest = std::min(tightest, pen.TightestRadius());
    return pen.Points();
}

RowsPlan RandomRows(PathRandom& random, int rows, double top, double bottom)
{
    RowsPlan plan;
    plan.fromLeft = random.Coin();
    plan.rows = rows;
    plan.top = top;
    plan.gap = (bottom - top) / (rows - 1);
    const double radius = plan.gap / 2.0;
    // Adding the bend radius to the margin keeps the outermost point of a bend, not the end of the
    // straight row, 30 to 80 units from the screen edge.
    plan.left = random.Range(30.0, 80.0) + radius;
    plan.right = kScreenW - random.Range(30.0, 80.0) - radius;
    plan.endAt = random.Range(0.35, 0.6);
    return plan;
}

}  // namespace

PathPen::PathPen(Vec2 start, double heading) : points_{start}, heading_(heading), tightest_(1e9) {}

// Turns by half before the chord and half after it, so the chord follows the mean heading of its
// piece of arc. A turn of 0.02 from heading 0 is drawn at 0.01 and ends at 0.02; turning all at
// once would tilt the whole arc.
void PathPen::Step(double length, double turn)
{
    heading_ += turn / 2.0;
    const Vec2 at = points_.back();
    points_.push_back({at.x + length * std::cos(heading_), at.y + length * std::sin(heading_)});
    heading_ += turn / 2.0;
}

void PathPen::Line(double length)
{
    // Rounding up keeps each step within kPenStep: 10.2 units become 21 steps of 0.486. A zero or
    // negative length gives no steps, so nothing is divided by zero.
    const int steps = static_cast<int>(std::ceil(length / kPenStep));
    for (int i = 0; i < steps; ++i)
        Step(length / steps, 0.0);
}

void PathPen::Arc(double radius, double turn)
{
    const int steps = static_cast<int>(std::ceil(radius * std::fabs(turn) / kPenStep));
    for (int i = 0; i < steps; ++i)
        Step(radius * std::fabs(turn) / steps, turn / steps);
    tightest_ = std::min(tightest_, radius);
}

void PathPen::Spiral(double r0, double r1, double turn)
{
    const int steps = static_cast<int>(std::ceil(std::max(r0, r1) * std::fabs(turn) / kPenStep));
    const double dTurn = turn / steps;
    for (int i = 0; i < steps; ++i) {
        const double radius = r0 + (r1 - r0) * (i + 0.5) / steps;
        Step(radius * std::fabs(dTurn), dTurn);
    }
    tightest_ = std::min(tightest_, std::min(r0, r1));
}

void PathPen::Wiggle(double length, double swing, double wavelength)
{
    const int steps = static_cast<int>(std::ceil(length / kPenStep));
    const double base = heading_;
    double previous = 0.0;
    for (int i = 0; i < steps; ++i) {
        const double s = length * (i + 1) / steps;
        const double offset = swing * std::sin(2.0 * kPi * s / wavelength);
        Step(length / steps, offset - previous);
        previous = offset;
    }
    heading_ = base + previous;
    // The heading changes fastest where the sine crosses zero, by 2 pi swing / wavelength per
    // unit, and the inverse is the radius there. Wavelength 200 and swing 0.45 give 70.7. Swing
    // must be above zero, which DrawRow checks first.
    tightest_ = std::min(tightest_, wavelength / (2.0 * kPi * swing));
}

SampledPath SampleEvery8(const std::vector<Vec2>& dense)
{
    SampledPath path;
    std::vector<Vec2> cut{dense[0]};
    size_t k = 1;
    while (true) {
        const Vec2 last = cut.back();
        while (k < dense.size() && Distance(dense[k], last) < 8.0)
            ++k;
        if (k >= dense.size())
            break;
        // The point of segment k-1..k at exactly 8 from the last cut (the far root).
        const Vec2 a = dense[k - 1];
        const Vec2 d{dense[k].x - a.x, dense[k].y - a.y};
        const Vec2 f{a.x - last.x, a.y - last.y};
        const double qa = d.x * d.x + d.y * d.y;
        const double qb = 2.0 * (f.x * d.x + f.y * d.y);
        const double qc = f.x * f.x + f.y * f.y - 64.0;
        // Point k-1 lies within 8 of the last cut and point k at 8 or more, so the larger root
        // falls on this segment. From 7.8 away with a straight 0.5 step, t is 0.4 and the cut
        // lands at 8. The max absorbs rounding that would push the root's argument below zero.
        const double t = (-qb + std::sqrt(std::max(0.0, qb * qb - 4.0 * qa * qc))) / (2.0 * qa);
        cut.push_back({a.x + d.x * t, a.y + d.y * t});
    }
    const size_t n = cut.size();
    for (size_t i = 0; i < n; ++i) {
        path.points.push_back({static_cast<float>(cut[i].x), static_cast<float>(cut[i].y)});
        // The heading is taken across both neighbours, and an end point uses the one neighbour it
        // has. A single point gets atan2(0, 0), which is 0.
        const Vec2 from = cut[i == 0 ? 0 : i - 1];
        const Vec2 to = cut[i + 1 < n ? i + 1 : n - 1];
        path.angles.push_back(static_cast<float>(std::atan2(to.y - from.y, to.x - from.x)));
    }
    path.length = 8.0f * static_cast<float>(n - 1);
    return path;
}

// A positive margin shrinks the accepted area and a negative one widens it: 24 accepts x from 24
// to 776, and -24 accepts x from -24 to 824.
bool OnScreen(const Lumo::LevelPoint& p, double margin)
{
    return p.x >= margin && p.x <= kScreenW - margin && p.y >= margin && p.y <= kScreenH - margin;
}

double FirstVisibleDistance(const SampledPath& path)
{
    // Walks back from the end, so a path that leaves the screen again counts only from its last
    // return. If the end itself is off screen, the result is 8 times the point count, past the end
    // of the path.
    size_t first = path.points.size();
    while (first > 0 && OnScreen(path.points[first - 1], kBirdReach))
        --first;
    return 8.0 * static_cast<double>(first);
}

const char* CheckPathShape(const SampledPath& path, double tightestRadius)
{
    const std::vector<Lumo::LevelPoint>& p = path.points;
    if (p.size() < 100)
        return "too short";
    if (tightestRadius < 40.0)
        return "a bend tighter than 40";
    if (OnScreen(p.front(), -kBirdReach))
        return "starts on screen";
    const Lumo::LevelPoint end = p.back();
    if (end.x < 90.0 || end.x > kScreenW - 90.0 || end.y < 80.0 || end.y > 430.0)
        return "ends where the hole would not show";
    const size_t visible = static_cast<size_t>(FirstVisibleDistance(path) / 8.0);
    // 260 / 8 is 32.5, so the path may become visible at point 32 but not at point 33.
    if (visible * 8.0 > 260.0)
        return "enters too late";
    for (const Lumo::LevelPoint& q : p)
        if (q.y > kGunZoneTop)
            return "runs into the gun";
    // Rows of one path keep clear of each other (points closer along the path than a
    // U-bend are neighbours, not rows).
    const double clear2 = kRowClearance * kRowClearance;
    // Twenty points are 160 units of path, more than the 126 of a half circle at the smallest
    // allowed radius of 40. This pass compares pairs of points and costs the most, so it comes
    // after the cheap refusals.
    for (size_t i = 0; i < p.size(); ++i)
        for (size_t j = i + 20; j < p.size(); ++j) {
            const double dx = p[i].x - p[j].x, dy = p[i].y - p[j].y;
            if (dx * dx + dy * dy < clear2)
                return "rows too close";
        }
    return nullptr;
}

bool PathsKeepApart(const SampledPath& a, const SampledPath& b)
{
    const double clear = kRowClearance + 10.0;
    for (const Lumo::LevelPoint& p : a.points)
        for (const Lumo::LevelPoint& q : b.points)
            if (std::hypot(p.x - q.x, p.y - q.y) < clear)
                return false;
    return true;
}

// Has to name the same shapes for which DrawShape fills `second`; a new twin shape belongs in both
// places.
bool IsTwinShape(PathShape shape)
{
    return shape == PathShape::TwinSpirals || shape == PathShape::TwinRows || shape == PathShape::TwinHooks;
}

void DrawShape(PathShape shape, PathRandom& random, std::vector<Vec2>& first, std::vector<Vec2>& second,
               double& tightest)
{
    // The drawing helpers only ever lower this value, so it must start high for each shape.
    // Clearing `second` keeps an earlier twin's path from staying behind in a single shape.
    tightest = 1e9;
    second.clear();
    switch (shape) {
    case PathShape::GentleRows: {
        RowsPlan plan = RandomRows(random, 3, random.Range(110.0, 130.0), random.Range(400.0, 420.0));
        plan.fromLeft = true;
        first = DrawRows(plan, tightest);
        break;
    }
    case PathShape::Serpentine: {
        const int rows = 3 + random.Below(2);
        first = DrawRows(RandomRows(random, rows, random.Range(50.0, 80.0), random.Range(400.0, 440.0)), tightest);
        break;
    }
    case PathShape::WaveRows: {
        RowsPlan plan = RandomRows(random, 3, random.Range(60.0, 80.0), random.Range(410.0, 440.0));
        plan.swing = random.Range(0.35, 0.55);
        plan.wavelength = random.Range(170.0, 230.0);
        first = DrawRows(plan, tightest);
        break;
    }
    case PathShape::LoopedRows: {
        RowsPlan plan = RandomRows(random, 2, random.Range(70.0, 100.0), random.Range(410.0, 440.0));
        plan.fromLeft = true;  // the bulbs hang below the first row and stand on the last
        plan.bulbs = true;
        // The loop's neck is 1.41 radii wide, so even 48 leaves 68 units, above the kRowClearance
        // of 50.
        plan.bulbRadius = random.Range(48.0, 58.0);
        plan.bulbAt = random.Range(0.15, 0.3);
        plan.endAt = random.Range(0.55, 0.75);
        first = DrawRows(plan, tightest);
        // Mirroring the finished path is how it comes to enter from the right. Drawn from the
        // right directly, the first row's loop would stand up toward the top edge.
        if (random.Coin())
            first = MirrorX(first);
        break;
    }
    case PathShape::Spiral: {
        const double outer = random.Range(175.0, 205.0);
        first = DrawRoundSpiral(outer, random.Range(46.0, 60.0), random.Range(58.0, 70.0), random.Coin(),
                                random.Range(0.0, 2.0 * kPi), tightest);
        // Centred before the lead-in is added, because the long lead would stretch the bounding
        // box and shift the spiral.
        CentreOn(first, random.Range(370.0, 430.0), random.Range(235.0, 255.0));
        first = WithLeadIn(first);
        break;
    }
    case PathShape::ZigZag: first = DrawZigZag(random, tightest); break;
    case PathShape::Hook: {
        RectPlan plan;
        plan.left = random.Range(40.0, 80.0);
        plan.right = kScreenW - random.Range(40.0, 80.0);
        plan.top = random.Range(45.0, 70.0);
        plan.bottom = random.Range(455.0, 480.0);
        plan.radius = random.Range(48.0, 70.0);
        plan.pitch = random.Range(66.0, 80.0);
        plan.clockwise = random.Coin();
        // These choices enter along the top side or from above down one flank, which keeps the
        // entry away from the gun zone at the bottom.
        plan.firstHeading = plan.clockwise ? (random.Coin() ? 0 : 1) : (random.Coin() ? 2 : 1);
        plan.sides = 7 + random.Below(2);
        first = DrawRectSpiral(plan, tightest);
        break;
    }
    case PathShape::TwinSpirals: {
        const double outer = random.Range(118.0, 132.0);
        first = DrawRoundSpiral(outer, random.Range(44.0, 50.0), random.Range(56.0, 62.0), random.Coin(),
                                random.Range(0.0, 2.0 * kPi), tightest);
        CentreOn(first, random.Range(205.0, 225.0), random.Range(230.0, 260.0));
        first = WithLeadIn(first);
        second = MirrorX(first);
        break;
    }
    case PathShape::TwinRows: {
        const double top = random.Range(50.0, 70.0);
        const double gap = random.Range(100.0, 120.0);
        RowsPlan upper = RandomRows(random, 2, top, top + gap);
        upper.endAt = random.Range(0.25, 0.4);
        RowsPlan lower = upper;
        lower.fromLeft = !upper.fromLeft;
        lower.top = top + gap + random.Range(110.0, 130.0);
        // Keeps the last row from going below y = 430, the lowest end CheckPathShape accepts. With
        // top 60, gap 110 and 120 between the pairs, the rows lie at 60, 170, 290 and 400.
        lower.gap = std::min(gap, 430.0 - lower.top);
        if (random.Coin()) {
            upper.swing = lower.swing = random.Range(0.3, 0.45);
            upper.wavelength = lower.wavelength = random.Range(180.0, 230.0);
        }
        first = DrawRows(upper, tightest);
        second = DrawRows(lower, tightest);
        break;
    }
    case PathShape::TwinHooks: {
        RectPlan plan;
        plan.left = random.Range(35.0, 60.0);
        // The mirrored path has its inner run at 800 - right. At 365 the two runs are 70 apart; at
        // 372 they are 56 apart, which PathsKeepApart refuses.
        plan.right = random.Range(360.0, 375.0);
        plan.top = random.Range(50.0, 70.0);
        plan.bottom = random.Range(440.0, 470.0);
        plan.radius = random.Range(45.0, 55.0);
        plan.pitch = random.Range(62.0, 70.0);
        plan.clockwise = false;
        plan.firstHeading = 1;
        plan.sides = 6 + random.Below(2);
        first = DrawRectSpiral(plan, tightest);
        second = MirrorX(first);
        break;
    }
    }
}

}  // namespace Builder
