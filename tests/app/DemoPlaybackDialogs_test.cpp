// The playback dialogs driven headless through their keys: "J" jumps to a typed time
// (kept in the settings for the next time), "L" lists the markers still ahead and a
// double click on one runs playback to it; cancelling changes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "platform/dialogs.h"
#include "platform/input.h"
#include "platform/registry.h"
#include "platform/testing.h"
#include "platform/time.h"

using LumoTest::TestApp;

namespace {

// What a test wants done inside a dialog, and whether a dialog came up to do it. It travels
// through the platform hook as an untyped context pointer, which RunScript casts back.
struct Script {
    std::function<void(HWND)> body;
    bool ran = false;
};
void RunScript(HWND dialog, void* context)
{
    auto* script = static_cast<Script*>(context);
    // Set before the body runs, so a body that returns early through a failed assertion still
    // counts as having had its dialog.
    script->ran = true;
    script->body(dialog);
}

class PlaybackDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        LumoTest::TestFolder();
        PlatformTestSetHeadless(TRUE);
        PlatformTestUseManualClock(5000000);
        app.demo.playing = true;
        app.demo.demoLength = 100000;
        app.demo.demoTargetUpdate = 0;
        // With 10 ms to an update, 100 updates make one second; the targets and marker times
        // expected below are worked out from that.
        app.scheduler.frameTime = 10;
    }
    void TearDown() override
    {
        app.demo.playing = false;
        PlatformTestSetDialogScript(nullptr, nullptr);
        PlatformTestUseRealClock();
    }
    // Presses a playback key with a script for the dialog it opens; true when a dialog
    // ran the script.
    bool Press(char key, const std::function<void(HWND)>& body)
    {
        Script script{body};
        // The hook holds a pointer to a local variable, so it is taken out again before this
        // function returns. HandleWindowMessage comes back only after the dialog has finished,
        // which makes the flag final by then.
        PlatformTestSetDialogScript(RunScript, &script);
        PlatformTestAdvanceClock(1000000);
        app.HandleWindowMessage(app.mainWindow, WM_CHAR, static_cast<WPARAM>(key), 0);
        PlatformTestSetDialogScript(nullptr, nullptr);
        return script.ran;
    }
    static std::string ItemText(HWND dialog, int id)
    {
        char text[1200] = {};
        GetDlgItemTextA(dialog, id, text, sizeof text);
        return text;
    }
    // The characters are posted, not sent, so they wait in the queue until the script has
    // returned. Whatever should follow the text, such as Enter, must be posted as well or it would
    // overtake it. Reading the text as unsigned char keeps high bytes from turning into negative
    // values.
    static void Type(HWND dialog, const std::string& text)
    {
        for (unsigned char c : text)
            PostMessageA(dialog, WM_CHAR, c, 1);
    }
    // The settings key's value, or "(none)".
    static std::string Stored(const std::string& keyPath)
    {
        // Tells a missing settings key from a key without the value, since one of the cases
        // requires that no key is created.
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return "(no key)";
        char data[2048] = {};
        DWORD size = sizeof data;
        DWORD type = 0;
        LSTATUS status = RegQueryValueExA(key, "DemoJumpTime", nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
        RegCloseKey(key);
        if (status != ERROR_SUCCESS)
            return "(none)";
        EXPECT_EQ(type, REG_SZ);
        EXPECT_GT(size, 0u);
        EXPECT_EQ(data[size - 1], '\0');  // written with its terminator
        return std::string(data, size - 1);
    }

    TestApp app;
};

