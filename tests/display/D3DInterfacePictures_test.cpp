// One scene of every operation drawn on an 800 x 600 drawing surface through the 3D
// road (GL, headless) and through the software road, compared region by region as the
// window shows them. Needs GL: skipped where the process has none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <functional>
#include <memory>
#include <vector>

#include "DisplayFixture.h"
#include "display/D3DInterface.h"
#include "graphics/Graphics.h"

using namespace Lumo;
using namespace DisplayTest;

namespace {

// Images of the display release their textures through the host, as with the
// application.
class TexturingHost : public TestDisplayHost {
public:
    // The base host handles the image first, then the display drops its textures. The null test
    // covers the time before Scene() has set a display.
    void UnregisterImage(MemoryImage* image) override
    {
        TestDisplayHost::UnregisterImage(image);
        if (display)
            display->DropTextures(image);
    }
    bool ReadBackImageBits(MemoryImage* image) override { return display && display->renderer->ReadBackBits(*image); }
    void WriteRegistryText(const std::string& name, const std::string& value) override { written[name] = value; }
    // Not owned. The host is made before the display, so Scene() points this at each display it
    // creates.
    DDInterface* display = nullptr;
    // Keeps the last value under each name, which lets a test look up the runtime error text.
    std::map<std::string, std::string> written;
};

// One cell of the scene. Scene() clips to the area and moves the origin to its corner before
// calling draw, so coordinates in draw count from that corner and nothing spills into a neighbour.
struct Region {
    const char* name;
    Rect area;
    // Largest difference of a channel allowed on every pixel, or, when fraction > 0,
    // the share of pixels allowed to differ by more than that.
    int channel;
    // Zero selects the strict check on the worst pixel. With 0.03 on 100 x 100 pixels, up to 300
    // of the 10000 may pass the channel limit.
    double fraction;
    std::function<void(Graphics&, DDImage& sprite, DDImage& small)> draw;
};

// Exact in R5G6B5: 0x21 is the 5-bit value 4 widened by repeating its high bits, 0x41 the 6-bit 16
// and 0xC6 the 5-bit 24.
constexpr uint32_t kBlue = 0xFF2141C6u;

// Largest difference over the three colour channels, for example 0x10 for 0x102030 against
// 0x202030. The shift stops at 16, so the top byte, alpha, is left out.
int ChannelDifference(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int shift = 0; shift < 24; shift += 8)
        d = std::max(d, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return d;
}

class D3DPictureTest : public DisplayFixture {
protected:
    // A member is constructed before SetUp() runs, so this is in place when SetUp() asks whether
    // GL is available.
    SoftwareGL allowed{"1"};
    void SetUp() override
    {
        DisplayFixture::SetUp();
        // The skip returns from SetUp() and the test body does not run, but TearDown() still does;
        // resetting the null images there is harmless.
        if (!PlatformTestGLAvailable())
            GTEST_SKIP() << "no GL in this process";
        auto host = std::make_unique<TexturingHost>();
        // The typed pointer is taken before the move hands ownership to app, because Scene() needs
        // it to set the host's display.
        texturing = host.get();
        app = std::move(host);
        app->width = 800;
        app->height = 600;
        app->bitDepth = 32;
        // The window from the base SetUp() gives way to one of the scene's size, as Scene()
        // expects a frame of 800 x 600.
        DestroyWindow(window);
        window = MakeWindow(0, 0, 800, 600);
    }

    void TearDown() override
    {
        sprite.reset();
        small.reset();
        DisplayFixture::TearDown();
    }

