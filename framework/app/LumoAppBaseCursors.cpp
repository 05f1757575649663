// The mouse cursor: which cursor the kind asks for, system or drawn by the display.
#include "app/LumoAppBase.h"

#include "graphics/DDInterface.h"
#include "graphics/Image.h"

namespace Lumo {

void LumoAppBase::ApplyCursor()
{
    // The system's own cursor shapes are not offered by the platform layer here; the
    // software cursor the display draws is chosen as the game asks.
    if (!display)
        return;
    if (crashed || !mouseInWindow)
        return;
    Image* image = nullptr;
    if (cursorKind >= 0 && cursorKind < 13 && cursorImages[cursorKind] &&
        (playing || customCursors || cursorKind == 12))
        image = cursorImages[cursorKind];
    if (display->SetCursorImage(image))
        forcePresent = true;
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
