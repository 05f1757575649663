// The mouse cursor: which cursor the kind asks for, system or drawn by the display.
#include "app/LumoAppBase.h"

#include "display/DDInterface.h"
#include "graphics/Image.h"
#include "platform/cursor.h"
#include "platform/input.h"
#include "platform/window.h"

namespace Lumo {

namespace {

constexpr int32_t kCursorKinds = 13;

// The system cursor of a kind: the built-in ones for the hand and drag kinds, none for
// kinds 11 and 12, the arrow for anything unknown.
HCURSOR SystemCursorOfKind(int32_t kind, HCURSOR hand, HCURSOR drag)
{
    switch (kind) {
    case 1:
        // A built-in cursor the system refused leaves the arrow rather than no cursor.
        return hand ? hand : LoadCursorA(nullptr, IDC_ARROW);
    case 2: return drag ? drag : LoadCursorA(nullptr, IDC_ARROW);
    case 3: return LoadCursorA(nullptr, IDC_IBEAM);
    case 4: return LoadCursorA(nullptr, IDC_NO);
    case 5: return LoadCursorA(nullptr, IDC_SIZEALL);
    case 6: return LoadCursorA(nullptr, IDC_SIZENESW);
    case 7: return LoadCursorA(nullptr, IDC_SIZENS);
    case 8: return LoadCursorA(nullptr, IDC_SIZENWSE);
    case 9: return LoadCursorA(nullptr, IDC_SIZEWE);
    case 10: return LoadCursorA(nullptr, IDC_WAIT);
    case 11:
    case 12: return nullptr;
    default: return LoadCursorA(nullptr, IDC_ARROW);
    }
}

}  // namespace

void LumoAppBase::ApplyCursor()
{
    if (!display)
        return;
    if (crashed || !mouseInWindow) {
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));
        return;
    }

    Image* image = cursorKind >= 0 && cursorKind < kCursorKinds ? cursorImages[cursorKind] : nullptr;
    if (image && (demo.playing || customCursors || cursorKind == 12)) {
        if (display->SetCursorImage(image))
            scheduler.forcePresent = true;
        if (demo.playing) {
            // The replayed cursor is drawn by the display; the real mouse shows as "not
            // allowed" over the game so the two are not mistaken for each other.
            POINT mouse{0, 0};
            GetCursorPos(&mouse);
            ScreenToClient(mainWindow, &mouse);
            bool overGame = mouse.x >= 0 && mouse.y >= 0 && mouse.x < width && mouse.y < height;
            SetCursor(LoadCursorA(nullptr, overGame ? IDC_NO : IDC_ARROW));
        } else {
            SetCursor(nullptr);
        }
        return;
    }

    SetCursor(SystemCursorOfKind(cursorKind, handCursor, dragCursor));
    if (display->SetCursorImage(nullptr))
        scheduler.forcePresent = true;
}

void LumoAppBase::SetCursorKind(int32_t kind)
{
    cursorKind = kind;
    ApplyCursor();
}

void LumoAppBase::SetCustomCursorsEnabled(bool on)
{
    customCursors = on;
    ApplyCursor();
}

}  // namespace Lumo
