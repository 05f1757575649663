/*
 * Runs the bonus level screen: it loads the level the profile stands at, shows score, lives and
 * progress, and ends in the results or, when time runs out, in the main menu. LoadLevel must
 * succeed before elements move or anything is drawn, as both depend on running. StepRunning steps
 * the playfield, which calls back here as its host for sounds, points, lives and sparks.
 * finishState is 1 while the closing captions and fireworks play and 2 once the result is booked;
 * lostState 2 freezes the elements after a time-out.
 */
#include "game/bonus/GameBonus.h"

#include "game/app/Fade.h"
#include "game/app/GameApp.h"
#include "game/app/GameBindings.h"
#include "game/app/PlayDialogs.h"
#include "game/app/ScoreReport.h"
#include "game/app/StageImages.h"
#include "game/core/BonusLevelFile.h"
#include "game/core/GameSettings.h"
#include "game/core/IniFile.h"
#include "game/core/Profiles.h"
#include "game/app/MenuScenery.h"
#include "game/effects/Fireworks.h"
#include "game/effects/ParticleSystem.h"
#include "game/stage/EffectPools.h"
#include "game/stage/Game.h"
#include "ranklet/Exports.h"

#include "app/ColorFromHsl.h"
#include "audio/MusicInterface.h"
#include "core/Debug.h"
#include "core/MersenneTwister.h"
#include "core/Strings.h"
#include "fonts/ImageFont.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "widgets/ButtonWidget.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Lumo {

const char* CGameBonus::RestartWord() { return CGame::CheatWords()[0]; }

CGameBonus* gCurrentBonus = nullptr;
// The trophy newly won by the last finished level; −1 when none was won or the profile already
// held it.
int gBonusTrophy = -1;

namespace {

constexpr int kScreenWidth = BonusPlayfield::kScreenWidth;
constexpr int kScreenHeight = BonusPlayfield::kScreenHeight;
// The trophy that catching every element wins, by chapter (counted from 0).
constexpr int kChapterTrophies[] = {4, 6, 3, 10, 12, 0};
// Helper flags of the profile: 2 × helper + mode.
constexpr int kHelperBrothers = 0, kHelperIndian = 1, kHelperBaboon = 2;
// Must stay consecutive: PrepareScenery subtracts kCloudFront to index its two counters.
constexpr int kCloudFront = 10, kCloudBack = 11;
constexpr float kBarStep = 0.05f;

int& Progress(ProgressKind kind)
{
    // Without a profile every caller shares this one dummy, zeroed at each call: writes are lost,
    // and two references held at once name the same integer.
    static int none = 0;
    if (!gProfiles.current) {
        none = 0;
        return none;
    }
    return ProfileProgress(*gProfiles.current, kind);
}

float UnitRandom() { return static_cast<float>(RandomNext()) / 2147483648.0f; }

// first is the full length, second what is left of it.
void Restart(IntPair& countdown) { countdown.second = countdown.first; }

}  // namespace

CGameBonus::CGameBonus(const char* section)
{
    LoadOwnBank(section);
    GetRect(stageRect, "stage");
    // In mode 0 the profile's lives entry counts time, shown as a clock, so the label has a
    // rectangle of its own.
    GetRect(livesRect, gGameMode == 0 ? "lives_time" : "lives");
    GetRect(skullLiveRect, "scull_live");
    GetRect(scoresRect, "scores");
    GetRect(menuRect, "menu");
    plashka = GetCommonImage("game_plashka");
    GetCommonRect(plashkaRect, "game_plashka");
    progressImage = GetCommonImage("progr_game");
    GetCommonRect(progressRect, "progr_game");
    progressFullImage = GetCommonImage("progr_final");
    GetCommonRect(progressFullRect, "progr_final");
    livesImage = GetCommonImage("bonus_gr_full");
    waterTexture = GetCommonImage("water_tex");
    field.boat.SetImages(GetCommonImage("board_bonus"), GetCommonImage("boat_bonus"), GetCommonImage("spring_bonus"));
    screenRect =
        Rect(0, 0, application ? application->width : kScreenWidth, application ? application->height : kScreenHeight);
    ClearParticles();
}

