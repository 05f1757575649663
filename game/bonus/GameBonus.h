#pragma once
// The bonus level: the screen on which a chapter's catching game is played (slot 10,
// section "game_st"). The elements walk to the stop and are thrown one by one; the
// player's boat bounces them on to the deck. When every element has been caught or has
// sunk, fireworks go off for 300 ticks and the results follow: the level's helper is
// won, and catching every element wins the chapter's trophy. In the timed mode the
// lives counter is the clock.
//
// It shares the stage's score texts, notice, captions, particles and cloud layer.
#include <array>
#include <string>
#include <vector>

#include "core/Rect.h"
#include "game/app/BaseMenu.h"
#include "game/bonus/BonusLevelHost.h"
#include "game/bonus/BonusPlayfield.h"
#include "game/core/GameUtilities.h"
#include "game/stage/AnimText.h"
#include "game/stage/Game.h"
#include "game/stage/Hud.h"

namespace Lumo {

class ButtonWidget;
class MemoryImage;
class MusicInterface;

class CGameBonus : public CBaseMenu, public BonusLevelHost {
public:
    static constexpr int kStartDelay = 120;
    static constexpr int kEndDelay = 300;
    static constexpr int kLostDelay = 300;
    static constexpr int kHeartPopPeriod = 20;
    static constexpr int kHeartPops = 5;
    static constexpr int kFireworkPeriod = 20;
    static constexpr int kSong = 7;
    static constexpr int kMenuButton = 0;
    static constexpr int kPauseAlphaMax = 128;
    // Typed during play, it sets the level up again from a freshly read description:
    // the stage's own restart word, so one word restarts either kind of level.
    static const char* RestartWord();

    explicit CGameBonus(const char* section);
    ~CGameBonus() override;

    // Starts the bonus level of the current profile's chapter and level. False, with
    // nothing granted and the current description kept, when the description is
    // missing, unreadable or lists no element (LoadError says why).
    bool LoadLevel(bool restart);
    const std::string& LoadError() const { return loadError; }
    void SetFocusPause(bool on) override { focusPause = on ? 1 : 0; }

    void OnAttach(WidgetManager* manager) override;
    void OnDetach(WidgetManager* manager) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void DrawTop(Graphics* g) override;
    void OnChar(char ch) override;
    void OnMouseMove(int x, int y) override;
    void OnMouseDrag(int x, int y) override;
    void OnButtonClick(int id) override;

    // An element was thrown: the progress bar's target follows the share thrown.
    void AddProgress(int n) override;
    void RefreshScoreLabel();
    // In the timed mode the clock; at 0 the time is out.
    void RefreshLivesLabel();
    void ShowStageName();
    void ShowLevelClearedCaptions();
    void LaunchFirework(float x, float y);
    // The end of a finished level: the helper, the statistics, the points, the results
    // screen and, when every element was caught, the chapter's trophy.
    void FinishLevel();
    // The timed mode's end: the points to the score library and back to the main menu.
    void CheckTimeOut();

    // What the elements ask of the level.
    void PlaySound(int id) override;
    void TreasureLanded(const BonusElement& element) override;
    void HeartLanded(const BonusElement& element) override;
    Image* ElementImage(int kind) override;
    // The sparks of a flying element are an emitter of the global particle system,
    // handed out by its index; a sinking element splashes there too.
    int AttachSparks(const BonusElement& element) override;
    void MoveSparks(int emitter, float x, float y) override;
    void DetachSparks(int emitter) override;
    void Splash(float x) override;

    // The application's music and screen switch (a harness records them instead).
    virtual MusicInterface* Music();
    virtual void FadeTo(int to, int from, int param);

    // The stage's floating score texts (a harness records what is posted).
    virtual void ShowScoreAt(int points, int count, int kind, float x, float y, int colour);
    // The global particle system (cleared at construction, stepped, drawn) and the
    // fireworks in it:
    virtual void ClearParticles();
    virtual void UpdateParticles();
    virtual void DrawParticles(Graphics* g);
    virtual void FireworkBurst(float x, float y, const Color& tint);
    // The stage's cloud layer: a cloud sprite (cloud value 10 or 11) takes the next
    // index of its kind, counted from 1.
    virtual void PlaceCloud(int cloudValue, int index, MemoryImage* image, const BonusSprite& sprite);
    virtual void UpdateClouds();
    virtual void DrawCloud(Graphics* g, int cloudValue, int index);
    // Opens the in-game menu through the program's opener; false when none was opened
    // (nothing freezes then).
    virtual bool ShowGameMenu();

    // One scenery sprite of the description, with its image.
    struct SceneSprite {
        BonusSprite sprite;
        MemoryImage* image = nullptr;
        // 0, or the cloud's index of its kind.
        int cloudIndex = 0;
    };

    BonusPlayfield field{*this};
    std::vector<SceneSprite> scenery;
    std::string levelFile;
    std::string loadError;
    int chapter = 0, level = 0;

    IntPair startDelay{kStartDelay, 0}, endDelay{kEndDelay, 0}, lostDelay{kLostDelay, 0};
    IntPair heartPopDelay{kHeartPopPeriod, 0}, fireworkDelay{kFireworkPeriod, 0};
    // 0 playing, 1 finishing with fireworks, 2 finished.
    uint8_t finishState = 0;
    // 0, or 2 the time is out.
    uint8_t lostState = 0;
    uint8_t timeOutReported = 0;
    int pauseAlpha = 0;
    uint8_t focusPause = 0;
    uint8_t menuOpen = 0;
    uint8_t running = 0;

    ButtonWidget* menuButton = nullptr;
    Rect menuRect;
    Rect stageRect, livesRect, skullLiveRect, scoresRect;
    MemoryImage* plashka = nullptr;
    Rect plashkaRect;
    MemoryImage* progressImage = nullptr;
    MemoryImage* progressFullImage = nullptr;
    Rect progressRect, progressFullRect;
    MemoryImage* livesImage = nullptr;
    MemoryImage* waterTexture = nullptr;

    std::string scoreText, livesText, stageText;
    float released = 0.0f;
    uint8_t complete = 0;
    float shownFraction = 0.0f, targetFraction = 0.0f, barWidth = 0.0f;
    int heartPopsPending = 0;
    int tickCounter = 0;

    // The stage name at the start and the level cleared at the end.
    std::array<CAnimText, 2> captions;
    ScoreTextSlots scoreTexts{};
    // The time out, over the whole screen.
    Notice notice;
    Rect screenRect;

private:
    // The steps of a tick while the level runs.
    void StepRunning();
    void PrepareScenery();
    void DrawWater(Graphics* g, const BonusSprite& sprite);
};

// The running bonus level (null when there is none) and the trophy it won for the
// results screen to announce (−1 none).
extern CGameBonus* gCurrentBonus;
extern int gBonusTrophy;

// Makes the bonus level and starts the profile's level: the map's bonus starter.
Widget* StartBonusLevel();

}  // namespace Lumo
