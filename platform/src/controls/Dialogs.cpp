// Modal dialogs from templates in memory: the template is read whole first, then the
// dialog's window and its controls are made in dialog units of its font, the dialog
// procedure sees WM_INITDIALOG, and the dialog runs its own message loop with its owner
// disabled until EndDialog. Other windows keep getting their messages meanwhile.
#include "controls/ControlState.h"
#include "controls/Controls.h"
#include "core/Context.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/input.h"
#include "platform/testing.h"
#include "window/WindowState.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace LumoPlatform::Controls {

namespace {

constexpr const char* kDialogClass = "LumoDialog";

struct DialogRecord {
    DLGPROC proc = nullptr;
    INT_PTR result = 0;
    bool ended = false;
};

struct DialogsState {
    std::mutex lock;
    std::map<uintptr_t, std::shared_ptr<DialogRecord>> dialogs;
    PlatformTestDialogScript script = nullptr;
    void* context = nullptr;
};

DialogsState& Dialogs()
{
    static DialogsState* state = new DialogsState();
    return *state;
}

std::shared_ptr<DialogRecord> DialogOf(HWND hwnd)
{
    DialogsState& d = Dialogs();
    std::lock_guard<std::mutex> lock(d.lock);
    auto it = d.dialogs.find(reinterpret_cast<uintptr_t>(hwnd));
    return it == d.dialogs.end() ? nullptr : it->second;
}

// Reads the template's parts in order. Like the system, it trusts the caller's layout:
// a template carries no size to check against.
class TemplateReader {
public:
    explicit TemplateReader(const void* start) : base_(static_cast<const BYTE*>(start)) {}

    template <typename T>
    T Fixed()
    {
        T value;
        std::memcpy(&value, base_ + at_, sizeof value);
        at_ += sizeof value;
        return value;
    }
    WORD Word() { return Fixed<WORD>(); }
    // A zero-terminated 16-bit string, as the layer's 8-bit text.
    std::string Text() { return TextFrom(Word()); }
    // A string, or 0xFFFF and an ordinal (given in `ordinal`, the text empty), or none.
    std::string NameOrOrdinal(int& ordinal)
    {
        ordinal = -1;
        WORD first = Word();
        if (first == 0xFFFF) {
            ordinal = Word();
            return std::string();
        }
        return TextFrom(first);
    }
    void Skip(size_t bytes) { at_ += bytes; }
    void AlignTo4() { at_ = (at_ + 3) & ~static_cast<size_t>(3); }

private:
    std::string TextFrom(WORD first)
    {
        std::string text;
        for (WORD c = first; c != 0; c = Word()) {
            int byte = CodePointTo1252(c);
            text += static_cast<char>(byte < 0 ? '?' : byte);
        }
        return text;
    }

    const BYTE* base_;
    size_t at_ = 0;
};

struct TemplateItem {
    DLGITEMTEMPLATE fixed;
    std::string className;  // empty: a class this layer does not have
    std::string text;
};

const char* ClassOfOrdinal(int ordinal)
{
    switch (ordinal) {
    case 0x0080: return "BUTTON";
    case 0x0081: return "EDIT";
    case 0x0083: return "LISTBOX";
    default: return "";
    }
}

// A quarter of the font's average letter width and an eighth of its height, in pixels.
void BaseUnits(HFONT font, int& x, int& y)
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, FontOr(font));
    SIZE size{};
    GetTextExtentPoint32A(dc, kLetters, 52, &size);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    DeleteDC(dc);
    x = std::max<int>((size.cx / 26 + 1) / 2, 1);
    y = std::max<int>(metrics.tmHeight, 1);
}

HWND NextTabStop(HWND dialog, HWND from, bool backwards)
{
    std::vector<HWND> stops;
    for (HWND child : ChildrenOf(dialog)) {
        auto record = FindWindow(child);
        if (record && (record->style & WS_TABSTOP) && record->visible && record->enabled)
            stops.push_back(child);
    }
    if (stops.empty())
        return nullptr;
    auto it = std::find(stops.begin(), stops.end(), from);
    if (it == stops.end())
        return backwards ? stops.back() : stops.front();
    size_t index = static_cast<size_t>(it - stops.begin());
    return stops[(index + (backwards ? stops.size() - 1 : 1)) % stops.size()];
}

