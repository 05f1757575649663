// Image drawing of the drawing context: translation, scale, clipping and the
// choice of the destination's operation, checked on a recording destination;
// plus a golden scene drawn onto a memory image.
#include <gtest/gtest.h>

#include <numbers>

#include "RecordingImage.h"
#include "graphics/Graphics.h"
#include "graphics/LazyTransform.h"
#include "graphics/MemoryImage.h"
#include "support/Golden.h"

using namespace Lumo;
using LumoTest::RecordingImage;

namespace {

// Draws go through g onto dest, which logs each call it receives as a string, so a test sees both
// which operation was picked and the rectangle left after clipping. Only() demands exactly one
// logged call, so dest.calls has to be cleared between draws. Translation, scale, clip and tint
// stay on g and carry over to later draws of the same test, while the next test gets a new
// fixture. dest stands before g because g is built from its address. The scene at the end works on
// real pixels through Mem and compares them with a golden picture.
struct GraphicsImagesTest : ::testing::Test {
    RecordingImage dest{200, 100};
    Graphics g{&dest};
    RecordingImage sprite{16, 16};

    std::string Only()
    {
        // EXPECT is used because the fatal ASSERT forms need a function returning void. The test
        // therefore runs on, and the empty check below keeps back() off an empty list.
        EXPECT_EQ(dest.calls.size(), 1u);
        return dest.calls.empty() ? std::string() : dest.calls.back();
    }
};

}  // namespace

TEST_F(GraphicsImagesTest, DrawImageTruncatesTheTranslationAndClips)
{
    g.translateX = 10.7f;
    g.DrawImage(&sprite, 0, 0);
    EXPECT_EQ(Only(), "Blit 10,0 (0,0,16,16) rgba(255,255,255,255)");
    dest.calls.clear();
    g.DrawImage(&sprite, -15, 90);                                     // cut on the left and at the bottom
    EXPECT_EQ(Only(), "Blit 0,90 (4,0,12,10) rgba(255,255,255,255)");  // trunc(-4.3) = -4
    dest.calls.clear();
    // At x 510 the sprite lies wholly beyond the destination's 200 columns, so no call is made,
    // not even one with an empty rectangle.
    g.DrawImage(&sprite, 500, 0);
    EXPECT_TRUE(dest.calls.empty());
}

TEST_F(GraphicsImagesTest, TintingPassesTheContextColour)
{
    // An untinted draw passes opaque white; with tinting on, the whole context colour goes
    // through, alpha 40 included.
    g.SetColor(Color(10, 20, 30, 40));
    g.SetTintImages(true);
    g.DrawImage(&sprite, 0, 0);
    EXPECT_EQ(Only(), "Blit 0,0 (0,0,16,16) rgba(10,20,30,40)");
}

TEST_F(GraphicsImagesTest, ScaleStretchesAboutTheOrigin)
{
    g.scaleX = g.scaleY = 2;
    g.SetQuickStretch(true);
    g.DrawImage(&sprite, 5, 5);
    EXPECT_EQ(Only(), "BlitStretched (10,10,32,32) (0,0,16,16) quick");
    dest.calls.clear();
    // Only the x origin moves. y still scales about 0 by 2, giving 5 * 2 = 10 and a height of 3 *
    // 2 = 6.
    g.scaleOriginX = 4;
    g.scaleX = 1.5f;
    g.DrawImage(&sprite, 5, 5, Rect(0, 0, 3, 3));
    // x: floor((5 - 4) * 1.5) + 4 = 5; width: ceil(3 * 1.5) = 5
    EXPECT_EQ(Only(), "BlitStretched (5,10,5,6) (0,0,3,3) quick");
}