TEST_F(PlaybackDialogs, JumpToTimeTakesTheTypedTimeAndKeepsItForNextTime)
{
    struct Case {
        const char* name;
        bool keyExists;
        std::string stored;  // the value's bytes before its terminator, "" for none
        std::string shown;   // in the edit when it opens, all selected
        std::function<void(HWND)> act;
        int32_t target;
        std::string after;  // the value afterwards
    };
    auto typeAndEnter = [](const std::string& text) {
        return [text](HWND dialog) {
            Type(dialog, text);
            PostMessageA(dialog, WM_KEYDOWN, VK_RETURN, 1);
        };
    };
    auto press = [](int id) { return [id](HWND dialog) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }; };
    const std::string longValue(1500, '7');
    // The typed time counts back from the end of the demo, with one second more: 1:30 is 90 s or
    // 9000 updates, and 100 more give 100000 - 9100. Plain "90" means the same, and 2:00 gives
    // 12000 + 100. A target of 0 means no jump. Text that is no time is still stored, while
    // cancelling or closing stores nothing. The first case has a zero byte inside the stored
    // value, and only the part before it is shown.
    const Case cases[] = {
        {"the typed time replaces the kept one", true, std::string("2:00\0old", 8), "2:00", typeAndEnter("1:30"),
         100000 - 9100, "1:30"},
        {"the kept time taken as it is", true, "2:00", "2:00", press(IDOK), 100000 - 12100, "2:00"},
        {"the first time", true, "", "", typeAndEnter("90"), 100000 - 9100, "90"},
        {"not a time: kept, nothing moves", true, "2:00", "2:00", typeAndEnter("1.5"), 0, "1.5"},
        {"a long value shows its first 1000 bytes; 500 are taken", true, longValue, longValue.substr(0, 1000),
         press(IDOK), 0, longValue.substr(0, 500)},
        {"Cancel", true, "2:00", "2:00", press(IDCANCEL), 0, "2:00"},
        {"the close box", true, "2:00", "2:00", [](HWND dialog) { PostMessageA(dialog, WM_CLOSE, 0, 0); }, 0, "2:00"},
        {"no settings key: none is made", false, "", "", typeAndEnter("1:30"), 100000 - 9100, "(no key)"},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A trailing separator on the application's key names the same key.
        app.registryKey = "LumoTest\\Jump" + std::to_string(++round) + "\\";
        // The counter was raised just above, so each case works under a key of its own and sees no
        // value left by another.
        const std::string keyPath = "SOFTWARE\\LumoTest\\Jump" + std::to_string(round);
        if (c.keyExists) {
            HKEY key = nullptr;
            ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                      nullptr),
                      ERROR_SUCCESS);
            // An empty entry leaves the key in place without the value, which is the state before
            // the first jump.
            if (!c.stored.empty())
                RegSetValueExA(key, "DemoJumpTime", 0, REG_SZ, reinterpret_cast<const BYTE*>(c.stored.c_str()),
                               static_cast<DWORD>(c.stored.size() + 1));
            RegCloseKey(key);
        }
        app.demo.demoTargetUpdate = 0;
        // The cases take turns between the small and the capital letter, so both open the dialog.
        ASSERT_TRUE(Press(round % 2 ? 'j' : 'J', [&](HWND dialog) {
            char title[32] = {};
            GetWindowTextA(dialog, title, sizeof title);
            EXPECT_STREQ(title, "Jump To Time");
            EXPECT_EQ(ItemText(dialog, 100), c.shown);
            // EM_GETSEL packs the start and end of the selection into one number. From 0 to the
            // text's length means everything is selected, so that typing replaces it.
            EXPECT_EQ(SendDlgItemMessageA(dialog, 100, EM_GETSEL, 0, 0),
                      MAKELPARAM(0, static_cast<int>(c.shown.size())));
            EXPECT_EQ(ItemText(dialog, IDOK), "Ok");
            EXPECT_EQ(ItemText(dialog, IDCANCEL), "Cancel");
            c.act(dialog);
        }));
        EXPECT_EQ(app.demo.demoTargetUpdate, c.target);
        EXPECT_EQ(Stored(keyPath), c.after);
        EXPECT_EQ(app.scheduler.lastResetTime, timeGetTime());  // the dialog's time is not owed
    }
}

