// The clipboard and its memory blocks.
#include "window/WindowState.h"

#include "core/Context.h"
#include "core/Handles.h"
#include "platform/clipboard.h"
#include "platform/errors.h"
#include "platform/testing.h"

#include <SDL.h>

#include <cstring>
#include <vector>

namespace LumoPlatform {
namespace {

struct MemoryBlock : HandleObject {
    std::vector<uint8_t> bytes;
};

struct ClipboardState {
    std::mutex lock;
    bool open = false;
    HWND owner = nullptr;
    std::string text;     // the 8-bit text (Windows-1252 as Latin-1)
    bool hasText = false;
    HGLOBAL narrowOut = nullptr;  // blocks handed out by GetClipboardData, freed on close
    HGLOBAL wideOut = nullptr;
};

ClipboardState& Clip()
{
    static ClipboardState* state = new ClipboardState();
    return *state;
}

std::string ToUtf8(const std::string& latin1)
{
    std::string out;
    for (unsigned char c : latin1) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string FromUtf8(const char* utf8)
{
    std::string out;
    for (const auto* p = reinterpret_cast<const unsigned char*>(utf8); *p;) {
        unsigned c = *p;
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++p;
        } else if ((c >> 5) == 6 && (p[1] & 0xC0) == 0x80) {
            unsigned cp = ((c & 0x1F) << 6) | (p[1] & 0x3F);
            out += cp <= 0xFF ? static_cast<char>(cp) : '?';
            p += 2;
        } else {
            // Characters outside the 8-bit code page become '?'.
            int extra = (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 0;
            out += '?';
            ++p;
            for (int i = 0; i < extra && (*p & 0xC0) == 0x80; ++i)
                ++p;
        }
    }
    return out;
}

HGLOBAL MakeBlock(const void* data, size_t size)
{
    auto block = std::make_shared<MemoryBlock>();
    block->bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    return RegisterHandle(block);
}

}  // namespace
}  // namespace LumoPlatform

using namespace LumoPlatform;

extern "C" {

HGLOBAL GlobalAlloc(UINT, size_t bytes)
{
    auto block = std::make_shared<MemoryBlock>();
    block->bytes.assign(bytes, 0);
    return RegisterHandle(block);
}

void* GlobalLock(HGLOBAL block)
{
    auto object = LookupHandleAs<MemoryBlock>(block);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return object->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL block) { return LookupHandleAs<MemoryBlock>(block) ? TRUE : FALSE; }

HGLOBAL GlobalFree(HGLOBAL block)
{
    if (!LookupHandleAs<MemoryBlock>(block) || !UnregisterHandle(block)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return block;
    }
    return nullptr;
}

size_t GlobalSize(HGLOBAL block)
{
    auto object = LookupHandleAs<MemoryBlock>(block);
    return object ? object->bytes.size() : 0;
}

BOOL OpenClipboard(HWND owner)
{
    ClipboardState& c = Clip();
    std::lock_guard<std::mutex> lock(c.lock);
    if (c.open || ShouldFail("OpenClipboard")) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    c.open = true;
    c.owner = owner;
    return TRUE;
}

BOOL CloseClipboard()
{
    ClipboardState& c = Clip();
    std::lock_guard<std::mutex> lock(c.lock);
    if (!c.open)
        return FALSE;
    c.open = false;
    for (HGLOBAL* out : {&c.narrowOut, &c.wideOut}) {
        if (*out)
            UnregisterHandle(*out);
        *out = nullptr;
    }
    return TRUE;
}

BOOL EmptyClipboard()
{
    ClipboardState& c = Clip();
    std::lock_guard<std::mutex> lock(c.lock);
    if (!c.open)
        return FALSE;
    c.text.clear();
    c.hasText = false;
    if (!PlatformIsHeadless() && Windows().hostVideo)
        SDL_SetClipboardText("");
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE block)
{
    ClipboardState& c = Clip();
    std::lock_guard<std::mutex> lock(c.lock);
    auto object = LookupHandleAs<MemoryBlock>(block);
    if (!c.open || !object)
        return nullptr;
    std::string text;
    if (format == CF_TEXT || format == CF_OEMTEXT) {
        const auto* p = reinterpret_cast<const char*>(object->bytes.data());
        text.assign(p, strnlen(p, object->bytes.size()));
    } else if (format == CF_UNICODETEXT) {
        size_t units = object->bytes.size() / sizeof(wchar_t);
        const auto* p = reinterpret_cast<const wchar_t*>(object->bytes.data());
        for (size_t i = 0; i < units && p[i]; ++i)
            text += p[i] <= 0xFF ? static_cast<char>(p[i]) : '?';
    } else {
        LogUnsupported("SetClipboardData (this format)");
        return nullptr;
    }
    // The clipboard owns the block from here on.
    UnregisterHandle(block);
    c.text = text;
    c.hasText = true;
    if (!PlatformIsHeadless() && Windows().hostVideo)
        SDL_SetClipboardText(ToUtf8(text).c_str());
    return block;
}

HANDLE GetClipboardData(UINT format)
{
    ClipboardState& c = Clip();
    std::lock_guard<std::mutex> lock(c.lock);
    if (!c.open)
        return nullptr;
    std::string text = c.text;
    bool has = c.hasText;
    if (!PlatformIsHeadless() && Windows().hostVideo && SDL_HasClipboardText()) {
        char* host = SDL_GetClipboardText();
        if (host) {
            text = FromUtf8(host);
            has = true;
            SDL_free(host);
        }
    }
    if (!has)
        return nullptr;
    if (format == CF_TEXT || format == CF_OEMTEXT) {
        if (c.narrowOut)
            UnregisterHandle(c.narrowOut);
        c.narrowOut = MakeBlock(text.c_str(), text.size() + 1);
        return c.narrowOut;
    }
    if (format == CF_UNICODETEXT) {
        std::wstring wide(text.begin(), text.end());
        for (size_t i = 0; i < text.size(); ++i)
            wide[i] = static_cast<unsigned char>(text[i]);
        if (c.wideOut)
            UnregisterHandle(c.wideOut);
        c.wideOut = MakeBlock(wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
        return c.wideOut;
    }
    return nullptr;
}

int MultiByteToWideChar(UINT, DWORD, const char* text, int count, wchar_t* out, int outCount)
{
    if (!text) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t length = count < 0 ? std::strlen(text) + 1 : static_cast<size_t>(count);
    if (outCount == 0)
        return static_cast<int>(length);
    if (!out || static_cast<size_t>(outCount) < length) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // Windows-1252: Latin-1 except for the punctuation in 0x80 to 0x9F.
    static const uint16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    for (size_t i = 0; i < length; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        out[i] = (c >= 0x80 && c < 0xA0) ? static_cast<wchar_t>(high[c - 0x80]) : static_cast<wchar_t>(c);
    }
    return static_cast<int>(length);
}

}  // extern "C"
