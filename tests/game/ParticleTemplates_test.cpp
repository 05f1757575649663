// The 62 particle templates: each slot as the game's table gives it, built from the
// common bank by the loading step and freed at shut-down, and the looks the table's
// odd rows promise.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "game/core/ImageBank.h"
#include "game/effects/ParticleSystem.h"
#include "game/effects/ParticleTypes.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "GameHarness.h"
#include "ParticleDrawLog.h"

namespace Lumo {
namespace {

// image | flags | drag | gravity x, y | mid | cycles | key 0 | key 1 | key 2 [| floor or wave]
// with keys written scale / rotation / red,green,blue / alpha.
const char* const kTable[kParticleTypeCount] = {
    "bomb_cloud | 0x1f | 1 | 0, 0 | 0.3 | 1 | 5 / 0 / 255,200,180 / 0 | 2.5 / 0 / 255,200,180 / 255 | 0 / 0 / "
    "255,200,128 / 0",
    "bomb_cloud | 0x1f | 1 | 0, 0 | 0.3 | 1 | 0.2 / 0 / 180,140,80 / 0 | 1 / 0 / 180,140,80 / 255 | 2 / 0 / 180,140,80 "
    "/ 0",
    "bomb_spark | 0x1b | 1 | 0, 0 | 1 | 1 | 1 / 0 / 255,200,0 / 255 | 1 / 0 / 255,0,0 / 0 | 1 / 0 / 255,200,0 / 0",
    "bomb_dust | 0x1d | 0.98 | 0, 0 | 0.3 | 1 | 0 / 0 / 255,180,0 / 255 | 1 / 0 / 180,128,0 / 255 | 2 / 0 / 0,0,0 / 0",
    "bomb_dust | 0x1f | 0.99 | 0, 0 | 0.1 | 1 | 0.25 / 0 / 255,128,0 / 255 | 0.5 / 0 / 128,80,32 / 255 | 0.2 / 0 / "
    "0,0,0 / 255",
    "bomb_dust | 0x1d | 0.99 | 0, 0 | 0.1 | 1 | 0 / 0 / 255,255,255 / 0 | 0.25 / 0 / 255,255,255 / 255 | 0.4 / 0 / "
    "128,128,128 / 0",
    "glow_star | 0x1f | 1 | 0, 0 | 0.5 | 1 | 0.5 / 0 / 0,0,0 / 255 | 1 / 3.1416 / 64,48,32 / 255 | 0.5 / 6.2832 / "
    "0,0,0 / 255",
    "rocket_spark | 0x5f | 1 | 0, 0 | 0.3 | 1 | 0 / 0 / 255,255,255 / 255 | 1 / 3.7699 / 255,255,220 / 255 | 0 / "
    "12.5664 / 255,0,0 / 255 | floor 560",
    "bomb_spark | 0x1f | 1 | 0, 0 | 0.5 | 1 | 0 / 0 / 255,200,0 / 255 | 0.5 / 0 / 255,200,0 / 255 | 1 / 0 / 255,0,0 / "
    "0",
    "rocket_spark | 0x5f | 1 | 0, 0 | 0.3 | 1 | 0 / 0 / 255,255,255 / 255 | 1 / 3.7699 / 255,255,220 / 255 | 1 / "
    "12.5664 / 0,0,0 / 255 | floor 560",
    "flame_dust | 0x1d | 1 | 0, 0 | 0.1 | 1 | 0 / 0 / 255,255,255 / 255 | 0.1 / 6.2832 / 255,255,255 / 255 | 1 / "
    "12.5664 / 255,255,255 / 0",
    "bomb_cloud | 0x1f | 1 | 0, 0 | 0.5 | 1 | 0.2 / 0 / 255,255,255 / 255 | 0.7 / 6.2832 / 255,128,0 / 255 | 1.2 / "
    "12.5664 / 255,0,0 / 0",
    "bomb_dust | 0x1d | 1 | 0, 0 | 0.5 | 1 | 0 / 0 / 255,255,255 / 0 | 0.5 / 0 / 255,255,255 / 255 | 1 / 0 / "
    "255,255,255 / 0",
    "rocket_spark | 0x1f | 1 | 0, 0 | 0.3 | 1 | 0 / 0 / 255,255,255 / 255 | 1 / 7.5398 / 255,255,255 / 255 | 0 / "
    "25.1327 / 255,255,255 / 255",
    "bomb_spark | 0x1f | 1 | 0, 0 | 0.3 | 1 | 0 / 0 / 255,255,255 / 0 | 0.15 / 7.5398 / 255,255,255 / 255 | 0.5 / "
    "25.1327 / 255,255,255 / 0",
    "dark_rocket | 0x1d | 1 | 0, 0 | 0.3 | 1 | 0 / 0 / 255,255,255 / 255 | 1 / 7.5398 / 255,255,255 / 255 | 0 / "
    "25.1327 / 255,255,255 / 255",
    "dark_bomb_spark | 0x1d | 1 | 0, 0 | 0.3 | 1 | 0 / 0 / 255,255,255 / 0 | 0.15 / 7.5398 / 255,255,255 / 255 | 0.5 / "
    "25.1327 / 255,255,255 / 0",
    "rocket_spark | 0x1f | 1 | 0, 0.1 | 0.3 | 1 | 0 / 0 / 255,255,255 / 255 | 1 / 7.5398 / 255,255,255 / 255 | 0 / "
    "25.1327 / 255,255,255 / 255",
    "bomb_spark | 0x1f | 1 | 0, 0.1 | 0.3 | 1 | 0 / 0 / 255,255,255 / 0 | 0.15 / 7.5398 / 255,255,255 / 255 | 0.5 / "
    "25.1327 / 255,255,255 / 0",
    "glow_star | 0x1f | 1 | 0, 0 | 0.2 | 1 | 4 / 0 / 0,0,0 / 255 | 2 / 12.5664 / 255,255,255 / 255 | 0 / 12.5664 / "
    "128,128,128 / 255",
    "glow_star | 0x1f | 1 | 0, 0 | 0.2 | 1 | 2 / 0 / 0,0,0 / 255 | 1 / 12.5664 / 128,128,128 / 255 | 0 / 12.5664 / "
    "64,64,64 / 255",
    "bomb_spark | 0x1b | 1 | 0, 0 | 0.5 | 1 | 1 / 0 / 255,255,255 / 0 | 1 / 10.0531 / 255,255,255 / 255 | 1 / 25.1327 "
    "/ 255,255,255 / 0",
    "dark_bomb_spark | 0x19 | 1 | 0, 0 | 0.5 | 1 | 1 / 0 / 255,255,255 / 0 | 1 / 10.0531 / 255,255,255 / 255 | 1 / "
    "25.1327 / 255,255,255 / 0",
    "rocket_spark | 0x1f | 0.95 | 0, 0 | 0.1 | 1 | 1 / 0 / 255,255,255 / 0 | 1.5 / 1.2566 / 255,255,255 / 255 | 2 / "
    "12.5664 / 255,255,255 / 0",
    "bomb_spark | 0x1f | 0.95 | 0, 0 | 0.1 | 1 | 0 / 0 / 255,255,255 / 0 | 0.5 / 2.5133 / 255,255,255 / 255 | 1 / "
    "25.1327 / 255,255,255 / 0",
    "glow_spot | 0x17 | 1 | 0, 0 | 0.3 | 1 | 5 / 0 / 255,255,255 / 0 | 3 / 0 / 255,255,255 / 255 | 0 / 0 / 255,255,255 "
    "/ 0",
    "dark_rocket | 0x1d | 0.95 | 0, 0 | 0.1 | 1 | 1 / 0 / 255,255,255 / 0 | 1.5 / 1.2566 / 255,255,255 / 255 | 2 / "
    "12.5664 / 255,255,255 / 0",
    "dark_bomb_spark | 0x1d | 0.95 | 0, 0 | 0.1 | 1 | 0 / 0 / 255,255,255 / 0 | 0.5 / 2.5133 / 255,255,255 / 255 | 1 / "
    "25.1327 / 255,255,255 / 0",
    "bomb_dust | 0x1d | 1 | 0, 0 | 0.15 | 1 | 2 / 0 / 255,255,255 / 0 | 2 / 0 / 255,255,255 / 200 | 2 / 0 / "
    "255,255,255 / 0",
    "bomb_cloud | 0x1f | 0.99 | 0, 0 | 0.1 | 1 | 0.25 / 0 / 255,180,128 / 0 | 0.5 / 0 / 255,180,32 / 180 | 0.2 / 0 / "
    "0,0,0 / 180",
    "rocket_spark | 0x1f | 0.95 | 0, 0 | 0.5 | 3 | 0 / 0 / 128,255,32 / 0 | 1 / 6.2832 / 128,255,32 / 255 | 0 / "
    "12.5664 / 128,255,32 / 0",
    "rocket_spark | 0x17 | 1 | 0, 0 | 0.5 | 1 | 0 / 0 / 32,128,255 / 0 | 1 / 0 / 32,128,255 / 255 | 0 / 0 / 32,128,255 "
    "/ 0",
    "rocket_spark | 0x1f | 1 | 0, 0 | 0.5 | 1 | 0 / 0 / 128,255,32 / 0 | 1 / 6.2832 / 128,255,32 / 255 | 0 / 12.5664 / "
    "128,255,32 / 0",
    "dark_rocket | 0x1d | 0.95 | 0, 0 | 0.1 | 1 | 0.5 / 0 / 255,255,255 / 0 | 1 / 1.2566 / 255,255,255 / 255 | 1.5 / "
    "12.5664 / 255,255,255 / 0",
    "bomb_spark | 0x1f | 0.95 | 0, 0 | 0.1 | 1 | 0 / 0 / 255,255,255 / 0 | 0.5 / 2.5133 / 255,255,255 / 255 | 1 / "
    "25.1327 / 255,255,255 / 0",
    "bomb_dust | 0x1d | 0.98 | 0, 0 | 0.3 | 1 | 0 / 0 / 255,180,0 / 255 | 1 / 0 / 255,80,0 / 255 | 2 / 0 / 0,0,0 / 0",
    "bomb_cloud | 0x1f | 1 | 0, 0 | 0.3 | 1 | 0.2 / 0 / 255,140,80 / 0 | 1 / 0 / 255,140,80 / 255 | 2 / 0 / 255,140,80 "
    "/ 0",
    "bomb_spark | 0x1b | 1 | 0, 0 | 1 | 1 | 1 / 0 / 255,200,0 / 255 | 1 / 0 / 255,0,0 / 0 | 1 / 0 / 255,0,0 / 0",
    "rocket_spark | 0x17 | 1 | 0, 0.01 | 0.5 | 3 | 0.25 / 0 / 255,255,255 / 255 | 0.5 / 0 / 255,255,255 / 255 | 1 / 0 "
    "/ 255,255,255 / 0",
    "firework_spark | 0x1f | 1 | 0, 0.01 | 0.5 | 3 | 0.25 / 0 / 255,255,255 / 255 | 1 / 0 / 255,255,255 / 255 | 0.1 / "
    "0 / 255,255,255 / 0",
    "glow_spot | 0x17 | 1 | 0, 0 | 1 | 1 | 5 / 0 / 255,255,255 / 128 | 1 / 0 / 255,255,255 / 0 | 3 / 0 / 255,255,255 / "
    "0",
    "patel_sm | 0x99 | 0.99 | 0, 0.01 | 0.9 | 1 | 1 / 0 / 255,255,255 / 255 | 1 / 0 / 255,255,255 / 255 | 1 / 0 / "
    "255,255,255 / 0 | wave 1000 ms, 0.01",
    "patel_bg | 0x99 | 0.99 | 0, 0.01 | 0.9 | 1 | 1 / 0 / 255,255,255 / 255 | 1 / 0 / 255,255,255 / 255 | 1 / 0 / "
    "255,255,255 / 0 | wave 1000 ms, 0.01",
    "glow_star | 0x1f | 1 | 0, 0 | 0.2 | 1 | 2 / 0 / 255,255,255 / 0 | 1.6 / 1.2566 / 255,255,255 / 64 | 0 / 6.2832 / "
    "255,255,255 / 0",
    "firework_spark | 0x1b | 0.99 | 0, 0.01 | 0.9 | 1 | 1 / 0 / 255,255,255 / 255 | 1 / 0 / 255,255,255 / 255 | 1 / 0 "
    "/ 255,255,255 / 0",
    "bomb_spark | 0x1f | 1 | 0, 0 | 0.1 | 1 | 0 / 0 / 255,255,255 / 255 | 0.1 / 0 / 255,255,255 / 255 | 1 / 0 / "
    "255,255,255 / 0",
    "rocket_spark | 0x1f | 0.99 | 0, 0 | 0.1 | 1 | 1 / 0 / 255,255,255 / 0 | 1 / 0.6283 / 255,255,255 / 255 | 0 / "
    "6.2832 / 255,255,255 / 0",
    "mana_splash | 0x1f | 1 | 0, 0 | 1 | 1 | 0 / 0 / 255,255,255 / 255 | 2 / 0 / 255,255,255 / 0 | 0 / 0 / 255,255,255 "
    "/ 0",
    "bomb_spark | 0x1f | 1 | 0, 0 | 0.1 | 1 | 0 / 0 / 255,255,255 / 255 | 0.1 / 0 / 255,255,255 / 255 | 1 / 0 / "
    "255,255,255 / 0",
    "firework_spark | 0x17 | 0.98 | 0, 0 | 0.1 | 1 | 0 / 0 / 255,255,255 / 255 | 1 / 0 / 255,255,255 / 255 | 0 / 0 / "
    "255,255,255 / 255",
    "rocket_spark | 0x1f | 0.99 | 0, 0 | 0.5 | 1 | 0.8 / 0 / 0,0,0 / 255 | 0.8 / 6.2832 / 255,160,0 / 255 | 0.8 / "
    "12.5664 / 0,0,0 / 255",
    "rocket_spark | 0x1f | 0.99 | 0, 0 | 0.5 | 1 | 0.8 / 0 / 0,0,0 / 255 | 0.8 / 6.2832 / 255,255,255 / 255 | 0.8 / "
    "12.5664 / 0,0,0 / 255",
    "glow_star | 0x1f | 1 | 0, 0 | 0.2 | 1 | 2 / 0 / 0,0,0 / 255 | 1 / 12.5664 / 255,128,0 / 255 | 0 / 12.5664 / "
    "64,64,64 / 255",
    "rocket_spark | 0x1f | 1 | 0, 0.1 | 0.3 | 1 | 0 / 0 / 0,0,0 / 255 | 1 / 7.5398 / 255,128,0 / 255 | 0 / 25.1327 / "
    "64,64,64 / 255",
    "bomb_spark | 0x1f | 1 | 0, 0.1 | 0.3 | 1 | 0 / 0 / 0,0,0 / 0 | 0.15 / 7.5398 / 255,128,0 / 255 | 0.5 / 25.1327 / "
    "64,64,64 / 0",
    "dark_rocket | 0x1d | 0.95 | 0, -0.1 | 0.1 | 1 | 0.5 / 0 / 255,255,255 / 0 | 1 / 1.2566 / 255,255,255 / 255 | 1.5 "
    "/ 12.5664 / 255,255,255 / 0",
    "bomb_spark | 0x1f | 0.95 | 0, -0.1 | 0.1 | 1 | 0 / 0 / 255,255,255 / 0 | 0.5 / 2.5133 / 255,255,255 / 255 | 1 / "
    "25.1327 / 255,255,255 / 0",
    "rocket_spark | 0x1f | 0.99 | 0, 0 | 0.3 | 1 | 0 / 0 / 255,255,255 / 255 | 1 / 7.5398 / 255,255,255 / 255 | 1 / "
    "25.1327 / 255,255,255 / 0",
    "rocket_spark | 0x1f | 1 | 0, 0 | 0.3 | 1 | 0 / 0 / 255,255,255 / 255 | 1 / 7.5398 / 255,255,255 / 255 | 0 / "
    "25.1327 / 255,255,255 / 255",
    "bomb_dust | 0x1f | 1 | 0, 0.1 | 0.3 | 1 | 0.5 / 0 / 255,255,255 / 0 | 0.45 / 0.9425 / 255,255,255 / 48 | 1.5 / "
    "3.1416 / 0,0,255 / 0",
    "bomb_spark | 0x1b | 1 | 0, 0.1 | 0.3 | 1 | 1 / 0 / 255,255,255 / 0 | 1 / 0 / 255,255,255 / 128 | 1 / 0 / 0,0,255 "
    "/ 0",
    "rocket_spark | 0x11f | 1 | 0, 0 | 0.5 | 2 | 0 / 0 / 128,255,32 / 0 | 1.5 / 6.2832 / 128,255,32 / 255 | 1 / "
    "12.5664 / 128,255,32 / 0"};

// Returns at least one piece: text without the separator comes back whole, empty text as one empty
// piece, and a separator at the end adds an empty last piece. The separator must not be empty, or
// the search would stay on the spot and the loop would not end.
std::vector<std::string> Split(const std::string& text, const std::string& separator)
{
    std::vector<std::string> parts;
    size_t from = 0;
    // Each search starts behind the separator just found, so no piece holds any of it: "0, 0.1"
    // split at ", " gives 0 and 0.1.
    for (size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + separator.size())
        parts.push_back(text.substr(from, at - from));
    // The last piece has no separator behind it, so the loop leaves it to be added here.
    parts.push_back(text.substr(from));
    return parts;
}

// The nearest float is also what a literal such as 0.98f holds, which is why the rows can be
// compared exactly. Text that is no number gives 0 without an error, so a misspelt entry goes
// unnoticed where the template holds 0.
float Number(const std::string& text) { return std::strtof(text.c_str(), nullptr); }

// Reads one key column: 5 / 0 / 255,200,180 / 0 becomes scale 5, rotation 0, red 255, green 200,
// blue 180 and alpha 0. If a piece is missing, at() throws and the test fails instead of reading
// past the vector.
ParticleKey Key(const std::string& text)
{
    const std::vector<std::string> parts = Split(text, " / ");
    // The three colours are a single piece of the outer split, with bare commas between them,
    // unlike the comma and blank of the gravity column.
    const std::vector<std::string> rgb = Split(parts.at(2), ",");
    // Values are given by position, so they must keep to the order of ParticleKey's members. Alpha
    // is piece 3 because the colours together are piece 2.
    return {Number(parts.at(0)), Number(parts.at(1)), Number(rgb.at(0)),
            Number(rgb.at(1)),   Number(rgb.at(2)),   Number(parts.at(3))};
}

// Compares the whole row except the image name, which depends on the bank and is left to the
// callers. The slot indexes kTable unchecked, so it must be from 0 to kParticleTypeCount - 1. A
// failed ASSERT leaves this function alone, and the caller goes on with its next slot.
void ExpectTableRow(int slot, const cParticleType& type)
{
    // Puts the slot and its row into each failure message below, which would otherwise name a key
    // at most.
    SCOPED_TRACE("slot " + std::to_string(slot) + ": " + kTable[slot]);
    const std::vector<std::string> f = Split(kTable[slot], " | ");
    // Image, flags, drag, gravity, mid, cycles and three keys make nine columns; floor or wave is
    // an optional tenth. With fewer than nine the indexes below would run past the vector.
    ASSERT_GE(f.size(), 9u);
    // Base 16 lets strtol take the 0x in front, so 0x1f reads as 31.
    EXPECT_EQ(type.flags, std::strtol(f[1].c_str(), nullptr, 16));
    EXPECT_EQ(type.drag, Number(f[2]));
    const std::vector<std::string> gravity = Split(f[3], ", ");
    EXPECT_EQ(type.gravityX, Number(gravity.at(0)));
    EXPECT_EQ(type.gravityY, Number(gravity.at(1)));
    EXPECT_EQ(type.mid, Number(f[4]));
    EXPECT_EQ(type.cycles, std::atoi(f[5].c_str()));
    // The keys stand in columns 6 to 8. Rotations must agree exactly as well: slot 6 asks for
    // 3.1416, and a template holding a more precise pi would fail.
    for (int k = 0; k < 3; ++k) {
        const ParticleKey want = Key(f[6 + k]);
        const ParticleKey& got = type.keys[k];
        EXPECT_EQ(got.scale, want.scale) << "key " << k;
        EXPECT_EQ(got.rotation, want.rotation) << "key " << k;
        EXPECT_EQ(got.red, want.red) << "key " << k;
        EXPECT_EQ(got.green, want.green) << "key " << k;
        EXPECT_EQ(got.blue, want.blue) << "key " << k;
        EXPECT_EQ(got.alpha, want.alpha) << "key " << k;
    }
    // These zeros are expectations too: a row without a tenth column asks for a template with
    // neither floor nor wave, and a floor row for one without a wave.
    float floorY = 0, amplitude = 0;
    int period = 0;
    // Searching backwards from position 0 can match at the start alone, so this asks whether the
    // column begins with the word. In "floor 560" the number starts at character 6.
    if (f.size() > 9 && f[9].rfind("floor ", 0) == 0)
        floorY = Number(f[9].substr(6));
    if (f.size() > 9 && f[9].rfind("wave ", 0) == 0) {
        // In "wave 1000 ms, 0.01" atoi starts at character 5 and stops at the blank before ms,
        // giving 1000; the amplitude is the piece after the comma.
        period = std::atoi(f[9].c_str() + 5);
        amplitude = Number(Split(f[9], ", ").at(1));
    }
    EXPECT_EQ(type.floorY, floorY);
    EXPECT_EQ(type.wavePeriod, period);
    EXPECT_EQ(type.waveAmplitude, amplitude);
}

std::string ImageName(int slot) { return Split(kTable[slot], " | ").at(0); }

class ParticleTemplates : public LumoTest::GameHarness {
protected:
    // The templates are global, so they are freed here even when an ASSERT ended the test early.
    // Tests that have already freed them pass through here as well, so freeing must cope with
    // slots that are null.
    void TearDown() override
    {
        FreeParticleTypes();
        LumoTest::GameHarness::TearDown();
    }

