#pragma once
// The gun at the bottom of the stage: it slides along the level's rail under the
// mouse, holds the bird fired next and the one after it, and runs the firing
// sequence that launches a shot into one of the stage's shot slots.
#include <array>
#include <cstdint>

#include "game/core/LevelFile.h"
#include "game/stage/Bird.h"

namespace Lumo {

class Graphics;

// One rail entry, serving gun x from 8 * i to 8 * i + 7.
struct GunRailEntry {
    float angle = 0.0f;          // the gun body is turned by angle - 1.57
    float dx = 0.0f, dy = 0.0f;  // firing direction; a shot flies (dx, -dy) * k
    float y = 0.0f;              // the gun's y at x = 8 * i
};
inline constexpr int kGunRailEntries = static_cast<int>(kGunRailTableSize / 16);
using GunRail = std::array<GunRailEntry, kGunRailEntries>;
// The rail of a level file's 16-byte little-endian entries.
GunRail DecodeGunRail(const LevelData& level);

class CGun {
public:
    // Rows of the fire animation the shot needs: it leaves at row 5.
    static constexpr int kShotFrame = 5;
    // The fire sequence needs the row the shot leaves at and one more.
    static constexpr int kFewestFireRows = kShotFrame + 1;
    static constexpr float kRise = 20.0f;
    static constexpr float kRegrowStep = 0.05f;

    CGun();
    ~CGun();
    CGun(const CGun&) = delete;
    CGun& operator=(const CGun&) = delete;

    // At the level start: the first two birds, the rail of the loaded level, and the
    // placement the next update makes.
    void Reset();
    void Deactivate() { active = 0; }
    void MoveTo(int x, int y);
    void ApplyX();
    void Update(int tick);
    // One update of the firing sequence while `firing`: on ticks that are multiples of
    // the fire period the next row, lifting the bird on rows 1 to 4; true on the row
    // the shot leaves at (the caller launches it, and the new bird then grows back from
    // nothing); once the sequence is done, the regrowth, after which firing ends.
    bool StepFiring(int tick);
    // code: a ClickCode; left buttons fire, right buttons swap.
    void OnMouseDown(int x, int y, int code);
    void Fire();
    void Swap();
    // Outside the tutorial a gun bird whose colour left the board gets a new one.
    void RefreshColours();
    void Draw(Graphics* g);

    const GunRailEntry& Entry() const { return rail[static_cast<size_t>(railIndex)]; }

    uint8_t firing = 0;
    uint8_t fireDone = 0;
    CBird current;
    CBird next;
    float x = 400.0f, y = 570.0f;
    uint8_t active = 0;
    GunRail rail{};
    int railIndex = 50;
    int targetX = 400;
    int appliedX = 400;
    int fireFrame = 0;
    int baseFrame = 0;
    int firePeriod = 1;
    // Rows of the base image of colour 0: one fire sequence.
    int fireRows = 0;
    int reserved = 0;

private:
    void ShowCursorFor(const CBird& bird);
};

// The colour for a new gun bird: near a path end one of the first colours behind the
// leader, else a colour on the board, else one the level uses.
int ChooseGunColour();
// The first bird, walking from `from` toward the tail, at which a shot of the colour
// makes a run of three: the odd bird between two of the colour, the bird behind a pair
// or the one in front of it. Null when the walk ends. Walking on from the found bird's
// previous one finds the next such bird, so every target of a chain can be listed.
CBird* FindRunTarget(CBird* from, int colour);
// The bird the first level's tutorial points at, or null.
CBird* FindHintTarget();

}  // namespace Lumo
