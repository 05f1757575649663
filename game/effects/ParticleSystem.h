#pragma once
// The particle system: a fixed pool of particles and a fixed pool of emitters that
// spawn them from a shape, move them in 10 ms steps and draw them keyed by age. One
// process-wide system serves the menus and the homing effects (gParticleSystem); the
// stage owns one of its own. Nothing is allocated after Create.
//
// Every random number comes from the framework's generator in a fixed order, since the
// same generator replays demos: changing the order of draws changes every played-back
// game.
#include <cstdint>
#include <utility>
#include <vector>

#include "game/effects/ParticleTypes.h"

namespace Lumo {

class Color;
class Graphics;
class cParticleSystem;

// A unit random: (RandomNext mod 10000) / 10000, in [0, 1) in steps of 1/10000.
float ParticleUnitRandom();
// RandomNext mod n; 0 for n below 1 (an empty list is no list).
int ParticleRandomIndex(int n);

// Where particles are born, or which velocity they start with: a kind and ten values,
// p1, p2 always the origin.
struct cEmitterShape {
    enum Kind : int {
        kPoint = 0,
        kLine = 1,           // p3, p4: vector to the other end
        kRect = 2,           // p1, p2 smaller corner; p3, p4 larger corner
        kParallelogram = 3,  // p5, p6 first edge; p7, p8 second edge
        kRing = 4,           // p5, p6 axis factors; p9 larger radius, p10 smaller
        kFan = 5,            // p5, p6 angles, p7, p8 speeds (smaller first); p9, p10 radii (larger first)
    };

    // Each setter clears p1..p8 and sets the kind.
    void SetPoint(float x, float y);
    // Corners reordered so the first is the smaller on each axis.
    void SetRect(float x1, float y1, float x2, float y2);
    void SetRing(float x, float y, float radiusA, float radiusB, float factorX, float factorY);
    void SetFan(float x, float y, float radiusA, float radiusB, float speedA, float speedB, float angleA, float angleB);
    // Clears the whole shape first.
    void InitFan(float x, float y, float radiusA, float radiusB, float speedA, float speedB, float angleA,
                 float angleB);

    // A random point of the shape; (0, 0) for a fan and unknown kinds.
    void RandomPoint(float& x, float& y) const;
    // For a fan: sets the position, adds the emission velocity, returns the angle
    // (counter-clockwise on screen).
    float RandomPointAndVelocity(float& x, float& y, float& vx, float& vy) const;
    // Moves the origin (a rectangle's both corners); unknown kinds stay.
    void Translate(float dx, float dy);

    int kind = kPoint;
    float p1 = 0, p2 = 0, p3 = 0, p4 = 0, p5 = 0, p6 = 0, p7 = 0, p8 = 0, p9 = 0, p10 = 0;
};

struct cParticle {
    uint16_t flags = 0;  // the template's; 0 when free
    float x = 0, y = 0;
    float vx = 0, vy = 0;  // pixels per step
    float angle = 0;
    float f1 = 1, f2 = 1, f3 = 1;  // scale the template's red, green, blue
    int age = 0;                   // ms
    int life = 0;                  // ms
    const cParticleType* type = nullptr;
    cParticle* next = nullptr;
    cParticle* prev = nullptr;
};

using ParticlePoint = std::pair<float, float>;

struct cEmitter {
    static constexpr int kMaxTypes = 4;
    // The clock wraps here so an endless emitter runs for ever on an int.
    static constexpr int kClockWrap = 600000;

    // Starts afresh (cutting off whatever the emitter did): one template, no drift,
    // no spawn offset, white tint with no range, no point or direction list.
    // duration 0 is a burst of `rate` particles, negative is endless.
    void Start(int duration, float rate, const cParticleType* type, const cEmitterShape& positionShape,
               const cEmitterShape& velocityShape, int lifeBase, int lifeRandom, int startTime);
    void SetTintBase(float r, float g, float b);
    void SetDirectionList(const ParticlePoint* list, int count, float base, float range);
    // One step; a positive time restarts the clock there and gives the particles it
    // emits random ages below it, so a restarted effect shows all ages at once.
    void Update(int time);
    void InitParticle(cParticle& particle, const cParticleType* type, int age, float f1, float f2, float f3);

    uint8_t alive = 0;
    int startTime = 0;
    int duration = 0;
    int clock = 0;
    float rate = 0;  // per second; for a burst, its count
    cEmitterShape position;
    cEmitterShape velocity;
    int lifeBase = 0;
    int lifeRandom = 0;
    int typeCount = 0;
    const cParticleType* types[kMaxTypes] = {};
    int emitted = 0;  // since the clock was last set
    cParticleSystem* owner = nullptr;
    float driftVX = 0, driftVY = 0;
    float driftAX = 0, driftAY = 0;
    float driftFactor = 1;
    float spawnX = 0, spawnY = 0;
    float tintBase[3] = {1, 1, 1};
    float tintRange[3] = {0, 0, 0};
    const ParticlePoint* points = nullptr;  // not owned
    int pointCount = 0;
    const ParticlePoint* directions = nullptr;  // not owned
    int directionCount = 0;
    float speedBase = 0;
    float speedRange = 0;
};

class cParticleSystem {
public:
    cParticleSystem() = default;
    cParticleSystem(int particleCount, int emitterCount) { Create(particleCount, emitterCount); }
    cParticleSystem(const cParticleSystem&) = delete;
    cParticleSystem& operator=(const cParticleSystem&) = delete;
    virtual ~cParticleSystem() = default;

    // Once per system: every emitter idle and owned by it, every particle free.
    void Create(int particleCount, int emitterCount);
    void Clear();
    // The first idle emitter; when all are busy, the first of all, which the caller
    // restarts. Null only for a system without emitters.
    cEmitter* FindFreeEmitter();
    // One 10 ms step: every live particle, then every alive emitter.
    virtual void Update();
    // The live particles, older first.
    void Draw(Graphics& g);
    // Pulls attractable particles within the radius toward the point (pushes them away
    // when the strength is negative).
    void Attract(float x, float y, float strength, float radius);

    // The first free particle of the array (null when all live), and the live list's
    // new tail. A particle must be given its flags once linked.
    cParticle* FindFreeParticle();
    void LinkAtTail(cParticle& particle);
    int LiveCount() const;

    std::vector<cParticle> particles;
    std::vector<cEmitter> emitters;
    float offsetX = 0;  // added to every particle when drawing
    float offsetY = 0;
    cParticle* head = nullptr;  // live particles in order of emission
    cParticle* tail = nullptr;

private:
    void Unlink(cParticle& particle);
};

// Tints what the emitter emits with the colour's red, green and blue (nothing for null).
void TintEmitter(cEmitter* emitter, const Color& colour);

// The menus', the bonus level's and the homing effects' system (2500 particles, 120
// emitters), made by the loading step and deleted at shut-down.
extern cParticleSystem* gParticleSystem;

}  // namespace Lumo
