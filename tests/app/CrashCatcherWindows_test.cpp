// The crash report's windows, headless: driven from the hook their message loop calls,
// with the pointer and keys posted as the host would deliver them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "LoopbackServer.h"
#include "app/CrashCatcher.h"
#include "app/HTTPTransfer.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "platform/testing.h"
#include "platform/window.h"

using Lumo::CrashCatcher;

namespace {

// The hook is a plain function and cannot carry a test's local state, so it forwards to this
// variable, which can hold a capturing lambda.
std::function<void()> gStep;
void CallStep()
{
    // Calling an empty std::function throws, and the hook may run when no step is set.
    if (gStep)
        gStep();
}

// Posting returns at once and leaves the click to the report's own loop, so a step can call this
// from inside that loop. The point is in the window's client area, and the button beneath it
// reacts.
void Click(HWND window, int x, int y)
{
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

// Longer text is cut at 255 characters, enough for the captions and short texts compared here.
std::string TextOf(HWND hwnd)
{
    char text[256] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

// A button's rectangle in its window's client area.
// An address on a port nobody listens on: the connection is refused.
std::string RefusedAddress()
{
    // A server is opened just to obtain a free port, then destroyed at the end of the inner block.
    // The address is built afterwards, when nothing listens on that port any more.
    int refused = 0;
    {
        LumoTest::LoopbackServer gone;
        refused = gone.port;
    }
    return "127.0.0.1:" + std::to_string(refused);
}

// Both rectangles are in screen coordinates, so taking away the parent's corner gives a place that
// does not depend on where the window opened: a button at 108 in a window at 100 is at 8.
RECT PlaceOf(HWND button)
{
    RECT outer{};
    RECT inner{};
    GetWindowRect(GetParent(button), &outer);
    GetWindowRect(button, &inner);
    return RECT{inner.left - outer.left, inner.top - outer.top, inner.right - outer.left, inner.bottom - outer.top};
}

// The report windows run their own blocking loop, so a test sets gStep first and then opens the
// report; the step acts from within the loop until the windows close.
class CrashCatcherWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlatformTestSetHeadless(TRUE);
        PlatformTestClearMessageBoxes();
        CrashCatcher::reportLoopHook = CallStep;
    }
    void TearDown() override
    {
        // The step refers to local variables of the finished test, so it must not be called again.
        gStep = nullptr;
        CrashCatcher::reportLoopHook = nullptr;
        PlatformTestUseRealClock();
        PlatformTestClearMessageBoxes();
        // The transfer object is shared by the process; resetting it keeps an upload left over
        // from one test out of the next.
        Lumo::HTTPTransfer::Instance().Reset();
    }
    static CrashCatcher::ReportSetup Setup(const std::string& host, bool application)
    {
        CrashCatcher::ReportSetup setup;
        setup.submitHost = host;
        setup.hasApplication = application;
        setup.productName = "Birds";
        setup.productVersion = "1.0";
        return setup;
    }
};

TEST_F(CrashCatcherWindows, TheReportWindowOffersSendingOnlyWithAHostAndAnApplication)
{
    struct Case {
        const char* name;
        const char* host;
        bool application;
        bool send;         // a "Send Report" button
        bool sendEnabled;  // ... that can be pressed
        RECT close;        // where "Close Now" is
    };
    // A lone button spans 8 to 392. Two buttons share that width with a gap of 8 between them, 188
    // each: 8 to 196 and 204 to 392. That is why a click at x 300 hits "Close Now" in each case,
    // and one at x 100 hits "Send Report" where it exists.
    const Case cases[] = {
        {"no host", "", true, false, false, {8, 268, 392, 292}},
        {"host and application", "reports.test", true, true, true, {204, 268, 392, 292}},
        {"host without application", "reports.test", false, true, false, {204, 268, 392, 292}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CrashCatcher::SetReportSetup(Setup(c.host, c.application));
        bool seen = false;
        gStep = [&] {
            // The loop calls the step again and again; the flag makes the checks and clicks happen
            // once per case.
            if (seen)
                return;
            seen = true;
            HWND report = CrashCatcher::OpenWindows().report;
            ASSERT_NE(report, nullptr);
            EXPECT_EQ(TextOf(GetDlgItem(report, CrashCatcher::kTextEdit)), "the report");
            HWND send = GetDlgItem(report, CrashCatcher::kFirstButton);
            HWND close = GetDlgItem(report, CrashCatcher::kSecondButton);
            EXPECT_EQ(send != nullptr, c.send);
            if (send) {
                EXPECT_EQ(TextOf(send), "Send Report");
                RECT place = PlaceOf(send);
                EXPECT_EQ(place.left, 8);
                EXPECT_EQ(place.right, 196);
                EXPECT_EQ(IsWindowEnabled(send) != FALSE, c.sendEnabled);
                // Pressing a disabled "Send Report" does nothing: the window stays.
                if (!c.sendEnabled)
                    Click(report, 100, 280);
            }
            ASSERT_NE(close, nullptr);
            EXPECT_EQ(TextOf(close), "Close Now");
            RECT place = PlaceOf(close);
            EXPECT_EQ(place.left, c.close.left);
            EXPECT_EQ(place.top, c.close.top);
            EXPECT_EQ(place.right, c.close.right);
            EXPECT_EQ(place.bottom, c.close.bottom);
            // Posted after the click on the disabled button, so the loop handles that one first
            // and this one ends the window.
            Click(report, 300, 280);
        };
        // Returns only when the window has closed. The flag then proves that the step ran, since
        // otherwise its checks would have passed unseen.
        CrashCatcher::OpenReportWindow("the report", "Exception at 0001:00000010");
        EXPECT_TRUE(seen);
        EXPECT_EQ(CrashCatcher::OpenWindows().report, nullptr);
        EXPECT_EQ(CrashCatcher::OpenWindows().details, nullptr);
    }
}

TEST_F(CrashCatcherWindows, AFailedUploadAsksToRetryAndCancelCloses)
{
    CrashCatcher::SetReportSetup(Setup(RefusedAddress(), true));
    // Answers are used in the order they are queued, and they have to be there beforehand because
    // the test is blocked while the loop runs.
    PlatformTestQueueMessageBoxAnswer(IDRETRY);
    PlatformTestQueueMessageBoxAnswer(IDCANCEL);
    // Phase 0 waits for the report window, 1 for the details window, and 2 does nothing more. The
    // second message box therefore comes from Retry starting the upload again by itself, without
    // another click on "Continue".
    int phase = 0;
    gStep = [&] {
        CrashCatcher::ReportWindows windows = CrashCatcher::OpenWindows();
        if (phase == 0 && windows.report) {
            Click(windows.report, 100, 280);  // Send Report
            phase = 1;
        } else if (phase == 1 && windows.details) {
            // The report window is hidden, not destroyed, while details are asked for, so its
            // handle is still set in this phase.
            EXPECT_FALSE(IsWindowVisible(windows.report));
            EXPECT_EQ(GetFocus(), GetDlgItem(windows.details, CrashCatcher::kTextEdit));
            Click(windows.details, 100, 280);  // Continue, with no text typed
            phase = 2;
        }
    };
    CrashCatcher::OpenReportWindow("the report", "Exception at 0001:00000010");
    EXPECT_EQ(phase, 2);
    // One box for the first failure (Retry), one for the second (Cancel), then closed.
    ASSERT_EQ(PlatformTestMessageBoxCount(), 2);
    for (int i = 0; i < 2; ++i) {
        char text[64];
        char caption[64];
        PlatformTestMessageBoxText(i, text, sizeof text);
        PlatformTestMessageBoxCaption(i, caption, sizeof caption);
        EXPECT_STREQ(text, "Failed to connect to server.");
        EXPECT_STREQ(caption, "Connection Failed");
        // The mask drops the icon and default-button bits, leaving the set of buttons to compare.
        EXPECT_EQ(PlatformTestMessageBoxType(i) & MB_TYPEMASK, static_cast<UINT>(MB_RETRYCANCEL));
    }
}

TEST_F(CrashCatcherWindows, TheProgressCountsDotsEverySecondUpToNine)
{
    // The server takes the request and never answers: the upload stays pending.
    LumoTest::LoopbackServer silent({}, true);
    CrashCatcher::SetReportSetup(Setup(silent.Address(), true));
    // Set before the report opens, so the progress window's seconds are counted on the manual
    // clock from the start.
    PlatformTestUseManualClock(1000000);
    std::vector<std::string> texts;
    bool sent = false;
    bool typed = false;
    bool closed = false;
    gStep = [&] {
        CrashCatcher::ReportWindows windows = CrashCatcher::OpenWindows();
        if (windows.progress) {
            std::string text = TextOf(GetDlgItem(windows.progress, CrashCatcher::kTextEdit));
            // The step runs more often than the text changes, so a text is kept only when it
            // differs from the last one. Fourteen entries go past the return from nine dots to
            // none and show the count starting again.
            if (texts.size() < 14 && (texts.empty() || texts.back() != text))
                texts.push_back(text);
            // Closing aborts the upload: wait until the request has reached the server,
            // which its sending thread may not have finished when the clock is manual.
            if (texts.size() == 14 && !closed && silent.Received()) {
                PostMessageA(windows.progress, WM_CLOSE, 0, 0);  // aborts; the loop ends
                closed = true;
            }
        } else if (windows.details && !typed) {
            // The characters go to the details window in the order typed. The final \r is the
            // Enter key, which the text field stores as \r\n.
            for (char c : std::string("It fell.\r"))
                PostMessageA(windows.details, WM_CHAR, static_cast<unsigned char>(c), 1);
            Click(windows.details, 100, 280);
            typed = true;
        } else if (windows.report && !sent) {
            Click(windows.report, 100, 280);
            sent = true;
        }
    };
    CrashCatcher::OpenReportWindow("the report", "Exception at 0001:00000010");
    // Fewer texts would mean that the windows closed early; stopping here avoids judging a partial
    // list.
    ASSERT_EQ(texts.size(), 14u);
    for (size_t seconds = 0; seconds < texts.size(); ++seconds) {
        std::string want = "Please Wait";
        // Entry 9 has nine dots, entry 10 has none again, and entry 13 has three.
        for (size_t i = 0; i < seconds % 10; ++i)
            want += " .";
        EXPECT_EQ(texts[seconds], want) << "after " << seconds << " s";
    }
    // What was typed went with the report.
    EXPECT_NE(silent.Request().find("name=\"usertext\"\r\n\r\nIt fell.\r\n\r\n--"), std::string::npos);
    // Closing the progress window is the user's choice, so it is not reported as a failed
    // connection.
    EXPECT_EQ(PlatformTestMessageBoxCount(), 0);
}

// Each of the three windows shows the system's error icon.
TEST_F(CrashCatcherWindows, EveryWindowShowsTheErrorIcon)
{
    // The upload fails, and Cancel closes.
    CrashCatcher::SetReportSetup(Setup(RefusedAddress(), true));
    PlatformTestQueueMessageBoxAnswer(IDCANCEL);
    // This is a shared system icon: loading it again gives the same handle, which makes the
    // comparison work, and it is not to be destroyed.
    const HICON error = LoadIconA(nullptr, IDI_ERROR);
    ASSERT_NE(error, nullptr);
    std::vector<HWND> seen;
    // The number of windows seen so far selects the stage. A handle alone would not do, because
    // the report window still exists behind the details window; with the count, each window is
    // checked once and in order.
    gStep = [&] {
        CrashCatcher::ReportWindows windows = CrashCatcher::OpenWindows();
        if (windows.progress && seen.size() == 2) {
            seen.push_back(windows.progress);
            EXPECT_EQ(PlatformTestWindowIcon(windows.progress), error);
        } else if (windows.details && seen.size() == 1) {
            seen.push_back(windows.details);
            EXPECT_EQ(PlatformTestWindowIcon(windows.details), error);
            Click(windows.details, 100, 280);  // Continue
        } else if (windows.report && seen.empty()) {
            seen.push_back(windows.report);
            EXPECT_EQ(PlatformTestWindowIcon(windows.report), error);
            Click(windows.report, 100, 280);  // Send Report
        }
    };
    CrashCatcher::OpenReportWindow("the report", "Exception at 0001:00000010");
    EXPECT_EQ(seen.size(), 3u);
}

TEST(CrashCatcherReporterArguments, TheSetupGoesThroughTheCommandLineWhole)
{
    // The values are chosen to be awkward: a port in the host, an empty version, a blank in the
    // path, and fields whose value is empty or contains an equals sign.
    CrashCatcher::ReportSetup setup;
    setup.submitHost = "reports.test:8080";
    setup.hasApplication = true;
    setup.productName = "Birds";
    setup.productVersion = "";
    setup.attachmentPath = "/tmp/a b.dmo";
    setup.attachFile = true;
    setup.extraFields = {{"level", "3=4"}, {"seed", ""}};
    std::vector<std::string> line = CrashCatcher::ReporterArguments(setup, "Exception at 0002:00000010");
    std::string title;
    CrashCatcher::ReportSetup back;
    ASSERT_TRUE(CrashCatcher::ParseReporterArguments(line, title, back));
    EXPECT_EQ(title, "Exception at 0002:00000010");
    EXPECT_EQ(back.submitHost, setup.submitHost);
    EXPECT_TRUE(back.hasApplication);
    EXPECT_EQ(back.productName, "Birds");
    EXPECT_EQ(back.productVersion, "");
    EXPECT_EQ(back.attachmentPath, setup.attachmentPath);
    EXPECT_TRUE(back.attachFile);
    // "level" must come back as "3=4", so a field is split at its first equals sign and the rest
    // belongs to the value.
    EXPECT_EQ(back.extraFields, setup.extraFields);

    // Nothing noted: no host, no application, nothing attached.
    ASSERT_TRUE(CrashCatcher::ParseReporterArguments(CrashCatcher::ReporterArguments(CrashCatcher::ReportSetup(), "t"),
                                                     title, back));
    // The same object still held the values of the first parse, so the empty fields show that
    // parsing starts from a fresh setup instead of adding to the old one.
    EXPECT_TRUE(back.submitHost.empty());
    EXPECT_FALSE(back.hasApplication);
    EXPECT_FALSE(back.attachFile);

    // In turn: no title at all, an option without its value, an unknown option, and a field with
    // no equals sign. Each one has to fail the whole parse.
    const std::vector<std::vector<std::string>> bad = {
        {}, {"t", "--host"}, {"t", "--colour", "red"}, {"t", "--field", "no-equals"}};
    for (const auto& arguments : bad)
        EXPECT_FALSE(CrashCatcher::ParseReporterArguments(arguments, title, back)) << arguments.size();
}

TEST(CrashCatcherReportText, StackNamesAreUndecoratedWhereTheyCanBe)
{
    // The displacement after the name is kept as it was. In the last case the invalid name stays
    // while the valid one after it is still changed, so one bad name does not end the search.
    const std::pair<const char*, const char*> cases[] = {
        {"0002:00004AA1 lumo-crash-probe _Z9NullWritev+0x7\r\n", "0002:00004AA1 lumo-crash-probe NullWrite()+0x7\r\n"},
        {"x _ZN4Lumo12CrashCatcher7OnFaultERK17PlatformCrashInfoPv+0x1A",
         "x Lumo::CrashCatcher::OnFault(PlatformCrashInfo const&, void*)+0x1A"},
        {"x main+0xCA4\r\n", "x main+0xCA4\r\n"},
        // Not a name with a displacement, or not a valid one: left as it is.
        {"x _Z9NullWritev\r\n", "x _Z9NullWritev\r\n"},
        {"x _Zqq+0x1 _Z9NullWritev+0x2", "x _Zqq+0x1 NullWrite()+0x2"},
    };
    for (const auto& [in, out] : cases) {
        // The report is edited in place, so each case works on its own copy.
        std::string report = in;
        CrashCatcher::UndecorateStackNames(report);
        EXPECT_EQ(report, out);
    }
}

TEST(CrashCatcherReportText, TheMapFileOfTheCurrentFolderAnnotatesTheReport)
{
    namespace fs = std::filesystem;
    fs::path folder = fs::temp_directory_path() /
                      ("lumo-crash-map-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::create_directories(folder);
    // The map file is looked for in the current folder, which belongs to the whole process, so the
    // old one is remembered and put back at the end.
    fs::path before = fs::current_path();
    fs::current_path(folder);
    std::string report = "Logical Address: 0001:00000010\r\n";
    std::string untouched = report;
    // With no map file there, the call reports false and must leave the text alone.
    EXPECT_FALSE(CrashCatcher::AnnotateWithMapFile(untouched));
    EXPECT_EQ(untouched, report);
    {
        // Binary mode keeps the \r\n line ends as written. The inner block closes the stream, so
        // the lines are on disk before the map is read.
        std::ofstream map("birds.map", std::ios::binary);
        map << " 0001:00000000       _Z4Tickv                   00401000 f   stage.obj\r\n"
            << " 0001:00000100       _Z4Drawv                   00401100 f   stage.obj\r\n";
    }
    EXPECT_TRUE(CrashCatcher::AnnotateWithMapFile(report));
    // The address 0001:00000010 lies between Tick at 0 and Draw at 0x100. The nearest name at or
    // below it is taken and the distance added: 0x10 - 0 = 0x10.
    EXPECT_EQ(report, "Logical Address: Tick()+0x10\r\n");
    // Leave the folder before removing it, so that the process is not left in a folder that no
    // longer exists.
    fs::current_path(before);
    fs::remove_all(folder);
}

}  // namespace
