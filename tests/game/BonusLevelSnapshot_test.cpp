// Frames of the bonus level drawn with the data set's pictures, compared with golden
// images at half size (LUMO_REGENERATE_GOLDEN=1 rewrites them, also after the data
// set's art has changed) and, with LUMO_STAGE_SNAPSHOT_DIR set, written there whole as
// PNG files to look at.
#include "GameHarness.h"

#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "support/Golden.h"

#include <cstdlib>

namespace LumoTest {
namespace {

class BonusLevelSnapshot : public GameHarness {
protected:
    void SetUp() override
    {
        GameHarness::SetUp();
        if (IsSkipped())
            return;
        // The whole application loads the banks, then stops; its screens stay.
        app = new HarnessApp(1);
        ASSERT_NE(app->Init(), 0);
        app->Run();
        ASSERT_TRUE(app->loadingFinished);
        if (!Lumo::gProfiles.current) {
            ASSERT_TRUE(Lumo::CreateProfile("Tester"));
        }
        Lumo::gGameMode = 1;
        Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressChapter) = 0;
        Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressLevel) = 9;
        Lumo::SetGameRandomSeed(12345);
        Lumo::RandomSeed(6789);
        bonus = std::make_unique<HarnessBonus>(sounds, music);
        ASSERT_TRUE(bonus->LoadLevel(false)) << bonus->LoadError();
    }
    void TearDown() override
    {
        bonus.reset();
        delete app;
        GameHarness::TearDown();
    }

    // Updates with the boat under the lowest falling element over the water.
    void Play(int updates)
    {
        for (int i = 0; i < updates; ++i) {
            const Lumo::BonusElement* lowest = nullptr;
            for (const Lumo::BonusElement& e : bonus->field.elements)
                if (e.state == Lumo::kElementFlying && e.vy > 0.0f && e.x < Lumo::gBonusGeometry.grenzRight &&
                    (!lowest || e.y > lowest->y))
                    lowest = &e;
            if (lowest)
                bonus->OnMouseMove(static_cast<int>(lowest->x) + 4, 300);
            bonus->Update();
        }
    }

    // The frame as drawn now, checked against its golden and written for the eye.
    void Check(const std::string& name)
    {
        Lumo::MemoryImage frame(nullptr);
        frame.Create(800, 600);
        Lumo::Graphics g(&frame);
        bonus->Draw(&g);
        const uint32_t* pixels = frame.GetPixels();
        if (const char* folder = std::getenv("LUMO_STAGE_SNAPSHOT_DIR")) {
            EXPECT_TRUE(WriteArgbPng(std::string(folder) + "/bonus_" + name + ".png", pixels, 800, 600));
        }
        // The golden keeps every other pixel of every other row, to stay small.
        std::vector<uint32_t> half(400 * 300);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x)
                half[static_cast<size_t>(y * 400 + x)] = pixels[(2 * y) * 800 + 2 * x];
        EXPECT_TRUE(MatchesGoldenIn(LUMO_SOURCE_DIR, "game/bonus_" + name, half.data(), 400, 300));
    }

    HarnessApp* app = nullptr;
    std::vector<int> sounds;
    RecordingMusic music;
    std::unique_ptr<HarnessBonus> bonus;
};

TEST_F(BonusLevelSnapshot, QueueOnTheLedgeAndTheBoatOnTheWater)
{
    Play(Lumo::CGameBonus::kStartDelay + 130);
    Check("queue");
}

TEST_F(BonusLevelSnapshot, ThrowBouncingOffTheSpring)
{
    // The first throw comes down on the board; the frame after its bounce.
    int updates = 0;
    while (bonus->field.elements[0].springBounces == 0 && updates++ < 5000)
        Play(1);
    ASSERT_EQ(bonus->field.elements[0].springBounces, 1);
    Play(12);
    Check("bounce");
}

TEST_F(BonusLevelSnapshot, ScoreTextOfACatchAndTheLevelClearedCaptions)
{
    // The first element caught: its points rise from where it landed.
    int updates = 0;
    while (Lumo::LevelStats[Lumo::kStatLevelTotal] == 0 && updates++ < 20000)
        Play(1);
    ASSERT_GT(Lumo::LevelStats[Lumo::kStatLevelTotal], 0);
    Play(20);
    Check("caught");
    // Everything caught or sunk: the level-cleared captions over the darkening board.
    while (bonus->finishState == 0 && updates++ < 100000)
        Play(1);
    ASSERT_EQ(bonus->finishState, 1);
    Play(120);
    Check("cleared");
}

}  // namespace
}  // namespace LumoTest
