#pragma once
// The stage: the screen on which one level is played. It owns the chains of the
// level's paths (a record store and a free list per path), the special records, the
// countdowns and counters, and drives them once per 10 ms tick. The parts that arrive
// later (scores, items, effects, the gun, drawing) are reached through the stage's
// hooks below, which do nothing until then.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "game/app/BaseMenu.h"
#include "game/core/GameUtilities.h"
#include "game/core/LevelFile.h"
#include "game/effects/ParticleSystem.h"
#include "game/stage/AnimText.h"
#include "game/stage/Bird.h"
#include "game/stage/BirdLooks.h"
#include "game/stage/Gun.h"
#include "game/stage/Hud.h"
#include "game/stage/EffectPools.h"
#include "game/stage/FlyingItems.h"

namespace Lumo {

class ButtonWidget;
class Graphics;
class MemoryImage;
class MusicInterface;
class SoundInstance;

// The chain of one path.
struct BirdChain {
    // Sized once per fresh level start; never grows during play.
    std::vector<CBird> store;
    // The records not in the chain, in the order they are taken.
    std::vector<CBird*> freeList;
    // Frontmost (largest distance) and rearmost bird; null when the path is empty.
    CBird* head = nullptr;
    CBird* tail = nullptr;
};

// One sprite of the level's scenery in the level's order. `track` is 0 or 1 for the
// layer of that path's chain, -1 for a picture.
struct SceneryEntry {
    int x = 0, y = 0, width = 0, height = 0;
    MemoryImage* image = nullptr;
    uint8_t mirror = 0;
    // 0 picture, 1 water, 10 front cloud, 11 back cloud.
    uint8_t type = 0;
    int track = -1;
};

// Why birds leave a chain; decides what the removed birds become.
enum RemovalKind : int {
    kRemoveExplosion = 0,
    kRemoveKnockedOut = 1,
    kRemoveMatch = 2,
    kRemoveBlast = 3,
    kRemoveColourBomb = 5,
    kRemoveDagger = 7,
    kRemoveRocket = 8,
    kRemoveEaten = 9,
    kRemoveSingleKill = 10,
    kRemoveExplosionBackward = 12,
};

// The seven ints every level start resets, read by the results screen.
enum LevelStat : int {
    kStatBonusLevel = 0,
    kStatBestCombo = 1,
    kStatBestChainReaction = 2,
    kStatMisses = 3,
    kStatShots = 4,
    kStatTreasures = 5,
    kStatLevelTotal = 6,
};
inline constexpr int kLevelStatCount = 7;
extern int LevelStats[kLevelStatCount];

// What a score pop-up says besides its points.
enum ScoreTextMode : int {
    kScorePlain = 0,
    kScoreCombo = 1,
    kScoreChainReaction = 2,
    kScoreTreasure = 3,
};

// The next score pop-up, filled by the scoring code before it posts one.
struct ScoreSpawner {
    int x = 0, y = 0;
    int colour = 0;
    uint8_t mode = 0;
    int points = 0;
    int count = 0;
};

// A floating score text: it rises and fades out.
struct ScoreTextSlot {
    int x = 0, y = 0;
    int colour = 0;
    int alpha = 0;
    uint8_t active = 0;
    MemoryImage* image = nullptr;
    std::string firstLine;
    std::string secondLine;
};

// The floating score texts of a screen, shared by the stage and the bonus level.
using ScoreTextSlots = std::array<ScoreTextSlot, 30>;
// The pop-up the spawner describes, in the first free slot (nothing when its points are
// 0 or every slot is taken); its second line comes from the screen's texts.
void PostScoreText(ScoreTextSlots& slots, const ScoreSpawner& spawner, CBaseMenu& screen);
// One tick: each text fades and, on even ticks, rises.
void StepScoreTexts(ScoreTextSlots& slots, int tick);
// Drawn through the screen's wrapped text.
void DrawScoreTextSlots(Graphics* g, CBaseMenu& screen, const ScoreTextSlots& slots);

// A dialog the stage asked for (trophy 120, new bonus 121, in-game menu 9) with its
// parameter.
struct DialogRequest {
    int id = 0;
    int param = 0;
};

class CGame : public CBaseMenu {
public:
    static constexpr int kShotSlots = 8;
    static constexpr int kScoreTextSlots = 30;
    static constexpr int kCheatWordCount = 20;
    // Squared distances (each difference truncated to an int first).
    static constexpr int kHitRadius2 = 1024;
    static constexpr int kKillRadius2 = 1000;
    static constexpr int kRetargetRadius2 = 2070;
    static constexpr int kAimRadius2 = 900;
    static constexpr float kContactDistance = 42.0f;
    static constexpr float kBackGapDistance = 46.0f;
    static constexpr float kPushApartLimit = 1.4f;
    static constexpr float kRollBackSpeed = -2.8f;
    static constexpr float kEntrySpeed = 5.6f;
    static constexpr float kBackSpeed = -4.8f;
    static constexpr float kSlowFactor = 0.7f;
    static constexpr int kFuseTicks = 60;
    static constexpr int kShadeStep = 16;

