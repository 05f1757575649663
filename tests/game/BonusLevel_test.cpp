// The bonus level's screen without the application: its start, its end with the
// helper, statistics and trophy, the timed mode's clock, the holds and the restart
// word, over small designed descriptions.
#include "game/bonus/GameBonus.h"

#include "BlitRecorder.h"
#include "GameTestFolder.h"
#include "audio/MusicInterface.h"
#include "core/MersenneTwister.h"
#include "game/app/GameBindings.h"
#include "game/app/MenuScenery.h"
#include "game/app/PlayDialogs.h"
#include "game/app/StageImages.h"
#include "game/core/ImageBank.h"
#include "game/core/BonusLevelFile.h"
#include "game/core/GameSettings.h"
#include "game/core/Profiles.h"
#include "game/effects/ParticleSystem.h"
#include "game/effects/ParticleTypes.h"
#include "game/stage/EffectPools.h"
#include "game/stage/Game.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Lumo;

// Fades in and out go into one list, so their order is kept: a test reads the front for the song
// begun at load and the back for the one faded out at the end. The parameters left unnamed are
// dropped.
class SongRecorder : public MusicInterface {
public:
    void FadeSongIn(int32_t id, int32_t, double step, bool) override { fades.push_back({true, id, step}); }
    void FadeSongOut(int32_t id, bool, double step) override { fades.push_back({false, id, step}); }
    struct Fade {
        bool in;
        int32_t id;
        double step;
    };
    std::vector<Fade> fades;
};

// The screen with what it asks of the application and the shared drawing recorded.
class RecordingBonus : public CGameBonus {
public:
    RecordingBonus() : CGameBonus("game_st") {}
    void PlaySound(int id) override { sounds.push_back(id); }
    MusicInterface* Music() override { return &music; }
    // The request is kept as (to, from) and goes no further, so the screen stays in place and a
    // test can go on updating it to see that no second request follows.
    void FadeTo(int to, int from, int) override { fades.push_back({to, from}); }
    void ShowScoreAt(int points, int count, int kind, float x, float y, int colour) override
    {
        // Recorded first, then passed on to the real method, so a test can check either the
        // request here or the text slot that it filled in scoreTexts.
        scores.push_back({points, kind});
        CGameBonus::ShowScoreAt(points, count, kind, x, y, colour);
    }
    // Counts the bursts without making emitters. A test that wants the real effect has to call
    // CGameBonus::FireworkBurst by its qualified name.
    void FireworkBurst(float, float, const Color&) override { ++fireworks; }
    // The catalogue's texts, as the application would look them up.
    const char* GetText(const char* id) override
    {
        // An unknown id gives null, which is how a level without a name is played out here. The
        // pointer belongs to the map entry and lasts until that entry is changed or removed.
        const auto found = texts.find(id);
        return found == texts.end() ? nullptr : found->second.c_str();
    }
    // Stand-ins for the set's pictures, by name, of the common and the on-demand bank.
    using Pictures = std::map<std::string, std::unique_ptr<MemoryImage>>;
    // The two banks are searched separately, with no fallback from one to the other, so a picture
    // put in the wrong bank comes back as null.
    MemoryImage* GetCommonImage(const char* name) override { return Picture(pictures, name); }
    MemoryImage* GetOnDemandImage(const char* name) override { return Picture(onDemand, name); }
    static MemoryImage* Picture(const Pictures& bank, const char* name)
    {
        const auto found = bank.find(name);
        return found == bank.end() ? nullptr : found->second.get();
    }
    // The maps own the pictures and hand out bare pointers, so an entry has to stay in place for
    // as long as the screen may draw it.
    Pictures pictures, onDemand;

    std::vector<int> sounds;
    SongRecorder music;
    std::vector<std::pair<int, int>> fades;
    std::vector<std::pair<int, int>> scores;
    int fireworks = 0;
    // No name_stage entry is in the default set, so a plain RecordingBonus starts its level
    // without captions; the caption test adds the entry itself before loading.
    std::map<std::string, std::string> texts{{"bonus_level", "Bonus"},
                                             {"level_up", "Cleared"},
                                             {"congra", "Well done"},
                                             {"time_out", "Time out"},
                                             {"bonus_score", "treasure"}};
};

// Joins the letters in order, each narrowed to a char, which is enough for the plain English texts
// used here. A caption without letters gives an empty string.
std::string CaptionText(CAnimText& caption)
{
    std::string text;
    for (int i = 0; i < caption.LetterCount(); ++i)
        text += static_cast<char>(caption.Letter(i).character);
    return text;
}

// True when every letter of the caption is in the phase.
bool AllLetters(CAnimText& caption, int phase)
{
    for (int i = 0; i < caption.LetterCount(); ++i)
        if (caption.Letter(i).phase != phase)
            return false;
    // An empty caption counts as false, otherwise a check on its phase would pass without a single
    // letter having been looked at.
    return caption.LetterCount() > 0;
}

// Fixture that gives a test fixed random seeds, a fresh profile in the adventure mode and empty
// level globals. Describe writes a level file and points the profile at it, the test then makes a
// RecordingBonus and loads it, and Run steps the screen until a condition holds.
class BonusLevel : public GameTestFolder {
protected:
    void SetUp() override
    {
        GameTestFolder::SetUp();
        InitTrigTables();
        // Both generators are seeded with fixed numbers, so the same description plays out the
        // same way on each run.
        SetGameRandomSeed(12345);
        RandomSeed(6789);
        // The sound ids are globals. Distinct values let a test tell the sounds apart in the
        // recorded list.
        SOUND_FULL_BAR = 11;
        SOUND_FIREWORK = 12;
        SOUND_LETTERHIT = 13;
        // Emptied before CreateProfile, so that the profile made below is the one that Profile()
        // reaches.
        gProfiles = {};
        gGameMode = 1;
        ASSERT_TRUE(CreateProfile("Player"));
        // Geometry and description are globals as well; clearing them keeps a level loaded by one
        // test from showing through in the next.
        gBonusGeometry = {};
        gBonusLevelDesc.Clear();
    }
    void TearDown() override
    {
        // The timed tests set the mode to 0 and leave it so; it is put back to 1 here along with
        // the emptied profiles.
        gProfiles = {};
        gGameMode = 1;
        GameTestFolder::TearDown();
    }

