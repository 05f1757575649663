// The renderer's drawing: textured quads walked piece by piece, transformed and
// clipped quads, lines, fills, polygons, triangles and the two-texture draws, and the
// polygon clipper they share.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/RectD.h"
#include "display/D3DInterface.h"
#include "graphics/MemoryImage.h"

namespace Lumo {

namespace {

// Screen position is already final here, so depth stays 0 and the reciprocal w is 1, which makes
// texture coordinates interpolate linearly across the screen. Specular is 0, so nothing is added
// to the diffuse colour.
D3DTLVERTEX Vertex(float x, float y, uint32_t diffuse, float u, float v)
{
    return D3DTLVERTEX{x, y, 0.0f, 1.0f, diffuse, 0, u, v};
}

// A quad as a strip: (left, top), (left, bottom), (right, top), (right, bottom).
void Strip(D3DTLVERTEX (&q)[4], float l, float t, float r, float b, uint32_t c, float u0, float v0, float u1, float v1)
{
    // The zigzag order makes the strip's two triangles share the diagonal from bottom left to top
    // right. It is not an outline: code that needs a fan has to swap the last two corners first.
    q[0] = Vertex(l, t, c, u0, v0);
    q[1] = Vertex(l, b, c, u0, v1);
    q[2] = Vertex(r, t, c, u1, v0);
    q[3] = Vertex(r, b, c, u1, v1);
}

}  // namespace

// ---- TLVertexArray and the clipper ----

TLVertexArray::~TLVertexArray()
{
    // Until the array outgrows its inline room, storage points into the object itself, which must
    // not be passed to delete[].
    if (storage != inlineRoom)
        delete[] storage;
}

// Only ever grows, and to exactly n. Growth moves the vertices, so pointers from Data() and
// references to elements taken before it no longer hold.
void TLVertexArray::Reserve(int n)
{
    if (capacity >= n)
        return;
    auto* block = new D3DTLVERTEX[static_cast<size_t>(n)];
    // Only the count vertices in use are copied, and this must come before the old block is freed.
    // The memcpy relies on D3DTLVERTEX being plain data.
    std::memcpy(block, storage, sizeof(D3DTLVERTEX) * static_cast<size_t>(count));
    if (storage != inlineRoom)
        delete[] storage;
    storage = block;
    capacity = n;
}

void TLVertexArray::Append(const D3DTLVERTEX& vertex)
{
    // Capacity starts at 100 and never shrinks, so doubling always makes room: 100, 200, 400 and
    // so on.
    if (count == capacity)
        Reserve(capacity * 2);
    storage[count++] = vertex;
}

// Gives the clipper one numbering for all its edges: 0 and 1 serve clipping to a screen rectangle,
// 3 and 4 clipping to a texture's square. An index outside 0 to 4 reads as 0.
float VertexComponent(const D3DTLVERTEX& v, int index)
{
    switch (index) {
    case 0: return v.sx;
    case 1: return v.sy;
    case 2: return v.sz;
    case 3: return v.tu;
    case 4: return v.tv;
    default: return 0.0f;
    }
}

// Moves position and texture coordinates together, so a cut made along either one keeps the image
// in place on the other. Depth and specular are taken from a unchanged.
D3DTLVERTEX LerpVertex(const D3DTLVERTEX& a, const D3DTLVERTEX& b, float t)
{
    D3DTLVERTEX out = a;
    out.sx = a.sx + t * (b.sx - a.sx);
    out.sy = a.sy + t * (b.sy - a.sy);
    out.tu = a.tu + t * (b.tu - a.tu);
    out.tv = a.tv + t * (b.tv - a.tv);
    // Equal colours skip the channel work, which is the usual case when one colour is used for a
    // whole draw.
    if (a.color != b.color) {
        uint32_t c = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const int ca = static_cast<int>((a.color >> shift) & 0xFF),
                      cb = static_cast<int>((b.color >> shift) & 0xFF);
            // Each 8-bit channel is blended apart so none carries into its neighbour. The cast
            // drops the fraction: from 0 to 255 at t = 0.5 gives 127. The clamp keeps the value
            // within its byte.
            const int v = static_cast<int>(static_cast<float>(ca) + t * static_cast<float>(cb - ca));
            c |= static_cast<uint32_t>(std::clamp(v, 0, 255)) << shift;
        }
        out.color = c;
    }
    return out;
}