    explicit CGame(const char* sectionName);
    ~CGame() override;

    void Update() override;
    void OnChar(char ch) override;
    void OnMouseMove(int x, int y) override;
    void OnMouseDrag(int x, int y) override;
    void OnMouseDown(int x, int y, int code) override;
    // The in-game menu button (0) and the helper badges (1 baboon, 2 brothers, 3 Indian).
    void OnButtonClick(int id) override;
    void SetPaused(bool flag) { paused = flag ? 1 : 0; }
    void SetFocusPause(bool on) override { SetPaused(on); }

    // The map's loading bar while the level loads, when the map is there.
    void ShowMapProgress(float fraction);
    // Starts the profile's current level; restart starts it again after a lost life,
    // with the file already loaded. False, before any chain is built, when the level
    // file cannot be loaded or holds values the stage cannot play.
    bool LoadLevel(bool restart);
    // Why the last LoadLevel failed, naming the file or the field.
    const std::string& LoadError() const { return loadError; }

    // Chains.
    // Lays out a new chain behind the path's last one; false (nothing built) when the
    // path's free list holds fewer than count records or count is below 1.
    bool BuildChain(int path, int count);
    // One tick of a path's chains; true when a burst ended the tick.
    bool MoveChains(int path);
    int DriveSegment(CBird* driver);
    bool CheckLeaderFuse(CBird* driver);
    void ExplodeLeader(CBird* leader);
    int RemoveRun(CBird* first, CBird* last, int kind);
    void ReleaseBird(CBird* bird);
    // A random colour the level uses other than `except`.
    int PickGunColour(int except);
    void DecrementColourCount(int colour);

    // Birds.
    void StartWalker();
    CBird* PickRandomChainBird();
    CBird* PickBonusTarget();
    CBird* CheckBonusTarget(CBird* bird);
    void SetBonusCarrier(CBird* bird);
    void StartRecolourWave(CBird* source, int squaredRadius);

    // The path of a level in play, and the board it is played on.
    const LevelPath& Path(int p) const { return level.paths[static_cast<size_t>(p)]; }
    int PathCount() const { return pathCount; }
    bool Playing() const { return victoryState == 0 && defeatState == 0; }
    bool TutorialOn() const { return tutorialOn != 0; }
    int TickCount() const { return updateCount; }
    // Sounds and music go to the application's (a harness records them instead).
    virtual void PlaySound(int id);
    virtual MusicInterface* Music();
    // The path's head ran off its end while play ran: the defeat begins.
    void HeadReachedEnd(CBird* head);
    // A countdown runs while its period and what is left are both non-zero.
    bool PauseRunning() const { return pauseBonus.BothSet(); }
    bool SlowRunning() const { return slowBonus.BothSet(); }
    bool BackRunning() const { return backBonus.BothSet(); }

    // Shots and matching.
    // One tick of the 8 shot slots: hits, leaving the board, flight.
    void UpdateShots();
    // The shot takes the hit bird's place; false (nothing changed) when the path has
    // no free record for it.
    bool InsertShot(CBird* shot, CBird* hit);
    void RetargetSameColourHit(CBird*& hit, const CBird& shot);
    void SlideIntoPlace(CBird* bird);
    static int CountSameAhead(CBird*& bird);
    static int CountSameBehind(CBird*& bird);
    int BlastRadius(float x, float y, int squaredRadius);
    void RefreshGunColours() { gun.RefreshColours(); }

