// Cursors: the system's shapes, monochrome cursors made from two masks, the current
// cursor and the display counter. The host sees them only when its video runs.
#include "cursor/CursorState.h"

#include "platform/cursor.h"
#include "platform/debug.h"
#include "platform/errors.h"
#include "platform/testing.h"
#include "window/WindowState.h"
#include "core/Context.h"

#include <SDL.h>

#include <string>

namespace LumoPlatform {

CursorState& Cursors()
{
    static CursorState state;
    return state;
}

// Takes the window lock, so callers here and in Caret.cpp ask before they take the cursor lock;
// the two are then never held together in this order.
bool CursorHostActive()
{
    if (PlatformIsHeadless())
        return false;
    WindowState& w = Windows();
    std::lock_guard<std::recursive_mutex> lock(w.lock);
    return w.hostVideo;
}

namespace {

constexpr int kMaxCursorSize = 256;

struct SystemShape {
    WORD id;
    SDL_SystemCursor host;
};

// The ids LoadCursorA accepts, each with the host shape that stands for it; an id not in this
// table is refused.
constexpr SystemShape kSystemShapes[] = {
    {32512, SDL_SYSTEM_CURSOR_ARROW},    {32513, SDL_SYSTEM_CURSOR_IBEAM},    {32514, SDL_SYSTEM_CURSOR_WAIT},
    {32642, SDL_SYSTEM_CURSOR_SIZENWSE}, {32643, SDL_SYSTEM_CURSOR_SIZENESW}, {32644, SDL_SYSTEM_CURSOR_SIZEWE},
    {32645, SDL_SYSTEM_CURSOR_SIZENS},   {32646, SDL_SYSTEM_CURSOR_SIZEALL},  {32648, SDL_SYSTEM_CURSOR_NO},
    {32649, SDL_SYSTEM_CURSOR_HAND},
};

const SystemShape* FindSystemShape(WORD id)
{
    for (const SystemShape& shape : kSystemShapes) {
        if (shape.id == id)
            return &shape;
    }
    return nullptr;
}

// A cursor handle is a key of the cursor table, not an address, so an unknown one is found missing
// instead of being dereferenced.
HCURSOR HandleOfId(uintptr_t id) { return reinterpret_cast<HCURSOR>(id); }

// The result points into the table: use it only with the state locked and not after the entry is
// erased.
CursorRecord* FindCursor(CursorState& s, HCURSOR cursor)
{
    auto it = s.cursors.find(reinterpret_cast<uintptr_t>(cursor));
    return it == s.cursors.end() ? nullptr : &it->second;
}

// 0 transparent, 1 black, 2 white, 3 inverted.
int MaskPixel(const CursorRecord& c, int x, int y)
{
    // The leftmost pixel is the highest bit of its byte. With a stride of 2, pixel (10, 2) is in
    // byte 2 * 2 + 1 = 5, under bit 0x20.
    size_t at = static_cast<size_t>(y) * c.stride + x / 8;
    uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
    bool andBit = (c.andPlane[at] & bit) != 0;
    bool xorBit = (c.xorPlane[at] & bit) != 0;
    if (andBit)
        return xorBit ? 3 : 0;
    return xorBit ? 2 : 1;
}

// The host cursor of a record, made on first use; null when the host refuses it.
SDL_Cursor* HostCursor(CursorRecord& c)
{
    // A refusal is remembered, so the host is asked, and the failure logged, once per cursor.
    if (c.host || c.hostRefused)
        return c.host;
    if (c.systemId != 0) {
        const SystemShape* shape = FindSystemShape(c.systemId);
        c.host = shape ? SDL_CreateSystemCursor(shape->host) : nullptr;
    } else {
        // The host's rows are whole bytes; the padding pixels stay transparent.
        int hostStride = (c.width + 7) / 8;
        // The host packs rows to bytes while the record pads them to 16 bits, and its bits mean
        // other colours, so the planes are rebuilt pixel by pixel. A width of 20 takes 3 bytes
        // here and 4 in the record.
        std::vector<uint8_t> data(static_cast<size_t>(hostStride) * c.height, 0);
        std::vector<uint8_t> mask(data.size(), 0);
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                size_t at = static_cast<size_t>(y) * hostStride + x / 8;
                uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
                switch (MaskPixel(c, x, y)) {
                case 1:
                    data[at] |= bit;
                    mask[at] |= bit;
                    break;                       // black
                case 2: mask[at] |= bit; break;  // white
                case 3: data[at] |= bit; break;  // inverted
                default: break;                  // transparent
                }
            }
        }
        c.host = SDL_CreateCursor(data.data(), mask.data(), hostStride * 8, c.height, c.hotX, c.hotY);
    }
    if (!c.host) {
        c.hostRefused = true;
        std::string text = std::string("platform: the host cannot make a cursor (") + SDL_GetError() +
                           "); its default cursor shows instead\n";
        OutputDebugStringA(text.c_str());
    }
    return c.host;
}

