// Drawing the stage: the whole playfield in one pass per frame, in a fixed order
// from the scenery up to the HUD and the emblem, plus the pause overlay on top of all
// widgets and the stage's own buttons.
#include <algorithm>
#include <cmath>

#include "game/app/GameApp.h"
#include "game/app/GameBindings.h"
#include "game/app/MenuScenery.h"
#include "game/app/StageImages.h"
#include "game/core/GameSettings.h"
#include "game/core/GameUtilities.h"
#include "game/core/Profiles.h"
#include "game/stage/Game.h"
#include "graphics/BandedDrawing.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/LazyTransform.h"
#include "graphics/MemoryImage.h"
#include "widgets/ButtonWidget.h"
#include "widgets/WidgetManager.h"

namespace Lumo {

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

// An index outside the table is pulled to its nearest end, so a bad colour still gives a valid
// entry.
const Color& BirdColour(int colour) { return gBirdColors[std::clamp(colour, 0, kBirdColorCount - 1)]; }

// A darkening over the whole screen; nothing for a period of 0.
void FillVeil(Graphics* g, int alpha, int width, int height)
{
    g->SetColor(Color(0, 0, 0, std::clamp(alpha, 0, 255)));
    g->FillRect(0, 0, width, height);
}

}  // namespace

void CGame::Draw(Graphics* g)
{
    if (!started)
        return;
    // The frame is the busiest drawing of the game: in memory it is spread over the
    // cores, band by band, the same picture as drawn on one.
    BandedDrawing bands(g);
    // The shake is added to positions drawn here; the other drawing methods of the stage add it
    // for themselves, and the veils leave it out so that no edge is uncovered.
    const int ox = shakeX, oy = shakeY;
    const StageImages& im = gStageImageRefs;
    g->SaveState();
    g->SetColor(Color(0, 0, 0));
    g->FillRect(0, 0, kScreenWidth, kScreenHeight);
    for (const SceneryEntry& entry : scenery)
        DrawSceneryEntry(g, entry);

    // The arrow and the aiming polygon disappear as soon as a victory or a defeat begins.
    const bool calm = victoryState == 0 && defeatState == 0;
    // A positive arrowAlpha is enough, so the arrow can still be drawn at its remaining strength
    // when no bird is aimed at.
    if ((aimedBird || arrowAlpha > 0) && calm && im.arrow) {
        const Color& c = BirdColour(gun.current.colour);
        g->SetTintImages(true);
        g->SetColor(Color(c.red, c.green, c.blue, arrowAlpha));
        LazyTransform t;
        // The inner max keeps the upper bound at 0 or more, even for a strip that reports no rows.
        g->DrawCelWithTransform(im.arrow, arrowX + static_cast<float>(ox), arrowY + static_cast<float>(oy), 0,
                                std::clamp(arrowFrame, 0, std::max(1, im.arrow->rows) - 1), t);
        g->SetTintImages(false);
    }
    if ((tutorialOn || GuideRunning()) && calm) {
        const Color& c = BirdColour(gun.current.colour);
        g->SetColor(Color(c.red, c.green, c.blue, 100));
        PolygonPoint points[3];
        for (size_t i = 0; i < 3; ++i)
            points[i] = PolygonPoint{aimPolygon[i].first, aimPolygon[i].second};
        g->FillPolygon(points, 3, false);
    }
    gun.Draw(g);
    for (CBird& shot : shots)
        if (shot.state != kBirdFree)
            shot.Draw(*g);
    DrawFlyingItems(g);
    DrawFlashPool(g);
    if (victoryState == 2 && winDelay.first > 0) {
        const int period = winDelay.first;
        const int elapsed = period - winDelay.second;
        // The veil rises and falls again within one period. With a period of 100, elapsed 25 gives
        // alpha 63, 50 gives 127 and 75 gives 63 again, so the screen gets half dark at most.
        FillVeil(g, (elapsed < period / 2 ? elapsed : winDelay.second) * 255 / period, kScreenWidth, kScreenHeight);
    }
    DrawEffects(g);
    if (tutorialOn && hintTarget && hintAlpha > 0 && im.hint) {
        // Tinting is needed just while the hint is partly transparent; at 255 the picture is drawn
        // as it is.
        g->SetTintImages(hintAlpha < 255);
        g->SetColor(Color(255, 255, 255, hintAlpha));
        LazyTransform t;
        g->DrawImageWithTransform(im.hint, t, hintTarget->x + static_cast<float>(ox),
                                  hintTarget->y - 100.0f + static_cast<float>(oy));
        g->SetTintImages(false);
    }
    // This veil only deepens while the delay runs down: with 40 of 100 left the alpha is 60 * 255
    // / 100 = 153. The captions and the HUD are drawn after it and stay bright.
    if (defeatState == 2 && defeatDelay.first > 0)
        FillVeil(g, (defeatDelay.first - defeatDelay.second) * 255 / defeatDelay.first,
                 application ? application->width : kScreenWidth, application ? application->height : kScreenHeight);
    for (CAnimText& caption : captions)
        caption.Draw(g);
    DrawHud(g);
    DrawScoreTexts(g);
    notice.Draw(g, this);
    startEmblem.Draw(g);
    DrawBadgeFlights(g);
    g->RestoreState();
    // Queued instead of painted here, because widgets drawn after the stage would cover it. The
    // test on pauseAlpha keeps the overlay up for as long as it has any strength, even when the
    // pause itself is over.
    if (paused || pauseAlpha > 0)
        QueueTopDraw(2);
}