namespace {

// One Sutherland-Hodgman pass: walks the edges of a closed polygon and keeps the part on the inner
// side of a single limit. Input and output must be different arrays, since output is emptied
// before input is read. Fewer than two vertices give an empty result.
template <typename Inside>
void ClipPass(const TLVertexArray& input, int component, float limit, TLVertexArray& output, Inside inside)
{
    output.Clear();
    const int n = input.Size();
    if (n < 2)
        return;
    for (int i = 0; i < n; ++i) {
        // Adding n before the remainder makes the vertex before index 0 the last one, which closes
        // the polygon.
        const D3DTLVERTEX& p = input[(i + n - 1) % n];
        const D3DTLVERTEX& c = input[i];
        const float pv = VertexComponent(p, component), cv = VertexComponent(c, component);
        const bool pIn = inside(pv), cIn = inside(cv);
        if (pIn && cIn) {
            output.Append(c);
        } else if (pIn != cIn) {
            // The ends lie on different sides, so cv and pv differ and the division is sound. With
            // limit 10, pv = 4 and cv = 16, t is 6 / 12 = 0.5. The crossing point goes out before
            // c, which keeps the outline in order when the edge enters.
            output.Append(LerpVertex(p, c, (limit - pv) / (cv - pv)));
            if (cIn)
                output.Append(c);
        }
    }
}

}  // namespace

// The limit itself counts as inside, so a vertex lying exactly on the left or top edge is kept as
// it is.
void ClipPolygonAgainstMin(const TLVertexArray& input, int component, float limit, TLVertexArray& output)
{
    ClipPass(input, component, limit, output, [limit](float v) { return v >= limit; });
}

// The limit itself counts as outside, yet a polygon that merely reaches it loses nothing: an edge
// from 0 to 1 against limit 1 crosses at t = 1 and gives back the same end point. A polygon lying
// wholly on or past the limit vanishes.
void ClipPolygonAgainstMax(const TLVertexArray& input, int component, float limit, TLVertexArray& output)
{
    ClipPass(input, component, limit, output, [limit](float v) { return v < limit; });
}

// Clips by texture coordinates, u then v, while LerpVertex carries the screen position along. What
// remains is the part of the polygon that one texture covers.
void ClipPolygonToUnitSquare(TLVertexArray& polygon)
{
    // The passes alternate between two arrays because a pass cannot work in place. Their number is
    // even, so the result ends up back in polygon.
    TLVertexArray other;
    ClipPolygonAgainstMin(polygon, 3, 0.0f, other);
    ClipPolygonAgainstMin(other, 4, 0.0f, polygon);
    ClipPolygonAgainstMax(polygon, 3, 1.0f, other);
    ClipPolygonAgainstMax(other, 4, 1.0f, polygon);
}

// ---- Drawing ----

bool D3DInterface::Ready(DrawMode mode)
{
    // The scene comes first: when it cannot be had, no blend state is set and the caller gives up
    // before touching textures or drawing.
    if (!EnsureScene())
        return false;
    ApplyBlendMode(mode);
    return true;
}

// Callers cast image.hardwareData to a TextureGrid only after this has returned true.
bool D3DInterface::Textured(MemoryImage& image) { return EnsureImageTextures(image); }

