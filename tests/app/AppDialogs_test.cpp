// The application's dialog table, system message boxes and error log, localisable texts,
// browser opening and the resource-manifest helpers. Dialogs are answered with input
// queued through the window procedure and dispatched by the widget manager.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <fstream>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "platform/cmdline.h"
#include "platform/ddraw.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/shell.h"
#include "platform/testing.h"
#include "platform/time.h"
#include "app/ResourceManager.h"
#include "widgets/Dialog.h"
#include "widgets/DialogButton.h"
#include "widgets/WidgetManager.h"

namespace {

// A dialog that reports its deletion.
class WatchedDialog : public Lumo::Dialog {
public:
    // The texts are fixed because no test looks at them; only the id, the modal flag and the mode
    // vary. The log must outlive the dialog, since the destructor writes to it.
    WatchedDialog(int id, bool modal, int mode, std::vector<int>* deleted)
        : Dialog(nullptr, nullptr, id, modal, "Title", "Body", "", mode), deleted(deleted)
    {
    }
    // The body runs before the base part is destroyed, so the inherited id can still be read here.
    ~WatchedDialog() override { deleted->push_back(id); }
    std::vector<int>* deleted;
};

// An application on its widget manager (no window), 640 x 480, that makes watched
// dialogs and logs what reaches its button and modal hooks. The deletion log outlives
// the application, whose destructor deletes the dialogs still shown.
class DialogApp : public Lumo::LumoAppBase {
public:
    // Both branches of the conditional are lvalues, so the reference binds to the caller's vector
    // or to the static one and never to a copy. A test that passes no log shares the static vector
    // with every other such application.
    explicit DialogApp(std::vector<int>* deletionLog = nullptr) : deleted(deletionLog ? *deletionLog : unwatched)
    {
        productName = "LumoDialogTest";
        // Source and target rectangle are equal, so mouse positions in window messages are the
        // same as widget coordinates. The clicks below rely on this when they take their position
        // from a widget's bounds.
        widgetManager->SetMouseRects(Lumo::Rect(0, 0, width, height), Lumo::Rect(0, 0, width, height));
        widgetManager->width = width;
        widgetManager->height = height;
    }
    // The three texts are dropped. The dialog gets the address of the vector itself, not of this
    // object's reference, so it can still report after this class's own members are gone.
    Lumo::Dialog* MakeDialog(int32_t id, bool modal, const std::string&, const std::string&, const std::string&,
                             int32_t mode) override
    {
        return new WatchedDialog(id, modal, mode, &deleted);
    }
    void OnButtonDown(int id) override { calls.push_back("down " + std::to_string(id)); }
    void OnButtonClick(int id) override { calls.push_back("click " + std::to_string(id)); }
    void OnModalOpened() override { calls.push_back("modal opened"); }
    void OnModalClosed() override { calls.push_back("modal closed"); }

    // Queues a click at the centre of the widget and lets the main loop handle it.
    void ClickOn(Lumo::Widget* widget)
    {
        // For bounds of 160, 96, 320 x 100 the click lands at 320, 146. The widget must therefore
        // be laid out and uncovered at its centre.
        const Lumo::Rect r = widget->GetBounds();
        const LPARAM at = MAKELPARAM(r.x + r.width / 2, r.y + r.height / 2);
        HandleWindowMessage(nullptr, WM_MOUSEMOVE, 0, at);
        HandleWindowMessage(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, at);
        HandleWindowMessage(nullptr, WM_LBUTTONUP, 0, at);
        // The messages above are only queued. The loop runs until nothing is left, so the hooks
        // have been called by the time ClickOn returns.
        while (HandleQueuedMessage()) {
        }
    }
    // What the scheduler does after every update.
    void EndOfStep() { FlushDeleteQueue(); }
    // Runs one pass of the main loop. Whether it made an update is ignored here; a caller that
    // needs to know compares the scheduler's update count.
    void Step()
    {
        bool updated = false;
        StepOnce(updated);
    }

