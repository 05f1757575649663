// Presenting the frame, the software cursor the cursor thread moves between frames,
// and the screen image over the drawing or video-memory surface.
#include <algorithm>
#include <cmath>

#include "display/D3DInterface.h"
#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "graphics/Graphics.h"
#include "platform/window.h"

namespace Lumo {

namespace {

// Rect holds a position and a size while RECT holds edges, with right and bottom lying one past
// the last pixel: Rect(10, 20, 64, 64) becomes {10, 20, 74, 84}.
RECT ToRECT(const Rect& r) { return RECT{r.x, r.y, r.x + r.width, r.y + r.height}; }

Rect Moved(const Rect& r, int dx, int dy) { return Rect(r.x + dx, r.y + dy, r.width, r.height); }

}  // namespace

// Screen position of the window's client corner. The primary surface covers the whole screen, so
// picture coordinates need this offset before they address it; without a window the offset stays
// 0, 0.
POINT DDInterface::ClientOrigin() const
{
    POINT origin{0, 0};
    if (window)
        ClientToScreen(window, &origin);
    return origin;
}

// The square centred on a position in drawing coordinates, neither mapped nor clipped: with a 64
// by 64 area, (100, 100) gives Rect(68, 68, 64, 64). EraseCursor relies on it matching what
// CursorPlacement computes for the drawing surface.
Rect DDInterface::CursorArea(int x, int y) const
{
    return Rect(x - cursorAreaWidth / 2, y - cursorAreaHeight / 2, cursorAreaWidth, cursorAreaHeight);
}

// Both sizes stay 0 when there is no primary or its description can't be read, so callers that
// clip against them must expect an empty rectangle.
void DDInterface::GetPrimarySize(int& width, int& height)
{
    width = height = 0;
    if (!primary)
        return;
    DDSURFACEDESC desc{};
    desc.dwSize = kDDSurfaceDescSize;
    if (SUCCEEDED(primary->GetSurfaceDesc(&desc))) {
        width = static_cast<int>(desc.dwWidth);
        height = static_cast<int>(desc.dwHeight);
    }
}

// Shows the finished frame with the cursor under the display lock. False means the display is not
// initialised, the 3D renderer reported an error, or RecordDXError returned true for the final
// blit or flip.
bool DDInterface::Present(const Rect* area)
{
    std::lock_guard<std::recursive_mutex> guard(Lock());
    if (!initialised)
        return false;
    // SetCursorPosition tests this flag before it takes the lock, so during a frame the cursor
    // thread just stores its position instead of waiting here.
    presenting = true;
    if (use3D) {
        // The 3D step: a Direct3D failure during the frame fails it and switches 3D
        // off, so that the application re-initialises the display in 2D; otherwise the
        // scene ends and the drawing surface is shown as in 2D.
        if (!D3DErrorText().empty()) {
            // The flag has to be cleared on this early exit too, otherwise SetCursorPosition would
            // keep returning before it draws anything.
            presenting = false;
            use3D = false;
            return false;
        }
        renderer->Flush();
    }

    RECT destination, source;
    DDBLTFX fx{};
    fx.dwSize = kDDBltFxSize;
    // An aspect-corrected picture is scaled into presentRect as a whole, so a requested area,
    // which is in unscaled coordinates, is ignored there.
    if (!area || aspectCorrected) {
        destination = ToRECT(presentRect);
        source = RECT{0, 0, drawWidth, drawHeight};
    } else {
        destination = source = ToRECT(*area);
    }
    if (aspectCorrected)
        fx.dwDDFX = DDBLTFX_ARITHSTRETCHY;
    // Only the destination moves to the screen position; the source stays in the coordinates of
    // the surface it is read from.
    const POINT origin = ClientOrigin();
    destination.left += origin.x;
    destination.right += origin.x;
    destination.top += origin.y;
    destination.bottom += origin.y;

    HRESULT hr;
    const char* operation;
    if (windowed) {
        // One snapshot of the position the cursor thread writes. Drawing and erasing both read
        // drawnX and drawnY, so they must agree even if cursorX changes meanwhile.
        drawnX = cursorX;
        drawnY = cursorY;
        if (use3D && !videoMemoryDraw) {
            // The 3D screen is drawn by GL alone: the cursor goes onto the window's
            // picture after the frame, as it does between frames. Drawn onto the
            // screen in software, it would make GL's picture come back before it and
            // go up again whole at the next frame's first draw.
            hr = primary->Blt(&destination, drawSurface, &source, DDBLT_WAIT, &fx);
            if (SUCCEEDED(hr))
                DrawCursor(primary, true);
        } else if (!videoMemoryDraw) {
            DrawCursor(drawSurface, false);
            // EraseCursor resets cursorDrawn, so the result of the draw is kept aside first. It is
            // false when no background was saved, and then there is nothing to put back.
            const bool drawn = cursorDrawn;
            hr = primary->Blt(&destination, drawSurface, &source, DDBLT_WAIT, &fx);
            if (drawn) {
                EraseCursor(drawSurface);
                // The primary now shows the cursor, and oldArea holds what lies under it.
                cursorDrawn = true;
            }
        } else {
            DrawCursor(secondSurface, true);
            hr = primary->Blt(&destination, secondSurface, &source, DDBLT_WAIT, &fx);
        }
        operation = "Redraw Windowed";
    } else if (host && host->RequestedDisplay().allowFlip && !host->SystemBoxShown()) {
        // With video-memory drawing the screen image already lies on secondSurface, so the copy is
        // needed just for a frame made on drawSurface.
        if (!videoMemoryDraw)
            secondSurface->Blt(&destination, drawSurface, &source, DDBLT_WAIT, &fx);
        drawnX = cursorX;
        drawnY = cursorY;
        // The cursor goes onto the back buffer before the flip, so frame and cursor appear
        // together.
        DrawCursor(secondSurface, true);
        hr = primary->Flip(nullptr, DDFLIP_WAIT);
        operation = "Redraw FullScreen Flip";
    } else {
        hr = primary->Blt(&destination, drawSurface, &source, DDBLT_WAIT, &fx);
        operation = "Redraw FullScreen Blt";
    }
    presenting = false;
    return !RecordDXError(operation, hr);
}

// The cursor's area for a target: on the screen (the primary or the back buffer) the
// position is mapped through the present rectangle, so that an aspect-corrected
// picture shows the cursor where the game put it; on the drawing surface it is the
// position itself. The area is clipped to the picture.
static void CursorPlacement(const DDInterface& d, bool screen, int x, int y, Rect& area, Rect& visible)
{
    int cx = x, cy = y;
    Rect bounds(0, 0, d.drawWidth, d.drawHeight);
    if (screen) {
        bounds = d.presentRect;
        // A drawing size of 0 would divide by zero, so the position is then left unmapped.
        if (d.drawWidth > 0 && d.drawHeight > 0) {
            // Example: a drawing width of 640 shown 1280 wide from x 0 puts cursor x 100 at 100 *
            // 1280 / 640 = 200. The 64-bit product keeps large positions from overflowing.
            cx = d.presentRect.x + static_cast<int>(int64_t{x} * d.presentRect.width / d.drawWidth);
            cy = d.presentRect.y + static_cast<int>(int64_t{y} * d.presentRect.height / d.drawHeight);
        }
    }
    // Only the centre is mapped; the square keeps its size, so the cursor picture is not scaled
    // with the frame.
    area = Rect(cx - d.cursorAreaWidth / 2, cy - d.cursorAreaHeight / 2, d.cursorAreaWidth, d.cursorAreaHeight);
    visible = Rect::Intersection(area, bounds);
}

// Draws the cursor centred in a square whose corner is at the offset. An image with two or more
// rows is an animation whose cels are stacked vertically. DrawCursor advances it and MoveCursor
// doesn't, so moving a drawn cursor leaves the animation's pace alone.
void DDInterface::DrawCursorPicture(DDImage* destination, int offsetX, int offsetY, bool advance)
{
    if (!destination || !cursorImage)
        return;
    Graphics g(destination);
    if (cursorImage->rows >= 2) {
        if (advance) {
            // The cel changes every third or fourth advancing draw. With 4 rows the counter passes
            // 3.9 to 4.2 and starts again at 0, so the cel index stays below rows.
            cursorFrame += 0.3f;
            if (static_cast<int>(cursorFrame) >= cursorImage->rows)
                cursorFrame = 0;
        }
        const int x = offsetX + ((cursorAreaWidth - cursorImage->width) >> 1);
        // The height of one cel counts here, not that of the image: a 128 high image of 4 rows in
        // a 64 high area starts (64 - 32) / 2 = 16 below the offset.
        const int y = offsetY + ((cursorAreaHeight - cursorImage->height / cursorImage->rows) >> 1);
        g.DrawCel(cursorImage, x, y, static_cast<int>(cursorFrame));
    } else {
        g.DrawImage(cursorImage, offsetX + (cursorAreaWidth - cursorImage->width) / 2,
                    offsetY + (cursorAreaHeight - cursorImage->height) / 2);
    }
}

// Saves what lies under the cursor into oldArea, then draws the cursor at drawnX, drawnY, which
// the caller sets beforehand. Without a cursor image, primary, target or oldArea it draws nothing
// and marks the cursor as not drawn.
void DDInterface::DrawCursor(IDirectDrawSurface* target, bool screenCoordinates)
{
    std::lock_guard<std::recursive_mutex> guard(Lock());
    if (!cursorImage || !primary || !target || !oldArea) {
        cursorDrawn = false;
        return;
    }
    int w, h;
    GetPrimarySize(w, h);
    const bool onDrawSurface = target == drawSurface;
    Rect area, visible;
    CursorPlacement(*this, !onDrawSurface, drawnX, drawnY, area, visible);
    const POINT origin = screenCoordinates ? ClientOrigin() : POINT{0, 0};
    Rect onTarget = Moved(visible, origin.x, origin.y);
    // How far the visible part starts inside the square. At x 12 a 64 wide square begins at -20,
    // so ox is 20 and columns 20 to 63 are used.
    int ox = visible.x - area.x, oy = visible.y - area.y;

    RECT saveTo{ox, oy, ox + visible.width, oy + visible.height};
    RECT saveFrom = ToRECT(onTarget);
    bool saved = SUCCEEDED(oldArea->Blt(&saveTo, target, &saveFrom, DDBLT_WAIT, nullptr));
    // The blit can fail when the rectangle reaches beyond the surface, as with a window partly off
    // the screen. The second try clips to the primary and shifts ox and oy by what was cut off, so
    // saved pixels keep their place in the square.
    if (!saved) {
        const Rect clipped = Rect::Intersection(onTarget, Rect(0, 0, w, h));
        ox += clipped.x - onTarget.x;
        oy += clipped.y - onTarget.y;
        onTarget = clipped;
        saveTo = RECT{ox, oy, ox + onTarget.width, oy + onTarget.height};
        saveFrom = ToRECT(onTarget);
        saved = SUCCEEDED(oldArea->Blt(&saveTo, target, &saveFrom, DDBLT_WAIT, nullptr));
    }
    // Only a saved background can be restored, so erasing and moving depend on this result.
    cursorDrawn = saved;

    // The cursor is composed over a copy of the background in newArea and reaches the target in a
    // single blit, so a visible surface doesn't show the bare background in between. On the 2D
    // drawing surface it is drawn directly through the screen image.
    if (!onDrawSurface || use3D) {
        RECT part{ox, oy, ox + onTarget.width, oy + onTarget.height};
        newArea->Blt(&part, oldArea, &part, DDBLT_WAIT, nullptr);
        DrawCursorPicture(newAreaImage, 0, 0, true);
        RECT to = ToRECT(onTarget);
        target->Blt(&to, newArea, &part, DDBLT_WAIT, nullptr);
    } else {
        DrawCursorPicture(screenImage, area.x, area.y, true);
    }
}

// Puts the saved background back at drawnX, drawnY, using unmapped drawing coordinates. Clearing
// cursorDrawn makes a second call do nothing, so an outdated background isn't restored.
void DDInterface::EraseCursor(IDirectDrawSurface* target)
{
    std::lock_guard<std::recursive_mutex> guard(Lock());
    if (!cursorDrawn || !primary || !target || !oldArea)
        return;
    const Rect area = CursorArea(drawnX, drawnY);
    const Rect visible = Rect::Intersection(area, Rect(0, 0, drawWidth, drawHeight));
    RECT from{visible.x - area.x, visible.y - area.y, visible.x - area.x + visible.width,
              visible.y - area.y + visible.height};
    RECT to = ToRECT(visible);
    target->Blt(&to, oldArea, &from, DDBLT_WAIT, nullptr);
    cursorDrawn = false;
}

// Moves a cursor that is already on the target: oldArea must hold the background at drawnX,
// drawnY. It saves the new background, restores the old one and shows the new cursor. On return
// oldArea and the drawn position describe the new place, ready for the next move.
void DDInterface::MoveCursor(IDirectDrawSurface* target, int x, int y)
{
    std::lock_guard<std::recursive_mutex> guard(Lock());
    if (!cursorImage || !primary || !target || !oldArea) {
        cursorDrawn = false;
        return;
    }
    int w, h;
    GetPrimarySize(w, h);
    Rect oldAreaRect, oldVisible, newAreaRect, newVisible;
    CursorPlacement(*this, true, drawnX, drawnY, oldAreaRect, oldVisible);
    CursorPlacement(*this, true, x, y, newAreaRect, newVisible);
    const POINT origin = ClientOrigin();
    Rect oldOnScreen = Moved(oldVisible, origin.x, origin.y);
    Rect newOnScreen = Moved(newVisible, origin.x, origin.y);
    int oldX = oldVisible.x - oldAreaRect.x, oldY = oldVisible.y - oldAreaRect.y;
    int newX = newVisible.x - newAreaRect.x, newY = newVisible.y - newAreaRect.y;

    // Save what lies under the new position.
    RECT saveTo{newX, newY, newX + newOnScreen.width, newY + newOnScreen.height};
    RECT saveFrom = ToRECT(newOnScreen);
    if (FAILED(newArea->Blt(&saveTo, target, &saveFrom, DDBLT_WAIT, nullptr))) {
        const Rect clipped = Rect::Intersection(newOnScreen, Rect(0, 0, w, h));
        newX += clipped.x - newOnScreen.x;
        newY += clipped.y - newOnScreen.y;
        newOnScreen = clipped;
        saveTo = RECT{newX, newY, newX + newOnScreen.width, newY + newOnScreen.height};
        saveFrom = ToRECT(newOnScreen);
        newArea->Blt(&saveTo, target, &saveFrom, DDBLT_WAIT, nullptr);
    }
    const Rect clippedOld = Rect::Intersection(oldOnScreen, Rect(0, 0, w, h));
    oldX += clippedOld.x - oldOnScreen.x;
    oldY += clippedOld.y - oldOnScreen.y;
    oldOnScreen = clippedOld;

    // Where the squares overlap, the new background still shows the old cursor: take
    // that part from the old background instead, and draw the new cursor into the
    // old background so that restoring it already shows the cursor there.
    const int dx = newAreaRect.x - oldAreaRect.x, dy = newAreaRect.y - oldAreaRect.y;
    const Rect overlap = Rect::Intersection(Rect(dx, dy, cursorAreaWidth, cursorAreaHeight),
                                            Rect(0, 0, cursorAreaWidth, cursorAreaHeight));
    if (overlap.width > 0 || overlap.height > 0) {
        RECT from = ToRECT(overlap);
        RECT to = ToRECT(Moved(overlap, -dx, -dy));
        // This copy has to come before the cursor is drawn into oldArea, or the new background
        // would contain the cursor and leave a trail when restored.
        newArea->Blt(&to, oldArea, &from, DDBLT_WAIT, nullptr);
        DrawCursorPicture(oldAreaImage, dx, dy, false);
    }
    RECT restoreFrom{oldX, oldY, oldX + oldOnScreen.width, oldY + oldOnScreen.height};
    RECT restoreTo = ToRECT(oldOnScreen);
    target->Blt(&restoreTo, oldArea, &restoreFrom, DDBLT_WAIT, nullptr);

    // newArea is still a pure background here; it becomes the saved one before the cursor is drawn
    // over it. Null rectangles copy the whole surface.
    oldArea->Blt(nullptr, newArea, nullptr, DDBLT_WAIT, nullptr);
    DrawCursorPicture(newAreaImage, 0, 0, false);
    RECT showFrom{newX, newY, newX + newOnScreen.width, newY + newOnScreen.height};
    RECT showTo = ToRECT(newOnScreen);
    target->Blt(&showTo, newArea, &showFrom, DDBLT_WAIT, nullptr);
    drawnX = x;
    drawnY = y;
}

// Returns true only when the image changes. Nothing is redrawn here; the pointer is read by later
// draws, so the image must live as long as it is set.
bool DDInterface::SetCursorImage(Image* image)
{
    std::lock_guard<std::recursive_mutex> guard(Lock());
    if (image == cursorImage)
        return false;
    cursorImage = image;
    return true;
}

// Called by the cursor thread. The position is stored before anything else, so even a call that
// returns early leaves it for a later frame to pick up.
void DDInterface::SetCursorPosition(int x, int y)
{
    cursorX = x;
    cursorY = y;
    if (presenting)
        return;
    std::lock_guard<std::recursive_mutex> guard(Lock());
    if (!initialised)
        return;
    // A drawn cursor has a saved background that MoveCursor can restore; otherwise this is a first
    // draw, which has to set the drawn position itself.
    if (cursorDrawn) {
        MoveCursor(primary, x, y);
    } else {
        drawnX = x;
        drawnY = y;
        DrawCursor(primary, true);
    }
}

// Switches the screen image between drawSurface and secondSurface, making the latter on first
// need. If that fails, drawing falls back to drawSurface. The screen image is replaced in either
// case, so pointers obtained from GetScreenTarget earlier become invalid.
void DDInterface::SetVideoMemoryDraw(bool on)
{
    std::lock_guard<std::recursive_mutex> guard(Lock());
    videoMemoryDraw = on;
    if (!secondSurface) {
        DDSURFACEDESC2 desc{};
        desc.dwSize = kDDSurfaceDesc2Size;
        desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
        // The sizes are signed and the description's fields unsigned: -1 would turn into
        // 4294967295 without the lower bound of 0.
        desc.dwWidth = static_cast<DWORD>(std::max(drawWidth, 0));
        desc.dwHeight = static_cast<DWORD>(std::max(drawHeight, 0));
        desc.ddsCaps.dwCaps = DDSCAPS_VIDEOMEMORY;
        if (FAILED(MakeSurface(desc, &secondSurface)))
            videoMemoryDraw = false;
    }
    delete screenImage;
    screenImage = new DDImage(this);
    screenImage->AdoptSurface(videoMemoryDraw ? secondSurface : drawSurface);
    // Both flags follow videoMemoryDraw after the fallback above, so they match the surface that
    // was really adopted.
    screenImage->noSoftwareAccess = videoMemoryDraw;
    screenImage->wantVideoMemory = videoMemoryDraw;
    screenImage->SetTransparencyFlags(false, false);
}

}  // namespace Lumo
