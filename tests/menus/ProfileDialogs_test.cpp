// The profile dialogs over the generated set: the first start's name entry, the name
// rules, the races between the buttons and the fades, a taken name, and the player
// dialog's list, row clicks, deletion and "done".
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MenuHarness.h"
#include "game/app/GameApp.h"
#include "game/app/GameBindings.h"
#include "game/core/Profiles.h"
#include "game/menus/Confirmations.h"
#include "game/menus/MainMenu.h"
#include "game/menus/ProfileDialogs.h"
#include "widgets/ButtonWidget.h"
#include "widgets/EditWidget.h"
#include "widgets/ListWidget.h"

namespace LumoTest {
namespace {

using Lumo::CDialogName;
using Lumo::CDialogPlayer;
using Lumo::CGameDialog;

// Each test hands Run a list of steps: a condition polled once per update, and an action that runs
// when the condition first holds. Pointers and counters live in the test body and are captured by
// reference, so later steps see what earlier ones stored. An ASSERT inside an action leaves only
// that lambda, not the test.
class ProfileDialogs : public MenuHarness {
protected:
    // Returns null when the id is unknown or belongs to something other than a button. A button
    // that is found goes through EnsureClickable first, so the caller can click it straight away.
    static Lumo::ButtonWidget* Button(CGameDialog* dialog, int id)
    {
        auto* button = dynamic_cast<Lumo::ButtonWidget*>(dialog->FindControl(id));
        if (button)
            EnsureClickable(button);
        return button;
    }
    // The counter sits behind a shared pointer because std::function may be copied, and all the
    // copies must count down together. After(1) starts at 2: the look in the previous step's
    // update leaves 1, the next update's look reaches 0 and the step runs. A counter serves one
    // step only, since it stays expired afterwards.
    static std::function<bool()> After(int n)
    {
        // The first look comes in the update of the step before.
        auto left = std::make_shared<int>(n + 1);
        return [left] { return --*left <= 0; };
    }
    std::function<bool()> Held(int id)
    {
        return [this, id] { return app->FindDialog(id) != nullptr; };
    }
    // Letters go in one at a time through OnChar, so the field's own filter and length limit
    // apply. Assigning the text directly would bypass both. An empty string types nothing.
    static void Type(CDialogName* dialog, const std::string& text)
    {
        for (char ch : text)
            dialog->edit->OnChar(ch);
    }
    // Opens the name dialog directly, without the main menu or the player dialog. The default null
    // owner means that no player list stands behind it.
    CDialogName* OpenName(CDialogPlayer* owner = nullptr)
    {
        auto* dialog = new CDialogName("title", "body", app, owner);
        dialog->ShowCentred(CGameDialog::kSmallWidth, CGameDialog::kSmallHeight);
        return dialog;
    }
};

TEST_F(ProfileDialogs, FirstStartAsksForANameThatCannotBeDismissedEmpty)
{
    // With no profile file there is no player to load, which is what makes the main menu ask for a
    // name. Removing a file that does not exist is no error here.
    std::filesystem::remove("profile.dat");
    CDialogName* dialog = nullptr;
    ASSERT_TRUE(Run({
        GoTo(Lumo::kScreenMainMenu),
        {Held(Lumo::kDialogNameEntry),
         [&] {
             dialog = dynamic_cast<CDialogName*>(app->FindDialog(Lumo::kDialogNameEntry));
             ASSERT_NE(dialog, nullptr);
             Lumo::ButtonWidget* ok = Button(dialog, CDialogName::kOk);
             ASSERT_NE(ok, nullptr);
             EXPECT_EQ(ok->label, Lumo::DialogText(app, "ok"));
             EXPECT_EQ(ok->x - dialog->x, 116);
             EXPECT_EQ(ok->y - dialog->y, 155);
             EXPECT_FALSE(app->widgetManager->HasChild(dialog->FindControl(CDialogName::kCancel)));
             // Typing goes to the field from the start.
             EXPECT_EQ(app->widgetManager->focusWidget, dialog->edit);
         }},
        {After(60),
         [&] {
             // The field is still empty, so this click must neither start the closing nor play the
             // button sound. The same click after typing "Ann" does close the dialog, which shows
             // that the button itself was reachable.
             ClickCentre(Button(dialog, CDialogName::kOk));
             EXPECT_EQ(dialog->closing, 0);
             EXPECT_EQ(app->SoundCount(Lumo::SOUND_BUTTON), 0);
             // The levels are set before the profile is created, so it can pick them up. Both 0.25
             // and 0.75 are exact in binary, so turning them into the profile's floats loses
             // nothing.
             app->SetMusicLevel(0.25);
             app->SetSoundLevel(0.75);
             Type(dialog, "Ann");
             ClickCentre(Button(dialog, CDialogName::kOk));
             EXPECT_EQ(dialog->closing, 1);
         }},
        {After(52),
         [&] {
             EXPECT_EQ(app->FindDialog(Lumo::kDialogNameEntry), nullptr);
             ASSERT_NE(Lumo::gProfiles.current, nullptr);
             EXPECT_STREQ(Lumo::gProfiles.current->name, "Ann");
             // The levels in effect, not the defaults of a new profile.
             EXPECT_FLOAT_EQ(Lumo::gProfiles.current->musicVolume, 0.25f);
             EXPECT_FLOAT_EQ(Lumo::gProfiles.current->soundVolume, 0.75f);
             // Written at once, not only at the end of the program.
             EXPECT_EQ(PlayersOnDisk(), std::vector<std::string>{"Ann"});
             // The menu was already showing when the name was given, so its welcome line has to be
             // rebuilt by the creation of the profile.
             auto* menu = dynamic_cast<Lumo::CMainMenu*>(app->screens[Lumo::kScreenMainMenu]);
             ASSERT_NE(menu, nullptr);
             EXPECT_NE(std::string(menu->welcomeLine).find("Ann"), std::string::npos);
         }},
    }));
}

TEST_F(ProfileDialogs, TheFieldTakesTenCharactersAndRefusesTheListedOnes)
{
    struct Case {
        std::string typed;
        std::string kept;
    };
    // A refused character is dropped and typing goes on: "A#n.n" keeps the letters on both sides.
    // The limit cuts the eleventh letter of "abcdefghijk", while "O'Neil_ 1!" is exactly ten
    // characters long and fits whole.
    const Case cases[] = {
        {"A.B", "AB"},
        {"A#n.n", "Ann"},
        {"abcdefghijk", "abcdefghij"},
        {"#$%&()*+-.:@^", ""},
        {"Zo\xEB", "Zo\xEB"},  // a letter of the 8-bit code page
        {"a\tb\x7F", "ab"},    // control characters
        {"x\x81y\x9D", "xy"},  // bytes the code page does not use
        {"O'Neil_ 1!", "O'Neil_ 1!"},
    };
    // A current player exists from the start, so no first-start name entry gets in the way of the
    // dialogs opened here.
    WritePlayers({"Bob"}, "Bob");
    ASSERT_TRUE(Run({{Showing(Lumo::kScreenLoading), [&] {
                          for (const Case& c : cases) {
                              SCOPED_TRACE(c.typed);
                              // Every case types into a new dialog, so letters kept by an earlier
                              // case do not count towards the ten. Earlier dialogs are not closed,
                              // hence the use of the returned pointer rather than a search by id.
                              CDialogName* dialog = OpenName();
                              Type(dialog, c.typed);
                              EXPECT_EQ(dialog->edit->text, c.kept);
                          }
                      }}}));
}

TEST_F(ProfileDialogs, CancelWinsOverTheFadesAndTheNameIsTheOnePressed)
{
    struct Case {
        const char* what;
        int waitBefore;           // updates before the first click
        std::vector<int> clicks;  // button ids, one per update
        std::string typedAfter;   // typed after the clicks
        bool created;
    };
    const Case cases[] = {
        {"cancel while fading in", 10, {CDialogName::kCancel}, "", false},
        {"done, then cancel while fading out", 60, {CDialogName::kOk, CDialogName::kCancel}, "", false},
        {"done, then typing while fading out", 60, {CDialogName::kOk}, "xyz", true},
        {"done while fading in", 3, {CDialogName::kOk}, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case's app goes before the new players file is written, so nothing it does
        // while shutting down can overwrite that file. Each case then starts with Bob alone, and a
        // "Dee" created earlier cannot be found.
        delete app;
        app = nullptr;
        WritePlayers({"Bob"}, "Bob");
        CDialogName* dialog = nullptr;
        size_t clicked = 0;
        ASSERT_TRUE(Run({
            {Showing(Lumo::kScreenLoading),
             [&] {
                 dialog = OpenName();
                 Type(dialog, "Dee");
             }},
            {After(c.waitBefore), [] {}},
            {[&] {
                 // The click is made inside the condition, which is what spaces the clicks one
                 // update apart. With done and cancel, the first look presses done and returns
                 // false as 1 is not 2; the next presses cancel and returns true. The list must
                 // hold at least one id, because it is indexed before its size is compared.
                 ClickCentre(Button(dialog, c.clicks[clicked]));
                 return ++clicked == c.clicks.size();
             },
             [&] {
                 // Once a button has been accepted the field takes no more letters, so "xyz" must
                 // leave "Dee" as it was. The closing is under way in every case, whichever button
                 // started it.
                 Type(dialog, c.typedAfter);
                 EXPECT_EQ(dialog->edit->text, "Dee");
                 EXPECT_NE(dialog->closing, 0);
             }},
            {After(1),
             [&] {
                 // The closing fade starts from the alpha reached.
                 EXPECT_LT(dialog->dialogAlpha, 255);
             }},
            {[&] { return app->FindDialog(Lumo::kDialogNameEntry) == nullptr; },
             [&] {
                 Lumo::ProfileRecord* found = nullptr;
                 // The profile is looked for only after the dialog has gone, so a cancel during
                 // the closing fade still has its effect. "Deexyz" would turn up if the name were
                 // read from the field at the end of the fade with late letters let in.
                 EXPECT_EQ(Lumo::FindProfile("Dee", found), c.created);
                 EXPECT_FALSE(Lumo::FindProfile("Deexyz", found));
             }},
        }));
    }
}

TEST_F(ProfileDialogs, ATakenNameIsExplainedAndStaysInTheField)
{
    WritePlayers({"Ann", "Bob"}, "Bob");
    CDialogName* dialog = nullptr;
    ASSERT_TRUE(Run({
        {Showing(Lumo::kScreenLoading),
         [&] {
             dialog = OpenName();
             Type(dialog, "Ann");
         }},
        {After(51),
         [&] {
             // Enter acts as the first button.
             std::string text = dialog->edit->text;
             // Submitting the field must take the same path as a click on the first button. The
             // explanation opens on top, while the name dialog stays held with its closing not
             // begun, so the player can correct the name.
             dialog->OnEditSubmit(CDialogName::kEdit, text);
             EXPECT_NE(dynamic_cast<Lumo::CDialogUniqName*>(app->FindDialog(Lumo::kDialogUniqName)), nullptr);
             EXPECT_EQ(app->FindDialog(Lumo::kDialogNameEntry), dialog);
             EXPECT_EQ(dialog->closing, 0);
         }},
        {After(51), [&] { ClickCentre(Button(static_cast<CGameDialog*>(app->FindDialog(1)), 0)); }},
        {[&] { return app->FindDialog(Lumo::kDialogUniqName) == nullptr; },
         [&] {
             EXPECT_EQ(dialog->edit->text, "Ann");
             // Still the two records written at the start: the refused name neither added a second
             // Ann nor replaced the first.
             EXPECT_EQ(Lumo::gProfiles.records.size(), 2u);
         }},
        // The field has the keyboard again.
        {After(2), [&] { EXPECT_EQ(app->widgetManager->focusWidget, dialog->edit); }},
    }));
}

TEST_F(ProfileDialogs, PlayerDialogListsSelectsDeletesAndLeavesOnlyWithAPlayer)
{
    WritePlayers({"Ann", "Bob", "Cy"}, "Bob");
    CDialogPlayer* players = nullptr;
    ASSERT_TRUE(Run({
        GoTo(Lumo::kScreenMainMenu),
        {Showing(Lumo::kScreenMainMenu),
         [&] {
             auto* menu = dynamic_cast<Lumo::CMainMenu*>(app->screens[Lumo::kScreenMainMenu]);
             ASSERT_NE(menu, nullptr);
             // The dialog is opened through the menu's own button rather than constructed here, so
             // the route from the menu is tested as well.
             Lumo::ButtonWidget* player = menu->buttons[Lumo::CMainMenu::kPlayer];
             EnsureClickable(player);
             ClickCentre(player);
             players = dynamic_cast<CDialogPlayer*>(app->FindDialog(Lumo::kDialogPlayers));
             ASSERT_NE(players, nullptr);
             EXPECT_EQ(players->list->rows, (std::vector<std::string>{"Ann", "Bob", "Cy"}));
             // Rows count from 0 and Bob, the current player, is second in the list, so row 1 is
             // selected on opening.
             EXPECT_EQ(players->list->selectedRow, 1);
         }},
        {After(51),
         [&] {
             // A row click makes its player current at once.
             players->OnListClick(CDialogPlayer::kList, 2, 1);
             EXPECT_STREQ(Lumo::gProfiles.current->name, "Cy");
             EXPECT_EQ(players->list->selectedRow, 2);
             // Row 7 lies past the three rows. Such a click must be ignored, leaving Cy current.
             players->OnListClick(CDialogPlayer::kList, 7, 1);
             EXPECT_STREQ(Lumo::gProfiles.current->name, "Cy");
             ClickCentre(Button(players, CDialogPlayer::kDelete));
         }},
        {After(51), [&] { ClickCentre(Button(static_cast<CGameDialog*>(app->FindDialog(2)), 0)); }},
        {[&] { return app->FindDialog(Lumo::kDialogConfirm) == nullptr; },
         [&] {
             EXPECT_EQ(players->list->rows, (std::vector<std::string>{"Ann", "Bob"}));
             // Cy was the current player, so the deletion has to choose another. Bob takes over,
             // and the selection follows him to row 1 of the shortened list.
             EXPECT_STREQ(Lumo::gProfiles.current->name, "Bob");
             EXPECT_EQ(players->list->selectedRow, 1);
             EXPECT_EQ(PlayersOnDisk(), (std::vector<std::string>{"Ann", "Bob"}));
             // Without any player, "done" asks for a name and the dialog stays.
             Lumo::DeleteProfile("Ann");
             // These deletions bypass the dialog, so its list knows nothing of them until
             // RefreshList is called.
             Lumo::DeleteProfile("Bob");
             players->RefreshList();
             ClickCentre(Button(players, CDialogPlayer::kDone));
             EXPECT_EQ(players->closing, 0);
             EXPECT_NE(dynamic_cast<CDialogName*>(app->FindDialog(Lumo::kDialogNameEntry)), nullptr);
             // "delete" with nobody left does nothing.
             ClickCentre(Button(players, CDialogPlayer::kDelete));
             EXPECT_EQ(app->FindDialog(Lumo::kDialogConfirm), nullptr);
         }},
        {After(51),
         [&] {
             auto* name = static_cast<CDialogName*>(app->FindDialog(Lumo::kDialogNameEntry));
             Type(name, "Eve");
             ClickCentre(Button(name, CDialogName::kOk));
         }},
        {[&] { return app->FindDialog(Lumo::kDialogNameEntry) == nullptr; },
         [&] {
             // The test does not call RefreshList here: finishing the name entry must itself bring
             // Eve into the list and select her on row 0.
             EXPECT_EQ(players->list->rows, std::vector<std::string>{"Eve"});
             EXPECT_EQ(players->list->selectedRow, 0);
             Lumo::gProfiles.current->musicVolume = 0.3f;
             ClickCentre(Button(players, CDialogPlayer::kDone));
             EXPECT_EQ(players->closing, 1);
             // Closing with "done" applies the current player's volume to the app. The expected
             // value is the float 0.3f widened to double, about 0.300000012; the double 0.3
             // differs from it by far more than this comparison allows.
             EXPECT_DOUBLE_EQ(app->GetMusicLevel(), 0.3f);
             auto* menu = dynamic_cast<Lumo::CMainMenu*>(app->screens[Lumo::kScreenMainMenu]);
             EXPECT_NE(std::string(menu->welcomeLine).find("Eve"), std::string::npos);
         }},
        {[&] { return app->FindDialog(Lumo::kDialogPlayers) == nullptr; }, [] {}},
    }));
}

}  // namespace
}  // namespace LumoTest
