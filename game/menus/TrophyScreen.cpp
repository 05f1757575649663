/*
 * Runs the trophy shelf, where the current profile decides which trophies appear as won. The
 * constructor loads for each trophy a won picture, an empty one and a place, and these places
 * serve both Draw and the hit test in TrophyAt. Moving the pointer sets the texts and the
 * highlight that the next Draw uses, while a press on a won trophy opens its dialog. Won reads the
 * profile afresh at each call, so nothing has to be updated when the profile changes.
 */
#include "game/menus/TrophyScreen.h"

#include <cstdio>

#include "core/Debug.h"
#include "game/app/GameApp.h"
#include "game/app/GameBindings.h"
#include "game/app/Screens.h"
#include "game/core/Profiles.h"
#include "game/menus/TrophyDialog.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "widgets/ButtonWidget.h"
#include "widgets/WidgetManager.h"

namespace Lumo {

CTrophyMenu::CTrophyMenu(const char* section)
{
    LoadOwnBank(section);
    background = GetImage("back_trophy");
    for (int n = 0; n < kTrophies; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "troph_%d_sm", n);
        wonImages[n] = GetCommonImage(name);
        // Used for hit testing as well as for drawing, which is why the width is halved below: a
        // rectangle of 120 would otherwise answer the pointer 60 beyond the look that is drawn.
        GetCommonRect(places[n], name);
        // The picture holds the normal and the highlighted look side by side.
        places[n].width /= 2;
        std::snprintf(name, sizeof name, "troph_%d_sm_em", n);
        emptyImages[n] = GetCommonImage(name);
    }
    GetRect(nameRect, "name_trophy");
    GetRect(descriptionRect, "opis_trophy");
}

// The screen owns its button. OnDetach only takes it out of the manager, and the next OnAttach
// puts the same one back, so it is deleted here alone.
CTrophyMenu::~CTrophyMenu() { delete button; }

bool CTrophyMenu::Won(int n)
{
    const ProfileRecord* profile = gProfiles.current;
    // The index is checked against the size of the profile's table before it is read; a number
    // outside counts as not won.
    return profile && n >= 0 && n < kTrophyCount && profile->trophies[n] != 0;
}

void CTrophyMenu::OnAttach(WidgetManager* manager)
{
    CBaseMenu::OnAttach(manager);
    if (!button) {
        button = MakeMenuButton(0, "ok", "ok");
    }
    if (manager)
        manager->AddChild(button);
    for (int n = 0; n < kTrophies; ++n)
        DebugPrintf("trophies: trophy %d at %d %d size %d %d, won %d\n", n, places[n].x, places[n].y, places[n].width,
                    places[n].height, Won(n) ? 1 : 0);
    DebugPrintf("trophies: ok at %d %d size %d %d\n", button->x, button->y, button->width, button->height);
}

void CTrophyMenu::OnDetach(WidgetManager* manager)
{
    CBaseMenu::OnDetach(manager);
    if (manager && button)
        manager->RemoveChild(button);
}

void CTrophyMenu::OnButtonClick(int id)
{
    if (!application)
        return;
    application->PlaySoundById(SOUND_BUTTON);
    if (id == 0)
        application->FadeToScreen(kScreenMainMenu, kScreenTrophies, 0);
}

void CTrophyMenu::Update()
{
    CBaseMenu::Update();
    // Asks for a redraw on every second update only.
    if (updateCount % 2 == 0)
        Invalidate();
}

int CTrophyMenu::TrophyAt(int x, int y, bool wonOnly) const
{
    for (int n = 0; n < kTrophies; ++n) {
        const Rect& r = places[n];
        // The won test is part of the match, so with wonOnly a missing trophy does not hide a won
        // one overlapping it. Where 2 is missing and 3 is won, a shared point gives 2 without
        // wonOnly and 3 with it.
        if (x >= r.x && x <= r.x + r.width && y >= r.y && y <= r.y + r.height && (!wonOnly || Won(n)))
            return n;
    }
    return -1;
}

void CTrophyMenu::ShowTrophyText(int n)
{
    char id[32];
    std::snprintf(id, sizeof id, "troph_%d", n);
    nameText = GetText(id);
    std::snprintf(id, sizeof id, "troph_%d_op", n);
    descriptionText = GetText(id);
}

void CTrophyMenu::OnMouseMove(int x, int y)
{
    CBaseMenu::OnMouseMove(x, y);
    const int n = TrophyAt(x, y, false);
    if (n < 0) {
        nameText = descriptionText = nullptr;
        highlighted = -1;
        return;
    }
    // Kept to compare the text pointers, so that moving about within one trophy does not repeat
    // the debug line.
    const char* shownName = nameText;
    ShowTrophyText(n);
    if (nameText && nameText != shownName)
        DebugPrintf("trophies: pointing at trophy %d, %s\n", n, nameText);
    // Over a missing trophy the last won one stays highlighted.
    if (Won(n))
        highlighted = n;
}

void CTrophyMenu::OnMouseDown(int x, int y, int)
{
    const int n = TrophyAt(x, y, true);
    // No play screen is paused behind the shelf, so null is passed and closing the dialog releases
    // nothing.
    if (n >= 0)
        OpenTrophyDialog(application, n, nullptr);
}

void CTrophyMenu::Draw(Graphics* g)
{
    CBaseMenu::Draw(g);
    if (background)
        g->DrawImage(background, 0, 0);
    for (int n = 0; n < kTrophies; ++n) {
        const Rect& r = places[n];
        if (!Won(n)) {
            if (emptyImages[n])
                g->DrawImage(emptyImages[n], r.x, r.y - kOutlineLift);
        } else if (MemoryImage* image = wonImages[n]) {
            // The source is one half of the picture: with a width of 100, the normal look is read
            // from 0 and the highlighted one from 50, each 50 wide.
            const int half = image->width / 2;
            const int sourceX = n == highlighted ? half : 0;
            g->DrawImage(image, r.x, r.y, Rect(sourceX, 0, half, image->height));
        }
    }
    // The colour is set back to opaque white before the texts, whatever was set earlier.
    g->SetColor(Color(255, 255, 255));
    if (nameText && FONT_STAGE_NAME) {
        g->SetFont(FONT_STAGE_NAME);
        DrawWrappedText(g, nameRect, nameText, 0, 0);
    }
    if (descriptionText && FONT_STAT_WHITE) {
        g->SetFont(FONT_STAT_WHITE);
        DrawWrappedText(g, descriptionRect, descriptionText, 0, 0);
    }
}

}  // namespace Lumo
