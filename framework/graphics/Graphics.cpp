/*
 * Turns drawing calls in local coordinates into calls on a destination image. Rectangles are
 * shifted by the float translation and truncated to whole pixels, while lines and the software
 * polygon fill keep the fraction. Shapes are cut to the clip rectangle, which is held in
 * destination coordinates and is not moved by later translations. The polygon fill keeps its edge
 * list in the object, so one context must not run two fills at once. Saved states form a stack,
 * restored last in, first out.
 */
#include "graphics/Graphics.h"

#include <algorithm>
#include <cmath>

#include "graphics/Font.h"

namespace Lumo {

namespace {

// Truncation toward zero of a float position, as every int position is made.
inline int Trunc(double v) { return static_cast<int>(v); }

}  // namespace

// One shared placeholder stands in for a null destination, so the drawing methods can use the
// pointer without testing it.
Image* Graphics::EmptyImage()
{
    static Image empty;
    return &empty;
}

Graphics::Graphics(Image* dest)
{
    destination = dest ? dest : EmptyImage();
    clip = Rect(0, 0, destination->GetWidth(), destination->GetHeight());
    destinationIs3D = dest ? dest->IsScreen3D() : false;
}

Graphics::Graphics(const Graphics& other) : GraphicsState() { AssignState(other); }

Graphics::~Graphics() = default;

// The copy is allocated with new, so the caller must delete it.
Graphics* Graphics::Clone() const { return new Graphics(*this); }

void Graphics::SaveState() { stateStack.push_back(static_cast<const GraphicsState&>(*this)); }

void Graphics::RestoreState()
{
    if (stateStack.empty())
        return;
    // The state is copied before the pop, which destroys the element that back() refers to.
    AssignState(stateStack.back());
    stateStack.pop_back();
}

void Graphics::Translate(int dx, int dy)
{
    translateX += static_cast<float>(dx);
    translateY += static_cast<float>(dy);
}

void Graphics::IntersectClip(int x, int y, int width, int height)
{
    // Truncation goes toward zero, so x = -3 with a translation of 0.5 becomes -2. Intersecting
    // with the current clip means the area can shrink but not grow; SaveState beforehand allows it
    // to be widened again.
    const Rect r(Trunc(x + translateX), Trunc(y + translateY), width, height);
    clip = Rect::Intersection(r, clip);
}

void Graphics::FillRect(int x, int y, int width, int height)
{
    if (color.alpha == 0)
        return;
    const Rect r(Trunc(x + translateX), Trunc(y + translateY), width, height);
    destination->FillRect(Rect::Intersection(r, clip), color, drawMode);
}

void Graphics::DrawRect(int x, int y, int width, int height)
{
    if (color.alpha == 0)
        return;
    const Rect outline(Trunc(x + translateX), Trunc(y + translateY), width + 1, height + 1);
    if (Rect::Intersection(outline, clip) == outline) {
        destination->DrawRect(Rect(outline.x, outline.y, width, height), color, drawMode);
        return;
    }
    FillRect(x, y, width + 1, 1);
    FillRect(x, y + height, width + 1, 1);
    // The side strips leave out both corner rows, so translucent or additive colour is not applied
    // twice there. Width 4 and height 3 give rows of 5 pixels and sides of 2, 14 in all.
    FillRect(x, y + 1, 1, height - 1);
    FillRect(x + width, y + 1, 1, height - 1);
}

void Graphics::FillPolygon(const PolygonPoint* points, int count, bool allowDeviceFill)
{
    if (allowDeviceFill && destination->TryFillPolygon(points, count, clip, color, drawMode, Trunc(translateX),
                                                       Trunc(translateY), allowDeviceFill))
        return;
    const int clipLeft = clip.x;
    const int clipRight = clip.x + clip.width - 1;
    const int clipTop = clip.y;
    const int clipBottom = clip.y + clip.height - 1;
    if (count < 1)
        return;

    polygonPointCount = count;
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        order[static_cast<size_t>(i)] = i;
    // The sort reads the points through its capture rather than a process-wide
    // pointer, so fills on different threads do not disturb each other.
    std::sort(order.begin(), order.end(), [points](int a, int b) { return points[a].y < points[b].y; });

    const double ty = translateY;
    const double tx = translateX;
    const int minY = points[order.front()].y;
    const int maxY = points[order.back()].y;
    // A row counts when its centre, y + 0.5, lies within the polygon's height: points from 2 to 5
    // without translation give rows 2 to 4.
    const int firstRow = std::max(clipTop, static_cast<int>(std::ceil(minY + ty - 0.5)));
    const int lastRow = std::min(clipBottom, static_cast<int>(std::floor(maxY + ty - 0.5)));

    constexpr int kMaxSpans = 8192;
    std::vector<ScanSpan> spans;
    activeEdges.clear();
    activeEdges.reserve(static_cast<size_t>(count));
    activeEdgeCount = 0;

    int next = 0;
    for (int y = firstRow; y <= lastRow; ++y) {
        const double centre = y + 0.5;
        while (next < count && points[order[static_cast<size_t>(next)]].y + ty <= centre) {
            const int a = order[static_cast<size_t>(next)];
            ++next;
            // The edge from the previous point to a, and from a to the next point.
            const int prev = a > 0 ? a - 1 : count - 1;
            const int nextPoint = a < count - 1 ? a + 1 : 0;
            const int edges[2][2] = {{prev, prev}, {a, nextPoint}};  // {edge index, other end}
            for (const auto& e : edges) {
                const int edgeIndex = e[0];
                const int other = e[1];
                const PolygonPoint& o = points[other];
                // Edge i runs from point i to the next, wrapping at the end. If the other end was
                // passed by the previous row's centre, the edge is finished and removed; if it
                // lies below this centre, the edge starts here. Otherwise it crosses no row centre
                // and is ignored, which also keeps horizontal edges out of the division below.
                if (o.y + ty <= y - 0.5) {
                    for (size_t k = 0; k < activeEdges.size(); ++k)
                        if (activeEdges[k].index == edgeIndex) {
                            activeEdges.erase(activeEdges.begin() + static_cast<long>(k));
                            break;
                        }
                } else if (o.y + ty > centre) {
                    // Upper end: the smaller y, the later point of the two when equal.
                    const int p0 = edgeIndex;
                    const int p1 = edgeIndex < count - 1 ? edgeIndex + 1 : 0;
                    int upper, lower;
                    if (points[p0].y < points[p1].y) {
                        upper = p0;
                        lower = p1;
                    } else if (points[p1].y < points[p0].y) {
                        upper = p1;
                        lower = p0;
                    } else {
                        upper = p1;
                        lower = p0;
                    }
                    const PolygonPoint& U = points[upper];
                    const PolygonPoint& L = points[lower];
                    ActiveEdge edge;
                    edge.dx = static_cast<double>(L.x - U.x) / static_cast<double>(L.y - U.y);
                    // Starts the edge at this row's centre, even when clipping skipped rows above:
                    // from (0, 0) to (4, 8) dx is 0.5, and x is 0.25 at row 0.
                    edge.x = U.x + tx + edge.dx * (centre - U.y - ty);
                    edge.index = edgeIndex;
                    activeEdges.push_back(edge);
                }
            }
        }
        activeEdgeCount = static_cast<int>(activeEdges.size());
        // Edges may cross between rows, so they are sorted again before being paired. Pairing
        // neighbours gives even-odd filling, where doubly covered areas stay empty.
        std::sort(activeEdges.begin(), activeEdges.end(),
                  [](const ActiveEdge& l, const ActiveEdge& r) { return l.x < r.x; });
        for (size_t k = 0; k + 1 < activeEdges.size(); k += 2) {
            // Takes the pixels whose centres lie between the two edges: 1.25 to 4.0 gives columns
            // 1 to 3.
            const int left = std::max(static_cast<int>(std::ceil(activeEdges[k].x - 0.5)), clipLeft);
            const int right = std::min(static_cast<int>(std::floor(activeEdges[k + 1].x - 0.5)), clipRight);
            if (right >= left && static_cast<int>(spans.size()) < kMaxSpans)
                spans.push_back(ScanSpan{y, left, right - left + 1});
            activeEdges[k].x += activeEdges[k].dx;
            activeEdges[k + 1].x += activeEdges[k + 1].dx;
        }
    }
    activeEdges.clear();
    activeEdges.shrink_to_fit();
    activeEdgeCount = 0;
    polygonPointCount = 0;
    destination->FillSpans(spans.data(), static_cast<int>(spans.size()), color, drawMode);
}

bool Graphics::ClipLine(double& x1, double& y1, double& x2, double& y2) const
{
    const double left = clip.x;
    const double right = static_cast<double>(clip.x) + clip.width;
    const double top = clip.y;
    const double bottom = static_cast<double>(clip.y) + clip.height;
    // Ordering the ends first leaves one test per side and keeps the divisors nonzero, but the
    // caller may get the ends back swapped. A false result can leave the arguments partly changed.
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (x1 < left) {
        if (x2 < left)
            return false;
        // The line from (-10, 0) to (10, 20) cut at left = 0 has slope 1, so y1 becomes 10. y1
        // must be computed before x1 is overwritten.
        y1 += (y2 - y1) / (x2 - x1) * (left - x1);
        x1 = left;
    }
    if (x2 >= right) {
        if (x1 >= right)
            return false;
        const double r = right - 1;
        y2 += (y2 - y1) / (x2 - x1) * (r - x2);
        x2 = r;
    }
    if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (y1 < top) {
        if (y2 < top)
            return false;
        x1 += (x2 - x1) / (y2 - y1) * (top - y1);
        y1 = top;
    }
    if (y2 >= bottom) {
        if (y1 >= bottom)
            return false;
        const double b = bottom - 1;
        x2 += (x2 - x1) / (y2 - y1) * (b - y2);
        y2 = b;
    }
    return true;
}

void Graphics::DrawLine(int x1, int y1, int x2, int y2)
{
    double ax = x1 + static_cast<double>(translateX);
    double ay = y1 + static_cast<double>(translateY);
    double bx = x2 + static_cast<double>(translateX);
    double by = y2 + static_cast<double>(translateY);
    if (!ClipLine(ax, ay, bx, by))
        return;
    destination->DrawLine(ax, ay, bx, by, color, drawMode);
}

void Graphics::DrawString(const std::string& text, int x, int y)
{
    if (!font)
        return;
    // The position is passed untranslated, whereas clip is already in destination coordinates.
    font->DrawString(this, x, y, text, color, clip);
}

}  // namespace Lumo
