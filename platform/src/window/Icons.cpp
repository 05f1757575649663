// Icons made from pixels, and the icon a window shows.
#include "window/WindowState.h"

#include "core/Context.h"
#include "platform/cursor.h"
#include "platform/errors.h"
#include "platform/messages.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace LumoPlatform {

namespace {

constexpr int kMaxIconSize = 256;

HICON IconHandle(uintptr_t id) { return reinterpret_cast<HICON>(id); }

}  // namespace

HICON ShownIcon(const WindowRecord& record)
{
    if (record.bigIcon)
        return record.bigIcon;
    if (record.smallIcon)
        return record.smallIcon;
    return record.classIcon;
}

void ShowIconOnHost(WindowState& state, const WindowRecord& record)
{
    if (!record.host)
        return;
    auto icon = state.icons.find(reinterpret_cast<uintptr_t>(ShownIcon(record)));
    if (icon == state.icons.end())
        return;
    IconRecord& shown = icon->second;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(shown.pixels.data(), shown.width, shown.height, 32,
                                                              shown.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return;
    // The host keeps its own copy of the pixels.
    SDL_SetWindowIcon(record.host, surface);
    SDL_FreeSurface(surface);
}

LRESULT SetWindowIconMessage(HWND hwnd, WPARAM kind, HICON icon)
{
    WindowState& w = Windows();
    std::lock_guard<std::recursive_mutex> lock(w.lock);
    auto found = w.windows.find(reinterpret_cast<uintptr_t>(hwnd));
    if (found == w.windows.end() || (kind != ICON_BIG && kind != ICON_SMALL))
        return 0;
    WindowRecord& record = *found->second;
    HICON& slot = kind == ICON_BIG ? record.bigIcon : record.smallIcon;
    HICON previous = slot;
    slot = icon;
    ShowIconOnHost(w, record);
    return reinterpret_cast<LRESULT>(previous);
}

LRESULT GetWindowIconMessage(HWND hwnd, WPARAM kind)
{
    auto record = FindWindow(hwnd);
    if (!record || (kind != ICON_BIG && kind != ICON_SMALL))
        return 0;
    WindowState& w = Windows();
    std::lock_guard<std::recursive_mutex> lock(w.lock);
    return reinterpret_cast<LRESULT>(kind == ICON_BIG ? record->bigIcon : record->smallIcon);
}

}  // namespace LumoPlatform

using namespace LumoPlatform;

extern "C" {

HICON CreateIcon(HINSTANCE, int width, int height, BYTE planes, BYTE bitsPixel, const BYTE* andBits,
                 const BYTE* xorBits)
{
    if (!andBits || !xorBits || width < 1 || height < 1 || width > kMaxIconSize || height > kMaxIconSize) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (planes != 1 || bitsPixel != 32) {
        LogUnsupported("CreateIcon (only one plane of 32 bits per pixel)");
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    bool anyAlpha = false;
    for (size_t i = 0; i < count && !anyAlpha; ++i)
        anyAlpha = xorBits[i * 4 + 3] != 0;

    IconRecord icon;
    icon.width = width;
    icon.height = height;
    icon.pixels.resize(count);
    const size_t maskStride = static_cast<size_t>((width + 15) / 16 * 2);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            const BYTE* bgra = xorBits + i * 4;
            const bool masked =
                (andBits[static_cast<size_t>(y) * maskStride + static_cast<size_t>(x / 8)] >> (7 - x % 8)) & 1;
            // A masked pixel shows what is behind it, whatever its colour.
            if (masked) {
                icon.pixels[i] = 0;
                continue;
            }
            uint32_t alpha = anyAlpha ? bgra[3] : 255;
            icon.pixels[i] =
                alpha << 24 | static_cast<uint32_t>(bgra[2]) << 16 | static_cast<uint32_t>(bgra[1]) << 8 | bgra[0];
        }
    }

    WindowState& w = Windows();
    std::lock_guard<std::recursive_mutex> lock(w.lock);
    uintptr_t id = w.nextIcon++;
    w.icons.emplace(id, std::move(icon));
    return IconHandle(id);
}

