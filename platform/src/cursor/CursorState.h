#pragma once
// State of the cursor area: the cursors handed out, the current one, the display
// counter and the caret. One object per process, reached through Cursors().
#include "platform/types.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

struct SDL_Cursor;

namespace LumoPlatform {

struct CursorRecord {
    WORD systemId = 0;  // not 0: a shared system cursor
    int hotX = 0;
    int hotY = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> andPlane;  // rows of `stride` bytes
    std::vector<uint8_t> xorPlane;
    int stride = 0;
    SDL_Cursor* host = nullptr;  // made when first shown on the host
    bool hostRefused = false;    // the host could not make it; not asked again
};

struct Caret {
    bool exists = false;
    HWND owner = nullptr;
    HBITMAP bitmap = nullptr;
    int width = 0;
    int height = 0;
    POINT position{0, 0};
    int hideLevel = 1;
};

struct CursorState {
    std::mutex lock;
    std::map<uintptr_t, CursorRecord> cursors;
    std::map<WORD, uintptr_t> systemHandles;
    uintptr_t nextHandle = 0x100;
    HCURSOR current = nullptr;
    int displayCount = 0;
    Caret caret;
};

CursorState& Cursors();

// True when cursors and the caret are to be given to the host's video system.
bool CursorHostActive();

}  // namespace LumoPlatform
