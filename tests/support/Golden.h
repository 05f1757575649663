#pragma once
// Golden-image checks: pixels compared exactly with a small PNG under
// tests/golden/. With LUMO_REGENERATE_GOLDEN=1 the PNG is rewritten from the
// pixels instead (on purpose, after checking the new result by eye).
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace LumoTest {

// name is relative to tests/golden without the extension, e.g. "graphics/lines".
// Pixels are 0xAARRGGBB words, row by row. The source tree is sourceDir when it
// is not empty, else $LUMO_SOURCE_DIR, else the first folder above the working
// folder that holds tests/golden.
::testing::AssertionResult MatchesGoldenIn(const std::string& sourceDir, const std::string& name,
                                           const uint32_t* pixels, int width, int height);

// A test binary can name its source tree at build time with
// LUMO_TEST_SOURCE_DIR (target_compile_definitions).
inline ::testing::AssertionResult MatchesGolden(const std::string& name, const uint32_t* pixels, int width, int height)
{
#ifdef LUMO_TEST_SOURCE_DIR
    return MatchesGoldenIn(LUMO_TEST_SOURCE_DIR, name, pixels, width, height);
#else
    return MatchesGoldenIn(std::string(), name, pixels, width, height);
#endif
}

// PNG reading and writing of 0xAARRGGBB pixels (8-bit RGBA files).
bool WriteArgbPng(const std::string& path, const uint32_t* pixels, int width, int height);
bool ReadArgbPng(const std::string& path, std::string& error, uint32_t*& pixels, int& width, int& height);

}  // namespace LumoTest
