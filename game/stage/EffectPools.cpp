/*
 * Runs the short-lived effects of the stage: glowing tweens, beams, flying trails and homing
 * sprites, with helpers for colours, angles and emitter shapes. The pools hold a fixed number of
 * slots and reuse finished ones, and their owner calls Update once per step and Draw once per
 * frame. A trail is built in stages, Begin, AddPoint, Launch, and then steers itself until it
 * reports its arrival or its hit to the TrailHost. Trails and homing sprites share the steering
 * and leave sparks through emitters owned by the process-wide gParticleSystem. Tweens, trails and
 * homing sprites count time in steps of 10.
 */
#include "game/stage/EffectPools.h"

#include <algorithm>
#include <cmath>

#include "app/ColorFromHsl.h"
#include "game/core/GameUtilities.h"
#include "game/effects/ParticleTypes.h"
#include "game/stage/Bird.h"
#include "graphics/Graphics.h"
#include "graphics/LazyTransform.h"
#include "graphics/MemoryImage.h"

namespace Lumo {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;

float WrapAngle(float a)
{
    a = std::fmod(a, kTwoPi);
    // fmod keeps the sign of its input, so a negative rest is lifted by a full turn: -pi/2 becomes
    // 3pi/2. AngleDifference needs angles in this range.
    return a < 0.0f ? a + kTwoPi : a;
}

Color HslaColour(const int (&hsla)[4])
{
    Color c(static_cast<int>(ColorFromHsl(hsla[0], hsla[1], hsla[2])));
    // The alpha is set from the fourth number, whatever the packed HSL result carried there.
    c.alpha = std::clamp(hsla[3], 0, 255);
    return c;
}

// Access by index lets the tweens blend all four channels in one loop; an index past 2 means
// alpha.
int Channel(const Color& c, int i) { return i == 0 ? c.red : i == 1 ? c.green : i == 2 ? c.blue : c.alpha; }

const cParticleType* Template(int slot)
{
    // A slot outside the table gives null, which is handed on to the emitter's Start.
    return slot >= 0 && slot < kParticleTypeCount ? gParticleTypes[slot] : nullptr;
}

// Steering shared by trails and homing sprites: the turn toward the target is limited
// to `limit` per step, the limit rising linearly to a full turn as the distance falls
// from `near` to 0.
float Steer(float heading, float fromX, float fromY, float toX, float toY, float distance, float limit, float near)
{
    const float wanted = WrapAngle(std::atan2(toY - fromY, toX - fromX));
    float turn = AngleDifference(wanted, heading);
    float allowed = limit;
    if (distance < near)
        allowed = limit + (kTwoPi - limit) * (near - distance) / near;
    turn = std::clamp(turn, -allowed, allowed);
    return WrapAngle(heading + turn);
}

// An endless spark emitter of a record, owned by the process-wide system; idle without
// one.
void StartSparks(cEmitter& emitter, int slot, float rate, float x, float y, float speed, const Color& tint)
{
    emitter.owner = gParticleSystem;
    if (!gParticleSystem) {
        // A dead emitter is skipped by EmitAlongStep, so the flight goes on without sparks. A slot
        // used before must also lose its old life here.
        emitter.alive = 0;
        return;
    }
    cEmitterShape position, velocity;
    position.SetRing(x, y, 0.0f, 16.0f, 1.0f, 1.0f);
    velocity.SetRing(0.0f, 0.0f, 0.0f, speed, 1.0f, 1.0f);
    emitter.Start(-1, rate, Template(slot), position, velocity, 300, 200, 0);
    emitter.SetTintBase(static_cast<float>(tint.red) / 255.0f, static_cast<float>(tint.green) / 255.0f,
                        static_cast<float>(tint.blue) / 255.0f);
}

}  // namespace

float AngleDifference(float a, float b)
{
    float d = a - b;
    // One correction is enough because both inputs lie within one turn. For a = 0.1 and b = 6.2
    // the raw -6.1 becomes about 0.18, the short way round. A positive result means that a lies
    // ahead of b.
    if (std::fabs(d) >= kPi)
        d += d > 0.0f ? -kTwoPi : kTwoPi;
    return d;
}

