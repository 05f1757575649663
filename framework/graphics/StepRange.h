#pragma once
// The samples of a row that stay inside a range: position start + i * delta (16.16
// fixed point or whole numbers alike), shared by the turned blits of memory images and
// of locked surfaces.
#include <algorithm>
#include <cstdint>

namespace Lumo::StepRange {

// Floor and ceiling of a / d for d > 0.
[[gnu::always_inline]] inline int64_t FloorDiv(int64_t a, int64_t d) { return a >= 0 ? a / d : -((-a + d - 1) / d); }
[[gnu::always_inline]] inline int64_t CeilDiv(int64_t a, int64_t d) { return -FloorDiv(-a, d); }

// Narrows [s, e] to the i with lo <= start + i * delta <= hi. False: none.
[[gnu::always_inline]] inline bool KeepWithin(int64_t start, int64_t delta, int64_t lo, int64_t hi, int64_t& s,
                                              int64_t& e)
{
    if (delta > 0) {
        s = std::max(s, CeilDiv(lo - start, delta));
        e = std::min(e, FloorDiv(hi - start, delta));
    } else if (delta < 0) {
        s = std::max(s, CeilDiv(start - hi, -delta));
        e = std::min(e, FloorDiv(start - lo, -delta));
    } else if (start < lo || start > hi) {
        return false;
    }
    return s <= e;
}

}  // namespace Lumo::StepRange