// Clips in screen space and draws the rest with whatever textures the caller has bound. The
// vertices must run around the outline of a convex polygon; clipping keeps it convex, so a fan
// from its first vertex still covers it.
void D3DInterface::ClipAndDrawPolygon(const Rect& clip, const D3DTLVERTEX* vertices, int count)
{
    TLVertexArray a, b;
    a.Reserve(count);
    for (int i = 0; i < count; ++i)
        a.Append(vertices[i]);
    // Left, top, right, bottom, switching between a and b each time, so that the fourth pass
    // leaves the result in a.
    ClipPolygonAgainstMin(a, 0, static_cast<float>(clip.x), b);
    ClipPolygonAgainstMin(b, 1, static_cast<float>(clip.y), a);
    ClipPolygonAgainstMax(a, 0, static_cast<float>(clip.x + clip.width), b);
    ClipPolygonAgainstMax(b, 1, static_cast<float>(clip.y + clip.height), a);
    // A polygon wholly outside the rectangle comes out with fewer than three vertices and draws
    // nothing.
    if (a.Size() >= 3)
        CheckD3DResult("DrawPrimitive (Tri) 2", device->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX, a.Data(),
                                                                      static_cast<DWORD>(a.Size()), D3DDP_WAIT));
}

namespace {

// Walks the grid's pieces that cover src, row by row, calling
// draw(texture, left, top, width, height, u0, v0, u1, v1) with each piece's place, src's
// corner put at (originX, originY); stops at a piece the grid cannot give.
template <typename Draw>
void ForEachGridPiece(const TextureGrid& grid, const Rect& src, float originX, float originY, Draw draw)
{
    const int right = src.x + src.width, bottom = src.y + src.height;
    float top = originY;
    for (int sy = src.y; sy < bottom;) {
        float left = originX;
        // Starts as all the height that is left, so if src has no width and the inner loop never
        // runs, the outer loop still ends after one turn.
        int rowHeight = bottom - sy;
        for (int sx = src.x; sx < right;) {
            // Passed in as the whole remaining request and cut by PieceAt to what the piece holds.
            // With pieces 64 wide, a src starting at x = 50 and 100 wide is walked in widths of
            // 14, 64 and 22.
            int w = right - sx, h = bottom - sy;
            float u0, v0, u1, v1;
            IDirectDrawSurface7* texture = grid.PieceAt(sy, sx, w, h, u0, v0, u1, v1);
            // Without this exit a piece of no size would leave sx or sy where it was and the loop
            // would never end.
            if (w <= 0 || h <= 0)
                return;
            draw(texture, left, top, static_cast<float>(w), static_cast<float>(h), u0, v0, u1, v1);
            left += static_cast<float>(w);
            sx += w;
            // Pieces of one row share their height, so the last one's height is the step to the
            // next row.
            rowHeight = h;
        }
        top += static_cast<float>(rowHeight);
        sy += rowHeight;
    }
}

}  // namespace

void D3DInterface::DrawGridRect(const TextureGrid& grid, const Rect& src, const Color& color, float x, float y)
{
    const uint32_t diffuse = color.ToARGB();
    ForEachGridPiece(grid, src, x, y,
                     [&](IDirectDrawSurface7* texture, float left, float top, float w, float h, float u0, float v0,
                         float u1, float v1) {
                         // Direct3D 7 puts pixel centres at whole coordinates, so the quad is
                         // moved back by half a pixel to line texels up with pixels. At x = 10 and
                         // width 4 it spans 9.5 to 13.5 and covers pixels 10 to 13.
                         const float l = left - 0.5f, t = top - 0.5f;
                         D3DTLVERTEX q[4];
                         Strip(q, l, t, l + w, t + h, diffuse, u0, v0, u1, v1);
                         CheckD3DResult("SetTexture gTexture", device->SetTexture(0, texture));
                         CheckD3DResult("SetTexture2 0", device->SetTexture(1, nullptr));
                         CheckD3DResult("DrawPrimitive (Tri) 1",
                                        device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, q, 4, D3DDP_WAIT));
                     });
}