void ScaleToLength(float& x, float& y, float length)
{
    const float norm = std::sqrt(x * x + y * y);
    // A zero vector has no direction to keep; it stays as it is, and the division by 0 is avoided.
    // Otherwise (3, 4) scaled to 10 becomes (6, 8).
    if (norm <= 0.0f)
        return;
    x *= length / norm;
    y *= length / norm;
}

// The glow table has seven rows; a colour outside 0 to 6 takes the nearest one.
int ClampColourIndex(int colour) { return std::clamp(colour, 0, 6); }

cEmitterShape RingShape(float x, float y, float r)
{
    cEmitterShape shape;
    // With an inner radius of 0 the ring is a full disc around the point.
    shape.SetRing(x, y, 0.0f, r, 1.0f, 1.0f);
    return shape;
}

cEmitterShape SpeedRing(float r1, float r2, float vx, float vy)
{
    cEmitterShape shape;
    // The centre is itself a velocity: particles share the drift (vx, vy) and differ by a random
    // part between r1 and r2.
    shape.SetRing(vx, vy, r1, r2, 1.0f, 1.0f);
    return shape;
}

cEmitterShape PointShape(float x, float y)
{
    cEmitterShape shape;
    shape.SetPoint(x, y);
    return shape;
}

cEmitterShape FanShape(float x, float y, float radius1, float radius2, float speed1, float speed2, float angle1,
                       float angle2)
{
    cEmitterShape shape;
    shape.InitFan(x, y, radius1, radius2, speed1, speed2, angle1, angle2);
    return shape;
}

cEmitter* StartEmitter(cParticleSystem* system, int duration, float rate, int slot, const cEmitterShape& position,
                       const cEmitterShape& velocity, int lifeBase, int lifeRandom, int startTime)
{
    // Null comes back when there is no system or no free emitter, so a caller must test the result
    // before tinting it.
    cEmitter* emitter = system ? system->FindFreeEmitter() : nullptr;
    if (emitter)
        emitter->Start(duration, rate, Template(slot), position, velocity, lifeBase, lifeRandom, startTime);
    return emitter;
}

void GlowHsla(int colour, int alpha, int (&out)[4])
{
    static constexpr int kGlow[7][3] = {{234, 0, 255},   {0, 255, 127},   {55, 255, 127}, {100, 255, 127},
                                        {230, 255, 127}, {290, 255, 127}, {0, 0, 0}};
    // Rows are hue, saturation and lightness. The last one is black, which adds nothing in
    // additive drawing.
    const int* g = kGlow[ClampColourIndex(colour)];
    out[0] = g[0];
    out[1] = g[1];
    out[2] = g[2];
    out[3] = alpha;
}

Color LightColour(int colour) { return gBirdLightColors[ClampColourIndex(colour)]; }

void EmitAlongStep(cEmitter& emitter, float oldX, float oldY, float newX, float newY)
{
    if (!emitter.alive)
        return;
    // The source becomes the line from the new point back to the old one, so sparks fill the whole
    // step instead of sitting in clumps. A move from (10, 20) to (16, 28) gives p3 = -6 and p4 =
    // -8.
    emitter.position.kind = cEmitterShape::kLine;
    emitter.position.p1 = newX;
    emitter.position.p2 = newY;
    emitter.position.p3 = oldX - newX;
    emitter.position.p4 = oldY - newY;
    emitter.Update(0);
}

// ---- Tweens ----

void cTween::Start(MemoryImage* image_, float x_, float y_, int duration_, float startAngle, float endAngle,
                   float sizeBase_, float sizeAmplitude_, const int (&from)[4], const int (&to)[4], bool endless,
                   bool linear)
{
    image = image_;
    x = x_;
    y = y_;
    time = 0;
    colourStartTime = 0;
    // At least 1, since the spin and the progress are divided by it.
    duration = std::max(duration_, 1);
    state = 1;
    flags = static_cast<uint8_t>((endless ? kEndless : 0) | (linear ? kLinear : 0));
    angle = startAngle;
    // The turn per step: a duration of 500 is 50 steps of 10, so a quarter turn becomes 1.8
    // degrees each.
    spin = (endAngle - startAngle) / (static_cast<float>(duration) * 0.1f);
    sizeBase = sizeBase_;
    sizeAmplitude = sizeAmplitude_;
    // Drawn at its start size until its first step: as a size, not as a scale factor,
    // a tween started after the pools' step would cover the screen for a frame.
    const int width = image ? image->GetWidth() : 0;
    scale = sizeBase / static_cast<float>(width > 0 ? width : 1);
    start = HslaColour(from);
    target = HslaColour(to);
    current = start;
    // Differences are kept signed and as floats, so a channel can fall as well as rise.
    for (int i = 0; i < 4; ++i)
        delta[i] = static_cast<float>(Channel(target, i) - Channel(start, i));
}

