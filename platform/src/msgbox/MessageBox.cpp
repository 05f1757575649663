/*
 * Answers Windows message-box calls, with or without a user. MessageBoxA and MessageBoxW convert
 * their strings to UTF-8 and ask UnattendedAnswer first, which records the box and returns a
 * scripted answer, or the default button where no display can show it. Only a negative result
 * leads to ShowBox, which tries SDL and falls back to the layer's own window. The records and the
 * answer queue live in the shared Context under messageBoxLock; the PlatformTest functions fill,
 * read and clear them, so a test queues its answers before the call that shows the box.
 */
#include "platform/msgbox.h"

#include "controls/Controls.h"
#include "core/Context.h"
#include "platform/testing.h"
#include "window/WindowState.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace LumoPlatform;

namespace {

// Surrogates and values above 0x10FFFF have no UTF-8 form and become U+FFFD. The lead byte tells
// the length and each later byte carries six bits: 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t code)
{
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        code = 0xFFFD;
    }
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::string Utf8FromWindows1252(const char* text)
{
    // 0x80..0x9F of Windows-1252; 0 where the code page leaves a byte undefined.
    static const uint16_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    std::string out;
    // Bytes from 0xA0 up equal their code points, so only 0x80..0x9F go through the table: 0x80
    // gives U+20AC, while 0x81 has a zero entry and gives U+FFFD. A null text yields an empty
    // string.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); p != nullptr && *p != 0; ++p) {
        uint32_t code = *p;
        if (code >= 0x80 && code < 0xA0) {
            code = high[code - 0x80] != 0 ? high[code - 0x80] : 0xFFFD;
        }
        AppendUtf8(out, code);
    }
    return out;
}

// wchar_t holds a whole code point on Linux, so surrogate pairs are not joined: each half would
// become U+FFFD.
std::string Utf8FromWide(const wchar_t* text)
{
    std::string out;
    for (const wchar_t* p = text; p != nullptr && *p != 0; ++p) {
        AppendUtf8(out, static_cast<uint32_t>(*p));
    }
    return out;
}

struct Button {
    int id;
    const char* label;
};

// The list is never empty, since an unknown type falls back to OK; callers index it without a
// check. Its order is what DefaultIndex counts in.
std::vector<Button> ButtonsOf(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "Yes"}, {IDNO, "No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}};
    default: return {{IDOK, "OK"}};
    }
}

size_t DefaultIndex(UINT type, size_t buttons)
{
    // The default-button field starts at bit 8: 0x100 gives index 1. With two buttons a field of
    // 0x200 gives 2, which is out of range, so the first button is used.
    size_t index = (type & MB_DEFMASK) >> 8;
    return index < buttons ? index : 0;
}

// True when no display can show a box: the program runs headless, the video system
// runs (or is told to run) a driver that draws nowhere, or there is no display to
// connect to. A box shown there would wait for a click nobody can give.
bool NoDisplayForBoxes()
{
    if (PlatformIsHeadless()) {
        return true;
    }
    auto drawsNowhere = [](const char* driver) {
        return driver != nullptr && (SDL_strcasecmp(driver, "dummy") == 0 || SDL_strcasecmp(driver, "offscreen") == 0);
    };
    // Once video runs, the driver in use decides and the environment is no longer consulted.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        return drawsNowhere(SDL_GetCurrentVideoDriver());
    }
    if (drawsNowhere(SDL_getenv("SDL_VIDEODRIVER"))) {
        return true;
    }
    auto set = [](const char* name) {
        const char* value = SDL_getenv(name);
        return value != nullptr && value[0] != '\0';
    };
    return !set("DISPLAY") && !set("WAYLAND_DISPLAY");
}

// The answer a box gives without a user: the scripted one, else (where no display can
// show it) its text on the error output and its default button; -1 when the box has to
// be shown.
int UnattendedAnswer(const std::string& text, const std::string& caption, UINT type)
{
    Context& c = Ctx();
    std::lock_guard<std::mutex> guard(c.messageBoxLock);
    // Recorded before an answer is chosen, so scripted, defaulted and shown boxes all appear in
    // the test functions.
    c.shownBoxes.push_back(MessageBoxRecord{text, caption, type});
    if (!c.scriptedAnswers.empty()) {
        // Answers are used up in the order they were queued, one per box. A queued negative value
        // is consumed too, but the callers take it as a request to show the box.
        int answer = c.scriptedAnswers.front();
        c.scriptedAnswers.erase(c.scriptedAnswers.begin());
        return answer;
    }
    if (NoDisplayForBoxes()) {
        std::fprintf(stderr, "message box: %s: %s\n", caption.c_str(), text.c_str());
        std::vector<Button> buttons = ButtonsOf(type);
        return buttons[DefaultIndex(type, buttons.size())].id;
    }
    return -1;
}

// The 8-bit code page form of a wide text ('?' for what it lacks).
std::string Windows1252FromWide(const wchar_t* text)
{
    std::string out;
    for (const wchar_t* p = text; p != nullptr && *p != 0; ++p) {
        int c = *p < 0x80 ? static_cast<int>(*p) : LumoPlatform::CodePointTo1252(static_cast<uint32_t>(*p));
        out += static_cast<char>(c >= 0 ? c : '?');
    }
    return out;
}