void CGame::DrawTop(Graphics* g)
{
    // Falls back to the full screen size while the widget has no size of its own.
    const int w = width > 0 ? width : kScreenWidth;
    const int h = height > 0 ? height : kScreenHeight;
    g->SaveState();
    g->SetColor(Color(0, 0, 0, pauseAlpha));
    g->FillRect(0, 0, w, h);
    if (Font* font = FONT_GENERAL) {
        const std::string text = "PAUSE";
        g->SetFont(font);
        // The word fades in twice as fast as the veil: a pauseAlpha of 64 gives 128, and from 128
        // on the text is opaque.
        g->SetColor(Color(255, 255, 255, std::min(2 * pauseAlpha, 255)));
        g->DrawString(text, (w - font->StringWidth(text)) / 2, h / 2);
    }
    g->RestoreState();
}

void CGame::DrawSceneryEntry(Graphics* g, const SceneryEntry& entry)
{
    // An entry with a track stands for a whole path layer. Its place in the scenery list decides
    // which pictures lie under that path's birds and which cover them.
    if (entry.track >= 0) {
        DrawPathLayer(g, entry.track);
        return;
    }
    const int x = entry.x + shakeX, y = entry.y + shakeY;
    if (entry.image && entry.mirror >= 1 && entry.mirror <= 3) {
        // Stretched into its rectangle, flipped top to bottom (1), left to right (2) or both.
        const float sx = static_cast<float>(entry.width) / static_cast<float>(std::max(1, entry.image->GetWidth()));
        const float sy = static_cast<float>(entry.height) / static_cast<float>(std::max(1, entry.image->GetHeight()));
        LazyTransform t;
        // A negative factor flips its axis: mirror 1 negates y, 2 negates x and 3 both. The
        // picture is placed by its centre, so half the rectangle is added below, and a flip leaves
        // it in the same rectangle.
        t.Scale(entry.mirror >= 2 ? -sx : sx, entry.mirror != 2 ? -sy : sy);
        g->DrawImageWithTransform(entry.image, t, static_cast<float>(x) + static_cast<float>(entry.width) * 0.5f,
                                  static_cast<float>(y) + static_cast<float>(entry.height) * 0.5f);
        return;
    }
    if (entry.image && entry.type == 0) {
        g->DrawImage(entry.image, x, y);
        return;
    }
    if (entry.image && entry.type == 1) {
        g->DrawImage(entry.image, x, y);
        MemoryImage* texture = gStageImageRefs.waterTex;
        if (!texture)
            return;
        const int w = entry.image->GetWidth(), h = entry.image->GetHeight();
        // The factor 2 shows the texture at half its size: a picture 400 wide over a texture 128
        // wide repeats it 6.25 times.
        const float repeatX = 2.0f * static_cast<float>(w) / static_cast<float>(std::max(1, texture->GetWidth()));
        const float repeatY = 2.0f * static_cast<float>(h) / static_cast<float>(std::max(1, texture->GetHeight()));
        // The offset runs from 0 up to 1 over 600 ticks, for example 0.25 at tick 150. It jumps
        // back after one whole texture width, where the repeated pattern looks the same.
        const float scroll = static_cast<float>((TickCount() * 10) % 6000) / 6000.0f;
        g->SaveState();
        g->SetTintImages(true);
        g->SetColor(Color(255, 255, 255, 64));
        g->DrawImageUV(texture, x, y, w, h, scroll, 0.0f, scroll + repeatX, repeatY);
        g->RestoreState();
        return;
    }
    // Clouds, and entries whose picture is missing: the small birds fly under each.
    DrawMissedShotBirds(g);
    // A cloud is drawn with entry.x as it stands, without the shake that was added to x above.
    if ((entry.type == 10 || entry.type == 11) && gStageClouds)
        gStageClouds->DrawCloud(g, entry.x);
}

