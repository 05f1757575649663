/*
 * Builds the options dialog and the in-game menu on one base, which owns an image bank and places
 * its controls and labels by the bank's named entries. Controls report back to the dialog by id,
 * and the handlers compare that id with the table each dialog gave its base before they change the
 * application and the current profile. The ok button only sets closing; the in-game menu lets play
 * go on in OnFadedOut, once the fade has ended.
 */
#include "game/menus/OptionsDialogs.h"

#include <utility>

#include "core/Debug.h"
#include "game/app/BaseMenu.h"
#include "game/app/GameApp.h"
#include "game/app/GameBindings.h"
#include "game/core/ImageBank.h"
#include "game/core/Profiles.h"
#include "game/menus/Confirmations.h"
#include "game/menus/CreditsDialog.h"
#include "game/menus/PlayHold.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "widgets/ButtonWidget.h"
#include "widgets/Checkbox.h"
#include "widgets/Slider.h"
#include "widgets/WidgetManager.h"

namespace Lumo {

namespace {
constexpr const char* kLabels[4] = {"disp_mode", "sound", "music", "custom_cursor"};
// The help screen returns to the stage under this menu.
constexpr int kHelpFromGameMenu = 2;
}  // namespace

// The id table is needed because the dialogs use the same numbers for different controls: 4 is the
// sound slider in the options dialog but the full-screen box in the in-game menu. The shared
// handlers must compare with ids, never with fixed numbers.
COptionsDialogBase::COptionsDialogBase(const char* kind, int dialogId, const Ids& ids, const char* title,
                                       const char* section, GameApp* app)
    : CGameDialog(kind, dialogId, dialogId, app, "back_menu", title, "", Rect(24, 80, 24, 20), 10), ids(ids)
{
    ownBank = new CEngineImageBase(app ? app->catalogue : nullptr, app);
    ownBank->LoadSection(section ? section : "");
    buttonTintValue = 255;
}

COptionsDialogBase::~COptionsDialogBase()
{
    // The controls draw the bank's images: they go first.
    for (Companion& companion : companions) {
        // A control is taken from its parent before it is deleted, so the parent keeps no pointer
        // to it.
        if (companion.widget->parent)
            companion.widget->parent->RemoveChild(companion.widget);
        delete companion.widget;
    }
    // Emptied here because the base destructors still run afterwards and must not find the deleted
    // controls.
    companions.clear();
    ownBank->UnloadAll();
    delete ownBank;
}

// The dialog is the button's listener, so a click arrives in OnButtonClick with this id. The entry
// names the button's place in the dialog's own bank, while its picture comes from the common
// images.
ButtonWidget* COptionsDialogBase::AddButton(int id, const char* entry, const char* textId)
{
    auto* button = new ButtonWidget(id, this);
    button->buttonImage = CommonImage("btn_small");
    button->tintImages = true;
    button->frameless = true;
    button->SetHandCursor(true);
    Rect rect;
    LayoutButtonFrom(ownBank, application, button, rect, entry, FONT_GENERAL, textId);
    AddCompanion(button, Rect(), true);
    return button;
}

// Must not be called from the base constructor: the call would not reach the in-game menu's
// override, and its help and quit buttons would be missing.
void COptionsDialogBase::MakeControls()
{
    musicSlider = new Slider(ownBank->FindImage("slider"), ownBank->FindImage("center"), ids.music, this);
    soundSlider = new Slider(ownBank->FindImage("slider"), ownBank->FindImage("center"), ids.sound, this);
    // The sliders start from the application's levels, not the profile's, so they show what is in
    // force now.
    musicSlider->SetValue(application ? application->GetMusicLevel() : 0);
    soundSlider->SetValue(application ? application->GetSoundLevel() : 0);
    for (auto [slider, entry] : {std::pair{musicSlider, "music_sl"}, std::pair{soundSlider, "sound_sl"}}) {
        Rect rect;
        ownBank->GetRect(rect, entry);
        slider->Resize(rect.x, rect.y, rect.width, rect.height);
        AddCompanion(slider, Rect(), true);
    }
    AddButton(kOk, ids.ok, "ok");
    AddButton(kCredits, ids.credits, "credits");
    // Without the box picture the boxes are left out; the buttons stay so that the
    // dialog can always be closed.
    MemoryImage* sheet = ownBank->FindImage("check_box");
    if (!sheet) {
        DebugPrintf("dialog %s: no check_box picture, no check boxes\n", kind);
        return;
    }
    // The sheet holds both states side by side: at 60 wide, the unchecked half starts at x 0 and
    // the checked half at x 30.
    const int half = sheet->width / 2;
    struct Box {
        Checkbox** box;
        int id;
        const char* entry;
        bool checked;
    };
    const bool fullScreen = application && !application->windowed;
    // The option is brought into line with the real window mode before the box shows it.
    gOptionFullScreen = fullScreen ? 1 : 0;
    for (const Box& wanted : {Box{&fullScreenBox, ids.fullScreen, "check_box", fullScreen},
                              Box{&cursorBox, ids.customCursor, "custom_chk", gOptionCustomCursors != 0}}) {
        auto* box = new Checkbox(sheet, sheet, wanted.id, this);
        box->uncheckedRect = Rect(0, 0, half, sheet->height);
        box->checkedRect = Rect(half, 0, half, sheet->height);
        // The field is set directly, so building the dialog does not run OnCheckboxChange, which
        // would switch the mode and play the click.
        box->checked = wanted.checked;
        Rect rect;
        ownBank->GetRect(rect, wanted.entry);
        // The width comes from half the sheet; the bank entry gives only the position and the
        // height.
        box->Resize(rect.x, rect.y, half, rect.height);
        AddCompanion(box, Rect(), true);
        *wanted.box = box;
    }
}

// The base is followed by the sliders and boxes, which carry their own tint. White keeps their
// colours as they are, so only the opacity follows the fade. Each pointer is tested because the
// boxes can be absent.
void COptionsDialogBase::ApplyAlpha(int alpha)
{
    CGameDialog::ApplyAlpha(alpha);
    for (Slider* slider : {musicSlider, soundSlider}) {
        if (!slider)
            continue;
        slider->useTint = true;
        slider->tintColor = Color(255, 255, 255, alpha);
        slider->Invalidate();
    }
    for (Checkbox* box : {fullScreenBox, cursorBox})
        if (box) {
            box->useTint = true;
            box->tintColor = Color(255, 255, 255, alpha);
            box->Invalidate();
        }
}

void COptionsDialogBase::Update()
{
    // The mode may have changed elsewhere, or a change may have been refused: the box
    // follows the real mode, quietly and without touching the profile.
    if (fullScreenBox && application && closing == 0) {
        const bool fullScreen = !application->windowed;
        if (fullScreenBox->checked != fullScreen) {
            // Passing false keeps OnCheckboxChange from answering, which would ask for the mode
            // change again.
            fullScreenBox->SetChecked(fullScreen, false);
            gOptionFullScreen = fullScreen ? 1 : 0;
        }
    }
    CGameDialog::Update();
}

void COptionsDialogBase::Draw(Graphics* g)
{
    CGameDialog::Draw(g);
    // Without the font or the application the labels are left out, but the dialog itself has
    // already been drawn.
    Font* font = FONT_GENERAL_BLACK;
    if (!font || !application)
        return;
    g->SetFont(font);
    // The text takes the dialog's alpha, so the labels fade together with the rest.
    g->SetColor(Color(0, 0, 0, dialogAlpha));
    for (const char* label : kLabels) {
        const char* text = application->LookupText(label);
        if (!text)
            continue;
        Rect rect;
        ownBank->GetRect(rect, label);
        // The entry gives the top of the text and DrawString wants the baseline: top 100 with an
        // ascent of 18 draws at 118.
        g->DrawString(text, rect.x, rect.y + font->Ascent());
    }
}

void COptionsDialogBase::OnSliderChange(int id, double value)
{
    if (!application)
        return;
    // There may be no current profile; the level then changes for the application alone.
    ProfileRecord* profile = gProfiles.current;
    if (id == ids.music) {
        application->SetMusicLevel(value);
        if (profile)
            profile->musicVolume = static_cast<float>(value);
    } else if (id == ids.sound) {
        application->SetSoundLevel(value);
        if (profile)
            profile->soundVolume = static_cast<float>(value);
    }
}

void COptionsDialogBase::OnCheckboxChange(int id, bool checked)
{
    if (!application)
        return;
    application->PlaySoundById(SOUND_BUTTON);
    ProfileRecord* profile = gProfiles.current;
    const uint8_t on = checked ? 1 : 0;
    if (id == ids.fullScreen) {
        gOptionFullScreen = on;
        if (profile)
            profile->fullScreen = on;
        // The first argument is windowed, the reverse of the box: a checked box passes false. The
        // switch may be refused, in which case Update sets the box and gOptionFullScreen back to
        // the real mode.
        application->SetScreenModeEx(gOptionFullScreen == 0, gOptionAcceleration != 0, false);
        application->RefreshWindow();
        DebugPrintf("dialog %s: full screen %d, windowed now %d\n", kind, on, application->windowed ? 1 : 0);
    } else if (id == ids.customCursor) {
        application->SetCustomCursorsEnabled(checked);
        gOptionCustomCursors = on;
        if (profile)
            profile->customCursors = on;
    }
}

void COptionsDialogBase::OnButtonClick(int buttonId)
{
    if (!Answers() || !application)
        return;
    application->PlaySoundById(SOUND_BUTTON);
    // Only starts the fade-out; the dialog stays until that has finished.
    if (buttonId == kOk)
        closing = 1;
    else if (buttonId == kCredits)
        OpenCredits(application);
}

// ---- the options dialog ----

CDialogOptions::CDialogOptions(const char* title, const char* section, GameApp* app)
    : COptionsDialogBase("CDialogOptions", kDialogOptions, kIds, title, section, app)
{
}

CDialogOptions* OpenOptions(GameApp* app)
{
    if (!app)
        return nullptr;
    auto* dialog = new CDialogOptions(DialogText(app, "options"), "options", app);
    dialog->ShowCentred(CGameDialog::kBigWidth, CGameDialog::kBigHeight);
    return dialog;
}

// ---- the in-game menu ----

CDialogGameMenu::CDialogGameMenu(const char* title, const char* section, GameApp* app, Widget* pausing)
    : COptionsDialogBase("CDialogGameMenu", kDialogGameMenu, kIds, title, section, app), pausing(pausing)
{
}

// Ok and credits come from the base, which places them by the _gm entries of this dialog's id
// table.
void CDialogGameMenu::MakeControls()
{
    COptionsDialogBase::MakeControls();
    AddButton(kHelp, "help_gm", "help");
    AddButton(kQuit, "quit_gm", "quit_game");
}

void CDialogGameMenu::OnAttach(WidgetManager* m)
{
    COptionsDialogBase::OnAttach(m);
    // Escape reaches the menu, not the stage below.
    if (m)
        m->GiveFocus(this);
}

void CDialogGameMenu::OnButtonClick(int buttonId)
{
    // Passed on before the checks and the sound below, since the base does both itself; otherwise
    // the click would play twice.
    if (buttonId == kOk || buttonId == kCredits) {
        COptionsDialogBase::OnButtonClick(buttonId);
        return;
    }
    if (!Answers() || !application)
        return;
    application->PlaySoundById(SOUND_BUTTON);
    if (buttonId == kHelp)
        application->FadeToScreen(kScreenHelp, -1, kHelpFromGameMenu);
    else if (buttonId == kQuit)
        (new CDialogQuit(application, this))->ShowCentred(kSmallWidth, kSmallHeight);
}

void CDialogGameMenu::OnChar(char ch)
{
    // 27 is the Escape character. Going through OnButtonClick gives it the same Answers check and
    // click sound as the button.
    if (ch == 27)
        OnButtonClick(kOk);
}

void CDialogGameMenu::OnFadedOut(int)
{
    ReleasePlayIfLast(application, pausing, dialogId);
    // The menu took the keys for its Escape: they go back to the screen it paused, or
    // Escape would no longer open the menu again.
    if (IsPlayScreen(application, pausing) && application->widgetManager)
        application->widgetManager->GiveFocus(pausing);
    // Comes last because the steps above still read the dialog's fields.
    RemoveSelf();
}

CDialogGameMenu* OpenGameMenu(GameApp* app, Widget* pausing)
{
    if (!app)
        return nullptr;
    // Uses the same section as the options dialog; the different entry names give the in-game
    // buttons their own places.
    auto* dialog = new CDialogGameMenu(DialogText(app, "game_m_tit"), "options", app, pausing);
    dialog->ShowCentred(CGameDialog::kBigWidth, CGameDialog::kBigHeight);
    return dialog;
}

}  // namespace Lumo
