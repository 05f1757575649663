/*
 * Shows the level map, lets the player pick a level already reached, and starts it. Levels are
 * numbered by one running index over all stages, which selected, hovered and reached hold. Mouse
 * moves set hovered, a release copies it to selected, and PlaySelected checks the profile before
 * StartLevel creates the screen and fades to it. The starting flag switches the map from browsing
 * to loading: input is then ignored and Draw adds the bar. Opened with a nonzero param, the map
 * begins in that state and starts the level once the fade has finished.
 */
#include "game/menus/MenuMap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "audio/MusicInterface.h"
#include "core/Debug.h"
#include "core/MersenneTwister.h"
#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "game/app/Fade.h"
#include "game/app/GameApp.h"
#include "game/app/StageImages.h"
#include "game/app/GameBindings.h"
#include "game/core/GameSettings.h"
#include "game/core/LevelFile.h"
#include "game/core/Profiles.h"
#include "game/effects/ParticleSystem.h"
#include "game/effects/ParticleTypes.h"
#include "game/menus/ComicTarget.h"
#include "game/menus/Confirmations.h"
#include "graphics/Graphics.h"
#include "graphics/LazyTransform.h"
#include "graphics/MemoryImage.h"
#include "widgets/ButtonWidget.h"
#include "widgets/WidgetManager.h"