void cTween::SetColorTarget(int hue, int saturation, int lightness, int alpha)
{
    // The blend goes on from the colour shown now, so there is no jump. In linear mode it takes a
    // full duration again, counted from colourStartTime.
    start = current;
    target = HslaColour({hue, saturation, lightness, alpha});
    for (int i = 0; i < 4; ++i)
        delta[i] = static_cast<float>(Channel(target, i) - Channel(start, i));
    colourStartTime = time;
}

void cTween::Update()
{
    time += 10;
    // The test is strict, so a tween of 500 still shows its end values at time 500 and stops on
    // the next step. An endless one runs until its slot is cleared or started anew.
    if (!(flags & kEndless) && time > duration) {
        state = 0;
        return;
    }
    angle += spin;
    const float d = static_cast<float>(duration);
    float k, q;
    if (flags & kLinear) {
        // Colour and size progress separately: q counts from the last colour change, k from the
        // start. Both stay at 1 once reached, which matters for endless tweens.
        q = std::min(static_cast<float>(time - colourStartTime) / d, 1.0f);
        k = time <= duration ? static_cast<float>(time) / d : 1.0f;
    } else {
        // A half sine goes from 0 to full and back: with a duration of 1000, time 250 gives 0.71
        // and 500 gives 1. The remainder makes an endless tween pulse.
        k = q = std::sin(static_cast<float>(time % duration) * kPi / d);
    }
    const int width = image ? image->GetWidth() : 0;
    scale = (sizeBase + sizeAmplitude * k) / static_cast<float>(width > 0 ? width : 1);
    int channel[4];
    for (int i = 0; i < 4; ++i)
        channel[i] =
            std::clamp(static_cast<int>(std::lround(static_cast<float>(Channel(start, i)) + delta[i] * q)), 0, 255);
    current = Color(channel[0], channel[1], channel[2], channel[3]);
}

void cTween::Draw(Graphics& g)
{
    if (!image)
        return;
    LazyTransform transform;
    transform.Scale(scale, scale);
    transform.RotateRadians(angle);
    // The colour takes effect through the tint mode, which the caller must have switched on, as
    // cTweenPool::Draw does.
    g.SetColor(current);
    g.DrawImageWithTransform(image, transform, x, y, true);
}

void cTweenPool::Create(int n)
{
    // The old slots are replaced, so a pointer from an earlier FindFree must not be used after
    // this.
    tweens.assign(static_cast<size_t>(std::max(n, 1)), cTween());
    Clear();
}

void cTweenPool::Clear()
{
    for (cTween& t : tweens)
        t.state = 0;
}

cTween* cTweenPool::FindFree()
{
    if (tweens.empty())
        return nullptr;
    for (cTween& t : tweens)
        if (t.state == 0)
            return &t;
    // A full pool gives up its first tween, even a running one. The slot is not marked as taken
    // here: until the caller starts it, the next FindFree can return the same one.
    return &tweens.front();
}

void cTweenPool::Update()
{
    for (cTween& t : tweens)
        if (t.state == 1)
            t.Update();
}

void cTweenPool::Draw(Graphics& g)
{
    // The modes are set once around the whole loop and put back afterwards, so that later drawing
    // is not tinted or added.
    g.SetTintImages(true);
    g.SetDrawMode(kDrawModeAdditive);
    for (cTween& t : tweens)
        if (t.state == 1)
            t.Draw(g);
    g.SetDrawMode(kDrawModeNormal);
    g.SetTintImages(false);
}

int cTweenPool::RunningCount() const
{
    return static_cast<int>(std::count_if(tweens.begin(), tweens.end(), [](const cTween& t) { return t.state == 1; }));
}

// ---- Beams ----

