// The drawing context's state, clipping and primitives, checked through the
// calls it makes on a recording destination.
#include "graphics/Graphics.h"

#include <gtest/gtest.h>

#include <random>

#include "RecordingImage.h"
#include "graphics/MemoryImage.h"

using namespace Lumo;
using LumoTest::RecordingImage;
using LumoTest::Str;

namespace {

// Drives a Graphics bound to a 200 by 100 recording image, then compares either the context's
// public fields or what reached the image, logged as call strings and polygon spans. State set on
// the context (colour, mode, translation, clip) has to be in place before a primitive is called,
// because the primitive combines it into the arguments it sends on. Some tests write clip or
// translation fields directly to get values the setters would reach only in steps. Tables cover
// chosen edge cases, and a seeded random run checks that spans and clipped lines never leave the
// clip.
struct GraphicsTest : ::testing::Test {
    RecordingImage dest{200, 100};
    Graphics g{&dest};
};

}  // namespace

TEST_F(GraphicsTest, InitialStateCoversTheDestination)
{
    EXPECT_EQ(g.clip, Rect(0, 0, 200, 100));
    EXPECT_EQ(Str(g.color), "rgba(0,0,0,255)");
    EXPECT_EQ(g.drawMode, 0);
    EXPECT_TRUE(g.coloredStrings);
    EXPECT_FALSE(g.tintImages);
    EXPECT_FALSE(g.destinationIs3D);
}

TEST(GraphicsNoDestination, DrawsNothing)
{
    // With a null destination the context falls back to the shared empty image, so its clip is
    // zero in size and later calls need no null check of their own.
    Graphics g(nullptr);
    EXPECT_EQ(g.clip, Rect(0, 0, 0, 0));
    EXPECT_EQ(g.destination, Graphics::EmptyImage());
    g.SetColor(Color(255, 0, 0));
    g.FillRect(0, 0, 10, 10);  // reaches the empty image, which draws nothing
    g.DrawLine(0, 0, 5, 5);
}

TEST_F(GraphicsTest, SaveAndRestoreNestAndIgnoreExtraRestores)
{
    g.SetColor(Color(1, 2, 3));
    g.SaveState();
    // The translation and smaller clip are set after the first save and before the second. The
    // first restore must therefore keep them and undo just the colour 9,9,9; the second takes them
    // back to 0 and the full image.
    g.Translate(5, 6);
    g.IntersectClip(0, 0, 10, 10);
    g.SaveState();
    g.SetColor(Color(9, 9, 9));
    g.RestoreState();
    EXPECT_EQ(g.translateX, 5);
    EXPECT_EQ(g.clip, Rect(5, 6, 10, 10));
    g.RestoreState();
    EXPECT_EQ(g.translateX, 0);
    EXPECT_EQ(g.clip, Rect(0, 0, 200, 100));
    EXPECT_EQ(Str(g.color), "rgba(1,2,3,255)");
    g.RestoreState();  // unbalanced: ignored
    EXPECT_EQ(Str(g.color), "rgba(1,2,3,255)");
}

TEST_F(GraphicsTest, CopyTakesStateButNotTheStack)
{
    g.Translate(3, 4);
    g.SaveState();
    Graphics copy(g);
    // The copy starts at 3,4 and moves to 4,5. If the saved entry had been copied too, the restore
    // below would bring x back to 3 instead of leaving it at 4.
    copy.Translate(1, 1);
    copy.RestoreState();  // the copy's stack is empty
    EXPECT_EQ(copy.translateX, 4);
    // Clone hands back a raw pointer that the caller owns, hence the unique_ptr.
    std::unique_ptr<Graphics> clone(g.Clone());
    EXPECT_EQ(clone->translateY, 4);
}

TEST_F(GraphicsTest, IntersectClipTruncatesTheTranslatedRectangle)
{
    g.translateX = 10.7f;
    g.translateY = -0.5f;
    g.IntersectClip(0, 0, 50, 50);
    // Truncation goes toward zero: 10.7 becomes 10, and -0.5 becomes 0, where rounding down would
    // give -1.
    EXPECT_EQ(g.clip, Rect(10, 0, 50, 50));
    g.IntersectClip(300, 0, 5, 5);  // apart: all zero
    EXPECT_EQ(g.clip, Rect(0, 0, 0, 0));
}