CGameBonus::~CGameBonus()
{
    delete menuButton;
    menuButton = nullptr;
    UnloadOnDemandImages();
    field.Clear();
    field.boat.Disable();
    if (gCurrentBonus == this)
        gCurrentBonus = nullptr;
}

MusicInterface* CGameBonus::Music() { return application ? application->musicInterface.get() : nullptr; }

void CGameBonus::PlaySound(int id)
{
    if (application)
        application->PlaySoundById(id);
}

void CGameBonus::FadeTo(int to, int from, int param)
{
    if (application)
        application->FadeToScreen(to, from, param);
}

bool CGameBonus::ShowGameMenu() { return OpenPlayDialog(application, kPlayDialogGameMenu, 0, this); }

// Reads into locals and hands them to the globals only on success. A failure has changed no more
// than chapter, level, levelFile and loadError, which holds the reason.
bool CGameBonus::LoadLevel(bool /*restart*/)
{
    chapter = Progress(kProgressChapter);
    level = Progress(kProgressLevel);
    levelFile = BonusLevelFileName(chapter + 1, level + 1);
    loadError.clear();
    // Read before anything changes: a level that cannot be played grants nothing.
    BonusLevelDesc desc;
    BonusGeometry geometry = gBonusGeometry;
    std::string why;
    if (!LoadBonusLevel(levelFile, desc, geometry, &why)) {
        loadError = levelFile + ": " + why;
        DebugPrintf("bonus level refused: %s\n", loadError.c_str());
        return false;
    }

    const int lives = Progress(kProgressLives);
    RZHScoreGameNew3("skerrow", lives, static_cast<unsigned>(gGameMode));
    RZHScoreLvlNew(GetGlobalLevelIndex());
    RZHScoreGameScoreSet(Progress(kProgressScore));
    RZHScoreGameLifesSet(lives);
    field.boat.SetWaterImages(GetCommonImage("ripple"), GetCommonImage("waves"));

    std::fill(std::begin(LevelStats), std::end(LevelStats), 0);
    LevelStats[kStatBonusLevel] = 1;
    // Cleared before RefreshLivesLabel below, which sets lostState again if mode 0 starts with no
    // time left.
    finishState = lostState = timeOutReported = 0;
    pauseAlpha = 0;
    menuOpen = 0;
    released = 0.0f;
    complete = 0;
    shownFraction = targetFraction = barWidth = 0.0f;
    heartPopsPending = 0;
    // Only second is cleared; first keeps the length for Restart. With fireworkDelay at 0 the
    // first firework goes up on the first update of the ending.
    endDelay.second = lostDelay.second = heartPopDelay.second = fireworkDelay.second = 0;
    gBonusTrophy = -1;
    gCurrentBonus = this;

    gBonusLevelDesc = std::move(desc);
    gBonusGeometry = geometry;
    stageText = FormatString("%d-%d", chapter + 1, level + 1);

    field.boat.Start((application ? application->width : kScreenWidth) / 2, gBonusGeometry);
    Restart(startDelay);
    field.MakeElements(gBonusLevelDesc, gBonusGeometry);
    PrepareScenery();
    tickCounter = 0;

    RefreshScoreLabel();
    RefreshLivesLabel();
    if (MusicInterface* music = Music())
        music->FadeSongIn(kSong, 0, 0.005, false);
    running = 1;
    ShowStageName();
    return true;
}

void CGameBonus::PrepareScenery()
{
    scenery.clear();
    // Counting starts at 1 because a cloudIndex of 0 tells Draw that the sprite is no cloud.
    int nextCloud[2] = {1, 1};
    for (const BonusSprite& sprite : gBonusLevelDesc.sprites) {
        SceneSprite entry;
        entry.sprite = sprite;
        entry.image = sprite.shared ? GetCommonImage(sprite.key.c_str()) : GetOnDemandImage(sprite.key.c_str());
        if (sprite.waterOrCloud == kCloudFront || sprite.waterOrCloud == kCloudBack) {
            int& next = nextCloud[sprite.waterOrCloud - kCloudFront];
            entry.cloudIndex = next++;
            PlaceCloud(sprite.waterOrCloud, entry.cloudIndex, entry.image, sprite);
        }
        scenery.push_back(entry);
    }
}

