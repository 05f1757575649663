#pragma once
// Level paths from a small library of curves. A pen draws a dense polyline from
// straight runs, circular arcs, spirals and wiggles; the polyline is then cut into
// points exactly 8 units apart (straight-line distance, which is what the path
// follower interpolates), each with its heading.
#include <cstdint>
#include <vector>

#include "game/core/LevelFile.h"

namespace Builder {

struct Vec2 {
    double x = 0.0;
    double y = 0.0;
};

// Headings are radians in screen coordinates (x right, y down): 0 runs right, pi/2
// runs down. A positive turn bends clockwise on screen.
class PathPen {
public:
    PathPen(Vec2 start, double heading);

    void Line(double length);
    // A circular arc of the given radius turning by `turn` radians.
    void Arc(double radius, double turn);
    // A spiral whose radius of curvature changes evenly from r0 to r1 while the heading
    // turns by `turn`; neighbouring rounds lie 2 pi |r1 - r0| / |turn| apart.
    void Spiral(double r0, double r1, double turn);
    // A run of `length` whose heading swings by up to `swing` radians either side, one
    // full swing per `wavelength` units; the heading at the end is the heading at the
    // start when the length holds whole wavelengths.
    void Wiggle(double length, double swing, double wavelength);

    Vec2 Position() const { return points_.back(); }
    double Heading() const { return heading_; }
    // The tightest radius of curvature drawn so far.
    double TightestRadius() const { return tightest_; }
    const std::vector<Vec2>& Points() const { return points_; }

private:
    void Step(double length, double turn);

    std::vector<Vec2> points_;
    double heading_;
    double tightest_;
};

// A polyline cut into points 8 units apart with headings; the last piece shorter
// than 8 is dropped, so the length is 8 (n - 1).
struct SampledPath {
    std::vector<Lumo::LevelPoint> points;
    std::vector<float> angles;
    float length = 0.0f;
};
SampledPath SampleEvery8(const std::vector<Vec2>& dense);

// The screen the paths are laid out on, and what a path must respect there.
inline constexpr double kScreenW = 800.0;
inline constexpr double kScreenH = 600.0;
// A bird is about 42 units long; a point farther than this outside the screen hides it.
inline constexpr double kBirdReach = 24.0;
// Birds below this line would sit on the gun.
inline constexpr double kGunZoneTop = 490.0;
// Neighbouring rows of one path, and different paths, keep at least this apart.
inline constexpr double kRowClearance = 50.0;

bool OnScreen(const Lumo::LevelPoint& p, double margin);
// The distance of the first point from which the path stays on screen (a bird there
// is wholly visible).
double FirstVisibleDistance(const SampledPath& path);

// The reasons a drawn path is refused; empty when it is fit to play.
const char* CheckPathShape(const SampledPath& path, double tightestRadius);
// Two paths of one level keep clear of each other.
bool PathsKeepApart(const SampledPath& a, const SampledPath& b);

// A small deterministic generator (xorshift), so the set is the same on every run.
class PathRandom {
public:
    explicit PathRandom(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint64_t Next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    // Uniform in [lo, hi).
    double Range(double lo, double hi)
    {
        return lo + (hi - lo) * static_cast<double>(Next() >> 11) / 9007199254740992.0;
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
    bool Coin() { return (Next() >> 33) & 1; }

private:
    uint64_t state_;
};

// The shape families. Each draws one path (or two) from its parameters; the caller
// tries fresh parameters until the shape passes the checks.
enum class PathShape {
    GentleRows,   // three wide rows, well inside the screen: the tutorial's
    Serpentine,   // rows joined by U-bends, S-bends all the way down
    LoopedRows,   // rows with a bulb loop in the middle row
    Spiral,       // a lead-in, then inward rounds ending in the middle
    ZigZag,       // slanted runs joined by wide bends
    WaveRows,     // rows that wiggle, joined by U-bends
    Hook,         // a long sweep round the edges that curls into the middle
    TwinSpirals,  // two paths: a spiral on each side
    TwinRows,     // two paths: two rows each, one above the other
    TwinHooks,    // two paths: mirrored sweeps from the top corners
};

bool IsTwinShape(PathShape shape);

// Draws the shape; `second` is filled for the twin shapes. `tightest` receives the
// tightest radius drawn.
void DrawShape(PathShape shape, PathRandom& random, std::vector<Vec2>& first, std::vector<Vec2>& second,
               double& tightest);

}  // namespace Builder
