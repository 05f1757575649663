#pragma once
// Strict number parsers for texts read from files.
#include <cstdint>
#include <string>

namespace Lumo {

// Strict parsers: optional '-', decimal digits, hexadecimal after "0x" for integers,
// an optional fraction for reals. Anything else fails and stores 0, and so does an
// integer out of range: decimal beyond the int32 range, hexadecimal beyond 32 bits
// (0x80000000 to 0xFFFFFFFF keep their bit pattern, so 0xFFFFFFFF is -1).
bool ParseInt(const std::string& text, int32_t* value);
bool ParseDouble(const std::string& text, double* value);

}  // namespace Lumo