    // Static because the base destructor deletes the dialogs still shown, and by then the ordinary
    // members of this class have already been destroyed. A plain member would be written to after
    // its end.
    static inline std::vector<int> unwatched;
    std::vector<int>& deleted;
    std::vector<std::string> calls;
};

class AppDialogsTest : public ::testing::Test {
protected:
    // The chdir must come first, as the log is opened by a relative name both by the application
    // and by ErrorLogLines. The recorded boxes and browser launches are process-wide, so they are
    // cleared for tests that count from zero.
    void SetUp() override
    {
        // The error log lands in the working folder: a private one per test process.
        ASSERT_EQ(chdir(LumoTest::TestFolder().c_str()), 0);
        PlatformTestSetCommandLine("prog");
        PlatformTestClearMessageBoxes();
        PlatformTestClearShellExecutes();
    }
    // Undoes the process-wide settings a test may have made, such as the manual clock and the
    // forced desktop format, so they do not leak into the next test.
    void TearDown() override
    {
        PlatformTestSetCommandLine(nullptr);
        PlatformTestResetDirectDraw();
        PlatformTestUseRealClock();
    }

    // The index counts from zero in the order the boxes were shown since the last clear. The
    // buffer starts zeroed, so it reads as an empty string if nothing is written to it.
    static std::string Box(int index, bool caption = false)
    {
        char text[512] = {};
        if (caption)
            PlatformTestMessageBoxCaption(index, text, sizeof text);
        else
            PlatformTestMessageBoxText(index, text, sizeof text);
        return text;
    }
    // "<text> hh:mm:ss <ticks>"
    static bool IsLogLine(const std::string& line, const std::string& text)
    {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        if (line.rfind(text + " ", 0) != 0)
            return false;
        const std::string rest = line.substr(text.size() + 1);
        // The time and its blank take positions 0 to 8 and at least one tick digit must follow,
        // hence ten characters, as in "12:34:56 7". The length is tested first so that the
        // indexing stays in range.
        if (rest.size() < 10 || rest[2] != ':' || rest[5] != ':' || rest[8] != ' ')
            return false;
        // Everything except the two colons and the blank must be a digit, including a tick count
        // of any length. The cast is needed because isdigit is undefined for negative char values.
        for (size_t i = 0; i < rest.size(); ++i)
            if (i != 2 && i != 5 && i != 8 && !std::isdigit(static_cast<unsigned char>(rest[i])))
                return false;
        return true;
    }
    // A fixture member, so it outlives the applications that are local to a test body and receives
    // the ids their destructors report.
    std::vector<int> deleted;  // ids of deleted dialogs, in order

    static std::vector<std::string> ErrorLogLines()
    {
        // A log that does not exist gives no lines, and a final newline adds no empty one.
        std::vector<std::string> lines;
        std::ifstream log("ScrError.txt");
        for (std::string line; std::getline(log, line);)
            lines.push_back(line);
        return lines;
    }
};

}  // namespace

TEST_F(AppDialogsTest, ASecondDialogWithTheSameIdReplacesTheFirstWhichIsDeletedAfterTheStep)
{
    DialogApp app(&deleted);
    Lumo::Dialog* first = app.OpenDialog(5, true, "", "", "", 2);
    Lumo::Dialog* second = app.OpenDialog(5, true, "", "", "", 1);
    EXPECT_EQ(app.FindDialog(5), second);
    EXPECT_EQ(app.DialogCount(), 1);
    EXPECT_EQ(app.dialogOrder, (std::list<Lumo::Dialog*>{second}));
    // The pointer may still be used: the replaced dialog has left the widget tree but is not
    // deleted before EndOfStep.
    EXPECT_FALSE(app.widgetManager->HasChild(first));
    EXPECT_TRUE(app.widgetManager->HasChild(second));
    ASSERT_EQ(app.widgetManager->modalLayers.size(), 1u);
    EXPECT_EQ(app.widgetManager->modalLayers.back().widget, second);
    EXPECT_TRUE(deleted.empty());  // not within the step that closed it
    app.EndOfStep();
    EXPECT_EQ(deleted, (std::vector<int>{5}));
    // The order shows that the old dialog's modal layer is closed before the new one is opened, so
    // the two never overlap.
    EXPECT_EQ(app.calls, (std::vector<std::string>{"modal opened", "modal closed", "modal opened"}));

    // Closing: an unknown id does nothing; the known one leaves the table, the tree and
    // its modal layer, and is deleted after the step.
    EXPECT_FALSE(app.CloseDialog(6));
    EXPECT_TRUE(app.CloseDialogObject(second));
    EXPECT_EQ(app.DialogCount(), 0);
    EXPECT_TRUE(app.dialogOrder.empty());
    EXPECT_TRUE(app.widgetManager->modalLayers.empty());
    // The button is read through the closed dialog, which has to happen before the next EndOfStep
    // deletes it.
    EXPECT_FALSE(app.widgetManager->HasChild(second->yesButton));
    app.EndOfStep();
    // The log is not cleared in between, so it holds one 5 for each of the two dialogs.
    EXPECT_EQ(deleted, (std::vector<int>{5, 5}));
    EXPECT_FALSE(app.CloseDialog(5));
}

