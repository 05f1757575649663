#pragma once
// What flies across the board when birds leave a chain other than by a plain burst:
// treasures, bonus icons, knocked-out and thrown birds, the falling leader; and the
// small birds a missed shot drops into the scenery.
#include <cstdint>

#include "graphics/LazyTransform.h"

namespace Lumo {

class MemoryImage;
struct cEmitter;
class cTween;

enum FlyingItemKind : int {
    kItemTreasure = 10,
    kItemKnockedOut = 11,
    kItemFallingLeader = 12,
    kItemSpinning = 13,
    kItemThrown = 15,
    kItemWalking = 16,
};

enum FlyingItemState : int {
    kItemFree = 0,
    kItemFlying = 7,
};

struct FlyingItem {
    float x = 0, y = 0;
    float vx = 0, vy = 0;
    // Horizontal drag and gravity per tick.
    float ax = 0, ay = 0;
    // 0..9 a bonus icon of that bonus id, else a FlyingItemKind.
    int kind = 0;
    int state = kItemFree;
    int frame = 0;
    int frameWidth = 0, frameHeight = 0;
    int alpha = 0;
    MemoryImage* image = nullptr;
    float angle = 0;
    float spin = 0;
    LazyTransform transform;
    int colour = 0;
    cEmitter* emitter1 = nullptr;
    cEmitter* emitter2 = nullptr;
    cEmitter* emitter3 = nullptr;
    cTween* tween1 = nullptr;
    cTween* tween2 = nullptr;
    cTween* tween3 = nullptr;
    cTween* tween4 = nullptr;
};

// What leaves a bird when it goes: how many treasures, a bonus icon, the falling
// leader, the bird itself flying off (and why it was removed: a RemovalKind).
struct SpawnRequest {
    int treasures = 0;
    uint8_t bonus = 0;
    uint8_t falling = 0;
    uint8_t flyOff = 0;
    int removal = 0;
};

// A small bird of a missed shot, dropping from above the screen.
struct SmallBird {
    float x = 0, y = 0;
    float speed = 0;
    int colour = 0;
    uint8_t active = 0;
};

}  // namespace Lumo