// Puts the layer's cursor state on the host. Called with the state locked.
void ShowOnHost(CursorState& s, bool host)
{
    if (!host)
        return;
    CursorRecord* current = FindCursor(s, s.current);
    // The host pointer needs both a current cursor and a display count of at least 0; lacking
    // either, it is hidden.
    if (!current || s.displayCount < 0) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    if (SDL_Cursor* cursor = HostCursor(*current))
        SDL_SetCursor(cursor);
    else
        SDL_SetCursor(SDL_GetDefaultCursor());
    SDL_ShowCursor(SDL_ENABLE);
}

}  // namespace

}  // namespace LumoPlatform

using namespace LumoPlatform;

extern "C" {

HCURSOR LoadCursorA(HINSTANCE instance, const char* name)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(name);
    // A system cursor is asked for by a number in place of the name pointer, at most 0xFFFF;
    // anything larger is taken as a real name. A null name passes here as id 0 and fails in the
    // table lookup.
    if (instance != nullptr || value > 0xFFFF) {
        LogUnsupported("LoadCursorA (cursors from program resources)");
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    WORD id = static_cast<WORD>(value);
    if (!FindSystemShape(id)) {
        LogUnsupported("LoadCursorA (this system cursor id)");
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    CursorState& s = Cursors();
    std::lock_guard<std::mutex> lock(s.lock);
    // Loading the same id again returns the same handle, so handles of system cursors can be
    // compared and are shared by all who load them.
    auto known = s.systemHandles.find(id);
    if (known != s.systemHandles.end())
        return HandleOfId(known->second);
    uintptr_t handle = s.nextHandle++;
    CursorRecord& record = s.cursors[handle];
    record.systemId = id;
    s.systemHandles[id] = handle;
    return HandleOfId(handle);
}

// The planes are copied, so the caller may free them afterwards. The host cursor is not made until
// the cursor is first shown.
HCURSOR CreateCursor(HINSTANCE, int hotX, int hotY, int width, int height, const void* andPlane, const void* xorPlane)
{
    if (!andPlane || !xorPlane || width < 1 || height < 1 || width > kMaxCursorSize || height > kMaxCursorSize ||
        hotX < 0 || hotY < 0 || hotX >= width || hotY >= height) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    CursorRecord record;
    record.hotX = hotX;
    record.hotY = hotY;
    record.width = width;
    record.height = height;
    // Rows are padded to 16 bits: a width of 16 takes 2 bytes, 17 takes 4. Each plane must hold
    // stride times height bytes, which is 128 for a 32 by 32 cursor.
    record.stride = (width + 15) / 16 * 2;
    size_t bytes = static_cast<size_t>(record.stride) * height;
    const auto* andBytes = static_cast<const uint8_t*>(andPlane);
    const auto* xorBytes = static_cast<const uint8_t*>(xorPlane);
    record.andPlane.assign(andBytes, andBytes + bytes);
    record.xorPlane.assign(xorBytes, xorBytes + bytes);

    CursorState& s = Cursors();
    std::lock_guard<std::mutex> lock(s.lock);
    uintptr_t handle = s.nextHandle++;
    s.cursors.emplace(handle, std::move(record));
    return HandleOfId(handle);
}

BOOL DestroyCursor(HCURSOR cursor)
{
    bool host = CursorHostActive();
    CursorState& s = Cursors();
    std::lock_guard<std::mutex> lock(s.lock);
    CursorRecord* record = FindCursor(s, cursor);
    if (!record) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return FALSE;
    }
    // System cursors are shared, so destroying one succeeds without doing anything and its handle
    // stays valid.
    if (record->systemId != 0)
        return TRUE;
    // The cursor is taken off the host before its host object is freed. The record is erased last
    // because `record` points into the table.
    if (s.current == cursor) {
        s.current = nullptr;
        ShowOnHost(s, host);
    }
    if (record->host)
        SDL_FreeCursor(record->host);
    s.cursors.erase(reinterpret_cast<uintptr_t>(cursor));
    return TRUE;
}

// A null cursor is valid and hides the pointer. An unknown handle leaves the current cursor in
// place; the null returned then looks the same as having had no previous cursor, and the last
// error tells them apart.
HCURSOR SetCursor(HCURSOR cursor)
{
    bool host = CursorHostActive();
    CursorState& s = Cursors();
    std::lock_guard<std::mutex> lock(s.lock);
    if (cursor && !FindCursor(s, cursor)) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return nullptr;
    }
    HCURSOR previous = s.current;
    s.current = cursor;
    if (previous != cursor)
        ShowOnHost(s, host);
    return previous;
}