void cBeam::Start(MemoryImage* image_, float fromX, float fromY, float toX, float toY, float halfWidth_,
                  const Color& colour_, int duration_)
{
    alive = 1;
    image = image_;
    colour = colour_;
    counter = 0;
    duration = duration_;
    frame = 0;
    halfWidth = halfWidth_;
    // Last, because the corners are computed from the halfWidth and colour stored above.
    SetEndpoints(fromX, fromY, toX, toY);
}

void cBeam::SetEndpoints(float ax, float ay, float bx, float by)
{
    const float dx = bx - ax, dy = by - ay;
    const float length = std::sqrt(dx * dx + dy * dy);
    float ux = dx, uy = dy;
    // A beam of almost no length skips the division and shrinks to nearly a point.
    if (length > 0.0001f) {
        ux /= length;
        uy /= length;
    }
    // The normal offsets both sides of the beam. From (0, 0) to (100, 0) with a halfWidth of 5 it
    // is (0, -5), so the corners at the start are (0, -5) and (0, 5).
    const float nx = uy * halfWidth, ny = -ux * halfWidth;
    const float mx = ax + dx * 0.5f, my = ay + dy * 0.5f;
    const uint32_t c = colour.ToARGB();
    vertices[0] = {ax + nx, ay + ny, 1.0f, 0.0f, 0};
    // The middle pair alone carries the colour; the ends are 0, so the light fades out toward both
    // endpoints.
    vertices[1] = {mx + nx, my + ny, 0.5f, 0.0f, c};
    vertices[2] = {bx + nx, by + ny, 0.0f, 0.0f, 0};
    vertices[3] = {bx - nx, by - ny, 0.0f, 1.0f, 0};
    vertices[4] = {mx - nx, my - ny, 0.5f, 1.0f, c};
    vertices[5] = {ax - nx, ay - ny, 1.0f, 1.0f, 0};
}

void cBeam::Update()
{
    ++counter;
    // A duration of 0 or less has no end by time; such a beam stays until alive is cleared.
    if (duration > 0 && counter >= duration) {
        alive = 0;
        return;
    }
    if (counter % 5 == 0)
        frame = (frame + 1) % kFrames;
}

void cBeam::Draw(Graphics& g)
{
    if (!image)
        return;
    // Brightness falls in a straight line with age: duration 50 at counter 20 gives 0.6. A beam
    // without a duration stays at full strength.
    const float f = duration < 1 ? 1.0f : static_cast<float>(duration - counter) / static_cast<float>(duration);
    // Two quads, start to middle and middle to end, each split into two triangles.
    static constexpr int kTriangles[4][3] = {{0, 1, 4}, {4, 5, 0}, {1, 2, 3}, {3, 4, 1}};
    TexVertex triangles[4][3];
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 3; ++i) {
            // Works on a copy. Dimming the stored corners would add up from frame to frame.
            TexVertex v = vertices[kTriangles[t][i]];
            const Color c(static_cast<int>(v.color));
            // The frames lie one below the other, so v is squeezed into the band of the current
            // frame. The dimming goes into the colour channels, with alpha fixed at 255.
            v.v = v.v / kFrames + static_cast<float>(frame) / kFrames;
            v.color = Color(static_cast<int>(std::lround(static_cast<float>(c.red) * f)),
                            static_cast<int>(std::lround(static_cast<float>(c.green) * f)),
                            static_cast<int>(std::lround(static_cast<float>(c.blue) * f)), 255)
                          .ToARGB();
            triangles[t][i] = v;
        }
    g.SetDrawMode(kDrawModeAdditive);
    g.DrawTexturedTriangles(image, triangles, 4);
    g.SetDrawMode(kDrawModeNormal);
}

void cBeamPool::Create(int n)
{
    beams.assign(static_cast<size_t>(std::max(n, 1)), cBeam());
    Clear();
}

void cBeamPool::Clear()
{
    for (cBeam& b : beams)
        b.alive = 0;
}

cBeam* cBeamPool::Start(MemoryImage* image, float fromX, float fromY, float toX, float toY, float halfWidth,
                        const Color& colour, int duration)
{
    for (cBeam& b : beams)
        if (!b.alive) {
            b.Start(image, fromX, fromY, toX, toY, halfWidth, colour, duration);
            return &b;
        }
    // With all beams in use the new one is dropped, unlike the tween and trail pools, which
    // replace their first slot.
    return nullptr;
}

