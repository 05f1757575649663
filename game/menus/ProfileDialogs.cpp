/*
 * Lets the player choose, create and delete profiles through two dialogs that work on the shared
 * gProfiles. CDialogPlayer lists the records, makes a clicked row current at once, and on done
 * applies that profile's volumes. CDialogName filters the typed characters, looks for a duplicate
 * when ok is pressed, and creates the profile only after its closing fade, in OnFadedOut. It then
 * refreshes the list of the dialog that opened it, or the main menu's welcome when there was none.
 * Setting `closing` starts the fade in both; in the name dialog 1 means create and 2 means cancel.
 */
#include "game/menus/ProfileDialogs.h"

#include <cstring>

#include "core/Debug.h"
#include "game/app/BaseMenu.h"
#include "game/app/GameApp.h"
#include "game/app/GameBindings.h"
#include "game/core/ImageBank.h"
#include "game/core/Profiles.h"
#include "game/menus/Confirmations.h"
#include "game/menus/MainMenu.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "widgets/ButtonWidget.h"
#include "widgets/EditWidget.h"
#include "widgets/ListWidget.h"
#include "widgets/ScrollbarWidget.h"
#include "widgets/ScrollbuttonWidget.h"
#include "widgets/WidgetManager.h"

namespace Lumo {

namespace {

constexpr int kListColours[6][3] = {{0, 0, 0}, {255, 0, 0}, {0, 0, 0}, {0, 0, 255}, {128, 128, 128}, {190, 0, 80}};
constexpr int kScrollbarWidth = 36;
// The edit field stands this far inside the left edge of its frame.
constexpr int kFieldInset = 10;
constexpr int kNameButtonY = 155;
// The single "ok" of a first start stands in the middle.
constexpr int kLoneButtonShift = 76;

void ShowNameDialog(GameApp* app, CDialogPlayer* owner)
{
    auto* dialog = new CDialogName(DialogText(app, "create_pl_tit"), DialogText(app, "enter_name"), app, owner);
    dialog->ShowCentred(CGameDialog::kSmallWidth, CGameDialog::kSmallHeight);
}

void RefreshMainMenuWelcome(GameApp* app)
{
    // The cast gives null for an empty screen slot as well as for a screen of another type, so
    // nothing happens when there is no main menu to refresh.
    if (auto* menu = app ? dynamic_cast<CMainMenu*>(app->screens[kScreenMainMenu]) : nullptr)
        menu->RefreshWelcome();
}

}  // namespace

// ---- the player dialog ----

CDialogPlayer::CDialogPlayer(const char* title, const char* section, GameApp* app)
    : CGameDialog("CDialogPlayer", kDialogPlayers, 1, app, "back_menu", title, "", Rect(24, 80, 24, 20), 10)
{
    // The bank is made even without an application, because the destructor uses it unchecked. This
    // dialog owns it, and the pictures found in it are borrowed: they must not be used after
    // UnloadAll.
    ownBank = new CEngineImageBase(app ? app->catalogue : nullptr, app);
    ownBank->LoadSection(section ? section : "");
    backSel = ownBank->FindImage("back_sel");
    ownBank->GetRect(backSelRect, "back_sel");
    buttonTintValue = 255;
}

CDialogPlayer::~CDialogPlayer()
{
    // The controls may draw the bank's images: they go first.
    for (Companion& companion : companions) {
        // A control still attached is taken out of its parent first, or the parent would keep a
        // pointer to a deleted widget.
        if (companion.widget->parent)
            companion.widget->parent->RemoveChild(companion.widget);
        delete companion.widget;
    }
    // Emptied so that the base destructor, which runs after this one, finds no deleted widgets in
    // the list.
    companions.clear();
    ownBank->UnloadAll();
    delete ownBank;
}

void CDialogPlayer::MakeControls()
{
    list = new ListWidget(kList, FONT_GENERAL, ownBank->FindImage("sel_a"), ownBank->FindImage("sel_n"), this);
    list->drawFrame = false;
    list->tintImages = true;
    list->SetColorTableRGB(kListColours, 6);
    // The row pictures give the rows their height when they are taller than the font.
    if (MemoryImage* row = ownBank->FindImage("sel_n"); row && row->height > list->RowHeight())
        list->rowHeight = row->height;
    scrollbar = new ScrollbarWidget(kScroll, ownBank->FindImage("up"), ownBank->FindImage("down"), list);
    // The list and its scrollbar point at each other; both links are in place before RefreshList
    // adds the first rows.
    list->scrollbar = scrollbar;
    scrollbar->SetAutoHide(true);
    RefreshList();

    Rect listRect;
    ownBank->GetRect(listRect, "pl_list");
    AddCompanion(list, Rect(), true);
    AddCompanion(scrollbar, Rect(), true);
    list->Resize(listRect.x, listRect.y, listRect.width, listRect.height);
    scrollbar->LayoutScrollbar(listRect.x + listRect.width, listRect.y, kScrollbarWidth, listRect.height);

    struct Named {
        int id;
        const char* name;
    };
    // The control id is also the index into `buttons`, so kDone, kDelete and kCreate must stay 0,
    // 1 and 2 to fit its three places.
    for (const Named& entry : {Named{kDone, "done"}, Named{kDelete, "delete"}}) {
        auto* button = new ButtonWidget(entry.id, this);
        button->buttonImage = CommonImage("btn_small");
        button->tintImages = true;
        button->frameless = true;
        button->SetHandCursor(true);
        Rect rect;
        LayoutButtonFrom(ownBank, application, button, rect, entry.name, FONT_GENERAL, entry.name);
        buttons[entry.id] = button;
        AddCompanion(button, Rect(), true);
    }
    auto* create = new ButtonWidget(kCreate, this);
    create->frameless = true;
    create->drawsNothing = false;
    create->SetColor(0, Color(255, 255, 255, 215));
    create->SetColor(1, Color(255, 255, 255));
    create->SetColor(2, Color(245, 245, 245));
    create->SetHandCursor(true);
    Rect rect;
    LayoutButtonFrom(ownBank, application, create, rect, "create_pl", FONT_GENERAL, "create_pl");
    buttons[kCreate] = create;
    AddCompanion(create, Rect(), true);
}

void CDialogPlayer::OnAttach(WidgetManager* m)
{
    CGameDialog::OnAttach(m);
    if (list)
        DebugPrintf("dialog %s rows from %d %d, %d high\n", kind, list->x + 4, list->y + 4, list->RowHeight());
}

// Rebuilds the rows from gProfiles and finds the current one by comparing names. Without a current
// profile, or when no name matches, SelectRow gets -1. CDialogName calls this too after its fade,
// so the rows follow a newly created profile.
void CDialogPlayer::RefreshList()
{
    if (!list)
        return;
    list->ClearRows();
    int current = -1;
    for (const auto& record : gProfiles.records) {
        const int row = list->AddRow(record->name, false);
        if (gProfiles.current && std::strcmp(record->name, gProfiles.current->name) == 0)
            current = row;
    }
    list->SelectRow(current);
    Invalidate();
}

void CDialogPlayer::OnListClick(int id, int row, int)
{
    if (id != kList || !list || row < 0 || row >= list->RowCount())
        return;
    list->SelectRow(row);
    // The row text is cut to kProfileNameSize - 1 characters, the longest name that fits a buffer
    // of kProfileNameSize with its closing zero.
    SelectProfile(list->GetRow(row).substr(0, kProfileNameSize - 1));
    DebugPrintf("profiles: %s is current\n", gProfiles.current ? gProfiles.current->name : "nobody");
}

void CDialogPlayer::OnButtonClick(int buttonId)
{
    if (!Answers() || !application)
        return;
    application->PlaySoundById(SOUND_BUTTON);
    switch (buttonId) {
    case kDone:
        if (gProfiles.records.empty() || !gProfiles.current) {
            // The dialog is never left without a player.
            ShowNameDialog(application, this);
            return;
        }
        // Only this path closes the dialog, and it is reached only with a current profile, which
        // the lines below read without another check. The volumes stored in that profile now
        // become the application's.
        closing = 1;
        RefreshMainMenuWelcome(application);
        application->SetMusicLevel(gProfiles.current->musicVolume);
        application->SetSoundLevel(gProfiles.current->soundVolume);
        break;
    case kDelete:
        if (gProfiles.records.empty())
            return;
        (new CDialogDelete(application, this))->ShowCentred(kSmallWidth, kSmallHeight);
        break;
    case kCreate: ShowNameDialog(application, this); break;
    default: break;
    }
}

// Passes the fade on to the parts that carry their own tint: the list's rows and the two scroll
// arrows. Either arrow may be missing.
void CDialogPlayer::ApplyAlpha(int alpha)
{
    CGameDialog::ApplyAlpha(alpha);
    if (list)
        list->tintColor = Color(255, 255, 255, alpha);
    if (scrollbar)
        for (ScrollbuttonWidget* arrow : {scrollbar->upButton, scrollbar->downButton})
            if (arrow) {
                arrow->tintArrow = true;
                arrow->arrowTint = Color(255, 255, 255, alpha);
            }
}

void CDialogPlayer::Update()
{
    // The rows are tinted only while the dialog fades.
    if (list)
        list->tintImages = closing != 0 || dialogAlpha < 255;
    CGameDialog::Update();
}

void CDialogPlayer::Draw(Graphics* g)
{
    CGameDialog::Draw(g);
    if (!backSel)
        return;
    g->SetTintImages(true);
    g->SetColor(Color(255, 255, 255, dialogAlpha));
    g->DrawImage(backSel, backSelRect.x, backSelRect.y);
    // Tinting is switched off again so that whatever is drawn next with the same Graphics does not
    // inherit this dialog's alpha.
    g->SetTintImages(false);
}

// ---- the name entry ----

CDialogName::CDialogName(const char* title, const char* body, GameApp* app, CDialogPlayer* owner)
    : CGameDialog("CDialogName", kDialogNameEntry, kDialogNameEntry, app, "dlg", title, body, Rect(24, 40, 24, 20), 3),
      owner(owner),
      profilesExist(!gProfiles.records.empty())
{
    nameField = CommonImage("name_field");
    CommonRect(nameFieldRect, "name_field");
}

void CDialogName::MakeControls()
{
    // With profiles the first button stands at 40, leaving room for cancel at 220. On a first
    // start it moves to 40 + 76 = 116 and stands alone.
    const int firstX = profilesExist ? 40 : 40 + kLoneButtonShift;
    buttons[kOk] = MakeSmallButton(kOk, profilesExist ? "done" : "ok", Rect(firstX, kNameButtonY, 0, 0));
    buttons[kCancel] = MakeSmallButton(kCancel, "cancel", Rect(220, kNameButtonY, 0, 0));
    // back() means the cancel button made just above, so this line must stay ahead of any further
    // companion. On a first start cancel is left unattached: there is no earlier player to fall
    // back on.
    companions.back().attached = profilesExist;
    edit = new EditWidget(kEdit, this);
    if (FONT_GENERAL)
        edit->SetFont(FONT_GENERAL);
    edit->maxChars = kMaxNameChars;
    AddCompanion(edit, Rect(nameFieldRect.x + kFieldInset, nameFieldRect.y, nameFieldRect.width, nameFieldRect.height));
}

void CDialogName::OnAttach(WidgetManager* m)
{
    CGameDialog::OnAttach(m);
    if (edit)
        m->GiveFocus(edit);
}

// Shared by AcceptChar and AcceptText, so single keys and whole texts obey the same rule.
bool CDialogName::IsRefused(char ch)
{
    // The unsigned value matters: where char is signed, a letter such as 0xE9 would be -23, fall
    // below 0x20 and be refused as a control character.
    const auto c = static_cast<unsigned char>(ch);
    // strchr also matches the terminating zero of its string, hence the extra test. A zero
    // character is still refused, by the range check below.
    if (std::strchr("#$%&()*+-.:@^", ch) && ch != '\0')
        return true;
    // Control characters, and the bytes the 8-bit code page of the names leaves unused.
    return c < 0x20 || c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

bool CDialogName::AcceptChar(int, char ch) { return closing == 0 && !IsRefused(ch); }

// Once the closing fade has begun the field takes nothing more: the name checked at
// the press is the one created.
bool CDialogName::AcceptKey(int, int) { return closing == 0; }

// One refused character rejects the whole text rather than being dropped from it; an empty text
// passes.
bool CDialogName::AcceptText(int, std::string& text)
{
    if (closing != 0)
        return false;
    for (char ch : text)
        if (IsRefused(ch))
            return false;
    return true;
}

// Submitting from the field takes the same path as a press on ok, so the duplicate check and the
// sound are the same for both.
void CDialogName::OnEditSubmit(int, std::string& text)
{
    if (!text.empty())
        OnButtonClick(kOk);
}

void CDialogName::OnButtonClick(int buttonId)
{
    if (!application || !edit)
        return;
    // An empty field makes ok do nothing, not even play the sound.
    if (buttonId == kOk && edit->text.empty())
        return;
    application->PlaySoundById(SOUND_BUTTON);
    if (buttonId == kOk) {
        ProfileRecord* taken = nullptr;
        // A name already in use opens the note and leaves `closing` at 0, so the entry stays up
        // with its text and can be corrected.
        if (FindProfile(edit->text, taken)) {
            (new CDialogUniqName(application))->ShowCentred(kSmallWidth, kSmallHeight);
            return;
        }
        acceptedName = edit->text;
        closing = 1;
    } else if (buttonId == kCancel) {
        closing = 2;
    }
}

void CDialogName::Update()
{
    // Compared with the last reported text, so that a line is written per change and not per
    // update.
    if (edit && edit->text != reportedText) {
        reportedText = edit->text;
        DebugPrintf("dialog %s field: %s\n", kind, reportedText.c_str());
    }
    CGameDialog::Update();
    // Typing always goes to the field, unless the name-taken note stands above it.
    if (closing == 0 && dialogAlpha == 255 && edit && manager && application &&
        !application->FindDialog(kDialogUniqName) && manager->focusWidget != edit)
        manager->GiveFocus(edit);
}

void CDialogName::ApplyAlpha(int alpha)
{
    CGameDialog::ApplyAlpha(alpha);
    if (edit)
        edit->SetColor(2, Color(255, 255, 255, alpha));
}

void CDialogName::Draw(Graphics* g)
{
    CGameDialog::Draw(g);
    if (!nameField)
        return;
    g->SetTintImages(true);
    g->SetColor(Color(255, 255, 255, dialogAlpha));
    g->DrawImage(nameField, nameFieldRect.x, nameFieldRect.y);
    g->SetTintImages(false);
}

// Finishes what the button press decided: state 1 creates the profile from acceptedName, while a
// cancelled entry goes straight to RemoveSelf. The removal comes last because the code before it
// still uses the dialog's members.
void CDialogName::OnFadedOut(int state)
{
    if (state == 1 && !acceptedName.empty()) {
        char name[kProfileNameSize] = {};
        // The buffer starts zeroed and at most its size less one is copied, so the name is always
        // terminated, even when it had to be cut.
        std::strncpy(name, acceptedName.c_str(), sizeof name - 1);
        if (CreateProfile(name) && gProfiles.current) {
            ProfileRecord& profile = *gProfiles.current;
            // A new profile starts with the settings in force now: the screen mode and, when there
            // is an application, its two volume levels.
            profile.fullScreen = gOptionFullScreen;
            if (application) {
                profile.musicVolume = static_cast<float>(application->GetMusicLevel());
                profile.soundVolume = static_cast<float>(application->GetSoundLevel());
            }
            // A crash after this point must not lose the new player.
            SaveProfiles();
            DebugPrintf("profiles: created %s\n", profile.name);
        } else {
            DebugPrintf("profiles: %s was not created\n", name);
        }
        // `owner` is a plain pointer kept since the constructor, so the player dialog must outlive
        // this one's fade.
        if (owner)
            owner->RefreshList();
        else
            RefreshMainMenuWelcome(application);
    }
    RemoveSelf();
}

}  // namespace Lumo