TEST_F(GraphicsTest, FillRectSkipsTransparentColourAndPassesEmptyIntersections)
{
    g.SetColor(Color(255, 0, 0, 0));
    g.FillRect(0, 0, 10, 10);
    // Alpha 0 ends the call before the image is reached, so nothing at all is logged.
    EXPECT_TRUE(dest.calls.empty());
    g.SetColor(Color(255, 0, 0, 128));
    g.SetDrawMode(1);
    g.Translate(5, 5);
    g.FillRect(-10, 0, 20, 10);
    g.FillRect(500, 500, 10, 10);
    ASSERT_EQ(dest.calls.size(), 2u);
    // Translated by 5, the rectangle spans x -5 to 15 and y 5 to 15. The clip cuts the left part
    // off, leaving x 0 and width 15.
    EXPECT_EQ(dest.calls[0], "FillRect (0,5,15,10) rgba(255,0,0,128) 1");
    // A rectangle wholly outside the clip is still sent on, as four zeros, so a destination must
    // accept empty rectangles.
    EXPECT_EQ(dest.calls[1], "FillRect (0,0,0,0) rgba(255,0,0,128) 1");
}

TEST_F(GraphicsTest, DrawRectInsideTheClipGoesToTheImageElseFourFills)
{
    g.SetColor(Color(0, 0, 255));
    g.IntersectClip(0, 0, 100, 100);
    g.DrawRect(0, 0, 10, 5);
    ASSERT_EQ(dest.calls.size(), 1u);
    EXPECT_EQ(dest.calls[0], "DrawRect (0,0,10,5)");
    dest.calls.clear();
    // The outline of a 10 by 5 rectangle takes 11 by 6 pixels, with its right edge at x 10. A clip
    // 10 wide ends at x 9, so the outline no longer fits and is sent as separately clipped fills.
    g.clip = Rect(0, 0, 10, 100);
    g.DrawRect(0, 0, 10, 5);
    ASSERT_EQ(dest.calls.size(), 4u);
    // Comparing just the start of the string pins the rectangle and leaves the colour and mode out
    // of the check.
    EXPECT_EQ(dest.calls[0].substr(0, 23), "FillRect (0,0,10,1) rgb");
    EXPECT_EQ(dest.calls[1].substr(0, 23), "FillRect (0,5,10,1) rgb");
    EXPECT_EQ(dest.calls[2].substr(0, 22), "FillRect (0,1,1,4) rgb");
    // The right edge at x 10 only touches the clip: an empty rectangle that keeps its place.
    EXPECT_EQ(dest.calls[3].substr(0, 22), "FillRect (10,1,0,4) rg");
}

TEST(ImageBase, DrawRectIsFourFillsInOrder)
{
    RecordingImage probe(50, 50);
    // The qualified call skips the recording override and runs the base version, whose fills still
    // arrive at the probe through the virtual FillRect.
    probe.Image::DrawRect(Rect(10, 10, 4, 2), Color(), 0);
    ASSERT_EQ(probe.calls.size(), 4u);
    // Width 4 and height 2 give an outline of 5 by 3 pixels. The side fills cover just row 11,
    // between top and bottom, so no corner is painted twice, which would show with a translucent
    // colour.
    EXPECT_EQ(probe.calls[0].substr(0, 21), "FillRect (10,10,5,1) ");
    EXPECT_EQ(probe.calls[1].substr(0, 21), "FillRect (10,12,5,1) ");
    EXPECT_EQ(probe.calls[2].substr(0, 21), "FillRect (10,11,1,1) ");
    EXPECT_EQ(probe.calls[3].substr(0, 21), "FillRect (14,11,1,1) ");
}

