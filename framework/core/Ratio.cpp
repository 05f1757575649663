#include "core/Ratio.h"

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
    numerator = static_cast<int32_t>(theNumerator / a);
    denominator = static_cast<int32_t>(theDenominator / a);
}

}  // namespace Lumo