void CGame::DrawPathLayer(Graphics* g, int p)
{
    // The arrays below are indexed by path, so a track that this level does not have must stop
    // here.
    if (p < 0 || p >= pathCount)
        return;
    const size_t i = static_cast<size_t>(p);
    const int ox = shakeX, oy = shakeY;
    const StageImages& im = gStageImageRefs;
    if (MemoryImage* trace = gStageImages[p])
        g->DrawImage(trace, ox, oy);
    // Shared by all paths, the particles and tweens are drawn with path 0 alone; in every layer
    // they would appear once per path. They lie above its trace and under its doors and birds.
    if (p == 0) {
        stageParticles.Draw(*g);
        DrawPathTweens(g);
    }
    if (walkers[i].state == kBirdOnPath)
        walkers[i].Draw(*g);
    if (MemoryImage* doors = im.doors)
        g->DrawCel(doors, doorX[i] + ox, doorY[i] + oy, 0, std::clamp(doorFrame[i], 0, std::max(1, doors->rows) - 1));
    if (MemoryImage* warning = im.warning) {
        const int last = std::max(1, warning->rows) - 1;
        // Two lamps share one strip but run on separate frame counters, 65 pixels apart beside the
        // door.
        g->DrawCel(warning, doorX[i] - 10 + ox, doorY[i] + 58 + oy, 0, std::clamp(warningFrame1[i], 0, last));
        g->DrawCel(warning, doorX[i] + 55 + ox, doorY[i] + 58 + oy, 0, std::clamp(warningFrame2[i], 0, last));
    }
    // From the tail along next, so where two birds overlap, the one further along the chain lies
    // on top.
    for (CBird* b = chains[i].tail; b; b = b->next)
        b->Draw(*g);
    // The victory birds are shown in victory state 1; Draw uses state 2 for its closing veil.
    if (victoryState == 1 && victoryBirds[i].state != kBirdFree)
        victoryBirds[i].Draw(*g);
}

void CGame::StepClouds()
{
    if (gStageClouds)
        gStageClouds->Update();
}

void CGame::PlaceCloud(const std::string& name, const SceneryRecord& record, int slot)
{
    if (!gStageClouds)
        return;
    // The slot ties the picture and the position to the same cloud, so both calls must be given
    // the same one.
    gStageClouds->SetImage(GetOnDemandImage(name.c_str()), slot);
    gStageClouds->SetPosition(static_cast<float>(record.x), static_cast<float>(record.y), slot);
}

void CGame::StepParticles()
{
    // Two separate systems advance here: the process-wide one, which may be absent, and the
    // stage's own, which DrawPathLayer draws.
    if (gParticleSystem)
        gParticleSystem->Update();
    stageParticles.Update();
}

// The stage's buttons.

