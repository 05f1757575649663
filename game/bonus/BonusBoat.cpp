/*
 * Moves, animates and draws the boat with its spring board, wake and ripples. Start sets the
 * position and range, after which MoveTo places the boat at once and merely requests a turn or a
 * wake. Update then advances those requests step by step, together with the spring and the
 * ripples, and Draw shows the resulting state. Bounce feeds the same state by adding to the
 * spring's depth and starting a ripple.
 */
#include "game/bonus/BonusBoat.h"

#include "game/core/BonusLevelFile.h"

#include "graphics/Graphics.h"
#include "graphics/LazyTransform.h"

#include <algorithm>
#include <cstdlib>

namespace Lumo {

namespace {

// At least 1 even without an image, since Update divides by it and takes the last frame from it.
int RowsOf(const Image* image) { return image && image->rows > 0 ? image->rows : 1; }

}  // namespace

void BonusBoat::SetImages(Image* board, Image* boat, Image* spring)
{
    boardImage = board;
    boatImage = boat;
    springImage = spring;
    springHeight = spring ? spring->GetHeight() : 0;
}

void BonusBoat::SetWaterImages(Image* ripple, Image* wake)
{
    rippleImage = ripple;
    wakeImage = wake;
}

void BonusBoat::Start(int startX, const BonusGeometry& geometry)
{
    enabled = 1;
    x = startX;
    y = geometry.gunY;
    rangeLeft = geometry.grenzLeft;
    rangeRight = geometry.grenzRight;
    depth = 0;
    boatFrame = 0;
    facing = 1;
    turning = 0;
    wakePeriod = kWakePeriod;
    wakeCountdown = 0;
    wakeDrift = 0;
    wakeAlpha = 0;
    ripples = {};
}

void BonusBoat::Disable()
{
    enabled = 0;
    wakePeriod = 0;
    wakeCountdown = 0;
}

void BonusBoat::MoveTo(int targetX)
{
    if (!enabled)
        return;
    // The facing flips when a turn finishes, so a turn under way runs to its end before the
    // opposite one can be requested.
    if (targetX < x && !facing)
        turning = 2;
    else if (targetX > x && facing)
        turning = 1;
    // With rangeLeft 100, a target of 120 becomes 149. A clamped move does not renew the wake, so
    // pushing against the edge lets it fade.
    if (targetX - kHalfBoard < rangeLeft) {
        targetX = rangeLeft + kHalfBoard;
    } else if (targetX + kHalfBoard > rangeRight) {
        targetX = rangeRight - kHalfBoard;
    } else if (std::abs(targetX - x) > 2) {
        wakeCountdown = wakePeriod;
        wakeDrift = 0;
    }
    x = targetX;
}

void BonusBoat::Update(int n)
{
    // Counted down before the wake is tested below: one move sets 10, which gives nine brightening
    // updates, up to alpha 45 from 0, and then fading.
    if (wakeCountdown > 0)
        --wakeCountdown;
    const bool third = n % 3 == 0;
    if (turning == 1 && third) {
        if (--boatFrame < 1) {
            boatFrame = 0;
            facing = 0;
            turning = 0;
        }
    } else if (turning == 2 && third) {
        if (++boatFrame >= RowsOf(boatImage)) {
            boatFrame = RowsOf(boatImage) - 1;
            facing = 1;
            turning = 0;
        }
    }
    if (third)
        wakeFrame = (wakeFrame + 1) % RowsOf(wakeImage);
    // A depth of 6 takes six updates with n divisible by 4 to return to 0. A negative depth is
    // reset on the updates between.
    if (depth != 0) {
        if (n % 4 == 0)
            --depth;
        else if (depth < 0)
            depth = 0;
    }
    if (wakeCountdown != 0 && wakePeriod != 0) {
        wakeAlpha = std::min(wakeAlpha + 5, 255);
    } else if (wakeAlpha > 0) {
        wakeAlpha -= 5;
        ++wakeDrift;
    }
    for (BonusRipple& ripple : ripples) {
        if (!ripple.active)
            continue;
        // From 255 the alpha reaches 0 after 51 updates, and the next one frees the slot.
        if (ripple.alpha > 0)
            ripple.alpha -= 5;
        else
            ripple.active = 0;
        ripple.scaleX += 0.03f;
        ripple.scaleY += 0.03f;
    }
}

void BonusBoat::Bounce(float vy)
{
    // The cast comes before the doubling, so 3.7 adds 6 pixels, not 7. Bounces add up while the
    // spring is still down.
    depth += 2 * static_cast<int>(vy);
    AddRipple();
}

void BonusBoat::AddRipple()
{
    // Takes the first free slot; when all ten are active the new ripple is dropped.
    for (BonusRipple& ripple : ripples)
        if (!ripple.active) {
            ripple.active = 1;
            ripple.x = static_cast<float>(x);
            ripple.y = static_cast<float>(y + springHeight / 2 + 30);
            ripple.alpha = 255;
            ripple.scaleX = ripple.scaleY = 1.0f;
            return;
        }
}

void BonusBoat::Draw(Graphics* g)
{
    if (!enabled)
        return;
    g->SaveState();
    g->SetTintImages(true);
    g->SetDrawMode(kDrawModeAdditive);
    for (const BonusRipple& ripple : ripples) {
        if (!ripple.active)
            continue;
        g->SetColor(Color(255, 255, 255, ripple.alpha));
        LazyTransform t;
        t.Scale(ripple.scaleX, ripple.scaleY);
        g->DrawImageWithTransform(rippleImage, t, ripple.x, ripple.y, true);
    }
    g->RestoreState();

    if (boatImage)
        g->DrawCel(boatImage, x - boatImage->GetWidth() / 2, y + springHeight / 2 - 15, 0, boatFrame);
    if (springImage) {
        LazyTransform t;
        // A height of 40 pushed down by 6 is drawn at 34/40, or 0.85. The height test avoids a
        // division by zero.
        if (depth != 0 && springHeight != 0)
            t.Scale(1.0f, static_cast<float>(springHeight - depth) / static_cast<float>(springHeight));
        g->DrawImageWithTransform(springImage, t, static_cast<float>(x),
                                  static_cast<float>(y + springHeight / 2 + depth));
    }
    if (boardImage)
        g->DrawImage(boardImage, x - kHalfBoard, y + depth - 10);

    if (wakeImage) {
        g->SaveState();
        g->SetTintImages(true);
        g->SetColor(Color(255, 255, 255, wakeAlpha));
        LazyTransform t;
        // The wake slips outward and down one pixel for every eight fading updates.
        const int drift = wakeDrift / 8;
        if (facing) {
            t.Scale(-1.0f, 1.0f);
            g->DrawCelWithTransform(wakeImage, static_cast<float>(x - 20 - drift), static_cast<float>(y + 65 + drift),
                                    0, wakeFrame, t);
        } else {
            g->DrawCelWithTransform(wakeImage, static_cast<float>(x + 20 + drift), static_cast<float>(y + 65 + drift),
                                    0, wakeFrame, t);
        }
        g->RestoreState();
    }
}

}  // namespace Lumo