// Sends the corners of each piece through the matrix separately. They are measured from src's own
// corner, or from its middle when centred, not from the image's corner, so the matrix need not
// allow for src.x and src.y.
void D3DInterface::DrawGridTransformed(const Rect& src, const Color& color, const TextureGrid& grid, const Matrix3x3& m,
                                       const Rect* clip, float x, float y, bool centred)
{
    const uint32_t diffuse = color.ToARGB();
    // A centred src 40 wide runs from -20 to 20, so the matrix turns and scales it about its
    // middle and (x, y) is where that middle lands.
    const float originX = centred ? -static_cast<float>(src.width) / 2 : 0.0f;
    const float originY = centred ? -static_cast<float>(src.height) / 2 : 0.0f;
    // Only the uncentred case gets the half-pixel shift that DrawGridRect uses.
    const float offset = centred ? 0.0f : 0.5f;
    ForEachGridPiece(
        grid, src, originX, originY,
        [&](IDirectDrawSurface7* texture, float lx, float ly, float w, float h, float u0, float v0, float u1,
            float v1) {
            const float corners[4][2] = {{lx, ly}, {lx, ly + h}, {lx + w, ly}, {lx + w, ly + h}};
            const float uv[4][2] = {{u0, v0}, {u0, v1}, {u1, v0}, {u1, v1}};
            D3DTLVERTEX q[4];
            bool outside = false;
            for (int i = 0; i < 4; ++i) {
                float mx, my;
                m.MapPoint(corners[i][0], corners[i][1], mx, my);
                q[i] = Vertex(mx + x - offset, my + y - offset, diffuse, uv[i][0], uv[i][1]);
                // A quad is convex, so if its four corners are inside the rectangle all of it is,
                // and the clipper can be skipped. A null clip leaves outside false, which is what
                // makes the dereference of clip below valid.
                if (clip &&
                    (q[i].sx < static_cast<float>(clip->x) || q[i].sx >= static_cast<float>(clip->x + clip->width) ||
                     q[i].sy < static_cast<float>(clip->y) || q[i].sy >= static_cast<float>(clip->y + clip->height)))
                    outside = true;
            }
            CheckD3DResult("SetTexture gTexture", device->SetTexture(0, texture));
            CheckD3DResult("SetTexture2 0", device->SetTexture(1, nullptr));
            if (outside) {
                // Turns strip order into outline order, left top, left bottom, right bottom, right
                // top, as the clipper and the fan need.
                const D3DTLVERTEX fan[4] = {q[0], q[1], q[3], q[2]};
                ClipAndDrawPolygon(*clip, fan, 4);
            } else {
                CheckD3DResult("DrawPrimitive (Tri) 3",
                               device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, q, 4, D3DDP_WAIT));
            }
        });
}

void D3DInterface::Blit(MemoryImage& image, float x, float y, const Rect& src, const Color& color, DrawMode mode)
{
    // The order matters: textures are only asked for once a scene is running, and hardwareData is
    // only read once they exist.
    if (!Ready(mode) || !Textured(image))
        return;
    DrawGridRect(*static_cast<TextureGrid*>(image.hardwareData), src, color, x, y);
}

void D3DInterface::BlitTransformed(MemoryImage& image, const Rect* clip, const Color& color, DrawMode mode,
                                   const Rect& src, const Matrix3x3& matrix, float x, float y, bool centred)
{
    if (!Ready(mode) || !Textured(image))
        return;
    DrawGridTransformed(src, color, *static_cast<TextureGrid*>(image.hardwareData), matrix, clip, x, y, centred);
}

void D3DInterface::BlitMirrored(const Rect& src, MemoryImage& image, float x, float y, const Color& color,
                                DrawMode mode)
{
    // Flips about src's own width so the result still starts at x. For a width of 30, local 0 goes
    // to -30, then 30, then x + 30, while local 30 ends at x.
    AffineMatrix m;
    m.Translate(-static_cast<float>(src.width), 0);
    m.Scale(-1, 1);
    m.Translate(x, y);
    BlitTransformed(image, nullptr, color, mode, src, m, 0, 0, false);
}