TEST_F(PlaybackDialogs, MarkerListOffersTheMarkersAheadAndRunsToTheOneChosen)
{
    app.demo.demoLength = 400000;
    app.scheduler.updateCount = 1000;
    // Playback stands at update 1000, so "boss" at exactly 1000 is no longer ahead and "bonus" at
    // 1001 is the first marker offered.
    app.demo.demoMarkers = {{"start", 10}, {"boss", 1000}, {"bonus", 1001}, {"late", 399999}};
    // A double click on a row of the list, which fills the dialog less 10 pixels a side.
    auto doubleClick = [](int row) {
        return [row](HWND dialog) {
            HWND list = GetDlgItem(dialog, 100);
            HDC dc = CreateCompatibleDC(nullptr);
            SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(list, WM_GETFONT, 0, 0)));
            TEXTMETRICA metrics{};
            GetTextMetricsA(dc, &metrics);
            DeleteDC(dc);
            // The middle of the row in dialog coordinates: 10 pixels down to the list, 2 more to
            // its first row, then whole rows of the list's own font height. The font is read from
            // the list because the row height follows from it.
            const int y = 10 + 2 + row * metrics.tmHeight + metrics.tmHeight / 2;
            PostMessageA(dialog, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(30, y));
        };
    };
    struct Case {
        const char* name;
        std::function<void(HWND)> act;
        int32_t target;
    };
    const Case cases[] = {
        {"the second row", doubleClick(1), 399999},
        {"the first row", doubleClick(0), 1001},
        {"below the rows", doubleClick(5), 0},
        {"a single click only selects",
         [](HWND dialog) { PostMessageA(dialog, WM_LBUTTONDOWN, 0, MAKELPARAM(30, 14)); }, 0},
        {"the close box", [](HWND dialog) { PostMessageA(dialog, WM_CLOSE, 0, 0); }, 0},
        {"Escape", [](HWND dialog) { PostMessageA(dialog, WM_KEYDOWN, VK_ESCAPE, 1); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.demo.demoTargetUpdate = 0;
        ASSERT_TRUE(Press('l', [&](HWND dialog) {
            char text[64] = {};
            GetWindowTextA(dialog, text, sizeof text);
            EXPECT_STREQ(text, "Marker List");
            HWND list = GetDlgItem(dialog, 100);
            RECT client{};
            RECT box{};
            GetClientRect(dialog, &client);
            GetWindowRect(list, &box);
            // GetWindowRect answers in screen coordinates, so the corner is converted before it is
            // compared with the dialog's client area.
            POINT corner{box.left, box.top};
            ScreenToClient(dialog, &corner);
            EXPECT_EQ(corner.x, 10);
            EXPECT_EQ(corner.y, 10);
            EXPECT_EQ(box.right - box.left, client.right - 20);
            EXPECT_EQ(box.bottom - box.top, client.bottom - 20);
            // Only the markers still ahead, with the time from each to the end.
            std::vector<std::pair<std::string, LPARAM>> items;
            LPARAM value = 0;
            for (int i = 0; PlatformTestListBoxItem(list, i, text, sizeof text, &value) >= 0; ++i)
                items.emplace_back(text, value);
            // The times run from the marker to the end and drop fractions: 400000 - 1001 is 398999
            // updates or 3989.99 s, shown as 01:06:29. The last marker is one update from the end
            // and shows zero. Each row's value is the marker's update, which becomes the target
            // when it is chosen.
            EXPECT_EQ(items, (std::vector<std::pair<std::string, LPARAM>>{{"bonus (01:06:29)", 1001},
                                                                          {"late (00:00:00)", 399999}}));
            c.act(dialog);
        }));
        EXPECT_EQ(app.demo.demoTargetUpdate, c.target);
        EXPECT_EQ(app.scheduler.lastResetTime, timeGetTime());
    }
}

TEST_F(PlaybackDialogs, TheMarkerListScrollsSidewaysAsFarAsItsWidestRow)
{
    app.demo.demoLength = 1000;
    const std::string name(120, 'W');
    app.demo.demoMarkers = {{"short", 10}, {name, 20}};
    ASSERT_TRUE(Press('L', [&](HWND dialog) {
        HWND list = GetDlgItem(dialog, 100);
        HDC dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(list, WM_GETFONT, 0, 0)));
        // Marker 20 of 1000 leaves 980 updates, 9.8 s, shown as nine seconds. The row is measured
        // with this suffix because the list's width must cover the whole text and not just the
        // name.
        const std::string row = name + " (00:00:09)";
        SIZE size{};
        GetTextExtentPoint32A(dc, row.c_str(), static_cast<int>(row.size()), &size);
        TEXTMETRICA metrics{};
        GetTextMetricsA(dc, &metrics);
        DeleteDC(dc);
        RECT box{};
        GetClientRect(list, &box);
        // Without a row wider than the list there would be nothing to scroll, and the checks below
        // would prove nothing.
        ASSERT_GT(size.cx, box.right);
        // Scrolled to the end, the row's end and a character more are in view, and no
        // more than that.
        SendMessageA(list, WM_HSCROLL, SB_BOTTOM, 0);
        int offset = -1;
        PlatformTestListBoxScroll(list, nullptr, &offset);
        EXPECT_GE(offset + box.right, size.cx + metrics.tmAveCharWidth);
        // An offset at or past the text's width would have scrolled the row out of sight entirely.
        EXPECT_LT(offset, size.cx);
    }));
}

}  // namespace