TEST_F(GraphicsImagesTest, SourceRectanglesOutsideTheImageDrawNothing)
{
    // Each rectangle crosses one edge of the 16 x 16 sprite, the first by a single column (10 + 7
    // = 17). Such a source is dropped whole, not trimmed to fit.
    const Rect bad[] = {Rect(10, 0, 7, 4), Rect(0, 10, 4, 7), Rect(-1, 0, 4, 4), Rect(0, -2, 4, 4)};
    for (const Rect& r : bad) {
        g.DrawImage(&sprite, 0, 0, r);
        g.DrawImageMirrored(&sprite, 0, 0, r, true);
    }
    EXPECT_TRUE(dest.calls.empty());
    // 2 + 14 = 16 ends exactly on the edge and is still accepted.
    g.DrawImage(&sprite, 3, 4, Rect(2, 2, 14, 14));
    EXPECT_EQ(Only(), "Blit 3,4 (2,2,14,14) rgba(255,255,255,255)");
}

TEST_F(GraphicsImagesTest, MirroredDrawTakesTheRightCutOffTheLeft)
{
    // The clip hides three columns on the right of the screen. In a mirrored draw these come from
    // the source's left, so the source starts at 3; the unmirrored draw below keeps 0 to 12.
    g.IntersectClip(0, 0, 13, 100);
    g.DrawImageMirrored(&sprite, 0, 0, true);
    EXPECT_EQ(Only(), "BlitMirrored 0,0 (3,0,13,16)");
    dest.calls.clear();
    g.DrawImageMirrored(&sprite, 0, 0, false);
    EXPECT_EQ(Only(), "Blit 0,0 (0,0,13,16) rgba(255,255,255,255)");
    dest.calls.clear();
    g.Translate(2, 3);
    // A stretch is handed on at its full 30 x 30 although the clip is narrower; only the
    // translation has been added.
    g.DrawImageMirrored(&sprite, Rect(1, 1, 30, 30), Rect(0, 0, 16, 16), true);
    EXPECT_EQ(Only(), "BlitStretchedMirrored (3,4,30,30) (0,0,16,16)");
}

TEST_F(GraphicsImagesTest, FloatPositionsHandTheClipOn)
{
    // A fraction that a plain DrawImage would truncate must survive here: 1.5 + 0.25 = 1.75.
    g.translateX = 0.25f;
    g.IntersectClip(0, 0, 50, 50);
    g.DrawImageSubpixel(&sprite, 1.5f, 2.0f);
    EXPECT_EQ(Only(), "BlitSubpixel 1.75,2 (0,0,16,16) clip (0,0,50,50)");
    dest.calls.clear();
    g.DrawImageWithRotation(&sprite, 1, 2, 0.5, 3, 4, Rect(0, 0, 8, 8));
    EXPECT_EQ(Only(), "BlitWithRotation 1.25,2 (0,0,8,8) a=0.5 c=3,4");
    dest.calls.clear();
    Matrix3x3 m;
    // The matrix arrives with its own m02 unchanged; the context's translation goes into the
    // separate position, 1 + 0.25.
    m.m02 = 9;
    g.SetBilinear(true);
    g.DrawImageThroughMatrix(&sprite, m, Rect(0, 0, 4, 4), 1, 1);
    EXPECT_EQ(Only(), "BlitTransformed 1.25,1 (0,0,4,4) m02=9 bilinear");
    dest.calls.clear();
    TexVertex tris[2][3] = {};
    g.DrawTexturedTriangles(&sprite, tris, 2);
    EXPECT_EQ(Only(), "BlitTriangles 2 0.25,0");
}

TEST_F(GraphicsImagesTest, UvAndDualTextureDrawsClipFirst)
{
    g.IntersectClip(0, 0, 10, 10);
    // Columns -2 to 5 and rows 0 to 19 are cut to 6 x 10, while the uv values are passed on as
    // given.
    g.DrawImageUV(&sprite, -2, 0, 8, 20, 0.1f, 0.2f, 0.9f, 1.0f);
    EXPECT_EQ(Only(), "BlitTextureUV 0,0,6,10 uv 0.1,0.2,0.9,1");
    dest.calls.clear();
    // The row above the clip is cut by starting the source at row 1. Six columns fit between x 4
    // and the clip's edge at 10.
    g.DrawImageDualTexture(&sprite, 4, -1, &sprite, 0, 0, 1, 1, 7);
    EXPECT_EQ(Only(), "BlitDualTexture 4,0 (0,1,6,10) 7");
    dest.calls.clear();
    g.DrawImageUV(&sprite, 20, 20, 4, 4, 0, 0, 1, 1);
    EXPECT_TRUE(dest.calls.empty());
}

