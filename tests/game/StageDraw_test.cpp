// The stage's frame, recorded blit by blit: the scenery and path layers in the
// level's order, mirrored and water entries, the veils, the HUD bars, the gun, and the
// level-start emblem's timeline. Pictures are small blank images standing in for the
// set's.
#include "BlitRecorder.h"
#include "GameHarness.h"
#include "StageFixtures.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "fonts/ImageFont.h"
#include "game/app/GameBindings.h"
#include "game/app/StageImages.h"
#include "game/core/Profiles.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "widgets/ButtonWidget.h"
#include "widgets/WidgetManager.h"

namespace LumoTest {
namespace {

// The size is that of the whole sheet and rows splits its height, so Picture(60, 90, 3) holds
// three frames of 60 x 30.
std::unique_ptr<Lumo::MemoryImage> Picture(int width, int height, int rows = 1)
{
    auto image = std::make_unique<Lumo::MemoryImage>(nullptr);
    image->Create(width, height);
    image->rows = rows;
    return image;
}

// The harness stage with pictures of its own for the names a test gives it.
class PictureStage : public HarnessStage {
public:
    using HarnessStage::HarnessStage;
    // A name the test has set wins and other names fall through to the harness. The map only
    // borrows the pictures: the fixture's Keep owns them, so they last through the test.
    Lumo::MemoryImage* GetCommonImage(const char* name) override
    {
        auto found = pictures.find(name);
        return found != pictures.end() ? found->second : HarnessStage::GetCommonImage(name);
    }
    void GetCommonRect(Lumo::Rect& out, const char* name) override
    {
        auto found = rects.find(name);
        if (found != rects.end())
            out = found->second;
        else
            HarnessStage::GetCommonRect(out, name);
    }
    // Kept apart from rects because the stage asks for rectangles through two different calls. A
    // rectangle put in the wrong map is not found and the harness's answer is used instead.
    void GetRect(Lumo::Rect& out, const char* name) override
    {
        auto found = ownRects.find(name);
        if (found != ownRects.end())
            out = found->second;
        else
            HarnessStage::GetRect(out, name);
    }
    std::map<std::string, Lumo::MemoryImage*> pictures;
    std::map<std::string, Lumo::Rect> rects;
    std::map<std::string, Lumo::Rect> ownRects;
};

class StageDraw : public StageHarness {
protected:
    void SetUp() override
    {
        StageHarness::SetUp();
        // The refs are global and shared with the other tests, so they are copied before being
        // cleared and filled with blanks.
        saved = Lumo::gStageImageRefs;
        Lumo::StageImages& im = Lumo::gStageImageRefs;
        im = Lumo::StageImages{};
        im.doors = Keep(Picture(60, 90, 3));
        im.warning = Keep(Picture(10, 40, 4));
        // One look for every colour, so a test finds its birds by one picture.
        Lumo::MemoryImage* bird = Keep(Picture(16, 80, 10));
        // The bound is inclusive, so the slot at kStageBirdColours is filled too, in both arrays.
        for (int c = 0; c <= Lumo::kStageBirdColours; ++c)
            im.birdW[c] = im.birdHappM[c] = bird;
        im.bombLast = Keep(Picture(16, 64, 8));
        im.waterTex = Keep(Picture(64, 32));
        im.bonusGr = Keep(Picture(30, 110));
        im.bonusGrFlag = Keep(Picture(10, 10));
        im.bonusGrFull = Keep(Picture(40, 120));
        im.bonusGrEye = Keep(Picture(12, 12));
    }
    void TearDown() override
    {
        StageHarness::TearDown();
        // Put back while the fixture's own pictures still exist; they go only with the fixture, so
        // the global refs are not left pointing at freed images.
        Lumo::gStageImageRefs = saved;
    }
    // Hands ownership to the fixture and returns a plain pointer. The pointer stays good as more
    // pictures are added, since growing the vector moves the owners and not the images themselves.
    Lumo::MemoryImage* Keep(std::unique_ptr<Lumo::MemoryImage> image)
    {
        images.push_back(std::move(image));
        return images.back().get();
    }

    // Starts a designed level on a stage whose common pictures the test can set.
    PictureStage& StartLevel(const Lumo::LevelData& level)
    {
        // The profile counts chapter and level from 0 and the level file from 1, so (1, 2) here
        // and (2, 3) below name the same level.
        UseProfile(1, 2);
        WriteLevel(2, 3, level);
        // Both random generators are seeded before the load, so whatever the level draws while
        // loading is the same on every run.
        Lumo::SetGameRandomSeed(12345);
        Lumo::RandomSeed(6789);
        auto* picture = new PictureStage(sounds, music);
        stage.reset(picture);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this
        // function has to return a reference. That reference is good until the test replaces the
        // stage.
        EXPECT_TRUE(stage->LoadLevel(false)) << stage->LoadError();
        return *picture;
    }