HICON LoadIconA(HINSTANCE instance, const char* name)
{
    if (instance != nullptr || reinterpret_cast<uintptr_t>(name) != reinterpret_cast<uintptr_t>(IDI_ERROR)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    WindowState& w = Windows();
    std::lock_guard<std::recursive_mutex> lock(w.lock);
    if (w.errorIcon != 0)
        return IconHandle(w.errorIcon);
    // A white diagonal cross on a red disc with a darker rim, drawn with smooth edges.
    constexpr int kSize = 32;
    IconRecord icon;
    icon.width = kSize;
    icon.height = kSize;
    icon.pixels.resize(kSize * kSize);
    const float centre = (kSize - 1) / 2.0f;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float dx = x - centre;
            const float dy = y - centre;
            const float distance = std::sqrt(dx * dx + dy * dy);
            const float coverage = std::clamp(15.5f - distance, 0.0f, 1.0f);
            uint32_t red = distance > 13.5f ? 0xB00000 : 0xE02020;
            // The cross: near either diagonal, inside the disc.
            const float diagonal = std::min(std::fabs(dx - dy), std::fabs(dx + dy)) / std::sqrt(2.0f);
            if (distance < 10.5f) {
                const float stroke = std::clamp(2.6f - diagonal, 0.0f, 1.0f);
                if (stroke > 0.0f) {
                    const auto mix = [stroke](uint32_t from, uint32_t shift) {
                        const float channel = static_cast<float>((from >> shift) & 0xFF);
                        return static_cast<uint32_t>(channel + (255.0f - channel) * stroke + 0.5f) << shift;
                    };
                    red = mix(red, 16) | mix(red, 8) | mix(red, 0);
                }
            }
            const uint32_t alpha = static_cast<uint32_t>(coverage * 255.0f + 0.5f);
            icon.pixels[static_cast<size_t>(y * kSize + x)] = alpha == 0 ? 0 : alpha << 24 | red;
        }
    }
    uintptr_t id = w.nextIcon++;
    w.icons.emplace(id, std::move(icon));
    w.errorIcon = id;
    return IconHandle(id);
}

BOOL DestroyIcon(HICON icon)
{
    WindowState& w = Windows();
    std::lock_guard<std::recursive_mutex> lock(w.lock);
    // A stock icon is shared by everyone who loaded it.
    if (w.errorIcon != 0 && reinterpret_cast<uintptr_t>(icon) == w.errorIcon)
        return TRUE;
    if (w.icons.erase(reinterpret_cast<uintptr_t>(icon)) == 0) {
        SetLastError(ERROR_INVALID_ICON_HANDLE);
        return FALSE;
    }
    return TRUE;
}

HICON PlatformTestWindowIcon(HWND hwnd)
{
    auto record = FindWindow(hwnd);
    if (!record)
        return nullptr;
    WindowState& w = Windows();
    std::lock_guard<std::recursive_mutex> lock(w.lock);
    return ShownIcon(*record);
}

BOOL PlatformTestIconPixels(HICON icon, int* width, int* height, uint32_t* pixels, int capacity)
{
    WindowState& w = Windows();
    std::lock_guard<std::recursive_mutex> lock(w.lock);
    auto found = w.icons.find(reinterpret_cast<uintptr_t>(icon));
    if (found == w.icons.end())
        return FALSE;
    const IconRecord& record = found->second;
    if (width)
        *width = record.width;
    if (height)
        *height = record.height;
    if (pixels && capacity >= 0 && static_cast<size_t>(capacity) >= record.pixels.size())
        std::memcpy(pixels, record.pixels.data(), record.pixels.size() * sizeof(uint32_t));
    return TRUE;
}

}  // extern "C"
