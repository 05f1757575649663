// The bonus levels of the built data set, read back through the game's description
// reader, and played by the elements' own rules with a boat that meets every throw.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "game/bonus/BonusLevelHost.h"
#include "game/bonus/BonusPlayfield.h"
#include "game/core/BonusLevelFile.h"
#include "game/core/ContainerFormats.h"
#include "game/core/GameUtilities.h"
#include "tools/datasetbuilder/Chapters.h"

namespace {

const std::string kSet = LUMO_DATASET_DIR;

struct BonusLevel {
    int chapter = 0, level = 0;
    Lumo::BonusLevelDesc desc;
    Lumo::BonusGeometry geometry;
    // Chapter 2, level 5 gives "2-5b".
    std::string Name() const { return std::to_string(chapter) + "-" + std::to_string(level) + "b"; }
};

// Every bonus level of the adventure that the reader takes, read once.
const std::vector<BonusLevel>& BonusLevels()
{
    // The lambda runs on the first call only. A level that cannot be read is reported as a failure
    // in whichever test made that call and is left out of the list.
    static const std::vector<BonusLevel> levels = [] {
        std::vector<BonusLevel> all;
        for (int c = 1; c <= Builder::kChapters; ++c)
            for (int l = 1; l <= Builder::kLevelsPerChapter[c - 1]; ++l) {
                if (!Builder::IsBonusLevel(c, l))
                    continue;
                BonusLevel level{c, l, {}, {}};
                std::string why;
                if (Lumo::LoadBonusLevel(kSet + "/" + Lumo::BonusLevelFileName(c, l), level.desc, level.geometry, &why))
                    all.push_back(std::move(level));
                else
                    ADD_FAILURE() << level.Name() << ": " << why;
            }
        return all;
    }();
    return levels;
}

// The names of a bank section as the bank reads them.
std::set<std::string> SectionNames(const std::string& section)
{
    // A file that cannot be opened gives no bytes and so an empty set, which makes the image
    // lookups fail by name.
    std::ifstream in(kSet + "/data/" + section + ".ddi", std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::set<std::string> names;
    // Entries of fixed size follow the first four bytes. The bound drops an incomplete entry at
    // the end, and a file too short for one entry yields no names.
    for (size_t at = 4; at + Lumo::kImageDescriptorSize <= bytes.size(); at += Lumo::kImageDescriptorSize) {
        Lumo::ImageDescriptor entry;
        std::memcpy(&entry, bytes.data() + at, Lumo::kImageDescriptorSize);
        // A name that fills its whole field has no terminating zero, so the length is capped at
        // the field size.
        names.insert(std::string(entry.name, strnlen(entry.name, sizeof entry.name)));
    }
    return names;
}

TEST(BonusLevelSet, EveryBonusLevelReadsWithTheImagesItNeeds)
{
    // Counts one for each chapter whose last level is a bonus level, while BonusLevels looks at
    // every level. The two agree only if no bonus level stands earlier in a chapter and all of
    // them could be read.
    int expected = 0;
    for (int c = 1; c <= Builder::kChapters; ++c)
        expected += Builder::IsBonusLevel(c, Builder::kLevelsPerChapter[c - 1]) ? 1 : 0;
    ASSERT_EQ(static_cast<int>(BonusLevels().size()), expected);
    const std::set<std::string> common = SectionNames("game");
    for (const char* name : {"board_bonus", "boat_bonus", "spring_bonus", "ripple", "waves", "water_tex"})
        EXPECT_TRUE(common.count(name)) << name;
    for (const BonusLevel& level : BonusLevels()) {
        SCOPED_TRACE(level.Name());
        for (int kind : level.desc.elementKinds) {
            // A bird of colour 7 has no picture of its own.
            EXPECT_LT(kind, Lumo::kBonusBird + 7);
            // Kind 0 needs "bonus_el_1", counted from one, while kind kBonusBird + 2 needs
            // "bird2_w", counted from zero.
            const std::string image = kind < Lumo::kBonusBird ? "bonus_el_" + std::to_string(kind + 1)
                                                              : "bird" + std::to_string(kind - Lumo::kBonusBird) + "_w";
            EXPECT_TRUE(common.count(image)) << image;
        }
        // The boat is drawn after the water sprite only.
        bool water = false;
        // One sprite with a value other than 0, 10 or 11 is enough to count as water.
        for (const Lumo::BonusSprite& sprite : level.desc.sprites)
            water = water || (sprite.waterOrCloud != 0 && sprite.waterOrCloud != 10 && sprite.waterOrCloud != 11);
        EXPECT_TRUE(water);
        const Lumo::BonusGeometry& g = level.geometry;
        EXPECT_LT(g.elemXStop, g.grenzLeft) << "the stop over the water";
        EXPECT_LE(g.grenzLeft + 2 * Lumo::BonusBoat::kHalfBoard, g.grenzRight) << "the board fits its range";
        EXPECT_LT(g.elemY, g.gunY);
        EXPECT_GT(g.toPoint, g.grenzRight);
        EXPECT_LT(g.toPoint, Lumo::BonusPlayfield::kScreenWidth);
    }
}

class SilentHost : public Lumo::BonusLevelHost {
public:
    void PlaySound(int) override {}
    // Sums the amounts the playfield reports, for comparison with the level's element count after
    // the run.
    void AddProgress(int n) override { thrown += n; }
    void TreasureLanded(const Lumo::BonusElement&) override {}
    void HeartLanded(const Lumo::BonusElement&) override {}
    int thrown = 0;
};

// A boat that stands under the falling element lowest over the water catches every
// element of every level.
TEST(BonusLevelSet, EveryThrowCanBeCaught)
{
    Lumo::InitTrigTables();
    // The fixed seed makes the run repeatable. It is set once, before the loop, so the levels
    // share one random sequence and their order matters.
    Lumo::SetGameRandomSeed(12345);
    for (const BonusLevel& level : BonusLevels()) {
        SCOPED_TRACE(level.Name());
        SilentHost host;
        Lumo::BonusPlayfield field(host);
        field.MakeElements(level.desc, level.geometry);
        field.boat.Start(Lumo::BonusPlayfield::kScreenWidth / 2, level.geometry);
        int n = 0;
        // The loop ends when StepElements returns false. The cap stops a level that never finishes
        // from hanging the test, and n is also the step number given to the boat.
        for (; n < 100000 && field.StepElements(n); ++n) {
            const Lumo::BonusElement* lowest = nullptr;
            // Larger y is lower on the screen. Of two elements coming down at y 200 and 310, the
            // second is chosen; those still rising, or at grenzRight and beyond, are passed over.
            for (const Lumo::BonusElement& e : field.elements)
                if (e.state == Lumo::kElementFlying && e.vy > 0.0f && e.x < level.geometry.grenzRight &&
                    (!lowest || e.y > lowest->y))
                    lowest = &e;
            // An x of 120.7 sends the boat to 124. With nothing coming down no new target is
            // given, but the boat is still updated.
            if (lowest)
                field.boat.MoveTo(static_cast<int>(lowest->x) + 4);
            field.boat.Update(n);
        }
        // Both totals are needed: the first shows that every element was thrown before the loop
        // ended, the second that none of them was missed.
        EXPECT_EQ(host.thrown, static_cast<int>(level.desc.ElementCount()));
        EXPECT_EQ(field.caught, static_cast<int>(level.desc.ElementCount()));
        RecordProperty(level.Name() + "_updates", n);
    }
}

}  // namespace
