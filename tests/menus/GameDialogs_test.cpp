// The game dialogs over the generated set: the fade and when buttons answer, one dialog
// per id, what each confirmation does after its closing fade, and the backdrop.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <string>

#include "MenuHarness.h"
#include "game/app/GameApp.h"
#include "game/app/GameBindings.h"
#include "game/core/Profiles.h"
#include "game/menus/ComicTarget.h"
#include "game/menus/Confirmations.h"
#include "game/menus/MenuMap.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/testing.h"
#include "widgets/ButtonWidget.h"

namespace LumoTest {
namespace {

using Lumo::CGameDialog;

// Adds a safe lookup of a dialog's button and a way to count updates exactly, which the tests need
// because a dialog's fade moves by a fixed step per update.
class GameDialogs : public MenuHarness {
protected:
    void TearDown() override
    {
        // The saver is a global hook, so it is removed even when a test has failed halfway.
        Lumo::RegisterAdventureSaver(nullptr);
        MenuHarness::TearDown();
    }
    // The dialog's button with `id`, made clickable.
    static Lumo::ButtonWidget* Button(CGameDialog* dialog, int id)
    {
        // Null when the dialog has no control with that id or the control is not a button.
        auto* button = dynamic_cast<Lumo::ButtonWidget*>(dialog->FindControl(id));
        if (button)
            EnsureClickable(button);
        return button;
    }
    // A step ready after `n` more updates.
    static std::function<bool()> After(int n)
    {
        // The first look comes in the update of the step before.
        auto left = std::make_shared<int>(n + 1);
        // With n = 1 the counter starts at 2: the look in the update of the step before makes it
        // 1, the look one update later makes it 0 and the step is ready. The counter is shared
        // because a std::function may be copied, and all copies must count down together.
        return [left] { return --*left <= 0; };
    }
};

// The dialog's alpha moves by 5 per update, so it is 250 after 50 updates and 255 after 51.
// Buttons answer only at 255, and the action waits until the closing fade has gone all the way
// down again.
TEST_F(GameDialogs, ButtonsAnswerOnlyOnceFullyShownAndActAfterTheFade)
{
    CGameDialog* dialog = nullptr;
    ASSERT_TRUE(Run({
        {Showing(Lumo::kScreenLoading),
         [&] {
             dialog = new Lumo::CDialogExit(app);
             dialog->ShowCentred(CGameDialog::kSmallWidth, CGameDialog::kSmallHeight);
             // Integer division rounds down: in a window 800 wide, (800 - 431) / 2 gives 184.
             EXPECT_EQ(dialog->x, (app->width - 431) / 2);
             EXPECT_EQ(dialog->dialogAlpha, 0);
         }},
        {After(50),
         [&] {
             EXPECT_EQ(dialog->dialogAlpha, 250);
             EXPECT_EQ(dialog->backdropAlpha, 100);
             ClickCentre(Button(dialog, 1));
             // One update before the end of the fade the click is dropped, not kept for later:
             // there is no closing and no sound.
             EXPECT_EQ(dialog->closing, 0);
             EXPECT_EQ(app->SoundCount(Lumo::SOUND_BUTTON), 0);
         }},
        {After(1),
         [&] {
             EXPECT_EQ(dialog->dialogAlpha, 255);
             ClickCentre(Button(dialog, 1));
             // The field holds the button's id plus one, so that 0 can mean "not closing". Button
             // 1 gives 2; button 0 would give 1.
             EXPECT_EQ(dialog->closing, 2);
             EXPECT_EQ(app->SoundCount(Lumo::SOUND_BUTTON), 1);
             // Once closing, another button changes nothing.
             ClickCentre(Button(dialog, 0));
             // The first answer stands: neither the choice nor the sound count changes with the
             // second click.
             EXPECT_EQ(dialog->closing, 2);
             EXPECT_EQ(app->SoundCount(Lumo::SOUND_BUTTON), 1);
         }},
        {After(50),
         [&] {
             // 50 updates down from 255 leave 5, so the dialog is still held under its id. The
             // next update ends the fade and destroys it, after which the pointer may not be
             // followed; the last step therefore asks the app by id.
             EXPECT_EQ(dialog->dialogAlpha, 5);
             EXPECT_EQ(app->FindDialog(Lumo::kDialogConfirm), dialog);
         }},
        {After(1),
         [&] {
             // "no": the dialog is gone and the program goes on.
             EXPECT_EQ(app->FindDialog(Lumo::kDialogConfirm), nullptr);
             EXPECT_NE(app->fade->to, Lumo::kScreenQuit);
         }},
    }));
}

// Three dialogs are shown within one step: two share the confirm id and the third has its own. The
// later one must replace the earlier one at once, without a closing fade in between.
TEST_F(GameDialogs, ADialogShownUnderAnIdClosesTheOneHeldThere)
{
    ASSERT_TRUE(Run({{Showing(Lumo::kScreenLoading), [&] {
                          auto* first = new Lumo::CDialogDelete(app, nullptr);
                          first->ShowCentred(CGameDialog::kSmallWidth, CGameDialog::kSmallHeight);
                          // The button is fetched while its dialog is still alive, because after
                          // the replacement it can no longer be asked for.
                          Lumo::ButtonWidget* firstButton = Button(first, 0);
                          ASSERT_NE(firstButton, nullptr);
                          auto* other = new Lumo::CDialogUniqName(app);
                          other->ShowCentred(CGameDialog::kSmallWidth, CGameDialog::kSmallHeight);
                          auto* second = new Lumo::CDialogQuit(app, nullptr);
                          second->ShowCentred(CGameDialog::kSmallWidth, CGameDialog::kSmallHeight);
                          EXPECT_EQ(app->FindDialog(Lumo::kDialogConfirm), second);
                          EXPECT_FALSE(app->widgetManager->HasChild(first));
                          // Its buttons left the tree with it.
                          EXPECT_FALSE(app->widgetManager->HasChild(firstButton));
                          // Another id is not touched.
                          EXPECT_EQ(app->FindDialog(Lumo::kDialogUniqName), other);
                          // Dialogs stay where they were put: a drag on the body moves nothing.
                          const int x = second->x, y = second->y;
                          // Presses inside the dialog, 20 right and 100 down from its corner,
                          // moves by 100 and 60 and lets go. A dialog that could be dragged would
                          // end up away from x and y.
                          app->widgetManager->HandleMouseDown(x + 20, y + 100, 1);
                          app->widgetManager->HandleMouseDrag(x + 120, y + 160);
                          app->widgetManager->HandleMouseUp(x + 120, y + 160, 1);
                          EXPECT_EQ(second->x, x);
                          EXPECT_EQ(second->y, y);
                      }}}));
}

// Counts the calls of both savers below. They are plain functions and cannot keep a count of their
// own, so each use has to set it to 0 first.
int gSaves = 0;
// Returning true tells the quit dialog that the adventure was saved.
bool CountingSaver()
{
    ++gSaves;
    return true;
}

// Each case shows a dialog, clicks one button and checks the world just before and just after the
// closing fade ends. Nothing may happen early, and afterwards the fade, the saves, the players on
// disk and the progress must all match the case.
TEST_F(GameDialogs, ConfirmationsActWhenTheirClosingFadeEnds)
{
    // The first five fields set a case up; the rest is what must hold after the fade.
    struct Case {
        const char* what;
        std::function<CGameDialog*(Lumo::GameApp*)> make;
        int button;
        int gameMode;
        bool stage;        // a stand-in stage in its slot
        bool keepsDialog;  // the dialog stays (the program ends)
        // When this is -1 no fade is expected and fadeFrom is not looked at.
        int fadeTo;        // -1: no fade
        int fadeFrom;
        int profiles;  // left in profile.dat
        int score;     // of the player left current
        int saves;
    };
    // Quitting saves only with a stage in its slot and game mode 1, so the timed game and the
    // bonus level expect no save. Deleting Ann leaves one player, Bob, who has no score; hence 1
    // and 0 in that row.
    const Case cases[] = {
        {"exit no", [](auto* a) { return new Lumo::CDialogExit(a); }, 1, 1, false, false, -1, 0, 2, 100, 0},
        {"delete", [](auto* a) { return new Lumo::CDialogDelete(a, nullptr); }, 0, 1, false, false, -1, 0, 1, 0, 0},
        {"delete back", [](auto* a) { return new Lumo::CDialogDelete(a, nullptr); }, 1, 1, false, false, -1, 0, 2, 100,
         0},
        {"new game no", [](auto* a) { return new Lumo::CDialogDelScore(a, -1, -1); }, 1, 1, false, false, -1, 0, 2, 100,
         0},
        {"new game yes", [](auto* a) { return new Lumo::CDialogDelScore(a, -1, -1); }, 0, 1, false, false, -1, 0, 2, 0,
         0},
        {"quit the bonus level", [](auto* a) { return new Lumo::CDialogQuit(a, nullptr); }, 0, 1, false, false,
         Lumo::kScreenMainMenu, Lumo::kScreenBonus, 2, 100, 0},
        {"quit the adventure", [](auto* a) { return new Lumo::CDialogQuit(a, nullptr); }, 0, 1, true, false,
         Lumo::kScreenMainMenu, Lumo::kScreenStage, 2, 100, 1},
        {"quit the timed game", [](auto* a) { return new Lumo::CDialogQuit(a, nullptr); }, 0, 0, true, false,
         Lumo::kScreenMainMenu, Lumo::kScreenStage, 2, 100, 0},
        {"quit no", [](auto* a) { return new Lumo::CDialogQuit(a, nullptr); }, 1, 1, true, false, -1, 0, 2, 100, 0},
        {"name taken ok", [](auto* a) { return new Lumo::CDialogUniqName(a); }, 0, 1, false, false, -1, 0, 2, 100, 0},
        {"exit yes", [](auto* a) { return new Lumo::CDialogExit(a); }, 0, 1, false, true, Lumo::kScreenQuit,
         Lumo::kScreenMainMenu, 2, 100, 0},
    };
    // One run for every case, one after the other; "exit yes", which ends the program,
    // comes last.
    Lumo::RegisterAdventureSaver(CountingSaver);
    // These two live outside the loop because the steps hand them on: the first step of a case
    // fills them and the later ones read them.
    CGameDialog* dialog = nullptr;
    int held = 0;
    std::vector<Step> steps;
    for (const Case& c : cases) {
        // The case before may have started a fade to another screen, so the next one waits until
        // that has ended. The case itself is captured by copy, as the steps run only after this
        // loop is over.
        steps.push_back({[this] { return app->fade->state == Lumo::CFade::kFinished; },
                         [&, c] {
                             // Ann, current, has a score running; Bob has none.
                             WritePlayers({"Bob", "Ann"}, "Ann");
                             // Reads the file just written, so every case begins with both
                             // players, whatever the case before did to them.
                             Lumo::LoadProfiles("profile.dat");
                             gSaves = 0;
                             // What the slot held is destroyed before it is overwritten, or it
                             // would leak; deleting null does nothing.
                             delete app->screens[Lumo::kScreenStage];
                             app->screens[Lumo::kScreenStage] = c.stage ? new StandInLevel() : nullptr;
                             Lumo::gGameMode = c.gameMode;
                             // Chapter 2 is set so that a reset to the first chapter can be seen
                             // at the end.
                             Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressChapter) = 2;
                             dialog = c.make(app);
                             // The id is copied now, because in most cases the dialog no longer
                             // exists when the last step asks for it.
                             held = dialog->dialogId;
                             dialog->ShowCentred(CGameDialog::kSmallWidth, CGameDialog::kSmallHeight);
                         }});
        // 51 updates bring the alpha to 255, the first moment at which the click counts.
        steps.push_back({After(51), [&, c] { ClickCentre(Button(dialog, c.button)); }});
        // After 50 of the 51 updates of the closing fade the action must still be waiting.
        steps.push_back({After(50), [&, c] {
                             EXPECT_EQ(app->fade->state, Lumo::CFade::kFinished)
                                 << c.what << ": nothing before the fade ends";
                         }});
        steps.push_back({After(1), [&, c] {
                             SCOPED_TRACE(c.what);
                             // Only the exit confirmed with "yes" keeps its dialog up, as the
                             // program is about to end under it.
                             EXPECT_EQ(app->FindDialog(held) != nullptr, c.keepsDialog);
                             if (c.fadeTo < 0) {
                                 EXPECT_EQ(app->fade->state, Lumo::CFade::kFinished);
                             } else {
                                 EXPECT_EQ(app->fade->to, c.fadeTo);
                                 EXPECT_EQ(app->fade->from, c.fadeFrom);
                             }
                             EXPECT_EQ(gSaves, c.saves);
                             ASSERT_NE(Lumo::gProfiles.current, nullptr);
                             // Each kind of progress takes two neighbouring places in the array,
                             // and the adventure's is the second: 2 * kind + 1.
                             const int adventure = 1;
                             EXPECT_EQ(Lumo::gProfiles.current->progress[2 * Lumo::kProgressScore + adventure],
                                       c.score);
                             // Counted from the file, not from memory, so a deletion must have
                             // been written by now.
                             EXPECT_EQ(static_cast<int>(PlayersOnDisk().size()), c.profiles);
                             // A score of 0 with both players left is true of "new game yes"
                             // alone; after "delete" the score is 0 as well, but one player
                             // remains.
                             if (c.score == 0 && c.profiles == 2) {
                                 // A new game without a target starts from the first level.
                                 EXPECT_EQ(Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressChapter), 0);
                                 EXPECT_EQ(Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressLevel), 0);
                             }
                         }});
    }
    // Eleven cases of 102 updates each, with the fades between them, need a far higher limit than
    // a single dialog does.
    ASSERT_TRUE(Run(steps, 20000));
}

