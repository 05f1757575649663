/*
 * Advances one bird record per tick: its place on the path, its eased speed and scale, a pending
 * colour change and the pose it is drawn in. MoveAlongPath writes the position and pathAngle and
 * raises turned; Step later consumes that flag through StepPose and StepTurning. Recolouring,
 * poses and turning run only for coloured birds on a path, while gun birds, shots and the leader
 * get just the easing and their effects.
 */
#include "game/stage/Bird.h"

#include <cmath>
#include <numbers>

#include "game/app/StageImages.h"
#include "game/core/GameUtilities.h"
#include "game/stage/Game.h"
#include "graphics/MemoryImage.h"

namespace Lumo {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kQuarterPi = kPi / 4.0f;
constexpr float kThreeQuarterPi = 3.0f * kPi / 4.0f;

// Frames of a pose image (its rows); 0 for an image the bank lacks, which ends every
// turn at once.
int Cels(MemoryImage* const (&images)[kStageBirdColours + 1], int colour)
{
    if (colour < 0 || colour > kStageBirdColours)
        return 0;
    const MemoryImage* image = images[colour];
    return image ? image->rows : 0;
}

// Moves value toward target by step without passing it.
float Approach(float value, float target, float step)
{
    if (value < target)
        return value + step >= target ? target : value + step;
    if (value > target)
        return value - step <= target ? target : value - step;
    return value;
}

// One ease of a scale toward its target; true when the target was reached by it.
bool EaseScale(float& scale, float target)
{
    // A scale already at its target returns false, so true is reported only on the call that
    // arrives. The exact comparison works because Approach returns the target itself at the end.
    if (scale == target)
        return false;
    scale = Approach(scale, target, 0.05f);
    return scale == target;
}

// An int of a distance that may have run off any sensible range.
int TruncatedDistance(float distance)
{
    // The negated test also catches NaN, which yields the negative limit. Converting an
    // out-of-range float to int is undefined, and the limit leaves room for the caller's i + 1.
    if (!(distance > -1.0e9f && distance < 1.0e9f))
        return distance > 0.0f ? 1000000000 : -1000000000;
    return static_cast<int>(distance);
}

// A frame counting down ends the pose at 1 or below, so art with too few rows cannot
// keep a bird turning.
void CountDownPose(CBird& bird, int tick)
{
    if (tick % 6 != 0)
        return;
    // Starting at frame 3, the counted ticks see 3, 2 and 1, and the third one returns the bird to
    // walking.
    const int was = bird.poseFrame--;
    if (was <= 1)
        bird.pose = kPoseWalk;
}

void CountUpPose(CBird& bird, int tick, int cels, int then)
{
    if (tick % 6 == 0)
        ++bird.poseFrame;
    // Checked on each tick, not just each sixth, so an image with 0 rows ends the pose
    // immediately.
    if (bird.poseFrame >= cels)
        bird.pose = then;
}

}  // namespace

void CBird::MoveAlongPath(float delta)
{
    distance += delta;
    CGame* game = gCurrentGame;
    if (game == nullptr || path < 0 || path >= kLevelPathCount)
        return;
    const LevelPath& line = game->level.paths[static_cast<size_t>(path)];
    const int count = static_cast<int>(line.points.size());
    // Path points lie 8 units apart: distance 20 gives i = 2 and, below, f = (20 - 16) / 8 = 0.5.
    // The cast cuts toward zero, so distances between -8 and 0 still give i = 0 with a negative f
    // and extend the first segment backwards.
    const int i = TruncatedDistance(distance * 0.125f);
    // Interpolation needs both point i and point i + 1. Past that, only the head of a played chain
    // during play reports the end; other birds are parked off the board.
    if (i + 1 > count - 1) {
        if (path < kPlayedPathCount && game->chains[static_cast<size_t>(path)].head == this && game->Playing())
            game->HeadReachedEnd(this);
        else
            x = y = -2000.0f;
        return;
    }
    if (i < 0) {
        x = y = -1000.0f;
        return;
    }
    const size_t at = static_cast<size_t>(i);
    const float f = (distance - 8.0f * static_cast<float>(i)) * 0.125f;
    x = line.points[at].x + (line.points[at + 1].x - line.points[at].x) * f;
    y = line.points[at].y + (line.points[at + 1].y - line.points[at].y) * f;
    // Headings either side of the half-turn blend through it, not through 0.
    const float a = line.angles[at];
    const float b = line.angles[at + 1];
    float e = 1.0f;
    // Angles jump from pi to -pi, so a blend from 3.0 to -3.1 would sweep through 0. Flipping the
    // sign of the first gives -3.0, and halfway the heading is -3.05.
    if ((a > 0.0f && b < 0.0f && (a - b) * 0.5f > 1.57f) || (a < 0.0f && b > 0.0f && (b - a) * 0.5f > 1.57f))
        e = -1.0f;
    pathAngle = a * e + f * (b - a * e);
    turned = 1;
}

