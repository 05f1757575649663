/*
 * Shows one story page and leads on from it by button. The constructor copies the page name and
 * the following screen from the globals, then uses the name as the key to everything else:
 * "1intro" is the picture, "1intro_text_0" its first text and "1intro_next" the place of a button.
 * OnAttach makes the buttons and adds those that have a place. Next and previous change the global
 * name and fade to the comics screen again; the other two fade to the stored screen.
 */
#include "game/menus/ComicPages.h"

#include <cstdio>
#include <iterator>

#include "core/Debug.h"
#include "game/app/GameApp.h"
#include "game/app/GameBindings.h"
#include "game/app/Screens.h"
#include "game/menus/ComicTarget.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "widgets/ButtonWidget.h"
#include "widgets/WidgetManager.h"

namespace Lumo {

namespace {

struct PageButton {
    const char* suffix;
    const char* text;
};
// By button id.
constexpr PageButton kPageButtons[CKomicsMenu::kButtons] = {
    {"_next", "next_komics"}, {"_continue", "continue"}, {"_prev", "prev_komics"}, {"_ok", "ok"}};

}  // namespace

CKomicsMenu::CKomicsMenu(const char* section)
{
    buttonImage = GetCommonImage("btn_small");
    LoadOwnBank(section);
    // The global may hold anything a writer left: the copy is always terminated.
    std::snprintf(pageName, sizeof pageName, "%.19s", gComicName);
    pageSet = pageName[0] - '0';
    nextScreen = gComicNextScreen;
    picture = GetOnDemandImage(pageName);
    LoadTexts();
    FindButtons();
}

CKomicsMenu::~CKomicsMenu()
{
    for (ButtonWidget*& button : buttons) {
        delete button;
        button = nullptr;
    }
    // The pictures are large: none stays once its page is gone.
    UnloadOnDemandImages();
}

void CKomicsMenu::LoadTexts()
{
    for (int i = 0; i < kTexts; ++i) {
        char id[40];
        std::snprintf(id, sizeof id, "%s_text_%d", pageName, i);
        texts[i] = GetTextRect(id, textRects[i]);
    }
}

void CKomicsMenu::FindButtons()
{
    for (int i = 0; i < kButtons; ++i) {
        char name[40];
        std::snprintf(name, sizeof name, "%s%s", pageName, kPageButtons[i].suffix);
        Rect rect;
        GetRect(rect, name);
        // The Rect is new in each round, so a button without an entry cannot take over the width
        // of the one before.
        present[i] = rect.width != 0;
    }
}

// All four buttons are made, even those the page does not show, so the log loop below can use any
// present one without a null test. On a second attach the existing buttons are used again.
void CKomicsMenu::OnAttach(WidgetManager* manager)
{
    CBaseMenu::OnAttach(manager);
    for (int i = 0; i < kButtons; ++i) {
        if (!buttons[i]) {
            auto* button = new ButtonWidget(i, this);
            if (FONT_GENERAL)
                button->SetFont(FONT_GENERAL);
            button->SetColor(0, Color(255, 255, 255, 235));
            button->SetColor(1, Color(255, 255, 255));
            button->SetColor(2, Color(245, 245, 245));
            button->buttonImage = buttonImage;
            button->frameless = true;
            char name[40];
            std::snprintf(name, sizeof name, "%s%s", pageName, kPageButtons[i].suffix);
            Rect rect;
            SetupButton(button, rect, name, FONT_GENERAL, kPageButtons[i].text);
            buttons[i] = button;
        }
        if (manager && present[i])
            manager->AddChild(buttons[i]);
    }
    DebugPrintf("comics: page %s, next screen %d\n", pageName, nextScreen);
    for (int i = 0; i < kButtons; ++i)
        if (present[i])
            DebugPrintf("comics: button %s at %d %d size %d %d\n", kPageButtons[i].suffix + 1, buttons[i]->x,
                        buttons[i]->y, buttons[i]->width, buttons[i]->height);
}

void CKomicsMenu::OnDetach(WidgetManager* manager)
{
    CBaseMenu::OnDetach(manager);
    RemoveMenuButtons(manager, buttons, std::size(buttons));
}

// Makes "2intro" out of "1intro" and keeps the rest of the name. It is written before the fade,
// since the next page reads it in its constructor, while this one goes on with its own copy in
// pageName. OnButtonClick has already checked application.
void CKomicsMenu::TurnTo(char set)
{
    // gComicNextScreen stays: the other page leads on where this one did.
    gComicName[0] = set;
    application->FadeToScreen(kScreenComics, kScreenComics, 0);
}

void CKomicsMenu::OnButtonClick(int id)
{
    if (id < 0 || id >= kButtons || !application)
        return;
    application->PlaySoundById(SOUND_BUTTON);
    switch (id) {
    case kNext: TurnTo('2'); break;
    case kPrev: TurnTo('1'); break;
    // Continue and ok act alike; the page's layout decides which of them is seen.
    default: application->FadeToScreen(nextScreen, kScreenComics, 0); break;
    }
}

// A missing picture does not stop the texts, and a text that is null or empty is skipped.
void CKomicsMenu::Draw(Graphics* g)
{
    if (picture)
        g->DrawImage(picture, 0, 0);
    if (!FONT_TUTORIAL)
        return;
    g->SetFont(FONT_TUTORIAL);
    g->SetColor(Color(0, 0, 0));
    for (int i = 0; i < kTexts; ++i)
        if (texts[i] && texts[i][0])
            DrawWrappedText(g, textRects[i], texts[i], -1, 0);
}

}  // namespace Lumo