    struct Drawn {
        std::vector<BlitRecord> blits;
        std::vector<Lumo::Color> fills;
    };
    // Draws the stage as it stands, without ticking it, so a test can set a field and call this
    // again. Each call uses a new recorder and returns copies, so counts cover one frame only.
    Drawn Frame()
    {
        BlitRecorder target;
        Lumo::Graphics g(&target);
        stage->Draw(&g);
        return Drawn{target.blits, target.fills};
    }
    // Pictures are told apart by address, not by content; two blanks of the same size still count
    // separately.
    static int CountOf(const Drawn& frame, const Lumo::Image* image)
    {
        return static_cast<int>(std::count_if(frame.blits.begin(), frame.blits.end(),
                                              [image](const BlitRecord& b) { return b.source == image; }));
    }
    // Gives -1 for a picture that was not drawn. Cast to size_t, that becomes a huge index, so
    // make sure the picture is in the frame before indexing with the result.
    static int FirstOf(const Drawn& frame, const Lumo::Image* image)
    {
        for (size_t i = 0; i < frame.blits.size(); ++i)
            if (frame.blits[i].source == image)
                return static_cast<int>(i);
        return -1;
    }

private:
    Lumo::StageImages saved;
    std::vector<std::unique_ptr<Lumo::MemoryImage>> images;
};

TEST_F(StageDraw, NothingIsDrawnBeforeTheLevelStarts)
{
    // A new stage that never had LoadLevel called. The log must be empty, so even the black ground
    // that starts a normal frame is held back.
    stage = std::make_unique<HarnessStage>(sounds, music);
    RecordingImage target(800, 600);
    Lumo::Graphics g(&target);
    stage->Draw(&g);
    EXPECT_TRUE(target.calls.empty());
}

TEST_F(StageDraw, PathLayersDrawWhereTheLevelPutsThemAndOnlyForPlayedPaths)
{
    Lumo::MemoryImage* before = Keep(Picture(20, 20));
    Lumo::MemoryImage* after = Keep(Picture(20, 20));
    // Track -1 makes an ordinary picture. A track of 0 or more with no image marks the point in
    // the drawing order where that path's door and chain go.
    auto entry = [](Lumo::MemoryImage* image, int track) {
        Lumo::SceneryEntry e;
        e.image = image;
        e.width = e.height = 20;
        e.track = track;
        return e;
    };
    const Lumo::MemoryImage* doors = Lumo::gStageImageRefs.doors;
    const Lumo::MemoryImage* birds = Lumo::gStageImageRefs.birdW[0];
    StartLevel(StageFixtures::TwoPathLevel(90));
    // Moves path 0's birds along the path, so that the order checks below have chain birds to
    // find.
    ShiftChain(0, 400.0f);

    // Path 0 between the pictures, then after both; a level without path 1's entry
    // never shows path 1's door or chain.
    stage->scenery = {entry(before, -1), entry(nullptr, 0), entry(after, -1)};
    Drawn frame = Frame();
    EXPECT_EQ(CountOf(frame, doors), 1);
    EXPECT_LT(FirstOf(frame, before), FirstOf(frame, doors));
    EXPECT_LT(FirstOf(frame, doors), FirstOf(frame, after));
    // All bird looks share one picture, so the first blit is what tells: it can precede the later
    // picture only if the chain was drawn at its own entry.
    EXPECT_LT(FirstOf(frame, birds), FirstOf(frame, after));

    stage->scenery = {entry(before, -1), entry(after, -1), entry(nullptr, 0), entry(nullptr, 1)};
    frame = Frame();
    EXPECT_EQ(CountOf(frame, doors), 2);
    EXPECT_GT(FirstOf(frame, birds), FirstOf(frame, after));
    // The door, then its two warning lights, at the door's place.
    const int door = FirstOf(frame, doors);
    ASSERT_GE(door, 0);
    EXPECT_EQ(frame.blits[static_cast<size_t>(door) + 1].source, Lumo::gStageImageRefs.warning);
    // The left light is 10 wide and ends exactly at the door's left edge. The right one starts 55
    // in, so it overlaps the 60-wide door by 5 and sticks out by 5.
    EXPECT_FLOAT_EQ(frame.blits[static_cast<size_t>(door) + 1].x - frame.blits[static_cast<size_t>(door)].x, -10.0f);
    EXPECT_FLOAT_EQ(frame.blits[static_cast<size_t>(door) + 2].x - frame.blits[static_cast<size_t>(door)].x, 55.0f);
}

TEST_F(StageDraw, MirrorModesFlipThePictureInItsRectangle)
{
    StartLevel(StageFixtures::StraightLevel());
    Lumo::MemoryImage* piece = Keep(Picture(20, 10));
    struct Case {
        uint8_t mirror;
        bool flipX, flipY;
    };
    // The mode works as two bits: 1 turns the picture upside down, 2 swaps left and right, and 3
    // does both.
    const Case cases[] = {{0, false, false}, {1, false, true}, {2, true, false}, {3, true, true}};
    for (const Case& c : cases) {
        Lumo::SceneryEntry e;
        e.image = piece;
        e.x = 100;
        e.y = 50;
        // Chosen so the stretch differs by axis, 40 / 20 = 2 across and 30 / 10 = 3 down; swapped
        // axes would fail the checks below.
        e.width = 40;
        e.height = 30;
        e.mirror = c.mirror;
        stage->scenery = {e};
        const Drawn frame = Frame();
        ASSERT_EQ(CountOf(frame, piece), 1) << int(c.mirror);
        const BlitRecord& b = frame.blits[static_cast<size_t>(FirstOf(frame, piece))];
        // Without mirroring the entry's 40 x 30 rectangle gives only the position; the picture
        // keeps its own width of 20.
        if (c.mirror == 0) {
            EXPECT_EQ(b.width, 20) << "drawn as it is";
            EXPECT_FLOAT_EQ(b.x, 100.0f);
            continue;
        }
        // Stretched from 20 x 10 into 40 x 30, flipped on the axes the mode names.
        EXPECT_EQ(b.matrix.m00 < 0.0f, c.flipX) << int(c.mirror);
        EXPECT_EQ(b.matrix.m11 < 0.0f, c.flipY) << int(c.mirror);
        EXPECT_FLOAT_EQ(std::fabs(b.matrix.m00), 2.0f);
        EXPECT_FLOAT_EQ(std::fabs(b.matrix.m11), 3.0f);
    }
}

TEST_F(StageDraw, WaterScrollsItsFaintTextureOnceEverySixSeconds)
{
    StartLevel(StageFixtures::StraightLevel());
    Lumo::MemoryImage* sea = Keep(Picture(200, 50));
    Lumo::SceneryEntry e;
    e.image = sea;
    // Type 1 is what makes an entry water. Its width and height are left unset, and the texture
    // still covers the picture's own 200 x 50.
    e.type = 1;
    e.y = 500;
    stage->scenery = {e};
    Tick(150);
    const Drawn frame = Frame();
    const int at = FirstOf(frame, Lumo::gStageImageRefs.waterTex);
    // The texture must be the very next blit after its picture, so nothing can come between the
    // sea and its shimmer.
    ASSERT_EQ(FirstOf(frame, sea) + 1, at);
    const BlitRecord& water = frame.blits[static_cast<size_t>(at)];
    // A tick is 10 ms here and the offset wraps at 6000 ms: a count of 150 gives 1500 / 6000 =
    // 0.25 of the texture. The count is read from the stage because loading may have ticked it
    // already.
    const float scroll = static_cast<float>((stage->TickCount() * 10) % 6000) / 6000.0f;
    EXPECT_FLOAT_EQ(water.uvLeft, scroll);
    // The texture repeats at half its size: 2 * 200 / 64 = 6.25 times across and 2 * 50 / 32 =
    // 3.125 times down. The scroll is added to both left and right, so the span stays constant
    // while it moves.
    EXPECT_FLOAT_EQ(water.uvRight, scroll + 2.0f * 200.0f / 64.0f);
    EXPECT_FLOAT_EQ(water.uvBottom, 2.0f * 50.0f / 32.0f);
    EXPECT_EQ(water.colour.alpha, 64);
    EXPECT_EQ(water.width, 200);
}

TEST_F(StageDraw, VeilsDarkenFromTheirTimersAndAZeroPeriodDrawsNone)
{
    StartLevel(StageFixtures::StraightLevel());
    stage->scenery.clear();
    struct Case {
        int victory, defeat, period, left;
        int alpha;  // -1: no veil
    };
    // The victory veil rises to the middle of its time and falls again: with 90 of 100 left it is
    // 255 * 10 / 100 = 25, at 50 it is 127, and with 10 left 25 again. The defeat veil only rises:
    // 150 of 200 left gives 255 * 50 / 200 = 63, and 0 left gives 255. Fractions are cut off.
    // State 1 draws no veil even with a timer set.
    const Case cases[] = {
        {2, 0, 100, 90, 25},  {2, 0, 100, 51, 124}, {2, 0, 100, 50, 127}, {2, 0, 100, 10, 25}, {2, 0, 0, 0, -1},
        {0, 2, 200, 150, 63}, {0, 2, 200, 0, 255},  {0, 2, 0, 0, -1},     {1, 0, 100, 50, -1},
    };
    for (const Case& c : cases) {
        stage->victoryState = static_cast<uint8_t>(c.victory);
        stage->defeatState = static_cast<uint8_t>(c.defeat);
        // Both timers get the same values, so the single veil expected below also shows that the
        // timer of the state not in force adds nothing.
        stage->winDelay = stage->defeatDelay = {c.period, c.left};
        const Drawn frame = Frame();
        // The first fill is the black ground under everything.
        std::vector<int> veils;
        for (size_t i = 1; i < frame.fills.size(); ++i)
            if (frame.fills[i].red == 0 && frame.fills[i].green == 0 && frame.fills[i].blue == 0)
                veils.push_back(frame.fills[i].alpha);
        if (c.alpha < 0) {
            EXPECT_TRUE(veils.empty()) << c.victory << c.defeat << " " << c.period;
        } else {
            ASSERT_EQ(veils.size(), 1u) << c.victory << c.defeat << " " << c.left;
            EXPECT_EQ(veils[0], c.alpha) << c.victory << c.defeat << " " << c.left;
        }
    }
}

TEST_F(StageDraw, ProgressBarIsClippedUntilFullThenTheFinalPicture)
{
    PictureStage& s = StartLevel(StageFixtures::StraightLevel());
    Lumo::MemoryImage* bar = Keep(Picture(200, 12));
    Lumo::MemoryImage* final = Keep(Picture(220, 14));
    s.pictures["progr_game"] = bar;
    s.pictures["progr_final"] = final;
    s.rects["progr_game"] = Lumo::Rect(300, 570, 200, 12);
    s.rects["progr_final"] = Lumo::Rect(290, 568, 220, 14);
    stage->scenery.clear();
    // Set directly instead of played for. The value is a width in pixels, not a percentage: 37
    // shows the left 37 of the bar's 200.
    stage->progressWidth = 37;
    Drawn frame = Frame();
    ASSERT_EQ(CountOf(frame, bar), 1);
    EXPECT_EQ(frame.blits[static_cast<size_t>(FirstOf(frame, bar))].sourceRect.width, 37);
    EXPECT_EQ(CountOf(frame, final), 0);
    // Beyond the picture's own width it stays whole; at 0 nothing shows.
    stage->progressWidth = 500;
    frame = Frame();
    EXPECT_EQ(frame.blits[static_cast<size_t>(FirstOf(frame, bar))].sourceRect.width, 200);
    stage->progressWidth = 0;
    EXPECT_EQ(CountOf(Frame(), bar), 0);
    // The width is still 0 here, so it is the flag alone that brings up the final picture and
    // replaces the bar.
    stage->progressFull = 1;
    frame = Frame();
    EXPECT_EQ(CountOf(frame, bar), 0);
    EXPECT_EQ(CountOf(frame, final), 1);
}

TEST_F(StageDraw, TheColourBombsBoltsShowOnceUnderTheVictoryVeil)
{
    StartLevel(StageFixtures::StraightLevel());
    stage->scenery.clear();
    Lumo::MemoryImage* bolt = Keep(Picture(32, 60));
    for (Lumo::cBeam& beam : stage->boltBeams)
        beam.Start(bolt, 0.0f, 550.0f, 400.0f, 300.0f, 16.0f, Lumo::Color(120, 200, 255), 0);
    stage->victoryState = 2;
    stage->winDelay = {100, 50};
    // Frame() is not used because it returns blits and fills in separate lists, which loses the
    // order between them. The recorder's call log keeps it.
    BlitRecorder target;
    Lumo::Graphics g(&target);
    stage->Draw(&g);
    // The screen's clear, then the bolts, then the veil over them.
    std::vector<std::string> order;
    // rfind with position 0 tests for a prefix. Only the call's name, up to the first space, is
    // kept, so the comparison does not depend on coordinates or colours.
    for (const std::string& call : target.calls)
        if (call.rfind("FillRect", 0) == 0 || call.rfind("BlitTriangles", 0) == 0)
            order.push_back(call.substr(0, call.find(' ')));
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ(order, (std::vector<std::string>{"FillRect", "BlitTriangles", "BlitTriangles", "FillRect"}));
}

TEST_F(StageDraw, TheScoreStaysOnOneLineCentredInItsBox)
{
    // Digits 16 wide and a blank of 6: seven digits with their separators are wider
    // than the set's 108-pixel box.
    {
        // The inner block closes the file, so its text is on disk before ImageFont reads it.
        std::ofstream widths("digits.txt");
        widths << "6 16\n";
        for (char d = '0'; d <= '9'; ++d)
            widths << d << " 16\n";
    }
    Lumo::MemoryImage strip(nullptr);
    strip.Create(160, 16);
    Lumo::ImageFont font(&strip, "digits.txt");
    // Restores the global font however the test leaves, including through a failed ASSERT.
    // Declared after the local font, it is destroyed first, so FONT_GENERAL never points at a font
    // that is gone.
    struct FontInPlace {
        Lumo::Font* saved = Lumo::FONT_GENERAL;
        ~FontInPlace() { Lumo::FONT_GENERAL = saved; }
    } restore;
    Lumo::FONT_GENERAL = &font;
    PictureStage& s = StartLevel(StageFixtures::StraightLevel());
    const Lumo::Rect box(682, 566, 108, 26);
    s.ownRects["scores"] = box;
    // The lives and level labels, in the same font, well away from it.
    s.ownRects["lives"] = s.ownRects["lives_time"] = s.ownRects["stage"] = Lumo::Rect(0, 0, 300, 26);
    stage->scenery.clear();
    const struct {
        int score;
        const char* text;
    } cases[] = {{999, "999"}, {1000, "1 000"}, {1234567, "1 234 567"}};
    for (const auto& c : cases) {
        // The stage shows a stored text, so changing the profile's score has no effect on the
        // frame until RefreshScoreText rebuilds it.
        Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressScore) = c.score;
        stage->RefreshScoreText();
        EXPECT_EQ(stage->scoreText, c.text);
        std::vector<BlitRecord> glyphs;
        // Binding the loop to the member keeps the whole temporary frame alive until the loop
        // ends. The test on x drops the labels in the same font, whose boxes end at 300.
        for (const BlitRecord& b : Frame().blits)
            if (b.source == &strip && b.x >= 400.0f)
                glyphs.push_back(b);
        const int digits =
            static_cast<int>(std::count_if(c.text, c.text + std::strlen(c.text), [](char ch) { return ch != ' '; }));
        ASSERT_EQ(static_cast<int>(glyphs.size()), digits) << c.text;
        for (const BlitRecord& g : glyphs)
            EXPECT_EQ(g.y, glyphs.front().y) << c.text << ": a glyph on another line";
        // The sum of the two edges is twice the centre, which avoids halving. For 1 234 567 the
        // line is 7 * 16 + 2 * 6 = 124 wide, so it runs from 674 to 798 and the sum is 1472 = 2 *
        // 682 + 108. The tolerance of 1 allows half a pixel of rounding.
        const float left = glyphs.front().x, right = glyphs.back().x + static_cast<float>(glyphs.back().width);
        EXPECT_NEAR(left + right, 2.0f * static_cast<float>(box.x) + static_cast<float>(box.width), 1.0f) << c.text;
    }
}

TEST_F(StageDraw, BonusBarShowsFlagFullGlowAndBlinkingEye)
{
    Lumo::LevelData level = StageFixtures::StraightLevel();
    const Lumo::StageImages& im = Lumo::gStageImageRefs;
    StartLevel(level);
    stage->scenery.clear();
    EXPECT_EQ(CountOf(Frame(), im.bonusGr), 0) << "no bar without offered kinds";

    // A bar needs at least one offered kind; the fields set below would show nothing without it.
    stage->offeredKinds = {3};
    stage->barShown = 30.0f;
    stage->secondBarCountdown = {80, 20};
    Drawn frame = Frame();
    ASSERT_EQ(CountOf(frame, im.bonusGr), 1);
    const BlitRecord& base = frame.blits[static_cast<size_t>(FirstOf(frame, im.bonusGr))];
    const BlitRecord& flag = frame.blits[static_cast<size_t>(FirstOf(frame, im.bonusGrFlag))];
    EXPECT_FLOAT_EQ(flag.x - base.x, 26.0f);
    EXPECT_FLOAT_EQ(flag.y - base.y, 70.0f);
    const BlitRecord& eye = frame.blits[static_cast<size_t>(FirstOf(frame, im.bonusGrEye))];
    EXPECT_EQ(eye.mode, Lumo::kDrawModeAdditive);
    // The eye follows half a sine wave over its countdown: 20 of 80 left gives 255 * sin(45
    // degrees), rounded to 180. It would peak at 40 left and is not drawn at all at 0.
    EXPECT_EQ(eye.colour.alpha, static_cast<int>(std::lround(255.0 * std::sin(3.14159265 * 20.0 / 80.0))));
    // The full glow shows while the bar is full and the skull's hold is over.
    int fullGlows = CountOf(frame, im.bonusGrFull);
    stage->barShown = 70.0f;
    stage->skullCountdown = {120, 0};
    stage->secondBarCountdown = {80, 0};
    frame = Frame();
    EXPECT_EQ(CountOf(frame, im.bonusGrFull), fullGlows + 1);
    EXPECT_EQ(CountOf(frame, im.bonusGrEye), 0);
    stage->skullCountdown = {120, 40};
    EXPECT_EQ(CountOf(Frame(), im.bonusGrFull), fullGlows);
}

TEST_F(StageDraw, GunShowsBodyBaseAndTopFramesAndItsBird)
{
    PictureStage& s = StartLevel(StageFixtures::StraightLevel());
    Lumo::MemoryImage* body = Keep(Picture(40, 30));
    s.pictures["gun_sh"] = body;
    std::map<std::string, Lumo::MemoryImage*> bases, tops;
    for (int c = 0; c <= 7; ++c) {
        s.pictures["gun_basis" + std::to_string(c)] = Keep(Picture(30, 200, 10));
        // Ten frames of 20 high in each sheet. Every colour gets its own picture, so the source of
        // a blit tells which colour the gun chose.
        s.pictures["gun_up" + std::to_string(c)] = Keep(Picture(30, 200, 10));
    }
    stage->scenery.clear();
    Lumo::CGun& gun = stage->gun;
    // The two birds and the two frames all differ, so a base drawn from the current bird or a top
    // using the base's frame would be noticed.
    gun.current.colour = 2;
    gun.next.colour = 3;
    gun.next.kind = Lumo::kKindBomb;
    gun.baseFrame = 4;
    gun.fireFrame = 6;
    Drawn frame = Frame();
    const int at = FirstOf(frame, body);
    ASSERT_GE(at, 0);
    // The four parts must be consecutive blits: body, base, top, then the loaded bird. The base
    // goes by the next bird and the top by the current one.
    const BlitRecord& base = frame.blits[static_cast<size_t>(at) + 1];
    const BlitRecord& top = frame.blits[static_cast<size_t>(at) + 2];
    EXPECT_EQ(base.source, s.pictures["gun_basis7"]) << "a special next bird shows the neutral base";
    EXPECT_EQ(base.Row(), 4);
    EXPECT_EQ(top.source, s.pictures["gun_up2"]);
    EXPECT_EQ(top.Row(), 6);
    EXPECT_FLOAT_EQ(top.y - base.y, -20.0f);
    EXPECT_EQ(frame.blits[static_cast<size_t>(at) + 3].source, Lumo::gStageImageRefs.birdHappM[2]);
    // A colour past 7 ends the gun there.
    gun.current.colour = Lumo::kLeaderColour;
    frame = Frame();
    EXPECT_EQ(CountOf(frame, s.pictures["gun_up2"]), 0);
    // The base is still drawn because it depends on the next bird, which has not changed.
    EXPECT_EQ(CountOf(frame, s.pictures["gun_basis7"]), 1);
}

TEST_F(StageDraw, StartEmblemRunsItsTimelineWithTheSabreSounds)
{
    StartLevel(StageFixtures::StraightLevel());
    Lumo::StartEmblem& emblem = stage->startEmblem;
    struct Case {
        int clock;
        int skullAlpha, sword1Alpha, sword2Alpha;
        float skullScale;
    };
    // Skull in at 500..700, out 3000..3400; swords in from 700 and 900.
    const Case cases[] = {
        {500, 0, 0, 0, 8.0f},        {600, 127, 0, 0, 4.5f},      {700, 255, 0, 0, 1.0f}, {800, 255, 127, 0, 1.0f},
        {3000, 255, 255, 255, 1.0f}, {3200, 127, 127, 127, 1.0f}, {3400, 0, 0, 0, 1.0f},
    };
    size_t next = 0;
    // 360 ticks of 10 ms reach 3600, past the end at 3400.
    for (int tick = 1; tick <= 360; ++tick) {
        stage->StepStartEmblem();
        // The size is tested first, so no row is read past the table's end. A clock that no tick
        // lands on would hold up the rows after it, which the count after the loop catches.
        if (next == std::size(cases) || emblem.parts[0].clock != cases[next].clock)
            continue;
        const Case& c = cases[next++];
        EXPECT_EQ(emblem.parts[Lumo::StartEmblem::kSkull].colour.alpha, c.skullAlpha) << c.clock;
        EXPECT_EQ(emblem.parts[Lumo::StartEmblem::kSword1].colour.alpha, c.sword1Alpha) << c.clock;
        EXPECT_EQ(emblem.parts[Lumo::StartEmblem::kSword2].colour.alpha, c.sword2Alpha) << c.clock;
        EXPECT_FLOAT_EQ(emblem.parts[Lumo::StartEmblem::kSkull].scale, c.skullScale) << c.clock;
        if (c.clock == 800) {
            EXPECT_EQ(SoundCount(Lumo::SOUND_SABRE_1), 1);
            EXPECT_EQ(SoundCount(Lumo::SOUND_SABRE_2), 0);
        }
    }
    EXPECT_EQ(next, std::size(cases));
    EXPECT_EQ(SoundCount(Lumo::SOUND_SABRE_2), 1);
    EXPECT_FALSE(emblem.Running()) << "ends at 3400 ms";
    // Half-way through its flight sword 1 is half-way from (-20, 500) to (395, 170).
    Lumo::StartEmblem fresh;
    fresh.Setup(*stage);
    // 80 ticks bring the clock to 800, the middle of the sword's 700 to 900. The empty callback
    // takes the place of the sounds, so the counts above are not touched.
    for (int tick = 0; tick < 80; ++tick)
        fresh.Update([](int) {});
    // (-20 + 395) / 2 = 187.5 and (500 + 170) / 2 = 335.
    EXPECT_FLOAT_EQ(fresh.parts[Lumo::StartEmblem::kSword1].x, 187.5f);
    EXPECT_FLOAT_EQ(fresh.parts[Lumo::StartEmblem::kSword1].y, 335.0f);
}

TEST_F(StageDraw, NoticeFadesInAndOutOverItsDuration)
{
    Lumo::Notice notice;
    const Lumo::Rect box(0, 0, 800, 600);
    notice.Set(&box, "one", "two", true, 100);
    EXPECT_EQ(notice.fadeTime, 50);
    std::vector<int> alphas;
    // Ten updates more than the duration, so the remaining time is also shown to stop at 0 and not
    // go negative.
    for (int i = 0; i < 110; ++i) {
        notice.Update();
        alphas.push_back(notice.alpha);
    }
    // Alpha climbs by 2 a call, from 2 on the first to 98 on the 49th, and turns on the 50th. It
    // is back at 0 by the 100th and does not go below.
    EXPECT_EQ(alphas[0], 2);
    EXPECT_EQ(alphas[48], 98);
    EXPECT_EQ(alphas[49], 96) << "falls once half the time has passed";
    EXPECT_EQ(alphas[99], 0);
    EXPECT_EQ(notice.remaining, 0);
    notice.Set(&box, "one", "", false, 100);
    // The time still runs down without fading: 100 - 50 calls leaves 50.
    for (int i = 0; i < 50; ++i)
        notice.Update();
    EXPECT_EQ(notice.alpha, 0) << "without fading the notice stays clear";
    EXPECT_EQ(notice.remaining, 50);
}

TEST_F(StageDraw, TheSetsGunStandsAboveThePanelWithinReachOfAWalkingBird)
{
    // The HUD panel (top at y 558) is drawn over the gun, and a bird walking at y 500
    // is kicked only inside the gun's catch box, 27 above and below its y: every rail
    // of the set keeps the gun's 56-high base above the panel and the walk in reach.
    int levels = 0;
    for (const auto& entry : std::filesystem::directory_iterator("data/levels")) {
        Lumo::LevelData level;
        // Files that are skipped or do not load leave before the count, so levels counts only
        // those whose rails are really checked.
        if (entry.path().extension() != ".lev" || entry.path().stem().string().ends_with("b") ||
            !Lumo::LoadLevelFile(entry.path().string(), level))
            continue;
        ++levels;
        const Lumo::GunRail rail = Lumo::DecodeGunRail(level);
        // Only entries 6 to 94 are held to the limits; those nearer the rail's ends are left out.
        for (size_t i = 6; i <= 94; ++i) {
            // The rail's y is the middle of the base, so half of 56 is added to reach its lower
            // edge. This allows y up to 530, while the catch box below allows 473 to 527 and is
            // the tighter of the two.
            EXPECT_LE(rail[i].y + 28.0f, 558.0f) << entry.path() << " entry " << i;
            EXPECT_LE(std::fabs(rail[i].y - 500.0f), 27.0f) << entry.path() << " entry " << i;
        }
    }
    // With no level loaded the loop would check nothing and the test would pass, so at least one
    // is required.
    EXPECT_GT(levels, 0);
}

TEST_F(StageDraw, StageButtonsComeWithTheStageAndBadgesNeedTheirHelper)
{
    PictureStage& s = StartLevel(StageFixtures::StraightLevel());
    Lumo::MemoryImage* strip = Keep(Picture(160, 40));
    // The strips and the owned helper must be in place before AddChild below: nothing later in the
    // test gives the stage a chance to read them before the buttons are checked.
    for (const char* name : {"btn_babuin", "btn_brother", "btn_indian"})
        s.pictures[name] = strip;
    // The profile owns the baboon (slot 2) in this mode only.
    Lumo::gProfiles.current->helpers[2 * 2 + 1] = 1;
    Lumo::WidgetManager manager(nullptr);
    manager.AddChild(stage.get());
    // A button's place in stageButtons is also its id: 0 is the menu, 1 the baboon, and 2 and 3
    // the other helpers.
    for (int id = 0; id < 4; ++id) {
        Lumo::ButtonWidget* button = stage->stageButtons[static_cast<size_t>(id)];
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(manager.HasChild(button)) << id;
        EXPECT_EQ(button->id, id);
    }
    const Lumo::ButtonWidget& baboon = *stage->stageButtons[1];
    // Four looks of 40 x 40 side by side: disabled, normal, over, pressed.
    EXPECT_EQ(baboon.disabledRect.x, 0);
    // The 160-wide strip is cut into four, so each look starts 40 after the one before, and the
    // button takes the size of one look.
    EXPECT_EQ(baboon.normalRect.x, 40);
    EXPECT_EQ(baboon.overRect.x, 80);
    EXPECT_EQ(baboon.downRect.x, 120);
    EXPECT_EQ(baboon.normalRect.width, 40);
    EXPECT_EQ(baboon.width, 40);
    EXPECT_EQ(baboon.height, 40);
    EXPECT_FALSE(baboon.disabled);
    // These have a picture as well, so it is the missing helper in the profile that disables them.
    EXPECT_TRUE(stage->stageButtons[2]->disabled);
    EXPECT_TRUE(stage->stageButtons[3]->disabled);
    // The menu's label stands on the HUD's plaque: the button paints no box over it.
    Lumo::ButtonWidget& menu = *stage->stageButtons[0];
    // Made as large as the plaque, so any box the button painted would cover the pixels tested
    // below.
    menu.Resize(0, 0, 60, 24);
    std::unique_ptr<Lumo::MemoryImage> plaque = Picture(60, 24);
    uint32_t* pixels = plaque->GetPixels();
    std::fill(pixels, pixels + 60 * 24, 0xFF1E6E8Cu);
    // The pixels were written directly, so the image has to be told before it is drawn on.
    plaque->MarkBitsChanged();
    {
        Lumo::Graphics g(plaque.get());
        menu.Draw(&g);
    }
    // Fetched again after the drawing instead of reusing the earlier pointer.
    pixels = plaque->GetPixels();
    // The first and last pixels, one just inside the top left corner, and both ends of the middle
    // row. A box or frame would show there, while the label's own area is left out.
    for (int at : {0, 61, 60 * 12, 60 * 12 + 59, 60 * 24 - 1})
        EXPECT_EQ(pixels[at], 0xFF1E6E8Cu) << "pixel " << at;
    // Taken off the manager with the stage, kept by it.
    manager.RemoveChild(stage.get());
    for (Lumo::ButtonWidget* button : stage->stageButtons)
        EXPECT_FALSE(manager.HasChild(button));
}

}  // namespace
}  // namespace LumoTest
