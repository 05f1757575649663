/*
 * Sets up one firework by claiming emitters from the given system one after another and starting
 * each with a template, a position shape and a velocity shape. Tint and drift are set after Start,
 * which resets both. Once started, the emitters run by themselves in the system's steps.
 */
#include "game/effects/Fireworks.h"

#include <cmath>

#include "core/Color.h"
#include "game/effects/ParticleSystem.h"
#include "game/effects/ParticleTypes.h"

namespace Lumo {

namespace {

constexpr float kPi = 3.1415927f;

}  // namespace

void StartFirework(cParticleSystem& system, float x, float y, const Color& tint)
{
    const float angle = ParticleUnitRandom() * 2.0f * kPi;
    float lastX = x, lastY = y;
    for (int k = 0; k < 16; ++k) {
        const float dx = std::cos(angle + static_cast<float>(k) * kPi / 8);
        const float dy = std::sin(angle + static_cast<float>(k) * kPi / 8);
        lastX = x + 8 * dx;
        lastY = y + 8 * dy;
        cEmitter* stream = system.FindFreeEmitter();
        if (!stream)
            continue;
        cEmitterShape from;
        from.SetRing(lastX, lastY, 0, 1, 1, 1);
        cEmitterShape upward;
        upward.SetRing(0, -1, 0, 0.7f, 1, 1);
        stream->Start(300, 50, gParticleTypes[39], from, upward, 700, 200, 0);
        TintEmitter(stream, tint);
        // Five pixels per 10 ms step, over the 30 steps of 300 ms, carry the stream's source 150
        // pixels outward.
        stream->driftVX = 5 * dx;
        stream->driftVY = 5 * dy;
        stream->driftFactor = 1;
    }
    if (cEmitter* shower = system.FindFreeEmitter()) {
        cEmitterShape fan;
        fan.SetFan(lastX, lastY, 0, 1, 0.2f, 1.0f, 0, 6.28f);
        cEmitterShape upward;
        upward.SetPoint(0, -1);
        shower->Start(300, 200, gParticleTypes[38], fan, upward, 700, 200, 0);
        TintEmitter(shower, tint);
    }
    if (cEmitter* glow = system.FindFreeEmitter()) {
        cEmitterShape centre;
        centre.SetPoint(x, y);
        cEmitterShape still;
        still.SetPoint(0, 0);
        // Duration 0 with rate 1 gives a single particle, which lives 150 ms.
        glow->Start(0, 1, gParticleTypes[40], centre, still, 150, 0, 0);
        TintEmitter(glow, tint);
    }
}

}  // namespace Lumo