namespace Lumo {

namespace {

NewGameStarter gBonusLevelStarter = nullptr;

constexpr float kPi = 3.14159265f;
constexpr int kSwingPeriod = 6000;

}  // namespace

// The smaller of the declared count and the entries present, never below zero, so each stage below
// it has an entry in levelsPerStage.
int MapStageCount()
{
    return std::max(0, std::min(gStageTable.stages, static_cast<int>(gStageTable.levelsPerStage.size())));
}

// Does not check the stage: callers pass one in the range 0 to MapStageCount() - 1.
int MapLevelsOf(int stage) { return std::max(0, gStageTable.levelsPerStage[static_cast<size_t>(stage)]); }

// With 3 stages of 10 levels, 7 and 25 become 2 and 9. The stage is settled first, because the
// level's bound depends on it. An empty table gives 0 and 0, and a stage without levels gives
// level 0; both keep clamp from seeing an upper bound below its lower one.
void ClampMapPosition(int32_t& stage, int32_t& level)
{
    const int stages = MapStageCount();
    if (stages == 0) {
        stage = level = 0;
        return;
    }
    stage = std::clamp(stage, 0, stages - 1);
    level = std::clamp(level, 0, std::max(0, MapLevelsOf(stage) - 1));
}

// Writes the caption with counts from 1 and returns the level's own name, looked up under an id
// built the same way: stage 0, level 4 uses name_stage_1_5. Missing words are written as empty
// text.
const char* FormatLevelCaption(CBaseMenu& screen, int stage, int level, char (&caption)[64])
{
    const char* chapterText = screen.GetText("chapter");
    const char* levelText = screen.GetText("level");
    char part1[32];
    char part2[32];
    std::snprintf(part1, sizeof part1, "%s %d", chapterText ? chapterText : "", stage + 1);
    std::snprintf(part2, sizeof part2, "%s %d", levelText ? levelText : "", level + 1);
    const std::string whole = std::string(part1) + ", " + part2;
    std::snprintf(caption, sizeof caption, "%s", whole.c_str());
    char nameId[40];
    std::snprintf(nameId, sizeof nameId, "name_stage_%d_%d", stage + 1, level + 1);
    return screen.GetText(nameId);
}

void RegisterBonusLevelStarter(NewGameStarter starter) { gBonusLevelStarter = starter; }

// Derives the angle from the phase without moving it, so it serves both the first placing and each
// Tick. At a quarter period, phase 1500 of 6000, the sine is 1 and the angle is baseAngle +
// amplitude. The period must not be zero.
void MapSwinger::Start()
{
    angle = std::sin(static_cast<float>(phase) * 2 * kPi / static_cast<float>(period)) * amplitude + baseAngle;
}

void MapSwinger::Tick()
{
    // Ten per tick over a period of 6000 makes one swing last 600 ticks; the remainder keeps the
    // phase within the period.
    phase = (phase + 10) % period;
    Start();
}

void MapSwinger::Draw(Graphics* g)
{
    if (!image)
        return;
    LazyTransform transform;
    transform.Translate(pivotX, pivotY);
    transform.RotateRadians(angle);
    g->DrawImageWithTransform(image, transform, x, y);
}

bool CMenuMap::PointNear(int ax, int ay, int bx, int by, int distance)
{
    return std::abs(ax - bx) <= distance && std::abs(ay - by) <= distance;
}

// Walks the levels in stage order. With stages of 10 and 8 levels, index 12 is stage 1, level 2;
// an index outside the table gives -1 for both.
void CMenuMap::IndexToStageLevel(int index, int& stage, int& level)
{
    int count = 0;
    for (int s = 0; s < MapStageCount(); ++s)
        for (int l = 0; l < MapLevelsOf(s); ++l, ++count)
            if (count == index) {
                stage = s;
                level = l;
                return;
            }
    stage = level = -1;
}

// The reverse: 10 levels before stage 1 plus level 2 is 12. The level is not checked, so the
// constructor clamps positions first.
int CMenuMap::StageLevelToIndex(int stage, int level)
{
    int index = 0;
    for (int s = 0; s < stage && s < MapStageCount(); ++s)
        index += MapLevelsOf(s);
    return index + level;
}

CMenuMap::CMenuMap(const char* section, int param)
{
    LoadOwnBank(section);
    mapImage = GetImage("map_general");
    water.Set(mapImage, GetImage("water_mask"), gStageImageRefs.waterTex, 0, 0, 1.7f, 1.7f, 6000, -2.3561945f,
              Color(255, 255, 255, 58), true);
    iconSmall = GetCommonImage("map_sm");
    iconBig = GetCommonImage("map_big");
    for (MemoryImage* icon : {iconSmall, iconBig})
        if (icon)
            icon->columns = 4;

    // The clamp works on references into the profile, so a position out of range is corrected in
    // the record too, before the indexes are computed.
    if (ProfileRecord* profile = gProfiles.current) {
        // Outside input: a damaged or hand-edited profile must not reach past the table.
        ClampMapPosition(ProfileProgress(*profile, kProgressChapter), ProfileProgress(*profile, kProgressLevel));
        ClampMapPosition(ProfileProgress(*profile, kProgressHighestChapter),
                         ProfileProgress(*profile, kProgressHighestLevel));
        selected =
            StageLevelToIndex(ProfileProgress(*profile, kProgressChapter), ProfileProgress(*profile, kProgressLevel));
        reached = StageLevelToIndex(ProfileProgress(*profile, kProgressHighestChapter),
                                    ProfileProgress(*profile, kProgressHighestLevel));
    }
    hovered = -1;
    RefreshCaption();
    // A nonzero param opens the map in loading state: no buttons are made, and Update waits for
    // the fade before it starts the level.
    starting = param != 0;
    autoStart = param != 0 ? 3 : 0;

    barImage = GetCommonImage("map_loading");
    GetCommonRect(barRect, "map_loading");
    // Source and target grow together in ShowLoadProgress, so the bar is uncovered and not
    // stretched.
    fillDest = Rect(barRect.x, barRect.y, 0, barRect.height);
    fillSource = Rect(0, 0, 0, barRect.height);
    loadingText = GetTextRect("loading", loadingRect);
    GetRect(titleRect, "map_tit");
    if (gParticleSystem)
        gParticleSystem->Clear();

    for (const char* name : {"map_ship", "map_ship1"}) {
        MemoryImage* image = GetImage(name);
        if (!image)
            continue;
        Rect rect;
        GetRect(rect, name);
        // Counts just the pictures found, so ships stays packed and the loops up to shipCount meet
        // no gap.
        MapSwinger& ship = ships[shipCount++];
        ship.image = image;
        ship.x = static_cast<float>(rect.x);
        ship.y = static_cast<float>(rect.y);
        ship.amplitude = kPi / 40;
        ship.period = kSwingPeriod;
        // The unsigned cast keeps the remainder from being negative; random phases keep the ships
        // out of step.
        ship.phase = static_cast<int>(static_cast<uint32_t>(RandomNext()) % kSwingPeriod);
        ship.pivotX = -5;
        ship.pivotY = -18;
        ship.Start();
    }
    MemoryImage* top = GetImage("macushka");
    const char* const leafNames[4] = {"back_leaf", "back_leaf_2", "front_leaf", "front_leaf_2"};
    for (int k = 0; k < kPalms; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "palm%d", k + 1);
        Rect rect;
        GetRect(rect, name);
        MapPalm& palm = palms[k];
        palm.top = top;
        palm.x = rect.x;
        palm.y = rect.y;
        // Leaves hang from the middle of the palm's top, or from the rectangle's corner if that
        // picture is missing.
        const float cx = static_cast<float>(rect.x + (top ? top->width / 2 : 0));
        const float cy = static_cast<float>(rect.y + (top ? top->height / 2 : 0));
        for (int leaf = 0; leaf < 4; ++leaf) {
            MapSwinger& swinger = palm.leaves[leaf];
            swinger.image = GetImage(leafNames[leaf]);
            swinger.x = cx;
            swinger.y = cy;
            swinger.pivotX = 1;
            swinger.pivotY = 5;
            swinger.period = kSwingPeriod;
            swinger.amplitude = 3 * kPi / 100;
            swinger.phase = static_cast<int>(static_cast<uint32_t>(RandomNext()) % kSwingPeriod);
            // The first seven palms lean their leaves one way and the rest the other, 18 degrees
            // each.
            swinger.baseAngle = k < 7 ? kPi / 10 : -kPi / 10;
            swinger.Start();
        }
    }
}