TEST_F(GraphicsImagesTest, CelsPickTheirCellOrNothing)
{
    sprite.columns = 4;
    sprite.rows = 2;  // cels of 4 x 8
    // A single index runs along the rows: 5 is column 1 of row 1 in a grid four wide, hence source
    // (4,8).
    g.DrawCel(&sprite, 0, 0, 5);
    EXPECT_EQ(Only(), "Blit 0,0 (4,8,4,8) rgba(255,255,255,255)");
    dest.calls.clear();
    // One past the last cel, a negative index, a column past the last and a row past the last all
    // draw nothing.
    g.DrawCel(&sprite, 0, 0, 8);
    g.DrawCel(&sprite, 0, 0, -1);
    g.DrawCel(&sprite, 0, 0, 4, 0);
    g.DrawCelSubpixel(&sprite, 0, 0, 0, 2, false);
    EXPECT_TRUE(dest.calls.empty());
    // The mirrored form goes to a whole-pixel operation, so 2.9 is truncated to 2 even in the
    // sub-pixel call.
    g.DrawCelSubpixel(&sprite, 2.9f, 0, 3, 1, true);
    EXPECT_EQ(Only(), "BlitMirrored 2,0 (12,8,4,8)");
    dest.calls.clear();
    g.DrawCelWithRotation(&sprite, 1, 1, 1, 0, 0.25, 2, 4);
    EXPECT_EQ(Only(), "BlitWithRotation 1,1 (4,0,4,8) a=0.25 c=2,4");
}

// A sheet whose size is not a multiple of its grid: every cel is width / columns
// wide and starts at a multiple of that width, so the remainder column(s) on the
// right and row(s) at the bottom are never drawn.
TEST_F(GraphicsImagesTest, CelsOfAnUnevenSheetStartAtMultiplesOfTheCelSize)
{
    RecordingImage sheet{11, 11};
    sheet.columns = 3;
    sheet.rows = 3;  // cels of 3 x 3; the last two columns and rows belong to none
    struct Case {
        int column;
        int row;
        const char* call;
    };
    const Case cases[] = {
        {0, 0, "Blit 0,0 (0,0,3,3) rgba(255,255,255,255)"}, {1, 0, "Blit 0,0 (3,0,3,3) rgba(255,255,255,255)"},
        {2, 0, "Blit 0,0 (6,0,3,3) rgba(255,255,255,255)"}, {0, 2, "Blit 0,0 (0,6,3,3) rgba(255,255,255,255)"},
        {2, 2, "Blit 0,0 (6,6,3,3) rgba(255,255,255,255)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cel " << c.column << "," << c.row);
        dest.calls.clear();
        g.DrawCel(&sheet, 0, 0, c.column, c.row);
        EXPECT_EQ(Only(), c.call);
    }
    // Every cel form takes the same rectangle.
    dest.calls.clear();
    g.DrawCel(&sheet, 0, 0, 8);  // column 2 of row 2
    EXPECT_EQ(Only(), "Blit 0,0 (6,6,3,3) rgba(255,255,255,255)");
    dest.calls.clear();
    // Column 2 of row 1 starts at (6,3), because both steps are 11 / 3 = 3.
    g.DrawCelWithRotation(&sheet, 1, 1, 2, 1, 0.25, 1, 1);
    EXPECT_EQ(Only(), "BlitWithRotation 1,1 (6,3,3,3) a=0.25 c=1,1");
    dest.calls.clear();
    g.DrawCelSubpixel(&sheet, 2.9f, 0, 1, 2, true);
    EXPECT_EQ(Only(), "BlitMirrored 2,0 (3,6,3,3)");
}

