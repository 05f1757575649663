/*
 * Checks how the text of a bonus level becomes a BonusLevelDesc and a BonusGeometry, from single
 * element values up to a whole file written and loaded again. Most tests put a short text through
 * Parse and compare the two results. These treat earlier contents differently: elements are added
 * behind those already in the description, the helper flags are set anew, and geometry changes
 * only where the text has a key. A refused text must leave both as they were and give a reason.
 */
#include "game/core/BonusLevelFile.h"

#include "GameTestFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace Lumo {
namespace {

class BonusLevelFile : public GameTestFolder {};

// Leaves out the string's closing zero, so the parser has to stop by the size it is given. Both
// desc and geometry may come in filled, and several tests rely on what they held before.
bool Parse(const std::string& text, BonusLevelDesc& desc, BonusGeometry& geometry, std::string* why = nullptr)
{
    // A copy of exactly the text's bytes, so the sanitizer sees any read beyond them.
    std::vector<uint8_t> bytes(text.begin(), text.end());
    return ParseBonusLevel(bytes.data(), bytes.size(), desc, geometry, why);
}

TEST_F(BonusLevelFile, ElementValuesGiveTimeAndThrowSpeed)
{
    struct Case {
        const char* text;
        int time;
        BonusSpeed speed;
    };
    // The parser sets this itself when no third number is reached. It differs from what zeros
    // give, which is 0.5 and -2.0.
    const BonusSpeed fallback{0.55f, -2.95f};
    // The time is the first number times 10, x is 0.5 + 0.035 times the second and y is -2.0 -
    // 0.095 times the third. So "50 20 10" gives 500, 0.5 + 0.7 = 1.2 and -2.0 - 0.95 = -2.95. In
    // "50 20" the 20 has no blank after it and is lost, which leaves the fallback speed.
    const Case cases[] = {
        {"50 20 10", 500, {1.2f, -2.95f}},
        // The end of the text ends only a third number.
        {"50 20", 500, fallback},
        {"50", -1, fallback},
        {"", -1, fallback},
        {"50 20 ", 500, {1.2f, -2.0f}},
        // Two blanks end an empty number; a fourth is never read.
        {"50  10", 500, {0.5f, -2.95f}},
        {"-3 0 20 99", -30, {0.5f, -3.9f}},
        // A number keeps its first 7 characters; what the C library does not read is 0.
        {"123456789 0 0", 12345670, {0.5f, -2.0f}},
        {"x1 +40 -20", 0, {1.9f, -0.1f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // -1 shows whether the time was written: a lone "50" with no blank after it leaves it
        // alone. The speed of 9 must be replaced in every case.
        int time = -1;
        BonusSpeed speed{9.0f, 9.0f};
        ParseBonusElement(c.text, time, speed);
        EXPECT_EQ(time, c.time);
        EXPECT_FLOAT_EQ(speed.x, c.speed.x);
        EXPECT_FLOAT_EQ(speed.y, c.speed.y);
    }
}

TEST_F(BonusLevelFile, ElementKeysNumberedFromZeroUpToTheFirstGap)
{
    struct Case {
        const char* what;
        const char* elements;
        std::vector<int> kinds;
    };
    // A key ends in the element's number, with the item kind or bird colour as the digit before
    // it: bird32 is number 2 in colour 3, kind 7 + 3 = 10, and herz1 is number 1, kind 6. Where
    // one number has several keys, the order of the lines does not matter. A value that is too
    // long counts as a gap, so e02 is dropped along with e01.
    const Case cases[] = {
        {"item, heart, bird", "e00=1 2 3\nherz1=1 2 3\nbird32=1 2 3\n", {0, 6, 10}},
        {"every item kind and the last colour", "e50=1\ne41=1\ne12=1\nbird73=1\nbird04=1\n", {5, 4, 1, 14, 7}},
        {"a gap drops the rest", "e00=1\ne02=1\n", {0}},
        {"numbers run past 9",
         "e00=1\ne01=1\ne02=1\ne03=1\ne04=1\ne05=1\ne06=1\ne07=1\ne08=1\ne09=1\nherz10=1\n",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6}},
        {"items are tried before hearts and birds", "bird10=1\nherz0=1\ne30=1\n", {3}},
        {"a value over 10 characters is not found", "e00=100 20 10\ne01=1000 200 10\ne02=1\n", {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BonusLevelDesc desc;
        BonusGeometry geometry;
        ASSERT_TRUE(Parse(std::string("[bonus_level]\n") + c.elements, desc, geometry));
        EXPECT_EQ(desc.elementKinds, c.kinds);
        // The three lists run in parallel, one entry in each for every element.
        EXPECT_EQ(desc.releaseTimes.size(), c.kinds.size());
        EXPECT_EQ(desc.speeds.size(), c.kinds.size());
    }
}

TEST_F(BonusLevelFile, GeometryMissingFromAFileKeepsThePreviousLevels)
{
    BonusGeometry geometry;
    BonusLevelDesc desc;
    ASSERT_TRUE(
        Parse("[bonus_level]\ne00=1\ngun_y=480\nelem_y=430\nelem_x_stop=80\ngrenz_left=110\n"
              "grenz_right=690\nto_point=735\n",
              desc, geometry));
    // The values stand in the order of the keys in the text above, from gun_y to to_point.
    EXPECT_EQ(geometry, (BonusGeometry{480, 430, 80, 110, 690, 735}));
    // The same geometry goes in again: only elem_x_stop changes, and the gun_y under [other] is
    // not read.
    ASSERT_TRUE(Parse("[bonus_level]\ne00=1\nelem_x_stop=95\n[other]\ngun_y=1\n", desc, geometry));
    EXPECT_EQ(geometry, (BonusGeometry{480, 430, 95, 110, 690, 735}));
    // A refused file changes neither.
    ASSERT_FALSE(Parse("[bonus_level]\ngun_y=7\n", desc, geometry));
    EXPECT_EQ(geometry, (BonusGeometry{480, 430, 95, 110, 690, 735}));
    // Two, because each accepted text added its one e00 to the same description. A caller that
    // wants one level alone must start with an empty one.
    EXPECT_EQ(desc.ElementCount(), 2u);
}

TEST_F(BonusLevelFile, SpriteSectionsKeepTheirSharedAndCloudQuirks)
{
    struct Case {
        const char* what;
        const char* keys;
        // Compared in the order x, y, xs, ys, mirrored, shared, water, image id. Water and cloud
        // share one field.
        BonusSprite sprite;
    };
    // A mirrorX other than 0 is kept as 1 and turns shared on unless the section has a shared key
    // of its own. A cloud number other than 0 takes the place of the water flag, while cloud=0
    // leaves that flag standing.
    const Case cases[] = {
        {"all keys",
         "x=-40\nxs=140\ny=440\nys=160\nmirrorX=0\nshared=1\nwater=0\ncloud=0\nsprite_key=bonus_ledge1\n",
         {-40, 440, 140, 160, 0, 1, 0, "bonus_ledge1"}},
        {"mirrored without shared comes from the common bank",
         "mirrorX=1\nsprite_key=bg1\n",
         {0, 0, 0, 0, 1, 1, 0, "bg1"}},
        {"mirrored and not shared", "mirrorX=2\nshared=0\n", {0, 0, 0, 0, 1, 0, 0, ""}},
        {"water without a cloud key", "water=1\n", {0, 0, 0, 0, 0, 0, 1, ""}},
        {"water with cloud 0", "water=1\ncloud=0\n", {0, 0, 0, 0, 0, 0, 1, ""}},
        {"a cloud replaces water", "water=1\ncloud=11\n", {0, 0, 0, 0, 0, 0, 11, ""}},
        {"an image id over 20 characters", "sprite_key=abcdefghijklmnopqrstu\n", {0, 0, 0, 0, 0, 0, 0, ""}},
        {"an image id of 20", "sprite_key=abcdefghijklmnopqrst\n", {0, 0, 0, 0, 0, 0, 0, "abcdefghijklmnopqrst"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BonusLevelDesc desc;
        BonusGeometry geometry;
        // The first sprite takes every flag, so nothing of it leaks into the second.
        ASSERT_TRUE(Parse(std::string("[bonus_level]\ne00=1\nsprites=2\n[sprites1]\nmirrorX=1\nwater=1\ncloud=10\n"
                                      "[sprites2]\n") +
                              c.keys,
                          desc, geometry));
        ASSERT_EQ(desc.sprites.size(), 2u);
        // Shared is 1 here through mirrorX alone, and cloud 10 has replaced water 1.
        EXPECT_EQ(desc.sprites[0], (BonusSprite{0, 0, 0, 0, 1, 1, 10, ""}));
        EXPECT_EQ(desc.sprites[1], c.sprite);
    }
}

TEST_F(BonusLevelFile, OnlyTheExactHelperNameWinsIt)
{
    struct Case {
        const char* line;
        uint8_t baboon, indian, brothers;
    };
    // The whole value is compared, case and trailing blank included, so "Babuin", "babuin " and
    // "brother" win nothing.
    const Case cases[] = {
        {"bonus=babuin\n", 1, 0, 0},
        {"bonus=indian\n", 0, 1, 0},
        {"bonus=brothers\n", 0, 0, 1},
        {"bonus=Babuin\n", 0, 0, 0},
        {"bonus=babuin \n", 0, 0, 0},
        {"bonus=brother\n", 0, 0, 0},
        {"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        BonusLevelDesc desc;
        // All three start at 1, so a 0 afterwards proves that the parser cleared the flag.
        desc.baboonWon = desc.indianWon = desc.brothersWon = 1;
        BonusGeometry geometry;
        ASSERT_TRUE(Parse(std::string("[bonus_level]\ne00=1\n") + c.line, desc, geometry));
        EXPECT_EQ(desc.baboonWon, c.baboon);
        EXPECT_EQ(desc.indianWon, c.indian);
        EXPECT_EQ(desc.brothersWon, c.brothers);
    }
}

TEST_F(BonusLevelFile, FilesThatCannotBePlayedAreRefusedUntouched)
{
    struct Case {
        const char* what;
        const char* text;
        bool read;
        size_t sprites;
    };
    // The sprite count is held against the sections the text really has, so even 2147483647 is
    // simply refused. A section without keys still counts as a sprite, and without a sprites key
    // no section is looked at.
    const Case cases[] = {
        {"no element", "[bonus_level]\nsprites=0\n", false, 0},
        {"elements in another section", "[bonus]\ne00=1\n", false, 0},
        {"a negative sprite count", "[bonus_level]\ne00=1\nsprites=-1\n", false, 0},
        {"a count beyond the sections", "[bonus_level]\ne00=1\nsprites=2\n[sprites1]\nx=1\n", false, 0},
        {"a count far beyond", "[bonus_level]\ne00=1\nsprites=2147483647\n[sprites1]\n", false, 0},
        {"no sprites key", "[bonus_level]\ne00=1\n[sprites1]\nx=1\n", true, 0},
        {"an empty section counts", "[bonus_level]\ne00=1\nsprites=1\n[sprites1]\n", true, 1},
        // A name of blanks matches every section name of its length ([sprites1] to
        // [sprites9], then [sprites10] to [sprites99]): within the brackets the file
        // holds that is the reader's rule, beyond them a count the file cannot back.
        {"blank names back no more than their number", "[bonus_level]\ne00=1\nsprites=20\n[        ]\n[         ]\n",
         false, 0},
        {"blank names within the count", "[bonus_level]\ne00=1\nsprites=3\n[        ]\nx=4\n[         ]\n", true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BonusLevelDesc desc;
        // One element is there beforehand, so an untouched description can be told from an emptied
        // one.
        desc.elementKinds = {6};
        desc.releaseTimes = {0};
        desc.speeds = {{}};
        BonusGeometry geometry;
        std::string why;
        EXPECT_EQ(Parse(c.text, desc, geometry, &why), c.read);
        EXPECT_EQ(why.empty(), c.read);
        // An accepted text adds its e00 to the one already there, making 2; a refused one leaves
        // 1.
        EXPECT_EQ(desc.ElementCount(), c.read ? 2u : 1u);
        EXPECT_EQ(desc.sprites.size(), c.sprites);
        // This holds for accepted texts too, since none of them has a geometry key.
        EXPECT_EQ(geometry, BonusGeometry{});
    }
}

TEST_F(BonusLevelFile, WrittenDescriptionReadsBack)
{
    BonusLevelEntries entries;
    entries.elements = {{0, "50 20 10"}, {kBonusHeart, "30 0 0"}, {kBonusBird + 3, "10 5"}};
    entries.geometry = {470, 420, 85, 120, 680, 730};
    // Here water and cloud are two separate values, the last two; reading joins them into one. The
    // mirrored water2 is not shared, so the writer has to put shared=0 in the text, or it would
    // read back as shared.
    entries.sprites = {{"bg2", 0, 0, 800, 600, 0, 0, 0, 0},
                       {"cloud_back2_1", 120, 40, 200, 90, 0, 1, 0, 11},
                       {"water2", 0, 500, 800, 100, 1, 0, 1, 0}};
    entries.bonus = "indian";
    const std::string name = BonusLevelFileName(2, 12);
    EXPECT_EQ(name, "data/levels/level2-12b.lev");
    WriteFile(name, EncodeBonusLevel(entries));

    BonusLevelDesc desc;
    BonusGeometry geometry;
    std::string why;
    ASSERT_TRUE(LoadBonusLevel(name, desc, geometry, &why)) << why;
    EXPECT_EQ(desc.elementKinds, (std::vector<int>{0, 6, 10}));
    EXPECT_EQ(desc.releaseTimes, (std::vector<int>{500, 300, 100}));
    // "10 5" has no third number, so its 5 is not used and the fallback speed comes back.
    EXPECT_EQ(desc.speeds[2], (BonusSpeed{0.55f, -2.95f}));
    EXPECT_EQ(geometry, entries.geometry);
    ASSERT_EQ(desc.sprites.size(), 3u);
    EXPECT_EQ(desc.sprites[1], (BonusSprite{120, 40, 200, 90, 0, 1, 11, "cloud_back2_1"}));
    EXPECT_EQ(desc.sprites[2], (BonusSprite{0, 500, 800, 100, 1, 0, 1, "water2"}));
    EXPECT_EQ(desc.indianWon, 1);

    // A file that is not there fails like a refused text: it gives a reason and leaves the three
    // elements in place.
    EXPECT_FALSE(LoadBonusLevel("data/levels/level9-9b.lev", desc, geometry, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(desc.ElementCount(), 3u);
}

}  // namespace
}  // namespace Lumo
