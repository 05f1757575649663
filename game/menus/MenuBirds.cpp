/*
 * Animates and draws three birds that react to the pointer. Fill must run first to set rectangles,
 * pictures and the radius; after that TrackCursor sets the angry flag from the distance to the
 * pointer, Animate picks frames from a running counter, and Draw chooses pictures from both. The
 * birds share the idle cycle and the distance test, and differ in radius, pace and what they show
 * when angry.
 */
#include "game/menus/MenuBirds.h"

#include <cmath>
#include <cstdlib>

#include "game/app/BaseMenu.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

namespace Lumo {

namespace {

// At least 1, even without a picture, so the wrap in NextIdleFrame falls back to frame 0.
int Rows(const MemoryImage* image) { return image && image->rows > 0 ? image->rows : 1; }

}  // namespace

// Compares squared distances from the rectangle's centre, the edge of the circle included. With
// radius 60, an offset of 36 and 48 gives 1296 + 2304 = 3600, which equals 60 * 60, so the bird is
// angry.
void bird_angry::TrackCursor(int mx, int my)
{
    const int dx = rect.x + std::abs(rect.width) / 2 - mx;
    const int dy = rect.y + std::abs(rect.height) / 2 - my;
    // In 64 bits: a pointer far outside the picture must not overflow the square.
    angry = int64_t{radius} * radius >= int64_t{dx} * dx + int64_t{dy} * dy;
}

void bird_angry::NextIdleFrame()
{
    if (++idleFrame >= Rows(body))
        idleFrame = 0;
}

void bird_0::Fill(CBaseMenu& menu)
{
    menu.GetRect(rect, "bird_0");
    body = menu.GetCommonImage("bird_0_telo");
    image1 = menu.GetCommonImage("bird_0_angry");
    image2 = menu.GetCommonImage("bird_0_eye");
    shadow = menu.GetCommonImage("bird_ten_0");
    Rect shadowRect;
    menu.GetRect(shadowRect, "bird_0_ten");
    shadowX = shadowRect.x;
    shadowY = shadowRect.y;
    radius = 60;
    // Eye positions are absolute and computed here once, so moving rect later would leave the eyes
    // behind.
    eyeX[0] = rect.x + 50;
    eyeX[1] = rect.x + 95;
    eyeY[0] = eyeY[1] = rect.y + 62;
}

void bird_0::TrackCursor(int mx, int my)
{
    bird_angry::TrackCursor(mx, my);
    for (int eye = 0; eye < 2; ++eye) {
        float dx = static_cast<float>(mx - eyeX[eye]);
        float dy = static_cast<float>(my - eyeY[eye]);
        // Within the 12 by 12 box the pupil takes the pointer's offset as it is; outside, the
        // offset is scaled to length 5, so 30, 40 becomes 3, 4. The box also holds the zero
        // offset, which would otherwise divide by zero.
        const bool inside = mx >= eyeX[eye] - 6 && mx < eyeX[eye] + 6 && my >= eyeY[eye] - 6 && my < eyeY[eye] + 6;
        if (!inside) {
            const float length = std::sqrt(dx * dx + dy * dy);
            dx = dx * 5.0f / length;
            dy = dy * 5.0f / length;
        }
        pupilDx[eye] = dx;
        pupilDy[eye] = dy;
    }
}

void bird_0::Animate(int counter)
{
    if (angry)
        idleFrame = 0;
    else if (counter % 15 == 0)
        NextIdleFrame();
}

void bird_0::Draw(Graphics* g)
{
    if (shadow)
        g->DrawImage(shadow, shadowX, shadowY);
    if (angry) {
        if (image1)
            g->DrawImage(image1, rect.x, rect.y);
    } else if (body) {
        g->DrawCel(body, rect.x, rect.y, 0, idleFrame);
    }
    if (!image2)
        return;
    for (int eye = 0; eye < 2; ++eye)
        g->DrawImage(image2, eyeX[eye] + image2->width / 2 + static_cast<int>(pupilDx[eye]),
                     eyeY[eye] + image2->height / 2 + static_cast<int>(pupilDy[eye]));
}

void bird_1::Fill(CBaseMenu& menu)
{
    menu.GetRect(rect, "bird_1");
    body = menu.GetCommonImage("bird_1_telo");
    image1 = menu.GetCommonImage("bird_1_left");
    image2 = menu.GetCommonImage("bird_1_right");
    shadow = menu.GetCommonImage("bird_ten_1");
    Rect shadowRect;
    menu.GetRect(shadowRect, "bird_1_ten");
    shadowX = shadowRect.x;
    shadowY = shadowRect.y;
    radius = 40;
}

void bird_1::Animate(int counter)
{
    if (angry)
        idleFrame = 0;
    else if (lookFrame == 0 && counter % 52 == 0)
        NextIdleFrame();
    // A look once begun runs to its last row even after the pointer leaves, then changes sides.
    // With 5 rows that is frames 1 to 4 and back to 0. The rows of image1 set the length for both
    // sides.
    if ((angry || lookFrame != 0) && counter % 6 == 0) {
        if (++lookFrame >= Rows(image1)) {
            lookFrame = 0;
            leftSide = !leftSide;
        }
    }
}

void bird_1::Draw(Graphics* g)
{
    if (shadow)
        g->DrawImage(shadow, shadowX, shadowY);
    if (!angry && lookFrame == 0) {
        if (body)
            g->DrawCel(body, rect.x, rect.y, 0, idleFrame);
        return;
    }
    if (MemoryImage* look = leftSide ? image1 : image2)
        g->DrawCel(look, rect.x, rect.y, 0, lookFrame);
}

// This bird sets no shadow and no second picture, and its Draw uses neither.
void bird_2::Fill(CBaseMenu& menu)
{
    menu.GetRect(rect, "bird_2");
    body = menu.GetCommonImage("bird_2_telo");
    image1 = menu.GetCommonImage("bird_2_angry");
    radius = 20;
}

void bird_2::Animate(int counter)
{
    if (angry)
        idleFrame = 0;
    else if (counter % 7 == 0)
        NextIdleFrame();
}

void bird_2::Draw(Graphics* g)
{
    if (angry) {
        if (image1)
            g->DrawImage(image1, rect.x, rect.y);
    } else if (body) {
        g->DrawCel(body, rect.x, rect.y, 0, idleFrame);
    }
}

}  // namespace Lumo