TEST_F(GraphicsTest, ClipLineTable)
{
    // ClipLine changes its four arguments in place, so a case holds the input ends, the expected
    // answer and the ends expected afterwards.
    struct Case {
        double x1, y1, x2, y2;
        bool visible;
        double ex1, ey1, ex2, ey2;
    };
    const Case cases[] = {
        {-10, 5, 10, 5, true, 0, 5, 10, 5},       {5, 5, 200, 5, true, 5, 5, 99, 5},
        {200, 5, 5, 5, true, 5, 5, 99, 5},         // endpoints reordered by x
        {-20, -20, -5, -5, false, 0, 0, 0, 0},     // wholly left
        {100, 0, 150, 50, false, 0, 0, 0, 0},      // x starts at the right edge
        {-10, -10, 110, 110, true, 0, 0, 99, 99},  // diagonal through both corners
        {50, -50, 50, 150, true, 50, 0, 50, 99},   // vertical through top and bottom
    };
    // A clip 100 wide has its last pixel at 99, which is why visible lines end at 99 and a line
    // starting at x 100 is rejected.
    g.clip = Rect(0, 0, 100, 100);
    for (const Case& c : cases) {
        double x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        const bool visible = g.ClipLine(x1, y1, x2, y2);
        EXPECT_EQ(visible, c.visible) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        // The ends are compared just when the line is both expected and found to be visible; a
        // rejected line promises nothing about them.
        if (!visible || !c.visible)
            continue;
        EXPECT_DOUBLE_EQ(x1, c.ex1);
        EXPECT_DOUBLE_EQ(y1, c.ey1);
        EXPECT_DOUBLE_EQ(x2, c.ex2);
        EXPECT_DOUBLE_EQ(y2, c.ey2);
    }
}

TEST_F(GraphicsTest, DrawLineAddsTranslationWithoutTruncating)
{
    g.translateX = 0.5f;
    g.DrawLine(1, 1, 5, 3);
    ASSERT_EQ(dest.calls.size(), 1u);
    // 1 + 0.5 stays 1.5 and 5 + 0.5 stays 5.5, unlike the clip rectangle, which loses its
    // fraction.
    EXPECT_EQ(dest.calls[0], "DrawLine 1.5,1 5.5,3");
}

namespace {

// Writes a span as row:start+width, so "3:10+3" means pixels 10, 11 and 12 of row 3.
std::vector<std::string> SpansOf(const RecordingImage& img)
{
    std::vector<std::string> out;
    for (const ScanSpan& s : img.spans)
        out.push_back(std::to_string(s.y) + ":" + std::to_string(s.x) + "+" + std::to_string(s.width));
    return out;
}

}  // namespace