    // Scoring.
    void AddScore(int points);
    void ShowRunScore(int points, int count, int mode, const CBird* first, const CBird* last);
    void ShowBirdScore(int points, int count, int mode, const CBird* bird);
    void ShowScoreAt(int points, int count, int mode, int x, int y, int colour);
    void ShowScoreText();
    void UpdateScoreTexts(int tick);
    void RefreshScoreText();
    // Sets the profile's flag for the trophy and asks for its dialog.
    void AwardTrophy(int trophy);
    void ShowTrophy(int trophy);

    // The gun's aids and the helpers that use the shot slots.
    void TraceAim();
    void ThrowAxes(int x, int y);
    bool GuideRunning() const { return guide.BothSet(); }
    bool DaggersRunning() const { return daggers.BothSet(); }

    // The developer words typed during play, in the order they are tested.
    static const std::array<const char*, kCheatWordCount>& CheatWords();

    void SpawnRemovedBird(CBird* bird, int kind);
    void SpawnFallingLeader(CBird* bird);
    void SpawnTreasures(CBird* bird, int count);
    void BurstEffect(CBird* bird);
    void ExplosionEffect(CBird* bird);
    void StartVictory();
    void AdvanceTutorial();
    void StepEndWarning(int path);
    void ActivateBonus(int kind, CBird* item);
    void OnHelperButton(int id);
    void OnDefeat();
    void OnLevelWon();
    void PlaceVictoryBirds();
    void RefreshLivesLabel();
    void RainbowBurstEffect(float x, float y);
    void BlastEffect(float x, float y);
    // A small bird of a missed shot of the colour starts at x; true when one was free.
    bool StartMissedShotBird(float x, int colour = 0);
    // The bonus item the new-bonus dialog throws in, while it flies: its place.
    bool IntroducedBonusItem(float& x, float& y) const;
    // The new-bonus kind this level introduces, or -1; its text id goes into `text`.
    int FindNewBonusKind(char* text, int size);
    // First tick: the badges of helpers this level introduces hide until their flight ends.
    void HideIntroducedBadges();
    void StepStartEmblem();
    void StepBadgeFlights();
    void StepClouds();
    void StepBigCaption() {}
    void StepColourBombFlashes();
    void StepEffectPools();
    void StepHelpers();
    void StepVictoryRun();
    void StepFireworks();
    void StepFlyingItems();
    void StepMissedShotBirds();
    void StepBonusBar();
    void GiveTrailPoints(int points);
    // The insert and seam tests of a bird; true when a burst ended the tick.
    bool SettleCheck(CBird* bird);

    // The level in play and its file name.
    LevelData level;
    std::string levelFile;
    std::string levelLabel;
    std::string loadError;

    // Phase.
    uint8_t started = 0;
    uint8_t victoryState = 0;
    uint8_t defeatState = 0;
    uint8_t paused = 0;
    int pauseAlpha = 0;
    uint8_t dialogOpen = 0;
    uint8_t introHandled = 0;
    uint8_t firstUpdate = 1;
    uint8_t helper3Mode = 0;

    // Countdowns {period, left}.
    IntPair startDelay, winDelay, defeatDelay;
    IntPair pauseBonus, slowBonus, backBonus;
    IntPair daggers, guide;
    IntPair brothersRun, brothersShake, brothersKill;
    IntPair bonusPeriod, colourBombRun, colourBombStrike, fireworks, warningSound;
    IntPair skullCountdown, secondBarCountdown;

    // Chains, one per path.
    std::array<BirdChain, kPlayedPathCount> chains;
    int pathCount = 1;
    std::array<int, kPlayedPathCount> birdsPerChain{};
    std::array<int, kPlayedPathCount> recordCount{};

    // The gun and its aids.
    CGun gun;
    CBird* aimedBird = nullptr;
    float arrowX = 0.0f, arrowTargetY = 0.0f, arrowY = 0.0f;
    int arrowAlpha = 0, arrowFrame = 0;
    std::array<std::pair<int, int>, 3> aimPolygon{};

