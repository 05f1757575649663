#include "game/core/GameUtilities.h"

#include "game/core/GameSettings.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <numbers>

namespace Lumo {

float gSinTable[kTrigTableSize];
float gCosTable[kTrigTableSize];

constinit const Color gBirdColors[kBirdColorCount] = {
    Color(255, 255, 255), Color(255, 32, 32),  Color(255, 231, 24), Color(60, 194, 42),
    Color(41, 72, 203),   Color(255, 37, 176), Color(20, 20, 20),
};
constinit const Color gBirdLightColors[kBirdColorCount] = {
    Color(255, 255, 255), Color(255, 128, 128), Color(255, 255, 128), Color(128, 255, 128),
    Color(32, 32, 255),   Color(180, 32, 180),  Color(0, 0, 0),
};
constinit const Color gBoltColors[kBirdColorCount] = {
    Color(128, 128, 255), Color(128, 128, 255), Color(128, 128, 255), Color(128, 128, 255),
    Color(128, 128, 255), Color(128, 128, 255), Color(128, 128, 255),
};

namespace {

// 1024 / 2π as a 32-bit float.
constexpr float kStepsPerRadian = 162.97466f;

// The generator's state and the typed characters belong to the main thread.
uint32_t gGameRandomState = 0;
// A fixed buffer rather than a string: a string is not constant-initialised by every
// compiler and library pair the presets use.
constinit char gTypedKeys[kTypedKeysKept] = {};
constinit size_t gTypedLength = 0;

int TableIndex(float radians)
{
    // The product of two floats is exact in a double, and it must not be rounded to a
    // float before the truncation: the float nearest pi/2 gives 255.99999…, entry 255,
    // where a float product would round up to 256.
    const double steps = static_cast<double>(radians) * static_cast<double>(kStepsPerRadian);
    // Out of the int range (or not a number) the conversion has no value; the machine
    // gives the lowest int there, whose low bits pick entry 0.
    if (!(steps > -2147483649.0 && steps < 2147483648.0))
        return 0;
    return static_cast<int>(steps) & 1023;
}

uint32_t Step()
{
    gGameRandomState = ((gGameRandomState * 123455u) >> 1) + 512344345u;
    return gGameRandomState;
}

// Truncation toward zero into the unsigned range the generator divides by; a value
// beyond it has no meaning for the callers and gives 0 (no step).
uint32_t TruncToUnsigned(double value)
{
    if (!(value >= 1.0 && value < 4294967296.0))
        return 0;
    return static_cast<uint32_t>(value);
}

}  // namespace

void InitTrigTables()
{
    for (int i = 0; i < kTrigTableSize; ++i) {
        const float angle = static_cast<float>(i * 2.0 * std::numbers::pi / 1024.0);
        gSinTable[i] = static_cast<float>(std::sin(angle));
        gCosTable[i] = static_cast<float>(std::cos(angle));
    }
}

float FastSin(float radians) { return gSinTable[TableIndex(radians)]; }

float FastCos(float radians) { return gCosTable[TableIndex(radians)]; }

void SetGameRandomSeed(uint32_t seed) { gGameRandomState = seed; }

int GameRandom(uint32_t n)
{
    if (n == 0)
        return 0;
    return static_cast<int>((Step() % n) & 0x7FFFFFFFu);
}

int GameRandomRange(int a, int b)
{
    if (a == b)
        return a;
    const uint32_t span = static_cast<uint32_t>(b) - static_cast<uint32_t>(a);
    return static_cast<int>(static_cast<uint32_t>(a) + ((Step() % span) & 0x7FFFFFFFu));
}

float GameRandomFloat(float a, float b)
{
    // Worked out beyond float precision, as the arithmetic always was.
    const uint32_t steps = TruncToUnsigned((static_cast<double>(b) - a) * 10000.0);
    if (steps == 0)
        return a;
    const uint32_t d = (Step() % steps) & 0x7FFFFFFFu;
    return static_cast<float>(a + d / 10000.0);
}

uint32_t GameRandomRaw(uint32_t n)
{
    if (n == 0)
        return 0;
    return Step() % n;
}

float GameRandomFloatMilli(float a, float b)
{
    const float width = static_cast<float>((static_cast<double>(a) - b) * 1000.0);
    if (width == 0.0f)
        return a;
    const int r = GameRandom(TruncToUnsigned(width));
    return a - static_cast<float>(r / 1000.0);
}

void* MemAlloc(size_t bytes) { return std::malloc(bytes > 0 ? bytes : 1); }

void MemFree(void* block) { std::free(block); }

int GetDaySeconds()
{
    const std::time_t now = std::time(nullptr);
    // The main thread's only; the library's buffer is not shared with another caller.
    const std::tm* local = std::localtime(&now);
    if (!local)
        return 0;
    return local->tm_hour * 3600 + local->tm_min * 60 + local->tm_sec;
}

std::string FormatClock(int seconds, const std::string& separator)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2d%s%.2d%s%.2d", seconds / 3600, separator.c_str(), (seconds % 3600) / 60,
                  separator.c_str(), seconds % 60);
    return text;
}

std::string FormatGrouped(int value)
{
    std::string text = std::to_string(value);
    const size_t firstDigit = value < 0 ? 1 : 0;
    const char separator = gGameSettings.rasdel_znak;
    for (size_t at = text.size(); at > firstDigit + 3;) {
        at -= 3;
        text.insert(at, 1, separator);
    }
    return text;
}

void AddTypedChar(char c)
{
    if (gTypedLength == kTypedKeysKept) {
        std::memmove(gTypedKeys, gTypedKeys + 1, kTypedKeysKept - 1);
        --gTypedLength;
    }
    gTypedKeys[gTypedLength++] = c;
}

bool MatchTypedCode(const std::string& word)
{
    if (gTypedLength < word.size() ||
        std::memcmp(gTypedKeys + gTypedLength - word.size(), word.data(), word.size()) != 0)
        return false;
    gTypedLength = 0;
    return true;
}

void ClearTypedKeys() { gTypedLength = 0; }

}  // namespace Lumo