void CGame::CreateStageButtons()
{
    // OnAttach calls this on each attach. The four buttons are made together, so the first one
    // tells whether the set exists, and a second attach uses them again.
    if (stageButtons[0])
        return;
    auto* menu = new ButtonWidget(0, this);
    if (FONT_GENERAL)
        menu->SetFont(FONT_GENERAL);
    menu->SetColor(0, Color(255, 255, 255, 235));
    menu->SetColor(1, Color(255, 255, 255));
    menu->SetColor(2, Color(245, 245, 245));
    menu->SetHandCursor(true);
    // The label stands on the HUD's own plaque, painted with the scenery.
    menu->frameless = true;
    stageButtons[0] = menu;
    static constexpr const char* kImages[3] = {"btn_babuin", "btn_brother", "btn_indian"};
    for (int i = 1; i <= 3; ++i) {
        // The number is both the button's id and its index in stageButtons; OwnsHelper and the
        // badge methods rely on the two being equal.
        auto* badge = new ButtonWidget(i, this);
        badge->SetHandCursor(true);
        if (MemoryImage* strip = GetCommonImage(kImages[i - 1])) {
            // Four looks side by side: disabled, normal, mouse-over, pressed.
            const int w = strip->GetWidth() / 4, h = strip->GetHeight();
            badge->buttonImage = strip;
            badge->disabledRect = Rect(0, 0, w, h);
            badge->normalRect = Rect(w, 0, w, h);
            badge->overRect = Rect(2 * w, 0, w, h);
            badge->downRect = Rect(3 * w, 0, w, h);
        }
        stageButtons[static_cast<size_t>(i)] = badge;
    }
}

void CGame::OnAttach(WidgetManager* manager)
{
    CBaseMenu::OnAttach(manager);
    CreateStageButtons();
    ButtonWidget* menu = stageButtons[0];
    if (manager)
        manager->AddChild(menu);
    Rect rect;
    SetupButton(menu, rect, "menu", FONT_GENERAL, nullptr);
    static constexpr const char* kRects[3] = {"babuin", "brothers", "indian"};
    for (int i = 1; i <= 3; ++i) {
        ButtonWidget* badge = stageButtons[static_cast<size_t>(i)];
        if (manager)
            manager->AddChild(badge);
        GetRect(rect, kRects[i - 1]);
        // The layout supplies just the position. The size comes from the normal look, so
        // CreateStageButtons must have cut the strip before this.
        badge->Resize(rect.x, rect.y, badge->normalRect.width, badge->normalRect.height);
        // A helper the player lacks keeps its badge on screen, but disabled.
        if (!OwnsHelper(i))
            badge->SetDisabled(true);
    }
}

bool CGame::OwnsHelper(int id) const
{
    // The profile's helper slots: brothers 0, Indian 1, baboon 2; badges 1 baboon,
    // 2 brothers, 3 Indian.
    static constexpr int kHelper[3] = {2, 0, 1};
    const int mode = gGameMode != 0 ? 1 : 0;
    // Each helper has two neighbouring entries, one per mode: badge 1 in mode 0 reads entry 2 * 2
    // + 0 = 4, badge 2 in mode 1 reads 2 * 0 + 1 = 1. The range test comes first because kHelper
    // is indexed with id - 1.
    return id >= 1 && id <= 3 && gProfiles.current && gProfiles.current->helpers[2 * kHelper[id - 1] + mode] != 0;
}

void CGame::HideIntroducedBadges()
{
    for (int id = 1; id <= 3; ++id) {
        ButtonWidget* badge = stageButtons[static_cast<size_t>(id)];
        // Hides an owned badge on the level that introduces its helper; ShowHelperBadge brings it
        // back.
        if (badge && OwnsHelper(id) && HelperIntroducedHere(id))
            badge->SetVisible(false);
    }
}

void CGame::ShowHelperBadge(int id)
{
    // An id outside 1 to 3, or a call before the buttons exist, is ignored.
    if (id >= 1 && id <= 3 && stageButtons[static_cast<size_t>(id)])
        stageButtons[static_cast<size_t>(id)]->SetVisible(true);
}

void CGame::DisableHelperBadge(int id)
{
    if (id >= 1 && id <= 3 && stageButtons[static_cast<size_t>(id)])
        stageButtons[static_cast<size_t>(id)]->SetDisabled(true);
}

void CGame::EnableOwnedHelperBadges()
{
    // Reverses DisableHelperBadge for owned helpers; the others keep the disabled state set in
    // OnAttach.
    for (int id = 1; id <= 3; ++id)
        if (stageButtons[static_cast<size_t>(id)] && OwnsHelper(id))
            stageButtons[static_cast<size_t>(id)]->SetDisabled(false);
}

void CGame::OnDetach(WidgetManager* manager)
{
    CBaseMenu::OnDetach(manager);
    // The buttons leave the manager but stay in stageButtons, ready to be added again by the next
    // OnAttach.
    if (manager)
        for (ButtonWidget* button : stageButtons)
            if (button)
                manager->RemoveChild(button);
}

}  // namespace Lumo