    // Special records.
    std::array<CBird, kPlayedPathCount> victoryBirds;
    std::array<CBird, kPlayedPathCount> walkers;
    std::array<CBird, kShotSlots> shots;

    // Level values.
    std::array<uint8_t, 8> coloursUsed{};
    std::array<int, 8> colourCounts{};
    std::array<uint8_t, 10> offeredFlags{};
    std::vector<int> offeredKinds;
    uint32_t targetPoints = 0;
    std::array<float, kPlayedPathCount> pathSpeed{};
    std::array<int, kPlayedPathCount> pointCount{};
    std::array<float, kPlayedPathCount> victoryStop{};
    std::array<int, kPlayedPathCount> coinCountdown{};

    // Counters.
    int chainCount = 0;
    int comboCount = 0;
    int birdsRemoved = 0;
    std::array<int, 4> pendingShots{};
    int shakeX = 0, shakeY = 0;
    int brothersKillsLeft = 0;
    int colourBombColour = -1;

    // Progress.
    float levelPoints = 0.0f;
    float shownProgress = 0.0f;
    float progress = 0.0f;
    uint8_t progressFull = 0;
    int progressWidth = 0;
    Rect progressRect;

    // Bonus bar.
    uint8_t bonusBarOn = 0;
    float barShown = 0.0f, barTarget = 0.0f;
    float barFactor = 0.0f;
    uint8_t skullRunning = 0, trailLaunched = 0;

    // Doors and the end warning, per path.
    std::array<int, kPlayedPathCount> doorX{}, doorY{}, doorFrame{};
    std::array<int, kPlayedPathCount> warningFrame1{}, warningFrame2{};

    // Tutorial.
    uint8_t tutorialOn = 0;
    int tutorialStep = 0;
    CBird* hintTarget = nullptr;
    int hintAlpha = 0;
    // The gun colour the tutorial forces (-1 none), and the one it switches to after
    // its next burst (-1 none).
    int tutorialColour = -1;
    int tutorialColourOverride = -1;
    uint8_t aimOnTutorialBird = 0;

    // Presentation.
    std::array<CAnimText, 3> captions;
    ScoreSpawner scoreSpawner;
    std::array<ScoreTextSlot, kScoreTextSlots> scoreTexts;
    std::string scoreText;
    std::vector<DialogRequest> dialogRequests;
    // Records the request and opens the dialog through the program's opener; play holds
    // (dialogOpen) only when a dialog was opened, until the dialog lets it go.
    bool RequestDialog(int id, int param);
    // What the new-bonus dialog's press throws into play: the first item slot becomes
    // the bonus icon of `kind`, flying up from the dialog's picture, and the gun follows
    // it until it is caught or gone.
    void ThrowIntroducedBonus(int kind);
    // The slot of that icon while it flies, -1 otherwise.
    int introducedItem = -1;

    // Scenery and the path outline (track points and their unit directions).
    std::vector<SceneryEntry> scenery;
    std::vector<std::pair<float, float>> outlinePoints;
    std::vector<std::pair<float, float>> outlineDirections;
    int nextBackCloud = 4, nextFrontCloud = 0;