// The control offered the focus at the start: the first tab stop, else the first
// control that can take input.
HWND FirstFocus(HWND dialog)
{
    if (HWND stop = NextTabStop(dialog, nullptr, false))
        return stop;
    for (HWND child : ChildrenOf(dialog)) {
        auto record = FindWindow(child);
        if (record && record->visible && record->enabled)
            return child;
    }
    return nullptr;
}

void Command(HWND dialog, int id)
{
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Enter, Escape and Tab pressed in the dialog; true when the key was the dialog's.
bool DialogKey(HWND dialog, const MSG& msg)
{
    if (msg.message != WM_KEYDOWN || TopLevelOf(msg.hwnd) != dialog)
        return false;
    auto dialogRecord = FindWindow(dialog);
    HWND focus = dialogRecord ? dialogRecord->focusChild : nullptr;
    auto focusRecord = FindWindow(focus);
    switch (msg.wParam) {
    case VK_RETURN: {
        if (focusRecord && focusRecord->className == "EDIT" && (focusRecord->style & ES_MULTILINE) &&
            (focusRecord->style & ES_WANTRETURN))
            return false;
        // A focused push button is the one Enter presses; else the default button.
        int id = IDOK;
        if (focusRecord && focusRecord->className == "BUTTON") {
            id = focusRecord->controlId;
        } else {
            for (HWND child : ChildrenOf(dialog)) {
                auto record = FindWindow(child);
                if (record && record->className == "BUTTON" && (record->style & 0xF) == BS_DEFPUSHBUTTON) {
                    id = record->controlId;
                    break;
                }
            }
        }
        HWND button = GetDlgItem(dialog, id);
        if (!button || IsWindowEnabled(button))
            Command(dialog, id);
        return true;
    }
    case VK_ESCAPE: Command(dialog, IDCANCEL); return true;
    case VK_TAB:
        if (HWND next = NextTabStop(dialog, focus, GetKeyState(VK_SHIFT) < 0))
            SetFocus(next);
        return true;
    default: return false;
    }
}

LRESULT DialogWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<DialogRecord> dialog = DialogOf(hwnd);
    if (dialog && dialog->proc && dialog->proc(hwnd, message, wParam, lParam))
        return TRUE;
    if (message == WM_CLOSE) {
        // The close box is Cancel; the window goes when the dialog ends.
        Command(hwnd, IDCANCEL);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

void RegisterDialogClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSA dialogClass{};
        dialogClass.style = CS_DBLCLKS;
        dialogClass.lpfnWndProc = DialogWindowProc;
        dialogClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
        dialogClass.lpszClassName = kDialogClass;
        RegisterClassA(&dialogClass);
    });
}