CMenuMap::~CMenuMap()
{
    for (ButtonWidget*& button : buttons) {
        delete button;
        button = nullptr;
    }
}

void CMenuMap::MakeButtons()
{
    struct Entry {
        int id;
        const char* name;
        const char* text;
    };
    const Entry entries[2] = {{kContinue, "ok", "continue"}, {kBack, "back", "menu"}};
    for (int i = 0; i < 2; ++i) {
        if (buttons[i])
            continue;
        auto* button = MakeMenuButton(entries[i].id, entries[i].name, entries[i].text);
        buttons[i] = button;
    }
}

void CMenuMap::OnAttach(WidgetManager* manager)
{
    CBaseMenu::OnAttach(manager);
    if (starting || !manager)
        return;
    MakeButtons();
    for (ButtonWidget* button : buttons)
        manager->AddChild(button);
    manager->GiveFocus(this);
    const MapPoint open = gStageTable.MapPointOf(reached);
    const MapPoint locked = gStageTable.MapPointOf(reached + 1);
    DebugPrintf("map: level %d reached at %d %d, level %d after it at %d %d\n", reached, open.x, open.y, reached + 1,
                locked.x, locked.y);
}

void CMenuMap::OnDetach(WidgetManager* manager)
{
    CBaseMenu::OnDetach(manager);
    RemoveMenuButtons(manager, buttons, std::size(buttons));
}

void CMenuMap::ShowButtons(bool show)
{
    for (ButtonWidget* button : buttons)
        if (button) {
            button->SetVisible(show);
            button->SetDisabled(!show);
        }
}

void CMenuMap::BuildCaption(int index)
{
    int stage = -1;
    int level = -1;
    IndexToStageLevel(index, stage, level);
    levelName = FormatLevelCaption(*this, stage, level, caption);
}

void CMenuMap::RefreshCaption() { BuildCaption(selected); }

void CMenuMap::RefreshHoverCaption() { BuildCaption(hovered); }

void CMenuMap::OnMouseMove(int x, int y)
{
    CBaseMenu::OnMouseMove(x, y);
    if (starting)
        return;
    // Levels beyond the reached one cannot be hovered and therefore not selected by mouse either.
    // The first level close enough wins if two overlap.
    const int last = std::min(reached, gStageTable.totalLevels - 1);
    for (int index = 0; index <= last; ++index) {
        const MapPoint point = gStageTable.MapPointOf(index);
        if (PointNear(x, y, point.x, point.y, kNearDistance)) {
            if (hovered != index)
                DebugPrintf("map: hovering level %d\n", index);
            hovered = index;
            RefreshHoverCaption();
            Invalidate();
            return;
        }
    }
    hovered = -1;
    RefreshCaption();
}

void CMenuMap::OnMouseUp(int x, int y, int code)
{
    CBaseMenu::OnMouseUp(x, y, code);
    if (starting || code != 1 || hovered < 0)
        return;
    selected = hovered;
    Invalidate();
    RefreshCaption();
}

void CMenuMap::OnMouseDrag(int x, int y)
{
    CBaseMenu::OnMouseDrag(x, y);
    if (starting || hovered < 0)
        return;
    const MapPoint point = gStageTable.MapPointOf(hovered);
    if (PointNear(x, y, point.x, point.y, kNearDistance)) {
        RefreshHoverCaption();
        return;
    }
    // A drag can lose the hovered level but not pick up another, so releasing away from it selects
    // nothing.
    hovered = -1;
    RefreshCaption();
}

void CMenuMap::OnChar(char ch)
{
    if (ch == '\r')
        OnButtonClick(kContinue);
}

