#include "raster/TriangleClip.h"

namespace Lumo {

ClipScratchPool& ClipScratchPool::ForThisThread()
{
    static thread_local ClipScratchPool pool;
    return pool;
}

namespace {

// Runs the interpolation in double and rounds once to float, so the result does not
// depend on how many intermediate float roundings the compiler would make.
float Lerp(float from, float to, float t)
{
    return static_cast<float>(static_cast<double>(from) +
                              static_cast<double>(t) * (static_cast<double>(to) - static_cast<double>(from)));
}

uint32_t LerpColour(uint32_t a, uint32_t b, float t)
{
    uint32_t packed = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const int ca = static_cast<int>((a >> shift) & 0xFF);
        const int cb = static_cast<int>((b >> shift) & 0xFF);
        // t lies in 0..1, so the channel lies between the two; a NaN t (only from a
        // non-finite coordinate, which the strip driver never clips) gives 0.
        const double v = static_cast<double>(cb - ca) * static_cast<double>(t) + ca;
        const int c = v >= 0 && v <= 255 ? static_cast<int>(v) : 0;
        packed = packed * 256 + static_cast<uint32_t>(c);
    }
    return packed;
}

void LerpAll(const StripVertex& a, const StripVertex& b, StripVertex& out, float t)
{
    out.x = Lerp(a.x, b.x, t);
    out.y = Lerp(a.y, b.y, t);
    out.u = Lerp(a.u, b.u, t);
    out.v = Lerp(a.v, b.v, t);
    out.color = LerpColour(a.color, b.color, t);
}

float CrossingT(float limit, float from, float to)
{
    return static_cast<float>((static_cast<double>(limit) - static_cast<double>(from)) /
                              (static_cast<double>(to) - static_cast<double>(from)));
}

StripVertex* NewPoolVertex()
{
    ClipScratchPool& pool = ClipScratchPool::ForThisThread();
    // A triangle needs at most 8 new vertices (45 even for a polygon made non-convex by
    // rounding), so the pool cannot run out.
    return &pool.vertices[pool.count++];
}

// One side clip. IsOut tells whether a vertex lies outside the side; Lerp places the
// crossing from an outside vertex to an inside one.
template <class IsOut, class LerpFn>
int ClipSide(const StripVertex** out, const StripVertex* const* in, float limit, IsOut isOut, LerpFn lerp)
{
    int written = 0;
    if (in[0] != nullptr) {
        for (int i = 0; in[i] != nullptr; ++i) {
            const StripVertex* s = in[i];
            const StripVertex* p = in[i + 1] != nullptr ? in[i + 1] : in[0];
            const bool sOut = isOut(*s, limit);
            const bool pOut = isOut(*p, limit);
            if (!sOut) {
                out[written++] = s;
                if (pOut) {
                    StripVertex* n = NewPoolVertex();
                    lerp(*p, *s, *n, limit);
                    out[written++] = n;
                }
            } else if (!pOut) {
                StripVertex* n = NewPoolVertex();
                lerp(*s, *p, *n, limit);
                out[written++] = n;
            }
        }
    }
    out[written] = nullptr;
    return written;
}

}  // namespace

void LerpClipVertexX(const StripVertex& a, const StripVertex& b, StripVertex& out, float limit)
{
    LerpAll(a, b, out, CrossingT(limit, a.x, b.x));
}

void LerpClipVertexY(const StripVertex& a, const StripVertex& b, StripVertex& out, float limit)
{
    LerpAll(a, b, out, CrossingT(limit, a.y, b.y));
}

// A NaN coordinate fails every comparison and so counts as inside.
int ClipPolygonMinX(const StripVertex** out, const StripVertex* const* in, float limit)
{
    return ClipSide(
        out, in, limit, [](const StripVertex& v, float l) { return v.x < l; }, LerpClipVertexX);
}

int ClipPolygonMaxX(const StripVertex** out, const StripVertex* const* in, float limit)
{
    return ClipSide(
        out, in, limit, [](const StripVertex& v, float l) { return v.x > l; }, LerpClipVertexX);
}

int ClipPolygonMinY(const StripVertex** out, const StripVertex* const* in, float limit)
{
    return ClipSide(
        out, in, limit, [](const StripVertex& v, float l) { return v.y < l; }, LerpClipVertexY);
}

int ClipPolygonMaxY(const StripVertex** out, const StripVertex* const* in, float limit)
{
    return ClipSide(
        out, in, limit, [](const StripVertex& v, float l) { return v.y > l; }, LerpClipVertexY);
}

int ClipPolygonToRect(const StripVertex* const in[3], const StripVertex** out, float left, float right, float top,
                      float bottom)
{
    ClipScratchPool::ForThisThread().count = 0;
    // A triangle inside every side passes each of them unchanged: no need to walk it
    // through the four (most particles and sprites lie wholly on the screen).
    auto inside = [&](const StripVertex* v) {
        return !(v->x < left) && !(v->x > right) && !(v->y < top) && !(v->y > bottom);
    };
    if (inside(in[0]) && inside(in[1]) && inside(in[2])) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        out[3] = nullptr;
        return 3;
    }
    const StripVertex* triangle[4] = {in[0], in[1], in[2], nullptr};
    const StripVertex* between[ClipListCapacity];

    if (ClipPolygonMinX(between, triangle, left) < 3)
        return 0;
    if (ClipPolygonMaxX(out, between, right) < 3)
        return 0;
    if (ClipPolygonMinY(between, out, top) < 3)
        return 0;
    return ClipPolygonMaxY(out, between, bottom);
}

}  // namespace Lumo