// DrawImageWithTransform picks its operation from what the transform holds, and (50, 60) is where
// the sprite's centre goes. Unmoved, the 16 x 16 sprite therefore starts at (42, 52). The
// sub-pixel flag adds half a pixel in the plain and rotated cases only. A scale keeps the centre:
// 32 x 8 starts at (50 - 16, 60 - 4) = (34, 56).
TEST_F(GraphicsImagesTest, TransformDispatchTable)
{
    struct Case {
        const char* name;
        void (*build)(LazyTransform&);
        bool subpixel;
        const char* call;
    };
    const Case cases[] = {
        {"translation only, whole pixels", [](LazyTransform& t) { t.Translate(3, 0); }, false,
         "Blit 45,52 (0,0,16,16) rgba(255,255,255,255)"},
        {"translation only, sub-pixel", [](LazyTransform& t) { t.Translate(3, 0); }, true,
         "BlitSubpixel 45.5,52.5 (0,0,16,16) clip (0,0,200,100)"},
        {"rotation, sub-pixel", [](LazyTransform& t) { t.RotateRadians(1); }, true,
         "BlitWithRotation 42.5,52.5 (0,0,16,16) a=1 c=8,8"},
        {"rotation with translation, whole pixels",
         [](LazyTransform& t) {
             // A move before the turn shifts the image against its pivot: the left edge goes to 42
             // + 2 = 44 and the centre of rotation to 8 - 2 = 6, so the pivot stays at 50 on
             // screen.
             t.Translate(2, 0);
             t.RotateRadians(1);
         },
         false, "BlitWithRotation 44,52 (0,0,16,16) a=1 c=6,8"},
        {"mirror", [](LazyTransform& t) { t.Scale(-1, 1); }, true, "BlitMirrored 42,52 (0,0,16,16)"},
        {"scale", [](LazyTransform& t) { t.Scale(2, 0.5f); }, true, "BlitStretched (34,56,32,8) (0,0,16,16)"},
        // A mirror with a vertical scale flips through the mirrored stretch,
        // into a rectangle of positive width.
        {"mirror with vertical scale", [](LazyTransform& t) { t.Scale(-1, 2); }, true,
         "BlitStretchedMirrored (42,44,16,32) (0,0,16,16)"},
        {"complex",
         [](LazyTransform& t) {
             // The later scale also multiplies the move, so m02 is 1 * 2 = 2. This mix is sent on
             // as a matrix.
             t.Translate(1, 0);
             t.Scale(2, 2);
         },
         true, "BlitTransformed 50,60 (0,0,16,16) m02=2"},
    };
    for (const Case& c : cases) {
        RecordingImage d(200, 100);
        Graphics gc(&d);
        LazyTransform t;
        c.build(t);
        gc.DrawImageWithTransform(&sprite, t, 50, 60, c.subpixel);
        ASSERT_EQ(d.calls.size(), 1u) << c.name;
        EXPECT_EQ(d.calls[0], c.call) << c.name;
    }
}

TEST_F(GraphicsImagesTest, NineSliceTilesEdgesAndMiddle)
{
    RecordingImage frame(30, 30);
    // With the default source, corners are a third of the frame, 10 pixels. That leaves 80 x 20
    // between them, or 8 by 2 tiles.
    g.DrawNineSlice(&frame, Rect(0, 0, 100, 40));
    // 4 corners, 8 tiles on top and bottom, 2 on each side, 8 x 2 in the middle.
    ASSERT_EQ(dest.calls.size(), 4u + 16u + 4u + 16u);
    // The indices pin the drawing order: corners 0-3, top and bottom 4-19, sides 20-23, middle
    // 24-39. Reordering the loops breaks these checks even if the picture is the same.
    EXPECT_EQ(dest.calls[0], "Blit 0,0 (0,0,10,10) rgba(255,255,255,255)");
    EXPECT_EQ(dest.calls[1], "Blit 90,0 (20,0,10,10) rgba(255,255,255,255)");
    EXPECT_EQ(dest.calls[3], "Blit 90,30 (20,20,10,10) rgba(255,255,255,255)");
    EXPECT_EQ(dest.calls[4], "Blit 10,0 (10,0,10,10) rgba(255,255,255,255)");
    EXPECT_EQ(dest.calls[19], "Blit 80,30 (10,20,10,10) rgba(255,255,255,255)");
    EXPECT_EQ(dest.calls[20], "Blit 0,10 (0,10,10,10) rgba(255,255,255,255)");
    EXPECT_EQ(dest.calls.back(), "Blit 80,20 (10,10,10,10) rgba(255,255,255,255)");
    dest.calls.clear();
    // A source of zero width has no tiles to lay, so nothing is drawn.
    g.DrawNineSlice(&frame, Rect(0, 0, 100, 40), Rect(0, 0, 0, 30));
    EXPECT_TRUE(dest.calls.empty());
}

