#pragma once
// The stage's pooled sprite effects besides particles: tweens (a sprite that spins,
// grows or pulses while its colour changes), beams (a textured band between two
// points), trails (a glowing head carrying a group of points to the bonus bar or to a
// chain bird) and homing sprites (a small picture that flies to its place and flashes
// there). Each pool is a fixed array allocated once; a full pool hands out its first
// record again, so the oldest effect is cut short, except the beams, which start
// nothing when all are alive.
#include <vector>

#include "core/Color.h"
#include "core/TexVertex.h"
#include "game/effects/ParticleSystem.h"

namespace Lumo {

class Graphics;
class MemoryImage;
struct CBird;

// a − b brought into (−π, π).
float AngleDifference(float a, float b);
// Multiplies both components by length / the vector's length; a zero vector stays zero.
void ScaleToLength(float& x, float& y, float length);
// A colour index for the 7-entry colour tables: below 0 gives 0, above 6 gives 6.
int ClampColourIndex(int colour);

class cTween {
public:
    enum Flag : uint8_t {
        kEndless = 0x1,
        kLinear = 0x2,
    };
    // The colours are hue, saturation, lightness and alpha, 0..255 each. spin takes the
    // angle from startAngle to endAngle over the duration.
    void Start(MemoryImage* image, float x, float y, int duration, float startAngle, float endAngle, float sizeBase,
               float sizeAmplitude, const int (&from)[4], const int (&to)[4], bool endless, bool linear);
    // Fades from the current colour to a new one, counting from now.
    void SetColorTarget(int hue, int saturation, int lightness, int alpha);
    void Update();
    void Draw(Graphics& g);
    bool Running() const { return state == 1; }

    int time = 0, duration = 0, colourStartTime = 0;
    float x = 0, y = 0;
    float angle = 0, spin = 0;
    float sizeBase = 0, sizeAmplitude = 0;
    float scale = 0;
    Color current, start, target;
    float delta[4] = {};
    MemoryImage* image = nullptr;
    int state = 0;
    uint8_t flags = 0;
};

class cTweenPool {
public:
    void Create(int n);
    void Clear();
    // The first free tween; the first of all when every one runs.
    cTween* FindFree();
    void Update();
    void Draw(Graphics& g);
    int RunningCount() const;

    std::vector<cTween> tweens;
};

class cBeam {
public:
    static constexpr int kFrames = 6;
    void Start(MemoryImage* image, float fromX, float fromY, float toX, float toY, float halfWidth, const Color& colour,
               int duration);
    void SetEndpoints(float fromX, float fromY, float toX, float toY);
    void Update();
    void Draw(Graphics& g);

    uint8_t alive = 0;
    Color colour;
    int counter = 0;
    int duration = 0;  // ticks; 0 or less lasts until cleared
    MemoryImage* image = nullptr;
    int frame = 0;
    float halfWidth = 0;
    TexVertex vertices[6] = {};
};

class cBeamPool {
public:
    void Create(int n);
    void Clear();
    // The first dead beam, started; null (nothing shown) when all are alive.
    cBeam* Start(MemoryImage* image, float fromX, float fromY, float toX, float toY, float halfWidth,
                 const Color& colour, int duration);
    void Update();
    void Draw(Graphics& g);
    int AliveCount() const;

    std::vector<cBeam> beams;
};

// What a trail asks of the stage it flies on.
class TrailHost {
public:
    virtual ~TrailHost() = default;
    // A chain bird for a homing trail, or null.
    virtual CBird* PickTrailTarget() = 0;
    // The bird, when it can still be struck; else null.
    virtual CBird* CheckTrailTarget(CBird* bird) = 0;
    // A homing trail reached its bird.
    virtual void TrailStruck(CBird* bird) = 0;
    // A trail to the bar arrived with its points.
    virtual void TrailArrived(int points) = 0;
};

class cTrail {
public:
    void Begin(MemoryImage* image, bool homing);
    void AddPoint(float px, float py, const Color& colour);
    void Launch(TrailHost& host);
    void Update(TrailHost& host);
    void Draw(Graphics& g);
    bool Alive() const { return (flags & 1) != 0; }

    uint8_t flags = 0;
    float x = 0, y = 0;
    float vx = 0, vy = 0;
    MemoryImage* image = nullptr;
    Color colour;
    int pointCount = 0;
    float speed = 0;
    float heading = 0;
    int time = 0;
    float size = 64, initialSize = 64;
    int points = 0;
    CBird* targetBird = nullptr;
    uint8_t homing = 0, fallback = 0;
    float targetX = 0, targetY = 0;
    cEmitter emitters[2];
    float minX = 800, minY = 800, maxX = 0, maxY = 0;

private:
    void Die();
};

class cTrailPool {
public:
    void Create(int n);
    void Clear();
    void KillAll();
    // The current trail becomes the first one not alive (the first of all when all
    // fly), reset.
    cTrail* Begin(MemoryImage* image, bool homing);
    void SetPoints(int points);
    void Launch(TrailHost& host);
    void Update(TrailHost& host);
    void Draw(Graphics& g);
    int AliveCount() const;

    std::vector<cTrail> trails;
    cTrail* current = nullptr;
};

class cHomingSprite {
public:
    void Start(MemoryImage* image, float fromX, float fromY, float toX, float toY, const Color& colour, int delay);
    void Update();
    void Draw(Graphics& g);

    int state = 0;  // 0 done, 1 flying, 2 arrived
    float x = 0, y = 0, targetX = 0, targetY = 0;
    float speed = 0, heading = 0;
    MemoryImage* image = nullptr;
    // The arrival flash's picture ("mark_glow"); the sprite's own image without one.
    MemoryImage* flashImage = nullptr;
    Color colour;
    cTween flash[2];
    int timer = 0;
    cEmitter emitters[2];
};

// Emitter shapes: a ring of radius 0..r at a point (axis factors 1), a ring of
// speeds r1..r2 around a vector, a point, and a fan.
cEmitterShape RingShape(float x, float y, float r);
cEmitterShape SpeedRing(float r1, float r2, float vx = 0.0f, float vy = 0.0f);
cEmitterShape PointShape(float x, float y);
cEmitterShape FanShape(float x, float y, float radius1, float radius2, float speed1, float speed2, float angle1,
                       float angle2);
// Starts an emitter of the system with a template slot; null (nothing started) without
// a system. duration 0 is a burst of `rate` particles, negative endless.
cEmitter* StartEmitter(cParticleSystem* system, int duration, float rate, int slot, const cEmitterShape& position,
                       const cEmitterShape& velocity, int lifeBase, int lifeRandom, int startTime = 0);
// The glow of a bird colour as hue, saturation, lightness and the alpha given.
void GlowHsla(int colour, int alpha, int (&out)[4]);
// The light colour of a bird colour (clamped to 0..6).
Color LightColour(int colour);

// Lays sparks along the step just made: the position shape becomes the line from the
// new point back to the old one and the emitter takes one step.
void EmitAlongStep(cEmitter& emitter, float oldX, float oldY, float newX, float newY);

}  // namespace Lumo
