#pragma once
// The moving parts of the bonus level: an element (a bonus item, a heart or a bird)
// walks in a queue along the ledge to the stop, is thrown, bounces on the boat's spring
// board and lands on the deck of the catch zone or sinks. Positions are screen pixels
// (y downward), speeds pixels per update.
#include <cstdint>

#include "game/core/BonusLevelFile.h"

namespace Lumo {

class BonusBoat;
class BonusLevelHost;
class Image;

enum BonusElementState : int {
    kElementOut = 0,
    kElementWalking = 1,
    kElementBlocked = 2,
    kElementWaiting = 3,
    kElementFlying = 4,
    kElementLanded = 6,
    kElementWalkingOff = 7,
};

inline constexpr uint8_t kNoSquash = 255;
inline constexpr uint8_t kSquashX = 0;
inline constexpr uint8_t kSquashY = 1;

struct BonusElement {
    float x = -100.0f, y = -100.0f;
    // 0 to 5 bonus items, 6 a heart, 7 to 14 a bird of colour kind − 7.
    int kind = 0;
    float vx = 0.0f, vy = 0.0f;
    float ax = 0.0f, ay = 0.0f;
    // Radians; a bird in flight turns by spin each update.
    float angle = 0.0f, spin = 0.0f;
    // The squash, stepped toward its targets (not used when drawing).
    float scaleX = 1.0f, scaleY = 1.0f;
    uint8_t squashMode = kNoSquash;
    uint8_t returning = 0;
    // 0, 1 turning upright after the hop onto the deck, 2 upright.
    uint8_t righting = 0;
    float targetScaleX = 1.0f, targetScaleY = 1.0f;
    // Walks behind the element before it; has one walking behind it.
    uint8_t follows = 0, hasFollower = 0;
    int deckHops = 0;
    int springBounces = 0;
    // The row of its image.
    int frame = 0;
    int state = kElementOut;
    // Ticks it waits at the stop, and what is left of them.
    int releaseDelay = 0;
    int countdown = 0;
    // The throw speed the description gives; every bounce throws it with it again.
    BonusSpeed throwSpeed;
    Image* image = nullptr;  // not owned
    // The host's sparks emitter while it flies, −1 without.
    int sparks = -1;

    bool IsBird() const { return kind >= kBonusBird; }
    bool IsHeart() const { return kind == kBonusHeart; }
    // One row on, wrapping at the image's row count (0 without an image).
    void AdvanceFrame();

    void AttachSparks(BonusLevelHost& host);
    void MoveSparks(BonusLevelHost& host);
    void DetachSparks(BonusLevelHost& host);
    void Splash(BonusLevelHost& host);

    // Contacts, with the position truncated to whole pixels: the spring board under a
    // falling element; its larger box against the board (starts the squash); the edge
    // and the surface of the deck right of grenzRight on its next step.
    bool HitsSpring(const BonusBoat& boat) const;
    bool TouchesBoat(const BonusBoat& boat) const;
    bool AtDeckEdge(const BonusGeometry& geometry) const;
    bool OnDeck(const BonusGeometry& geometry) const;

    // Squashes along y toward `target` (and back once done).
    void SquashY(float target);
    // One update of the righting and the squash: 0.05 radians and 0.02 of scale.
    void StepSquash();
    bool SquashDone() const;
    void StartUnsquash();
};

}  // namespace Lumo
