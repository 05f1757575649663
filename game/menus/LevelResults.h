#pragma once
// The results of a won level: its statistics revealed one line at a time with a sound
// and a burst of sparks, the level's record, the accuracy trophy, and a row of cheering
// birds. Making the screen moves the player's progress on to the next level and writes
// profile.dat, so leaving early (or a crash) keeps the progress.
#include "core/Rect.h"
#include "game/app/BaseMenu.h"

namespace Lumo {

class ButtonWidget;
class MemoryImage;
struct ProfileRecord;

// What the won level left for its results: the stage's seven level statistics in their
// order (bonus-level flag, best combo or special prize, best chain, misses or elements
// lost, shots, treasures, level score) and the trophy a bonus level won (-1 none).
struct LevelOutcome {
    static constexpr int kStats = 7;
    int stats[kStats] = {};
    int bonusTrophy = -1;
};
// Hands the outcome over and clears the bonus trophy, so that it is announced once.
using LevelOutcomeSource = LevelOutcome (*)();
void RegisterLevelOutcomeSource(LevelOutcomeSource source);

// (shots - misses) * 100 / shots, truncated; 0 without a shot.
int ShotAccuracy(int shots, int misses);

// Where the progress step left the adventure.
struct ProgressStep {
    bool stageComplete = false;
    bool gameComplete = false;
};
// Moves the profile's position (current mode) past the level at it: the next level, the
// next stage's level 0, or, after the game's last level, the highest values set to it,
// the game reported to the score table and the score reset. The position is brought
// inside the stage table first.
ProgressStep MoveProgressOn(ProfileRecord& profile);

struct CheeringBird {
    int x = 0;
    int y = 0;
    int colour = 0;
    bool active = false;
    int kind = 0;
    int frame = 0;
};

class CMenuNextLevel : public CBaseMenu {
public:
    enum ButtonId { kContinue = 0, kMenu = 1 };
    // The statistics lines by the order a normal level reveals them.
    enum Line { kLevelScore = 0, kShots, kChain, kAccuracy, kCombo, kTreasures, kTotal, kLines };
    static constexpr int kMaxBirds = 10;
    static constexpr int kRevealDelay = 30;
    static constexpr int kAccuracyTrophy = 7;

    explicit CMenuNextLevel(const char* section);
    ~CMenuNextLevel() override;

    void OnAttach(WidgetManager* manager) override;
    void OnDetach(WidgetManager* manager) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void OnChar(char ch) override;
    void OnButtonClick(int id) override;

    void Continue();
    // Reveals the next line (a bonus level's step), with its sound and sparks.
    void RevealNext();
    // The steps this screen reveals: seven lines, or three after a bonus level.
    int StepCount() const { return bonusLevel ? 3 : kLines; }

    struct Label {
        const char* text = nullptr;
        Rect rect;
    };

    ButtonWidget* buttons[2] = {};
    MemoryImage* backMenu = nullptr;
    int backMenuX = 0;
    int backMenuY = 0;
    CheeringBird birds[kMaxBirds];
    int birdCount = 0;

    Label labels[kLines];
    Label specialPrizeLabel;
    Rect recordRect;
    Rect captionRect;
    Rect nameRect;
    char values[kLines][16] = {};
    char recordLine[64] = {};
    char caption[64] = {};
    const char* levelName = nullptr;

    bool bonusLevel = false;
    // After a bonus level: "perfect" replaces the shots line, or the elements-lost line
    // replaces the accuracy line.
    bool perfect = false;
    bool stageComplete = false;
    bool gameComplete = false;
    bool showTrophy = false;
    int trophy = -1;
    // The trophy whose dialog was asked for (-1 none).
    int trophyOpened = -1;
    bool specialPrize = false;
    bool newRecord = false;
    // The chapter (from 0) the progress step moved to.
    int newChapter = 0;

    int delay = kRevealDelay;
    int countdown = kRevealDelay;
    bool revealed[kLines] = {};
    int revealedCount = 0;

private:
    void PlaceBirds();
    void DanceBirds();
    void TakeLabels();
    void ReadNormalLevel(const LevelOutcome& outcome, ProfileRecord& profile, int chapter, int level);
    void ReadBonusLevel(const LevelOutcome& outcome);
    void Spark(const Rect& rect, int down, float speed);
    void OpenTrophy(int number);
};

}  // namespace Lumo