TEST_F(GraphicsTest, PolygonSquareFillsRowsAtPixelCentres)
{
    const PolygonPoint square[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    g.FillPolygon(square, 4, false);
    // The bottom edge lies at y 4 but the last row centre inside is 3.5, so four rows come out and
    // not five.
    EXPECT_EQ(SpansOf(dest), (std::vector<std::string>{"0:0+4", "1:0+4", "2:0+4", "3:0+4"}));
}

TEST_F(GraphicsTest, PolygonCases)
{
    struct Case {
        const char* name;
        std::vector<PolygonPoint> points;
        Rect clip;
        float tx, ty;
        std::vector<std::string> spans;
    };
    // Spans follow from where the edges cross a row's centre line. In the triangle, row 0 is cut
    // at y 0.5, where the slanted edge is at 8 * (1 - 0.5 / 4) = 7, so pixels 0 to 6 are inside.
    // In the bowtie, row 0 has crossings at 0, 0.5, 3.5 and 4, which pair up into pixel 0 and
    // pixel 3. The flat shape crosses no centre line and gives no span.
    const Case cases[] = {
        {"flat", {{0, 3}, {10, 3}, {5, 3}}, Rect(0, 0, 200, 100), 0, 0, {}},
        {"triangle", {{0, 0}, {8, 0}, {0, 4}}, Rect(0, 0, 200, 100), 0, 0, {"0:0+7", "1:0+5", "2:0+3", "3:0+1"}},
        {"clipped", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, Rect(1, 1, 2, 2), 0, 0, {"1:1+2", "2:1+2"}},
        // Centres lying exactly on an edge are inside on both sides.
        {"translated", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, Rect(0, 0, 200, 100), 10.5f, 3, {"3:10+3", "4:10+3"}},
        {"bowtie",
         {{0, 0}, {4, 4}, {4, 0}, {0, 4}},
         Rect(0, 0, 200, 100),
         0,
         0,
         {"0:0+1", "0:3+1", "1:0+2", "1:2+2", "2:0+2", "2:2+2", "3:0+1", "3:3+1"}},
    };
    for (const Case& c : cases) {
        // A new image for each case keeps spans from one shape out of the next comparison.
        RecordingImage img(200, 100);
        Graphics gc(&img);
        gc.clip = c.clip;
        gc.translateX = c.tx;
        gc.translateY = c.ty;
        gc.FillPolygon(c.points.data(), static_cast<int>(c.points.size()), false);
        EXPECT_EQ(SpansOf(img), c.spans) << c.name;
    }
}

TEST_F(GraphicsTest, PolygonDeviceFillIsTriedFirst)
{
    const PolygonPoint tri[] = {{0, 0}, {8, 0}, {0, 4}};
    g.translateX = 2.7f;
    dest.acceptPolygons = true;
    g.FillPolygon(tri, 3, true);
    ASSERT_EQ(dest.calls.size(), 1u);
    // The device receives the clip and a translation cut to whole pixels, 2.7 becoming 2. Once it
    // accepts, no spans follow.
    EXPECT_EQ(dest.calls[0], "TryFillPolygon 3 (0,0,200,100) 2,0");
    dest.acceptPolygons = false;
    dest.calls.clear();
    g.FillPolygon(tri, 3, true);
    ASSERT_EQ(dest.calls.size(), 2u);
    // After a refusal the attempt is still logged as call 0, and the software fill then sends its
    // four rows in one call.
    EXPECT_EQ(dest.calls[1], "FillSpans 4");
}

TEST_F(GraphicsTest, DrawStringWithoutFontDoesNothing)
{
    g.DrawString("text", 0, 0);
    EXPECT_TRUE(dest.calls.empty());
}

TEST(GraphicsProperties, RandomPolygonsAndLinesStayInsideTheClip)
{
    // The fixed seed makes a failing round repeatable.
    std::mt19937 rng(77);
    for (int round = 0; round < 300; ++round) {
        RecordingImage img(200, 100);
        Graphics gc(&img);
        // The clip reaches at most x 49 + 119 = 168 and y 29 + 59 = 88, so it stays within the
        // image, and its width or height can be 0. Points run from -30 to 229 and -30 to 129, well
        // past it on all sides.
        gc.clip = Rect(static_cast<int>(rng() % 50), static_cast<int>(rng() % 30), static_cast<int>(rng() % 120),
                       static_cast<int>(rng() % 60));
        gc.translateX = static_cast<float>(static_cast<int>(rng() % 41) - 20) * 0.5f;
        gc.translateY = static_cast<float>(static_cast<int>(rng() % 41) - 20) * 0.5f;
        std::vector<PolygonPoint> pts(3 + rng() % 8);
        for (PolygonPoint& p : pts)
            p = {static_cast<int>(rng() % 260) - 30, static_cast<int>(rng() % 160) - 30};
        gc.FillPolygon(pts.data(), static_cast<int>(pts.size()), false);
        for (const ScanSpan& s : img.spans) {
            // Empty spans must be left out altogether, even when the clip has no area.
            ASSERT_GE(s.width, 1);
            ASSERT_GE(s.x, gc.clip.x);
            ASSERT_LE(s.x + s.width, gc.clip.x + gc.clip.width);
            ASSERT_GE(s.y, gc.clip.y);
            ASSERT_LT(s.y, gc.clip.y + gc.clip.height);
        }

        double x1 = static_cast<int>(rng() % 400) - 100, y1 = static_cast<int>(rng() % 300) - 100;
        double x2 = static_cast<int>(rng() % 400) - 100, y2 = static_cast<int>(rng() % 300) - 100;
        if (gc.ClipLine(x1, y1, x2, y2)) {
            for (double x : {x1, x2}) {
                // The tolerance absorbs rounding in the division that finds where a line meets an
                // edge.
                ASSERT_GE(x, gc.clip.x - 1e-9);
                ASSERT_LE(x, gc.clip.x + gc.clip.width - 1 + 1e-9);
            }
            for (double y : {y1, y2}) {
                ASSERT_GE(y, gc.clip.y - 1e-9);
                ASSERT_LE(y, gc.clip.y + gc.clip.height - 1 + 1e-9);
            }
        }
    }
}
