// Captions shown letter by letter: the layout from the image font, the letters' start
// times, the zoom with and without the swell, the fades and the vanish time.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GameTestFolder.h"
#include "fonts/ImageFont.h"
#include "game/stage/AnimText.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

namespace {

using Lumo::AnimPhaseParams;
using Lumo::CAnimText;

// A strip font of three glyphs, 16 high: A 10, B 12 and C 8 wide.
class AnimText : public GameTestFolder {
protected:
    void SetUp() override
    {
        GameTestFolder::SetUp();
        WriteFile("widths.txt", "5 12\nA 10\nB 12\nC 8\n");
        strip.Create(30, 16);
        font = std::make_unique<Lumo::ImageFont>(&strip, "widths.txt");
    }
    void Updates(CAnimText& text, int n)
    {
        for (int i = 0; i < n; ++i)
            text.Update();
    }
    static AnimPhaseParams Phase(uint8_t flags, int duration, int letterDelay = 0, int startDelay = 0)
    {
        AnimPhaseParams p;
        p.flags = flags;
        p.duration = duration;
        p.letterDelay = letterDelay;
        p.startDelay = startDelay;
        return p;
    }

    Lumo::MemoryImage strip;
    std::unique_ptr<Lumo::ImageFont> font;
};

TEST_F(AnimText, LaysTheLineOutAroundItsCentre)
{
    CAnimText text;
    EXPECT_EQ(text.SetText("ABC", font.get(), 400, 100, -1, {}, {}), 15);
    ASSERT_EQ(text.LetterCount(), 3);
    const float offsets[3] = {-15.0f, -5.0f, 7.0f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(text.Letter(i).offsetX, offsets[i]) << "letter " << i;
        EXPECT_FLOAT_EQ(text.Letter(i).offsetY, -8.0f);
        EXPECT_FLOAT_EQ(text.Letter(i).centreX, 400.0f);
        EXPECT_EQ(text.Letter(i).phase, Lumo::kLetterIdle);
        EXPECT_EQ(text.Letter(i).colour.alpha, 0);
    }
    EXPECT_EQ(text.Letter(1).source.width, 12);

    // An empty text has no letters and draws nothing.
    EXPECT_EQ(text.SetText("", font.get(), 400, 100, -1, {}, {}), 0);
    EXPECT_EQ(text.LetterCount(), 0);
    Lumo::MemoryImage screen;
    screen.Create(8, 8);
    Lumo::Graphics g(&screen);
    text.StartAppear();
    text.Update();
    text.Draw(&g);
}

// Letter i waits letter delay x i plus the start delay; a fade then rises with its clock.
TEST_F(AnimText, LettersStartOneAfterAnother)
{
    CAnimText text;
    text.SetText("ABCA", font.get(), 400, 100, -1, Phase(Lumo::kAnimFade, 100, 50, 100), {});
    text.StartAppear();
    struct Case {
        int updates;
        int letter;
        int alpha;
    };
    const Case cases[] = {
        {24, 3, 0},   // 240 ms: letter 3 still waits
        {1, 3, 0},    // 250 ms: it starts, at t = 0
        {1, 3, 26},   // t = 10 of 100
        {0, 2, 153},  // letter 2 began 50 ms earlier: t = 60
        {9, 3, 255},  // its appear phase is over: shown
    };
    for (const Case& c : cases) {
        Updates(text, c.updates);
        EXPECT_EQ(text.Letter(c.letter).colour.alpha, c.alpha) << "at " << text.Clock() << " ms, letter " << c.letter;
    }
    EXPECT_EQ(text.Letter(3).phase, Lumo::kLetterShown);
}

TEST_F(AnimText, ZoomEndsAtSizeOneWithOrWithoutTheSwell)
{
    struct Case {
        const char* what;
        uint8_t flags;
        int t;  // ms into the 500 ms appear phase
        float scale;
    };
    const Case cases[] = {
        {"zoom starts 16 times the size", Lumo::kAnimZoom, 0, 16.0f},
        {"zoom halfway", Lumo::kAnimZoom, 250, 4.75f},
        {"zoom over", Lumo::kAnimZoom, 500, 1.0f},
        {"swell: size 1 at 350 ms", Lumo::kAnimZoom | Lumo::kAnimOvershoot, 350, 1.0f},
        {"swell: 1.25 at 425 ms", Lumo::kAnimZoom | Lumo::kAnimOvershoot, 425, 1.25f},
        {"swell: back to 1 at 500 ms", Lumo::kAnimZoom | Lumo::kAnimOvershoot, 500, 1.0f},
    };
    for (const Case& c : cases) {
        CAnimText text;
        text.SetText("A", font.get(), 0, 0, -1, Phase(c.flags, 500), {});
        text.StartAppear();
        text.Letter(0).clock = c.t - 10;
        text.Update();
        EXPECT_NEAR(text.Letter(0).transform.scaleX, c.scale, 1e-4f) << c.what;
    }
}

TEST_F(AnimText, FadesInAndOutAndVanishesOnlyWhenTimed)
{
    for (int vanishAt : {-1, 300}) {
        CAnimText text;
        text.SetText("AB", font.get(), 0, 0, vanishAt, Phase(Lumo::kAnimFade, 100), Phase(Lumo::kAnimFade, 100));
        text.StartAppear();
        int last = -1;
        for (int i = 0; i < 10; ++i) {
            text.Update();
            EXPECT_GE(text.Letter(0).colour.alpha, last);
            last = text.Letter(0).colour.alpha;
        }
        text.Update();
        EXPECT_EQ(text.Letter(0).colour.alpha, 255);
        Updates(text, 20);  // the update from 300 to 310 ms starts the vanish
        if (vanishAt < 0) {
            Updates(text, 200);
            EXPECT_EQ(text.Letter(0).phase, Lumo::kLetterShown) << "a vanish time of -1 never vanishes";
            continue;
        }
        EXPECT_EQ(text.Letter(0).phase, Lumo::kLetterVanishing);
        last = 256;
        for (int i = 0; i < 10; ++i) {
            text.Update();
            EXPECT_LE(text.Letter(0).colour.alpha, last);
            last = text.Letter(0).colour.alpha;
        }
        EXPECT_EQ(text.Letter(1).phase, Lumo::kLetterGone);
        EXPECT_EQ(text.Letter(1).colour.alpha, 0);
    }
}

}  // namespace