void D3DInterface::BlitSubpixel(MemoryImage& image, float x, float y, const Rect& src, const Rect* clip,
                                const Color& color, DrawMode mode)
{
    AffineMatrix m;
    m.Translate(x, y);
    // The position is already in the matrix, so the x and y arguments are 0; passing it here too
    // would move the image twice.
    BlitTransformed(image, clip, color, mode, src, m, 0, 0, false);
}

void D3DInterface::BlitStretched(const Rect& src, const Rect& dest, MemoryImage& image, const Rect& clip,
                                 const Color& color, DrawMode mode, bool mirror)
{
    // Both sizes are divisors below.
    if (src.width <= 0 || src.height <= 0)
        return;
    const float sx = static_cast<float>(dest.width) / static_cast<float>(src.width);
    const float sy = static_cast<float>(dest.height) / static_cast<float>(src.height);
    AffineMatrix m;
    if (mirror) {
        // The shift is in source pixels and so has to come before the scale. A src 20 wide
        // stretched to 60 has sx = 3: its left edge goes to -20, then 60, the right end of dest,
        // and its right edge goes to 0.
        m.Translate(-static_cast<float>(src.width), 0);
        m.Scale(-sx, sy);
    } else {
        m.Scale(sx, sy);
    }
    m.Translate(static_cast<float>(dest.x), static_cast<float>(dest.y));
    BlitTransformed(image, &clip, color, mode, src, m, 0, 0, false);
}

void D3DInterface::BlitWithRotation(MemoryImage& image, float x, float y, const Rect& src, const Color& color,
                                    DrawMode mode, float centreX, float centreY, const Rect& clip, double angle)
{
    AffineMatrix m;
    // Brings the pivot, measured from src's corner, to the origin, turns about it and puts it
    // back. The pivot therefore lands at (centreX + x, centreY + y) whatever the angle.
    m.Translate(-centreX, -centreY);
    m.RotateRadians(static_cast<float>(angle));
    m.Translate(centreX + x, centreY + y);
    BlitTransformed(image, &clip, color, mode, src, m, 0, 0, false);
}

void D3DInterface::DrawLine(DrawMode mode, double x1, double y1, double x2, double y2, const Color& color)
{
    if (!Ready(mode))
        return;
    const uint32_t c = color.ToARGB();
    // The third vertex adds a half-pixel segment past the end, because line rasterisation can
    // leave out the last pixel. It also gives a line whose two ends coincide some length to draw.
    D3DTLVERTEX v[3] = {Vertex(static_cast<float>(x1), static_cast<float>(y1), c, 0, 0),
                        Vertex(static_cast<float>(x2), static_cast<float>(y2), c, 0, 0),
                        Vertex(static_cast<float>(x2 + 0.5), static_cast<float>(y2 + 0.5), c, 0, 0)};
    CheckD3DResult("SetTexture NULL", device->SetTexture(0, nullptr));
    CheckD3DResult("SetTexture NULL", device->SetTexture(1, nullptr));
    CheckD3DResult("DrawPrimitive (Line)", device->DrawPrimitive(D3DPT_LINESTRIP, D3DFVF_TLVERTEX, v, 3, D3DDP_WAIT));
}

void D3DInterface::FillRect(const Rect& r, const Color& color, DrawMode mode)
{
    if (!Ready(mode))
        return;
    // The same half-pixel shift as for images, so a fill and an image given the same rectangle
    // cover the same pixels.
    const float l = static_cast<float>(r.x) - 0.5f, t = static_cast<float>(r.y) - 0.5f;
    D3DTLVERTEX q[4];
    Strip(q, l, t, l + static_cast<float>(r.width), t + static_cast<float>(r.height), color.ToARGB(), 0, 0, 0, 0);
    CheckD3DResult("SetTexture NULL", device->SetTexture(0, nullptr));
    CheckD3DResult("SetTexture NULL", device->SetTexture(1, nullptr));
    CheckD3DResult("DrawPrimitive (Rect)",
                   device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, q, 4, D3DDP_WAIT));
}

