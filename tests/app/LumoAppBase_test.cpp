/*
 * Drives the application object directly, without a message loop: the tests set its fields, call
 * its handlers or Init, and look at the state or text that results. Most use TestApp, and two
 * derive from it locally to record button events or to reach module handles. The global
 * application pointer, the command line and the cursor position are shared by the whole process,
 * so their order of setting matters. Starts that are meant to end the process run in a child
 * process, where the exit code and the message can be checked.
 */
#include "app/LumoAppBase.h"

#include <gtest/gtest.h>

using Lumo::LumoAppBase;

TEST(LumoAppBase, PublishesItselfAndFillsTheSaturationTable)
{
    {
        LumoAppBase app;
        EXPECT_EQ(Lumo::gLumoApp, &app);
        EXPECT_EQ(app.saturationTable[0], 0);
        // The table clamps its index to a byte: 200 and 255 come back unchanged, while 511 gives
        // 255.
        EXPECT_EQ(app.saturationTable[200], 200);
        EXPECT_EQ(app.saturationTable[255], 255);
        EXPECT_EQ(app.saturationTable[511], 255);
    }
    // The destructor has to withdraw the pointer, or later code would reach a dead application
    // through it.
    EXPECT_EQ(Lumo::gLumoApp, nullptr);
}

#include "AppTestSupport.h"
#include "platform/cmdline.h"
#include "platform/input.h"
#include "platform/messages.h"
#include "platform/modules.h"
#include "platform/time.h"
#include "widgets/Dialog.h"

#include <functional>

TEST(LumoAppBase, CrashReportBlockHasItsFiveLines)
{
    LumoTest::TestApp app;
    app.productName = "Birds";
    app.productVersion = "1.0.2";
    app.windowed = false;
    app.mainThreadId = 0x1A2B;
    // 3723 s is 3600 + 2 * 60 + 3, hence 01:02:03. The report shows whole seconds, so the few
    // milliseconds until the call below do not change the text.
    app.loadTime = timeGetTime() - 3723 * 1000;  // 1 h 2 min 3 s ago
    EXPECT_EQ(
        app.CrashReportText(),
        "Product: Birds\r\nVersion: 1.0.2\r\nTime Loaded: 01:02:03\r\nFullscreen: Yes\r\nPrimary ThreadId: 1A2B\r\n");
}

TEST(LumoAppBase, DemoPathsGetTheDataFolderOnlyWhenRelative)
{
    struct Case {
        const char* path;
        bool relative;
    };
    // A drive colon, a backslash or a leading slash is enough to rule a path out: ab\demo.dmo has
    // no drive and still counts as not relative. The one-letter path is shorter than a drive
    // prefix and must still be accepted.
    for (const Case& c : {Case{"", true}, Case{"a", true}, Case{"demo.dmo", true}, Case{"c:demo.dmo", false},
                          Case{"c:\\demo.dmo", false}, Case{"ab\\demo.dmo", false}, Case{"/tmp/demo.dmo", false}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Lumo::LumoAppBase::IsRelativeDemoPath(c.path), c.relative);
    }
}

TEST(LumoAppBase, ScreensaverIgnoresSmallJitterButClosesOnInput)
{
    LumoTest::TestFolder();
    LumoTest::TestApp app;
    app.screenSaverMode = true;
    HWND w = reinterpret_cast<HWND>(0x20);
    app.mainWindow = w;
    app.screenSaver.saverMonitorPowerTime = timeGetTime() - 5000;
    // The cursor is placed before WM_CREATE, so the window starts at x = 100 and the moves below
    // are small steps from a known point.
    PlatformTestSetCursorPos(100, 100);
    app.HandleWindowMessage(w, WM_CREATE, 0, 0);
    for (int i = 1; i <= 3; ++i) {
        PlatformTestSetCursorPos(100 + i, 100);
        EXPECT_EQ(app.HandleWindowMessage(w, WM_MOUSEMOVE, 0, 0), 0);
        EXPECT_FALSE(app.screenSaver.saverClosing);
    }
    // This is 7 pixels from the last move and 10 from the start, against steps of 1 pixel and a
    // total of 3 in the loop.
    PlatformTestSetCursorPos(110, 100);
    app.HandleWindowMessage(w, WM_MOUSEMOVE, 0, 0);
    EXPECT_TRUE(app.screenSaver.saverClosing);

    // Closing is already set in the first application, so the key press needs a new one to prove
    // anything.
    LumoTest::TestApp other;
    other.screenSaverMode = true;
    other.mainWindow = w;
    other.screenSaver.saverMonitorPowerTime = timeGetTime() - 5000;
    other.HandleWindowMessage(w, WM_KEYDOWN, 'A', 0);
    EXPECT_TRUE(other.screenSaver.saverClosing);
}