// Counts like the saver above but reports a failure, which is what the quit dialog has to pass on
// to the player.
bool FailingSaver()
{
    ++gSaves;
    return false;
}

// The failure is found when the quit dialog's fade ends, yet the message has to wait for the main
// menu. The test checks both moments: no dialog at the first, the right one at the second.
TEST_F(GameDialogs, AFailedSaveOnQuitIsToldOverTheMainMenu)
{
    Lumo::RegisterAdventureSaver(FailingSaver);
    CGameDialog* quit = nullptr;
    CGameDialog* told = nullptr;
    ASSERT_TRUE(Run({{[this] { return app->fade->state == Lumo::CFade::kFinished; },
                      [&] {
                          WritePlayers({"Ann"}, "Ann");
                          Lumo::LoadProfiles("profile.dat");
                          gSaves = 0;
                          delete app->screens[Lumo::kScreenStage];
                          app->screens[Lumo::kScreenStage] = new StandInLevel();
                          // Mode 1 together with the stage in its slot makes quitting save;
                          // without either of them the failing saver would not be called.
                          Lumo::gGameMode = 1;
                          quit = new Lumo::CDialogQuit(app, nullptr);
                          quit->ShowCentred(CGameDialog::kSmallWidth, CGameDialog::kSmallHeight);
                      }},
                     {After(51), [&] { ClickCentre(Button(quit, 0)); }},
                     {After(51),
                      [&] {
                          EXPECT_EQ(gSaves, 1);
                          // The player still goes to the main menu; nothing is told before it shows.
                          EXPECT_EQ(app->fade->to, Lumo::kScreenMainMenu);
                          EXPECT_EQ(app->FindDialog(Lumo::kDialogConfirm), nullptr);
                      }},
                     {[&] {
                          // The condition itself looks for the message and keeps it for the steps
                          // that follow. The cast makes sure that another dialog under the same id
                          // is not taken for it.
                          told = dynamic_cast<Lumo::CDialogSaveFailed*>(app->FindDialog(Lumo::kDialogConfirm));
                          return told != nullptr;
                      },
                      [&] {
                          EXPECT_NE(app->screens[Lumo::kScreenMainMenu], nullptr);
                          ASSERT_EQ(told->FindControl(1), nullptr) << "one button only";
                      }},
                     {[&] { return app->fade->state == Lumo::CFade::kFinished && told->dialogAlpha == 255; },
                      [&] {
                          // The step waits for the screen's fade and for the full alpha, because a
                          // click on a dialog that is still fading in is ignored.
                          ClickCentre(Button(told, 0));
                          // Button 0 is recorded as 1, its id plus one.
                          EXPECT_EQ(told->closing, 1);
                      }},
                     {After(51), [&] { EXPECT_EQ(app->FindDialog(Lumo::kDialogConfirm), nullptr); }}},
                    20000));
}

