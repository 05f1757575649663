// Captions shown letter by letter: the layout from the image font, the letters' start
// times, the zoom with and without the swell, the fades and the vanish time.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BlitRecorder.h"
#include "GameTestFolder.h"
#include "game/app/GameApp.h"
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

    // An empty text has no letters and draws nothing, also where a text was shown.
    LumoTest::BlitRecorder screen;
    Lumo::Graphics g(&screen);
    text.StartAppear();
    text.Update();
    text.Draw(&g);
    EXPECT_EQ(screen.blits.size(), 3u);
    screen.blits.clear();
    EXPECT_EQ(text.SetText("", font.get(), 400, 100, -1, {}, {}), 0);
    EXPECT_EQ(text.LetterCount(), 0);
    text.StartAppear();
    text.Update();
    text.Draw(&g);
    EXPECT_TRUE(screen.blits.empty());
}

// Where each motion has the letter at a time of its phase: "A" lies at (-5, -8) from
// the centre; the phases last 400 ms, so at 100 ms the squared rest (1 - t/D)^2 is
// 0.5625 and t/D is 0.25. The vanish plays the appear motion backward (t = D - clock).
TEST_F(AnimText, EachMotionHasTheLetterWhereItsTimeSays)
{
    struct Case {
        const char* what;
        uint8_t flags;
        bool vanish;
        float x, y;   // the letter's offset from the centre
        float angle;  // radians
    };
    constexpr float kTurn = 2.0f * 3.14159265f;
    const Case cases[] = {
        {"no motion: at its place", 0, false, -5.0f, -8.0f, 0.0f},
        {"spin", Lumo::kAnimSpin, false, -5.0f, -8.0f, 0.5625f * kTurn},
        {"slide from (40, -20)", Lumo::kAnimSlide, false, 0.5625f * 40.0f - 5.0f, 0.5625f * -20.0f - 8.0f, 0.0f},
        {"gather from the centre", Lumo::kAnimGather, false, 0.25f * -5.0f, 0.25f * -8.0f, 0.0f},
        {"slide and gather", Lumo::kAnimSlide | Lumo::kAnimGather, false, 0.5625f * 40.0f + 0.25f * -5.0f,
         0.5625f * -20.0f + 0.25f * -8.0f, 0.0f},
        {"vanishing slide, 100 ms in", Lumo::kAnimSlide, true, 0.0625f * 40.0f - 5.0f, 0.0625f * -20.0f - 8.0f, 0.0f},
        {"vanishing spin, 100 ms in", Lumo::kAnimSpin, true, -5.0f, -8.0f, 0.0625f * kTurn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnimPhaseParams phase = Phase(c.flags, 400);
        phase.slideX = 40.0f;
        phase.slideY = -20.0f;
        CAnimText text;
        text.SetText("A", font.get(), 0, 0, -1, phase, phase);
        if (c.vanish)
            text.StartVanish();
        else
            text.StartAppear();
        text.Letter(0).clock = 90;
        text.Update();
        ASSERT_EQ(text.Letter(0).phase, c.vanish ? Lumo::kLetterVanishing : Lumo::kLetterAppearing);
        const Lumo::AffineMatrix& m = text.Letter(0).transform.GetMatrix();
        Lumo::AffineMatrix turn;
        turn.RotateRadians(c.angle);
        EXPECT_NEAR(m.m02, c.x, 1e-4f);
        EXPECT_NEAR(m.m12, c.y, 1e-4f);
        EXPECT_NEAR(m.m00, turn.m00, 1e-4f);
        EXPECT_NEAR(m.m01, turn.m01, 1e-4f);
        EXPECT_NEAR(m.m10, turn.m10, 1e-4f);
        EXPECT_NEAR(m.m11, turn.m11, 1e-4f);
    }
}

// Shown letters are drawn at the centre plus their place, tinted with their alpha;
// idle letters are not drawn, and the tint is off again afterwards.
TEST_F(AnimText, DrawsTheLettersAtTheirPlacesTintedWithTheirAlpha)
{
    CAnimText text;
    text.SetText("AB", font.get(), 400, 100, -1, Phase(Lumo::kAnimFade, 100, 50), {});
    LumoTest::BlitRecorder screen;
    Lumo::Graphics g(&screen);
    text.Draw(&g);
    EXPECT_TRUE(screen.blits.empty()) << "idle letters";

    text.StartAppear();
    Updates(text, 10);  // A shown; B 50 ms into its 100 ms fade
    text.Draw(&g);
    EXPECT_FALSE(g.GetTintImages());
    ASSERT_EQ(screen.blits.size(), 2u);
    struct Expected {
        float x, y;
        int width, alpha;
    };
    // "AB" is 22 wide and 16 high: A lies at (-11, -8), B at (-1, -8).
    const Expected expected[2] = {{400.0f - 11.0f + 0.5f, 100.0f - 8.0f + 0.5f, 10, 255},
                                  {400.0f - 1.0f + 0.5f, 100.0f - 8.0f + 0.5f, 12, 128}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const LumoTest::BlitRecord& b = screen.blits[i];
        EXPECT_EQ(b.source, text.Letter(static_cast<int>(i)).glyphImage);
        EXPECT_FLOAT_EQ(b.x, expected[i].x);
        EXPECT_FLOAT_EQ(b.y, expected[i].y);
        EXPECT_EQ(b.sourceRect.width, expected[i].width);
        EXPECT_EQ(b.colour.alpha, expected[i].alpha);
    }
}

// A letter's sound plays once, the update its clock leaves its wait, for the letters
// whose index is a multiple of "sound every"; sound 0 is none.
TEST_F(AnimText, LettersSoundAsTheyStartToAppear)
{
    struct Recorder : Lumo::GameApp {
        void PlaySoundById(int id) override { sounds.push_back(id); }
        std::vector<int> sounds;
    };
    struct Case {
        int sound, every;
        std::vector<int> heardAt;  // the updates (from 1) a sound is heard at
    };
    // Letters wait 10, 60, 110 and 160 ms.
    const Case cases[] = {{7, 1, {1, 6, 11, 16}}, {7, 2, {1, 11}}, {7, 3, {1, 16}}, {0, 1, {}}};
    Recorder app;
    Lumo::gGameApp = &app;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.heardAt));
        AnimPhaseParams appear = Phase(Lumo::kAnimFade, 100, 50, 10);
        appear.sound = c.sound;
        appear.soundEvery = c.every;
        CAnimText text;
        text.SetText("ABCA", font.get(), 0, 0, -1, appear, {});
        text.StartAppear();
        std::vector<int> heardAt;
        for (int n = 1; n <= 40; ++n) {
            app.sounds.clear();
            text.Update();
            for (int id : app.sounds) {
                EXPECT_EQ(id, c.sound);
                heardAt.push_back(n);
            }
        }
        EXPECT_EQ(heardAt, c.heardAt);
    }
    Lumo::gGameApp = nullptr;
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