TEST_F(AppDialogsTest, ADialogClosedJustBeforeTheEndIsStillDeleted)
{
    {
        // The inner scope ends the application while the closed dialog still waits for deletion.
        // The dialog is no longer in the table and no step flushes the queue, so the destructor
        // has to deal with it. The single entry also rules out a double deletion.
        DialogApp app(&deleted);
        app.OpenDialog(8, false, "", "", "", 2);
        EXPECT_TRUE(app.CloseDialog(8));
        EXPECT_TRUE(deleted.empty());
    }
    EXPECT_EQ(deleted, (std::vector<int>{8}));
}

TEST_F(AppDialogsTest, ADialogOfWidthZeroTakesHalfTheGameWidthCentredAtAFifthOfTheHeight)
{
    DialogApp app(&deleted);
    ASSERT_EQ(app.width, 640);
    ASSERT_EQ(app.height, 480);
    Lumo::Dialog* dialog = app.OpenDialog(3, false, "", "", "", 2);
    // Half of 640 is 320, (640 - 320) / 2 gives x = 160, and 480 / 5 gives y = 96. The height
    // follows from the width through the dialog's own layout.
    EXPECT_EQ(dialog->GetBounds(), Lumo::Rect(160, 96, 320, dialog->HeightForWidth(320)));
    EXPECT_GT(dialog->height, 0);
    EXPECT_TRUE(app.widgetManager->modalLayers.empty());  // not modal

    // A dialog with a size keeps it.
    auto* sized = new Lumo::Dialog(nullptr, nullptr, 4, false, "T", "", "", 0);
    sized->Resize(10, 20, 100, 50);
    app.ShowDialog(sized);
    EXPECT_EQ(app.FindDialog(4), sized);
    EXPECT_EQ(sized->GetBounds(), Lumo::Rect(10, 20, 100, 50));

    // Showing the shown dialog again keeps it alive.
    app.ShowDialog(sized);
    app.EndOfStep();
    EXPECT_EQ(app.FindDialog(4), sized);
    EXPECT_TRUE(app.widgetManager->HasChild(sized));
    // Dialogs 3 and 4 once each: the repeated call adds no duplicate.
    EXPECT_EQ(app.dialogOrder.size(), 2u);
}

TEST_F(AppDialogsTest, DialogButtonsReachTheApplicationWithDerivedIds)
{
    DialogApp app(&deleted);
    Lumo::Dialog* dialog = app.OpenDialog(7, true, "", "", "", 2);
    // The press and the release are reported separately. The application sees 2000 plus the dialog
    // id for the yes button and 3000 plus it for the no button, so dialog 7 gives 2007 and 3007.
    // The click does not close the dialog, which is why the second button can still be used.
    app.ClickOn(dialog->yesButton);
    app.ClickOn(dialog->noButton);
    EXPECT_EQ(app.calls,
              (std::vector<std::string>{"modal opened", "down 2007", "click 2007", "down 3007", "click 3007"}));
    // Other button ids are not passed on.
    app.calls.clear();
    app.OnDialogButtonClick(7, 1002);
    app.OnDialogButtonDown(7, 999);
    EXPECT_TRUE(app.calls.empty());
}

