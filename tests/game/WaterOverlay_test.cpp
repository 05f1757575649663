// The scrolling water overlay of the menu screens: the texture drawn over the base's
// footprint through the mask, tinted, its window sliding one texture per period along
// the overlay's angle.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/app/MenuScenery.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/RecordingImage.h"

namespace LumoTest {
namespace {

// Logs the texture window and tint of the overlay's two ways of drawing.
class WaterLog : public RecordingImage {
public:
    WaterLog() : RecordingImage(800, 600) {}
    void BlitDualTexture(Lumo::Image* image, int x, int y, const Lumo::Rect& s, const Lumo::Color& c, Lumo::DrawMode,
                         Lumo::Image* second, float l, float t, float r, float b, int) override
    {
        std::ostringstream o;
        o << "Dual " << x << "," << y << " " << Str(s) << " " << Str(c) << " uv " << l << "," << t << "," << r << ","
          << b << (second == texture ? " over the texture" : "") << (image == merged ? " through the mask" : "");
        Log(o.str());
    }
    void BlitTextureUV(Lumo::Image* image, float x, float y, float w, float h, const Lumo::Color& c, Lumo::DrawMode,
                       bool, float l, float t, float r, float b) override
    {
        std::ostringstream o;
        o << "UV " << x << "," << y << "," << w << "," << h << " " << Str(c) << " uv " << l << "," << t << "," << r
          << "," << b << (image == texture ? " of the texture" : "");
        Log(o.str());
    }
    const Lumo::Image* texture = nullptr;
    const Lumo::Image* merged = nullptr;
};

std::unique_ptr<Lumo::MemoryImage> Picture(int width, int height)
{
    auto image = std::make_unique<Lumo::MemoryImage>();
    image->Create(width, height);
    return image;
}

TEST(WaterOverlay, DrawsTheScrolledTextureOverTheFootprint)
{
    auto base = Picture(100, 50), mask = Picture(100, 50), texture = Picture(50, 25);
    const Lumo::Color tint(10, 20, 30, 200);
    struct Case {
        const char* what;
        bool masked, drawBase;
        float angle;
        int ticks;
        std::vector<std::string> calls;
    };
    // The window is the base's size over the texture's (2 x 2 at zoom 1) and moves by
    // ticks / period (100) along (cos, sin) of the angle, wrapping after one texture.
    const float quarter = 3.14159265f / 2.0f;
    const Case cases[] = {
        {"masked, along x", true, false, 0.0f, 25, {"Dual 30,40 (0,0,100,50) rgba(10,20,30,200) uv 2.25,2,4.25,4 over the texture through the mask"}},
        {"masked, wrapped", true, false, 0.0f, 130, {"Dual 30,40 (0,0,100,50) rgba(10,20,30,200) uv 2.3,2,4.3,4 over the texture through the mask"}},
        {"plain with its base, along y", false, true, quarter, 40,
         {"Blit 30,40 (0,0,100,50) rgba(255,255,255,255)", "UV 30,40,100,50 rgba(10,20,30,200) uv 2,2.4,4,4.4 of the texture"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Lumo::CSwingImage water;
        water.Set(base.get(), c.masked ? mask.get() : nullptr, texture.get(), 30, 40, 1.0f, 1.0f, 100, c.angle, tint,
                  c.drawBase);
        for (int i = 0; i < c.ticks; ++i)
            water.Tick();
        WaterLog screen;
        screen.texture = texture.get();
        screen.merged = water.merged;
        Lumo::Graphics g(&screen);
        water.Draw(&g);
        EXPECT_EQ(screen.calls, c.calls);
        EXPECT_FALSE(g.GetTintImages()) << "the tint is put back";
    }
    // Without a texture only the base shows, and only when asked for.
    Lumo::CSwingImage bare;
    bare.Set(base.get(), nullptr, nullptr, 30, 40, 1.0f, 1.0f, 100, 0.0f, tint, false);
    WaterLog screen;
    Lumo::Graphics g(&screen);
    bare.Draw(&g);
    EXPECT_TRUE(screen.calls.empty());
}

}  // namespace
}  // namespace LumoTest
