// The bonus levels: their pictures (the boat, spring board and elements in the common
// bank, each chapter's ledge and deck beside the scenery) and their descriptions.
#include "tools/datasetbuilder/Bonus.h"

#include <algorithm>
#include <string>
#include <vector>

#include "game/core/IniFile.h"
#include "tools/datasetbuilder/Chapters.h"
#include "tools/datasetbuilder/Paint.h"
#include "tools/datasetbuilder/Scenery.h"
#include "tools/datasetbuilder/SceneryKit.h"

namespace Builder {

namespace {

// Draws the bonus levels' pictures into two banks of the data set, then writes a text description
// for each chapter whose last level is a bonus level. A description starts as tables of throws and
// sprites, becomes INI text, and is read back and checked before it is stored. The check looks
// each sprite up among the pictures already in the on-demand bank, so the scenery has to be in the
// set before BuildBonusLevels runs, and the ledges and decks are added before any text is made. A
// failed check throws BuildError and ends the build.
constexpr const char* kCommon = "game";
constexpr const char* kOnDemand = "game_sec";
constexpr const char* kFolder = "bonus";

std::string Numbered(const char* stem, int n) { return stem + std::to_string(n); }

void AddBonusPictures(DataSet& set)
{
    {
        Canvas c(kBoard.width, kBoard.height);
        PaintBoard(c.cr());
        c.Save(set, kCommon, kFolder, {.name = "board_bonus"});
    }
    {
        Canvas c(kSpring.width, kSpring.height);
        PaintSpring(c.cr());
        c.Save(set, kCommon, kFolder, {.name = "spring_bonus"});
    }
    {
        // Cels are stacked downward in one tall sheet: 7 rows of 64 px make it 448 px high, and
        // row 2 starts at y = 128. The row number itself is passed on, because the boat's cels run
        // from one end of a half turn to the other and do not loop.
        Canvas c(kBoat.width, kBoat.height * kBoat.rows);
        for (int row = 0; row < kBoat.rows; ++row)
            PaintBoatCel(c.cr(), row * kBoat.height, row);
        c.Save(set, kCommon, kFolder, {.name = "boat_bonus", .rows = kBoat.rows});
    }
    {
        Canvas c(kRipple.width, kRipple.height);
        PaintRipple(c.cr());
        c.Save(set, kCommon, kFolder, {.name = "ripple"});
    }
    {
        Canvas c(kWaves.width, kWaves.height * kWaves.rows);
        // The phase is row / rows, so 6 rows give 0 to 5/6 and never 1. Phase 1 would look like
        // phase 0 and hold that picture for two cels when the loop restarts.
        for (int row = 0; row < kWaves.rows; ++row)
            PaintWavesCel(c.cr(), row * kWaves.height, double(row) / kWaves.rows);
        c.Save(set, kCommon, kFolder, {.name = "waves", .rows = kWaves.rows});
    }
    for (int kind = 0; kind < kBonusElementImages; ++kind) {
        Canvas c(kElement.width, kElement.height * kElement.rows);
        for (int row = 0; row < kElement.rows; ++row)
            PaintElementCel(c.cr(), kind, row * kElement.height, double(row) / kElement.rows);
        c.Save(set, kCommon, kFolder, {.name = Numbered("bonus_el_", kind + 1), .rows = kElement.rows});
    }
    // The last chapter gets no ledge or deck. A bonus level there would need those two images in
    // the bank, and CheckDescription would refuse it without them.
    for (int chapter = 1; chapter < kChapters; ++chapter) {
        Canvas ledge(kLedge.width, kLedge.height);
        PaintLedge(ledge.cr(), chapter);
        ledge.Save(set, kOnDemand, kFolder, {.name = Numbered("bonus_ledge", chapter)});
        Canvas deck(kDeck.width, kDeck.height);
        PaintDeck(deck.cr(), chapter);
        deck.Save(set, kOnDemand, kFolder, {.name = Numbered("bonus_deck", chapter)});
    }
}

// One scenery sprite of a description.
struct BonusSpriteDesc {
    std::string key;
    int x, y, xs, ys;
    int mirrorX = 0;
    int water = 0;
    int cloud = 0;  // 11 gives a back cloud of the stage cloud layer
};

// One element thrown: kind 0-5 a bonus item, 6 a heart, 7 + colour a bird; it waits
// time x 10 ticks at the stop, and a and b set its throw (speed x from a, upward
// speed from b).
struct BonusElementDesc {
    int kind;
    int time, a, b;
};

struct BonusLevelDesc {
    int chapter;
    const char* helper;  // nullptr: the level wins none
    std::vector<BonusElementDesc> elements;
    std::vector<BonusSpriteDesc> sprites;
};

// The elements of chapter c's bonus level: more of them, with more bird colours and
// shorter waits, chapter by chapter; a heart every few throws. Never colour 7.
std::vector<BonusElementDesc> ElementsOf(int chapter)
{
    // The seed depends on the chapter alone, so a chapter gets the same throws in every build.
    // Each draw moves the generator on: adding, dropping or reordering one changes all later
    // throws of that chapter.
    SceneryRng rng(9100 + chapter);
    const int count = 8 + 2 * chapter;
    const int colours = std::min(7, 2 + chapter);
    std::vector<BonusElementDesc> out;
    for (int i = 0; i < count; ++i) {
        // Every fifth throw is a heart, and that test comes first because it must win over the
        // even and odd ones. The first ten throws are item, bird, item, bird, heart, bird, item,
        // bird, item, heart. Chapter 1 draws from 3 bird colours; from chapter 5 on the limit of 7
        // holds, giving colours 0-6.
        int kind;
        if (i % 5 == 4)
            kind = 6;
        else if (i % 2 == 0)
            kind = int(rng.Next() % 6);
        else
            kind = 7 + int(rng.Next() % colours);
        // The first throw has a fixed wait and takes no random number. Later waits are 166-205 in
        // chapter 1 and 91-130 in chapter 6; the floor of 80 starts to matter at chapter 7, where
        // the formula could reach 76.
        const int time = i == 0 ? 100 : std::max(80, 220 - chapter * 15 - int(rng.Next() % 40));
        const int a = int(rng.Next() % (6 + chapter * 2));
        const int b = int(rng.Next() % (8 + chapter * 2));
        out.push_back({kind, time, a, b});
    }
    return out;
}

std::vector<BonusSpriteDesc> SpritesOf(int chapter)
{
    const BonusGeometry& g = kBonusGeometry;
    const std::string c = std::to_string(chapter);
    const Size deco = kDecoSizes[0];
    // Each key must equal the name of a picture in the on-demand bank. Ledge and deck sit at elemY
    // + 10 and have their walking surface 10 px down, which puts it at y = 450, under the
    // elements' feet. The deck is shifted 14 px left because its planks start at x = 14 in the
    // picture, so they begin exactly at grenzRight. The trailing numbers are mirrorX, water and
    // cloud.
    return {
        {"bg" + c, 0, 0, kScreenWidth, kScreenHeight},
        {"cloud_back" + c + "_1", 120, 40, kCloudBack.width, kCloudBack.height, 0, 0, 11},
        {"cloud_back" + c + "_2", 470, 90, kCloudBack.width, kCloudBack.height, 0, 0, 11},
        {"deco" + c + "_1", -40, g.elemY + 30 - deco.height, deco.width, deco.height},
        {"bonus_ledge" + c, 0, g.elemY + 10, kLedge.width, kLedge.height},
        {"bonus_deck" + c, g.grenzRight - 14, g.elemY + 10, kDeck.width, kDeck.height},
        {"water" + c, 0, g.waterY, kWater.width, kWater.height, 0, 1, 0},
    };
}

// The throw's index n always ends the key, after a single digit for the item kind or bird colour:
// kind 3 as throw 12 is "e312", kind 9 as throw 1 is "bird21". Hearts carry the index alone.
std::string KeyOf(const BonusElementDesc& e, int n)
{
    if (e.kind < 6)
        return "e" + std::to_string(e.kind) + std::to_string(n);
    if (e.kind == 6)
        return "herz" + std::to_string(n);
    return "bird" + std::to_string(e.kind - 7) + std::to_string(n);
}

std::string Describe(const BonusLevelDesc& d)
{
    const BonusGeometry& g = kBonusGeometry;
    std::string s = "[bonus_level]\n";
    for (size_t n = 0; n < d.elements.size(); ++n) {
        const BonusElementDesc& e = d.elements[n];
        s += KeyOf(e, int(n)) + "=" + std::to_string(e.time) + " " + std::to_string(e.a) + " " + std::to_string(e.b) +
             "\n";
    }
    s += "gun_y=" + std::to_string(g.gunY) + "\n";
    s += "elem_y=" + std::to_string(g.elemY) + "\n";
    s += "elem_x_stop=" + std::to_string(g.elemXStop) + "\n";
    s += "grenz_left=" + std::to_string(g.grenzLeft) + "\n";
    s += "grenz_right=" + std::to_string(g.grenzRight) + "\n";
    s += "to_point=" + std::to_string(g.toPoint) + "\n";
    s += "sprites=" + std::to_string(d.sprites.size()) + "\n";
    // This line has to come before the first [sprites] header, since it belongs to the
    // [bonus_level] section.
    if (d.helper)
        s += std::string("bonus=") + d.helper + "\n";
    for (size_t k = 0; k < d.sprites.size(); ++k) {
        const BonusSpriteDesc& p = d.sprites[k];
        s += "[sprites" + std::to_string(k + 1) + "]\n";
        s += "x=" + std::to_string(p.x) + "\n";
        s += "xs=" + std::to_string(p.xs) + "\n";
        s += "y=" + std::to_string(p.y) + "\n";
        s += "ys=" + std::to_string(p.ys) + "\n";
        // shared is always written: a missing key would take mirrorX's value.
        s += "mirrorX=" + std::to_string(p.mirrorX) + "\n";
        s += "shared=0\n";
        s += "water=" + std::to_string(p.water) + "\n";
        s += "cloud=" + std::to_string(p.cloud) + "\n";
        s += "sprite_key=" + p.key + "\n";
    }
    return s;
}

// Reads the description back the way the game does and refuses one it would play
// wrongly: fewer than 5 elements, a bird of colour 7, no water sprite, a sprite whose
// image the on-demand bank lacks, or a helper other than the one asked for.
void CheckDescription(const std::string& text, const BonusLevelDesc& d, const std::vector<std::string>& images,
                      const std::string& file)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    auto find = [&](const std::string& section, const std::string& key, std::string& value, int n) {
        return Lumo::IniFindValue(bytes, text.size(), section, key, value, n);
    };
    int elements = 0;
    // Throws are counted by trying all 15 possible keys for index 0, 1, 2 and so on, until an
    // index has none. A gap in the numbering would therefore hide everything after it. Colour 7 is
    // among the candidates so that it is recognised and refused, not taken for the end of the
    // list.
    for (;; ++elements) {
        std::string value;
        bool found = false;
        std::vector<std::string> keys;
        for (int k = 0; k < 6; ++k)
            keys.push_back("e" + std::to_string(k) + std::to_string(elements));
        keys.push_back("herz" + std::to_string(elements));
        for (int colour = 0; colour < 8; ++colour)
            keys.push_back("bird" + std::to_string(colour) + std::to_string(elements));
        for (const std::string& key : keys) {
            if (find("bonus_level", key, value, 10)) {
                if (key == "bird7" + std::to_string(elements))
                    throw BuildError(file + ": a bird of colour 7");
                found = true;
                break;
            }
        }
        if (!found)
            break;
    }
    // Comparing with the table catches a key that was written but could not be found again, which
    // would cut the level short.
    if (elements < 5 || elements != int(d.elements.size()))
        throw BuildError(file + ": the game reads " + std::to_string(elements) + " elements");
    std::string value;
    if (!find("bonus_level", "sprites", value, 10) || Lumo::IniParseInt(value) != int(d.sprites.size()))
        throw BuildError(file + ": sprite count");
    bool water = false;
    for (size_t k = 1; k <= d.sprites.size(); ++k) {
        const std::string section = "sprites" + std::to_string(k);
        std::string key, w, c;
        if (!find(section, "sprite_key", key, 21) || std::find(images.begin(), images.end(), key) == images.end())
            throw BuildError(file + ": sprite " + key + " has no image");
        find(section, "water", w, 10);
        find(section, "cloud", c, 10);
        // A sprite counts as water only if its cloud value is 0, so one with both set does not
        // satisfy the rule.
        if (Lumo::IniParseInt(c) == 0 && Lumo::IniParseInt(w) != 0)
            water = true;
    }
    if (!water)
        throw BuildError(file + ": no water sprite");
    std::string helper;
    find("bonus_level", "bonus", helper, 10);
    // A null helper is compared as an empty string, so a level without one passes only if no
    // helper was read.
    if (helper != (d.helper ? d.helper : ""))
        throw BuildError(file + ": helper " + helper);
}

// The helper each chapter's bonus level wins.
const char* HelperOf(int chapter)
{
    switch (chapter) {
    case 1: return "babuin";
    case 5: return "brothers";
    case 6: return "indian";
    default: return nullptr;
    }
}

}  // namespace

void BuildBonusLevels(DataSet& set)
{
    AddBonusPictures(set);
    std::vector<std::string> images;
    // Taken after AddBonusPictures, so the list holds the new ledges and decks as well as what
    // earlier builders put there.
    for (const auto& d : set.Section(kOnDemand))
        images.emplace_back(d.name);
    for (int chapter = 1; chapter <= kChapters; ++chapter) {
        // Only the last level of a chapter is considered. Chapters count from 1 but the table from
        // 0, hence the - 1.
        const int level = kLevelsPerChapter[chapter - 1];
        if (!IsBonusLevel(chapter, level))
            continue;
        const BonusLevelDesc d{chapter, HelperOf(chapter), ElementsOf(chapter), SpritesOf(chapter)};
        const std::string file = "data/levels/level" + std::to_string(chapter) + "-" + std::to_string(level) + "b.lev";
        const std::string text = Describe(d);
        // The check stands before WriteText so that a refused description is never stored.
        CheckDescription(text, d, images, file);
        set.WriteText(file, text);
    }
}

}  // namespace Builder
