#pragma once
// Input statistics of the running game: active time, mouse path, clicks and key
// repeats, seen through a keyboard and a mouse hook on the thread that initialised the
// library.
#include "ranklet/GameRecord.h"

#include "platform/hooks.h"

#include <cstdint>

namespace Lumo {

class InputStats {
public:
    // Installs whichever hook is missing, on the calling thread, counting into `game`,
    // and restarts the clocks. Returns the tick count.
    uint32_t Install(GameRecord& game);
    // At exit the hooks may outlive the statistics: they stop counting.
    ~InputStats();
    // Removes the keyboard hook, then the mouse hook.
    void Remove();
    bool HasKeyboardHook() const { return mKeyboardHook != nullptr; }
    bool HasMouseHook() const { return mMouseHook != nullptr; }

    // The clock restarts without adding anything.
    void RestartClock();
    // Adds the gap since the last counted event to the game's active time.
    void AddActiveTime(GameRecord& game);

    // Processor clock in MHz over a 750 ms window; 0 without a cycle counter.
    static int32_t MeasureCpuMhz();

private:
    static LRESULT MouseHookProc(int code, WPARAM wParam, LPARAM lParam);
    static LRESULT KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam);

    HHOOK mKeyboardHook = nullptr;
    HHOOK mMouseHook = nullptr;
    POINT mLastMousePoint{0, 0};
    uint32_t mLastInputTick = 0;
    GameRecord* mGame = nullptr;
};

}  // namespace Lumo