void cBeamPool::Update()
{
    for (cBeam& b : beams)
        if (b.alive)
            b.Update();
}

void cBeamPool::Draw(Graphics& g)
{
    for (cBeam& b : beams)
        if (b.alive)
            b.Draw(g);
}

int cBeamPool::AliveCount() const
{
    return static_cast<int>(std::count_if(beams.begin(), beams.end(), [](const cBeam& b) { return b.alive != 0; }));
}

// ---- Trails ----

void cTrail::Begin(MemoryImage* image_, bool homing_)
{
    // A reused slot may still be flying, so its emitters are stopped first. The trail then stays
    // out of Update and Draw until Launch sets the flag.
    Die();
    x = y = vx = vy = 0.0f;
    pointCount = 0;
    homing = homing_ ? 1 : 0;
    image = image_;
    // The bounds start inside out, so the first point on the screen sets all four.
    minX = minY = 800.0f;
    maxX = maxY = 0.0f;
    time = 0;
    points = 0;
    fallback = 0;
    targetBird = nullptr;
    size = initialSize = 64.0f;
    targetX = 0.0f;
    targetY = 450.0f;
}

void cTrail::AddPoint(float px, float py, const Color& c)
{
    colour = c;
    // Until Launch these hold sums, not a position. The colour is simply that of the last point
    // added.
    x += px;
    y += py;
    minX = std::min(minX, px);
    minY = std::min(minY, py);
    maxX = std::max(maxX, px);
    maxY = std::max(maxY, py);
    ++pointCount;
}

void cTrail::Launch(TrailHost& host)
{
    // Without points there is no centre to compute: the trail stays dead and the division below is
    // avoided.
    if (pointCount < 1)
        return;
    colour.alpha = 64;
    const float w = maxX - minX, h = maxY - minY;
    // The starting size is the diagonal of the bounds. Points (100, 100) and (130, 140) give a
    // size of 50 and a centre of (115, 120).
    size = initialSize = std::sqrt(w * w + h * h);
    x /= static_cast<float>(pointCount);
    y /= static_cast<float>(pointCount);
    if (homing) {
        targetBird = host.PickTrailTarget();
        if (targetBird) {
            targetX = targetBird->x;
            targetY = targetBird->y;
        } else {
            targetX = 400.0f;
            targetY = 300.0f;
            fallback = 1;
        }
        // Straight up, since y grows downward on the screen.
        heading = 3.0f * kPi / 2.0f;
    } else {
        // The half turn sends the trail away from its target at first; the limited steering then
        // bends it round in an arc.
        heading = WrapAngle(std::atan2(targetY - y, targetX - x) + kPi);
    }
    speed = 1.0f;
    flags |= 1;
    if (homing) {
        StartSparks(emitters[0], 48, 100.0f, x, y, 0.5f, colour);
        StartSparks(emitters[1], 49, 200.0f, x, y, 2.0f, colour);
    } else {
        StartSparks(emitters[0], 45, 64.0f, x, y, 0.5f, colour);
        StartSparks(emitters[1], 46, 64.0f, x, y, 0.5f, colour);
    }
}

void cTrail::Die()
{
    flags &= static_cast<uint8_t>(~1u);
    emitters[0].alive = emitters[1].alive = 0;
}