    // Drawing: the playfield, the HUD, the captions and the stage buttons.
    void Draw(Graphics* g) override;
    void DrawTop(Graphics* g) override;
    void OnAttach(WidgetManager* manager) override;
    void OnDetach(WidgetManager* manager) override;
    void DrawScoreTexts(Graphics* g);
    void ShowLevelUpCaption();
    void ShowGameOverCaption();
    void ShowLostLifeCaption();
    void ShowLastLifeCaption();
    void ShowLevelStartCaptions();
    bool IsBaboonNew() const;
    bool IsBrothersNew() const;
    bool IsIndianNew() const;
    // A looping channel of the sound, or null when the stage has no sound.
    virtual SoundInstance* CreateLoopChannel(int id);
    // What the other parts of the stage draw at their places in the frame.
    // The flash pool (after the flying items) and the second tween pool (in path 0's
    // layer, under the chains).
    void DrawFlashPool(Graphics* g);
    void DrawPathTweens(Graphics* g);
    // One step of the global and the stage's particle systems.
    void StepParticles();
    // The stage's own particles (the fuse sparks, the colour-change sparks, bursts).
    cParticleSystem stageParticles{1000, 80};
    std::array<LoopedSound, kLoopedSoundCount> loopedSounds;
    StartEmblem startEmblem;
    Notice notice;
    std::string livesLabel;
    // The menu button (0) and the helper badges (1..3); owned by the stage.
    std::array<ButtonWidget*, 4> stageButtons{};
    // Flying items, effects, effect pools, the bonus bar, bonuses and helpers.
    static constexpr int kFlyingItemSlots = 40;
    static constexpr int kSmallBirdSlots = 5;
    static constexpr int kNoBonusKind = 17;
    // Fills free item slots from the bird, in slot order; what finds no slot is dropped.
    void SpawnItems(CBird* bird, SpawnRequest request);
    // The bonus id of a released icon, kNoBonusKind when the level offers none.
    int PickBonusKind();
    void ReleaseFlyingItem(FlyingItem& item);
    void FlushEffect(CBird* bird, int colour);
    void SparkleEffect(float x, float y);
    void VanishEffect(CBird* bird);
    void LineBlastEffect(float x, float y);
    void FireworkEffect(float x, float y);
    // A trail to the bar arrived with these points.
    void AddBonusBarPoints(int points);
    void StartBrothers();
    // Of the chain birds of the colour with x above -100, the farthest from the point.
    CBird* FindFarthestOfColour(int colour, float x, float y);
    // Starts the badge flights of the helpers this level introduces.
    void CreateHelperBadges();
    // Every item, small bird, pool and running bonus effect gone: at each level start.
    void ResetItemsAndEffects();
    // The system the stage's own bursts go into.
    cParticleSystem* StageParticles() { return &stageParticles; }
    // The falling leader passed y 590: the defeat sequence begins.
    void StartDefeatSequence() { StartDefeat(); }
    // The helper badges are widgets of the stage's drawing.
    void ShowHelperBadge(int id);
    void DisableHelperBadge(int id);
    // A restart after a lost life gives back the badges of the helpers the profile owns.
    void EnableOwnedHelperBadges();
    void DrawFlyingItems(Graphics* g);
    void DrawMissedShotBirds(Graphics* g);
    void DrawEffects(Graphics* g);
    void DrawBadgeFlights(Graphics* g);

