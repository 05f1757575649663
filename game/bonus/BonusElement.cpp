/*
 * Gives one bonus element the things it can do by itself: test its box against the boat and the
 * deck, run its squash and righting, and keep the handle of its sparks. The contact tests change
 * nothing; the playfield asks them during a flight and decides what follows. A squash runs from
 * SquashY through StepSquash, SquashDone and StartUnsquash and back through StepSquash, until
 * squashMode is kNoSquash again and TouchesBoat and AtDeckEdge can answer yes once more.
 */
#include "game/bonus/BonusElement.h"

#include "game/bonus/BonusBoat.h"
#include "game/bonus/BonusLevelHost.h"
#include "game/core/GameUtilities.h"

#include "graphics/Image.h"

namespace Lumo {

namespace {

constexpr float kSquashStep = 0.02f;
constexpr float kRightingStep = 0.05f;

// Inclusive boxes: edges that touch overlap.
bool Overlap(int left1, int right1, int top1, int bottom1, int left2, int right2, int top2, int bottom2)
{
    return left1 <= right2 && right1 >= left2 && top1 <= bottom2 && bottom1 >= top2;
}

bool OverlapsBoard(int left, int right, int top, int bottom, const BonusBoat& boat)
{
    return Overlap(left, right, top, bottom, boat.x - BonusBoat::kHalfBoard, boat.x + BonusBoat::kHalfBoard,
                   boat.y - 10, boat.y + 10);
}

// Moves value toward target by step; true once it has reached it.
bool StepToward(float& value, float target, float step)
{
    if (value < target) {
        value += step;
        // Clamped to land exactly on the target, since the result here and SquashDone compare
        // floats for equality.
        if (value >= target)
            value = target;
    } else if (value > target) {
        value -= step;
        if (value <= target)
            value = target;
    }
    return value == target;
}

}  // namespace

void BonusElement::AdvanceFrame()
{
    // At least 1, so the modulo never divides by zero and the frame stays 0 without an image.
    const int rows = image && image->rows > 0 ? image->rows : 1;
    frame = (frame + 1) % rows;
}

void BonusElement::AttachSparks(BonusLevelHost& host) { sparks = host.AttachSparks(*this); }

void BonusElement::MoveSparks(BonusLevelHost& host)
{
    if (sparks >= 0)
        host.MoveSparks(sparks, x, y);
}

void BonusElement::DetachSparks(BonusLevelHost& host)
{
    if (sparks >= 0)
        host.DetachSparks(sparks);
    // Forgetting the handle makes a second detach do nothing.
    sparks = -1;
}

void BonusElement::Splash(BonusLevelHost& host) { host.Splash(x); }

bool BonusElement::HitsSpring(const BonusBoat& boat) const
{
    const int ix = static_cast<int>(x), iy = static_cast<int>(y);
    return vy >= 0.0f && OverlapsBoard(ix - 8, ix + 16, iy - 8, iy + 10, boat);
}

bool BonusElement::TouchesBoat(const BonusBoat& boat) const
{
    const int ix = static_cast<int>(x), iy = static_cast<int>(y);
    // This box reaches 36 px below y against the 10 of HitsSpring, so a falling element starts to
    // squash up to 26 px before the spring throws it.
    return squashMode == kNoSquash && OverlapsBoard(ix - 16, ix + 16, iy - 16, iy + 36, boat);
}

bool BonusElement::AtDeckEdge(const BonusGeometry& geometry) const
{
    return squashMode == kNoSquash && static_cast<int>(x + vx) > geometry.grenzRight &&
           static_cast<int>(y + vy) >= geometry.elemY - 26;
}

bool BonusElement::OnDeck(const BonusGeometry& geometry) const
{
    // Before the hop the element must sink a little into the deck's front; after it
    // the deck's surface holds it.
    const int surface = deckHops == 0 ? geometry.elemY + 16 : geometry.elemY;
    return static_cast<int>(x + vx) > geometry.grenzRight && static_cast<int>(y + vy) >= surface;
}

void BonusElement::SquashY(float target)
{
    targetScaleY = target;
    squashMode = kSquashY;
    returning = 0;
}

void BonusElement::StepSquash()
{
    // Turns one way only, by subtracting, until the next angle's cosine passes 0.95 (about 0.32
    // radians from upright), then snaps to 0. From 1.0 it steps down to 0.35, where the cosine of
    // 0.30 is 0.955.
    if (righting == 1 && angle != 0.0f) {
        const float c = FastCos(angle - kRightingStep);
        if (c > 0.95f && c < 1.05f) {
            righting = 2;
            angle = 0.0f;
        } else {
            angle -= kRightingStep;
        }
    }
    if (squashMode == kNoSquash)
        return;
    const bool reached = squashMode == kSquashY ? StepToward(scaleY, targetScaleY, kSquashStep)
                                                : StepToward(scaleX, targetScaleX, kSquashStep);
    if (reached && returning) {
        squashMode = kNoSquash;
        returning = 0;
    }
}

bool BonusElement::SquashDone() const
{
    return squashMode != kNoSquash && !returning && scaleX == targetScaleX && scaleY == targetScaleY;
}

void BonusElement::StartUnsquash()
{
    if (squashMode == kNoSquash)
        return;
    returning = 1;
    targetScaleX = targetScaleY = 1.0f;
}

}  // namespace Lumo
