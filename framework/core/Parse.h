#pragma once
// Strict number parsers for texts read from files.
#include <cstdint>
#include <string>

namespace Lumo {

// Strict parsers: optional '-', decimal digits, hexadecimal after "0x" for integers,
// an optional fraction for reals. Anything else fails and stores 0.
bool ParseInt(const std::string& text, int32_t* value);
bool ParseDouble(const std::string& text, double* value);

}  // namespace Lumo