HCURSOR GetCursor()
{
    CursorState& s = Cursors();
    std::lock_guard<std::mutex> lock(s.lock);
    return s.current;
}

// Counts calls rather than switching: from 0, two hides give -2 and it takes two shows to bring
// the pointer back. The host is told only when the count crosses between -1 and 0.
int ShowCursor(BOOL show)
{
    bool host = CursorHostActive();
    CursorState& s = Cursors();
    std::lock_guard<std::mutex> lock(s.lock);
    bool wasShown = s.displayCount >= 0;
    s.displayCount += show ? 1 : -1;
    if (wasShown != (s.displayCount >= 0))
        ShowOnHost(s, host);
    return s.displayCount;
}

void PlatformTestResetCursors()
{
    CursorState& s = Cursors();
    {
        // The inner block releases the lock before DestroyCaret, which takes the same
        // non-recursive mutex. Cursors already made keep their handles.
        std::lock_guard<std::mutex> lock(s.lock);
        s.current = nullptr;
        s.displayCount = 0;
    }
    DestroyCaret();
}

// Answers from the layer's own state, so it also works when no host video runs.
BOOL PlatformTestCursorShown()
{
    CursorState& s = Cursors();
    std::lock_guard<std::mutex> lock(s.lock);
    return s.current != nullptr && s.displayCount >= 0;
}

BOOL PlatformTestCursorShape(HCURSOR cursor, int* hotX, int* hotY, int* width, int* height)
{
    CursorState& s = Cursors();
    std::lock_guard<std::mutex> lock(s.lock);
    const CursorRecord* record = FindCursor(s, cursor);
    if (!record)
        return FALSE;
    if (hotX)
        *hotX = record->hotX;
    if (hotY)
        *hotY = record->hotY;
    if (width)
        *width = record->width;
    if (height)
        *height = record->height;
    return TRUE;
}

int PlatformTestCursorPixel(HCURSOR cursor, int x, int y)
{
    CursorState& s = Cursors();
    std::lock_guard<std::mutex> lock(s.lock);
    const CursorRecord* record = FindCursor(s, cursor);
    // System cursors have no planes to read, so they give -1, as do unknown handles and points
    // outside the shape.
    if (!record || record->systemId != 0 || x < 0 || y < 0 || x >= record->width || y >= record->height)
        return -1;
    return MaskPixel(*record, x, y);
}

}  // extern "C"