// Both encodings are passed because SDL takes UTF-8 while the layer's own window is given the
// Windows-1252 text. An SDL box with several buttons but no Cancel returns 0 when it is closed
// without a choice.
int ShowBox(HWND owner, const std::string& textUtf8, const std::string& captionUtf8, const std::string& text1252,
            const std::string& caption1252, UINT type)
{
    std::vector<Button> buttons = ButtonsOf(type);
    size_t defaultIndex = DefaultIndex(type, buttons.size());
    std::vector<SDL_MessageBoxButtonData> data;
    for (size_t i = 0; i < buttons.size(); ++i) {
        Uint32 flags = 0;
        if (i == defaultIndex) {
            flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        }
        // Escape answers Cancel, or the only button there is; a Yes/No or Abort/Retry/Ignore box
        // gives it no button.
        if (buttons[i].id == IDCANCEL || (buttons.size() == 1)) {
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        }
        data.push_back(SDL_MessageBoxButtonData{flags, buttons[i].id, buttons[i].label});
    }
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: flags = SDL_MESSAGEBOX_ERROR; break;
    case MB_ICONEXCLAMATION: flags = SDL_MESSAGEBOX_WARNING; break;
    default: break;
    }
    // The box only borrows pointers: the strings and the button data must outlive
    // SDL_ShowMessageBox, and the vector must not grow after its address is taken.
    SDL_MessageBoxData box{};
    box.flags = flags;
    box.window = nullptr;
    box.title = captionUtf8.c_str();
    box.message = textUtf8.c_str();
    box.numbuttons = static_cast<int>(data.size());
    box.buttons = data.data();
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        // The host's box needs a helper program the desktop may lack: our own window
        // with the layer's controls stands in.
        std::fprintf(stderr, "message box: SDL could not show it (%s); shown by the layer\n", SDL_GetError());
        std::vector<std::pair<int, std::string>> choices;
        for (const Button& b : buttons)
            choices.emplace_back(b.id, b.label);
        return Controls::RunMessageBox(owner, text1252, caption1252, choices, defaultIndex);
    }
    // Closing the box without a button answers like Escape: Cancel where there is one.
    if (pressed < 0) {
        for (const Button& b : buttons) {
            if (b.id == IDCANCEL) {
                return IDCANCEL;
            }
        }
        // A lone button is the only possible answer. Yes/No closed without a choice returns 0,
        // which is no button's id.
        return buttons.size() == 1 ? buttons[0].id : 0;
    }
    return pressed;
}

}  // namespace

extern "C" int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type)
{
    std::string textUtf8 = Utf8FromWindows1252(text);
    // Only a null caption becomes "Error"; an empty one stays empty.
    std::string captionUtf8 = caption != nullptr ? Utf8FromWindows1252(caption) : "Error";
    int answer = UnattendedAnswer(textUtf8, captionUtf8, type);
    return answer >= 0 ? answer
                       : ShowBox(owner, textUtf8, captionUtf8, text ? text : "", caption ? caption : "Error", type);
}

extern "C" int MessageBoxW(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type)
{
    std::string textUtf8 = Utf8FromWide(text);
    std::string captionUtf8 = caption != nullptr ? Utf8FromWide(caption) : "Error";
    int answer = UnattendedAnswer(textUtf8, captionUtf8, type);
    return answer >= 0 ? answer
                       : ShowBox(owner, textUtf8, captionUtf8, Windows1252FromWide(text),
                                 caption != nullptr ? Windows1252FromWide(caption) : "Error", type);
}

namespace {

// The return value is the full length in bytes without the terminator, even when the copy is cut:
// "Hello" into a buffer of 4 stores "Hel" and returns 5. A null buffer just measures.
int CopyOut(const std::string& value, char* out, int outSize)
{
    if (out != nullptr && outSize > 0) {
        size_t n = value.size() < static_cast<size_t>(outSize - 1) ? value.size() : static_cast<size_t>(outSize - 1);
        std::memcpy(out, value.data(), n);
        out[n] = '\0';
    }
    return static_cast<int>(value.size());
}

}  // namespace

extern "C" void PlatformTestQueueMessageBoxAnswer(int answer)
{
    Context& c = Ctx();
    std::lock_guard<std::mutex> guard(c.messageBoxLock);
    c.scriptedAnswers.push_back(answer);
}

extern "C" int PlatformTestMessageBoxCount()
{
    Context& c = Ctx();
    std::lock_guard<std::mutex> guard(c.messageBoxLock);
    return static_cast<int>(c.shownBoxes.size());
}

extern "C" int PlatformTestMessageBoxText(int index, char* text, int textSize)
{
    Context& c = Ctx();
    std::lock_guard<std::mutex> guard(c.messageBoxLock);
    // The result -1 tells a bad index apart from an empty text, which returns 0.
    if (index < 0 || static_cast<size_t>(index) >= c.shownBoxes.size()) {
        return -1;
    }
    return CopyOut(c.shownBoxes[static_cast<size_t>(index)].text, text, textSize);
}

extern "C" int PlatformTestMessageBoxCaption(int index, char* caption, int captionSize)
{
    Context& c = Ctx();
    std::lock_guard<std::mutex> guard(c.messageBoxLock);
    if (index < 0 || static_cast<size_t>(index) >= c.shownBoxes.size()) {
        return -1;
    }
    return CopyOut(c.shownBoxes[static_cast<size_t>(index)].caption, caption, captionSize);
}

extern "C" UINT PlatformTestMessageBoxType(int index)
{
    Context& c = Ctx();
    std::lock_guard<std::mutex> guard(c.messageBoxLock);
    if (index < 0 || static_cast<size_t>(index) >= c.shownBoxes.size()) {
        // Equals a recorded type of 0, so check the index against the count first.
        return 0;
    }
    return c.shownBoxes[static_cast<size_t>(index)].type;
}

extern "C" void PlatformTestClearMessageBoxes()
{
    Context& c = Ctx();
    std::lock_guard<std::mutex> guard(c.messageBoxLock);
    // Unused answers go as well, so none left over from one test can answer a box of the next.
    c.shownBoxes.clear();
    c.scriptedAnswers.clear();
}