    // Draws the scene through one road and returns the frame the window shows.
    std::vector<uint32_t> Scene(bool threeD, const std::vector<Region>& regions)
    {
        // A test may call Scene() twice. The images were made on the earlier display, so they go
        // before it.
        sprite.reset();
        small.reset();
        display.reset();
        // These masks put red in the highest colour byte, so frame pixels read as 0xRRGGBB, the
        // form the tests compare with.
        PlatformTestSetDesktopFormat(32, 0xFF0000, 0xFF00, 0xFF);
        display = std::make_unique<DDInterface>(app.get());
        texturing->display = display.get();
        display->use3D = threeD;
        // use3D is checked again after Init: if 3D were dropped there, the comparison would set
        // the software road against itself and pass.
        if (display->Init(window, true) != RESULT_OK || display->use3D != threeD) {
            // ADD_FAILURE does not leave the function. The empty frame returned next trips the
            // size checks of the tests that index it.
            ADD_FAILURE() << "Init: " << display->errorText;
            return {};
        }

        std::vector<uint32_t> pixels(64 * 48);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                // Columns 0 to 3 are clear, 60 to 63 solid, and alpha climbs by 4 a column between
                // them, for example 128 at column 32, so one sprite covers every kind of blending.
                const uint32_t a = x < 4 ? 0 : (x >= 60 ? 255 : static_cast<uint32_t>(x * 4));
                pixels[static_cast<size_t>(y * 64 + x)] =
                    a << 24 | static_cast<uint32_t>(y * 5) << 16 | 0x80u << 8 | static_cast<uint32_t>(255 - x * 3);
            }
        sprite = std::make_unique<DDImage>(display.get());
        sprite->SetPixels(pixels.data(), 64, 48, true);
        // Opaque images become R5G6B5 textures by design: the checks use colours that
        // format holds exactly, so the two roads can agree to the last bit.
        std::vector<uint32_t> checks(16 * 16);
        // i / 16 is the row, and the lowest bit of i is that of the column, so the sum alternates
        // in both directions, with blue at (0, 0).
        for (int i = 0; i < 256; ++i)
            checks[static_cast<size_t>(i)] = ((i / 16 + i) & 1) ? 0xFFFFFFFFu : kBlue;
        small = std::make_unique<DDImage>(display.get());
        small->SetPixels(checks.data(), 16, 16, true);

        DDImage* screen = display->GetScreenTarget();
        Graphics g(screen);
        // Blended regions depend on what lies beneath them, so both roads start from this one
        // backdrop, 0x283C5A.
        g.SetColor(Color(40, 60, 90));
        g.FillRect(0, 0, 800, 600);
        for (const Region& r : regions) {
            // Each region draws on its own copy, so a colour or draw mode set by one does not
            // reach the next.
            Graphics local(g);
            local.IntersectClip(r.area);
            local.Translate(r.area.x, r.area.y);
            r.draw(local, *sprite, *small);
        }
        EXPECT_TRUE(display->Present(nullptr)) << D3DErrorText();
        int w = 0, h = 0;
        std::vector<uint32_t> frame = Frame(w, h);
        EXPECT_EQ(w, 800);
        EXPECT_EQ(h, 600);
        return frame;
    }

    TexturingHost* texturing = nullptr;
    std::unique_ptr<DDImage> sprite;
    std::unique_ptr<DDImage> small;
};

const std::vector<Region>& Regions()
{
    // Built once, so both roads run the same operations. The areas do not overlap, which pins a
    // difference to a single operation.
    static const std::vector<Region> regions = {
        {"blit", Rect(0, 0, 100, 80), 2, 0, [](Graphics& g, DDImage& s, DDImage&) { g.DrawImage(&s, 10, 10); }},
        {"additive blit", Rect(100, 0, 100, 80), 2, 0,
         [](Graphics& g, DDImage& s, DDImage&) {
             g.SetDrawMode(kDrawModeAdditive);
             g.DrawImage(&s, 10, 10);
         }},
        {"tinted blit", Rect(200, 0, 100, 80), 2, 0,
         [](Graphics& g, DDImage& s, DDImage&) {
             g.SetTintImages(true);
             g.SetColor(Color(255, 128, 64, 200));
             g.DrawImage(&s, 10, 10);
         }},
        {"opaque blit", Rect(300, 0, 100, 80), 2, 0,
         [](Graphics& g, DDImage&, DDImage& small) { g.DrawImage(&small, 10, 10); }},
        {"fill", Rect(400, 0, 100, 80), 2, 0,
         [](Graphics& g, DDImage&, DDImage&) {
             g.SetColor(Color(250, 200, 10, 128));
             g.FillRect(10, 10, 60, 40);
         }},
        {"additive fill", Rect(500, 0, 100, 80), 2, 0,
         [](Graphics& g, DDImage&, DDImage&) {
             g.SetDrawMode(kDrawModeAdditive);
             g.SetColor(Color(100, 50, 200, 200));
             g.FillRect(10, 10, 60, 40);
         }},
        // Edge rules and sampling differ by design here: most pixels agree.
        {"polygon", Rect(0, 100, 100, 100), 8, 0.03,
         [](Graphics& g, DDImage&, DDImage&) {
             g.SetColor(Color(255, 255, 0));
             const PolygonPoint p[4] = {{10, 10}, {80, 20}, {70, 80}, {15, 60}};
             g.FillPolygon(p, 4, true);
         }},
        {"line", Rect(100, 100, 100, 100), 8, 0.01,
         [](Graphics& g, DDImage&, DDImage&) {
             g.SetColor(Color(255, 255, 255));
             g.DrawLine(10, 10, 90, 60);
         }},
        {"stretched", Rect(200, 100, 200, 100), 40, 0.06,
         [](Graphics& g, DDImage&, DDImage& small) { g.DrawImage(&small, Rect(10, 10, 64, 48), Rect(0, 0, 16, 16)); }},
        {"rotated", Rect(400, 100, 200, 200), 40, 0.02,
         [](Graphics& g, DDImage& s, DDImage&) { g.DrawImageWithRotation(&s, 50.0f, 50.0f, 32.0f, 24.0f, 0.5); }},
        {"triangles", Rect(600, 100, 200, 200), 40, 0.02,
         [](Graphics& g, DDImage&, DDImage& small) {
             g.SetBilinear(true);
             // The two triangles share the diagonal from (110, 10) to (10, 110) and together show
             // the whole image at 100 x 100.
             const TexVertex t[2][3] = {{{10, 10, 0, 0, 0}, {110, 10, 1, 0, 0}, {10, 110, 0, 1, 0}},
                                        {{110, 10, 1, 0, 0}, {110, 110, 1, 1, 0}, {10, 110, 0, 1, 0}}};
             g.DrawTexturedTriangles(&small, t, 2);
         }},
    };
    return regions;
}

