#pragma once
// Bonus level descriptions ("data/levels/level%d-%db.lev"): INI texts whose section
// [bonus_level] lists the elements thrown (bonus items, hearts, birds) with their
// release times and throw speeds, the level's geometry and the helper it wins, and whose
// sections [sprites1] to [spritesN] place the scenery. The writer beside the reader
// makes files of the same layout for the tests.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Lumo {

// Element kinds: 0 to 5 bonus items, 6 a heart, 7 + colour a bird of colour 0 to 7.
inline constexpr int kBonusItemKinds = 6;
inline constexpr int kBonusHeart = 6;
inline constexpr int kBonusBird = 7;
inline constexpr int kBonusBirdColours = 8;

// Pixels per update.
struct BonusSpeed {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const BonusSpeed&, const BonusSpeed&) = default;
};

struct BonusSprite {
    int x = 0, y = 0, xs = 0, ys = 0;
    uint8_t mirrored = 0;
    // 1 when the image comes from the common bank rather than the on-demand bank.
    uint8_t shared = 0;
    // The cloud value when it is not 0 (10 a front, 11 a back cloud), else the water
    // value (non-zero: the water the boat floats on).
    uint8_t waterOrCloud = 0;
    std::string key;
    friend bool operator==(const BonusSprite&, const BonusSprite&) = default;
};

// A description read: the three element lists run in step, in element order.
struct BonusLevelDesc {
    std::vector<int> elementKinds;
    // Ticks an element waits at the stop before it is thrown (t × 10).
    std::vector<int> releaseTimes;
    std::vector<BonusSpeed> speeds;
    std::vector<BonusSprite> sprites;
    // At most one is 1.
    uint8_t baboonWon = 0, brothersWon = 0, indianWon = 0;

    void Clear() { *this = BonusLevelDesc(); }
    size_t ElementCount() const { return elementKinds.size(); }
};

// Where the bonus level stands, in screen pixels: the boat's height, the ledge's and
// the catch zone's height, the stop on the ledge, the boat's range (the catch zone lies
// right of grenzRight) and where a throw that would land too far is aimed instead.
struct BonusGeometry {
    int gunY = 560;
    int elemY = 530;
    int elemXStop = 90;
    int grenzLeft = 100;
    int grenzRight = 700;
    int toPoint = 710;
    friend bool operator==(const BonusGeometry&, const BonusGeometry&) = default;
};

// The description and geometry of the bonus level being played. A key a file lacks
// keeps the geometry of the bonus level read before it.
extern BonusLevelDesc gBonusLevelDesc;
extern BonusGeometry gBonusGeometry;

// Reads an element's value "t a b": time = t × 10, speed x = a × 0.7 / 20 + 0.5 and
// speed y = b × (−1.9) / 20 − 2. Each number is at most 7 characters and ends at a
// blank; the end of the text ends only the third. With fewer than three numbers ended
// the speed is (0.55, −2.95) and the time is that of a first number ended by a blank
// (else it is left as it was).
void ParseBonusElement(const std::string& text, int& time, BonusSpeed& speed);

// Reads a description from its text, appending to `desc` and setting `geometry`'s
// keys the text holds. Refused (false, `why` says why, `desc` and `geometry` untouched)
// when it lists no element, when its sprite count is negative or when a sprites
// section the count promises is missing.
bool ParseBonusLevel(const uint8_t* text, size_t size, BonusLevelDesc& desc, BonusGeometry& geometry,
                     std::string* why = nullptr);
// The same from a file (a plain file, never from the packed file); a file that does not
// open is refused as well.
bool LoadBonusLevel(const std::string& path, BonusLevelDesc& desc, BonusGeometry& geometry = gBonusGeometry,
                    std::string* why = nullptr);
// "data/levels/level<chapter>-<level>b.lev", both counted from 1.
std::string BonusLevelFileName(int chapter, int level);

// A description as its file states it, for the writer.
struct BonusElementEntry {
    int kind = 0;
    // The value, e.g. "50 20 10".
    std::string value;
};
struct BonusSpriteEntry {
    std::string key;
    int x = 0, y = 0, xs = 0, ys = 0;
    int mirrorX = 0, shared = 0, water = 0, cloud = 0;
};
struct BonusLevelEntries {
    std::vector<BonusElementEntry> elements;
    BonusGeometry geometry;
    std::vector<BonusSpriteEntry> sprites;
    // "babuin", "indian", "brothers"; empty writes no key.
    std::string bonus;
};
// The text of the description: every key written, shared included (a missing shared
// key would take mirrorX's value).
std::string EncodeBonusLevel(const BonusLevelEntries& entries);

}  // namespace Lumo
