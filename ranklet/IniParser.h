#pragma once
// The reader of the library's INI file: "key = value" lines, "#", ";", "//" and "\\"
// comments at line starts, double-quoted values with "/" or "\" escaping the next byte.
// 8-bit text, or UTF-16 with a byte-order mark (code page 1252, or the one named by a
// first line "//codepage N").
#include <cstddef>
#include <cstdint>
#include <string>

namespace Lumo {

using IniKeyCallback = void (*)(const std::string& key, const std::string& value, void* user);

void ParseIniText(const uint8_t* text, size_t length, IniKeyCallback callback, void* user);

}  // namespace Lumo
