#include "core/Ratio.h"

#include <cstdint>

namespace Lumo {

void Ratio::Set(int32_t theNumerator, int32_t theDenominator)
{
    if (theNumerator == 0 && theDenominator == 0)
        return;
    // 64-bit so that INT32_MIN with -1 cannot overflow the remainder or quotient.
    int64_t a = theNumerator;
    int64_t b = theDenominator;
    while (b != 0) {
        int64_t r = a % b;
        a = b;
        b = r;
    }
    // Euclid can end on -1 with INT32_MIN as one of the values, whose quotient does not
    // fit; dividing by +1 instead keeps the fraction exact (INT32_MIN/-1 stays as given)
    // rather than storing a fraction of the opposite sign.
    int64_t n = theNumerator / a;
    int64_t d = theDenominator / a;
    if (n > INT32_MAX || d > INT32_MAX) {
        n = -n;
        d = -d;
    }
    numerator = static_cast<int32_t>(n);
    denominator = static_cast<int32_t>(d);
}

}  // namespace Lumo