void CBird::DetachEffects()
{
    ReleaseKindEffects();
    emitter1 = emitter2 = emitter3 = emitter4 = nullptr;
    // The bird only marks its tweens as finished and forgets them. The loop goes over addresses so
    // that the members themselves become null.
    for (cTween** t : {&tween1, &tween2, &tween3, &tween4}) {
        if (*t)
            (*t)->state = 0;
        *t = nullptr;
    }
}

void CBird::Step(int tick)
{
    if (settleDelay > 0)
        --settleDelay;
    const int frames = kind == kKindWalker ? 12 : 40;
    // The walk frame follows the distance covered, so the legs stop when the bird does. The
    // remainder may be negative: distance -10 with frameOffset 5 gives -5, which the next line
    // wraps to frame 35 of 40.
    const int walked = TruncatedDistance(distance) % frames + frameOffset % frames;
    walkFrame = ((walked % frames) + frames) % frames;
    speed = Approach(speed, targetSpeed, 0.08f);
    if (scaleMode == 0 || scaleMode == 1) {
        const bool reached = scaleMode == 0 ? EaseScale(scaleX, targetScaleX) : EaseScale(scaleY, targetScaleY);
        if (reached && scaleOnce) {
            scaleMode = 255;
            scaleOnce = 0;
        }
    }
    // Needs the walkFrame computed above, since the leader's fuse spark is placed from it.
    Update();
    if (state == kBirdOnPath && colour < kLeaderColour) {
        StepRecolour();
        // StepPose must run before StepTurning: it reads turned, the old walkAngle and the old
        // facingForward, which StepTurning then renews or clears.
        StepPose(tick);
        StepTurning();
        if (pose == kPoseTurnToForward || pose == kPoseTurnToBackward)
            drawnAngle = Approach(drawnAngle, 0.0f, 0.1f);
        else if (pose == kPoseTurnBackFromForward || pose == kPoseTurnBackFromBackward)
            drawnAngle = Approach(drawnAngle, walkAngle, 0.1f);
    }
    MoveEffects();
}

void CBird::StepRecolour()
{
    if (colour < 0 || pendingColour == -1)
        return;
    if (recolourTicks <= 0) {
        if (recolourDelay <= 0) {
            recolourTicks = 40;
            StartRecolourSparks();
        } else
            --recolourDelay;
    }
    if (recolourTicks > 0) {
        // The colour switches halfway through the 40 ticks, while DrawRecolourGlow still covers
        // the bird.
        if (recolourTicks-- == 20) {
            if (CGame* game = gCurrentGame) {
                // The old colour has to be uncounted before colour is overwritten, and the gun
                // colours refreshed only once counts and colour agree.
                game->DecrementColourCount(colour);
                if (pendingColour >= 0 && pendingColour < 8)
                    ++game->colourCounts[static_cast<size_t>(pendingColour)];
                colour = pendingColour;
                game->RefreshGunColours();
            } else {
                colour = pendingColour;
            }
        }
        if (recolourTicks == 0)
            pendingColour = -1;
    }
}