void D3DInterface::FillPolygon(const PolygonPoint* points, int count, const Rect* clip, DrawMode mode, int offsetX,
                               int offsetY, const Color& color)
{
    // Bad input is turned away before Ready, so it neither begins a scene nor changes the blend
    // mode.
    if (count < 3 || !points || !Ready(mode))
        return;
    CheckD3DResult("SetTexture NULL", device->SetTexture(0, nullptr));
    CheckD3DResult("SetTexture NULL", device->SetTexture(1, nullptr));
    TLVertexArray v;
    v.Reserve(count);
    const uint32_t c = color.ToARGB();
    for (int i = 0; i < count; ++i)
        v.Append(Vertex(static_cast<float>(points[i].x + offsetX), static_cast<float>(points[i].y + offsetY), c, 0, 0));
    // Both branches draw a fan from the first point, which fills a polygon correctly when it is
    // convex with its points in outline order.
    if (clip)
        ClipAndDrawPolygon(*clip, v.Data(), v.Size());
    else
        CheckD3DResult("DrawPrimitive (FillPoly)", device->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX, v.Data(),
                                                                         static_cast<DWORD>(v.Size()), D3DDP_WAIT));
}

void D3DInterface::DrawTriangles(MemoryImage& image, const Color& color, const TexVertex (*triangles)[3], int count,
                                 DrawMode mode, float offsetX, float offsetY)
{
    if (count <= 0 || !triangles || !Ready(mode) || !Textured(image))
        return;
    DrawGridTriangles(triangles, count, color, offsetX, offsetY, *static_cast<TextureGrid*>(image.hardwareData));
}