void CGameBonus::OnAttach(WidgetManager* manager)
{
    CBaseMenu::OnAttach(manager);
    if (!menuButton) {
        menuButton = new ButtonWidget(kMenuButton, this);
        if (FONT_GENERAL)
            menuButton->SetFont(FONT_GENERAL);
        menuButton->SetColor(0, Color(255, 255, 255, 235));
        menuButton->SetColor(1, Color(255, 255, 255));
        menuButton->SetColor(2, Color(245, 245, 245));
        // Without a picture of its own the label stands on the HUD's plaque.
        menuButton->frameless = true;
        SetupButton(menuButton, menuRect, "menu", FONT_GENERAL, "menu");
    }
    if (manager)
        manager->AddChild(menuButton);
}

void CGameBonus::OnDetach(WidgetManager* manager)
{
    CBaseMenu::OnDetach(manager);
    if (manager && menuButton)
        manager->RemoveChild(menuButton);
}

void CGameBonus::OnButtonClick(int id)
{
    if (finishState != 0 || id != kMenuButton)
        return;
    // menuOpen stops the level in Update, so it is set only if the dialog really opened.
    if (ShowGameMenu())
        menuOpen = 1;
}

void CGameBonus::OnMouseMove(int x, int y)
{
    CBaseMenu::OnMouseMove(x, y);
    field.boat.MoveTo(x);
}

void CGameBonus::OnMouseDrag(int x, int y) { field.boat.MoveTo(x); }

void CGameBonus::OnChar(char ch)
{
    if (ch == 27) {
        OnButtonClick(kMenuButton);
        return;
    }
    AddTypedChar(ch);
    if (MatchTypedCode(RestartWord())) {
        IniResetCache();
        // scenery keeps its pointers to the images unloaded here; clearing running below also
        // keeps Draw away from them if the reload fails.
        UnloadOnDemandImages();
        field.Clear();
        // Without its elements the level would count as perfectly caught: it stands
        // still unless the description reads again.
        running = 0;
        LoadLevel(false);
    }
}

void CGameBonus::Update()
{
    // An open menu or an outgoing fade stops the updates of the level, the clouds and the boat,
    // while the base class still gets its own.
    const bool fadingOut = application && application->fade && application->fade->state == CFade::kFadingOut;
    if (menuOpen || fadingOut) {
        CBaseMenu::Update();
        return;
    }
    if (focusPause) {
        pauseAlpha = std::min(pauseAlpha + 4, kPauseAlphaMax);
        Invalidate();
        return;
    }
    // After the focus returns the level waits until the veil has cleared: from an alpha of 40 that
    // takes ten updates, and play goes on with the eleventh.
    if (pauseAlpha > 0) {
        pauseAlpha = std::max(pauseAlpha - 4, 0);
        Invalidate();
        return;
    }
    // Counts only updates that are neither paused nor under a menu, so the water stops together
    // with the level.
    ++tickCounter;
    UpdateClouds();
    field.boat.Update(updateCount);
    StepScoreTexts(scoreTexts, updateCount);
    if (running)
        StepRunning();
    CBaseMenu::Update();
}