    // Needs a current profile, since the pointer is dereferenced unchecked. SetUp provides one.
    ProfileRecord& Profile() { return *gProfiles.current; }
    // Returns a reference, so the same call serves to set a value before a level and to read it
    // afterwards.
    int& Value(ProgressKind kind) { return ProfileProgress(Profile(), kind); }

    // A description for chapter c (from 0) whose elements wait `t` × 10 ticks and are
    // thrown at (1.2, −2.95); a water sprite, so that the boat shows.
    void Describe(int chapter, const std::vector<int>& kinds, const std::string& bonus, int t = 60)
    {
        // The profile counts chapters and levels from 0, the file name from 1. Chapter 2 with
        // level 9 therefore belongs to BonusLevelFileName(3, 10), and the screen shows it as
        // "3-10".
        Value(kProgressChapter) = chapter;
        Value(kProgressLevel) = 9;
        BonusLevelEntries entries;
        // With the default t the text is "60 20 10", a wait of 600 ticks; many tests pass 10,
        // which shortens it to 100.
        for (int kind : kinds)
            entries.elements.push_back({kind, std::to_string(t) + " 20 10"});
        entries.sprites = {{"water1", 0, 510, 800, 90, 0, 0, 1, 0}};
        entries.bonus = bonus;
        // Calling Describe again for the same chapter replaces the file, which the restart test
        // uses to change a level that is already running.
        WriteFile(BonusLevelFileName(chapter + 1, 10), EncodeBonusLevel(entries));
    }

    // Runs updates until `done`; a boat under the lowest falling element over the
    // water when `catching`, else left where it is.
    template <typename Done>
    int Run(RecordingBonus& bonus, bool catching, Done done, int limit = 40000)
    {
        // The condition is tested before the update, so the result is the number of updates made
        // until it held, and 0 if it held from the start. The outcome of the last permitted update
        // is not tested any more.
        for (int i = 0; i < limit; ++i) {
            if (done())
                return i;
            if (catching) {
                // Looked up afresh for each update. Rising elements are passed over, and as y
                // grows downward the lowest is the one with the greatest y, the next to reach the
                // water.
                const BonusElement* lowest = nullptr;
                for (const BonusElement& e : bonus.field.elements)
                    if (e.state == kElementFlying && e.vy > 0.0f && e.x < gBonusGeometry.grenzRight &&
                        (!lowest || e.y > lowest->y))
                        lowest = &e;
                if (lowest)
                    bonus.OnMouseMove(static_cast<int>(lowest->x) + 4, 300);
            }
            bonus.Update();
        }
        // The failure is recorded without ending the test, so the caller carries on with the limit
        // as its result.
        ADD_FAILURE() << "not done after " << limit << " updates";
        return limit;
    }
};

