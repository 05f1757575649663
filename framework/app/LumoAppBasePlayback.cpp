// The keys that control a demo while it plays, and the two dialogs they open: the list
// of the demo's markers still ahead and the prompt for a time to jump to. Positions are
// counted back from the demo's end, since playback can only move forward.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/DemoPlaybackTexts.h"
#include "app/LumoAppBase.h"
#include "core/Debug.h"
#include "core/Strings.h"
#include "platform/dialogs.h"
#include "platform/registry.h"
#include "platform/time.h"

namespace Lumo {

namespace {

// Control classes of a template, by the system's ordinals.
constexpr WORD kButtonClass = 0x0080;
constexpr WORD kEditClass = 0x0081;
constexpr WORD kListBoxClass = 0x0083;

constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
constexpr int kMarkerListId = 100;
constexpr int kJumpTimeId = 100;
constexpr const char* kJumpTimeValue = "DemoJumpTime";
// The most of the stored jump time that is read, and of the typed one that is taken.
constexpr size_t kJumpTimeReadBytes = 1000;
constexpr int kJumpTimeTypedChars = 500;

// The update `milliseconds` before the end of a demo of `demoLength` updates. A point
// before the demo's start stays there, where running to it does nothing, rather than
// wrapping round into the demo.
int32_t UpdateBeforeEnd(int32_t demoLength, int64_t milliseconds, int32_t frameTime)
{
    return static_cast<int32_t>(std::max<int64_t>(int64_t{demoLength} - milliseconds / frameTime, INT32_MIN));
}

// A dialog template in a zero-initialised block, in the system's layout: 16-bit
// strings, every control at a 4-byte boundary from the start.
class DialogTemplateBlock {
public:
    DialogTemplateBlock(const char* title, short x, short y, short cx, short cy)
    {
        const DLGTEMPLATE fixed{kDialogStyle, 0, 0, x, y, cx, cy};
        Put(&fixed, sizeof fixed);
        Word(0);  // no menu
        Word(0);  // the system's dialog class
        Text(title);
        Word(8);  // points
        Text("Tahoma");
    }
    void AddItem(DWORD style, DWORD exStyle, short x, short y, short cx, short cy, WORD id, WORD classOrdinal,
                 const char* text)
    {
        at_ = (at_ + 3) & ~static_cast<size_t>(3);
        const DLGITEMTEMPLATE fixed{WS_CHILD | WS_VISIBLE | style, exStyle, x, y, cx, cy, id};
        Put(&fixed, sizeof fixed);
        Word(0xFFFF);
        Word(classOrdinal);
        Text(text);
        Word(0);  // no creation data
        WORD count = 0;
        std::memcpy(&count, block_.data() + offsetof(DLGTEMPLATE, cdit), sizeof count);
        ++count;
        std::memcpy(block_.data() + offsetof(DLGTEMPLATE, cdit), &count, sizeof count);
    }
    const DLGTEMPLATE* Template() const { return reinterpret_cast<const DLGTEMPLATE*>(block_.data()); }

private:
    void Put(const void* data, size_t size)
    {
        // The templates here are fixed and far smaller than the block.
        if (at_ + size > block_.size())
            return;
        std::memcpy(block_.data() + at_, data, size);
        at_ += size;
    }
    void Word(WORD w) { Put(&w, sizeof w); }
    void Text(const char* text)
    {
        for (const char* c = text; *c; ++c)
            Word(static_cast<unsigned char>(*c));
        Word(0);
    }