// The order matters: the countdowns fall first, an ending or a lost level may then cut the update
// short, next the clock of mode 0 runs, and only then do the elements move. A time that runs out
// therefore stops them in the same update.
void CGameBonus::StepRunning()
{
    for (IntPair* countdown : {&startDelay, &endDelay, &heartPopDelay, &lostDelay})
        if (countdown->second > 0)
            --countdown->second;
    UpdateParticles();
    for (CAnimText& caption : captions)
        caption.Update();
    notice.Update();
    if (finishState == 1) {
        // endDelay was restarted when the last element went out, so 0 means the captions have had
        // their time. finishState 2 then keeps FinishLevel from running again.
        if (endDelay.second == 0) {
            FinishLevel();
            finishState = 2;
            return;
        }
        if (fireworkDelay.second > 0)
            --fireworkDelay.second;
        if (fireworkDelay.second == 0) {
            Restart(fireworkDelay);
            const float u = UnitRandom();
            const float v = UnitRandom();
            LaunchFirework(50.0f + 700.0f * u, 50.0f + 250.0f * v);
        }
    }
    if (lostState == 2 && lostDelay.second == 0) {
        CheckTimeOut();
        return;
    }
    int& lives = Progress(kProgressLives);
    // One unit goes per 100 updates, so 90 units last about 9000. The clock stops once all
    // elements are out.
    if (gGameMode == 0 && finishState == 0 && lives > 0 && updateCount % 100 == 0) {
        --lives;
        RefreshLivesLabel();
    }
    if (startDelay.second == 0 && finishState != 2 && lostState == 0) {
        const bool inPlay = field.StepElements(updateCount);
        if (!inPlay && endDelay.second == 0 && finishState == 0) {
            finishState = 1;
            Restart(endDelay);
            ShowLevelClearedCaptions();
        }
    }
    // Snapping within one step keeps the bar from swinging around its target. With one of four
    // elements thrown the target is 0.25, reached in about five updates.
    if (std::fabs(shownFraction - targetFraction) <= kBarStep)
        shownFraction = targetFraction;
    else
        shownFraction += shownFraction < targetFraction ? kBarStep : -kBarStep;
    barWidth = shownFraction * static_cast<float>(progressRect.width);
    if (heartPopsPending > 0 && heartPopDelay.second == 0) {
        ShowScoreAt(Progress(kProgressLives), 0, 0, static_cast<float>(livesRect.x + 50),
                    static_cast<float>(livesRect.y), 1);
        Restart(heartPopDelay);
        --heartPopsPending;
    }
}

// Counts throws, not catches, so the bar fills even if every element sinks. Three of four thrown
// give 0.75.
void CGameBonus::AddProgress(int n)
{
    released += static_cast<float>(n);
    if (complete)
        return;
    const float count = static_cast<float>(field.elements.size());
    // Both are small whole numbers, exact in float, so equality holds. complete then makes Draw
    // show the full picture at once, wherever the sliding bar stands.
    if (released == count) {
        complete = 1;
        PlaySound(SOUND_FULL_BAR);
    }
    targetFraction = count > 0.0f ? std::clamp(released / count, 0.0f, 1.0f) : 1.0f;
}

// Adds the level's points to the saved score, because the profile receives them only in
// FinishLevel; refreshed after that, the label would count them twice.
void CGameBonus::RefreshScoreLabel()
{
    scoreText = FormatGrouped(Progress(kProgressScore) + LevelStats[kStatLevelTotal]);
}

// Does more than refresh a label: in mode 0 a value below 1 starts the loss, with lostState, its
// delay and the notice, and leaves livesText as it was.
void CGameBonus::RefreshLivesLabel()
{
    const int lives = Progress(kProgressLives);
    if (gGameMode != 0) {
        livesText = FormatString("%d", lives);
        return;
    }
    if (lives < 1) {
        lostState = 2;
        Restart(lostDelay);
        const char* text = GetText("time_out");
        notice.Set(&screenRect, text ? text : "", "", true, kLostDelay);
        return;
    }
    livesText = FormatClock(lives, ":");
}

void CGameBonus::ShowStageName()
{
    // The text names count from 1: chapter 0 and level 2 look up name_stage_1_3.
    const std::string id = FormatString("%s%d_%d", "name_stage_", chapter + 1, level + 1);
    const char* name = GetText(id.c_str());
    if (!name)
        return;
    const char* title = GetText("bonus_level");
    // The title drops in from above, the name rises from below; both fade.
    AnimPhaseParams appear;
    appear.flags = kAnimFade | kAnimSlide;
    appear.duration = 500;
    appear.slideY = -300.0f;
    AnimPhaseParams vanish;
    vanish.flags = kAnimFade;
    vanish.duration = 500;
    captions[0].SetText(title ? title : "", dynamic_cast<ImageFont*>(FONT_STAGE), 400, 280, 3000, appear, vanish);
    appear.slideY = 300.0f;
    captions[1].SetText(name, dynamic_cast<ImageFont*>(FONT_STAGE_NAME), 400, 320, 3000, appear, vanish);
    for (CAnimText& caption : captions)
        caption.StartAppear();
}