TEST_F(AppDialogsTest, RunUntilAnsweredClosesTheDialogThroughTheApplication)
{
    DialogApp app(&deleted);
    Lumo::Dialog* dialog = app.OpenDialog(9, true, "", "", "", 2);
    // The whole click is queued beforehand because RunUntilAnswered does not return until there is
    // an answer; it finds this input when it starts handling messages. The offset of 2 keeps the
    // point just inside the button.
    const Lumo::Rect no = dialog->noButton->GetBounds();
    const LPARAM at = MAKELPARAM(no.x + 2, no.y + 2);
    app.HandleWindowMessage(nullptr, WM_MOUSEMOVE, 0, at);
    app.HandleWindowMessage(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, at);
    app.HandleWindowMessage(nullptr, WM_LBUTTONUP, 0, at);
    EXPECT_EQ(dialog->RunUntilAnswered(true), Lumo::Dialog::kNoButton);
    EXPECT_EQ(app.FindDialog(9), nullptr);
    EXPECT_TRUE(app.widgetManager->modalLayers.empty());
    app.EndOfStep();
    EXPECT_EQ(deleted, (std::vector<int>{9}));
}

TEST_F(AppDialogsTest, ADialogHandedToTheDeleteQueueLeavesTheTable)
{
    DialogApp app(&deleted);
    Lumo::Dialog* dialog = app.OpenDialog(11, true, "", "", "", 1);
    // This bypasses CloseDialog, yet the table, the order list, the widget tree and the modal
    // layer must all let go at once, or they would hold a dangling pointer after the flush.
    app.DeleteWidgetLater(dialog);
    EXPECT_EQ(app.FindDialog(11), nullptr);
    EXPECT_TRUE(app.dialogOrder.empty());
    EXPECT_FALSE(app.widgetManager->HasChild(dialog));
    EXPECT_TRUE(app.widgetManager->modalLayers.empty());
    app.EndOfStep();
    EXPECT_EQ(deleted, (std::vector<int>{11}));
    EXPECT_FALSE(app.CloseDialog(11));
}

TEST_F(AppDialogsTest, AFullScreenBoxLeavesNoHeldInputAndNoTimeToCatchUp)
{
    // The desktop format and the clock must be in place before Init, which chooses between window
    // and full screen. The clock counts microseconds, so it starts at 5000 seconds.
    PlatformTestResetDirectDraw();
    PlatformTestSetDesktopFormat(24, 0xFF0000, 0xFF00, 0xFF);  // forces full screen
    PlatformTestUseManualClock(5000000000ull);
    DialogApp app(&deleted);
    ASSERT_TRUE(app.Init());
    ASSERT_FALSE(app.windowedNow);
    ASSERT_NE(app.display, nullptr);

    // The pair that brackets a system box, first called by hand to show that the flag is set only
    // between the two calls.
    app.PrepareSystemBox();
    EXPECT_TRUE(app.systemBoxShown);
    app.FinishSystemBox();
    EXPECT_FALSE(app.systemBoxShown);

    // A key and a mouse button held on a dialog when the box comes up.
    Lumo::Dialog* dialog = app.OpenDialog(1, false, "", "Body", "", 0);
    app.HandleWindowMessage(app.mainWindow, WM_KEYDOWN, 'A', 0);
    const LPARAM at = MAKELPARAM(dialog->x + 20, dialog->y + 20);
    app.HandleWindowMessage(app.mainWindow, WM_MOUSEMOVE, 0, at);
    app.HandleWindowMessage(app.mainWindow, WM_LBUTTONDOWN, MK_LBUTTON, at);
    while (app.HandleQueuedMessage()) {
    }
    // Makes sure that the input really is held; otherwise the checks after the box would pass
    // without proving anything.
    ASSERT_TRUE(app.widgetManager->IsKeyDown('A'));
    ASSERT_NE(app.widgetManager->pressButtons, 0);

    // Catching up is measured from this point. The queued answer makes the box return at once, so
    // its three seconds are put on the clock before the call.
    app.ResetUpdateTimer();
    PlatformTestAdvanceClock(3000ull * 1000);  // the box stays up for three seconds
    PlatformTestQueueMessageBoxAnswer(IDNO);
    EXPECT_EQ(app.ShowMessageBox("Keep going?", "Question", MB_YESNO), IDNO);
    EXPECT_FALSE(app.systemBoxShown);
    EXPECT_FALSE(app.widgetManager->IsKeyDown('A'));
    EXPECT_EQ(app.widgetManager->pressButtons, 0);
    EXPECT_EQ(app.widgetManager->pressedWidget, nullptr);

    // Until the scheduler first sleeps, the time the box was up would be caught up.
    const int before = app.scheduler.updateCount;
    const uint32_t start = timeGetTime();
    for (int i = 0; i < 1000 && timeGetTime() == start; ++i)
        app.Step();
    EXPECT_LE(app.scheduler.updateCount - before, 1);
}

