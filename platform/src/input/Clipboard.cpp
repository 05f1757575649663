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

// No code here resizes `bytes` once the block is registered, so a pointer from GlobalLock stays
// put for as long as the block lives.
struct MemoryBlock : HandleObject {
    std::vector<uint8_t> bytes;
};

struct ClipboardState {
    std::mutex lock;
    bool open = false;
    HWND owner = nullptr;
    std::wstring text;  // the text as code points; the 8-bit forms are Windows-1252
    // Kept apart from `text` because an empty string can be set as clipboard text, which differs
    // from having none.
    bool hasText = false;
    HGLOBAL narrowOut = nullptr;  // blocks handed out by GetClipboardData, freed on close
    HGLOBAL wideOut = nullptr;
};

ClipboardState& Clip()
{
    // Allocated once and not deleted, so the lock and state stay usable while other statics are
    // destroyed at exit.
    static ClipboardState* state = new ClipboardState();
    return *state;
}

// Windows-1252: Latin-1 except for the punctuation in 0x80 to 0x9F.
const uint16_t kHigh1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

wchar_t From1252(unsigned char c)
{
    // The table starts at 0x80, so byte 0x80 reads entry 0 and becomes 0x20AC. Bytes outside 0x80
    // to 0x9F keep their value.
    return (c >= 0x80 && c < 0xA0) ? static_cast<wchar_t>(kHigh1252[c - 0x80]) : static_cast<wchar_t>(c);
}

// '?' for characters the code page does not have.
char To1252(wchar_t w)
{
    if (w < 0x80 || (w >= 0xA0 && w <= 0xFF))
        return static_cast<char>(w);
    // Reverse search of the same table: 0x20AC is found at index 0 and gives back byte 0x80.
    for (int i = 0; i < 32; ++i) {
        if (kHigh1252[i] == static_cast<uint32_t>(w))
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

std::wstring Widen1252(const std::string& text)
{
    std::wstring out;
    for (unsigned char c : text)
        out += From1252(c);
    return out;
}

std::string Narrow1252(const std::wstring& text)
{
    std::string out;
    for (wchar_t w : text)
        out += To1252(w);
    return out;
}

std::string ToUtf8(const std::wstring& text)
{
    std::string out;
    for (wchar_t w : text) {
        auto cp = static_cast<uint32_t>(w);
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            // Three bytes carry 4, 6 and 6 bits: 0x20AC becomes E2 82 AC.
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::wstring FromUtf8(const char* utf8)
{
    std::wstring out;
    for (const auto* p = reinterpret_cast<const unsigned char*>(utf8); *p;) {
        unsigned c = *p++;
        // The lead byte's high bits tell how many continuation bytes follow. A stray continuation
        // byte such as 0x80 matches no pattern, gives -1 and turns into one '?'.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0) {
            out += L'?';
            continue;
        }
        // The mask strips the length bits from the lead byte: for 0xE2, extra is 2, the mask is
        // 0x0F and 2 remains.
        uint32_t cp = extra == 0 ? c : c & (0x3Fu >> extra);
        bool ok = true;
        for (int i = 0; i < extra; ++i) {
            // The terminating zero fails this test as well, so a cut-off sequence cannot read past
            // the end. The byte that fails is not consumed and is decoded next as a new lead byte.
            if ((*p & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (*p++ & 0x3F);
        }
        out += ok ? static_cast<wchar_t>(cp) : L'?';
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

int CodePointTo1252(uint32_t codePoint)
{
    // Where wchar_t has 16 bits, the cast below would turn 0x10041 into 'A' without this check.
    if (codePoint > 0xFFFF)
        return -1;
    char c = To1252(static_cast<wchar_t>(codePoint));
    // '?' is both the failure mark and a real character, so only a '?' that was not asked for
    // counts as missing. The unsigned cast returns 0x80 as 128 and keeps results clear of -1.
    return (c == '?' && codePoint != '?') ? -1 : static_cast<unsigned char>(c);
}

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

// No lock count is kept; the result only tells whether the handle names a memory block.
BOOL GlobalUnlock(HGLOBAL block) { return LookupHandleAs<MemoryBlock>(block) ? TRUE : FALSE; }

HGLOBAL GlobalFree(HGLOBAL block)
{
    // The typed lookup comes first so that a handle to some other kind of object is not released
    // here. Success returns null, failure returns the handle itself.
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
    // Opening does not nest: a second open fails until CloseClipboard, even for the same owner.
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
    // Handles from GetClipboardData end here, so callers must copy the data before closing.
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
    // The host clipboard has to be cleared too, since GetClipboardData prefers its text over
    // `text`.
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
    std::wstring text;
    if (format == CF_TEXT || format == CF_OEMTEXT) {
        const auto* p = reinterpret_cast<const char*>(object->bytes.data());
        // strnlen bounds the scan by the block size, so a block without a terminator is taken
        // whole.
        text = Widen1252(std::string(p, strnlen(p, object->bytes.size())));
    } else if (format == CF_UNICODETEXT) {
        // Whole units only: with a 4-byte wchar_t, a 10-byte block holds 2 units and the last 2
        // bytes are ignored.
        size_t units = object->bytes.size() / sizeof(wchar_t);
        const auto* p = reinterpret_cast<const wchar_t*>(object->bytes.data());
        for (size_t i = 0; i < units && p[i]; ++i)
            text += p[i];
    } else {
        // Returning before the block is unregistered leaves it with the caller, who must still
        // free it.
        LogUnsupported("SetClipboardData (this format)");
        return nullptr;
    }
    // The clipboard owns the block from here on.
    UnregisterHandle(block);
    c.text = text;
    c.hasText = true;
    if (!PlatformIsHeadless() && Windows().hostVideo)
        SDL_SetClipboardText(ToUtf8(text).c_str());
    // The handle now serves only as a sign of success, as it is already out of the handle table
    // and the text has been copied.
    return block;
}

HANDLE GetClipboardData(UINT format)
{
    ClipboardState& c = Clip();
    std::lock_guard<std::mutex> lock(c.lock);
    if (!c.open)
        return nullptr;
    std::wstring text = c.text;
    bool has = c.hasText;
    // Host text wins, so a copy made in another program is seen. The stored text is the fallback
    // when the host has none or cannot be read.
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
        std::string narrow = Narrow1252(text);
        // Asking again for the same format drops the earlier block, so its old handle stops
        // working even before the clipboard closes.
        if (c.narrowOut)
            UnregisterHandle(c.narrowOut);
        // The extra byte is the terminator: "abc" gives a 4-byte block.
        c.narrowOut = MakeBlock(narrow.c_str(), narrow.size() + 1);
        return c.narrowOut;
    }
    if (format == CF_UNICODETEXT) {
        if (c.wideOut)
            UnregisterHandle(c.wideOut);
        c.wideOut = MakeBlock(text.c_str(), (text.size() + 1) * sizeof(wchar_t));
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
    // A negative count includes the terminator, so "abc" with -1 gives 4. With a count of 3 it
    // gives 3 and the output is not terminated.
    size_t length = count < 0 ? std::strlen(text) + 1 : static_cast<size_t>(count);
    // A zero outCount asks for the size needed. Each byte becomes exactly one wchar_t, so the
    // length is the answer.
    if (outCount == 0)
        return static_cast<int>(length);
    // The size is checked before the loop, so a buffer that is too small is left untouched.
    if (!out || static_cast<size_t>(outCount) < length) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    for (size_t i = 0; i < length; ++i)
        out[i] = From1252(static_cast<unsigned char>(text[i]));
    return static_cast<int>(length);
}

}  // extern "C"
