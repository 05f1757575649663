/*
 * Moves the elements of a bonus level through their states, from the queue over the wait and the
 * flight to walking off or sinking. StepElements steps them in queue order, so each sees the one
 * before it already moved, and judges the collected notes after the loop. StepFlying moves an
 * element and acts on one contact per update, while BounceOnSpring works out the next throw.
 * MakeElements has to come first, and host calls must not resize the vector, because references
 * into it are held across them.
 */
#include "game/bonus/BonusPlayfield.h"

#include "game/app/GameBindings.h"
#include "game/bonus/BonusLevelHost.h"
#include "game/core/GameUtilities.h"

#include "core/MersenneTwister.h"
#include "graphics/Graphics.h"
#include "graphics/LazyTransform.h"

namespace Lumo {

namespace {

constexpr float kGravity = 0.04f;

}  // namespace

void BonusPlayfield::MakeElements(const BonusLevelDesc& desc, const BonusGeometry& levelGeometry)
{
    geometry = levelGeometry;
    // Cleared first so that resize builds each element anew: the loop does not set the squash, the
    // hop count or the sparks handle and relies on their defaults.
    elements.clear();
    elements.resize(desc.ElementCount());
    for (size_t i = 0; i < elements.size(); ++i) {
        BonusElement& e = elements[i];
        e.x = -33.0f * static_cast<float>(i + 1);
        e.y = static_cast<float>(geometry.elemY);
        e.kind = desc.elementKinds[i];
        e.throwSpeed = desc.speeds[i];
        e.vx = e.throwSpeed.x;
        e.vy = e.throwSpeed.y;
        e.ax = 0.0f;
        e.ay = kGravity;
        e.angle = 0.0f;
        // The game's generator gives the size, the framework's the sign.
        const float spin = GameRandomFloat(0.05f, 0.1f);
        e.spin = (RandomNext() & 1) != 0 ? -spin : spin;
        e.releaseDelay = desc.releaseTimes[i];
        e.countdown = 0;
        e.state = kElementWalking;
        e.follows = i > 0 ? 1 : 0;
        e.hasFollower = i + 1 < elements.size() ? 1 : 0;
        e.image = host.ElementImage(e.kind);
    }
    waiting = -1;
    caught = 0;
}

void BonusPlayfield::Clear()
{
    elements.clear();
    waiting = -1;
    caught = 0;
}

bool BonusPlayfield::StepElements(int n)
{
    const bool even = n % 2 == 0;
    PassNotes notes;
    bool inPlay = false;
    for (size_t i = 0; i < elements.size(); ++i) {
        StepElement(i, even, notes);
        BonusElement& e = elements[i];
        if (e.state != kElementOut)
            inPlay = true;
        // Asked before StepSquash, so the way back starts on the update after the target was
        // reached.
        if (e.SquashDone())
            e.StartUnsquash();
        e.StepSquash();
    }
    // A throw that sank with nothing else in the air hurries the next one.
    if (notes.lost && !notes.inFlight && waiting >= 0)
        elements[static_cast<size_t>(waiting)].countdown = kThrowAfterLoss;
    return inPlay;
}

void BonusPlayfield::StepElement(size_t i, bool even, PassNotes& notes)
{
    BonusElement& e = elements[i];
    BonusElement* before = i > 0 ? &elements[i - 1] : nullptr;
    BonusElement* after = i + 1 < elements.size() ? &elements[i + 1] : nullptr;
    switch (e.state) {
    case kElementWalking:
        if (e.follows && before) {
            // At a gap of 43 or less it snaps to 42 and blocks. Behind an element that halts 45 px
            // ahead, the gap shrinks to 44, then 43, and the next update makes it 42; it walks
            // again only from a gap of more than 44.
            if (before->x > e.x + (kQueueGap + 1)) {
                e.x += 1.0f;
                if (even)
                    e.AdvanceFrame();
            } else {
                e.x = before->x - kQueueGap;
                e.state = kElementBlocked;
            }
        } else if (static_cast<float>(geometry.elemXStop) > e.x + 1.0f) {
            e.x += 1.0f;
            if (even)
                e.AdvanceFrame();
        } else {
            e.x = static_cast<float>(geometry.elemXStop);
            e.state = kElementWaiting;
            waiting = static_cast<int>(i);
            e.countdown = e.releaseDelay;
        }
        break;
    case kElementBlocked:
        if (!before || before->x > e.x + kWalkOnGap)
            e.state = kElementWalking;
        break;
    case kElementWaiting:
        if (e.countdown > 0)
            --e.countdown;
        // Tested apart from the decrement, so delays of 0 and 1 both throw on the update after
        // arrival.
        if (e.countdown == 0) {
            host.AddProgress(1);
            host.PlaySound(SOUND_VILET_NEW);
            e.state = kElementFlying;
            e.AttachSparks(host);
            // The follower now leads the queue and must walk to the stop; still following, it
            // would measure its gap to an element in the air.
            if (e.hasFollower && after) {
                after->follows = 0;
                if (after->state == kElementBlocked)
                    after->state = kElementWalking;
            }
            e.hasFollower = 0;
        }
        break;
    case kElementFlying: StepFlying(e, even, notes); break;
    case kElementLanded:
        if (e.squashMode == kNoSquash) {
            e.state = kElementWalkingOff;
            e.y = static_cast<float>(geometry.elemY);
            host.PlaySound(SOUND_USPECH);
            if (e.IsHeart())
                host.HeartLanded(e);
            else
                host.TreasureLanded(e);
        }
        // Still squashing, it rises to the deck's height meanwhile.
        if (e.y > static_cast<float>(geometry.elemY))
            e.y -= 1.0f;
        break;
    case kElementWalkingOff:
        if (e.x > static_cast<float>(kScreenWidth)) {
            e.state = kElementOut;
            ++caught;
        }
        e.x += 1.0f;
        if (even)
            e.AdvanceFrame();
        break;
    default: break;
    }
}

void BonusPlayfield::StepFlying(BonusElement& e, bool even, PassNotes& notes)
{
    e.x += e.vx;
    e.y += e.vy;
    e.vx += e.ax;
    e.vy += e.ay;
    e.MoveSparks(host);
    if (!e.IsBird() || e.righting != 0) {
        if (even)
            e.AdvanceFrame();
    } else {
        e.angle += e.spin;
    }

    // Must precede atEdge: a squash started here makes AtDeckEdge answer no for this update.
    if (e.TouchesBoat(boat))
        e.SquashY(0.6f);
    const bool atEdge = e.AtDeckEdge(geometry);
    const bool onDeck = e.OnDeck(geometry);
    if (e.HitsSpring(boat)) {
        BounceOnSpring(e);
    } else if (!atEdge && !onDeck && e.y > static_cast<float>(geometry.gunY + 20)) {
        // Past the boat: it drops straight into the water.
        e.vx = 0.0f;
        if (e.y > static_cast<float>(kScreenHeight)) {
            Sink(e);
            notes.lost = true;
            // The sunk element no longer counts as in the air.
            return;
        }
    } else if (atEdge && e.deckHops == 0 && e.vy > 0.0f) {
        // The edge squash uses up this update; on the next one AtDeckEdge answers no while it
        // runs, and OnDeck can start the hop.
        e.SquashY(e.vy > 2.0f ? 0.7f : 0.9f);
    } else if (onDeck && e.deckHops == 0 && e.vy > 0.0f) {
        // The first contact with the deck is a hop; the element turns upright.
        e.vx = 0.1f;
        // Under a gravity of 0.04 this rises for about 38 updates and 29 px while drifting some 4
        // px. The landing branch asks for a falling element, so the rise itself does not end the
        // flight.
        e.vy = -1.5f;
        e.ay = kGravity;
        ++e.deckHops;
        e.righting = 1;
    } else if (onDeck && e.deckHops > 0 && e.vy > 0.0f) {
        e.state = kElementLanded;
        e.DetachSparks(host);
    } else if (e.y > static_cast<float>(kScreenHeight)) {
        Sink(e);
        if (waiting >= 0)
            elements[static_cast<size_t>(waiting)].countdown = 0;
        return;
    }
    notes.inFlight = true;
}

void BonusPlayfield::BounceOnSpring(BonusElement& e)
{
    host.PlaySound(SOUND_PRIG_SKOK);
    // Takes the speed of the fall, so it must come before vy is overwritten.
    boat.Bounce(e.vy);
    e.vx = e.throwSpeed.x;
    e.vy = e.throwSpeed.y;
    e.spin = GameRandomFloat(0.05f, 0.1f);
    if (GameRandom(3) == 2)
        e.spin = -e.spin;
    // Where the arc would come down at the deck's height; one landing near the deck's
    // edge or beyond is aimed at to_point instead, with a random speed of 1.0 to 1.5.
    const float rise = static_cast<float>(geometry.gunY - geometry.elemY);
    // The updates up to the peak are −vy / ay, less half the rise as an allowance for the
    // difference in height. With a rise of 40, vy −4 and vx 1, t is 80 and the landing 160 px on.
    // MakeElements and the hop set ay to kGravity, so the division holds.
    const float t = rise * -0.5f - e.vy / e.ay;
    const float landingX = e.x + 2.0f * e.vx * t;
    if (landingX > static_cast<float>(geometry.grenzRight - 30)) {
        const float d = (static_cast<float>(geometry.toPoint) - e.x) * 0.5f;
        e.vx = static_cast<float>(10 + RandomNext() % 6) / 10.0f;
        const float flight = d / e.vx + rise * 0.5f;
        // Solves the same estimate for vy: with 200 px to go, vx 1.0 and a rise of 40, flight is
        // 100 + 20 and vy −4.8, which put back gives t = 100 and those same 200 px.
        e.vy = -e.ay * flight;
    }
    ++e.springBounces;
}

void BonusPlayfield::Sink(BonusElement& e)
{
    e.state = kElementOut;
    e.DetachSparks(host);
    e.Splash(host);
    host.PlaySound(SOUND_PROPAST);
}

void BonusPlayfield::DrawElements(Graphics* g)
{
    for (BonusElement& e : elements) {
        if (e.state == kElementOut || !e.image)
            continue;
        LazyTransform t;
        if (e.IsBird())
            t.RotateRadians(e.angle);
        g->DrawCelWithTransform(e.image, e.x, e.y, 0, e.frame, t);
    }
}

}  // namespace Lumo