    alignas(4) std::array<BYTE, 1024> block_{};
    size_t at_ = 0;
};

LumoAppBase* AppOf(HWND dialog) { return reinterpret_cast<LumoAppBase*>(GetWindowLongPtrA(dialog, GWLP_USERDATA)); }

// The settings key itself, opened for reading and setting values (never created); null
// when it cannot be opened. These reads and writes are the user's, not the game's: they
// are neither recorded in nor replayed from the demo.
HKEY OpenSettingsKey(const std::string& registryKey)
{
    std::string path = "SOFTWARE\\" + registryKey;
    while (!path.empty() && (path.back() == '\\' || path.back() == '/'))
        path.pop_back();
    HKEY key = nullptr;
    if (registryKey.empty() ||
        RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

// The stored jump time: at most its first 1000 bytes, up to its first zero.
bool ReadJumpTime(HKEY key, std::string& text)
{
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExA(key, kJumpTimeValue, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return false;
    std::vector<BYTE> bytes(std::max<DWORD>(size, 1));
    if (RegQueryValueExA(key, kJumpTimeValue, nullptr, &type, bytes.data(), &size) != ERROR_SUCCESS)
        return false;
    const size_t length = std::min<size_t>(size, kJumpTimeReadBytes);
    const auto* start = reinterpret_cast<const char*>(bytes.data());
    text.assign(start, std::find(start, start + length, '\0'));
    return true;
}

INT_PTR MarkersDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrA(dialog, GWLP_USERDATA, lParam);
        const LumoAppBase& app = *reinterpret_cast<LumoAppBase*>(lParam);
        HWND list = GetDlgItem(dialog, kMarkerListId);
        RECT client{};
        GetClientRect(dialog, &client);
        MoveWindow(list, 10, 10, client.right - 20, client.bottom - 20, TRUE);
        // The list scrolls sideways as far as its widest row, and a character more.
        HDC dc = GetDC(list);
        HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(list, WM_GETFONT, 0, 0)));
        int widest = 0;
        for (const auto& [text, update] :
             DemoMarkerItems(app.demo, app.scheduler.updateCount, app.scheduler.frameTime)) {
            const LRESULT index = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
            SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(index), update);
            SIZE size{};
            GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
            widest = std::max<int>(widest, size.cx);
        }
        TEXTMETRICA metrics{};
        GetTextMetricsA(dc, &metrics);
        if (previous)
            SelectObject(dc, previous);
        ReleaseDC(list, dc);
        SendMessageA(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest + metrics.tmAveCharWidth), 0);
        DebugPrintf("Demo playback: window \"Marker List\" shown\r\n");
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == kMarkerListId && HIWORD(wParam) == LBN_DBLCLK) {
            LumoAppBase& app = *AppOf(dialog);
            const LRESULT index = SendDlgItemMessageA(dialog, kMarkerListId, LB_GETCURSEL, 0, 0);
            if (index == LB_ERR)
                return TRUE;
            const auto update = static_cast<int32_t>(
                SendDlgItemMessageA(dialog, kMarkerListId, LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
            if (update > app.scheduler.updateCount) {
                app.demo.demoTargetUpdate = update;
                EndDialog(dialog, IDOK);
            }
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE: EndDialog(dialog, IDCANCEL); return TRUE;
    default: return FALSE;
    }
}

INT_PTR JumpDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrA(dialog, GWLP_USERDATA, lParam);
        const LumoAppBase& app = *reinterpret_cast<LumoAppBase*>(lParam);
        if (HKEY key = OpenSettingsKey(app.registryKey)) {
            std::string text;
            if (ReadJumpTime(key, text)) {
                SetDlgItemTextA(dialog, kJumpTimeId, text.c_str());
                SendDlgItemMessageA(dialog, kJumpTimeId, EM_SETSEL, 0, -1);
            }
            RegCloseKey(key);
        }
        DebugPrintf("Demo playback: window \"Jump To Time\" shown\r\n");
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            LumoAppBase& app = *AppOf(dialog);
            char text[kJumpTimeTypedChars + 1] = {};
            GetDlgItemTextA(dialog, kJumpTimeId, text, sizeof text);
            if (HKEY key = OpenSettingsKey(app.registryKey)) {
                RegSetValueExA(key, kJumpTimeValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                               static_cast<DWORD>(std::strlen(text) + 1));
                RegCloseKey(key);
            }
            int32_t target = 0;
            if (DemoJumpTarget(text, app.demo.demoLength, app.scheduler.frameTime, target))
                app.demo.demoTargetUpdate = target;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE: EndDialog(dialog, IDCANCEL); return TRUE;
    default: return FALSE;
    }
}

}  // namespace

void LumoAppBase::OnPlaybackKey(int c)
{
    // Milliseconds before the end that the keys "4" to "9" run to.
    static constexpr int32_t kBeforeEnd[] = {120000, 90000, 60000, 30000, 10000, 5000};
    const int32_t frame = scheduler.frameTime > 0 ? scheduler.frameTime : 10;
    switch (std::toupper(c & 0xFF)) {
    case '+': scheduler.speed *= 1.5; break;
    case '-': scheduler.speed /= 1.5; break;
    case '=': scheduler.speed = 1.0; break;
    case '0': demo.demoTargetUpdate = demo.demoLength; break;
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9': demo.demoTargetUpdate = UpdateBeforeEnd(demo.demoLength, kBeforeEnd[(c & 0xFF) - '4'], frame); break;
    case 'J': OpenDemoJumpDialog(); break;
    case 'L': OpenDemoMarkersDialog(); break;
    case 'M': demo.demoRunOn = true; break;
    case 'N':
        demo.demoTargetUpdate = scheduler.updateCount + 1;
        demo.demoDrawNow = true;
        break;
    case 'P':
        demo.demoPaused = !demo.demoPaused;
        ResetUpdateTimer();
        break;
    case 'S': ToggleDemoSound(); break;
    default: break;
    }
}