void D3DInterface::DrawGridTriangles(const TexVertex (*triangles)[3], int count, const Color& color, float offsetX,
                                     float offsetY, const TextureGrid& grid)
{
    // A vertex colour of 0 means "use the call's colour", so a vertex cannot ask for transparent
    // black itself. Texture coordinates are scaled to count pieces: with widthInPieces 2.5, u =
    // 0.6 becomes 1.5, halfway across column 1.
    const uint32_t callColour = color.ToARGB();
    auto convert = [&](const TexVertex& t) {
        return Vertex(t.x + offsetX, t.y + offsetY, t.color != 0 ? t.color : callColour, t.u * grid.widthInPieces,
                      t.v * grid.heightInPieces);
    };
    if (grid.pieces.empty())
        return;
    // The image fits in one piece, so the scaled coordinates are already that texture's own and
    // the triangles can be sent in batches without any cutting.
    if (grid.widthInPieces <= 1 && grid.heightInPieces <= 1) {
        CheckD3DResult("SetTexture gTexture", device->SetTexture(0, grid.pieces[0].surface));
        CheckD3DResult("SetTexture2 0", device->SetTexture(1, nullptr));
        TLVertexArray batch;
        for (int i = 0; i < count; ++i) {
            for (int k = 0; k < 3; ++k)
                batch.Append(convert(triangles[i][k]));
            // Tested after whole triangles, so a batch always holds a multiple of three vertices.
            // 250 triangles go out as 300, 300 and 150 vertices; the second condition sends the
            // remainder.
            if (batch.Size() == 300 || i == count - 1) {
                CheckD3DResult("DrawPrimitive (TriList)",
                               device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, batch.Data(),
                                                     static_cast<DWORD>(batch.Size()), D3DDP_WAIT));
                batch.Clear();
            }
        }
        return;
    }
    const TexturePiece& first = grid.pieces[0];
    for (int i = 0; i < count; ++i) {
        D3DTLVERTEX tri[3];
        float minU = 0, maxU = 0, minV = 0, maxV = 0;
        for (int k = 0; k < 3; ++k) {
            tri[k] = convert(triangles[i][k]);
            minU = k == 0 ? tri[k].tu : std::min(minU, tri[k].tu);
            maxU = k == 0 ? tri[k].tu : std::max(maxU, tri[k].tu);
            minV = k == 0 ? tri[k].tv : std::min(minV, tri[k].tv);
            maxV = k == 0 ? tri[k].tv : std::max(maxV, tri[k].tv);
        }
        // The range of pieces under the triangle's bounding box, with the upper ends exclusive: u
        // from 0.5 to 1.5 gives columns 0 and 1. Limiting it to the grid drops whatever lies
        // beyond the image, as there is no piece to draw there.
        const int c0 = std::max(static_cast<int>(std::floor(minU)), 0);
        const int c1 = std::min(static_cast<int>(std::ceil(maxU)), grid.columns);
        const int r0 = std::max(static_cast<int>(std::floor(minV)), 0);
        const int r1 = std::min(static_cast<int>(std::ceil(maxV)), grid.rows);
        for (int r = r0; r < r1; ++r) {
            for (int c = c0; c < c1; ++c) {
                const TexturePiece& piece = grid.pieces[static_cast<size_t>(r * grid.columns + c)];
                TLVertexArray poly;
                // Takes a copy of each vertex, since tri must keep its grid coordinates for the
                // next piece. Subtracting the column and row makes 0 to 1 span this piece.
                for (D3DTLVERTEX v : tri) {
                    v.tu -= static_cast<float>(c);
                    v.tv -= static_cast<float>(r);
                    // Edge pieces are textures of another size.
                    if (r == grid.rows - 1)
                        v.tv *= static_cast<float>(first.height) / static_cast<float>(piece.height);
                    // Converts from regular piece widths to this texture's width. With
                    // widthInPieces 2.5, regular pieces 64 wide and a last one of 32, u = 1
                    // becomes 2.5, then 0.5 in column 2, then 0.5 * 64 / 32 = 1, its right edge.
                    if (c == grid.columns - 1)
                        v.tu *= static_cast<float>(first.width) / static_cast<float>(piece.width);
                    poly.Append(v);
                }
                ClipPolygonToUnitSquare(poly);
                // The bounding box can take in pieces that the triangle itself misses; those end
                // up empty here.
                if (poly.Size() < 3)
                    continue;
                CheckD3DResult("SetTexture gTexture", device->SetTexture(0, piece.surface));
                CheckD3DResult("SetTexture2 0", device->SetTexture(1, nullptr));
                CheckD3DResult("DrawPrimitive (Tri) 4",
                               device->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX, poly.Data(),
                                                     static_cast<DWORD>(poly.Size()), D3DDP_WAIT));
            }
        }
    }
}

