/*
 * Polls the shared loading progress on each update and switches the screen between two states.
 * Below 1 it widens a bar and leaves the particle system alone; from 1 on it shows the button,
 * which OnAttach had made hidden and disabled, and runs the sparks around it. Draw tests the same
 * progress value, so the bar disappears as the button takes its place. A click starts the fade to
 * the main menu.
 */
#include "game/menus/LoadingScreen.h"

#include "core/Debug.h"
#include "game/app/GameApp.h"
#include "game/app/GameBindings.h"
#include "game/effects/ParticleSystem.h"
#include "game/effects/ParticleTypes.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "widgets/ButtonWidget.h"
#include "widgets/WidgetManager.h"

namespace Lumo {

CLoadingMenuGame::CLoadingMenuGame(const char* section)
{
    LoadOwnBank(section);
    background = GetImage("back");
    barImage = GetImage("progress");
    barBack = GetImage("progress_b");
    GetRect(barRect, "progress");
    loadingText = GetTextRect("loading", loadingRect);
    // Both rectangles start with width 0 and the same height; Update then gives them equal widths,
    // so the image is uncovered from the left and not stretched.
    fillSource = Rect(0, 0, 0, barRect.height);
    fillDest = Rect(barRect.x, barRect.y, 0, barRect.height);
}

CLoadingMenuGame::~CLoadingMenuGame() { delete clickButton; }

void CLoadingMenuGame::OnAttach(WidgetManager* manager)
{
    CBaseMenu::OnAttach(manager);
    if (!clickButton) {
        // Made here, on the main thread: the button clones its font.
        clickButton = new ButtonWidget(0, this);
        if (FONT_GENERAL)
            clickButton->SetFont(FONT_GENERAL);
        clickButton->SetColor(0, Color(255, 255, 255, 235));
        clickButton->SetColor(1, Color(255, 255, 255));
        clickButton->SetColor(2, Color(245, 245, 245));
        clickButton->buttonImage = barImage;
        // The image holds two pictures side by side: the left half is the normal state, the right
        // half serves both over and down. Without an image the rectangles keep their defaults.
        if (barImage) {
            const int half = barImage->width / 2;
            clickButton->normalRect = Rect(0, 0, half, barImage->height);
            clickButton->overRect = Rect(half, 0, half, barImage->height);
            clickButton->downRect = Rect(half, 0, half, barImage->height);
        }
        clickButton->frameless = true;
        if (const char* label = GetText("click_here"))
            clickButton->label = label;
        // Hidden and disabled until loading is over, so the main menu cannot be entered through it
        // too early.
        clickButton->SetVisible(false);
        clickButton->SetDisabled(true);
        clickButton->ResizeRect(barRect);
    }
    if (manager)
        manager->AddChild(clickButton);
}

void CLoadingMenuGame::OnDetach(WidgetManager* manager)
{
    CBaseMenu::OnDetach(manager);
    // Removed but not deleted; the destructor does that, and a later attach reuses the button.
    if (manager && clickButton)
        manager->RemoveChild(clickButton);
}

void CLoadingMenuGame::Update()
{
    CBaseMenu::Update();
    // Read once, so the test and the fill use the same value even if the loading thread advances
    // it meanwhile.
    const float progress = gLoadingProgress.load();
    if (progress < 1.0f) {
        // At progress 0.5 a bar 300 wide is filled to 150; fractions of a pixel are cut off.
        const int fill = static_cast<int>(progress * static_cast<float>(barRect.width));
        fillSource.width = fill;
        fillDest.width = fill;
        if (updateCount % 5 == 0)
            InvalidateAll();
        return;
    }
    // The button's own visibility serves as the flag that makes this switch happen once.
    if (clickButton && !clickButton->visible) {
        clickButton->SetVisible(true);
        clickButton->SetDisabled(false);
        DebugPrintf("loading screen: ready, button at %d %d size %d %d\n", clickButton->x, clickButton->y,
                    clickButton->width, clickButton->height);
    }
    if (gParticleSystem)
        RunSparks();
    // The sparks move on each update, so from here on the screen is redrawn every time, not every
    // fifth.
    InvalidateAll();
}

// Sparks rise from the button's bar; they are pulled into a flat ring around it, and
// blown off it while the button is held down.
void CLoadingMenuGame::RunSparks()
{
    constexpr float kCentreX = 400;
    constexpr float kCentreY = 511;
    // If no emitter is free, sparks stays null and the next update tries again. The numbers for
    // the bar are screen positions independent of barRect, so a changed layout needs them changed
    // too.
    if (!sparks) {
        sparks = gParticleSystem->FindFreeEmitter();
        cEmitterShape bar;
        bar.SetRect(255, 498, 534, 527);
        cEmitterShape drift;
        drift.SetRing(0, 0, 0.01f, 0.1f, 1, 1);
        if (sparks)
            sparks->Start(-1, 50, gParticleTypes[61], bar, drift, 700, 100, 0);
    }
    if (sparks) {
        // The source shape is set anew on each update, so pressing or releasing the button takes
        // effect at once: held, sparks start on the bar; released, on the ring.
        if (clickButton && clickButton->isDown) {
            sparks->position.SetRect(255, 498, 534, 527);
            gParticleSystem->Attract(kCentreX, kCentreY, -1, 800);
        } else {
            sparks->position.SetRing(kCentreX, kCentreY, 200, 200, 1, 0.3f);
            gParticleSystem->Attract(kCentreX, kCentreY, 0.12f, 800);
        }
    }
    // Advances the particles even when this screen got no emitter.
    gParticleSystem->Update();
}

void CLoadingMenuGame::Draw(Graphics* g)
{
    if (background)
        g->DrawImage(background, 0, 0);
    if (gLoadingProgress.load() < 1.0f) {
        if (barBack)
            g->DrawImage(barBack, barRect.x, barRect.y);
        // Skipped at width 0, when there is nothing to show yet.
        if (barImage && fillDest.width > 0)
            g->DrawImage(barImage, fillDest, fillSource);
    }
    if (loadingText && FONT_GENERAL) {
        g->SetFont(FONT_GENERAL);
        g->SetColor(Color(255, 255, 255));
        DrawWrappedText(g, loadingRect, loadingText, 0, 0);
    }
    // The loading thread makes the particle system; it is read here only once loading
    // is known to be over, which is also when the sparks begin.
    if (gParticleSystem && gLoadingProgress.load() >= 1.0f)
        gParticleSystem->Draw(*g);
}

void CLoadingMenuGame::OnButtonClick(int id)
{
    // The id is not tested, as this screen has a single button.
    if (application) {
        application->PlaySoundById(SOUND_BUTTON);
        application->FadeToScreen(kScreenMainMenu, kScreenLoading, 0);
    }
}

}  // namespace Lumo
