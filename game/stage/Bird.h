#pragma once
// The record of every moving piece of the stage: a chain bird, the leader at the front
// of a chain, a gun bird, a shot, the helper walker, a thrown axe. A plain record: the
// stage owns every one in fixed arrays and per-path stores and reuses them. The fields
// keep the order of the saved-game record, reserved fields included.
#include <cstdint>

namespace Lumo {

class cEmitter;
class cTween;
class Graphics;

enum BirdState : int {
    kBirdFree = 0,
    kBirdInGun = 4,
    kBirdOnPath = 5,
    kBirdFlying = 7,
};

enum BirdKind : int {
    kKindBomb = 10,
    kKindRainbow = 11,
    kKindFlush = 12,
    kKindDagger = 13,
    kKindRocket = 14,
    kKindWalker = 15,
    kKindAxe = 16,
    kKindOrdinary = 17,
};

// Marks the leader at the front of every chain: it has no colour of its own.
inline constexpr int kLeaderColour = 100;
// Path units between neighbouring chain birds, and the slot of the first one.
inline constexpr float kBirdSpacing = 42.0f;
inline constexpr float kFirstBirdDistance = -10.0f;

// Pose of a bird on a path.
enum BirdPose : int {
    kPoseWalk = 0,
    kPoseTurnToForward = 1,
    kPoseForward = 2,
    kPoseTurnBackFromForward = 3,
    kPoseTurnToBackward = 4,
    kPoseBackward = 5,
    kPoseTurnBackFromBackward = 6,
    kPoseSitDown = 7,
    kPoseSit = 8,
    kPoseStandUp = 9,
};

struct CBird {
    CBird() = default;

    // Adds delta to the distance and places the bird on its path.
    void MoveAlongPath(float delta);
    // One tick of a bird on a path or in flight; tick is the stage's tick counter.
    void Step(int tick);
    // The looks of a record (effects attached to it); they arrive with the effects.
    void Update();
    // The turning rays of a rainbow shot and the glows of a flush shot and a thrown
    // axe while in the gun or in flight; the carrier marks follow their bird.
    void UpdateTweenLooks();
    void DetachEffects();
    void AttachKindEffects();
    // The bonus carrier's four turning marks.
    void AttachEffects();
    void MoveEffects();
    void StartFlightEffects();
    // Puts the attached tweens at the point.
    void MoveTweens(float x, float y);
    // Draws the bird in its state, kind and pose (nothing at alpha 0).
    void Draw(Graphics& g);

    float x = -100.0f, y = -100.0f;
    float slideX = 0.0f, slideY = 0.0f;
    int colour = 0;
    float vx = 0.0f, vy = 0.0f;
    float walkAngle = 0.0f;
    float pathAngle = 0.0f;
    float drawnAngle = 0.0f;
    uint8_t turned = 0;
    float scaleX = 1.0f, scaleY = 1.0f;
    // 0 scaleX eases toward its target, 1 scaleY, 255 no scale animation.
    uint8_t scaleMode = 255;
    uint8_t scaleOnce = 0;
    float targetScaleX = 1.0f, targetScaleY = 1.0f;
    float speed = 0.0f, targetSpeed = 0.0f;
    float distance = 0.0f;
    // Toward the head (the path end) and toward the tail.
    CBird* next = nullptr;
    CBird* prev = nullptr;
    // Same chain as the bird behind (possibly across a gap); touching the bird behind;
    // rear bird of a segment; leader on its entry run.
    uint8_t coupled = 0, attached = 0, driver = 0, leader = 0;
    uint8_t sliding = 0, reserved89 = 0, fuse = 0, aimed = 0;
    int state = kBirdFree;
    int kind = kKindOrdinary;
    int charges = 0;
    uint8_t carriesBonus = 0;
    // 0 none, 1 a shot was inserted here, 2 a seam closed here, 3 test now.
    uint8_t settleState = 0;
    int settlePeriod = 7;
    int settleDelay = 0;
    int path = -1;
    int alpha = 0;
    uint8_t inShade = 0;
    int shadeIndex = 0;
    int tintRed = 255, tintGreen = 255, tintBlue = 255;
    int pose = kPoseWalk;
    int poseAfterSit = 0;
    uint8_t facingForward = 1;
    int walkFrame = 0;
    int frameOffset = 0;
    int poseFrame = 0;
    uint8_t mirrored = 0;
    int idleTicks = 20;
    int reserved176 = 0;
    uint8_t reserved180 = 0, reserved181 = 100;
    int reservedColour[4] = {0, 0, 0, 255};
    cEmitter* emitter1 = nullptr;
    cEmitter* emitter2 = nullptr;
    cEmitter* emitter3 = nullptr;
    cEmitter* emitter4 = nullptr;
    int pendingColour = -1;
    int recolourDelay = 0;
    int recolourTicks = 0;
    cTween* tween1 = nullptr;
    cTween* tween2 = nullptr;
    cTween* tween3 = nullptr;
    cTween* tween4 = nullptr;
    float offsetX = 0.0f, offsetY = 0.0f;

private:
    void StepRecolour();
    void StartRecolourSparks();
    void StepPose(int tick);
    void StepTurning();
    // Clears the alive bit of the attached emitters and stops the kind's looped sound.
    void ReleaseKindEffects();
    // The glow (or, toward colour 6, the dark spot) of a colour change in progress.
    void DrawRecolourGlow(Graphics& g, float px, float py);
};

}  // namespace Lumo