    std::array<FlyingItem, kFlyingItemSlots> flyingItems{};
    std::array<SmallBird, kSmallBirdSlots> smallBirds{};
    // The first pool holds the rainbow rays and the shot glows, the second the marks
    // of carriers and icons.
    cTweenPool tweenPool1, tweenPool2;
    cBeamPool beamPool;
    // The colour bomb's two lightning bolts.
    std::array<cBeam, 2> boltBeams{};
    cTrailPool trailPool;
    std::array<cHomingSprite, 3> badgeFlights{};
    int lastBonusKind = -1;
    float colourBombX = 0.0f, colourBombY = 0.0f;
    // Helpers used in this attempt, by badge id - 1.
    std::array<uint8_t, 3> helperUsed{};
    // A trail to the bar is being filled by the bursts of one removal.
    uint8_t trailOpen = 0;
    // The top of the bottom panel: items bounce there.
    int panelTop = 600;
    // The end of a level: the end warning, defeat, victory, the tutorial, saved games.
    static constexpr int kTutorialSteps = 8;
    // Records path 0 needs for the longest tutorial layout.
    static constexpr int kTutorialRecords = 7;
    // The falling leader has left the board: the defeat sequence begins.
    void StartDefeat();
    // The clock of a timed game has run out.
    void TimeOut();
    void SetTutorialStep(int step);
    // Screen changes go to the application (a harness records them instead); the
    // comic screen's pages are asked for through the application's comic target.
    virtual void FadeTo(int to, int from, int param);
    virtual void RequestComic(const char* name, int nextScreen);
    // Saved games (SavedGame.cpp). The snapshot of the play state, without the magic.
    std::vector<uint8_t> SerializeState() const;
    // Lays a snapshot over the freshly loaded level; false, with the stage untouched,
    // when the snapshot is not one this level can take.
    bool RestoreState(const uint8_t* data, size_t size);
    // Writes the running stage to the file; on success the profile's save path takes
    // it and the profiles are written. False when anything failed.
    bool SaveGame(const std::string& path);
    // Restores the stage from the file; false (the stage untouched) when it cannot be
    // read or is refused.
    bool LoadSavedGame(const std::string& path);
    // The file reads with its magic, a header size of 24 and the current profile's
    // chapter and level.
    static bool SavedGameMatches(const std::string& path);
    // The effects and captions the end of a level uses.
    void SparkleEffect(CBird* bird)
    {
        if (bird)
            SparkleEffect(bird->x, bird->y);
    }
    void KillTrails() { trailPool.KillAll(); }
    void ShowBigCaption(const char* /*textId*/, int /*ticks*/) {}
    // Per path: the end warning's glow (0..255) and the period of its animation (0 off).
    std::array<int, kPlayedPathCount> warningGlow{};
    std::array<int, kPlayedPathCount> warningPeriod{};

private:
    void ResetLevelState();
    bool CheckLevelValues();
    void PrepareScenery();
    void StampTrack(int path);
    void PlaceDoor(int path);
    void ResetRecord(CBird& bird);
    void EnterChains(int path);
    void SegmentPass(int path);
    bool BirdPass(int path);
    void StepShade(CBird* bird, int path);
    void StepWalker(int path);
    void CopyTargetSpeedBackward(CBird* bird);
    void HandSpeedBackward(CBird* from, CBird* to);
    void CountdownTick();
    void StepShots(CBird& shot);
    bool ChainReaction(CBird* rear, CBird* front);
    bool Combo(CBird* rear, CBird* front);
    bool TrophiesCount() const;
    void StepAimArrow();
    void RunCheat(int index);
    // The fuse of a leader with at most two birds behind it: lit, burnt and blown.
    // Counts the coupled birds ahead of the driver into k and finds the front; true
    // when the rule applied (a short chain under a leader).
    bool ShortChainFuse(CBird* driver, bool setSpeeds, int& k, CBird*& front, bool& exploded);
    // Set by DriveSegment when the leader it reached blew up.
    bool driveExploded = false;

    // Drawing.
    struct HudLayout {
        bool loaded = false;
        Rect plashka, skullLive, scores, lives, livesTime, stage, progress, progressFinal, bonusBar;
        MemoryImage* plashkaImage = nullptr;
        MemoryImage* progressImage = nullptr;
        MemoryImage* progressFinalImage = nullptr;
    };
    void LoadHudLayout();
    void DrawHud(Graphics* g);
    void DrawPathLayer(Graphics* g, int path);
    void DrawSceneryEntry(Graphics* g, const SceneryEntry& entry);
    void ShowTryAgainCaption(const char* secondId);
    std::string GetTextOr(const char* id);
    void CreateStageButtons();
    void PlaceCloud(const std::string& name, const SceneryRecord& record, int slot);
    HudLayout hud;
    // Flying items, effects and bonuses.
    void StepFlyingItem(FlyingItem& item);
    void StepColourBomb();
    void StepBrothers();
    void StartTrackGlow(int slot, int duration, bool backward);
    void StartBonusShot(int kind);
    void StrikeWithBolt(CBird* target);
    bool HelperIntroducedHere(int id) const;
    // The current profile owns the helper of badge id (1 baboon, 2 brothers, 3 Indian)
    // in the current game mode.
    bool OwnsHelper(int id) const;
    void LaunchTrail();
    void StopTrackGlow();
    // The bonus track glow, which reads the path outline in place.
    cEmitter* trackGlow = nullptr;
    // The end of a level.
    // Refuses a level 1-1 whose path 0 cannot hold the tutorial's layouts.
    bool CheckTutorialRecords();
    // At the end of a level start: the tutorial's first step, or a continued game.
    void StartTutorialOrSavedGame();
};

// The running stage, from its level start until it is destroyed.
extern CGame* gCurrentGame;
// The path whose birds the flying shots are tested against this tick.
extern int gChainTestPath;

// Makes the stage and starts the profile's level: the new game's starter.
Widget* StartNewGame();

}  // namespace Lumo
