// The options dialog and the in-game menu over the generated set: where their controls
// stand under which ids, what the sliders and boxes write and when, the full-screen box
// following the real mode, the menu's roads and whom it releases; the credits above them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MenuHarness.h"
#include "PlayRelease.h"
#include "game/app/GameApp.h"
#include "game/app/GameBindings.h"
#include "game/core/ImageBank.h"
#include "game/core/Profiles.h"
#include "game/menus/Confirmations.h"
#include "game/menus/CreditsDialog.h"
#include "game/menus/OptionsDialogs.h"
#include "game/menus/ProfileDialogs.h"
#include "game/menus/TrophyDialog.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "widgets/ButtonWidget.h"
#include "widgets/Checkbox.h"
#include "widgets/Slider.h"

namespace LumoTest {
namespace {

using Lumo::CGameDialog;
using Lumo::COptionsDialogBase;

// Shared by the two suites below, which differ in name only. It records releases and lends the
// tests a stage that can stand in either play slot.
class OptionsFixture : public MenuHarness {
protected:
    void SetUp() override
    {
        MenuHarness::SetUp();
        ReleaseRecorder::Install();
    }
    void TearDown() override
    {
        // The recorder goes first, so nothing that closes during the base teardown is written to
        // it.
        ReleaseRecorder::Remove();
        if (app) {
            // The stand-in stage is the test's.
            app->screens[Lumo::kScreenStage] = nullptr;
            // One test puts the stage in the bonus slot instead, so both slots have to be emptied.
            app->screens[Lumo::kScreenBonus] = nullptr;
        }
        MenuHarness::TearDown();
    }
    // A step ready after `n` more updates.
    static std::function<bool()> After(int n)
    {
        // Copies of the predicate share this count, so copying a step into the list does not start
        // it afresh. After(1) starts at 2 and is true at the second call.
        auto left = std::make_shared<int>(n + 1);
        return [left] { return --*left <= 0; };
    }
    // Null when the id is unknown or belongs to something that is not a button. A button found is
    // made ready for a click before it is returned, so callers can click it directly.
    static Lumo::ButtonWidget* Button(CGameDialog* dialog, int id)
    {
        auto* button = dynamic_cast<Lumo::ButtonWidget*>(dialog->FindControl(id));
        if (button)
            EnsureClickable(button);
        return button;
    }
    // Drags the slider's thumb past its left end, as a player would.
    void DragToLeftEnd(Lumo::Slider* slider)
    {
        // Mouse events take window coordinates, while the thumb's position is relative to the
        // slider, so the slider's root position has to be added.
        const Lumo::WidgetContainer::Position root = slider->GetRootPosition();
        // Four pixels in from the thumb's left edge and halfway down, so that the press takes hold
        // of the thumb and not of the bare track.
        const int x = root.x + slider->ThumbX() + 4;
        const int y = root.y + slider->height / 2;
        app->widgetManager->HandleMouseDown(x, y, 1);
        // 400 pixels to the left is meant to overshoot; the slider has to stop at its end, and the
        // caller expects exactly 0.
        app->widgetManager->HandleMouseDrag(x - 400, y);
        app->widgetManager->HandleMouseUp(x - 400, y, 1);
    }
    // The current profile has to exist before a test checks what the sliders and boxes write into
    // it.
    void LoadAnn()
    {
        WriteProfileFile("Ann", AdventureProfile{});
        Lumo::LoadProfiles("profile.dat");
        ASSERT_NE(Lumo::gProfiles.current, nullptr);
    }
    StandInLevel stage;
};

// Empty on purpose: the class gives its tests their suite name.
class OptionsDialogs : public OptionsFixture {};
class CreditsDialog : public OptionsFixture {};

// Opens both dialogs in turn and compares ids, starting values and places with the table and with
// the dialog's own image bank, so a moved entry in the bank moves the expectation with it.
TEST_F(OptionsDialogs, EachDialogPlacesItsControlsUnderItsOwnIds)
{
    struct Case {
        const char* what;
        std::function<COptionsDialogBase*(Lumo::GameApp*)> open;
        int music, sound, fullScreen, cursor;
        std::vector<std::pair<int, const char*>> buttons;  // id, bank entry
    };
    // Buttons take the first ids, then come the full-screen box, music, sound and the cursor box.
    // Options has two buttons, so these are 2, 3, 4 and 5; the in-game menu has four, which shifts
    // them to 4, 5, 6 and 7.
    const Case cases[] = {
        {"options", [](auto* a) { return Lumo::OpenOptions(a); }, 3, 4, 2, 5, {{0, "ok"}, {1, "credits"}}},
        {"in-game menu",
         [this](auto* a) { return Lumo::OpenGameMenu(a, &stage); },
         5,
         6,
         4,
         7,
         {{0, "ok_gm"}, {1, "credits_gm"}, {2, "help_gm"}, {3, "quit_gm"}}},
    };
    std::vector<Step> steps;
    for (const Case& c : cases)
        steps.push_back({Showing(Lumo::kScreenLoading), [&, c] {
                             SCOPED_TRACE(c.what);
                             // Two different levels, so that swapped sliders would show. Both are
                             // exact in binary and come back unchanged.
                             app->SetMusicLevel(0.25);
                             app->SetSoundLevel(0.75);
                             COptionsDialogBase* dialog = c.open(app);
                             ASSERT_NE(dialog, nullptr);
                             EXPECT_EQ(app->FindDialog(dialog->dialogId), dialog);
                             EXPECT_EQ(dialog->width, CGameDialog::kBigWidth);
                             ASSERT_NE(dialog->musicSlider, nullptr);
                             EXPECT_EQ(dialog->musicSlider->id, c.music);
                             EXPECT_EQ(dialog->soundSlider->id, c.sound);
                             EXPECT_DOUBLE_EQ(dialog->musicSlider->value, 0.25);
                             EXPECT_DOUBLE_EQ(dialog->soundSlider->value, 0.75);
                             // One rectangle is reused for every entry; each GetRect must come
                             // right before the checks that read it.
                             Lumo::Rect place;
                             dialog->ownBank->GetRect(place, "music_sl");
                             EXPECT_EQ(dialog->musicSlider->x, place.x);
                             EXPECT_EQ(dialog->musicSlider->y, place.y);
                             ASSERT_NE(dialog->fullScreenBox, nullptr);
                             EXPECT_EQ(dialog->fullScreenBox->id, c.fullScreen);
                             EXPECT_EQ(dialog->cursorBox->id, c.cursor);
                             const Lumo::MemoryImage* sheet = dialog->ownBank->FindImage("check_box");
                             ASSERT_NE(sheet, nullptr);
                             dialog->ownBank->GetRect(place, "custom_chk");
                             EXPECT_EQ(dialog->cursorBox->x, place.x);
                             // The sheet is two boxes wide, so a box takes half of its width.
                             EXPECT_EQ(dialog->cursorBox->width, sheet->width / 2);
                             for (const auto& [id, entry] : c.buttons) {
                                 const Lumo::Widget* button = dialog->FindControl(id);
                                 ASSERT_NE(button, nullptr) << entry;
                                 dialog->ownBank->GetRect(place, entry);
                                 EXPECT_EQ(button->x, place.x) << entry;
                                 EXPECT_EQ(button->y, place.y) << entry;
                             }
                             // The first id after the buttons, 2 or 4, is the one the full-screen
                             // box carries, yet FindControl must not find it: the boxes are
                             // reached through their own pointers.
                             EXPECT_EQ(dialog->FindControl(static_cast<int>(c.buttons.size())), nullptr);
                             // Closed at once, so the second dialog does not open above the first.
                             app->CloseDialog(dialog->dialogId);
                         }});
    ASSERT_TRUE(Run(steps));
}

// Three stages of one dialog: still fading in, fully shown, and opened again. Settings are checked
// in the app, the globals and the profile, since one action has to reach all of them.
TEST_F(OptionsDialogs, SlidersAndBoxesActAtOnceWhileButtonsWaitForTheFullDialog)
{
    COptionsDialogBase* dialog = nullptr;
    uint8_t cursorsBefore = 0;
    double soundBefore = 0;
    ASSERT_TRUE(Run({
        {Showing(Lumo::kScreenLoading),
         [&] {
             LoadAnn();
             dialog = Lumo::OpenOptions(app);
             cursorsBefore = Lumo::gOptionCustomCursors;
             soundBefore = app->GetSoundLevel();
             // Puts profile and global in step first, so that one click must bring both to the
             // same new value.
             Lumo::gProfiles.current->customCursors = cursorsBefore;
         }},
        {After(10),
         [&] {
             // Guards the test itself: the checks below mean nothing unless the dialog is still
             // fading in.
             ASSERT_LT(dialog->dialogAlpha, 255);
             DragToLeftEnd(dialog->musicSlider);
             EXPECT_EQ(app->GetMusicLevel(), 0.0);
             EXPECT_EQ(Lumo::gProfiles.current->musicVolume, 0.0f);
             EXPECT_EQ(app->GetSoundLevel(), soundBefore) << "the other slider untouched";
             ClickCentre(dialog->cursorBox);
             // Any value other than 0 counts as on, so the flip of it is 0.
             const uint8_t flipped = cursorsBefore ? 0 : 1;
             EXPECT_EQ(Lumo::gOptionCustomCursors, flipped);
             EXPECT_EQ(Lumo::gProfiles.current->customCursors, flipped);
             EXPECT_EQ(app->customCursors, flipped != 0);
             // One sound, from the cursor box; the drag made none. The count must still be 1 after
             // the refused button below.
             EXPECT_EQ(app->SoundCount(Lumo::SOUND_BUTTON), 1);
             // A button before the dialog is fully shown does nothing.
             ClickCentre(Button(dialog, COptionsDialogBase::kOk));
             EXPECT_EQ(dialog->closing, 0);
             EXPECT_EQ(app->SoundCount(Lumo::SOUND_BUTTON), 1);
         }},
        {[&] { return dialog->dialogAlpha == 255; },
         [&] {
             ClickCentre(Button(dialog, COptionsDialogBase::kOk));
             EXPECT_EQ(dialog->closing, 1);
         }},
        {[&] { return app->FindDialog(Lumo::kDialogOptions) == nullptr; },
         [&] {
             // No cancel: what was set stays, and the reopened dialog shows it.
             EXPECT_EQ(app->GetMusicLevel(), 0.0);
             // The earlier dialog is gone by now, so the pointer is set anew before it is read.
             dialog = Lumo::OpenOptions(app);
             EXPECT_EQ(dialog->musicSlider->value, 0.0);
         }},
    }));
}

// The box and the global option mirror the window's mode at each update, while the profile holds
// the player's wish and changes only on a press. The test puts the first two wrong, lets one
// update correct them, and then presses.
TEST_F(OptionsDialogs, TheFullScreenBoxFollowsTheRealModeWithoutTouchingTheProfile)
{
    COptionsDialogBase* dialog = nullptr;
    ASSERT_TRUE(Run({
        {Showing(Lumo::kScreenLoading),
         [&] {
             LoadAnn();
             dialog = Lumo::OpenGameMenu(app, &stage);
             EXPECT_EQ(dialog->fullScreenBox->checked, !app->windowed);
             EXPECT_EQ(Lumo::gOptionFullScreen, app->windowed ? 0 : 1);
             // The mode changes behind the dialog's back.
             dialog->fullScreenBox->SetChecked(app->windowed, false);
             // Box and option now both say the opposite of the real mode: in a window they should
             // be off and 0, and are on and 1.
             Lumo::gOptionFullScreen = app->windowed ? 1 : 0;
             // 7 is neither on nor off, so any write to the profile during the correction would be
             // seen.
             Lumo::gProfiles.current->fullScreen = 7;
         }},
        {After(1),
         [&] {
             EXPECT_EQ(dialog->fullScreenBox->checked, !app->windowed);
             EXPECT_EQ(Lumo::gOptionFullScreen, app->windowed ? 0 : 1);
             EXPECT_EQ(Lumo::gProfiles.current->fullScreen, 7);
             // The correction must not pass for a press, which would be heard.
             EXPECT_EQ(app->SoundCount(Lumo::SOUND_BUTTON), 0);
             // A press asks for the other mode and stores the wish at once.
             const bool wasWindowed = app->windowed;
             // The mode is read before the click, because the click may change it at once.
             ClickCentre(dialog->fullScreenBox);
             EXPECT_EQ(app->SoundCount(Lumo::SOUND_BUTTON), 1);
             // The wish is stored whether or not the mode is granted: pressed in a window it is 1,
             // otherwise 0.
             EXPECT_EQ(Lumo::gProfiles.current->fullScreen, wasWindowed ? 1 : 0);
         }},
        {After(1),
         [&] {
             // Granted or refused, the box shows the mode the window is in.
             EXPECT_EQ(dialog->fullScreenBox->checked, !app->windowed);
             EXPECT_EQ(Lumo::gOptionFullScreen, app->windowed ? 0 : 1);
         }},
    }));
}

// On closing, the menu has to pass two checks before it releases its opener: the opener still
// stands in a play slot, and no other holding dialog is open. The rows break one of these at a
// time.
TEST_F(OptionsDialogs, TheInGameMenuReleasesOnlyItsOwnScreenAndOnlyWhenNoHoldingDialogIsLeft)
{
    struct Case {
        const char* what;
        bool own;         // opened by the stage in the stage's slot
        bool bonusSlot;   // the opener is the bonus level
        bool trophyLeft;  // a trophy dialog is still shown
        bool released;
    };
    const Case cases[] = {
        {"the stage", true, false, false, true},
        {"the bonus level", true, true, false, true},
        {"a trophy still shown", true, false, true, false},
        {"another stage in the slot", false, false, false, false},
    };
    CGameDialog* menu = nullptr;
    // A second stage to occupy the slot, so that the slot is filled but not by the menu's opener.
    StandInLevel other;
    std::vector<Step> steps;
    for (const Case& c : cases) {
        // A row starts when the screen fade has finished, so that the update counts below begin
        // from a settled screen.
        steps.push_back({[this] { return app->fade->state == Lumo::CFade::kFinished; },
                         [&, c] {
                             ReleaseRecorder::released.clear();
                             // The slots are set afresh for each row. In the last row the menu is
                             // opened by one stage while the other stands in the slot.
                             app->screens[Lumo::kScreenStage] = c.bonusSlot ? nullptr : (c.own ? &stage : &other);
                             app->screens[Lumo::kScreenBonus] = c.bonusSlot ? &stage : nullptr;
                             app->widgetManager->AddChild(&stage);
                             // The stage needs the focus before the menu opens; otherwise there
                             // would be nothing for the menu to give back.
                             app->widgetManager->GiveFocus(&stage);
                             menu = Lumo::OpenGameMenu(app, &stage);
                             // Opened for the same stage, and left open when the menu closes.
                             if (c.trophyLeft)
                                 Lumo::OpenTrophyDialog(app, 0, &stage);
                             EXPECT_NE(app->widgetManager->focusWidget, &stage) << "the menu takes the keys";
                         }});
        // 30 updates after opening the menu is still fading in; 25 more, 55 in all, and it is
        // fully shown, so the same key is then accepted.
        steps.push_back({After(30), [&] {
                             // Escape is ignored while the menu fades in.
                             menu->OnChar(27);
                             EXPECT_EQ(menu->closing, 0);
                         }});
        steps.push_back({After(25), [&] {
                             menu->OnChar(27);
                             EXPECT_EQ(menu->closing, 1);
                         }});
        steps.push_back({[&] { return app->FindDialog(Lumo::kDialogGameMenu) == nullptr; },
                         [&, c] {
                             SCOPED_TRACE(c.what);
                             EXPECT_EQ(ReleaseRecorder::released.size(), c.released ? 1u : 0u);
                             if (c.released) {
                                 EXPECT_EQ(ReleaseRecorder::released[0], &stage);
                             }
                             // Escape reaches its own screen again, held or not.
                             EXPECT_EQ(app->widgetManager->focusWidget == &stage, c.own);
                             // The same stage is added again in the next row, so it has to leave
                             // the widget manager here.
                             app->widgetManager->RemoveChild(&stage);
                             // The trophy dialog would otherwise hold play in the following row
                             // too.
                             app->CloseDialog(Lumo::kDialogTrophy);
                         }});
    }
    ASSERT_TRUE(Run(steps));
}

// Help and quit are followed through the fades and dialogs they start. Each step waits for a
// state, such as full alpha or a vanished dialog, because a button pressed too early is ignored.
TEST_F(OptionsDialogs, HelpLeavesTheMenuOpenAndQuitClosesItWithTheConfirmation)
{
    Lumo::CDialogGameMenu* menu = nullptr;
    CGameDialog* quit = nullptr;
    ASSERT_TRUE(Run({
        {Showing(Lumo::kScreenLoading),
         [&] {
             LoadAnn();
             app->screens[Lumo::kScreenStage] = &stage;
             menu = Lumo::OpenGameMenu(app, &stage);
         }},
        {[&] { return menu->dialogAlpha == 255; },
         [&] {
             ClickCentre(Button(menu, COptionsDialogBase::kHelp));
             // The help screen comes over the stage, which stays; the menu stays open.
             EXPECT_EQ(app->fade->to, Lumo::kScreenHelp);
             // No screen is named as the one to leave, which is why the stage stays beneath.
             EXPECT_EQ(app->fade->from, -1);
             EXPECT_EQ(app->fade->param, 2);
             EXPECT_EQ(menu->closing, 0);
         }},
        {[&] { return app->fade->state == Lumo::CFade::kFinished; },
         [&] {
             // The same object as before the fade, not a menu opened anew, so the pointer kept
             // from the first step is still good.
             EXPECT_EQ(app->FindDialog(Lumo::kDialogGameMenu), menu);
             ClickCentre(Button(menu, COptionsDialogBase::kQuit));
             // The cast makes sure that the confirmation found under the shared id is the one for
             // quitting.
             quit = dynamic_cast<Lumo::CDialogQuit*>(app->FindDialog(Lumo::kDialogConfirm));
             ASSERT_NE(quit, nullptr);
         }},
        {[&] { return quit->dialogAlpha == 255; }, [&] { ClickCentre(Button(quit, 0)); }},
        {[&] { return app->FindDialog(Lumo::kDialogConfirm) == nullptr; },
         [&] {
             // "yes" sends the menu off with it.
             EXPECT_EQ(menu->closing, 1);
             EXPECT_EQ(app->fade->to, Lumo::kScreenMainMenu);
             // The fade to the main menu is still to run, so the test takes its own stage out of
             // the slot first.
             app->screens[Lumo::kScreenStage] = nullptr;
         }},
        {[&] { return app->FindDialog(Lumo::kDialogGameMenu) == nullptr; }, [] {}},
    }));
}

// Credits and name entry use one dialog id. The test opens a name entry first and then asks for
// the credits, to see that the id leads to the credits afterwards and that closing them leaves the
// menu as it was.
TEST_F(CreditsDialog, OpensAboveTheMenuUnderTheNameEntryIdAndLeadsBackToIt)
{
    Lumo::CDialogGameMenu* menu = nullptr;
    CGameDialog* credits = nullptr;
    ASSERT_TRUE(Run({
        {Showing(Lumo::kScreenLoading),
         [&] {
             app->screens[Lumo::kScreenStage] = &stage;
             menu = Lumo::OpenGameMenu(app, &stage);
         }},
        {[&] { return menu->dialogAlpha == 255; },
         [&] {
             // The name entry shares the id the credits take (shown above the menu it
             // would take the clicks: the button's answer is called directly).
             (new Lumo::CDialogName("", "", app, nullptr))
                 ->ShowCentred(CGameDialog::kSmallWidth, CGameDialog::kSmallHeight);
             menu->OnButtonClick(COptionsDialogBase::kCredits);
             // If the id still led to the name entry, the cast would give null and the check below
             // would stop the step.
             credits = dynamic_cast<Lumo::CDialogCredits*>(app->FindDialog(Lumo::kDialogNameEntry));
             ASSERT_NE(credits, nullptr);
             EXPECT_EQ(credits->width, CGameDialog::kBigWidth);
             Lumo::Rect place;
             // The variable has the common dialog type, which the button helper takes; the bank
             // belongs to the credits class, hence the cast back.
             static_cast<Lumo::CDialogCredits*>(credits)->ownBank->GetRect(place, "ok");
             EXPECT_EQ(Button(credits, 0)->x, place.x);
             EXPECT_EQ(Button(credits, 0)->y, place.y);
             ClickCentre(Button(credits, 0));
             EXPECT_EQ(credits->closing, 0) << "not before it is fully shown";
         }},
        {[&] { return credits->dialogAlpha == 255; }, [&] { ClickCentre(Button(credits, 0)); }},
        {[&] { return app->FindDialog(Lumo::kDialogNameEntry) == nullptr; },
         [&] {
             // Back to the menu, open, and play still held.
             EXPECT_EQ(app->FindDialog(Lumo::kDialogGameMenu), menu);
             EXPECT_EQ(menu->closing, 0);
             // Closing the credits must not count as the end of the pause, as the menu below them
             // still holds play.
             EXPECT_TRUE(ReleaseRecorder::released.empty());
         }},
    }));
}

// Compares the same patch of the window with the logo, without it, and at alpha 0. Nothing is
// compared with stored pixels, so new artwork does not break the test.
TEST_F(CreditsDialog, DrawsItsLogosAtTheirPlacesAndNothingOnceFadedOut)
{
    ASSERT_TRUE(
        Run({{Showing(Lumo::kScreenLoading), [&] {
                  Lumo::CDialogCredits* credits = Lumo::OpenCredits(app);
                  // Without this the backdrop could paint over the black window, and the last
                  // check expects pure zeros.
                  credits->backdropAlpha = 0;
                  // The first logo's place, in the window, drawn three ways.
                  const Lumo::Rect logo = credits->logoRects[0];
                  auto draw = [&](int alpha, bool withLogo) {
                      // The logo is taken out for one drawing and put back afterwards, since the
                      // later calls need it again.
                      Lumo::MemoryImage* saved = credits->logos[0];
                      if (!withLogo)
                          credits->logos[0] = nullptr;
                      credits->dialogAlpha = alpha;
                      // A new image for each call, so nothing drawn earlier can show through.
                      Lumo::MemoryImage window;
                      window.Create(800, 600);
                      for (int i = 0; i < 800 * 600; ++i)
                          window.GetPixels()[i] = 0;
                      // The pixels were written directly, so the image has to be told before it is
                      // drawn on.
                      window.MarkBitsChanged();
                      {
                          // The inner block ends the Graphics object before the pixels are read
                          // back.
                          Lumo::Graphics g(&window);
                          // Draw works in the dialog's own coordinates, so the origin moves to the
                          // dialog's corner.
                          g.Translate(credits->x, credits->y);
                          credits->Draw(&g);
                      }
                      credits->logos[0] = saved;
                      // The patch is copied row by row at window positions. With the dialog at
                      // (100, 50) and the logo at (20, 30), its first pixel is (50 + 30) * 800 +
                      // 100 + 20 = 64120.
                      std::vector<uint32_t> pixels;
                      for (int y = 0; y < logo.height; ++y)
                          for (int x = 0; x < logo.width; ++x)
                              pixels.push_back(
                                  window.GetPixels()[(credits->y + logo.y + y) * 800 + credits->x + logo.x + x]);
                      return pixels;
                  };
                  // With no logo loaded, both drawings would be alike and the next check would
                  // fail for the wrong reason.
                  ASSERT_NE(credits->logos[0], nullptr);
                  EXPECT_NE(draw(255, true), draw(255, false));
                  // The logo is present this time, so the zeros come from the alpha and not from a
                  // missing picture.
                  const std::vector<uint32_t> faded = draw(0, true);
                  EXPECT_EQ(faded, std::vector<uint32_t>(faded.size(), 0u));
              }}}));
}

}  // namespace
}  // namespace LumoTest