void D3DInterface::BlitDualTexture(MemoryImage& image, MemoryImage& second, float x, float y, const Rect& src,
                                   const Color& color, DrawMode mode, float u0, float v0, float u1, float v1,
                                   int combine)
{
    if (!Ready(mode) || !Textured(image) || !Textured(second))
        return;
    const auto& grid = *static_cast<TextureGrid*>(image.hardwareData);
    const auto& grid2 = *static_cast<TextureGrid*>(second.hardwareData);
    if (grid2.pieces.empty() || src.width <= 0 || src.height <= 0)
        return;
    // Only the second image's first piece is used, and u0 to v1 are coordinates within that
    // texture.
    IDirectDrawSurface7* secondTexture = grid2.pieces[0].surface;
    const uint32_t diffuse = color.ToARGB();
    const int right = src.x + src.width, bottom = src.y + src.height;
    // Finds the second texture's coordinates from the position within src, so it runs on unbroken
    // across the first image's pieces. With src 128 wide and u from 0 to 1, a piece border 64
    // pixels in gets 0.5 from both sides.
    auto second2 = [&](int px, int py, float& su, float& sv) {
        su = u0 + static_cast<float>(px - src.x) * (u1 - u0) / static_cast<float>(src.width);
        sv = v0 + static_cast<float>(py - src.y) * (v1 - v0) / static_cast<float>(src.height);
    };
    float py = y;
    for (int sy = src.y; sy < bottom;) {
        float px = x;
        int rowHeight = bottom - sy;
        for (int sx = src.x; sx < right;) {
            int w = right - sx, h = bottom - sy;
            float a0, b0, a1, b1;
            IDirectDrawSurface7* texture = grid.PieceAt(sy, sx, w, h, a0, b0, a1, b1);
            if (w <= 0 || h <= 0)
                break;
            const float l = px - 0.5f, t = py - 0.5f, r = l + static_cast<float>(w), b = t + static_cast<float>(h);
            // This vertex carries two sets of texture coordinates, so its layout must agree with
            // the D3DFVF_TEX2 format given to DrawPrimitive.
            D3DTLVERTEX2 q[4];
            const float xs[4] = {l, l, r, r}, ys[4] = {t, b, t, b};
            const float us[4] = {a0, a0, a1, a1}, vs[4] = {b0, b1, b0, b1};
            const int ix[4] = {sx, sx, sx + w, sx + w}, iy[4] = {sy, sy + h, sy, sy + h};
            for (int k = 0; k < 4; ++k) {
                float su, sv;
                second2(ix[k], iy[k], su, sv);
                q[k] = D3DTLVERTEX2{xs[k], ys[k], 0.0f, 1.0f, diffuse, us[k], vs[k], su, sv};
            }
            CheckD3DResult("SetTexture gTexture", device->SetTexture(0, texture));
            device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
            // Chooses how stage 1 joins the second texture to the result of stage 0: 0 selects one
            // colour argument and multiplies alpha, 2 multiplies the colours, and other values add
            // them.
            if (combine == 0) {
                device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
                device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
            } else if (combine == 2) {
                device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
            } else {
                device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
            }
            CheckD3DResult("SetTexture gTexture", device->SetTexture(1, secondTexture));
            // Stage 1 reads the second coordinate set, while stage 0 was pointed at the first.
            device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
            CheckD3DResult("DrawPrimitive (Tri) 1",
                           device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2, q,
                                                 4, D3DDP_WAIT));
            px += static_cast<float>(w);
            sx += w;
            rowHeight = h;
        }
        py += static_cast<float>(rowHeight);
        sy += rowHeight;
    }
    // Left on, stage 1 would spoil every later draw.
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    device->SetTexture(1, nullptr);
}

void D3DInterface::BlitTextureUV(MemoryImage& image, float x, float y, float w, float h, const Color& color,
                                 DrawMode mode, float u0, float v0, float u1, float v1)
{
    if (!Ready(mode) || !Textured(image))
        return;
    const auto& grid = *static_cast<TextureGrid*>(image.hardwareData);
    if (grid.pieces.empty())
        return;
    const float l = x - 0.5f, t = y - 0.5f;
    D3DTLVERTEX q[4];
    Strip(q, l, t, l + w, t + h, color.ToARGB(), u0, v0, u1, v1);
    // Wrapping lets coordinates outside 0 to 1 repeat the texture: u from 0 to 3 shows it three
    // times across w. It repeats the whole first piece, not the grid.
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    CheckD3DResult("SetTexture gTexture", device->SetTexture(0, grid.pieces[0].surface));
    CheckD3DResult("SetTexture2 0", device->SetTexture(1, nullptr));
    CheckD3DResult("DrawPrimitive (Tri) 1",
                   device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, q, 4, D3DDP_WAIT));
    // Back to clamping for the draws that follow. With wrapping left on, filtering at the border
    // of a piece could blend in texels from its opposite side and show seams.
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
}

}  // namespace Lumo