// The window, its controls and their font, made from the template. Null (the font
// deleted) when something could not be made.
HWND MakeDialog(const DLGTEMPLATE* dialogTemplate, HWND owner, HFONT& font)
{
    TemplateReader reader(dialogTemplate);
    const DLGTEMPLATE fixed = reader.Fixed<DLGTEMPLATE>();
    int menu = -1;
    int windowClass = -1;
    bool hasMenu = !reader.NameOrOrdinal(menu).empty() || menu >= 0;
    bool hasClass = !reader.NameOrOrdinal(windowClass).empty() || windowClass >= 0;
    if (hasMenu || hasClass) {
        LogUnsupported("DialogBoxIndirectParamA (a dialog with a menu or its own class)");
        return nullptr;
    }
    const std::string title = reader.Text();
    font = nullptr;
    if (fixed.style & DS_SETFONT) {
        const int points = reader.Word();
        const std::string face = reader.Text();
        HDC dc = CreateCompatibleDC(nullptr);
        const int perInch = GetDeviceCaps(dc, LOGPIXELSY);
        DeleteDC(dc);
        font = CreateFontA(-MulDiv(points, perInch, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, face.c_str());
    }
    std::vector<TemplateItem> items;
    for (int i = 0; i < fixed.cdit; ++i) {
        reader.AlignTo4();
        TemplateItem item{};
        item.fixed = reader.Fixed<DLGITEMTEMPLATE>();
        int ordinal = -1;
        item.className = reader.NameOrOrdinal(ordinal);
        if (ordinal >= 0)
            item.className = ClassOfOrdinal(ordinal);
        int textOrdinal = -1;
        item.text = reader.NameOrOrdinal(textOrdinal);
        const WORD extra = reader.Word();
        if (extra > sizeof(WORD))
            reader.Skip(extra - sizeof(WORD));
        items.push_back(item);
    }

    int unitX = 1;
    int unitY = 1;
    BaseUnits(font, unitX, unitY);
    auto across = [&](int units) { return MulDiv(units, unitX, 4); };
    auto down = [&](int units) { return MulDiv(units, unitY, 8); };
    POINT origin{across(fixed.x), down(fixed.y)};
    if (owner)
        ClientToScreen(owner, &origin);
    HWND dialog = CreateWindowExA(fixed.dwExtendedStyle, kDialogClass, title.c_str(),
                                  fixed.style & ~(WS_VISIBLE | WS_CHILD | WS_DISABLED), origin.x, origin.y,
                                  across(fixed.cx), down(fixed.cy), nullptr, nullptr, nullptr, nullptr);
    bool made = dialog != nullptr;
    for (const TemplateItem& item : items) {
        if (!made)
            break;
        HWND control =
            item.className.empty()
                ? nullptr
                : CreateWindowExA(item.fixed.dwExtendedStyle, item.className.c_str(), item.text.c_str(),
                                  item.fixed.style | WS_CHILD, across(item.fixed.x), down(item.fixed.y),
                                  across(item.fixed.cx), down(item.fixed.cy), dialog,
                                  reinterpret_cast<HMENU>(static_cast<intptr_t>(item.fixed.id)), nullptr, nullptr);
        if (!control) {
            LogUnsupported("DialogBoxIndirectParamA (a control of a class this layer does not have)");
            made = false;
            break;
        }
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    if (!made) {
        if (dialog)
            DestroyWindow(dialog);
        if (font)
            DeleteObject(font);
        font = nullptr;
        return nullptr;
    }
    return dialog;
}

// Gives a shown window's host the keyboard.
void TakeKeyboard(HWND hwnd)
{
    auto record = FindWindow(hwnd);
    if (record && record->host && record->visible && !record->minimised)
        SDL_SetWindowInputFocus(record->host);
}

}  // namespace

}  // namespace LumoPlatform::Controls

using namespace LumoPlatform;
using namespace LumoPlatform::Controls;