// Damages the file before the start, then checks that the damaged bytes are kept in a copy, that
// the message names that copy, and that it is not repeated.
TEST_F(GameDialogs, ADamagedPlayersFileIsToldOnceWithWhereItsCopyIs)
{
    // Three players under a count of one: taking the count would lose two of them.
    WritePlayers({"Ann", "Bob", "Cy"}, "Ann");
    std::string bytes;
    {
        std::ifstream in("profile.dat", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The count is at the start of the file with its low byte first, so this turns 3 into 1 and
    // leaves the records of all three players behind it.
    bytes[0] = 1;
    // The stream is a temporary and closes at the end of the statement, so the file is complete on
    // disk before the app starts.
    std::ofstream("profile.dat", std::ios::binary) << bytes;
    CGameDialog* told = nullptr;
    ASSERT_TRUE(Run({GoTo(Lumo::kScreenMainMenu),
                     {[&] {
                          told = dynamic_cast<Lumo::CDialogProfileDamaged*>(app->FindDialog(Lumo::kDialogConfirm));
                          return told != nullptr;
                      },
                      [&] {
                          // canonical makes the path absolute and throws when the file is not
                          // there, so a missing copy fails the test here.
                          const std::string copy = std::filesystem::canonical("profile.dat.bad").string();
                          std::ifstream in(copy, std::ios::binary);
                          // The copy must hold the damaged file byte for byte, with nothing
                          // repaired or dropped.
                          EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
                                    bytes);
                          const std::string text = Lumo::DialogText(app, "prof_damaged_text");
                          EXPECT_FALSE(text.empty()) << "the text table holds the message";
                          // The message is the text from the table, a space and the full path of
                          // the copy.
                          EXPECT_EQ(told->body, text + " " + copy);
                          EXPECT_EQ(told->title, Lumo::DialogText(app, "prof_damaged_tit"));
                          EXPECT_EQ(told->FindControl(1), nullptr) << "one button only";
                          // Under it the first start still asks for a name.
                          EXPECT_NE(app->FindDialog(Lumo::kDialogNameEntry), nullptr);
                      }},
                     {[&] { return told->dialogAlpha == 255; }, [&] { ClickCentre(Button(told, 0)); }},
                     {After(51),
                      [&] {
                          // The dialog has faded out and been destroyed by now, so its id is free
                          // again and anything found there later would be a second message.
                          EXPECT_EQ(app->FindDialog(Lumo::kDialogConfirm), nullptr);
                          // Told once: back on the main menu, nothing more is said.
                          app->FadeToScreen(Lumo::kScreenMainMenu, Lumo::kScreenMainMenu, 0);
                      }},
                     {After(120), [&] { EXPECT_EQ(app->FindDialog(Lumo::kDialogConfirm), nullptr); }}},
                    20000));
}

// Writing fails in two ways: the players' file in both cases, the score tables in the second only.
// The exit must pause to say so, end once answered and leave the old players' file as it was.
TEST_F(GameDialogs, AFailedWriteAtExitIsToldAndTheExitStillEnds)
{
    struct Case {
        const char* what;
        bool scoresFail;  // the players' file fails in every case
    };
    for (const Case& c : {Case{"the players", false}, Case{"the players and the scores", true}}) {
        SCOPED_TRACE(c.what);
        // Lets go of the app of the case before; deleting null is harmless the first time round.
        delete app;
        app = nullptr;
        WritePlayers({"Ann"}, "Ann");
        // Keeps the file's bytes from before the run, to compare with after the failed write.
        const std::string before = [] {
            std::ifstream in("profile.dat", std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }();
        CGameDialog* told = nullptr;
        // Stays -1 if the message was never answered, which the check after the run catches.
        int answeredAt = -1;
        // The result is not asserted because the last step never becomes ready, so the steps
        // cannot all be completed. The checks after the run judge it instead.
        Run({GoTo(Lumo::kScreenMainMenu),
             {Showing(Lumo::kScreenMainMenu),
              [&] {
                  // profile.dat cannot be replaced where there is no folder; the score
                  // tables cannot be flushed to the disk.
                  Lumo::gProfiles.fileName = "no-such-folder/profile.dat";
                  if (c.scoresFail)
                      PlatformTestFailCall("PlatformFlushFile", -1, 0);
                  // The failure is armed just before this call and cleared right after it, so it
                  // hits only the writes of the exit and not those of a later step or test.
                  app->StopApp();
                  PlatformTestClearFailures();
                  EXPECT_FALSE(app->shuttingDown) << "the exit waits for the player to read why";
                  told = dynamic_cast<Lumo::CDialogExitSaveFailed*>(app->FindDialog(Lumo::kDialogConfirm));
                  ASSERT_NE(told, nullptr);
                  const std::string players = Lumo::DialogText(app, "exit_fail_players");
                  const std::string scores = Lumo::DialogText(app, "exit_fail_scores");
                  EXPECT_FALSE(players.empty() || scores.empty()) << "the text table holds the messages";
                  // The parts are joined by single spaces: players and closing text in the first
                  // case, players, scores and closing text in the second.
                  EXPECT_EQ(told->body, players + (c.scoresFail ? " " + scores : "") + " " +
                                            Lumo::DialogText(app, "exit_fail_text"));
                  EXPECT_EQ(told->FindControl(1), nullptr) << "one button only";
              }},
             {[&] { return told && told->dialogAlpha == 255; },
              [&] {
                  ClickCentre(Button(told, 0));
                  // Remembers the update of the click, from which the end of the program is
                  // measured.
                  answeredAt = app->scheduler.updateCount;
              }},
             // Never ready: only the answer ends the program.
             {[] { return false; }, [] {}}},
            2000);
        ASSERT_GE(answeredAt, 0);
        EXPECT_TRUE(app->shuttingDown);
        // The closing fade takes 51 updates, so the run has to stop within 100 of the click.
        // Ending at the limit of 2000 would mean that the answer had not ended it.
        EXPECT_LT(app->scheduler.updateCount, answeredAt + 100) << "the answer ended the program";
        std::ifstream in("profile.dat", std::ios::binary);
        // The failed write went to another name, and the exit must not have touched the real file
        // on the way.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), before);
    }
}

// Leaving by "exit" fades out to end the program; a failed write is then told over the
// screen the player left, faded in again, not over an empty black window.
TEST_F(GameDialogs, AFailedWriteOnTheExitRoadIsToldOverTheMainMenu)
{
    // Written before the run so that the app loads a player and has something to save when it
    // exits.
    WritePlayers({"Ann"}, "Ann");
    CGameDialog* told = nullptr;
    Run({GoTo(Lumo::kScreenMainMenu),
         {Showing(Lumo::kScreenMainMenu),
          [&] {
              // The name is changed only once the menu shows, so loading worked normally and just
              // the write at the exit fails.
              Lumo::gProfiles.fileName = "no-such-folder/profile.dat";
              // As the exit dialog's "yes" does.
              app->FadeToScreen(Lumo::kScreenQuit, Lumo::kScreenMainMenu, 0);
          }},
         {[&] {
              told = dynamic_cast<Lumo::CDialogExitSaveFailed*>(app->FindDialog(Lumo::kDialogConfirm));
              return told != nullptr;
          },
          [&] {
              // The fade to the quit screen has already run when the message appears, so this is
              // where a menu destroyed too early would be noticed.
              Lumo::Widget* menu = app->screens[Lumo::kScreenMainMenu];
              ASSERT_NE(menu, nullptr) << "the main menu went before the failure was told";
              EXPECT_TRUE(app->widgetManager->HasChild(menu));
          }},
         {[&] { return app->fade->state == Lumo::CFade::kFinished && told->dialogAlpha == 255; },
          [&] {
              // The menu must also still be there when the fade back in has ended, behind the
              // message the player is about to answer.
              EXPECT_NE(app->screens[Lumo::kScreenMainMenu], nullptr);
              ClickCentre(Button(told, 0));
          }},
         {[] { return false; }, [] {}}},
        2000);
    // The last step never becomes ready, so this flag, not the result of the run, tells that the
    // answer ended the program.
    EXPECT_TRUE(app->shuttingDown) << "the answer ends the program";
}

// Draws the dialog by hand into a white image and looks at pixels far from it, so a backdrop that
// covered only the dialog or moved along with it would leave some of them white.
TEST_F(GameDialogs, TheBackdropDarkensTheWholeWindowWhereverTheDialogStands)
{
    ASSERT_TRUE(Run({{Showing(Lumo::kScreenLoading), [&] {
                          // Lives on the stack and is never shown, so the app does not hold it;
                          // its size, place and backdrop are set directly.
                          Lumo::CDialogUniqName dialog(app);
                          // The window's corner, a place where the dialog sticks out on the right
                          // (700 + 431 is more than 800), and one beyond the top left with
                          // negative coordinates.
                          for (const Lumo::Rect place : {Lumo::Rect(0, 0, 431, 249), Lumo::Rect(700, 100, 431, 249),
                                                         Lumo::Rect(-300, -200, 431, 249)}) {
                              dialog.Resize(place.x, place.y, place.width, place.height);
                              dialog.backdropAlpha = 100;
                              Lumo::MemoryImage window;
                              window.Create(800, 600);
                              for (int i = 0; i < 800 * 600; ++i)
                                  window.GetPixels()[i] = 0xFFFFFFFFu;
                              // The pixels were written straight into the buffer, so the image has
                              // to be told that its contents changed before it is drawn on.
                              window.MarkBitsChanged();
                              {
                                  // The inner scope ends the drawing context before the pixels are
                                  // read back.
                                  Lumo::Graphics g(&window);
                                  // A widget draws relative to its own corner, so the origin is
                                  // moved there first. The backdrop has to undo this shift to
                                  // reach the whole window.
                                  g.Translate(place.x, place.y);
                                  dialog.Draw(&g);
                              }
                              for (const auto& [px, py] : {std::pair{0, 0}, std::pair{799, 0}, std::pair{0, 599},
                                                           std::pair{799, 599}, std::pair{400, 300}}) {
                                  // Rows follow one another without gaps: (799, 599) is 599 * 800
                                  // + 799 = 479999, the last pixel.
                                  const uint32_t pixel = window.GetPixels()[py * 800 + px];
                                  // The lowest byte was 0xFF in the white image; anything below
                                  // 0xF0 has clearly been darkened and not just rounded.
                                  EXPECT_LT(pixel & 0xFFu, 0xF0u) << place.x << " " << px << "," << py;
                              }
                          }
                      }}}));
}

// Picks a level on the map, confirms the new game and checks that the score is gone and the
// progress stands at the picked level. Only the first level goes through the intro story before it
// is played.
TEST_F(GameDialogs, ANewGameFromTheMapStartsTheChosenLevelAfresh)
{
    struct Case {
        const char* what;
        int select;  // the level picked on the map, by global index
        int to;
        int starts;
    };
    const Case cases[] = {
        {"the first level: the intro story first", 0, Lumo::kScreenComics, 0},
        {"another level: played at once", 1, Lumo::kScreenStage, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        delete app;
        app = nullptr;
        WriteProfileFile("Player", {.chapter = 1, .level = 1, .highestChapter = 2, .highestLevel = 0, .score = 900});
        // The starter only counts its calls, so no real level is built. The count is static and
        // has to be cleared for every case.
        Lumo::RegisterNewGameStarter(StandInStarters::Start);
        StandInStarters::calls = 0;
        // Start at -1, which no real position equals, so the checks below fail if the step that
        // works them out never ran.
        int stage = -1, level = -1;
        ASSERT_TRUE(Run({
            GoTo(Lumo::kScreenMap),
            {Showing(Lumo::kScreenMap),
             [&] {
                 auto* map = dynamic_cast<Lumo::CMenuMap*>(app->screens[Lumo::kScreenMap]);
                 ASSERT_NE(map, nullptr);
                 // Turns the picked index into the chapter and level that the progress must show
                 // after the confirmation.
                 Lumo::CMenuMap::IndexToStageLevel(c.select, stage, level);
                 map->selected = c.select;
                 // Return on the map acts on the selected level. As the player already has
                 // progress, it opens the question instead of starting at once.
                 map->OnChar('\r');
                 ASSERT_NE(dynamic_cast<Lumo::CDialogDelScore*>(app->FindDialog(Lumo::kDialogConfirm)), nullptr);
             }},
            {After(51),
             [&] { ClickCentre(Button(static_cast<CGameDialog*>(app->FindDialog(Lumo::kDialogConfirm)), 0)); }},
            {[&] { return app->FindDialog(Lumo::kDialogConfirm) == nullptr; },
             [&] {
                 Lumo::ProfileRecord& p = *Lumo::gProfiles.current;
                 EXPECT_EQ(Lumo::ProfileProgress(p, Lumo::kProgressScore), 0);
                 // Unlike a new game without a target, which goes back to the first level, this
                 // one sets the progress to the level that was picked.
                 EXPECT_EQ(Lumo::ProfileProgress(p, Lumo::kProgressChapter), stage);
                 EXPECT_EQ(Lumo::ProfileProgress(p, Lumo::kProgressLevel), level);
                 EXPECT_EQ(app->fade->to, c.to);
                 EXPECT_EQ(StandInStarters::calls, c.starts);
                 if (c.to == Lumo::kScreenComics) {
                     // The confirmation also chose the story page, so the comics screen will open
                     // with the intro.
                     EXPECT_STREQ(Lumo::gComicName, "1intro");
                 }
             }},
        }));
    }
}

}  // namespace
}  // namespace LumoTest