void LumoAppBase::ToggleDemoSound()
{
    if (GetMusicLevel() != 0) {
        savedMusicLevel = GetMusicLevel();
        SetMusicLevel(0);
    } else {
        SetMusicLevel(savedMusicLevel);
    }
    if (GetSoundLevel() != 0) {
        savedSoundLevel = GetSoundLevel();
        SetSoundLevel(0);
    } else {
        SetSoundLevel(savedSoundLevel);
    }
}

int32_t LumoAppBase::OpenDemoMarkersDialog()
{
    DialogTemplateBlock block("Marker List", 10, 10, 200, 200);
    block.AddItem(WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY, WS_EX_CLIENTEDGE, 5, 5, 190, 195, kMarkerListId, kListBoxClass,
                  "");
    const INT_PTR result = DialogBoxIndirectParamA(nullptr, block.Template(), mainWindow, MarkersDialogProc,
                                                   reinterpret_cast<LPARAM>(this));
    // The time spent in the dialog is not owed to the demo.
    scheduler.lastResetTime = timeGetTime();
    DebugPrintf("Demo playback: \"Marker List\" closed, target update %d\r\n", demo.demoTargetUpdate);
    return static_cast<int32_t>(result);
}

int32_t LumoAppBase::OpenDemoJumpDialog()
{
    DialogTemplateBlock block("Jump To Time", 10, 10, 200, 50);
    block.AddItem(ES_LEFT, WS_EX_CLIENTEDGE, 5, 5, 190, 15, kJumpTimeId, kEditClass, "");
    block.AddItem(BS_DEFPUSHBUTTON, 0, 30, 25, 60, 15, IDOK, kButtonClass, "Ok");
    block.AddItem(BS_PUSHBUTTON, 0, 100, 25, 60, 15, IDCANCEL, kButtonClass, "Cancel");
    const INT_PTR result =
        DialogBoxIndirectParamA(nullptr, block.Template(), mainWindow, JumpDialogProc, reinterpret_cast<LPARAM>(this));
    scheduler.lastResetTime = timeGetTime();
    DebugPrintf("Demo playback: \"Jump To Time\" closed, target update %d\r\n", demo.demoTargetUpdate);
    return static_cast<int32_t>(result);
}

std::vector<std::pair<std::string, int32_t>> DemoMarkerItems(const DemoRecorder& demo, int32_t updateCount,
                                                             int32_t frameTime)
{
    std::vector<std::pair<std::string, int32_t>> items;
    for (const DemoMarker& marker : demo.demoMarkers) {
        if (marker.update <= updateCount)
            continue;  // passed already
        const int64_t t = (int64_t{demo.demoLength} - marker.update) * frameTime;
        const std::string text =
            FormatString("%s (%02d:%02d:%02d)", marker.name.c_str(), static_cast<int>(t / 3600000),
                         static_cast<int>((t / 60000) % 60), static_cast<int>(t / 1000 - (t / 60000) * 60));
        items.emplace_back(text, marker.update);
    }
    return items;
}

bool DemoJumpTarget(const std::string& text, int32_t demoLength, int32_t frameTime, int32_t& target)
{
    if (text.empty() || frameTime <= 0)
        return false;
    int64_t seconds = 0;
    size_t start = 0;
    for (;;) {
        const size_t end = std::min(text.find(':', start), text.size());
        const std::string part = text.substr(start, end - start);
        // A day is far beyond any demo; longer texts are refused before they overflow.
        if (part.empty() || part.size() > 9 || part.find_first_not_of("0123456789") != std::string::npos)
            return false;
        seconds = seconds * 60 + std::stoll(part);
        if (seconds > 1000000000)
            return false;
        if (end == text.size())
            break;
        start = end + 1;
    }
    target = UpdateBeforeEnd(demoLength, (seconds + 1) * 1000, frameTime);
    return true;
}

}  // namespace Lumo
