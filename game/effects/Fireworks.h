#pragma once
// One firework: sixteen streams of sparks that drift outward round a random starting
// angle, a shower of rocket sparks where the last stream begins and a short glow at the
// centre, all in one tint, in the global particle system: the stage's after a won
// level, the bonus level's at its end.
namespace Lumo {

class Color;
class cParticleSystem;

// Draws one unit random (the starting angle); emitters the system cannot give are
// left out.
void StartFirework(cParticleSystem& system, float x, float y, const Color& tint);

}  // namespace Lumo
