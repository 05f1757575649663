/*
 * Clips two double rectangles by taking the larger near edges and the smaller far edges, then
 * measuring between them.
 */
#include "core/RectD.h"

#include <algorithm>

namespace Lumo {

RectD RectD::Intersection(const RectD& a, const RectD& b)
{
    RectD r;
    r.x = std::max(a.x, b.x);
    r.width = std::min(a.x + a.width, b.x + b.width) - r.x;
    r.y = std::max(a.y, b.y);
    r.height = std::min(a.y + a.height, b.y + b.height) - r.y;
    if (r.width < 0 || r.height < 0)
        return RectD();
    return r;
}

}  // namespace Lumo