void CBird::StepPose(int tick)
{
    const StageImages& images = gStageImageRefs;
    const float a = pathAngle;
    switch (pose) {
    case kPoseWalk:
        // Headings within an eighth of a turn of 0 lead to the forward pose, those near pi either
        // way to the backward one. A bird that isn't moving forwards takes the opposite pose.
        if (turned && -kQuarterPi < a && a < kQuarterPi) {
            drawnAngle = walkAngle;
            if (speed > 0.0f) {
                pose = kPoseTurnToForward;
            } else {
                pose = kPoseTurnToBackward;
                facingForward = 0;
            }
            poseFrame = 0;
        } else if (turned && (a < -kThreeQuarterPi || a > kThreeQuarterPi)) {
            drawnAngle = walkAngle;
            if (speed > 0.0f) {
                pose = kPoseTurnToBackward;
            } else {
                pose = kPoseTurnToForward;
                facingForward = 0;
            }
            poseFrame = 0;
        }
        // idleTicks falls only while the bird stands still and isn't refilled when it moves on, so
        // short stops add up. Sitting down replaces a turn chosen just above.
        if (speed == 0.0f) {
            if (idleTicks > 0) {
                --idleTicks;
            } else {
                idleTicks = 20;
                pose = kPoseSitDown;
                poseAfterSit = 0;
                poseFrame = 0;
            }
        }
        break;
    case kPoseTurnToForward: CountUpPose(*this, tick, Cels(images.birdInFw, colour), kPoseForward); break;
    case kPoseForward: {
        if (turned && (((a < -kQuarterPi || a > kQuarterPi) && speed > 0.0f) ||
                       (-kThreeQuarterPi < a && a < kThreeQuarterPi && speed < -0.5f))) {
            pose = kPoseTurnBackFromForward;
            poseFrame = Cels(images.birdInFw, colour) - 1;
        }
        // A reversal swaps the front and back views directly, without the turning frames. Toggling
        // facingForward keeps the swap from repeating on the next tick.
        if ((turned && speed > 0.0f && !facingForward) || (speed < -0.5f && facingForward)) {
            pose = kPoseBackward;
            facingForward = facingForward ? 0 : 1;
        }
        const int s = static_cast<int>(speed);
        if (s == 0 && idleTicks <= 0) {
            idleTicks = 20;
            pose = kPoseSit;
            poseAfterSit = kPoseForward;
            poseFrame = 0;
            GameRandom(19);  // drawn and not used; later draws depend on it
        } else if (speed == 0.0f) {
            --idleTicks;
        }
        break;
    }
    case kPoseTurnBackFromForward:
    case kPoseTurnBackFromBackward:
    case kPoseStandUp: CountDownPose(*this, tick); break;
    case kPoseTurnToBackward: CountUpPose(*this, tick, Cels(images.birdInBw, colour), kPoseBackward); break;
    case kPoseBackward:
        if (turned) {
            if ((-kThreeQuarterPi < a && a < kThreeQuarterPi && speed > 0.0f) ||
                ((a < -kQuarterPi || a > kQuarterPi) && speed < -0.5f)) {
                pose = kPoseTurnBackFromBackward;
                poseFrame = Cels(images.birdInBw, colour) - 1;
            }
            if ((speed > 0.0f && !facingForward) || (speed < 0.0f && facingForward)) {
                pose = kPoseForward;
                facingForward = facingForward ? 0 : 1;
            }
        }
        break;
    case kPoseSitDown:
        if (tick % 6 == 0)
            ++poseFrame;
        if (poseFrame >= Cels(images.birdInS, colour)) {
            pose = kPoseSit;
            // A random first frame keeps neighbouring birds from sitting in step; one beyond the
            // image's rows wraps to 0 in kPoseSit.
            poseFrame = GameRandom(19);
        }
        break;
    case kPoseSit:
        if (tick % 10 == 0 && ++poseFrame >= Cels(images.birdS, colour))
            poseFrame = 0;
        if (speed != 0.0f) {
            // A bird that sat down from the forward pose resumes it at once; one that came from
            // walking plays the sitting frames backwards first.
            if (poseAfterSit != 0) {
                pose = poseAfterSit;
            } else {
                pose = kPoseStandUp;
                poseFrame = Cels(images.birdInS, colour) - 1;
            }
        }
        break;
    default: break;
    }
}

void CBird::StepTurning()
{
    if (!turned)
        return;
    walkAngle = pathAngle;
    // Headings pi/2 and -pi/2 both end with walkAngle 0, the second one mirrored, so opposite
    // directions share the same art.
    if (pathAngle < -0.5f) {
        mirrored = 1;
        walkAngle = kPi + pathAngle;
    } else {
        mirrored = 0;
    }
    turned = 0;
    walkAngle -= kPi / 2.0f;
    if (speed < -0.5f)
        mirrored = mirrored ? 0 : 1;
    else if (speed > 0.0f)
        facingForward = 1;
}

}  // namespace Lumo