TEST_F(D3DPictureTest, EveryOperationMatchesTheSoftwareRoad)
{
    const std::vector<uint32_t> soft = Scene(false, Regions());
    const std::vector<uint32_t> hard = Scene(true, Regions());
    ASSERT_EQ(soft.size(), hard.size());
    // Two failed scenes would give two empty frames of equal size, so the size itself is checked
    // before the loops index them.
    ASSERT_EQ(soft.size(), 800u * 600u);
    for (const Region& r : Regions()) {
        SCOPED_TRACE(r.name);
        int worst = 0, over = 0, count = 0;
        for (int y = r.area.y; y < r.area.y + r.area.height; ++y)
            for (int x = r.area.x; x < r.area.x + r.area.width; ++x) {
                const size_t i = static_cast<size_t>(y * 800 + x);
                // The worst difference serves the strict check, the count of pixels over the limit
                // the tolerant one.
                const int d = ChannelDifference(soft[i], hard[i]);
                worst = std::max(worst, d);
                over += d > r.channel ? 1 : 0;
                ++count;
            }
        // The zero is written as such in the table, so comparing a double for equality is exact
        // here. Otherwise the share decides: 90 pixels of 10000 give 0.009, which passes a limit
        // of 0.01.
        if (r.fraction == 0)
            EXPECT_LE(worst, r.channel);
        else
            EXPECT_LE(static_cast<double>(over) / count, r.fraction) << "worst " << worst;
    }
}

TEST_F(D3DPictureTest, DualTextureAndUVDraws)
{
    // Only the 3D road is drawn and single pixels are checked, so the tolerances are zero and not
    // read.
    const std::vector<Region> regions = {
        {"uv", Rect(0, 0, 100, 100), 0, 0,
         [](Graphics& g, DDImage&, DDImage& small) { g.DrawImageUV(&small, 10, 10, 32, 32, 0, 0, 2, 2); }},
        {"dual modulate", Rect(100, 0, 100, 100), 0, 0,
         [](Graphics& g, DDImage&, DDImage& small) { g.DrawImageDualTexture(&small, 10, 10, &small, 0, 0, 1, 1, 2); }},
    };
    const std::vector<uint32_t> hard = Scene(true, regions);
    ASSERT_EQ(hard.size(), 800u * 600u);
    auto at = [&](int x, int y) { return hard[static_cast<size_t>(y * 800 + x)] & 0xFFFFFF; };
    // Coordinates past 1 repeat the texture: 32 pixels show the 16 x 16 checks twice.
    for (int y = 0; y < 32; y += 5)
        for (int x = 0; x < 32; x += 3)
            EXPECT_EQ(at(10 + x, 10 + y), at(10 + (x % 16), 10 + (y % 16))) << x << "," << y;
    // Without these two fixed colours the repeat check above would also pass on an area of one
    // flat colour.
    EXPECT_EQ(at(10, 10), kBlue & 0xFFFFFF);
    EXPECT_EQ(at(11, 10), 0xFFFFFFu);
    // The image modulated by itself: white stays white, the blue squares darken.
    const uint32_t blue = at(110, 10), white = at(111, 10);
    EXPECT_EQ(white, 0xFFFFFFu);
    // Modulating multiplies each channel and divides by 255: 0x21 gives 4, 0x41 gives 16 and 0xC6
    // gives 153. The margin of 2 leaves room for rounding.
    EXPECT_LE(ChannelDifference(blue, (0x21 * 0x21 / 255) << 16 | (0x41 * 0x41 / 255) << 8 | (0xC6 * 0xC6 / 255)), 2);
    // Later draws are not spoiled by the second stage.
    EXPECT_EQ(at(150, 50), 0x283C5Au);
}