TEST_F(AppDialogsTest, ErrorsShowTheFatalErrorBoxUnlessShuttingDown)
{
    DialogApp app;
    app.ShowError("Disk on fire");
    // Stored between the two errors, so the first box has the default caption and the second the
    // stored one.
    app.StoreText("FATAL_ERROR", L"Fehler \u00fc");
    app.ShowErrorW(L"Gr\u00fc\u00dfe");
    EXPECT_EQ(app.ShowMessageBoxW(L"Wide", L"Cap", MB_OK), IDOK);
    ASSERT_EQ(PlatformTestMessageBoxCount(), 3);
    EXPECT_EQ(Box(0), "Disk on fire");
    EXPECT_EQ(Box(0, true), "FATAL ERROR");
    EXPECT_EQ(PlatformTestMessageBoxType(0), static_cast<UINT>(MB_OK | MB_ICONERROR));
    EXPECT_EQ(Box(1), "Gr\u00fc\u00dfe");
    EXPECT_EQ(Box(1, true), "Fehler \u00fc");
    EXPECT_EQ(Box(2, true), "Cap");

    // From here on both variants drop their text without a box, so the count stays at 3.
    app.shuttingDown = true;
    app.ShowError("late");
    app.ShowErrorW(L"late");
    EXPECT_EQ(PlatformTestMessageBoxCount(), 3);
}

TEST_F(AppDialogsTest, InScreensaverModeTextsGoToTheErrorLogEmptiedByTheRunsFirstLine)
{
    // A leftover from an earlier run, which must be gone once the first line is written.
    LumoTest::WriteFileBytes("ScrError.txt", {'o', 'l', 'd', '\n'});
    {
        DialogApp app;
        app.screenSaverMode = true;
        // No one can answer, so the call returns 1 at once, whichever buttons were asked for.
        EXPECT_EQ(app.ShowMessageBox("first", "c", MB_YESNO), 1);
        app.ShowError("second");
        app.ShowErrorW(L"third");
        EXPECT_EQ(app.ShowMessageBoxW(L"fourth", L"c", MB_OK), 1);
        EXPECT_EQ(PlatformTestMessageBoxCount(), 0);
        // Four lines without "old": the first write empties the file and the later ones append,
        // whether the text came in narrow or wide.
        const std::vector<std::string> lines = ErrorLogLines();
        ASSERT_EQ(lines.size(), 4u);
        const char* expected[] = {"first", "second", "third", "fourth"};
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(IsLogLine(lines[i], expected[i])) << lines[i];
    }
    // A new application object starts over: its first line empties the log again, so the four
    // lines above disappear. The emptying is thus tied to the object and not to the process.
    DialogApp nextRun;
    nextRun.LogErrorText("again");
    ASSERT_EQ(ErrorLogLines().size(), 1u);
    EXPECT_TRUE(IsLogLine(ErrorLogLines()[0], "again"));
}

