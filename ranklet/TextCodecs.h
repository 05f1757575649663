#pragma once
// Small text encoders of the score report: Base64, upper-case hex and the escaping of
// values written into XML and HTML.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Lumo {

// Standard alphabet, "=" padding, no line breaks.
std::string Base64Encode(const uint8_t* bytes, size_t length);
// Two upper-case hexadecimal digits per byte, high nibble first.
std::string HexEncode(const uint8_t* bytes, size_t length);
// Quote, ampersand, less-than and greater-than become entities; other bytes are copied.
void AppendEscaped(std::string& out, std::string_view text);

}  // namespace Lumo
