#pragma once
// Golden-image checks: pixels compared exactly with a small PNG under
// tests/golden/. With LUMO_REGENERATE_GOLDEN=1 the PNG is rewritten from the
// pixels instead (on purpose, after checking the new result by eye).
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace LumoTest {

// name is relative to tests/golden without the extension, e.g. "graphics/lines".
// Pixels are 0xAARRGGBB words, row by row.
::testing::AssertionResult MatchesGolden(const std::string& name, const uint32_t* pixels, int width, int height);

// PNG reading and writing of 0xAARRGGBB pixels (8-bit RGBA files).
bool WriteArgbPng(const std::string& path, const uint32_t* pixels, int width, int height);
bool ReadArgbPng(const std::string& path, std::string& error, uint32_t*& pixels, int& width, int& height);

}  // namespace LumoTest
