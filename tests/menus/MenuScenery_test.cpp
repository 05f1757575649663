// The menu scenery on its own: cloud files and how clouds leave and come back, the palm
// leaves' swings, the birds in the sky, and the water overlay's mask and scroll.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/MersenneTwister.h"
#include "game/GameTestFolder.h"
#include "game/app/MenuScenery.h"
#include "game/core/IniFile.h"
#include "graphics/MemoryImage.h"

namespace LumoTest {
namespace {

using Lumo::CCloudLayer;
using Lumo::CMenuFlyers;
using Lumo::CPalmTree;

class MenuScenery : public GameTestFolder {
protected:
    void SetUp() override
    {
        GameTestFolder::SetUp();
        Lumo::RandomSeed(4242);
    }
    void TearDown() override
    {
        Lumo::IniFreeCache();
        GameTestFolder::TearDown();
    }
    // A cloud file of `count` clouds, each `width` x 40 moving at `velocity`.
    static std::string CloudFile(const std::string& name, int count, int clouds, int width, float velocity)
    {
        std::string text = "[main]\noblaka_num=" + std::to_string(count) + "\n";
        for (int k = 1; k <= clouds; ++k)
            text += "[oblako" + std::to_string(k) + "]\nxs=" + std::to_string(width) +
                    "\nys=40\nvel=" + std::to_string(velocity) + "\nspr=cloud\n";
        WriteFile(name, text);
        Lumo::IniFreeCache();
        return name;
    }
};

TEST_F(MenuScenery, CloudCountIsKeptWithinTenAndAMissingFileGivesNone)
{
    struct Case {
        int count;
        int expected;
    };
    for (const Case& c : {Case{15, 10}, Case{10, 10}, Case{3, 3}, Case{0, 0}, Case{-4, 0}}) {
        SCOPED_TRACE(c.count);
        CCloudLayer layer(CloudFile("clouds" + std::to_string(c.count + 10) + ".ini", c.count, 12, 100, 1.0f));
        EXPECT_EQ(layer.count, c.expected);
        EXPECT_TRUE(layer.loaded);
    }
    CCloudLayer missing("no-such.ini");
    EXPECT_TRUE(missing.loaded);
    EXPECT_EQ(missing.count, 0);
    // Without a path nothing ever starts.
    CCloudLayer none("");
    none.Start();
    EXPECT_FALSE(none.started);
}

TEST_F(MenuScenery, CloudsEnterOneByOneAndWaitAfterLeaving)
{
    CCloudLayer layer(CloudFile("clouds.ini", 3, 3, 100, 1.0f));
    layer.Start();
    ASSERT_TRUE(layer.started);
    // Only the first is on screen; the others wait beyond the left edge, staggered.
    EXPECT_GE(layer.clouds[0].x, 0.0f);
    EXPECT_LT(layer.clouds[0].x, 800.0f);
    for (int k = 1; k < 3; ++k) {
        EXPECT_EQ(layer.clouds[k].x, -50.0f);
        EXPECT_EQ(layer.clouds[k].wait, 1300 * k);
        EXPECT_GE(layer.clouds[k].y, 20.0f);
        EXPECT_LT(layer.clouds[k].y, 170.0f);
    }
    for (int t = 0; t < 1300; ++t)
        layer.Update();
    EXPECT_EQ(layer.clouds[1].x, -50.0f);
    layer.Update();
    EXPECT_EQ(layer.clouds[1].x, -49.0f);

    // A cloud 100 wide moving right leaves once it is past 910, then waits at -50.
    layer.clouds[0].x = 909.0f;
    layer.clouds[0].wait = 0;
    layer.Update();
    EXPECT_EQ(layer.clouds[0].x, 910.0f);
    layer.Update();
    EXPECT_EQ(layer.clouds[0].x, -50.0f);
    EXPECT_GE(layer.clouds[0].wait, 0);
    EXPECT_LT(layer.clouds[0].wait, 5000);
}

TEST_F(MenuScenery, WrappedCloudsComeBackAtOnceAtTheirHeight)
{
    CCloudLayer layer(CloudFile("wrap.ini", 1, 1, 100, -2.0f));
    layer.Start();
    layer.SetWrap(true);
    layer.SetPosition(-97.0f, 33.0f, 0);
    layer.Update();
    EXPECT_EQ(layer.clouds[0].x, -99.0f);
    layer.Update();
    EXPECT_EQ(layer.clouds[0].x, 800.0f);
    EXPECT_EQ(layer.clouds[0].y, 33.0f);
    EXPECT_EQ(layer.clouds[0].wait, 0);
    layer.Update();
    EXPECT_EQ(layer.clouds[0].x, 798.0f);
}

TEST_F(MenuScenery, StageSlotsPastTheCountAreIgnored)
{
    CCloudLayer layer(CloudFile("slots.ini", 2, 2, 100, 1.0f));
    layer.Start();
    Lumo::MemoryImage image;
    image.Create(64, 30);
    layer.SetImage(&image, 1);
    EXPECT_EQ(layer.clouds[1].width, 64);
    EXPECT_EQ(layer.clouds[1].height, 30);
    // Setting a position ends the cloud's wait.
    ASSERT_GT(layer.clouds[1].wait, 0);
    layer.SetPosition(5.0f, 6.0f, 1);
    EXPECT_EQ(layer.clouds[1].wait, 0);
    for (int index : {2, 9, 10, -1}) {
        layer.SetImage(&image, index);
        layer.SetPosition(1.0f, 1.0f, index);
    }
    EXPECT_EQ(layer.count, 2);
    for (int k = 2; k < CCloudLayer::kMaxClouds; ++k)
        EXPECT_EQ(layer.clouds[k].image, nullptr);
    layer.DrawCloud(nullptr, 2);  // past the count: nothing is drawn, nothing is touched
}

TEST_F(MenuScenery, LeavesSwingToTheirAmplitudeThenToTheNegativeSide)
{
    struct Case {
        float amplitude;
        float firstPeak;  // the extreme of the first swing
        float later;      // the extreme of every later swing
    };
    for (const Case& c : {Case{0.05f, 0.05f, -0.05f}, Case{-0.05f, -0.05f, -0.05f}}) {
        SCOPED_TRACE(c.amplitude);
        WriteFile("palm.ini", "[palm_leaf1]\nspr=leaf\nangl=" + std::to_string(c.amplitude) + "\n");
        Lumo::IniFreeCache();
        CPalmTree palm("palm.ini");
        Lumo::MemoryImage leaf;
        leaf.Create(4, 4);
        palm.leaves[0].image = &leaf;
        palm.Start();
        float high = 0, low = 0;
        bool away = false;
        std::vector<float> peaks;
        // Speeds are at least 0.0002 per tick: a swing and back within 500 ticks.
        for (int t = 0; t < 3000 && peaks.size() < 4; ++t) {
            palm.Update();
            const float a = palm.leaves[0].angle;
            high = std::max(high, a);
            low = std::min(low, a);
            if (a != 0)
                away = true;
            if (a == 0 && away) {
                peaks.push_back(high > 0 ? high : low);
                high = low = 0;
                away = false;
            }
        }
        ASSERT_GE(peaks.size(), 3u);
        EXPECT_NEAR(peaks[0], c.firstPeak, 1e-5);
        for (size_t i = 1; i < peaks.size(); ++i)
            EXPECT_NEAR(peaks[i], c.later, 1e-5) << "swing " << i;
    }
}

TEST_F(MenuScenery, FlyersTurnAtTheEdgeAndDartWhenTouched)
{
    CMenuFlyers flyers;
    flyers.Start();
    for (const CMenuFlyers::Flyer& f : flyers.flyers) {
        EXPECT_GE(f.y, 0.0f);
        EXPECT_LT(f.y, 202.0f);
        EXPECT_EQ(f.speed<0, f.x> 400);
    }
    CMenuFlyers::Flyer& f = flyers.flyers[2];
    f.x = 849.5f;
    f.speed = 1.0f;
    f.boost = 0;
    flyers.Update();
    // Respawned in the same update at the x it reached, now flying left.
    EXPECT_EQ(f.x, 850.5f);
    EXPECT_LT(f.speed, 0.0f);
    EXPECT_GE(-f.speed, 1.0f);
    EXPECT_LT(-f.speed, 3.0f);
    EXPECT_GE(f.y, 32.0f);
    EXPECT_LT(f.y, 202.0f);

    // The pointer within 20 pixels on both axes startles it; the boost then fades.
    f.x = 400.0f;
    f.y = 100.0f;
    f.speed = -1.5f;
    flyers.Startle(421, 100);
    EXPECT_EQ(f.boost, 0.0f);
    flyers.Startle(420, 80);
    EXPECT_EQ(f.boost, -2.0f);
    flyers.Update();
    EXPECT_FLOAT_EQ(f.x, 396.5f);
    EXPECT_FLOAT_EQ(f.boost, -1.98f);
}

TEST_F(MenuScenery, MaskGivesTheWaterItsAlphaOnlyWhenTheSizesMatch)
{
    Lumo::MemoryImage colour, mask, other;
    colour.Create(4, 2);
    mask.Create(4, 2);
    other.Create(3, 2);
    for (int i = 0; i < 8; ++i) {
        colour.GetPixels()[i] = 0xFF102030u;
        mask.GetPixels()[i] = 0xFF000000u | static_cast<uint32_t>(i * 30) << 16 | 0x00FFFFu;
    }
    colour.MarkBitsChanged();
    mask.MarkBitsChanged();
    std::unique_ptr<Lumo::MemoryImage> merged(Lumo::MergeAlphaMask(&colour, &mask));
    ASSERT_NE(merged, nullptr);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(merged->GetPixels()[i], static_cast<uint32_t>(i * 30) << 24 | 0x102030u) << i;
    std::unique_ptr<Lumo::MemoryImage> plain(Lumo::MergeAlphaMask(&colour, &other));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->width, 4);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(plain->GetPixels()[i], 0xFF102030u) << i;
}

TEST_F(MenuScenery, WaterScrollWrapsAfterOneTextureKeepingItsSign)
{
    struct Case {
        int ticks;
        float axis;
        float offset;
    };
    const float c = 0.70710677f;
    for (const Case& k : {Case{0, c, 0.0f}, Case{3000, c, 0.35355338f}, Case{6000, c, 0.70710677f}, Case{8486, c, 0.0f},
                          Case{3000, -c, -0.35355338f}, Case{100, 0.0005f, 0.0f}}) {
        SCOPED_TRACE(testing::Message() << k.ticks << " " << k.axis);
        EXPECT_NEAR(Lumo::CSwingImage::ScrollOffset(k.ticks, 6000, k.axis), k.offset, 2e-3);
    }
    // A period of 0 in a screen's setting gives no scroll, not a division by zero.
    EXPECT_EQ(Lumo::CSwingImage::ScrollOffset(50, 0, c), 0.0f);
}

}  // namespace
}  // namespace LumoTest