void CMenuMap::OnButtonClick(int id)
{
    if (starting || !application)
        return;
    application->PlaySoundById(SOUND_BUTTON);
    if (id == kContinue)
        PlaySelected();
    else if (id == kBack)
        application->FadeToScreen(kScreenMainMenu, kScreenMap, 0);
}

void CMenuMap::PlaySelected()
{
    ProfileRecord* profile = gProfiles.current;
    int stage = -1;
    int level = -1;
    IndexToStageLevel(selected, stage, level);
    if (!profile || stage < 0 || !application) {
        DebugPrintf("map: no player or no level to play\n");
        return;
    }
    int32_t& chapter = ProfileProgress(*profile, kProgressChapter);
    int32_t& current = ProfileProgress(*profile, kProgressLevel);
    // With no score there is nothing to lose, so the choice becomes the current position and the
    // comparison below passes. With a score of 500 at stage 1, level 2, choosing stage 0, level 4
    // leaves the profile as it is and asks first.
    if (ProfileProgress(*profile, kProgressScore) == 0) {
        chapter = stage;
        current = level;
    }
    if (stage != chapter || level != current) {
        // Another level over a running score: confirmed as a new game from there.
        (new CDialogDelScore(application, stage, level))
            ->ShowCentred(CGameDialog::kSmallWidth, CGameDialog::kSmallHeight);
        return;
    }
    if (stage == 0 && level == 0) {
        PrepareIntroComic(profile->noHelpScreen != 0);
        application->FadeToScreen(kScreenComics, kScreenMap, 0);
        return;
    }
    StartLevel();
}

// Returns from loading to browsing. A map opened for loading had no buttons added in OnAttach, so
// they are made here, and HasChild keeps those already present from being added twice.
void CMenuMap::StartFailed(const char* why)
{
    DebugPrintf("map: %s\n", why);
    if (application && application->musicInterface)
        application->musicInterface->FadeSongIn(0, 0, 0.02, false);
    starting = false;
    // Otherwise a later StartLevel from the button would count as an automatic one.
    autoStart = 0;
    if (application && application->widgetManager && manager) {
        MakeButtons();
        for (ButtonWidget* button : buttons)
            if (!application->widgetManager->HasChild(button))
                application->widgetManager->AddChild(button);
        application->widgetManager->GiveFocus(this);
    }
    ShowButtons(true);
    Invalidate();
    TellLevelUnreadable();
}

void CMenuMap::TellLevelUnreadable()
{
    // A level that does not start must not look like a dead button.
    if (application)
        (new CDialogLevelUnreadable(application))->ShowCentred(CGameDialog::kSmallWidth, CGameDialog::kSmallHeight);
}

void CMenuMap::StartLevel()
{
    ProfileRecord* profile = gProfiles.current;
    if (!profile || !application) {
        DebugPrintf("map: no player to start a level for\n");
        return;
    }
    const int stage = ProfileProgress(*profile, kProgressChapter);
    const int level = ProfileProgress(*profile, kProgressLevel);
    // Files are numbered from 1 while the profile counts from 0. Kind 1 leads to the stage screen
    // and kind 2 to the bonus screen.
    const int kind = FindLevelFile(stage + 1, level + 1);
    if (kind != 1 && kind != 2) {
        // The map stays as it is, browsing, and says why nothing starts.
        DebugPrintf("map: no level file for stage %d level %d\n", stage + 1, level + 1);
        // In an automatic start the map is already in loading state and must be brought back; from
        // the button it is still browsing and the dialog is enough.
        if (autoStart != 0) {
            StartFailed("the level has no file");
            return;
        }
        TellLevelUnreadable();
        return;
    }
    const int slot = kind == 2 ? kScreenBonus : kScreenStage;
    NewGameStarter starter = kind == 2 ? gBonusLevelStarter : FindNewGameStarter();
    // Set before the starter runs, so any Draw during loading shows the bar.
    starting = true;
    fillDest.width = fillSource.width = 0;
    if (application->musicInterface)
        application->musicInterface->FadeSongOut(0, true, 0.1);
    if (!starter) {
        StartFailed(kind == 2 ? "the bonus level is not available" : "the stage is not available");
        return;
    }
    Widget* screen = starter();
    if (!screen) {
        StartFailed("the level did not load");
        return;
    }
    // The old screen goes after its successor exists, so a failed load leaves it in place. It
    // leaves the manager before deletion, or the manager would keep a dangling pointer.
    if (Widget* old = application->screens[slot]) {
        if (application->widgetManager->HasChild(old))
            application->widgetManager->RemoveChild(old);
        delete old;
    }
    application->screens[slot] = screen;
    application->FadeToScreen(slot, kScreenMap, 0);
    ShowButtons(false);
}

