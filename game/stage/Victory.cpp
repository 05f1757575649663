// A level won: one victory bird per path walks back from beyond the path end, dropping
// treasures on the visible path, and vanishes where the last chain's tail stood; then
// the celebration with its fireworks, and the hand-over to the results screen.
#include "audio/MusicInterface.h"
#include "core/MersenneTwister.h"
#include "game/app/GameApp.h"
#include "game/app/GameBindings.h"
#include "game/app/Screens.h"
#include "game/core/GameSettings.h"
#include "game/core/Profiles.h"
#include "game/stage/Game.h"
#include "ranklet/Exports.h"

namespace Lumo {

namespace {

constexpr float kVictoryBirdStart = 1200.0f;
constexpr int kVictoryBirdColour = 4;
// Ticks of the win delay before the first firework.
constexpr int kQuietTicks = 80;

// Steps of 0.0001 from 0 to 0.9999; 1 is never reached. The unsigned cast keeps the result from
// going negative.
float RandomFraction() { return static_cast<float>(static_cast<uint32_t>(RandomNext()) % 10000u) / 10000.0f; }

}  // namespace

void CGame::PlaceVictoryBirds()
{
    for (int p = 0; p < pathCount; ++p) {
        CBird& bird = victoryBirds[static_cast<size_t>(p)];
        bird.path = p;
        bird.distance = Path(p).length + kVictoryBirdStart;
        // A move by zero only brings the bird's position in line with the distance just set.
        bird.MoveAlongPath(0.0f);
        bird.colour = kVictoryBirdColour;
        bird.state = kBirdOnPath;
        bird.alpha = 255;
        coinCountdown[static_cast<size_t>(p)] = gGameSettings.delta_win_path;
    }
}

void CGame::StartVictory()
{
    if (!Playing())
        return;
    PlaceVictoryBirds();
    victoryState = 1;
    // Filled here and again when the last bird has arrived, so the celebration gets the full delay
    // however long the walk took.
    winDelay.second = winDelay.first;
    backBonus.second = pauseBonus.second = guide.second = slowBonus.second = 0;
    KillTrails();
}

void CGame::StepVictoryRun()
{
    const float velocity = gGameSettings.victory_bird_velocity;
    bool allArrived = true;
    for (int p = 0; p < pathCount; ++p) {
        const size_t at = static_cast<size_t>(p);
        CBird& bird = victoryBirds[at];
        // The walk lasts until the distance has fallen to the stop. A bird that reaches it in this
        // step vanishes in the next one, because allArrived is already false.
        if (bird.distance > victoryStop[at]) {
            bird.MoveAlongPath(velocity);
            bird.speed = velocity;
            bird.Step(TickCount());
            allArrived = false;
            // The countdown runs only on the path itself, so the stretch beyond its end normally
            // yields nothing. The step that drops does not count down: with delta_win_path 10,
            // drops come every 11 steps.
            if (coinCountdown[at] <= 0) {
                coinCountdown[at] = gGameSettings.delta_win_path;
                SpawnTreasures(&bird, 1);
                PlaySound(SOUND_BRULIK);
                SparkleEffect(&bird);
            } else if (bird.distance < Path(p).length) {
                --coinCountdown[at];
            }
        } else if (bird.state == kBirdOnPath) {
            // Freeing the bird makes this branch run once per path, while birds on longer paths
            // are still walking.
            bird.state = kBirdFree;
            bird.alpha = 0;
            VanishEffect(&bird);
            SpawnTreasures(&bird, 1);
        }
    }
    if (!allArrived)
        return;
    winDelay.second = winDelay.first;
    victoryState = 2;
    KillTrails();
    ShowLevelUpCaption();
    PlaySound(SOUND_WIN);
    if (MusicInterface* music = Music()) {
        // Without a profile the chapter counts as 0, which selects song 1.
        const int chapter = gProfiles.current ? ProfileProgress(*gProfiles.current, kProgressChapter) : 0;
        music->FadeSongOut(chapter + 1, true, 0.01);
    }
}

void CGame::StepFireworks()
{
    // The difference is the time already spent in the delay. With a delay of 300, fireworks begin
    // when 219 remain.
    if (winDelay.first == 0 || winDelay.first - winDelay.second <= kQuietTicks)
        return;
    if (fireworks.second > 0)
        --fireworks.second;
    // With an interval of 20 every twentieth call fires; an interval of 0 fires on each call.
    if (fireworks.second == 0 || fireworks.first == 0) {
        fireworks.second = fireworks.first;
        const float r1 = RandomFraction();
        const float r2 = RandomFraction();
        // The burst lands at x from 50 to 750 and y from 50 to 300. The first draw sets the
        // height, so swapping the draws changes the sequence.
        FireworkEffect(50.0f + 700.0f * r2, 50.0f + 250.0f * r1);
    }
}

void CGame::OnLevelWon()
{
    // ProfileProgress yields a reference, so these assignments write into the profile. Other
    // modes, or play without a profile, leave it untouched.
    if (gGameMode == 1 && gProfiles.current) {
        ProfileProgress(*gProfiles.current, kProgressScore) = RZHScoreGameScoreGet();
        ProfileProgress(*gProfiles.current, kProgressLives) = RZHScoreGameLifesGet();
    }
    if (application)
        application->SetCursorImage(3);
    FadeTo(kScreenResults, kScreenStage, 0);
}

}  // namespace Lumo