TEST_F(GraphicsImagesTest, NineSliceCutsTheLastTileAtTheEdge)
{
    RecordingImage frame(9, 9);  // corners 3, middle 3
    g.DrawNineSlice(&frame, Rect(0, 0, 11, 9));
    // The middle span of 5 takes two tiles; the second is cut to 2 by the clip.
    int cut = 0;
    // Only the x and the 2 x 3 size are matched; the row is left open so that one count covers all
    // three bands.
    for (const std::string& call : dest.calls)
        if (call.find("Blit 6,") == 0 && call.find(",2,3)") != std::string::npos)
            ++cut;
    EXPECT_EQ(cut, 3);  // top, bottom and middle rows
}

namespace {

struct Mem : MemoryImage {
    Mem(int w, int h, uint32_t fill) : MemoryImage(static_cast<ImageRegistry*>(nullptr))
    {
        std::vector<uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(h), fill);
        SetPixels(px.data(), w, h, true);
    }
};

}  // namespace

// Later shapes are drawn over earlier ones, so the order of the steps is part of the golden
// picture.
TEST(GraphicsScene, GoldenPolygonsFramesAndSprites)
{
    Mem screen(64, 48, 0xFF202830);
    Graphics g(&screen);

    // A nine-slice frame source with distinct corners, edges and middle.
    std::vector<uint32_t> px(12 * 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const int cx = x < 4 ? 0 : (x < 8 ? 1 : 2), cy = y < 4 ? 0 : (y < 8 ? 1 : 2);
            // The half-transparent middle lets what lies beneath show through. The channels below
            // stay under 256 (at most 240 and 220), so none spills into the next.
            const uint32_t a = (cx == 1 && cy == 1) ? 0x80u : 0xFFu;
            px[static_cast<size_t>(y * 12 + x)] = a << 24 | static_cast<uint32_t>(cx * 120) << 16 |
                                                  static_cast<uint32_t>(cy * 120) << 8 |
                                                  static_cast<uint32_t>((x + y) * 10);
        }
    Mem frame(12, 12, 0);
    frame.SetPixels(px.data(), 12, 12, true);
    // The middle span is 22 x 14 with tiles of 4, so the last tile in both directions is cut to 2.
    g.DrawNineSlice(&frame, Rect(2, 2, 30, 22));

    g.SetColor(Color(255, 200, 0, 160));
    const PolygonPoint star[] = {{40, 2},  {44, 12}, {54, 12}, {46, 18}, {50, 28},
                                 {40, 22}, {30, 28}, {34, 18}, {26, 12}, {36, 12}};
    g.FillPolygon(star, 10, true);

    // Translation, clip, colour and tint change for the next few draws; without the restore they
    // would also move and cut the last frame.
    g.SaveState();
    g.Translate(4, 26);
    g.IntersectClip(0, 0, 40, 18);
    g.SetColor(Color(0, 160, 255));
    g.DrawRect(0, 0, 20, 12);
    g.DrawLine(-5, -5, 50, 30);
    g.SetColor(Color(255, 255, 255, 200));
    g.SetTintImages(true);
    // Columns 30 to 41 meet a clip that ends at 40, so two are lost.
    g.DrawImage(&frame, 30, 4);  // cut by the clip
    g.RestoreState();
    g.SetDrawMode(1);
    // The frame ends at (62, 46), inside the 64 x 48 screen, and is drawn whole.
    g.DrawImage(&frame, 50, 34);
    EXPECT_TRUE(LumoTest::MatchesGolden("graphics/scene", screen.bits, screen.width, screen.height));
}
