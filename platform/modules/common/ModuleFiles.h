#pragma once
// Whole files into memory for the music modules, through the layer's file functions (so
// Windows-style names resolve).
#include <cstdint>
#include <cstdio>
#include <vector>

namespace LumoModules {

// Everything from the file's current position to its end.
std::vector<uint8_t> ReadToEnd(FILE* file);

// The whole file named `path`; false when it cannot be opened.
bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes);

}  // namespace LumoModules