void CGameBonus::ShowLevelClearedCaptions()
{
    const char* first = GetText("level_up");
    const char* second = GetText("congra");
    ShowLevelWonCaptions(captions[0], captions[1], first ? first : "", second ? second : "");
}

void CGameBonus::ShowScoreAt(int points, int count, int kind, float x, float y, int colour)
{
    const ScoreSpawner spawner{
        static_cast<int>(x), static_cast<int>(y), colour, static_cast<uint8_t>(kind), points, count};
    PostScoreText(scoreTexts, spawner, *this);
}

void CGameBonus::LaunchFirework(float x, float y)
{
    PlaySound(SOUND_FIREWORK);
    const Color tint(static_cast<int32_t>(ColorFromHsl(RandomNext() % 255, 255, 127)));
    FireworkBurst(x, y, tint);
}

void CGameBonus::ClearParticles()
{
    // The particle system may be absent; this and the wrappers below then do nothing.
    if (gParticleSystem)
        gParticleSystem->Clear();
}

void CGameBonus::UpdateParticles()
{
    if (gParticleSystem)
        gParticleSystem->Update();
}

void CGameBonus::DrawParticles(Graphics* g)
{
    if (gParticleSystem)
        gParticleSystem->Draw(*g);
}

void CGameBonus::FireworkBurst(float x, float y, const Color& tint)
{
    if (gParticleSystem)
        StartFirework(*gParticleSystem, x, y, tint);
}

void CGameBonus::PlaceCloud(int, int index, MemoryImage* image, const BonusSprite& sprite)
{
    if (!gStageClouds)
        return;
    gStageClouds->SetImage(image, index);
    gStageClouds->SetPosition(static_cast<float>(sprite.x), static_cast<float>(sprite.y), index);
}

void CGameBonus::UpdateClouds()
{
    if (gStageClouds)
        gStageClouds->Update();
}

void CGameBonus::DrawCloud(Graphics* g, int, int index)
{
    if (gStageClouds)
        gStageClouds->DrawCloud(g, index);
}

void CGameBonus::FinishLevel()
{
    if (MusicInterface* music = Music())
        music->FadeSongOut(kSong, true, 0.01);
    const int m = gGameMode;
    ProfileRecord* profile = gProfiles.current;
    int helper = -1;
    // At most one helper is granted, the first whose flag is set in this order.
    if (gBonusLevelDesc.baboonWon)
        helper = kHelperBaboon;
    else if (gBonusLevelDesc.indianWon)
        helper = kHelperIndian;
    else if (gBonusLevelDesc.brothersWon)
        helper = kHelperBrothers;
    if (helper >= 0) {
        // Each helper has one flag per mode: helper 1 in mode 1 sets index 2 × 1 + 1 = 3.
        if (profile)
            profile->helpers[2 * helper + m] = 1;
        // The results screen's special prize: a helper was won.
        LevelStats[1] = 1;
    }
    const int count = static_cast<int>(field.elements.size());
    // caught is final by now, since the level ends only when every element is out: 4 caught of 5
    // record one miss.
    LevelStats[kStatMisses] = count - field.caught;
    Progress(kProgressScore) += LevelStats[kStatLevelTotal];
    RZHScoreGameScoreAdd(LevelStats[kStatLevelTotal]);
    FadeTo(kScreenResults, kScreenBonus, 0);
    // Every element has to be caught, hearts too, and the chapter must have an entry: chapter 2
    // gives trophy 3. gBonusTrophy is set only if the profile did not hold that trophy yet.
    if (field.caught == count && chapter >= 0 && chapter < static_cast<int>(std::size(kChapterTrophies)) && profile) {
        const int trophy = kChapterTrophies[chapter];
        if (!profile->trophies[trophy]) {
            profile->trophies[trophy] = 1;
            gBonusTrophy = trophy;
        }
    }
}