void CMenuMap::ShowLoadProgress(float fraction)
{
    // Kept between 0 and the bar's width: at 200 wide, 0.25 fills 50 and 1.2 is cut to 200.
    const int fill = std::min(barRect.width, static_cast<int>(fraction * static_cast<float>(barRect.width)));
    fillDest.width = fillSource.width = std::max(0, fill);
    if (!application)
        return;
    if (application->musicInterface)
        application->musicInterface->SetSongGain(0, 1.0 - fraction);
    // Draws straight to the screen target and repaints at once, so progress shows without waiting
    // for the next regular draw.
    if (application->display && application->display->GetScreenTarget()) {
        Graphics g(application->display->GetScreenTarget());
        Draw(&g);
        application->RepaintScreen(nullptr);
    }
}

void CMenuMap::SparkAtLevel(int index)
{
    cEmitter* spark = gParticleSystem ? gParticleSystem->FindFreeEmitter() : nullptr;
    if (!spark)
        return;
    const MapPoint point = gStageTable.MapPointOf(index);
    cEmitterShape fan;
    fan.SetFan(static_cast<float>(point.x), static_cast<float>(point.y), 8, 8, 0.5f, 0.5f, 0, 6.28f);
    const cEmitterShape still;
    spark->Start(0, 20, gParticleTypes[50], fan, still, 500, 100, 0);
}

void CMenuMap::Update()
{
    CBaseMenu::Update();
    water.Tick();
    for (int i = 0; i < shipCount; ++i)
        ships[i].Tick();
    if (gParticleSystem) {
        if (starting) {
            if (!particlesCleared)
                gParticleSystem->Clear();
            particlesCleared = true;
        } else if (!particlesCleared && updateCount % 60 == 0 && selected >= 0) {
            SparkAtLevel(selected);
        }
        gParticleSystem->Update();
    }
    for (MapPalm& palm : palms)
        for (MapSwinger& leaf : palm.leaves)
            leaf.Tick();
    if (autoStart == 3 && starting && application && application->fade &&
        application->fade->state == CFade::kFinished) {
        // Leaving 3 makes this happen once; the nonzero 2 still tells StartLevel that the start
        // was automatic.
        autoStart = 2;
        StartLevel();
    }
}

void CMenuMap::Draw(Graphics* g)
{
    water.Draw(g);
    g->SetColor(Color(255, 255, 255));
    if (FONT_STAT_WHITE) {
        g->SetFont(FONT_STAT_WHITE);
        DrawWrappedText(g, titleRect, caption, 0, 0);
    }
    if (FONT_STAT_YELOW && levelName) {
        g->SetFont(FONT_STAT_YELOW);
        Rect below = titleRect;
        below.y += 20;
        DrawWrappedText(g, below, levelName, 0, 0);
    }
    for (int i = 0; i < shipCount; ++i)
        ships[i].Draw(g);
    for (MapPalm& palm : palms) {
        if (palm.top)
            g->DrawImage(palm.top, palm.x, palm.y);
        for (MapSwinger& leaf : palm.leaves)
            leaf.Draw(g);
    }
    if (gParticleSystem)
        gParticleSystem->Draw(*g);
    int index = 0;
    for (int s = 0; s < MapStageCount(); ++s)
        for (int l = 0; l < MapLevelsOf(s); ++l, ++index) {
            MemoryImage* icon = l == MapLevelsOf(s) - 1 ? iconBig : iconSmall;
            if (!icon)
                continue;
            // Tests run from strongest to weakest: locked, selected, hovered, open. With reached
            // 5, selected 3 and hovered 4, levels 2, 3, 4 and 6 show frames 1, 2, 3 and 0.
            const int frame = index > reached ? 0 : index == selected ? 2 : index == hovered ? 3 : 1;
            const int w = icon->width / 4;
            const MapPoint point = gStageTable.MapPointOf(index);
            g->DrawCel(icon, point.x - w / 2, point.y - icon->height / 2, frame, 0);
        }
    if (starting) {
        if (barImage && fillDest.width > 0)
            g->DrawImage(barImage, fillDest, fillSource);
        if (loadingText && FONT_STAT_YELOW) {
            g->SetFont(FONT_STAT_YELOW);
            g->SetColor(Color(255, 255, 255));
            DrawWrappedText(g, loadingRect, loadingText, 0, 0);
        }
    }
}

}  // namespace Lumo
