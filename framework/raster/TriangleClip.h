#pragma once
// Clipping of one triangle to the clip rectangle, one side after the other, in floating
// point. New vertices where an edge crosses a side live in a per-thread scratch pool
// that is reset for every triangle.

#include "raster/RasterTypes.h"

namespace Lumo {

// Room of every vertex-pointer list, the null end included.
inline constexpr int ClipListCapacity = 64;

// New vertices of the triangle being clipped. One pool per thread, so that drawing on
// two threads at once never shares it.
struct ClipScratchPool {
    static constexpr int Capacity = 64;
    StripVertex vertices[Capacity];
    int count = 0;

    // The pool of the calling thread.
    static ClipScratchPool& ForThisThread();
};

// Clips the triangle in (exactly three pointers) to left <= x <= right, top <= y <= bottom
// and writes the polygon into out (room for ClipListCapacity pointers, null-ended).
// Returns its vertex count: 0 or at least 3. Pool vertices stay valid until the next call
// on the same thread.
int ClipPolygonToRect(const StripVertex* const in[3], const StripVertex** out, float left, float right, float top,
                      float bottom);

// One side each: keep x >= limit, x <= limit, y >= limit, y <= limit. Input and output are
// null-ended lists; the result is the number of vertices written before the null end.
int ClipPolygonMinX(const StripVertex** out, const StripVertex* const* in, float limit);
int ClipPolygonMaxX(const StripVertex** out, const StripVertex* const* in, float limit);
int ClipPolygonMinY(const StripVertex** out, const StripVertex* const* in, float limit);
int ClipPolygonMaxY(const StripVertex** out, const StripVertex* const* in, float limit);

// The point of edge a-b (a outside, b inside) where x (or y) equals the limit.
void LerpClipVertexX(const StripVertex& a, const StripVertex& b, StripVertex& out, float limit);
void LerpClipVertexY(const StripVertex& a, const StripVertex& b, StripVertex& out, float limit);

}  // namespace Lumo
