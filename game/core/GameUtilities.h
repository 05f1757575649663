#pragma once
// Small services the game's own code shares: table-driven sine and cosine, the game's
// own random generator, the countdown pair, clock and grouped-number texts, the
// buffer of typed characters, and the bird colour tables.
#include "core/Color.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Lumo {

// Sine and cosine of i × 2π / 1024 for i = 0 to 1024 (entries 0 to 1023 are read).
constexpr int kTrigTableSize = 1025;
extern float gSinTable[kTrigTableSize];
extern float gCosTable[kTrigTableSize];

void InitTrigTables();
// The table entry of the step the angle falls in, truncated toward zero; negative
// angles wrap, so the result repeats every 2π. Both need InitTrigTables first.
float FastSin(float radians);
float FastCos(float radians);

// The game's generator, separate from the framework's: the stage's gameplay choices
// draw from it, so a seed replays them. The state is 0 until seeded.
void SetGameRandomSeed(uint32_t seed);
// 0..n − 1; 0 without a step when n is 0.
int GameRandom(uint32_t n);
// a..b − 1 for a < b; a without a step when a equals b.
int GameRandomRange(int a, int b);
// [a, b) in steps of 1/10000 for a ≤ b; a without a step when the range holds no step.
float GameRandomFloat(float a, float b);
// 0..n − 1 without the 31-bit mask; 0 without a step when n is 0.
uint32_t GameRandomRaw(uint32_t n);
// (b, a] in steps of 1/1000 for a ≥ b (a is the upper bound); a when they are equal.
float GameRandomFloatMilli(float a, float b);

// Two ints; the stage keeps its countdowns in them as {period, left}: restarting sets
// left = period, and a countdown runs while both are non-zero.
struct IntPair {
    int first = 0;
    int second = 0;

    void Clear() { first = second = 0; }
    bool BothSet() const { return first != 0 && second != 0; }
};

// A block from the process heap, and its release; MemFree of null does nothing. A
// request of 0 bytes still gives a block of its own.
void* MemAlloc(size_t bytes);
void MemFree(void* block);

// The local time of day in seconds: hours × 3600 + minutes × 60 + seconds.
int GetDaySeconds();

// Hours, minutes and seconds of a count of seconds, two digits each: 3725 with ":"
// gives "01:02:05".
std::string FormatClock(int seconds, const std::string& separator);
// The number in decimal with the rasdel_znak setting between groups of three digits:
// 1234567 gives "1,234,567" when the separator is ','.
std::string FormatGrouped(int value);

// The characters typed during play, matched against the game's fixed words; only the
// last kTypedKeysKept are kept, which is more than the longest word.
constexpr size_t kTypedKeysKept = 16;
void AddTypedChar(char c);
// True, and the typed characters forgotten, when they end with the word.
bool MatchTypedCode(const std::string& word);
void ClearTypedKeys();

// Indexed by bird colour 0 to 6: the bird's colour (texts, the aim guide, its tint),
// its light colour (particles), and the tint of the colour bomb's lightning and the
// stage's sparks.
constexpr int kBirdColorCount = 7;
extern const Color gBirdColors[kBirdColorCount];
extern const Color gBirdLightColors[kBirdColorCount];
extern const Color gBoltColors[kBirdColorCount];

}  // namespace Lumo