void CGameBonus::CheckTimeOut()
{
    if (gGameMode != 0 || Progress(kProgressLives) >= 1 || timeOutReported)
        return;
    // Reported once, also when no fade stops the ticks that follow.
    timeOutReported = 1;
    RZHScoreGameScoreAdd(LevelStats[kStatLevelTotal]);
    ReportGameEnd();
    FadeTo(kScreenMainMenu, kScreenBonus, 0);
}

void CGameBonus::TreasureLanded(const BonusElement& element)
{
    LevelStats[kStatLevelTotal] += gGameSettings.score_treasure;
    RefreshScoreLabel();
    ShowScoreAt(gGameSettings.score_treasure, 0, 3, element.x - 40.0f, element.y, 2);
}

void CGameBonus::HeartLanded(const BonusElement&)
{
    // In mode 0 the lives entry holds time, so a heart gives nothing here, though the playfield
    // still counts it as caught.
    if (gGameMode == 0)
        return;
    RZHScoreGameLifesAdd(1);
    ++Progress(kProgressLives);
    RefreshLivesLabel();
    heartPopsPending += kHeartPops;
}

Image* CGameBonus::ElementImage(int kind)
{
    // Kinds 0 to 6 use pictures 1 to 7, so the heart, kind 6, is bonus_el_7.
    if (kind < kBonusBird)
        return GetCommonImage(FormatString("bonus_el_%d", kind + 1).c_str());
    // Colour 7 has no walking picture of its own: it walks as colour 6.
    const int colour = std::min(kind - kBonusBird, kStageBirdColours - 1);
    return gStageImageRefs.birdW[colour];
}

namespace {

// A handle is an index looked up again on each use, because a pointer could dangle when the
// emitter vector grows. One that is out of range, as after a clear, gives null.
cEmitter* SparksEmitter(int index)
{
    if (!gParticleSystem || index < 0 || index >= static_cast<int>(gParticleSystem->emitters.size()))
        return nullptr;
    return &gParticleSystem->emitters[static_cast<size_t>(index)];
}

}  // namespace

int CGameBonus::AttachSparks(const BonusElement& element)
{
    cEmitter* e = StartEmitter(gParticleSystem, -1, 50.0f, 57, RingShape(element.x, element.y, 32.0f),
                               SpeedRing(0.0f, 0.2f), 300, 200);
    if (!e)
        return -1;
    TintEmitter(e, LightColour(element.kind % 5));
    // Needs e to lie inside the emitters vector, since its distance from the start is the handle.
    return static_cast<int>(e - gParticleSystem->emitters.data());
}

void CGameBonus::MoveSparks(int emitter, float x, float y)
{
    // Translate shifts by an offset, so the emitter's present position is taken off first: going
    // from 100 to 103 passes 3.
    if (cEmitter* e = SparksEmitter(emitter))
        e->position.Translate(x - e->position.p1, y - e->position.p2);
}

void CGameBonus::DetachSparks(int emitter)
{
    // Marked dead, not erased: erasing would shift the indexes that other elements hold.
    if (cEmitter* e = SparksEmitter(emitter))
        e->alive = 0;
}

void CGameBonus::Splash(float x)
{
    // Placed at 600, the bottom of the screen, however far below it the element has sunk.
    const cEmitterShape ring = RingShape(x, 600.0f, 32.0f), rise = SpeedRing(0.0f, 1.5f, 0.0f, -6.0f);
    StartEmitter(gParticleSystem, 200, 40.0f, 59, ring, rise, 900, 500);
    StartEmitter(gParticleSystem, 200, 50.0f, 60, ring, rise, 900, 500);
}