TEST_F(D3DPictureTest, AFailureInAFrameTurns3DOffDrawingGoesOnInSoftwareAnd3DComesBack)
{
    // With no regions only the backdrop is drawn; the call is made for the running 3D display it
    // leaves behind.
    Scene(true, {});
    ASSERT_TRUE(display->use3D);
    PlatformTestFailCall("IDirect3DDevice7::DrawPrimitive", 1, 0);
    Graphics g(display->GetScreenTarget());
    g.SetColor(Color(255, 0, 0));
    // The first primitive after the failure is armed, so it takes the failure and the recorded
    // text names Rect.
    g.FillRect(0, 0, 10, 10);
    EXPECT_NE(D3DErrorText(), "");
    EXPECT_EQ(texturing->written["Test3D\\RuntimeError"], "DrawPrimitive (Rect): DSERR_GENERIC");
    // Present reports the spoiled frame and leaves use3D false, the flag that steers the next
    // Init.
    EXPECT_FALSE(display->Present(nullptr));
    EXPECT_FALSE(display->use3D);
    // The application's next Init draws in 2D.
    ASSERT_EQ(display->Init(window, true), RESULT_OK);
    // Init sets the display up again, so the screen target is fetched anew instead of drawing on
    // through g.
    Graphics again(display->GetScreenTarget());
    again.SetColor(Color(0, 255, 0));
    again.FillRect(0, 0, 10, 10);
    EXPECT_TRUE(display->Present(nullptr));
    int w, h;
    // Index 5 * 800 + 5 is pixel (5, 5), inside the 10 x 10 fill.
    EXPECT_EQ(Frame(w, h)[5 * 800 + 5] & 0xFFFFFF, 0x00FF00u);

    // And on again at run time: the next Init starts the renderer.
    display->use3D = true;
    ASSERT_EQ(display->Init(window, true), RESULT_OK) << display->errorText;
    Graphics on(display->GetScreenTarget());
    on.SetColor(Color(0, 0, 255));
    on.FillRect(0, 0, 10, 10);
    EXPECT_TRUE(display->Present(nullptr)) << D3DErrorText();
    EXPECT_TRUE(display->use3D);
    EXPECT_EQ(Frame(w, h)[5 * 800 + 5] & 0xFFFFFF, 0x0000FFu);
}

TEST_F(D3DPictureTest, SurfaceBlitsAndReadsKeepCallOrderWithDrawing)
{
    Scene(true, {});
    DDImage* screen = display->GetScreenTarget();
    Graphics g(screen);
    g.SetColor(Color(255, 0, 0));
    g.FillRect(0, 0, 20, 20);
    // The DirectDraw shortcut of an opaque blit lands after the fill, and a fill after it
    // lands on top.
    small->BuildSurface();
    g.DrawImage(small.get(), 0, 0);
    g.SetColor(Color(0, 0, 255));
    g.FillRect(0, 0, 4, 4);
    DDSURFACEDESC desc{};
    desc.dwSize = kDDSurfaceDescSize;
    // No Present() comes before this lock, so the read itself has to find all drawing so far in
    // place and in order.
    ASSERT_EQ(display->drawSurface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr), DD_OK);
    auto px = [&](int x, int y) {
        uint32_t v;
        // Rows are lPitch bytes apart, which may be more than 800 * 4. Copying the bytes avoids a
        // cast to a wider pointer type.
        std::memcpy(&v, static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch + x * 4, 4);
        return v & 0xFFFFFF;
    };
    // (1, 1) lies in the last fill, (5, 0) and (6, 0) are a white and a blue check of the image,
    // and (18, 18) is beyond its 16 x 16 pixels, where the first fill still shows.
    EXPECT_EQ(px(1, 1), 0x0000FFu);
    EXPECT_EQ(px(5, 0), 0xFFFFFFu);
    EXPECT_EQ(px(6, 0), kBlue & 0xFFFFFF);
    EXPECT_EQ(px(18, 18), 0xFF0000u);
    display->drawSurface->Unlock(nullptr);
}

}  // namespace