extern "C" {

INT_PTR DialogBoxIndirectParamA(HINSTANCE, const DLGTEMPLATE* dialogTemplate, HWND owner, DLGPROC proc, LPARAM init)
{
    if (!dialogTemplate) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    RegisterSystemClasses();
    RegisterDialogClass();
    HFONT font = nullptr;
    HWND dialog = MakeDialog(dialogTemplate, owner, font);
    if (!dialog)
        return -1;
    auto record = std::make_shared<DialogRecord>();
    record->proc = proc;
    {
        DialogsState& d = Dialogs();
        std::lock_guard<std::mutex> lock(d.lock);
        d.dialogs[reinterpret_cast<uintptr_t>(dialog)] = record;
    }

    const bool ownerWasActive = owner && GetActiveWindow() == owner;
    const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled)
        EnableWindow(owner, FALSE);
    HWND firstStop = FirstFocus(dialog);
    const INT_PTR focusIt = proc ? proc(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstStop), init) : TRUE;
    if (focusIt && firstStop && IsWindow(firstStop))
        SetFocus(firstStop);

    auto windowRecord = FindWindow(dialog);
    auto ownerRecord = FindWindow(owner);
    bool unattended = PlatformIsHeadless() || !windowRecord || !windowRecord->host;
    if (windowRecord && windowRecord->host && ownerRecord && ownerRecord->host)
        SDL_SetWindowModalFor(windowRecord->host, ownerRecord->host);
    if (IsWindow(dialog)) {
        ShowWindow(dialog, SW_SHOWNORMAL);
        SetForegroundWindow(dialog);
        TakeKeyboard(dialog);
    }

    PlatformTestDialogScript script;
    void* context;
    {
        DialogsState& d = Dialogs();
        std::lock_guard<std::mutex> lock(d.lock);
        script = d.script;
        context = d.context;
    }
    if (script && IsWindow(dialog) && !record->ended)
        script(dialog, context);

    bool closedUnattended = false;
    // A window is mapped some time after it is shown, and a focus asked before that is
    // lost: keys would go on to the disabled owner. The dialog asks again until it has
    // held the keyboard once, for a short while only, so it never keeps taking the keyboard
    // from a program the player turned to.
    bool hadKeyboard = false;
    const Uint32 keyboardAskEnd = SDL_GetTicks() + 3000;
    while (!record->ended && IsWindow(dialog)) {
        MSG msg;
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // The caller's loop must see the quit too.
                PostQuitMessage(static_cast<int>(msg.wParam));
                record->result = 0;
                break;
            }
            if (DialogKey(dialog, msg))
                continue;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            continue;
        }
        if (unattended) {
            // Nobody can answer: closed as with the close box, then cancelled.
            if (!closedUnattended) {
                closedUnattended = true;
                SendMessageA(dialog, WM_CLOSE, 0, 0);
            } else {
                record->result = IDCANCEL;
                record->ended = true;
            }
            continue;
        }
        if (!hadKeyboard && windowRecord && windowRecord->host) {
            if (SDL_GetKeyboardFocus() == windowRecord->host)
                hadKeyboard = true;
            else if (!SDL_TICKS_PASSED(SDL_GetTicks(), keyboardAskEnd))
                TakeKeyboard(dialog);
        }
        WaitForHostEvents(10);
    }

    {
        DialogsState& d = Dialogs();
        std::lock_guard<std::mutex> lock(d.lock);
        d.dialogs.erase(reinterpret_cast<uintptr_t>(dialog));
    }
    if (IsWindow(dialog))
        DestroyWindow(dialog);
    if (font)
        DeleteObject(font);
    if (ownerWasEnabled && IsWindow(owner))
        EnableWindow(owner, TRUE);
    // The keyboard goes back to the owner, as it was the dialog's (a desktop without a
    // window manager would leave it nowhere).
    if (ownerWasActive && IsWindow(owner))
        SetForegroundWindow(owner);
    if (IsWindow(owner))
        TakeKeyboard(owner);
    return record->result;
}

BOOL EndDialog(HWND dialog, INT_PTR result)
{
    std::shared_ptr<DialogRecord> record = DialogOf(dialog);
    if (!record) {
        SetLastError(1400);  // ERROR_INVALID_WINDOW_HANDLE
        return FALSE;
    }
    record->result = result;
    record->ended = true;
    return TRUE;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessageA(item, message, wParam, lParam) : 0;
}

UINT GetDlgItemTextA(HWND dialog, int id, char* text, int size)
{
    HWND item = GetDlgItem(dialog, id);
    if (!item) {
        if (text && size > 0)
            text[0] = '\0';
        return 0;
    }
    return static_cast<UINT>(GetWindowTextA(item, text, size));
}

BOOL SetDlgItemTextA(HWND dialog, int id, const char* text)
{
    HWND item = GetDlgItem(dialog, id);
    return item ? SetWindowTextA(item, text) : FALSE;
}

void PlatformTestSetDialogScript(PlatformTestDialogScript script, void* context)
{
    DialogsState& d = Dialogs();
    std::lock_guard<std::mutex> lock(d.lock);
    d.script = script;
    d.context = context;
}

}  // extern "C"
