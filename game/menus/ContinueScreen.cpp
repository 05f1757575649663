/*
 * Shows where the adventure stands and routes the player's choice. The constructor reads position
 * and score from the current profile once and turns them into text, which Draw then repeats
 * unchanged on each frame. The buttons are made on the first attach, and their clicks end in a
 * fade to another screen or in a confirmation dialog. Saved games are reached only through
 * registered function pointers; without them the continue button still works and opens the map.
 */
#include "game/menus/ContinueScreen.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "core/Debug.h"
#include "game/app/GameApp.h"
#include "game/app/GameBindings.h"
#include "game/app/Screens.h"
#include "game/core/GameUtilities.h"
#include "game/core/Profiles.h"
#include "game/menus/Confirmations.h"
#include "game/menus/MenuMap.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "widgets/ButtonWidget.h"
#include "widgets/WidgetManager.h"

namespace Lumo {

namespace {

SavedGameHooks gSavedGameHooks;

// By button id: the layout entry, which is also the label's text.
constexpr const char* kButtonEntries[CContinueMenu::kButtons] = {"back", "cont_sav", "start_new"};

}  // namespace

// Keeps a copy of the pointers, so the caller's struct may go away; a later call replaces the
// whole set.
void RegisterSavedGameHooks(const SavedGameHooks& hooks) { gSavedGameHooks = hooks; }

CContinueMenu::CContinueMenu(const char* section)
{
    LoadOwnBank(section);
    backMenu = GetCommonImage("back_menu");
    {
        Rect place;
        GetCommonRect(place, "back_menu");
        backMenuX = place.x;
        backMenuY = place.y;
    }
    title.text = GetTextRect("cont_tit", title.rect);
    question.text = GetTextRect("want_cont", question.rect);
    scoreLabel.text = GetTextRect("score_text", scoreLabel.rect);
    GetRect(captionRect, "stage_text");
    GetRect(nameRect, "name_text");
    GetRect(scoreRect, "score_numb");

    // Without a current profile these zeros stand, and the caption and score are made from them.
    int32_t chapter = 0;
    int32_t level = 0;
    int32_t total = 0;
    if (ProfileRecord* profile = gProfiles.current) {
        // Comes before the reads below, so that the caption uses the position as it stands after
        // clamping.
        ClampMapPosition(ProfileProgress(*profile, kProgressChapter), ProfileProgress(*profile, kProgressLevel));
        chapter = ProfileProgress(*profile, kProgressChapter);
        level = ProfileProgress(*profile, kProgressLevel);
        total = ProfileProgress(*profile, kProgressScore);
    }
    // Only the pointer to the level's name is kept, so the text behind it must last as long as
    // this screen draws; the caption is written into the member buffer.
    levelName = FormatLevelCaption(*this, chapter, level, caption);
    // The buffer takes 15 characters and the terminator; 2147483647 with three one-character
    // separators needs 13.
    std::snprintf(score, sizeof score, "%s", FormatGrouped(total).c_str());
}

// A slot that was never filled holds null, which delete accepts, so a screen that was never
// attached can be destroyed too.
CContinueMenu::~CContinueMenu()
{
    for (ButtonWidget*& button : buttons) {
        delete button;
        button = nullptr;
    }
}

// A filled slot is reused when the screen is attached again. The loop index serves both as the
// button's id and as the index into kButtonEntries, so that table must keep the order of ButtonId.
void CContinueMenu::OnAttach(WidgetManager* manager)
{
    CBaseMenu::OnAttach(manager);
    for (int i = 0; i < kButtons; ++i) {
        if (!buttons[i]) {
            auto* button = MakeMenuButton(i, kButtonEntries[i], kButtonEntries[i], "btn_big");
            buttons[i] = button;
        }
        if (manager)
            manager->AddChild(buttons[i]);
        DebugPrintf("continue: button %s at %d %d size %d %d\n", kButtonEntries[i], buttons[i]->x, buttons[i]->y,
                    buttons[i]->width, buttons[i]->height);
    }
    if (manager)
        manager->GiveFocus(this);
}

void CContinueMenu::OnDetach(WidgetManager* manager)
{
    CBaseMenu::OnDetach(manager);
    RemoveMenuButtons(manager, buttons, std::size(buttons));
}

// The range check comes before the sound, so an unknown id is silent as well as without effect.
void CContinueMenu::OnButtonClick(int id)
{
    if (!application || id < 0 || id >= kButtons)
        return;
    application->PlaySoundById(SOUND_BUTTON);
    switch (id) {
    case kBack: application->FadeToScreen(kScreenMainMenu, kScreenContinue, 0); break;
    case kContinueSaved: Continue(); break;
    // No pointer to the dialog is kept here: ShowCentred hands it to the application, which holds
    // it under its id.
    case kStartNew:
        (new CDialogDelScore(application, -1, -1))->ShowCentred(CGameDialog::kSmallWidth, CGameDialog::kSmallHeight);
        break;
    default: break;
    }
}

// The cheap tests come first: the file is examined through `matches` only when the formed path
// equals the recorded one.
bool CContinueMenu::SavedGameContinues()
{
    const SavedGameHooks& hooks = gSavedGameHooks;
    const ProfileRecord* profile = gProfiles.current;
    if (!profile || !hooks.savePath || !hooks.matches)
        return false;
    // The path comes from the saved games themselves, so it is the very text a save
    // recorded in the profile; one that cannot be formed has nothing to continue.
    const std::string path = hooks.savePath(*profile);
    // A path the profile's field cannot hold whole was never recorded there.
    if (path.empty() || path.size() >= sizeof profile->savePath)
        return false;
    // The bounded length also copes with a field filled to its last byte without a terminator.
    const std::string recorded(profile->savePath, strnlen(profile->savePath, sizeof profile->savePath));
    return path == recorded && hooks.matches(path);
}

void CContinueMenu::Continue()
{
    // SavedGameContinues doesn't test the restore pointer, so it is tested here; when it is null
    // the map opens without a restore.
    if (SavedGameContinues() && gSavedGameHooks.restoreAtNextStart) {
        DebugPrintf("continue: the saved game is restored\n");
        gSavedGameHooks.restoreAtNextStart();
        application->FadeToScreen(kScreenMap, kScreenContinue, 1);
        return;
    }
    DebugPrintf("continue: no saved game to restore, the map opens\n");
    application->FadeToScreen(kScreenMap, kScreenContinue, 0);
}

void CContinueMenu::Draw(Graphics* g)
{
    CBaseMenu::Draw(g);
    if (backMenu)
        g->DrawImage(backMenu, backMenuX, backMenuY);
    // A missing font or an empty text skips just that line, and the rest of the screen is still
    // drawn.
    auto text = [&](Font* font, const Color& colour, const Rect& rect, const char* line) {
        if (!font || !line || !line[0])
            return;
        g->SetFont(font);
        g->SetColor(colour);
        DrawWrappedText(g, rect, line, 0, 0);
    };
    const Color white(255, 255, 255);
    text(FONT_GENERAL_BLACK, Color(0, 0, 0), title.rect, title.text);
    text(FONT_STAT_YELOW, white, question.rect, question.text);
    text(FONT_STAT_WHITE, white, captionRect, caption);
    text(FONT_STAT_YELOW, white, nameRect, levelName);
    text(FONT_STAT_YELOW, white, scoreLabel.rect, scoreLabel.text);
    text(FONT_STAT_SCORES_BIG, white, scoreRect, score);
}

}  // namespace Lumo
