/*
 * Counts clicks, pointer travel, key repeats and active time into a GameRecord from two Windows
 * hooks. Install sets the record and the owner pointer, then hooks the calling thread; the hook
 * procedures reach the instance through that pointer and hand each event on to the next hook.
 * Counted clicks and repeats also move the activity clock forward. The record is held by pointer,
 * so it has to outlive the counting.
 */
#include "ranklet/InputStats.h"

#include "platform/input.h"
#include "platform/messages.h"
#include "platform/threads.h"
#include "platform/time.h"

#include <cstdlib>

namespace Lumo {

namespace {

// The hooks are plain procedures; they reach the statistics through the one
// installed instance.
InputStats* gHookOwner = nullptr;

constexpr uint32_t kCpuWindowMs = 750;

}  // namespace

InputStats::~InputStats()
{
    if (gHookOwner == this)
        gHookOwner = nullptr;
}

uint32_t InputStats::Install(GameRecord& game)
{
    // Both pointers are set before hooking, so that the first event already finds its record. A
    // repeated call switches to another record and keeps the existing hooks.
    mGame = &game;
    gHookOwner = this;
    if (mKeyboardHook == nullptr)
        mKeyboardHook = SetWindowsHookExA(WH_KEYBOARD, KeyboardHookProc, nullptr, GetCurrentThreadId());
    if (mMouseHook == nullptr)
        mMouseHook = SetWindowsHookExA(WH_MOUSE, MouseHookProc, nullptr, GetCurrentThreadId());
    POINT point{0, 0};
    if (GetCursorPos(&point))
        mLastMousePoint = point;
    mLastInputTick = GetTickCount();
    return mLastInputTick;
}

void InputStats::Remove()
{
    if (mKeyboardHook != nullptr)
        UnhookWindowsHookEx(mKeyboardHook);
    if (mMouseHook != nullptr)
        UnhookWindowsHookEx(mMouseHook);
    mKeyboardHook = nullptr;
    mMouseHook = nullptr;
    if (gHookOwner == this)
        gHookOwner = nullptr;
}

void InputStats::RestartClock() { mLastInputTick = GetTickCount(); }

void InputStats::AddActiveTime(GameRecord& game)
{
    const uint32_t now = GetTickCount();
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    game.activeMs += now - mLastInputTick;
    mLastInputTick = now;
}

LRESULT InputStats::MouseHookProc(int code, WPARAM wParam, LPARAM lParam)
{
    InputStats* self = gHookOwner;
    if (self != nullptr && self->mGame != nullptr && lParam != 0) {
        GameRecord& game = *self->mGame;
        const UINT message = static_cast<UINT>(wParam);
        if (message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP) {
            ++game.mouseClicks;
            self->AddActiveTime(game);
        }
        const auto* info = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
        const int64_t dx = std::llabs(int64_t{info->pt.x} - self->mLastMousePoint.x);
        const int64_t dy = std::llabs(int64_t{info->pt.y} - self->mLastMousePoint.y);
        // The longer axis counts as the distance: a move by 3 and -7 adds 7.
        game.mousePath += static_cast<uint32_t>(dx > dy ? dx : dy);
        self->mLastMousePoint = info->pt;
    }
    return CallNextHookEx(self != nullptr ? self->mMouseHook : nullptr, code, wParam, lParam);
}

LRESULT InputStats::KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam)
{
    InputStats* self = gHookOwner;
    const uint32_t keyData = static_cast<uint32_t>(lParam);
    const bool goesDown = (keyData & 0x80000000u) == 0;
    const bool wasDown = (keyData & 0x40000000u) != 0;
    // Bit 31 is clear while a key is pressed and bit 30 is set if it was down before, so both
    // together mean auto-repeat; a first press is not counted.
    if (self != nullptr && self->mGame != nullptr && goesDown && wasDown) {
        ++self->mGame->keyRepeats;
        self->AddActiveTime(*self->mGame);
    }
    return CallNextHookEx(self != nullptr ? self->mKeyboardHook : nullptr, code, wParam, lParam);
}

int32_t InputStats::MeasureCpuMhz()
{
    const uint64_t before = ReadTimeStampCounter();
    if (before == 0)
        return 0;
    Sleep(kCpuWindowMs);
    const uint64_t cycles = ReadTimeStampCounter() - before;
    // Cycles per microsecond are MHz: 2,250,000,000 cycles over 750,000 microseconds give 3000.
    // The calling thread sleeps through the whole window.
    return static_cast<int32_t>(cycles / (uint64_t{kCpuWindowMs} * 1000));
}

}  // namespace Lumo
