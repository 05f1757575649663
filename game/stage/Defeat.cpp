// Defeat and lives: the defeat sequence after a chain reached its path end or the clock
// ran out, what a lost life or a lost game does, and the lives or clock label.
#include <cstdio>

#include "audio/MusicInterface.h"
#include "core/Debug.h"
#include "game/app/Fade.h"
#include "game/app/GameApp.h"
#include "game/app/ScoreReport.h"
#include "game/app/Screens.h"
#include "game/core/GameSettings.h"
#include "game/core/GameUtilities.h"
#include "game/core/Profiles.h"
#include "game/stage/Game.h"
#include "ranklet/Exports.h"

namespace Lumo {

namespace {

constexpr size_t kClockLabelLength = 12;

void StopBonusCountdowns(CGame& game)
{
    // Zeroing the second half of each pair ends the running countdown and leaves the first half as
    // it was.
    game.backBonus.second = game.pauseBonus.second = game.guide.second = game.slowBonus.second = 0;
}

}  // namespace

void CGame::FadeTo(int to, int from, int param)
{
    if (application)
        application->FadeToScreen(to, from, param);
}

void CGame::RequestComic(const char* name, int nextScreen) { SetComicTarget(name, nextScreen); }

void CGame::StartDefeat()
{
    // A sequence already running must not start over. RefreshLivesLabel can reach TimeOut at each
    // refresh once the clock is at 0, and without this test the delay would be refilled each time.
    if (victoryState || defeatState == 2)
        return;
    defeatDelay.second = defeatDelay.first;
    defeatState = 2;
    StopBonusCountdowns(*this);
    // The life is still uncounted here, since OnDefeat takes it later. A value of 1 therefore
    // means that the life just lost was the last one.
    const int lives = gProfiles.current ? ProfileProgress(*gProfiles.current, kProgressLives) : 0;
    if (lives == 1)
        ShowLastLifeCaption();
    else if (lives > 1)
        ShowLostLifeCaption();
    else
        ShowGameOverCaption();
}

void CGame::TimeOut()
{
    if (victoryState || defeatState == 2)
        return;
    defeatDelay.second = defeatDelay.first;
    defeatState = 2;
    StopBonusCountdowns(*this);
    ShowBigCaption("time_out", gGameSettings.time_defeat);
}

void CGame::RefreshLivesLabel()
{
    // One progress slot serves both modes: the clock in mode 0, a count of lives otherwise. With
    // no profile it reads 0, which in mode 0 starts the time-out.
    const int value = gProfiles.current ? ProfileProgress(*gProfiles.current, kProgressLives) : 0;
    if (gGameMode != 0) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", value);
        livesLabel = text;
    } else if (value < 1) {
        TimeOut();
    } else {
        livesLabel = FormatClock(value, ":").substr(0, kClockLabelLength);
    }
    Invalidate();
}

void CGame::OnDefeat()
{
    if (application)
        application->SetCursorImage(3);
    ProfileRecord* profile = gProfiles.current;
    if (gGameMode == 1 && profile) {
        // The ranklet's score and lives overwrite the profile before the decision below, so both
        // counts start equal and are lowered together.
        ProfileProgress(*profile, kProgressScore) = RZHScoreGameScoreGet();
        ProfileProgress(*profile, kProgressLives) = RZHScoreGameLifesGet();
    }
    const int left = profile ? ProfileProgress(*profile, kProgressLives) : 0;
    if (gGameMode == 0 && left <= 0) {
        ReportGameEnd();
        FadeTo(kScreenMainMenu, kScreenStage, 0);
        return;
    }
    // A negative count (a damaged profile) is no life left: it would restart for ever.
    if (gGameMode == 1 && left > 0) {
        RZHScoreGameLifesAdd(-1);
        // With 3 lives, left stays 3 while the stored count becomes 2, hence left - 1 in the
        // message.
        --ProfileProgress(*profile, kProgressLives);
        DebugPrintf("stage: a life lost, %d left; the level starts again\n", left - 1);
        FadeTo(-1, -1, 0);
        gFadeAlpha = 255;
        LoadLevel(true);
        return;
    }
    // Reported before the reset, while the profile still holds this game's progress.
    ReportGameEnd();
    if (profile)
        ResetProfileProgress(*profile);
    RequestComic("1defeat", kScreenMainMenu);
    FadeTo(kScreenComics, kScreenStage, 0);
    gFadeAlpha = 255;
    if (MusicInterface* music = Music())
        music->FadeSongIn(0, 0, 0.02, false);
}

}  // namespace Lumo
