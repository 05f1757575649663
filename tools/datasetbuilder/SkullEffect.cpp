// The skull that flashes above the bonus bar when it fills: a Jolly Roger traced in
// golden sparkles, element after element like a pen stroke, which then drifts and
// rains down. The figure file holds the sparkles' order and places; "spark_sleif" is
// the sparkle they are drawn with.
#include <cmath>
#include <vector>

#include "game/core/EffectFile.h"
#include "tools/datasetbuilder/EffectsParts.h"
#include "tools/datasetbuilder/EffectsPaint.h"

namespace Builder {

namespace {

// The stage starts the figure 170 px left of and 110 px above the bonus bar's corner
// (which stands at (0, 392)); the skull is centred above the bar's mast.
constexpr double kStartX = 0 - 170, kStartY = 392 - 110;
constexpr double kCentreX = 78, kCentreY = 284;
constexpr double kSpacing = 6.5;  // between neighbouring sparkles along a stroke

struct Point {
    double x, y;
};

// The strokes of the figure, each a polyline in pixels from the skull's centre, traced
// in the order the figure grows.
std::vector<std::vector<Point>> Strokes()
{
    std::vector<std::vector<Point>> strokes;
    auto arc = [](double cx, double cy, double r, double from, double to, int steps) {
        std::vector<Point> p;
        for (int i = 0; i <= steps; ++i) {
            const double a = from + (to - from) * i / steps;
            p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
        }
        return p;
    };
    const double deg = M_PI / 180;
    // The cranium from the lower left over the top, then the right cheek, the jaw and
    // the left cheek back to the start.
    std::vector<Point> head = arc(0, -12, 44, 120 * deg, 420 * deg, 48);
    for (const Point& p : std::vector<Point>{{22, 26}, {22, 48}, {-22, 48}, {-22, 26}})
        head.push_back(p);
    strokes.push_back(head);
    strokes.push_back(arc(-17, 2, 11, -90 * deg, 270 * deg, 24));  // left socket
    strokes.push_back(arc(17, 2, 11, -90 * deg, 270 * deg, 24));   // right socket
    strokes.push_back({{0, 14}, {-5, 23}, {5, 23}, {0, 14}});      // nose
    for (double x : {-12.0, -4.0, 4.0, 12.0})                      // teeth
        strokes.push_back({{x, 34}, {x, 44}});
    // Crossed bones under the jaw, with a knuckle at each end.
    strokes.push_back({{-50, 54}, {50, 96}});
    strokes.push_back({{50, 54}, {-50, 96}});
    for (const Point& end : std::vector<Point>{{-50, 54}, {50, 96}, {50, 54}, {-50, 96}})
        strokes.push_back(arc(end.x, end.y, 6, 0, 2 * M_PI, 12));
    return strokes;
}

// Sparkle places along the strokes, about kSpacing apart, in drawing order.
std::vector<Lumo::EffectOffset> FigureOffsets()
{
    std::vector<Lumo::EffectOffset> offsets;
    auto add = [&](double x, double y) {
        offsets.push_back({static_cast<int16_t>(std::lround(kCentreX + x - kStartX)),
                           static_cast<int16_t>(std::lround(kCentreY + y - kStartY))});
    };
    for (const auto& stroke : Strokes()) {
        add(stroke[0].x, stroke[0].y);
        double carried = 0;
        for (size_t i = 1; i < stroke.size(); ++i) {
            const Point a = stroke[i - 1], b = stroke[i];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            double at = kSpacing - carried;
            for (; at <= len; at += kSpacing)
                add(a.x + (b.x - a.x) * at / len, a.y + (b.y - a.y) * at / len);
            carried = len - (at - kSpacing);
        }
    }
    // A growing figure never shows its last element: repeat the first to end it.
    offsets.push_back(offsets.front());
    return offsets;
}

// A golden sparkle that twinkles through its cels; drawn normally, so its glow is in
// its own alpha.
void PaintSparkle(Canvas& c, int rows)
{
    Fx::PaintCels(c, rows, [&](cairo_t* cr, int, double t) {
        const double r = c.width() / 2.0;
        const double k = 0.5 + 0.5 * std::cos(2 * M_PI * t);
        Fx::PaintSoftDot(cr, r, r, r, FromHex(0xFFB020), 0.55 + 0.2 * k);
        Fx::PaintRays(cr, r, r, 4, r * (0.55 + 0.43 * k), r * 0.3, t * M_PI / 2, FromHex(0xFFF4C0), 1.0);
        Fx::PaintSoftDot(cr, r, r, r * 0.32, Rgb{1, 1, 1}, 1.0);
    });
}

}  // namespace

void BuildSkullEffect(DataSet& set)
{
    constexpr int kRows = 6;
    Canvas sparkle(16, 16 * kRows);
    PaintSparkle(sparkle, kRows);
    sparkle.Save(set, "game", "fx", BankEntry{"spark_sleif", 0, 0, 0, 0, kRows, 0, 0});

    Lumo::EffectFile effect;
    // Each sparkle fades in, holds a moment, then drifts aside and falls as it fades.
    effect.xSpeedMin = -0.25f;
    effect.xSpeedMax = 0.25f;
    effect.ySpeedMin = -0.35f;
    effect.ySpeedMax = 0.05f;
    effect.thirdMin = 0.0f;
    effect.thirdMax = 1.0f;
    effect.yAccelMin = 0.004f;
    effect.yAccelMax = 0.012f;
    effect.life = 90;
    effect.startDelay = 0;
    effect.loop = 0;
    effect.framePeriod = 3;
    effect.growthDelay = 1;
    effect.offsets = FigureOffsets();
    std::vector<uint8_t> bytes;
    if (!Lumo::EncodeEffectFile(effect, bytes))
        throw BuildError("the skull figure cannot be written");
    set.WriteFile("data/effect/for_scull.eff", bytes);
}

}  // namespace Builder
