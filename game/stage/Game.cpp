/*
 * Runs one level from its construction to its teardown. StartNewGame makes a stage and has
 * LoadLevel read and check the level file, lay out the scenery and build the chains; Update then
 * advances play one tick at a time. The phase flags (dialogOpen, paused, started, victoryState,
 * defeatState) and the countdowns decide how far each tick gets before it returns. A restart
 * reuses the level data, path count, scenery and bird records of an earlier fresh load, so
 * LoadLevel(true) needs a successful LoadLevel(false) before it.
 */
#include "game/stage/Game.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/MusicInterface.h"
#include "core/Debug.h"
#include "game/app/Fade.h"
#include "game/app/GameApp.h"
#include "game/app/GameBindings.h"
#include "game/app/PlayDialogs.h"
#include "game/app/Screens.h"
#include "game/app/StageImages.h"
#include "game/core/GameSettings.h"
#include "game/core/Profiles.h"
#include "game/stage/SavedGame.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "ranklet/Exports.h"
#include "widgets/ButtonWidget.h"

namespace Lumo {

int LevelStats[kLevelStatCount] = {};
CGame* gCurrentGame = nullptr;
int gChainTestPath = 0;

namespace {

// Settings the stage divides by count as 1 when a file sets them below 1.
int AtLeastOne(int value) { return value < 1 ? 1 : value; }

// The pair is {period, left}. Nothing is left at first, so a countdown stands still until Restart
// copies the period over: {500, 0} becomes {500, 500}.
IntPair Countdown(int period) { return IntPair{period, 0}; }

void Restart(IntPair& countdown) { countdown.second = countdown.first; }

// Without a current profile every value reads as 0, which the callers take as the first chapter
// and its first level, so the tutorial is on as well.
int ProfileValue(ProgressKind kind) { return gProfiles.current ? ProfileProgress(*gProfiles.current, kind) : 0; }

}  // namespace

CGame::CGame(const char* sectionName)
{
    LoadOwnBank(sectionName);
    const GameSettings& s = gGameSettings;
    startDelay = Countdown(s.time_init_game);
    winDelay = Countdown(s.time_win_game);
    defeatDelay = Countdown(s.time_defeat);
    pauseBonus = Countdown(s.time_pause);
    slowBonus = Countdown(s.time_slow);
    backBonus = Countdown(s.time_back);
    daggers = Countdown(s.time_daggers);
    guide = Countdown(s.time_speed_shot);
    brothersRun = Countdown(s.time_dlit_brothers);
    brothersShake = Countdown(s.delta_brothers_time);
    // Spreads the kills evenly over the run in whole ticks: a run of 600 with 4 kills gives a
    // period of 150. AtLeastOne keeps a kill count of 0 from dividing by zero.
    brothersKill = Countdown(s.time_dlit_brothers / AtLeastOne(s.kolvo_kill_brothers));
    bonusPeriod = Countdown(s.time_bonus_period);
    colourBombRun = Countdown(500);
    colourBombStrike = Countdown(10);
    fireworks = Countdown(20);
    warningSound = Countdown(s.warning_sound_period);
    skullCountdown = Countdown(120);
    secondBarCountdown = Countdown(80);
    for (int p = 0; p < kPlayedPathCount; ++p)
        walkers[static_cast<size_t>(p)].kind = kKindWalker;
    GetCommonRect(progressRect, "progr_game");
    startEmblem.Setup(*this);
    loopedSounds[kLoopBomb].soundId = SOUND_BOMB_TR;
    loopedSounds[kLoopFlush].soundId = SOUND_FLUSH_TR;
    loopedSounds[kLoopRocket].soundId = SOUND_ROCKET_TR;
}

CGame::~CGame()
{
    // The glow reads the outline vectors in place, so it has to stop before they are cleared
    // further down.
    StopTrackGlow();
    gun.Deactivate();
    // Emitters of the global system outlive the stage: its records let theirs go.
    for (CBird* bird : {&gun.current, &gun.next})
        bird->DetachEffects();
    for (CBird& bird : shots)
        bird.DetachEffects();
    for (CBird& bird : walkers)
        bird.DetachEffects();
    for (BirdChain& chain : chains)
        for (CBird& bird : chain.store)
            bird.DetachEffects();
    for (LoopedSound& sound : loopedSounds)
        sound.Stop();
    for (ButtonWidget*& button : stageButtons) {
        delete button;
        button = nullptr;
    }
    FreeLevelData(level);
    // The entries point at on-demand images, so the list is emptied before those images are
    // unloaded.
    scenery.clear();
    UnloadOnDemandImages();
    outlinePoints.clear();
    outlineDirections.clear();
    if (gCurrentGame == this) {
        // The track layers hold this level's paths (unless a stage started since holds
        // its own there): they go back to the empty form they were made in, a few
        // hundred kilobytes instead of two full-colour screens.
        for (MemoryImage* image : gStageImages)
            if (image) {
                image->Clear();
                image->ConvertToPalette();
            }
        gCurrentGame = nullptr;
    }
}

void CGame::PlaySound(int id)
{
    if (application)
        application->PlaySoundById(id);
}

MusicInterface* CGame::Music() { return application ? application->musicInterface.get() : nullptr; }

bool CGame::RequestDialog(int id, int param)
{
    dialogRequests.push_back({id, param});
    // Play stands still before the dialog exists; without one it goes on as it was.
    const uint8_t held = dialogOpen;
    dialogOpen = 1;
    if (OpenPlayDialog(application, id, param, this))
        return true;
    // The former value comes back rather than 0: if another dialog already held play, a failed
    // request must not release it. The request itself stays in dialogRequests either way.
    dialogOpen = held;
    return false;
}

int CGame::FindNewBonusKind(char* text, int size)
{
    // The Lumo:: qualifier picks the free function; the bare name would find this member instead.
    return Lumo::FindNewBonusKind([this](const char* id) { return GetText(id); }, ProfileValue(kProgressChapter),
                                  ProfileValue(kProgressLevel), text, size);
}

// Runs first on fresh loads and restarts alike, before the level file is read. gCurrentGame
// therefore points at this stage even when the load then fails, and the destructor is what takes
// it back.
void CGame::ResetLevelState()
{
    std::fill(std::begin(LevelStats), std::end(LevelStats), 0);
    victoryState = defeatState = paused = 0;
    pauseAlpha = 0;
    dialogOpen = 0;
    helper3Mode = 0;
    gCurrentGame = this;
    levelPoints = shownProgress = progress = 0.0f;
    progressFull = 0;
    progressWidth = 0;
    brothersKillsLeft = AtLeastOne(gGameSettings.kolvo_kill_brothers);
    shakeX = shakeY = 0;
    birdsRemoved = 0;
    doorFrame.fill(0);
    warningFrame1.fill(0);
    warningFrame2.fill(0);
    colourBombColour = -1;
    // The flag lives in the bird's record, so it is cleared while the pointer can still be
    // followed; a fresh load reassigns the record stores later.
    if (aimedBird)
        aimedBird->aimed = 0;
    aimedBird = nullptr;
    arrowX = arrowTargetY = arrowY = 0.0f;
    arrowAlpha = arrowFrame = 0;
    aimOnTutorialBird = 0;

    barShown = barTarget = 0.0f;
    skullRunning = trailLaunched = 0;
    // A setting of 140 gives a factor of 0.5, one of 0 counts as 1 and gives 70.
    barFactor = 70.0f / static_cast<float>(AtLeastOne(gGameSettings.next_score_bonus));
    skullCountdown = IntPair{120, 0};
    secondBarCountdown = IntPair{80, 0};

    victoryStop.fill(0.0f);
    introHandled = 0;
    pendingShots.fill(0);
    hintTarget = nullptr;
    hintAlpha = 0;
    tutorialStep = 0;
    tutorialOn = ProfileValue(kProgressChapter) == 0 && ProfileValue(kProgressLevel) == 0 ? 1 : 0;
    if (gParticleSystem)
        gParticleSystem->Clear();
    stageParticles.Clear();
    ResetItemsAndEffects();
    warningGlow.fill(0);
    warningPeriod.fill(0);
}

// Called on a fresh load once pathCount is known and before any record store is sized. The first
// bad value ends the check, with its reason kept in loadError and logged.
bool CGame::CheckLevelValues()
{
    char field[96];
    auto fail = [&](const char* what) {
        loadError = levelFile + ": " + what;
        DebugPrintf("level start refused: %s\n", loadError.c_str());
        return false;
    };
    for (int p = 0; p < pathCount; ++p) {
        const LevelPath& line = Path(p);
        if (line.points.size() < 2) {
            std::snprintf(field, sizeof field, "path %d has fewer than 2 points", p);
            return fail(field);
        }
        // NaN and infinity must not get past this point: the length is converted to int just
        // below, and that conversion is undefined for them.
        if (!(std::isfinite(line.length) && line.length > 0.0f && line.length < 1.0e7f)) {
            std::snprintf(field, sizeof field, "the length of path %d is not a positive number", p);
            return fail(field);
        }
        // Must stay the same formula as the record count in LoadLevel, or a chain accepted here
        // might not fit its store. A path 30.2 spacings long gives 2 * 31 = 62 records, so 2 to 62
        // birds are accepted.
        const int store = 2 * static_cast<int>(std::ceil(line.length / kBirdSpacing));
        const int birds = level.header.birdsPerChain[static_cast<size_t>(p)];
        if (birds < 2 || birds > store) {
            std::snprintf(field, sizeof field, "birds per chain of path %d (%d) is not within 2..%d", p, birds, store);
            return fail(field);
        }
    }
    const LevelHeader& h = level.header;
    if (h.shortestRun < 1 || h.longestRun < h.shortestRun)
        return fail("the shortest and longest runs are not 1 <= shortest <= longest");
    if (std::none_of(h.colourFlags.begin(), h.colourFlags.end(), [](uint8_t f) { return f != 0; }))
        return fail("the colour flags name no colour");
    if (!CheckTutorialRecords())
        return false;
    return true;
}

// A fresh load reads the file, checks it, prepares the scenery and sizes new record stores. A
// restart skips all that, clears the existing records and lays the chains out again. Both then
// share the steps that reset the gun, the countdowns and the labels. A false return can only come
// from the fresh part, before any store or chain has been touched.
bool CGame::LoadLevel(bool restart)
{
    const int chapter = ProfileValue(kProgressChapter);
    const int levelNo = ProfileValue(kProgressLevel);
    RZHScoreGameNew3("skerrow", ProfileValue(kProgressLives), static_cast<unsigned>(gGameMode));
    ResetLevelState();
    loadError.clear();

    if (!restart) {
        RZHScoreLvlNew(GetGlobalLevelIndex());
        char name[64];
        std::snprintf(name, sizeof name, "data/levels/level%d-%d.lev", chapter + 1, levelNo + 1);
        levelFile = name;
        char label[32];
        std::snprintf(label, sizeof label, "%d-%d", chapter + 1, levelNo + 1);
        levelLabel = label;
        if (!LoadLevelFile(levelFile, level)) {
            loadError = levelFile + ": the level file cannot be read";
            DebugPrintf("level start refused: %s\n", loadError.c_str());
            return false;
        }
        ShowMapProgress(0.1f);
        for (int p = 0; p < kPlayedPathCount; ++p)
            pointCount[static_cast<size_t>(p)] = static_cast<int>(Path(p).points.size());
        // Points on path 1 make it a two-path level: counts of {120, 0} give 1 and {120, 80} give
        // 2. An empty path 0 still counts as a path, and CheckLevelValues then refuses it.
        pathCount = pointCount[1] > 0 ? 2 : 1;
        if (!CheckLevelValues())
            return false;
        coloursUsed.fill(0);
        colourCounts.fill(0);
        offeredFlags.fill(0);
        offeredKinds.clear();
        for (size_t c = 0; c < level.header.colourFlags.size(); ++c)
            coloursUsed[c] = level.header.colourFlags[c] ? 1 : 0;
        // Keeps the offered bonuses in two forms, a flag per kind and a list of kinds: header
        // flags 1, 0, 1 put 0 and 2 into the list.
        for (size_t k = 0; k < level.header.bonusFlags.size(); ++k)
            if (level.header.bonusFlags[k]) {
                offeredKinds.push_back(static_cast<int>(k));
                offeredFlags[k] = 1;
            }
        for (int p = 0; p < kPlayedPathCount; ++p)
            birdsPerChain[static_cast<size_t>(p)] = level.header.birdsPerChain[static_cast<size_t>(p)];
        targetPoints = level.header.targetPoints;
        PrepareScenery();
    }

    // The file holds hundredths, so 150 becomes 1.5. Reading them on a restart too drops whatever
    // the last attempt did to pathSpeed.
    for (int p = 0; p < kPlayedPathCount; ++p)
        pathSpeed[static_cast<size_t>(p)] = static_cast<float>(level.header.pathSpeed[static_cast<size_t>(p)]) / 100.0f;
    // BuildChain lays birds behind the path's last chain, so the ends must be empty before it
    // runs; the old ones also point into stores that may be reassigned below.
    for (BirdChain& chain : chains)
        chain.head = chain.tail = nullptr;
    chainCount = comboCount = 0;

    if (restart) {
        colourCounts.fill(0);
        EnableOwnedHelperBadges();
    }
    for (int p = 0; p < kPlayedPathCount; ++p) {
        BirdChain& chain = chains[static_cast<size_t>(p)];
        // A path this level does not use gives up the records an earlier level may have left in
        // it.
        if (p >= pathCount) {
            chain.store.clear();
            chain.freeList.clear();
            recordCount[static_cast<size_t>(p)] = 0;
            continue;
        }
        if (restart) {
            for (CBird& bird : chain.store)
                ResetRecord(bird);
        } else {
            PlaceDoor(p);
            const int records = 2 * static_cast<int>(std::ceil(Path(p).length / kBirdSpacing));
            recordCount[static_cast<size_t>(p)] = records;
            chain.store.assign(static_cast<size_t>(records), CBird());
        }
        // The free list holds raw pointers into store, so it is filled only after assign has fixed
        // the storage. Resizing store afterwards would leave them, and the chain links, dangling.
        chain.freeList.clear();
        for (CBird& bird : chain.store)
            chain.freeList.push_back(&bird);
        // The tutorial lays out its own birds.
        if (!tutorialOn)
            BuildChain(p, birdsPerChain[static_cast<size_t>(p)]);
        CBird& walker = walkers[static_cast<size_t>(p)];
        walker.kind = kKindWalker;
        walker.state = kBirdFree;
        walker.DetachEffects();
        walker.targetSpeed = -10.0f;
        walker.path = p;
        walker.alpha = 255;
    }

    ShowLevelStartCaptions();
    RefreshScoreText();
    RefreshLivesLabel();
    gun.Reset();

    // Update keeps shots and chains still until startDelay has run down, which gives the opening
    // its time.
    Restart(startDelay);
    Restart(bonusPeriod);
    bonusBarOn = offeredKinds.empty() ? 0 : 1;
    RZHScoreGameScoreSet(ProfileValue(kProgressScore));
    RZHScoreGameLifesSet(ProfileValue(kProgressLives));
    started = 1;
    hintTarget = nullptr;
    ShowMapProgress(1.0f);
    // Comes after the chains, gun and countdowns are set, because a continued game lays its
    // snapshot over a finished level start.
    StartTutorialOrSavedGame();
    PlaySound(SOUND_START);
    if (MusicInterface* music = Music())
        music->FadeSongIn(chapter + 1, 0, 0.0005, false);
    return true;
}

// Frees a record in place, so its address stays valid for the free list. Cutting next and prev
// keeps a free record from leading into the old chain. Fields not set here, such as the distance,
// keep their old values until the record is used again.
void CGame::ResetRecord(CBird& bird)
{
    bird.DetachEffects();
    bird.offsetX = bird.offsetY = 0.0f;
    bird.state = kBirdFree;
    bird.alpha = 0;
    bird.kind = kKindOrdinary;
    bird.pendingColour = -1;
    bird.recolourDelay = bird.recolourTicks = 0;
    bird.next = bird.prev = nullptr;
}

// Keeps the file's order of sprites, with an entry of its own for each track layer, then draws the
// tracks into the shared stage images. Loading progress runs from 0.1 to 0.5 over the sprites and
// from 0.5 to 0.9 over the paths: 8 sprites add 0.05 each, and two paths report 0.7 and 0.9.
void CGame::PrepareScenery()
{
    scenery.clear();
    nextBackCloud = 4;
    nextFrontCloud = 0;
    const float perRecord = level.scenery.empty() ? 0.0f : 0.4f / static_cast<float>(level.scenery.size());
    float progress = 0.1f;
    for (SceneryRecord& record : level.scenery) {
        progress += perRecord;
        ShowMapProgress(progress);
        const std::string& name = record.imageName;
        if (name == "TRACK1" || name == "TRACK2") {
            SceneryEntry entry;
            entry.track = name == "TRACK1" ? 0 : 1;
            scenery.push_back(entry);
            continue;
        }
        // Makes no entry, and is caught here so that the name is not looked up as a picture.
        if (name == "TRACK3")
            continue;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        const bool water = name.rfind("water", 0) == 0;
        record.water = water ? 1 : 0;
        SceneryEntry entry{record.x,
                           record.y,
                           record.width,
                           record.height,
                           nullptr,
                           record.mirror,
                           static_cast<uint8_t>(water ? 1 : 0)};
        if (name.rfind("cloud_back", 0) == 0) {
            // The stage cloud layer takes the image; the entry keeps its slot.
            entry.type = 11;
            // For clouds x is a slot number and no longer a coordinate. Back clouds count up from
            // 4 and front clouds from 0, so the two kinds start in different slots.
            entry.x = nextBackCloud++;
            PlaceCloud(name, record, entry.x);
        } else if (name.rfind("cloud_front", 0) == 0) {
            entry.type = 10;
            entry.x = nextFrontCloud++;
            PlaceCloud(name, record, entry.x);
        } else {
            entry.image = GetOnDemandImage(name.c_str());
        }
        scenery.push_back(entry);
    }

    // These images are shared between stages and may still show another level's paths, so they are
    // wiped before StampTrack draws on them.
    for (MemoryImage* image : gStageImages)
        if (image)
            image->ClearRect(Rect(0, 0, 800, 600));
    outlinePoints.clear();
    outlineDirections.clear();
    outlinePoints.reserve(1024);
    outlineDirections.reserve(1024);
    for (int p = 0; p < pathCount; ++p) {
        StampTrack(p);
        ShowMapProgress(0.5f + 0.4f * static_cast<float>(p + 1) / static_cast<float>(pathCount));
    }
}

void CGame::ShowMapProgress(float fraction)
{
    if (!application)
        return;
    // The cast gives null when the map screen is absent or of another type, and the progress is
    // then simply not shown.
    if (auto* map = dynamic_cast<CBaseMenu*>(application->screens[kScreenMap]))
        map->ShowLoadProgress(fraction);
}

// Walks each segment in steps of 6 with a temporary bird: setting its distance and moving it by 0
// yields the board position. Every step stamps the segment's image and adds an outline point with
// its direction. A segment from 0 to 100 is stamped at 0, 6, up to 96, which makes 17 stamps; the
// next one starts afresh at its own start distance.
void CGame::StampTrack(int p)
{
    const std::vector<TrackSegment>& segments = level.tracks[static_cast<size_t>(p)];
    MemoryImage* target = gStageImages[p];
    const float length = Path(p).length;
    CBird walker;
    walker.path = p;
    for (size_t i = 0; i < segments.size(); ++i) {
        const float from = segments[i].startDistance;
        // A segment ends where the next one starts, and the last one at the end of the path.
        const float to = i + 1 < segments.size() ? segments[i + 1].startDistance : length;
        MemoryImage* image = GetOnDemandImage(segments[i].imageName.c_str());
        bool first = true;
        float previousX = 0.0f, previousY = 0.0f;
        // Bounded by the path: a file's start distances cannot make the walk endless.
        for (float d = std::max(from, -8.0f); d < to && d <= length + 6.0f; d += 6.0f) {
            walker.distance = d;
            walker.MoveAlongPath(0.0f);
            const float x = walker.x;
            const float y = walker.y + 21.0f;
            if (first) {
                previousX = x;
                previousY = y;
                first = false;
            }
            // Only points on the 800 by 600 board are stamped, but the outline below takes the
            // others too, and also those of a segment whose image is missing. The two outline
            // vectors must grow together, one direction per point.
            if (image && target && x >= 0.0f && x < 800.0f && y >= 0.0f && y < 600.0f) {
                Graphics g(target);
                g.DrawImage(image, static_cast<int>(x) - image->GetWidth() / 2,
                            static_cast<int>(y) - image->GetHeight() / 2);
            }
            float dx = x - previousX, dy = y - previousY;
            const float norm = std::sqrt(dx * dx + dy * dy);
            // The first point of a segment has no predecessor and keeps the direction (0, 0); the
            // test avoids dividing by zero there. A step of (3, 4) has length 5 and becomes (0.6,
            // 0.8).
            if (norm > 0.001f) {
                dx /= norm;
                dy /= norm;
            }
            outlinePoints.emplace_back(x, y);
            outlineDirections.emplace_back(dx, dy);
            previousX = x;
            previousY = y;
        }
    }
}

// Finds the board position 10 short of the path's end and centres the door on it, taking a third
// of the image's height as the door's height. With a 90 by 300 image and the point (400, 200) the
// corner is x = 400 - 45 = 355 and y = 200 - 50 + 16 = 166. Without an image the size counts as 0.
void CGame::PlaceDoor(int p)
{
    CBird probe;
    probe.path = p;
    probe.distance = Path(p).length - 10.0f;
    probe.MoveAlongPath(0.0f);
    const MemoryImage* doors = gStageImageRefs.doors;
    const int width = doors ? doors->GetWidth() : 0;
    const int height = doors ? doors->GetHeight() : 0;
    doorX[static_cast<size_t>(p)] = static_cast<int>(probe.x) - width / 2;
    doorY[static_cast<size_t>(p)] = static_cast<int>(probe.y) - (height / 3) / 2 + 16;
    warningFrame1[static_cast<size_t>(p)] = warningFrame2[static_cast<size_t>(p)] = 0;
}

// Needs a non-null head. State 1 ends Playing() at once, while the shaking and OnDefeat in Update
// wait for state 2. The head is only made invisible here, after the falling leader has been
// spawned from it.
void CGame::HeadReachedEnd(CBird* head)
{
    if (MusicInterface* music = Music())
        music->FadeSongOut(ProfileValue(kProgressChapter) + 1, true, 0.1);
    PlaySound(SOUND_DEFEAT);
    defeatState = 1;
    SpawnFallingLeader(head);
    doorFrame[static_cast<size_t>(head->path)] = 2;
    head->alpha = 0;
}

// Stops each countdown at 0. The brothers, colour bomb and fireworks countdowns are not in this
// list, so they do not move here; a new countdown has to be added or stepped elsewhere.
void CGame::CountdownTick()
{
    for (IntPair* countdown : {&startDelay, &winDelay, &defeatDelay, &pauseBonus, &slowBonus, &backBonus, &daggers,
                               &guide, &bonusPeriod, &skullCountdown, &secondBarCountdown, &warningSound})
        if (countdown->second > 0)
            --countdown->second;
}

// A series of gates, each of which may end the tick: dialog or fade-out, pause, level not started,
// victory, start delay, defeat. Only a tick that passes them all moves items, shots and chains.
// Where a step stands decides when it still runs: captions and clouds go on during the start
// delay, but not under a dialog or a pause.
void CGame::Update()
{
    if (firstUpdate) {
        HideIntroducedBadges();
        firstUpdate = 0;
    }
    const CFade* fade = application ? application->fade : nullptr;
    // Waits for the fade so that the dialog does not open over it. introHandled is set even when
    // there is nothing new, so the question is asked once per level start. An opened dialog sets
    // dialogOpen, and the next test then ends this same tick.
    if (!introHandled && (!fade || fade->state == CFade::kFinished)) {
        char text[64] = {};
        const int kind = FindNewBonusKind(text, sizeof text);
        // Said before the dialog is asked for, so a walk waiting on it knows what comes.
        DebugPrintf("stage: the level opens, new bonus %d\n", kind);
        if (kind >= 0)
            RequestDialog(kPlayDialogBonus, kind);
        introHandled = 1;
    }
    if (dialogOpen || (fade && fade->state == CFade::kFadingOut)) {
        CBaseMenu::Update();
        return;
    }
    // With two paths the shots are tested against path 0 and path 1 on alternate ticks; with one
    // path the value stays 0.
    gChainTestPath = pathCount == 2 ? (gChainTestPath == 0 ? 1 : 0) : 0;
    if (paused) {
        pauseAlpha = std::min(pauseAlpha + 4, 128);
        Invalidate();
        return;
    }
    // Play resumes only when the dimming is gone: from the full 128, at 4 a tick, that takes 32
    // ticks.
    if (pauseAlpha > 0) {
        pauseAlpha = std::max(pauseAlpha - 4, 0);
        Invalidate();
        return;
    }
    if (introHandled) {
        StepStartEmblem();
        for (CAnimText& caption : captions)
            caption.Update();
        StepBadgeFlights();
    }
    StepClouds();
    gun.Update(TickCount());
    StepBigCaption();
    StepColourBombFlashes();
    StepEffectPools();
    StepParticles();
    if (!started) {
        CBaseMenu::Update();
        Invalidate();
        return;
    }
    CountdownTick();
    UpdateScoreTexts(TickCount());
    notice.Update();
    if (Playing())
        StepHelpers();
    if (victoryState == 1)
        StepVictoryRun();
    if (victoryState == 2) {
        if (winDelay.second == 0) {
            // State 3 follows the call directly, so OnLevelWon runs once; later ticks stop at the
            // state 3 test below.
            OnLevelWon();
            victoryState = 3;
            return;
        }
        StepFireworks();
    }
    // True on the one tick with 12 left: a period of 200 has then used 188. CountdownTick has
    // already run, so a period of 12 or less never shows 12 here and plays no sound.
    if (startDelay.first - startDelay.second == gGameSettings.time_init_game - 12 && startDelay.second > 0)
        PlaySound(SOUND_CICI);
    if (startDelay.second > 0 || victoryState == 3) {
        CBaseMenu::Update();
        Invalidate();
        return;
    }
    if (defeatState == 2) {
        if (defeatDelay.second == 0) {
            shakeX = shakeY = 0;
            OnDefeat();
            return;
        }
        if (defeatDelay.first != 0) {
            shakeX = static_cast<int>(GameRandomRaw(static_cast<uint32_t>(AtLeastOne(gGameSettings.delta_brothers_x))));
            shakeY = static_cast<int>(GameRandomRaw(static_cast<uint32_t>(AtLeastOne(gGameSettings.delta_brothers_y))));
        }
    }
    StepFlyingItems();
    UpdateShots();
    StepMissedShotBirds();
    for (int p = 0; p < pathCount; ++p)
        if (MoveChains(p))
            return;  // a burst ends the tick
    // The shown progress follows the points.
    if (std::fabs(shownProgress - progress) <= 0.005f)
        shownProgress = progress;
    else
        shownProgress += shownProgress < progress ? 0.005f : -0.005f;
    progressWidth = static_cast<int>(shownProgress * static_cast<float>(progressRect.width));
    StepBonusBar();
    StepAimArrow();
    if (hintTarget && hintTarget->state != kBirdFree)
        hintAlpha = std::min(hintAlpha + 5, 255);
    else
        hintAlpha = std::max(hintAlpha - 5, 0);
    // In mode 0 the lives entry holds seconds. A tick is 10 ms, so every hundredth tick takes one
    // off, down to 0, and the clock stops once victory begins.
    if (gGameMode == 0 && victoryState == 0 && TickCount() % 100 == 0 && gProfiles.current) {
        int& seconds = ProfileProgress(*gProfiles.current, kProgressLives);
        if (seconds > 0) {
            --seconds;
            RefreshLivesLabel();
        }
    }
    if (TickCount() % 3 == 0)
        TraceAim();
    CBaseMenu::Update();
    Invalidate();
}

// Moves the arrow's height by half a pixel a tick, with min and max keeping it from passing the
// target. The fade runs on its own: 26 ticks from hidden to the full 255 while a bird is aimed at,
// and as many back.
void CGame::StepAimArrow()
{
    if (arrowY < arrowTargetY)
        arrowY = std::min(arrowY + 0.5f, arrowTargetY);
    else if (arrowY > arrowTargetY)
        arrowY = std::max(arrowY - 0.5f, arrowTargetY);
    if (aimedBird)
        arrowAlpha = std::min(arrowAlpha + 10, 255);
    else
        arrowAlpha = std::max(arrowAlpha - 10, 0);
    if (TickCount() % 17 == 0) {
        const MemoryImage* arrow = GetCommonImage("arrow");
        const int frames = arrow ? arrow->rows : 0;
        arrowFrame = frames > 0 ? (arrowFrame + 1) % frames : 0;
    }
}

// A word's position is its identity: RunCheat uses the index both in its bonus table and in its
// case numbers, so a word moved or inserted here needs both changed too.
const std::array<const char*, CGame::kCheatWordCount>& CGame::CheatWords()
{
    static const std::array<const char*, kCheatWordCount> kWords = {
        "replay", "freeze", "snail",    "retro",   "blast",   "missile", "prism",   "primate",   "hatchet", "losenow",
        "champ",  "chroma", "brethren", "cascade", "daggers", "guide",   "openall", "fullgauge", "heart",   "trophy"};
    return kWords;
}

void CGame::OnChar(char ch)
{
    // The Escape key acts as the menu button and is not added to the typed text.
    if (ch == 27) {
        OnButtonClick(0);
        return;
    }
    AddTypedChar(ch);
    const auto& words = CheatWords();
    for (int i = 0; i < kCheatWordCount; ++i)
        if (MatchTypedCode(words[static_cast<size_t>(i)])) {
            DebugPrintf("stage: cheat word %s\n", words[static_cast<size_t>(i)]);
            RunCheat(i);
            return;
        }
}

// The menu opens only while the level is undecided; every other id is passed on as a helper badge.
void CGame::OnButtonClick(int id)
{
    if (id == 0) {
        if (!Playing())
            return;
        PlaySound(SOUND_BUTTON);
        RequestDialog(kPlayDialogGameMenu, 0);
        return;
    }
    OnHelperButton(id);
}

// Words with a bonus are settled by the table, the rest by the switch: "snail" has index 2 and
// activates bonus 1, while "champ" has index 10, finds -1 and goes to case 10.
void CGame::RunCheat(int index)
{
    // The bonus each bonus word activates, by word; -1 for the other words.
    static constexpr int kBonus[kCheatWordCount] = {-1, 0, 1,  2, 4, 9, 5,  -1, -1, -1,
                                                    -1, 8, -1, 6, 7, 3, -1, -1, -1, -1};
    if (kBonus[index] >= 0) {
        ActivateBonus(kBonus[index], nullptr);
        return;
    }
    switch (index) {
    case 0:
        offeredKinds.clear();
        FreeLevelData(level);
        gun.Deactivate();
        // Scenery entries point at the on-demand images, so they go first; the fresh load then
        // reads the file and fills both again.
        scenery.clear();
        UnloadOnDemandImages();
        LoadLevel(false);
        break;
    case 7: OnButtonClick(1); break;
    case 8: OnButtonClick(3); break;
    case 9: OnDefeat(); break;
    case 10:
        shownProgress = 1.0f;
        progressFull = 1;
        PlaceVictoryBirds();
        victoryState = 1;
        Restart(winDelay);
        // A bonus runs only while period and remainder are both non-zero, so clearing the
        // remainder ends it at once and leaves the period for later use.
        backBonus.second = pauseBonus.second = guide.second = slowBonus.second = 0;
        break;
    case 12: OnButtonClick(2); break;
    case 16:
        // The last stage of the table and its last level: the table has no stage past it.
        if (gProfiles.current && !gStageTable.levelsPerStage.empty()) {
            // Both entries count from 0: a table of 10 stages whose last has 12 levels gives
            // chapter 9 and level 11.
            ProfileProgress(*gProfiles.current, kProgressHighestChapter) =
                static_cast<int>(gStageTable.levelsPerStage.size()) - 1;
            ProfileProgress(*gProfiles.current, kProgressHighestLevel) = gStageTable.levelsPerStage.back() - 1;
        }
        break;
    case 17: barShown = 75.0f; break;
    case 18:
        RefreshLivesLabel();
        PlaySound(SOUND_LIVE_ADD);
        break;
    case 19: ShowTrophy(1); break;
    default: break;
    }
}

Widget* StartNewGame()
{
    auto* stage = new CGame("game_st");
    if (!stage->LoadLevel(false)) {
        // The continue request was for this start; a later one must not take it up.
        gContinueSavedGame = false;
        // The failed load had already made this stage gCurrentGame; its destructor resets that, so
        // no pointer to the deleted stage remains there.
        delete stage;
        return nullptr;
    }
    return stage;
}

}  // namespace Lumo