TEST_F(AppDialogsTest, TextsLookUpStoredOrDefaultTexts)
{
    DialogApp app;
    EXPECT_EQ(app.LookupText("DIALOG_BUTTON_CANCEL", "x"), "CANCEL");
    EXPECT_EQ(app.LookupText("NEW_VERSION_BODY", "x"),
              "There is an update available for this product.  Would you like to visit the web site to download it?");
    EXPECT_EQ(app.texts.size(), 8u);
    EXPECT_EQ(app.LookupText("FATAL_ERROR", "FATAL ERROR"), "FATAL ERROR");
    // A stored text wins over the caller's fallback, and over the built-in text where the key
    // already has one.
    app.StoreText("FATAL_ERROR", L"Oops");
    app.StoreText("DIALOG_BUTTON_OK", L"Fine");
    EXPECT_EQ(app.LookupText("FATAL_ERROR", "FATAL ERROR"), "Oops");
    EXPECT_EQ(app.LookupText("DIALOG_BUTTON_OK", "x"), "Fine");
}

TEST_F(AppDialogsTest, OnlyWebAddressesAreOpened)
{
    struct Case {
        const char* url;
        bool opened;
    };
    // The scheme may be in any case but must stand at the very start and be followed by two
    // slashes. A leading blank or option is enough for a refusal, even when an address follows.
    const Case cases[] = {
        {"http://example.org/scores?id=1", true},
        {"HTTPS://Example.org/", true},
        {"hTtP://x", true},
        {"file:///etc/passwd", false},
        {"ftp://example.org/", false},
        {"javascript:alert(1)", false},
        {"/usr/bin/xterm", false},
        {"-e http://x", false},
        {" http://x", false},
        {"http:/x", false},
        {"", false},
    };
    // Each case gets its own application, because an address still pending would affect the next
    // request.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        DialogApp app;
        PlatformTestClearShellExecutes();
        EXPECT_EQ(app.OpenInBrowser(c.url, false), c.opened);
        EXPECT_EQ(app.urlOpenPending, c.opened);
        ASSERT_EQ(PlatformTestShellExecuteCount(), c.opened ? 1 : 0);
        if (c.opened) {
            char target[256] = {};
            PlatformTestShellExecuteTarget(0, target, sizeof target);
            // The address is handed over unchanged, with its original upper and lower case.
            EXPECT_STREQ(target, c.url);
        }
    }

    // A second request for the pending address is already answered.
    DialogApp app;
    PlatformTestClearShellExecutes();
    EXPECT_TRUE(app.OpenInBrowser("http://example.org/", true));
    // The address equals the pending one, so the call reports success without a second launch.
    EXPECT_TRUE(app.OpenInBrowser("http://example.org/", true));
    EXPECT_EQ(PlatformTestShellExecuteCount(), 1);
    EXPECT_TRUE(app.stopAfterUrlOpen);
    EXPECT_EQ(app.pendingUrl, "http://example.org/");
}

TEST_F(AppDialogsTest, AManifestThatCannotBeReadIsReportedAndEndsTheProgram)
{
    // In this style the child process starts the test program anew and runs this test from its
    // beginning, instead of continuing from a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit with 5 is reached only if ReadResourceManifest returns, and that code then fails
    // the check for 1. The pattern is matched against the child's standard error, where the box
    // text has to appear.
    EXPECT_EXIT(
        {
            DialogApp app;
            app.ReadResourceManifest("no/such/manifest.xml");
            std::exit(5);
        },
        // The message first, then the end of a failed start.
        ::testing::ExitedWithCode(1), "message box: FATAL ERROR: .*Resource file not found: no/such/manifest\\.xml");

    // The same failure in two separate calls. With false the report returns to the caller, so it
    // can run in the test process itself and its box can be inspected.
    DialogApp app;
    app.resourceManager->ReadManifest("no/such/manifest.xml");
    app.ReportResourceError(false);
    ASSERT_EQ(PlatformTestMessageBoxCount(), 1);
    // Without this the comparison below would also hold for two empty texts.
    EXPECT_FALSE(Box(0).empty());
    EXPECT_EQ(Box(0), app.resourceManager->ErrorMessage());
}