// Draws from back to front: the scenery in the order of the description, with the boat as part of
// its water sprite, then the elements, the closing dim, the particles, the time-out dark, the HUD
// and the captions. Fireworks stay bright because they come after the dim.
void CGameBonus::Draw(Graphics* g)
{
    if (!running)
        return;
    for (SceneSprite& entry : scenery) {
        const BonusSprite& s = entry.sprite;
        if (entry.cloudIndex != 0) {
            DrawCloud(g, s.waterOrCloud, entry.cloudIndex);
        } else if (s.mirrored) {
            if (entry.image)
                g->DrawImageMirrored(entry.image, s.x, s.y, true);
        } else {
            if (entry.image)
                g->DrawImage(entry.image, s.x, s.y);
            if (s.waterOrCloud != 0)
                DrawWater(g, s);
        }
    }
    field.DrawElements(g);

    if (finishState == 1) {
        const int elapsed = endDelay.first - endDelay.second;
        // Darkens for the first 150 updates, then follows the time left: 100 updates in, alpha is
        // 85; in the second part, with 60 left, it is 51.
        const int alpha = elapsed < 150 ? elapsed * 255 / 300 : endDelay.second * 255 / 300;
        g->SetColor(Color(0, 0, 0, alpha));
        g->FillRect(0, 0, kScreenWidth, kScreenHeight);
    }
    DrawParticles(g);
    if (lostState == 2) {
        g->SetColor(Color(0, 0, 0, (kLostDelay - lostDelay.second) * 255 / kLostDelay));
        g->FillRect(0, 0, application ? application->width : kScreenWidth,
                    application ? application->height : kScreenHeight);
    }

    if (plashka)
        g->DrawImage(plashka, plashkaRect.x, plashkaRect.y);
    if (gGameMode != 0 && livesImage)
        g->DrawImage(livesImage, skullLiveRect.x, skullLiveRect.y);
    g->SetColor(Color(255, 255, 0));
    if (FONT_GENERAL) {
        g->SetFont(FONT_GENERAL);
        DrawWrappedText(g, scoresRect, scoreText, -1, 0);
        DrawWrappedText(g, livesRect, livesText, -1, 0);
        DrawWrappedText(g, stageRect, stageText, -1, 0);
    }
    if (!complete) {
        if (progressImage)
            g->DrawImage(progressImage, progressRect.x, progressRect.y,
                         Rect(0, 0, static_cast<int>(barWidth), progressRect.height));
    } else if (progressFullImage) {
        g->DrawImage(progressFullImage, progressFullRect.x, progressFullRect.y);
    }
    DrawScoreTextSlots(g, *this, scoreTexts);
    for (CAnimText& caption : captions)
        caption.Draw(g);
    notice.Draw(g, this);
    if (focusPause || pauseAlpha != 0)
        QueueTopDraw(2);
}

void CGameBonus::DrawWater(Graphics* g, const BonusSprite& s)
{
    if (waterTexture) {
        // The state is restored so that the tint and the alpha of 58 do not reach the sprites
        // drawn later.
        g->SaveState();
        g->SetTintImages(true);
        g->SetColor(Color(255, 255, 255, 58));
        // Slides by one texture width in 6000 ticks, so starting over at 0 shows no jump. Tick
        // 1500 gives 0.25 and draws from 0.25 to 2.25, two repeats across the sprite.
        const float shift = static_cast<float>(tickCounter % 6000) / 6000.0f;
        g->DrawImageUV(waterTexture, s.x, s.y, s.xs, s.ys, shift, 0.0f, shift + 2.0f, 1.0f);
        g->RestoreState();
    }
    // The boat lies over this water and under the sprites that come later; without a water sprite
    // in the scenery it is not drawn.
    field.boat.Draw(g);
}

void CGameBonus::DrawTop(Graphics* g)
{
    const int width = application ? application->width : kScreenWidth;
    const int height = application ? application->height : kScreenHeight;
    g->SetColor(Color(0, 0, 0, pauseAlpha));
    g->FillRect(0, 0, width, height);
    if (Font* font = FONT_GENERAL) {
        const std::string text = "PAUSE";
        g->SetFont(font);
        g->SetColor(Color(255, 255, 255, std::min(2 * pauseAlpha, 255)));
        g->DrawString(text, (width - font->StringWidth(text)) / 2, height / 2);
    }
}

// Returns null when the level cannot be loaded; otherwise the caller receives the new widget and
// with it the ownership.
Widget* StartBonusLevel()
{
    auto* bonus = new CGameBonus("game_st");
    if (!bonus->LoadLevel(false)) {
        delete bonus;
        return nullptr;
    }
    return bonus;
}

}  // namespace Lumo