TEST(LumoAppBase, ListensToButtonsAndDialogs)
{
    struct App : LumoTest::TestApp {
        void OnButtonDown(int id) override { downs.push_back(id); }
        void OnButtonClick(int id) override { clicks.push_back(id); }
        std::vector<int> downs;
        std::vector<int> clicks;
    } app;
    Lumo::LumoAppBase* base = &app;
    Lumo::ButtonListener* buttons = base;
    // The call with a click count ends in OnButtonDown with the id alone: two clicks on button 7
    // add a single 7 to downs.
    buttons->OnButtonDownClicks(7, 2);
    EXPECT_EQ(app.downs, std::vector<int>{7});

    // As the listener of its dialogs, the application turns a dialog's yes and no
    // buttons into button events of its own (dialog id + 2000 and + 3000) and passes
    // nothing else on.
    Lumo::DialogListener* dialogs = base;
    dialogs->OnDialogButtonDown(7, Lumo::Dialog::kYesButton);
    dialogs->OnDialogButtonClick(7, Lumo::Dialog::kYesButton);
    dialogs->OnDialogButtonDown(9, Lumo::Dialog::kNoButton);
    dialogs->OnDialogButtonClick(9, Lumo::Dialog::kNoButton);
    dialogs->OnDialogButtonClick(9, 5);
    EXPECT_EQ(app.downs, (std::vector<int>{7, 2007, 3009}));
    EXPECT_EQ(app.clicks, (std::vector<int>{2007, 3009}));
}

// A start that cannot go on shows its message and ends the process as a failure: the
// display or sound layer that did not load (the text names what this system needs and
// no web address), a demo that cannot be played, an unknown option.
TEST(LumoAppBase, AFailedStartShowsItsMessageAndExitsNonZero)
{
    // The using declarations make the two module handles public here, so that the setup functions
    // in the table can name them as member pointers.
    struct StartApp : LumoTest::TestApp {
        // Gives the library back and leaves the handle null, which is the state Init would see had
        // the layer not loaded.
        void DropModule(HMODULE StartApp::*module)
        {
            FreeLibrary(this->*module);
            this->*module = nullptr;
        }
        using LumoAppBase::ddrawModule;
        using LumoAppBase::dsoundModule;
    };
    struct Case {
        const char* name;
        const char* commandLine;
        std::function<void(StartApp&)> setup;
        const char* message;  // the whole line the headless message box writes
    };
    // The messages are regular expressions searched for in the child's error output, which is why
    // their full stops are escaped.
    const Case cases[] = {
        {"no display", "prog", [](StartApp& app) { app.DropModule(&StartApp::ddrawModule); },
         "message box: You need DirectX: This application could not start its display\\.  It needs the SDL2 library "
         "with a working video driver\\.\n"},
        {"no sound", "prog", [](StartApp& app) { app.DropModule(&StartApp::dsoundModule); },
         "message box: You need DirectX: This application could not start its sound\\.  It needs the SDL2 library "
         "with a working audio driver\\.\n"},
        {"neither", "prog",
         [](StartApp& app) {
             app.DropModule(&StartApp::ddrawModule);
             app.DropModule(&StartApp::dsoundModule);
         },
         "message box: You need DirectX: This application could not start its display and sound\\.  It needs the "
         "SDL2 library with working video and audio drivers\\.\n"},
        {"missing demo", "prog",
         [](StartApp& app) {
             app.demo.playing = true;
             app.demo.demoFileName = "/nonexistent/lumo/x.dmo";
         },
         "message box: FATAL ERROR: Demo file not found: /nonexistent/lumo/x\\.dmo\n"},
        {"unknown option", "prog -nosuchoption", [](StartApp&) {},
         "message box: FATAL ERROR: Invalid command line parameter: -nosuchoption\n"},
    };
    // In this style the child starts the test program anew and runs this test up to the statement
    // under test, so the folder and command line set before it are set in the child too.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    LumoTest::TestFolder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlatformTestSetCommandLine(c.commandLine);
        // The application lives in the child alone. If Init came back, exit code 0 would differ
        // from the expected 1 and fail the case.
        EXPECT_EXIT(
            {
                StartApp app;
                c.setup(app);
                app.Init();
                std::exit(0);  // not reached: the start fails before
            },
            ::testing::ExitedWithCode(1), c.message);
    }
    PlatformTestSetCommandLine(nullptr);
}