void cTrail::Update(TrailHost& host)
{
    time += 10;
    if (homing) {
        // Asked at each step, because the bird may be gone since the last one. When no other is
        // found, one random point is chosen and kept, with fallback marking that it is in use.
        if (!host.CheckTrailTarget(targetBird)) {
            targetBird = host.PickTrailTarget();
            if (!targetBird && !fallback) {
                targetX = static_cast<float>(100 + ParticleRandomIndex(600));
                targetY = static_cast<float>(100 + ParticleRandomIndex(400));
                fallback = 1;
            }
        }
        if (targetBird) {
            targetX = targetBird->x;
            targetY = targetBird->y;
        }
    }
    const float d = std::hypot(targetX - x, targetY - y);
    // Leaving the screen on the left or at the bottom counts as an arrival too, so the points
    // reach the host even when the target circle was missed.
    if (!homing && (d < 50.0f || x < -size || y > 600.0f + size)) {
        if (gParticleSystem) {
            const float r = static_cast<float>(colour.red) / 255.0f, gr = static_cast<float>(colour.green) / 255.0f,
                        b = static_cast<float>(colour.blue) / 255.0f;
            cEmitterShape still, spot;
            spot.SetPoint(20.0f, 400.0f);
            if (cEmitter* flash = gParticleSystem->FindFreeEmitter()) {
                flash->Start(0, 1.0f, Template(47), spot, still, 200, 0, 0);
                flash->SetTintBase(r, gr, b);
            }
            cEmitterShape area, drift;
            area.SetRect(12.0f, 400.0f, 28.0f, 500.0f);
            drift.SetRing(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
            if (cEmitter* rain = gParticleSystem->FindFreeEmitter()) {
                rain->Start(300, 100.0f, Template(46), area, drift, 700, 500, 0);
                rain->SetTintBase(r, gr, b);
            }
        }
        // The trail ends before the host is told, so its slot is already free if the host begins
        // another trail in response.
        Die();
        host.TrailArrived(points);
        return;
    }
    if (homing && d < 50.0f) {
        if (targetBird) {
            CBird* struck = targetBird;
            Die();
            host.TrailStruck(struck);
            return;
        }
        // The random point is reached without a bird: clearing the mark lets the next step choose
        // a new point, so the trail keeps wandering until a target turns up.
        fallback = 0;
    }
    // Over the first 300 time units the size settles to 64 and the alpha rises to 128. From an
    // initialSize of 164, time 150 gives a size of 114 and an alpha of 96.
    if (time < 300) {
        const float left = static_cast<float>(300 - time) / 300.0f;
        size = 64.0f + (initialSize - 64.0f) * left;
        colour.alpha = static_cast<int>(std::lround(128.0f - 64.0f * left));
    } else {
        size = 64.0f;
        colour.alpha = 128;
    }
    heading = Steer(heading, x, y, targetX, targetY, d, kPi / 50.0f, 200.0f);
    // From 1 to the top speed of 10 takes 45 steps. That step is well below the arrival radius of
    // 50, so the target is not jumped over.
    speed = std::min(speed + 0.2f, 10.0f);
    vx = std::cos(heading) * speed;
    vy = std::sin(heading) * speed;
    const float oldX = x, oldY = y;
    x += vx;
    y += vy;
    for (cEmitter& e : emitters)
        EmitAlongStep(e, oldX, oldY, x, y);
}

void cTrail::Draw(Graphics& g)
{
    if (!image || image->GetWidth() < 1 || image->GetHeight() < 1)
        return;
    LazyTransform transform;
    // Each axis is scaled by itself, so the trail is drawn as a square whatever the picture's
    // proportions.
    transform.Scale(size / static_cast<float>(image->GetWidth()), size / static_cast<float>(image->GetHeight()));
    g.SetColor(colour);
    g.DrawImageWithTransform(image, transform, x, y, true);
}

void cTrailPool::Create(int n)
{
    trails.assign(static_cast<size_t>(std::max(n, 1)), cTrail());
    Clear();
}

void cTrailPool::Clear()
{
    for (cTrail& t : trails) {
        t.flags = 0;
        t.emitters[0].alive = t.emitters[1].alive = 0;
    }
    // Must be dropped here: Create has just replaced the slots, and the old pointer would lead
    // into freed memory.
    current = nullptr;
}

// Ends the flying trails but, unlike Clear, keeps current, so a trail begun and not yet launched
// can still be launched.
void cTrailPool::KillAll()
{
    for (cTrail& t : trails)
        if (t.flags == 1) {
            t.flags = 0;
            t.emitters[0].alive = t.emitters[1].alive = 0;
        }
}

cTrail* cTrailPool::Begin(MemoryImage* image, bool homing)
{
    if (trails.empty())
        return nullptr;
    // The first slot is the choice when all are flying, and that trail is then cut short. A second
    // Begin before Launch takes the same slot again.
    current = &trails.front();
    for (cTrail& t : trails)
        if (t.flags != 1) {
            current = &t;
            break;
        }
    current->Begin(image, homing);
    return current;
}

void cTrailPool::SetPoints(int points)
{
    if (current)
        current->points = points;
}

void cTrailPool::Launch(TrailHost& host)
{
    if (current)
        current->Launch(host);
}

void cTrailPool::Update(TrailHost& host)
{
    for (cTrail& t : trails)
        if (t.Alive())
            t.Update(host);
}

void cTrailPool::Draw(Graphics& g)
{
    g.SetDrawMode(kDrawModeAdditive);
    g.SetTintImages(true);
    for (cTrail& t : trails)
        if (t.Alive())
            t.Draw(g);
    g.SetTintImages(false);
    g.SetDrawMode(kDrawModeNormal);
}

int cTrailPool::AliveCount() const
{
    return static_cast<int>(std::count_if(trails.begin(), trails.end(), [](const cTrail& t) { return t.Alive(); }));
}

// ---- Homing sprites ----

void cHomingSprite::Start(MemoryImage* image_, float fromX, float fromY, float toX, float toY, const Color& colour_,
                          int delay)
{
    x = fromX;
    y = fromY;
    targetX = toX;
    targetY = toY;
    colour = colour_;
    image = image_;
    // The delay is a negative start time: with 200 the sprite stands at its start, already drawn,
    // until timer reaches 0.
    timer = -delay;
    speed = 5.0f;
    heading = 0.0f;
    state = 1;
    flash[0].state = flash[1].state = 0;
    StartSparks(emitters[0], 48, 100.0f, x, y, 0.5f, colour);
    StartSparks(emitters[1], 49, 200.0f, x, y, 2.0f, colour);
}

void cHomingSprite::Update()
{
    timer += 10;
    if (state == 2) {
        for (cTween& t : flash)
            if (t.Running())
                t.Update();
        // State 2 lasts 50 steps, the same 500 time units as the two flashes and the turn in Draw.
        if (timer > 499)
            state = 0;
        return;
    }
    if (state != 1 || timer < 0)
        return;
    const float d = std::hypot(targetX - x, targetY - y);
    if (d < 50.0f) {
        static constexpr int kFrom[4] = {32, 255, 255, 8};
        static constexpr int kTo[4] = {32, 255, 255, 128};
        // The sprite's own picture stands in when no flash picture is set.
        MemoryImage* glow = flashImage ? flashImage : image;
        // Size base and amplitude cancel out, so the glows shrink from 500 and 600 pixels to
        // nothing, turning a quarter in opposite directions while the alpha grows from 8 to 128.
        flash[0].Start(glow, targetX, targetY, 500, 0.0f, kPi / 2.0f, 500.0f, -500.0f, kFrom, kTo, false, true);
        flash[1].Start(glow, targetX, targetY, 500, 0.0f, -kPi / 2.0f, 600.0f, -600.0f, kFrom, kTo, false, true);
        emitters[0].alive = emitters[1].alive = 0;
        state = 2;
        // From here the timer measures the flash, no longer the flight.
        timer = 0;
        return;
    }
    // Turns at half the rate of a trail, 1.8 degrees per step, and flies at a constant speed of 5.
    heading = Steer(heading, x, y, targetX, targetY, d, kPi / 100.0f, 150.0f);
    const float oldX = x, oldY = y;
    x += std::cos(heading) * speed;
    y += std::sin(heading) * speed;
    for (cEmitter& e : emitters)
        EmitAlongStep(e, oldX, oldY, x, y);
}

void cHomingSprite::Draw(Graphics& g)
{
    if (!image || state == 0)
        return;
    const Rect cel(36, 0, 36, 36);
    if (state == 1) {
        // Half of the 36-pixel cel is taken off, so that x and y mark its centre.
        g.DrawImageSubpixel(image, x - 18.0f, y - 18.0f, cel);
        return;
    }
    g.SetTintImages(true);
    g.SetDrawMode(kDrawModeAdditive);
    for (cTween& t : flash)
        if (t.Running())
            t.Draw(g);
    g.SetDrawMode(kDrawModeNormal);
    g.SetTintImages(false);
    // One full turn during the flash: at timer 250 the angle is pi. It is drawn after the modes
    // are put back, so the sprite lies solid over the glow.
    g.DrawImageWithRotation(image, targetX - 18.0f, targetY - 18.0f, 18.0f, 18.0f, cel,
                            static_cast<double>(timer) * 2.0 * kPi / 500.0);
}

}  // namespace Lumo
