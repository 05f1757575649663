#pragma once
// The bird, drawn once as a function of its pose: every bird picture of the set (chain
// birds, flyers, the gun's rolled-up birds, the dancers, the comic characters) comes
// from these few functions with different parameters.
#include <cairo.h>

#include "tools/datasetbuilder/Paint.h"

namespace Builder {

// One pose of a bird. Coordinates are picture pixels; at size 1 the body is about 28 px
// wide and the bird stands about 44 px tall from crest to toes.
struct BirdPose {
    int colour = 0;          // 0..6, the game's bird colours
    double x = 0, y = 0;     // centre of the body
    double size = 1;         // overall scale
    double yaw = 0;          // -1 profile facing left, 0 facing the viewer, 1 profile facing right
    double tilt = 0;         // radians, the whole bird (positive turns clockwise on screen)
    double squash = 1;       // vertical scale of the body: below 1 squashed, above 1 stretched
    double wing = 0;         // 0 folded, 1 raised; beyond either end flaps further
    double eyeOpen = 1;      // 1 open .. 0 shut
    bool happyEyes = false;  // shut in a smile (^ ^)
    double beakOpen = 0;     // 0 shut .. 1 wide open
    double step = 0;         // walk phase, radians
    double stepAmount = 0;   // 0 standing still, 1 a full step
    bool sitting = false;    // legs tucked under, body settled
    bool flying = false;     // legs tucked back, tail spread
    double lookX = 0;        // pupils, -1..1 of their travel
    double lookY = 0;
    bool shadow = true;    // a soft shadow under the feet
    bool angry = false;    // brows down
    uint32_t bandana = 0;  // a pirate scarf of this colour (0: none)
};

// Draws the bird with the single light from the top left.
void DrawBird(cairo_t* cr, const BirdPose& pose);

// The bird rolled up into a ball (its gun and flight look): a sphere of radius r with its
// face, folded wings and crest. `spin` turns the ball; `happy` closes the eyes in a smile.
void DrawBirdBall(cairo_t* cr, int colour, double x, double y, double r, double spin, bool happy, double wing);

// The leader that heads every chain: a round bomb on two legs with a burning fuse whose
// tip sits at `fuseAngle` (radians, screen angle) `fuseReach` px from (x, y).
void DrawBombWalker(cairo_t* cr, double x, double y, double step, double fuseAngle, double fuseReach, double squash);

// Small helpers shared by the bird pictures and the comics.
void FillEllipse(cairo_t* cr, double cx, double cy, double rx, double ry);
void EllipsePath(cairo_t* cr, double cx, double cy, double rx, double ry, double angle = 0);
// Fills the current path with the lit gradient of the ramp (centred at cx, cy with the
// given radius) without stroking it; keeps the path when `keep`.
void FillLit(cairo_t* cr, const Ramp& ramp, double cx, double cy, double radius, bool keep = false);

}  // namespace Builder
