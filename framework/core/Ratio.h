#pragma once

#include <cstdint>

namespace Lumo {

// A reduced fraction, used for aspect ratios.
class Ratio {
public:
    Ratio() = default;
    Ratio(int32_t theNumerator, int32_t theDenominator) { Set(theNumerator, theDenominator); }

    // Stores the fraction reduced by the greatest common divisor; a denominator of 0
    // gives 1/0. 0/0 has no reduced form and leaves the ratio unchanged. A fraction whose
    // reduced form does not fit (INT32_MIN/-1, -1/INT32_MIN) is stored as given.
    void Set(int32_t theNumerator, int32_t theDenominator);

    int32_t numerator = 1;
    int32_t denominator = 1;
};

}  // namespace Lumo