TEST_F(BonusLevel, StartSetsTheLevelUp)
{
    Describe(2, {0, kBonusHeart, kBonusBird + 3}, "indian");
    // Values that a fresh level would not have, so the checks below show that loading really
    // resets the statistics and the trophy.
    std::fill(std::begin(LevelStats), std::end(LevelStats), 9);
    gBonusTrophy = 6;
    RecordingBonus bonus;
    ASSERT_TRUE(bonus.LoadLevel(false)) << bonus.LoadError();
    EXPECT_EQ(gCurrentBonus, &bonus);
    EXPECT_EQ(std::vector<int>(std::begin(LevelStats), std::end(LevelStats)), (std::vector<int>{1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(gBonusTrophy, -1);
    EXPECT_EQ(bonus.stageText, "3-10");
    EXPECT_EQ(bonus.field.boat.x, 400);
    EXPECT_EQ(bonus.field.boat.y, gBonusGeometry.gunY);
    EXPECT_EQ(bonus.field.boat.enabled, 1);
    ASSERT_EQ(bonus.field.elements.size(), 3u);
    // The queue starts off the left edge: the first element stands at -33 and the third at -99,
    // which fits a spacing of 33 pixels.
    EXPECT_FLOAT_EQ(bonus.field.elements[2].x, -99.0f);
    ASSERT_EQ(bonus.music.fades.size(), 1u);
    EXPECT_TRUE(bonus.music.fades[0].in);
    EXPECT_EQ(bonus.music.fades[0].id, 7);
    EXPECT_DOUBLE_EQ(bonus.music.fades[0].step, 0.005);
    // Without the stage name's text no caption shows.
    EXPECT_EQ(CaptionText(bonus.captions[0]) + CaptionText(bonus.captions[1]), "");
    EXPECT_EQ(bonus.livesText, "3");
    // Nothing walks before the start delay has run out.
    for (int i = 0; i < CGameBonus::kStartDelay - 1; ++i)
        bonus.Update();
    // The edge of the delay: after kStartDelay - 1 updates the first element is still at its
    // starting place, and the very next update moves it by one pixel.
    EXPECT_FLOAT_EQ(bonus.field.elements[0].x, -33.0f);
    bonus.Update();
    EXPECT_FLOAT_EQ(bonus.field.elements[0].x, -32.0f);
}

TEST_F(BonusLevel, StageNameCaptionsOnlyWhenTheLevelHasAName)
{
    // The same level is loaded twice, once without a name in the catalogue and once with one.
    // Without it even the "Bonus" title is left out, although its text is available.
    struct Case {
        const char* name;  // null: the catalogue has no name for the level
        const char* first;
        const char* second;
    };
    for (const Case& c : {Case{nullptr, "", ""}, Case{"Coral Drop", "Bonus", "Coral Drop"}}) {
        SCOPED_TRACE(c.second);
        Describe(2, {0}, "", 10);
        RecordingBonus bonus;
        if (c.name)
            bonus.texts["name_stage_3_10"] = c.name;
        ASSERT_TRUE(bonus.LoadLevel(false));
        EXPECT_EQ(CaptionText(bonus.captions[0]), c.first);
        EXPECT_EQ(CaptionText(bonus.captions[1]), c.second);
        if (!c.name)
            continue;
        // The title comes down from above, the name up from below, all letters at once;
        // shown after half a second, they leave after three and are gone half a second
        // later.
        EXPECT_LT(bonus.captions[0].Letter(0).appear.slideY, 0.0f);
        EXPECT_GT(bonus.captions[1].Letter(0).appear.slideY, 0.0f);
        // The loop counters run on through the test as updates since loading, at a hundred to the
        // second: 50 is half a second, 300 is three.
        for (int i = 0; i < 50; ++i)
            bonus.Update();
        EXPECT_TRUE(AllLetters(bonus.captions[0], kLetterShown));
        EXPECT_TRUE(AllLetters(bonus.captions[1], kLetterShown));
        for (int i = 50; i < 300; ++i)
            bonus.Update();
        EXPECT_TRUE(AllLetters(bonus.captions[1], kLetterShown));
        // Looks five updates into the leaving phase, when the letters are on their way out but not
        // yet gone; by update 360 they are.
        for (int i = 300; i < 305; ++i)
            bonus.Update();
        EXPECT_TRUE(AllLetters(bonus.captions[1], kLetterVanishing));
        for (int i = 305; i < 360; ++i)
            bonus.Update();
        EXPECT_TRUE(AllLetters(bonus.captions[0], kLetterGone));
        EXPECT_TRUE(AllLetters(bonus.captions[1], kLetterGone));
    }
}

// Calls the landing methods directly with elements made by hand, so no throw has to be played to
// get at the texts.
TEST_F(BonusLevel, LandingsPostTheStagesScoreTexts)
{
    Describe(0, {0, kBonusHeart}, "", 10);
    RecordingBonus bonus;
    ASSERT_TRUE(bonus.LoadLevel(false));
    BonusElement treasure;
    treasure.x = 700.0f;
    treasure.y = 250.0f;
    bonus.TreasureLanded(treasure);
    // The first text takes slot 0. The reference is kept through the later updates to follow the
    // same text as it rises and fades.
    const ScoreTextSlot& first = bonus.scoreTexts[0];
    ASSERT_TRUE(first.active);
    EXPECT_EQ(first.firstLine, std::to_string(gGameSettings.score_treasure));
    EXPECT_EQ(first.secondLine, "treasure");
    // The text is placed 100 pixels to the left of the landing, so 700 gives 600, while y stays at
    // 250.
    EXPECT_EQ(std::make_pair(first.x, first.y), std::make_pair(700 - 40 - 60, 250));
    EXPECT_EQ(first.colour, 2);

    // A heart's five pops of the new lives count, 20 ticks apart beside the label.
    BonusElement heart;
    heart.kind = kBonusHeart;
    bonus.HeartLanded(heart);
    // Five pops have four gaps between them: 4 × 20 + 1 makes 81 updates. That is less than the
    // life of a text, so the first pop is still active when the last appears and they can be
    // counted together.
    for (int i = 0; i < 4 * CGameBonus::kHeartPopPeriod + 1; ++i)
        bonus.Update();
    // The filter picks out the pops by their text, colour and place: "4" is the new count after
    // the three lives of a fresh profile, and the treasure's text differs in its first line and
    // has a second.
    const auto pops = std::count_if(bonus.scoreTexts.begin(), bonus.scoreTexts.end(), [&](const ScoreTextSlot& t) {
        return t.active && t.firstLine == "4" && t.secondLine.empty() && t.colour == 1 &&
               t.x == bonus.livesRect.x + 50 - 60;
    });
    EXPECT_EQ(pops, CGameBonus::kHeartPops);
    // Every text rises as it fades, and is gone after about 130 ticks.
    EXPECT_LT(first.y, 250);
    EXPECT_LT(first.alpha, 255);
    // Counted from the last pop, so after these 130 updates the youngest text has run out too.
    for (int i = 0; i < 130; ++i)
        bonus.Update();
    EXPECT_FALSE(first.active);
    EXPECT_TRUE(std::none_of(bonus.scoreTexts.begin(), bonus.scoreTexts.end(),
                             [](const ScoreTextSlot& t) { return t.active; }));
}

TEST_F(BonusLevel, FrameDrawsSceneryThenWaterAndBoatThenElementsAndTheHud)
{
    // The stage's picture references are shared globals. The copy goes back in a destructor, so it
    // is restored even when a failed ASSERT leaves the test early; savedImages is declared first
    // because Restore only refers to it.
    const StageImages savedImages = gStageImageRefs;
    struct Restore {
        const StageImages& saved;
        ~Restore() { gStageImageRefs = saved; }
    } restore{savedImages};
    // A picture has 16 pixels of height for each animation row, so four rows make it 32 × 64. The
    // contents do not matter, since the checks compare which image was drawn and when.
    auto picture = [](int rows = 1, int width = 32) {
        auto image = std::make_unique<MemoryImage>(nullptr);
        image->Create(width, 16 * rows);
        image->rows = rows;
        return image;
    };
    auto walker = picture(4);
    // Index 2 belongs to the kind kBonusBird + 2 used below; the bird's picture comes from these
    // stage references and not from the two banks.
    gStageImageRefs.birdW[2] = walker.get();

    for (const bool water : {true, false}) {
        SCOPED_TRACE(water ? "with water" : "without water");
        Value(kProgressChapter) = 0;
        Value(kProgressLevel) = 9;
        BonusLevelEntries entries;
        // The bird waits 100 ticks and the treasure 600, so one frame can show the bird turning in
        // the air while the treasure still stands unturned in the queue.
        entries.elements = {{kBonusBird + 2, "10 20 10"}, {0, "60 20 10"}};
        entries.sprites = {{"ledge", 0, 440, 140, 160, 0, 1, 0, 0}, {"rock", 600, 400, 100, 100, 1, 0, 0, 0}};
        if (water)
            entries.sprites.push_back({"sea", 0, 510, 800, 90, 0, 0, 1, 0});
        WriteFile(BonusLevelFileName(1, 10), EncodeBonusLevel(entries));

        RecordingBonus bonus;
        // The shared ledge from the common bank, the others from the on-demand bank.
        for (const char* name : {"ledge", "bonus_el_1", "ripple", "waves"})
            bonus.pictures[name] = picture();
        for (const char* name : {"rock", "sea"})
            bonus.onDemand[name] = picture();
        // What the screen takes from the common bank as it is made.
        auto board = picture(), boat = picture(3), spring = picture(), shimmer = picture(), plate = picture(),
             bar = picture(1, 200);
        // The constructor has run by now, and virtual calls made inside it cannot reach this
        // class's overrides, so these pictures are handed over directly. They are locals of the
        // loop body and last until the frame has been checked.
        bonus.field.boat.SetImages(board.get(), boat.get(), spring.get());
        bonus.waterTexture = shimmer.get();
        bonus.plashka = plate.get();
        bonus.progressImage = bar.get();
        bonus.progressRect = Rect(300, 565, 200, 16);
        ASSERT_TRUE(bonus.LoadLevel(false));
        const BonusElement& bird = bonus.field.elements[0];
        // Flying alone is not enough, as the angle may still be zero; the check for a turned
        // picture needs it to have changed.
        Run(bonus, false, [&] { return bird.state == kElementFlying && bird.angle != 0.0f; });
        for (int i = 0; i < 10; ++i)
            bonus.Update();

        // Keeps a list of the blits in the order they are made, so a higher index means drawn
        // later and therefore on top.
        LumoTest::BlitRecorder target;
        Graphics g(&target);
        bonus.Draw(&g);
        // Index of the first blit that used the image, or -1 if it was not drawn.
        auto first = [&](const Image* image) {
            for (size_t i = 0; i < target.blits.size(); ++i)
                if (target.blits[i].source == image)
                    return static_cast<int>(i);
            return -1;
        };
        const int ledge = first(bonus.pictures["ledge"].get()), rock = first(bonus.onDemand["rock"].get());
        const int walking = first(walker.get()), item = first(bonus.pictures["bonus_el_1"].get());
        // Asserted because the comparisons that follow only say something about the order if the
        // ledge was drawn: a -1 here would let them pass too easily.
        ASSERT_GE(ledge, 0);
        EXPECT_GT(rock, ledge);
        EXPECT_TRUE(target.blits[static_cast<size_t>(rock)].mirrored);
        // Elements over the scenery, the thrown bird turning, then the HUD.
        EXPECT_GT(walking, rock);
        EXPECT_GT(target.blits[static_cast<size_t>(walking)].sinAbs, 0.0f);
        ASSERT_GE(item, 0);
        EXPECT_EQ(target.blits[static_cast<size_t>(item)].sinAbs, 0.0f);
        // Compared with the later of the two, so the plate is shown to lie over both elements.
        EXPECT_GT(first(plate.get()), std::max(walking, item));
        EXPECT_GT(first(bar.get()), first(plate.get()));
        if (!water) {
            // No water, no shimmer and no boat.
            for (const Image* image : {shimmer.get(), boat.get(), spring.get(), board.get()})
                EXPECT_EQ(first(image), -1);
            continue;
        }
        // The water, its shimmer sliding with the ticks over two widths of the
        // texture, then the boat with its spring and board, all under the elements.
        const int sea = first(bonus.onDemand["sea"].get()), shine = first(shimmer.get());
        EXPECT_GT(sea, rock);
        // Directly after the sea and not merely later, so nothing can come between the water and
        // its shimmer.
        ASSERT_EQ(shine, sea + 1);
        const LumoTest::BlitRecord& uv = target.blits[static_cast<size_t>(shine)];
        EXPECT_EQ(uv.colour.alpha, 58);
        // The offset grows by one texture width in 6000 ticks; at tick 1500 it would be 0.25. The
        // right edge stays 2 ahead, which keeps the size of the pattern constant while it slides.
        EXPECT_FLOAT_EQ(uv.uvLeft, static_cast<float>(bonus.tickCounter) / 6000.0f);
        EXPECT_FLOAT_EQ(uv.uvRight - uv.uvLeft, 2.0f);
        EXPECT_GT(first(boat.get()), shine);
        EXPECT_GT(first(spring.get()), first(boat.get()));
        EXPECT_GT(first(board.get()), first(spring.get()));
        EXPECT_LT(first(board.get()), walking);
    }
}

TEST_F(BonusLevel, ParticlesFireworksAndCloudsGoToTheSharedLayers)
{
    // An image base without anything behind it is enough here, as the test looks at emitters and
    // particles and does not draw them.
    CEngineImageBase noImages(nullptr, nullptr);
    CreateParticleTypes(noImages);
    cParticleSystem particles(2500, 120);
    CCloudLayer clouds("");
    // Three slots, 0 to 2, leave room for the two cloud sprites in slots 1 and 2.
    clouds.count = 3;
    // The globals point at locals of this test. Restore is declared after them, so its destructor
    // runs first and clears the pointers before the objects are gone.
    gParticleSystem = &particles;
    gStageClouds = &clouds;
    struct Restore {
        ~Restore()
        {
            gParticleSystem = nullptr;
            gStageClouds = nullptr;
            FreeParticleTypes();
        }
    } restore;

    // Written by hand because Describe puts in just the water sprite, and this level needs clouds.
    Value(kProgressChapter) = 0;
    Value(kProgressLevel) = 9;
    BonusLevelEntries entries;
    entries.elements.push_back({0, "60 20 10"});
    entries.sprites = {{"water1", 0, 510, 800, 90, 0, 0, 1, 0},
                       {"cloud_one", 120, 40, 0, 0, 0, 0, 0, 11},
                       {"cloud_two", 300, 60, 0, 0, 0, 0, 0, 11}};
    WriteFile(BonusLevelFileName(1, 10), EncodeBonusLevel(entries));

    // What the map left in the shared system is gone once the screen is made.
    cEmitter* leftover = particles.FindFreeEmitter();
    cEmitterShape here;
    here.SetPoint(10, 10);
    leftover->Start(0, 5, gParticleTypes[50], here, here, 500, 0, 0);
    // One update lets the emitter give off particles. The assertion after it matters: without live
    // particles the check for an emptied system would prove nothing.
    particles.Update();
    ASSERT_GT(particles.LiveCount(), 0);
    RecordingBonus bonus;
    EXPECT_EQ(particles.LiveCount(), 0);

    // Cloud sprites take the stage's cloud slots from 1, at their places.
    ASSERT_TRUE(bonus.LoadLevel(false)) << bonus.LoadError();
    EXPECT_EQ(std::make_pair(clouds.clouds[1].x, clouds.clouds[1].y), std::make_pair(120.0f, 40.0f));
    EXPECT_EQ(std::make_pair(clouds.clouds[2].x, clouds.clouds[2].y), std::make_pair(300.0f, 60.0f));

    // A firework: sixteen drifting streams, the shower and the glow, all in its tint.
    bonus.CGameBonus::FireworkBurst(400, 200, Color(255, 0, 128));
    const auto alive = std::count_if(particles.emitters.begin(), particles.emitters.end(),
                                     [](const cEmitter& e) { return e.alive != 0; });
    // Sixteen streams, one shower and one glow make 18. The system was emptied when the screen was
    // made, and no update has run since, so nothing else is counted.
    EXPECT_EQ(alive, 18);
    const float startX = particles.emitters[0].position.p1;
    particles.Update();
    EXPECT_NE(particles.emitters[0].position.p1, startX) << "the streams drift outward";
    ASSERT_GT(particles.LiveCount(), 0);
    // Walks the linked list of live particles. The tint 255, 0, 128 has to arrive divided by 255,
    // as 1, 0 and about 0.502.
    for (const cParticle* p = particles.head; p; p = p->next) {
        EXPECT_FLOAT_EQ(p->f1, 1.0f);
        EXPECT_FLOAT_EQ(p->f2, 0.0f);
        EXPECT_NEAR(p->f3, 128.0f / 255.0f, 1e-6);
    }
}

// A flying element trails an endless spark emitter in the light of its kind, which
// follows it and goes when it sinks; the sinking element splashes at the bottom edge
// with two short emitters rising from (x, 600).
TEST_F(BonusLevel, FlyingElementsSparkAndSinkingOnesSplash)
{
    CEngineImageBase noImages(nullptr, nullptr);
    CreateParticleTypes(noImages);
    cParticleSystem particles(2500, 120);
    gParticleSystem = &particles;
    struct Restore {
        ~Restore()
        {
            gParticleSystem = nullptr;
            FreeParticleTypes();
        }
    } restore;
    // Finds the live emitters whose first type sits in the given slot. It is called anew for each
    // check, because an emitter found earlier may have ended or been started for something else.
    auto alive = [&](int slot) {
        std::vector<const cEmitter*> found;
        for (const cEmitter& e : particles.emitters)
            if (e.alive && e.types[0] == gParticleTypes[static_cast<size_t>(slot)])
                found.push_back(&e);
        return found;
    };

    Describe(0, {2}, "brothers", 10);
    RecordingBonus bonus;
    ASSERT_TRUE(bonus.LoadLevel(false));
    bonus.OnMouseMove(650, 300);  // far from where the throw comes down
    const BonusElement& element = bonus.field.elements[0];
    Run(bonus, false, [&] { return element.state == kElementFlying; });
    // Ten more updates take the element away from where it was thrown, so the position check shows
    // that the emitter follows it.
    for (int i = 0; i < 10; ++i)
        bonus.Update();
    ASSERT_EQ(element.state, kElementFlying);
    std::vector<const cEmitter*> sparks = alive(57);
    // Asserted before the first entry is used; it also shows that one emitter is kept and moved
    // along, not a new one started on each update.
    ASSERT_EQ(sparks.size(), 1u);
    EXPECT_LT(sparks[0]->duration, 0) << "endless";
    EXPECT_EQ(sparks[0]->rate, 50.0f);
    EXPECT_EQ(sparks[0]->position.p1, element.x);
    EXPECT_EQ(sparks[0]->position.p2, element.y);
    const Color light = LightColour(2);
    EXPECT_FLOAT_EQ(sparks[0]->tintBase[0], static_cast<float>(light.red) / 255.0f);
    EXPECT_FLOAT_EQ(sparks[0]->tintBase[1], static_cast<float>(light.green) / 255.0f);
    EXPECT_FLOAT_EQ(sparks[0]->tintBase[2], static_cast<float>(light.blue) / 255.0f);

    Run(bonus, false, [&] { return element.state == kElementOut; });
    EXPECT_TRUE(alive(57).empty());
    // Pairs of type slot and expected rate for the two emitters of the splash. Being short ones,
    // they have to be looked at right after the element went out.
    for (const auto& [slot, rate] : {std::pair{59, 40.0f}, std::pair{60, 50.0f}}) {
        SCOPED_TRACE(slot);
        const std::vector<const cEmitter*> splash = alive(slot);
        ASSERT_EQ(splash.size(), 1u);
        EXPECT_EQ(splash[0]->duration, 200);
        EXPECT_EQ(splash[0]->rate, rate);
        EXPECT_EQ(splash[0]->position.p1, element.x);
        EXPECT_EQ(splash[0]->position.p2, 600.0f);
        // Negative is upward, since y grows toward the bottom edge.
        EXPECT_EQ(splash[0]->velocity.p2, -6.0f);
    }
}

TEST_F(BonusLevel, DescriptionThatCannotBePlayedGrantsNothing)
{
    struct Case {
        const char* what;
        const char* text;  // null: no file
    };
    const Case cases[] = {
        {"no file", nullptr},
        {"no element", "[bonus_level]\nsprites=0\nbonus=babuin\n"},
        {"a negative sprite count", "[bonus_level]\ne00=1 2 3\nsprites=-2\nbonus=babuin\n"},
        {"a sprites section missing", "[bonus_level]\ne00=1 2 3\nsprites=1\nbonus=babuin\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears away the description of the case before, otherwise "no file" or a later case
        // could read an old one.
        std::filesystem::remove_all("data");
        Value(kProgressChapter) = 0;
        Value(kProgressLevel) = 9;
        if (c.text)
            WriteFile(BonusLevelFileName(1, 10), c.text);
        // Recognisable old values in the statistics, the trophy and the description. They must
        // come through a failed load unchanged, which shows that the file is checked before any of
        // them is touched.
        std::fill(std::begin(LevelStats), std::end(LevelStats), 9);
        gBonusTrophy = 6;
        gBonusLevelDesc.elementKinds = {5};
        RecordingBonus bonus;
        EXPECT_FALSE(bonus.LoadLevel(false));
        EXPECT_NE(bonus.LoadError().find("level1-10b.lev"), std::string::npos) << bonus.LoadError();
        EXPECT_EQ(LevelStats[0], 9);
        EXPECT_EQ(gBonusTrophy, 6);
        EXPECT_EQ(gBonusLevelDesc.elementKinds, std::vector<int>{5});
        // A screen whose level did not load does not become the current one, and no song is
        // started for it.
        EXPECT_EQ(gCurrentBonus, nullptr);
        EXPECT_TRUE(bonus.music.fades.empty());
        EXPECT_EQ(Profile().helpers[4 + 1], 0);
    }
}

TEST_F(BonusLevel, CatchingEveryElementWinsHelperPointsAndTheChaptersTrophy)
{
    // A treasure, a heart and a bird. The treasure and the bird each bring score_treasure, while
    // the heart brings a life and no points, hence twice the score for three catches.
    Describe(0, {2, kBonusHeart, kBonusBird + 1}, "babuin");
    // A score to start from, so that the points are seen to be added to it and not put in its
    // place.
    Value(kProgressScore) = 1000;
    RecordingBonus bonus;
    ASSERT_TRUE(bonus.LoadLevel(false));
    Run(bonus, true, [&] { return bonus.finishState == 1; });
    EXPECT_EQ(bonus.field.caught, 3);
    EXPECT_EQ(bonus.complete, 1);
    EXPECT_EQ(std::count(bonus.sounds.begin(), bonus.sounds.end(), SOUND_FULL_BAR), 1);
    EXPECT_EQ(LevelStats[6], 2 * gGameSettings.score_treasure);
    // The heart: a life, and its count popping five times 20 ticks apart.
    EXPECT_EQ(Value(kProgressLives), 4);
    EXPECT_EQ(bonus.livesText, "4");
    const auto pops = std::count(bonus.scores.begin(), bonus.scores.end(), std::make_pair(4, 0));
    EXPECT_EQ(pops, 5);
    // The stage's level-won captions: letter after letter, the first line with its
    // letter sound on every other letter.
    EXPECT_EQ(CaptionText(bonus.captions[0]), "Cleared");
    EXPECT_EQ(CaptionText(bonus.captions[1]), "Well done");
    EXPECT_EQ(bonus.captions[0].Letter(0).phase, kLetterAppearing);
    // The clocks start staggered, each letter 40 behind the one before: letter 3 begins at -120
    // and has to count up to zero before it shows.
    EXPECT_EQ(bonus.captions[0].Letter(3).clock, -3 * 40);
    EXPECT_EQ(bonus.captions[0].Letter(0).appear.sound, SOUND_LETTERHIT);
    EXPECT_EQ(bonus.captions[0].Letter(0).appear.soundEvery, 2);

    // 300 ticks of fireworks, one every 20, then the end.
    const int finishing = Run(bonus, false, [&] { return bonus.finishState == 2; });
    // Counted from the moment the last element was dealt with. The 300 ticks divided by a period
    // of 20 give 15 bursts.
    EXPECT_EQ(finishing, CGameBonus::kEndDelay);
    EXPECT_EQ(bonus.fireworks, CGameBonus::kEndDelay / CGameBonus::kFireworkPeriod);
    EXPECT_EQ(bonus.fades, (std::vector<std::pair<int, int>>{{7, 10}}));
    // Helpers are stored in pairs, and the won one is raised at 2 × n + 1. By the tests here
    // "brothers" is 0, "indian" 1 and "babuin" 2, so the index is 5.
    EXPECT_EQ(Profile().helpers[2 * 2 + 1], 1);
    EXPECT_EQ(LevelStats[1], 1);
    EXPECT_EQ(LevelStats[3], 0);
    EXPECT_EQ(Value(kProgressScore), 1000 + 2 * gGameSettings.score_treasure);
    EXPECT_EQ(Profile().trophies[4], 1);
    EXPECT_EQ(gBonusTrophy, 4);
    ASSERT_FALSE(bonus.music.fades.empty());
    EXPECT_FALSE(bonus.music.fades.back().in);
    EXPECT_EQ(bonus.music.fades.back().id, 7);
    // Finished: nothing more is added.
    for (int i = 0; i < 50; ++i)
        bonus.Update();
    EXPECT_EQ(Value(kProgressScore), 1000 + 2 * gGameSettings.score_treasure);
    EXPECT_EQ(bonus.fades.size(), 1u);
}

TEST_F(BonusLevel, TrophyByChapterOnlyWhileNotOwned)
{
    struct Case {
        int chapter;
        bool owned;
        int trophy;  // −1 none
    };
    // Chapters are counted from 0. The second case repeats the first with its trophy already
    // owned, and the last is a chapter that has none to give.
    const Case cases[] = {{0, false, 4}, {0, true, -1}, {1, false, 6}, {4, false, 12}, {5, false, 0}, {6, false, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chapter);
        // The profile is shared by the cases, so trophies won in an earlier one are taken away
        // before the next.
        std::fill(std::begin(Profile().trophies), std::end(Profile().trophies), 0);
        if (c.owned)
            Profile().trophies[4] = 1;
        Describe(c.chapter, {0}, "", 10);
        RecordingBonus bonus;
        ASSERT_TRUE(bonus.LoadLevel(false));
        Run(bonus, true, [&] { return bonus.finishState == 2; });
        EXPECT_EQ(gBonusTrophy, c.trophy);
        if (c.trophy >= 0) {
            EXPECT_EQ(Profile().trophies[c.trophy], 1);
        }
        // No helper named: none won, no special prize.
        EXPECT_EQ(LevelStats[1], 0);
    }
}

TEST_F(BonusLevel, EverythingSunkStillWinsTheHelperButNoTrophy)
{
    Describe(0, {0, kBonusHeart, kBonusBird}, "brothers", 10);
    RecordingBonus bonus;
    ASSERT_TRUE(bonus.LoadLevel(false));
    bonus.OnMouseMove(650, 300);  // far from where the throws come down
    // With the boat parked away from the throws everything sinks, and the level still ends by the
    // same path as a won one. The trophy is the part that depends on catching.
    Run(bonus, false, [&] { return bonus.finishState == 2; });
    EXPECT_EQ(bonus.field.caught, 0);
    // This entry counts the sunk elements, here all three. It was 0 when everything was caught.
    EXPECT_EQ(LevelStats[3], 3);
    EXPECT_EQ(LevelStats[6], 0);
    EXPECT_EQ(Profile().helpers[0 + 1], 1);
    EXPECT_EQ(LevelStats[1], 1);
    EXPECT_EQ(gBonusTrophy, -1);
    // The heart sank with the rest, so the three lives stay as they were.
    EXPECT_EQ(Value(kProgressLives), 3);
}

TEST_F(BonusLevel, TimedModeRunsItsClockOutAndReturnsToTheMainMenu)
{
    gGameMode = 0;
    // In this mode the lives value holds the seconds left, and the label shows it as a clock.
    Value(kProgressLives) = 3;
    Describe(0, {kBonusHeart, 0}, "babuin", 10);
    RecordingBonus bonus;
    ASSERT_TRUE(bonus.LoadLevel(false));
    EXPECT_EQ(bonus.livesText, "00:00:03");
    // A second goes on every update count that is a multiple of 100, the first at once.
    Run(bonus, true, [&] { return bonus.lostState == 2; });
    // Seconds go at counts 0, 100 and 200, so three of them are used up by the update made at 200,
    // which leaves the count at 201. The label still reads one second, as it is not rewritten when
    // the last one goes.
    EXPECT_EQ(bonus.updateCount, 201);
    EXPECT_EQ(bonus.livesText, "00:00:01");
    // The veil darkens for 300 ticks under the notice, which fades in and out over the
    // whole screen; then the points go to the score library and the main menu follows,
    // once.
    EXPECT_EQ(bonus.notice.firstLine, "Time out");
    ASSERT_EQ(bonus.notice.rect, &bonus.screenRect);
    EXPECT_EQ(bonus.screenRect, Rect(0, 0, 800, 600));
    int brightest = 0;
    // The condition also notes the notice's alpha before each update, which catches its peak
    // although it is back at zero by the time the wait ends.
    const int veiled = Run(bonus, true, [&] {
        brightest = std::max(brightest, bonus.notice.alpha);
        return !bonus.fades.empty();
    });
    EXPECT_EQ(veiled, CGameBonus::kLostDelay);
    EXPECT_EQ(brightest, 255);
    EXPECT_EQ(bonus.notice.alpha, 0);
    EXPECT_EQ(bonus.notice.remaining, 0);
    for (int i = 0; i < 20; ++i)
        bonus.Update();
    EXPECT_EQ(bonus.fades, (std::vector<std::pair<int, int>>{{2, 10}}));
    EXPECT_EQ(Value(kProgressLives), 0);
    EXPECT_EQ(Profile().helpers[4], 0);
}

TEST_F(BonusLevel, TimedClockStopsOnceTheLevelIsCleared)
{
    gGameMode = 0;
    // Plenty of seconds, so that the level is cleared long before the clock could end it.
    Value(kProgressLives) = 100;
    Describe(0, {0}, "", 10);
    RecordingBonus bonus;
    ASSERT_TRUE(bonus.LoadLevel(false));
    Run(bonus, true, [&] { return bonus.finishState == 1; });
    // Read once the level is cleared. Being below 100 it shows that the clock did run, and the 300
    // ticks up to the end would cost about three more seconds if it had not stopped.
    const int left = Value(kProgressLives);
    EXPECT_LT(left, 100);
    Run(bonus, false, [&] { return bonus.finishState == 2; });
    EXPECT_EQ(Value(kProgressLives), left);
    EXPECT_EQ(bonus.fades, (std::vector<std::pair<int, int>>{{7, 10}}));
}

TEST_F(BonusLevel, CaughtHeartGivesALifeOnlyInTheAdventure)
{
    struct Case {
        int mode;
        int lives, pops;
        const char* label;
    };
    // The same value means lives in mode 1 and seconds in mode 0. A heart turns 3 into 4 with its
    // pops in the first, and changes neither the clock nor its label in the second.
    for (const Case& c : {Case{1, 4, CGameBonus::kHeartPops, "4"}, Case{0, 3, 0, "00:00:03"}}) {
        SCOPED_TRACE(c.mode);
        gGameMode = c.mode;
        Value(kProgressLives) = 3;
        Describe(0, {kBonusHeart}, "", 10);
        RecordingBonus bonus;
        ASSERT_TRUE(bonus.LoadLevel(false));
        BonusElement heart;
        heart.kind = kBonusHeart;
        bonus.HeartLanded(heart);
        EXPECT_EQ(Value(kProgressLives), c.lives);
        EXPECT_EQ(bonus.heartPopsPending, c.pops);
        EXPECT_EQ(bonus.livesText, c.label);
        EXPECT_EQ(LevelStats[6], 0);
    }
}

TEST_F(BonusLevel, HoldsFreezeThePlay)
{
    Describe(0, {0}, "", 10);
    RecordingBonus bonus;
    ASSERT_TRUE(bonus.LoadLevel(false));
    // Runs past the start delay, so the element is walking and a hold can be told from the wait at
    // the start.
    for (int i = 0; i < CGameBonus::kStartDelay + 10; ++i)
        bonus.Update();
    const float x = bonus.field.elements[0].x;
    bonus.SetFocusPause(true);
    for (int i = 0; i < 40; ++i)
        bonus.Update();
    EXPECT_EQ(bonus.pauseAlpha, CGameBonus::kPauseAlphaMax);
    EXPECT_FLOAT_EQ(bonus.field.elements[0].x, x);
    bonus.SetFocusPause(false);
    // The play stays held while the pause veil fades out: after these 32 updates the veil is at
    // zero but the element has not moved. The next update brings its first step.
    for (int i = 0; i < 32; ++i)
        bonus.Update();
    EXPECT_EQ(bonus.pauseAlpha, 0);
    EXPECT_FLOAT_EQ(bonus.field.elements[0].x, x);
    bonus.Update();
    EXPECT_FLOAT_EQ(bonus.field.elements[0].x, x + 1.0f);

    bonus.menuOpen = 1;
    for (int i = 0; i < 10; ++i)
        bonus.Update();
    EXPECT_FLOAT_EQ(bonus.field.elements[0].x, x + 1.0f);
    // Without an in-game menu to close it again, the menu button does not freeze.
    bonus.menuOpen = 0;
    bonus.OnChar(27);
    EXPECT_EQ(bonus.menuOpen, 0);
    // With the program's opener the menu is asked for over this screen, which holds.
    static Lumo::Widget* askedBy = nullptr;
    static int askedFor = -1;
    Lumo::RegisterPlayDialogOpener([](Lumo::GameApp*, int id, int, Lumo::Widget* screen) {
        askedFor = id;
        askedBy = screen;
        // Answering true tells the screen that the dialog was opened, and with that it holds its
        // play.
        return true;
    });
    bonus.OnChar(27);
    // Taken out before the checks, because the registration is global and would otherwise still be
    // there for later tests.
    Lumo::RegisterPlayDialogOpener(nullptr);
    EXPECT_EQ(askedFor, Lumo::kPlayDialogGameMenu);
    EXPECT_EQ(askedBy, &bonus);
    EXPECT_EQ(bonus.menuOpen, 1);
}

TEST_F(BonusLevel, RestartWordReadsTheDescriptionAgain)
{
    Describe(0, {0}, "", 10);
    RecordingBonus bonus;
    ASSERT_TRUE(bonus.LoadLevel(false));
    // Lets the level get well under way, so the queue's starting place and the full start delay
    // seen afterwards must come from the restart.
    for (int i = 0; i < 200; ++i)
        bonus.Update();
    Describe(0, {0, 1, 2, 3}, "indian", 10);
    // The two letters in front show that the word is found at the end of whatever was typed before
    // it.
    for (char c : std::string("xx") + CGameBonus::RestartWord())
        bonus.OnChar(c);
    ASSERT_EQ(bonus.field.elements.size(), 4u);
    EXPECT_FLOAT_EQ(bonus.field.elements[0].x, -33.0f);
    EXPECT_EQ(gBonusLevelDesc.indianWon, 1);
    EXPECT_EQ(bonus.startDelay.second, CGameBonus::kStartDelay);

    // A description that no longer reads leaves the level standing, granting nothing.
    WriteFile(BonusLevelFileName(1, 10), "[bonus_level]\nbonus=indian\n");
    for (char c : std::string(CGameBonus::RestartWord()))
        bonus.OnChar(c);
    EXPECT_FALSE(bonus.LoadError().empty());
    // Twice the end delay, long enough for a wrongly started finish to reach its end. finishState
    // stays 0, so neither the helper nor the trophy is paid out.
    for (int i = 0; i < 2 * CGameBonus::kEndDelay; ++i)
        bonus.Update();
    EXPECT_EQ(bonus.finishState, 0);
    EXPECT_TRUE(bonus.fades.empty());
    EXPECT_EQ(Profile().helpers[2 * 1 + 1], 0);
    EXPECT_EQ(Profile().trophies[4], 0);
}

}  // namespace