    // The colour a particle of the template is drawn with at the age, over a 16 × 16
    // image.
    static bool DrawnColour(const cParticleType& from, int age, int life, int (&rgba)[4])
    {
        MemoryImage image(nullptr);
        image.Create(16, 16);
        // The image is a local, so it goes into a copy; the global template would otherwise keep a
        // pointer to it after the return. Image and copy are declared before the system and so
        // outlive it.
        cParticleType type = from;
        type.image = &image;
        // Room for one particle and no emitters, so no other particle can add a blit to the log.
        cParticleSystem system(1, 0);
        cParticle* p = system.FindFreeParticle();
        // The particle is linked and filled by hand and no update runs before the draw, so the age
        // drawn is exactly the one passed in.
        system.LinkAtTail(*p);
        p->type = &type;
        p->flags = type.flags;
        p->age = age;
        p->life = life;
        BlitLog log;
        Graphics g(&log);
        system.Draw(g);
        // No blit, or more than one, counts as a failure too, so true means that rgba holds the
        // colour of the single blit.
        return log.calls.size() == 1 && LoggedColour(log.calls[0], rgba);
    }
};

TEST_F(ParticleTemplates, EverySlotIsAsTheTableGivesIt)
{
    // The numbers of a template do not depend on its image, so a bank without images is enough to
    // check them.
    CEngineImageBase empty(nullptr, nullptr);
    CreateParticleTypes(empty);
    for (int slot = 0; slot < kParticleTypeCount; ++slot) {
        ASSERT_NE(gParticleTypes[slot], nullptr);
        ExpectTableRow(slot, *gParticleTypes[slot]);
        // A bank without the image leaves the template without one.
        EXPECT_EQ(gParticleTypes[slot]->image, nullptr);
    }
    // Freed here rather than left to TearDown, so that the emptied slots can be checked.
    FreeParticleTypes();
    for (const cParticleType* type : gParticleTypes)
        EXPECT_EQ(type, nullptr);
}

TEST_F(ParticleTemplates, LoadingBuildsThemFromTheCommonBankAndShutDownFreesThem)
{
    auto* app = new LumoTest::HarnessApp(1);
    ASSERT_NE(app->Init(), 0);
    app->Run();
    // Fatal, because the checks below need the system, the bank and the templates that loading
    // makes.
    ASSERT_TRUE(app->loadingFinished);
    ASSERT_NE(gParticleSystem, nullptr);
    EXPECT_EQ(gParticleSystem->particles.size(), 2500u);
    EXPECT_EQ(gParticleSystem->emitters.size(), 120u);
    for (int slot = 0; slot < kParticleTypeCount; ++slot) {
        SCOPED_TRACE(slot);
        ASSERT_NE(gParticleTypes[slot], nullptr);
        ExpectTableRow(slot, *gParticleTypes[slot]);
        MemoryImage* image = app->commonBank->FindImage(ImageName(slot));
        // Needed beside the next check: with the image missing from the bank both pointers would
        // be null and compare equal.
        EXPECT_NE(image, nullptr) << ImageName(slot) << " is missing from the common bank";
        EXPECT_EQ(gParticleTypes[slot]->image, image);
    }
    // Deleting the app is the shut-down. It has to reset the globals as well, since a pointer left
    // behind would refer to freed memory.
    delete app;
    EXPECT_EQ(gParticleSystem, nullptr);
    for (const cParticleType* type : gParticleTypes)
        EXPECT_EQ(type, nullptr);
}

// With mid 1 the keys run from key 0 to key 1 over the whole life: no drawn colour
// ever leaves that range toward key 2.
TEST_F(ParticleTemplates, MidOneNeverShowsKeyTwo)
{
    CEngineImageBase empty(nullptr, nullptr);
    CreateParticleTypes(empty);
    // Slots whose mid is 1 in the table; the ASSERT below stops the test if one of them gets
    // another value.
    for (int slot : {2, 37, 40, 47}) {
        SCOPED_TRACE(slot);
        const cParticleType& type = *gParticleTypes[slot];
        ASSERT_EQ(type.mid, 1);
        const ParticleKey& k0 = type.keys[0];
        const ParticleKey& k1 = type.keys[1];
        // A channel may fall as well as rise, so each gets its own bounds: slot 2 runs from green
        // 200 down to 0 and from alpha 255 down to 0, while its red stays at 255.
        const float low[4] = {std::fmin(k0.red, k1.red), std::fmin(k0.green, k1.green), std::fmin(k0.blue, k1.blue),
                              std::fmin(k0.alpha, k1.alpha)};
        const float high[4] = {std::fmax(k0.red, k1.red), std::fmax(k0.green, k1.green), std::fmax(k0.blue, k1.blue),
                               std::fmax(k0.alpha, k1.alpha)};
        // Ages 0 to 990 in a life of 1000, so the particle has not reached its end at any step.
        for (int age = 0; age < 1000; age += 10) {
            int rgba[4];
            ASSERT_TRUE(DrawnColour(type, age, 1000, rgba));
            // The bounds are whole numbers, so a blend between them stays inside whether it is cut
            // or rounded to an int.
            for (int c = 0; c < 4; ++c)
                EXPECT_TRUE(rgba[c] >= low[c] && rgba[c] <= high[c]) << "age " << age << " channel " << c;
        }
    }
}

// Slot 4 has mid 0.1, so age 999 of 1000 lies 0.899 / 0.9, about 0.999, of the way from key 1 to
// key 2. On a straight run red would be 128 × 0.0011, about 0.14, and green and blue less, so all
// three come out as 0. Alpha is 255 in all three keys, so the spot darkens without fading.
TEST_F(ParticleTemplates, SlotFourEndsAsAnOpaqueDarkSpot)
{
    CEngineImageBase empty(nullptr, nullptr);
    CreateParticleTypes(empty);
    int rgba[4];
    // 999 is the last whole age before the life of 1000 is used up.
    ASSERT_TRUE(DrawnColour(*gParticleTypes[4], 999, 1000, rgba));
    EXPECT_EQ(rgba[0], 0);
    EXPECT_EQ(rgba[1], 0);
    EXPECT_EQ(rgba[2], 0);
    EXPECT_EQ(rgba[3], 255);
}

}  // namespace
}  // namespace Lumo
