#pragma once
// Conversion of UTF-16 text to an 8-bit code page, for configuration files saved as
// UTF-16. Code pages 1251 and 1252 and UTF-8 (65001) are known; in any other code page
// characters outside ASCII become "?", as unmappable characters do.
#include <cstdint>
#include <string>

namespace Lumo {

std::string Utf16ToCodePage(const char16_t* text, size_t length, uint32_t codePage);

}  // namespace Lumo
