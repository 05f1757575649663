/*
 * Spawns, moves and draws particles held in two arrays that Create sizes. A caller takes an idle
 * emitter and starts it; a system step first ages and moves the linked particles, then lets the
 * alive emitters claim free ones, link them at the tail and fill them in from a template. Whether
 * a particle is free is read from its alive flag, while stepping and drawing follow the linked
 * list, so the two must change together. Draw alters no particle: it derives the look from age,
 * life and the template's keys.
 */
#include "game/effects/ParticleSystem.h"

#include <cmath>

#include "core/Color.h"
#include "core/MersenneTwister.h"
#include "game/core/GameUtilities.h"
#include "graphics/Graphics.h"
#include "graphics/LazyTransform.h"
#include "graphics/MemoryImage.h"

namespace Lumo {

cParticleSystem* gParticleSystem = nullptr;

namespace {

int RoundToInt(float value) { return static_cast<int>(std::lround(value)); }

float Clamp01(float value) { return value < 0 ? 0 : (value > 1 ? 1 : value); }

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

float ParticleUnitRandom() { return static_cast<float>(RandomNext() % 10000) / 10000.0f; }

// For n below 1 no random number is drawn, so the generator's sequence stays where it was.
int ParticleRandomIndex(int n) { return n < 1 ? 0 : RandomNext() % n; }

// ---- Shapes ----

void cEmitterShape::SetPoint(float x, float y)
{
    p1 = x;
    p2 = y;
    // p9 and p10 keep their old values here; only a ring or a fan reads them, and their setters
    // fill them.
    p3 = p4 = p5 = p6 = p7 = p8 = 0;
    kind = kPoint;
}

void cEmitterShape::SetRect(float x1, float y1, float x2, float y2)
{
    p1 = std::fmin(x1, x2);
    p2 = std::fmin(y1, y2);
    p3 = std::fmax(x1, x2);
    p4 = std::fmax(y1, y2);
    p5 = p6 = p7 = p8 = 0;
    kind = kRect;
}

void cEmitterShape::SetRing(float x, float y, float radiusA, float radiusB, float factorX, float factorY)
{
    p1 = x;
    p2 = y;
    p3 = p4 = p7 = p8 = 0;
    p5 = factorX;
    p6 = factorY;
    p9 = std::fmax(radiusA, radiusB);
    p10 = std::fmin(radiusA, radiusB);
    kind = kRing;
}

void cEmitterShape::SetFan(float x, float y, float radiusA, float radiusB, float speedA, float speedB, float angleA,
                           float angleB)
{
    p1 = x;
    p2 = y;
    p3 = p4 = 0;
    p5 = std::fmin(angleA, angleB);
    p6 = std::fmax(angleA, angleB);
    p7 = std::fmin(speedA, speedB);
    p8 = std::fmax(speedA, speedB);
    p9 = std::fmax(radiusA, radiusB);
    p10 = std::fmin(radiusA, radiusB);
    kind = kFan;
}

void cEmitterShape::InitFan(float x, float y, float radiusA, float radiusB, float speedA, float speedB, float angleA,
                            float angleB)
{
    *this = cEmitterShape{};
    SetFan(x, y, radiusA, radiusB, speedA, speedB, angleA, angleB);
}

// The kind decides how many random numbers are used: none for a point, one for a line, two for a
// rectangle or parallelogram, two or three for a ring. A fan used as a velocity shape lands in the
// default case and gives zero.
void cEmitterShape::RandomPoint(float& x, float& y) const
{
    switch (kind) {
    case kPoint:
        x = p1;
        y = p2;
        return;
    case kLine: {
        const float u = ParticleUnitRandom();
        x = p1 + u * p3;
        y = p2 + u * p4;
        return;
    }
    case kRect: {
        const float u = ParticleUnitRandom();
        const float v = ParticleUnitRandom();
        x = p1 + u * (p3 - p1);
        y = p2 + v * (p4 - p2);
        return;
    }
    case kParallelogram: {
        const float u = ParticleUnitRandom();
        const float v = ParticleUnitRandom();
        x = p1 + u * p5 + v * p7;
        y = p2 + u * p6 + v * p8;
        return;
    }
    case kRing: {
        float dx = ParticleUnitRandom() - 0.5f;
        float dy = ParticleUnitRandom() - 0.5f;
        const float length = std::sqrt(dx * dx + dy * dy);
        // A vector this short is left as it is, which avoids dividing by zero and puts the point
        // almost at the centre.
        if (length > 0.001f) {
            dx /= length;
            dy /= length;
        }
        // A ring of one radius draws no third number.
        const float r = p9 == p10 ? p9 : p10 + (p9 - p10) * ParticleUnitRandom();
        x = p1 + p5 * r * dx;
        y = p2 + p6 * r * dy;
        return;
    }
    default:
        x = 0;
        y = 0;
        return;
    }
}

float cEmitterShape::RandomPointAndVelocity(float& x, float& y, float& vx, float& vy) const
{
    const float a = p5 + (p6 - p5) * ParticleUnitRandom();
    const float s = p7 + (p8 - p7) * ParticleUnitRandom();
    const float r = p9 + (p10 - p9) * ParticleUnitRandom();
    const float c = std::cos(a);
    const float sn = std::sin(a);
    // Screen y runs downward, so a counter-clockwise angle subtracts its sine.
    x = p1 + c * r;
    y = p2 - sn * r;
    // The emission speed is added, not assigned, so vx and vy must already hold a value when this
    // is called.
    vx += c * s;
    vy += -sn * s;
    return a;
}

void cEmitterShape::Translate(float dx, float dy)
{
    if (kind < kPoint || kind > kFan)
        return;
    p1 += dx;
    p2 += dy;
    // A rectangle stores its second corner as an absolute position, so it has to move too. The
    // other kinds keep edges, factors or radii relative to the origin.
    if (kind == kRect) {
        p3 += dx;
        p4 += dy;
    }
}

// ---- Emitters ----

void cEmitter::Start(int duration_, float rate_, const cParticleType* type, const cEmitterShape& positionShape,
                     const cEmitterShape& velocityShape, int lifeBase_, int lifeRandom_, int startTime_)
{
    // Without a template there is nothing to give the particles: the emitter stays idle.
    alive = type ? 1 : 0;
    duration = duration_;
    rate = rate_;
    position = positionShape;
    velocity = velocityShape;
    lifeBase = lifeBase_;
    lifeRandom = lifeRandom_;
    // Works as a delay: with 200 the steps at clock 10 to 190 emit nothing, and the one at 200 is
    // the first to count.
    startTime = startTime_;
    clock = 0;
    emitted = 0;
    typeCount = 1;
    types[0] = type;
    for (int i = 1; i < kMaxTypes; ++i)
        types[i] = nullptr;
    // All optional settings fall back to neutral here, so drift, tint, spawn offset and lists must
    // be set after Start. The owner is left alone, since Create sets it once.
    driftVX = driftVY = driftAX = driftAY = 0;
    driftFactor = 1;
    spawnX = spawnY = 0;
    SetTintBase(1, 1, 1);
    tintRange[0] = tintRange[1] = tintRange[2] = 0;
    points = nullptr;
    pointCount = 0;
    directions = nullptr;
    directionCount = 0;
    speedBase = speedRange = 0;
}

void cEmitter::SetTintBase(float r, float g, float b)
{
    tintBase[0] = r;
    tintBase[1] = g;
    tintBase[2] = b;
}

void cEmitter::SetDirectionList(const ParticlePoint* list, int count, float base, float range)
{
    // Only the pointer is kept: the list must stay in place until the emitter has ended or is
    // started again.
    directions = list;
    directionCount = count;
    speedBase = base;
    speedRange = range;
}

// Fills in everything but the list links, because Update has already linked the particle.
void cEmitter::InitParticle(cParticle& particle, const cParticleType* type, int age, float f1, float f2, float f3)
{
    particle.type = type;
    // The template's flags must include the alive bit; without it the linked particle would still
    // look free and could be claimed a second time.
    particle.flags = type->flags;
    particle.age = age;
    // A base of 700 with a random part of 200 gives lives from 700 to 899 ms.
    particle.life = lifeBase + (lifeRandom >= 1 ? ParticleRandomIndex(lifeRandom) : 0);
    particle.f1 = f1;
    particle.f2 = f2;
    particle.f3 = f3;
    particle.vx = 0;
    particle.vy = 0;
    // The velocity shape comes first, since a fan position then adds its own emission speed on
    // top.
    velocity.RandomPoint(particle.vx, particle.vy);
    const bool rotated = (particle.flags & kParticleRotated) != 0;
    if (position.kind != cEmitterShape::kFan) {
        particle.angle = rotated ? ParticleUnitRandom() * 3.14f * 2 : 0;
        position.RandomPoint(particle.x, particle.y);
        return;
    }
    const float emission = position.RandomPointAndVelocity(particle.x, particle.y, particle.vx, particle.vy);
    if (particle.flags & kParticleFanAngle)
        particle.angle = emission;
    else
        particle.angle = rotated ? ParticleUnitRandom() * 3.14f * 2 : 0;
}

void cEmitter::Update(int time)
{
    if (time > 0) {
        clock = time;
        emitted = 0;
    } else {
        // At 600010 the clock becomes 10, and emitted is recomputed to match: at 100 per second it
        // becomes 1. Without that, the old large total would hold back new particles until the
        // clock caught up.
        if (clock > kClockWrap) {
            clock %= kClockWrap;
            emitted = RoundToInt(rate * static_cast<float>(clock) / 1000.0f);
        }
        clock += 10;
    }
    const int elapsed = clock - startTime;
    if (elapsed < 0)
        return;

    // The source moves by the current drift first; the factor and acceleration then shape the
    // drift for the next step. Particles already emitted are not moved by it.
    position.Translate(driftVX, driftVY);
    driftVX = driftVX * driftFactor + driftAX;
    driftVY = driftVY * driftFactor + driftAY;

    // Working from the running total keeps fractions from being lost. At 50 per second the rounded
    // totals at 10, 20, 30 and 40 ms are 1, 1, 2 and 2, so a particle appears every second step. A
    // burst takes its rate as the count itself.
    int count = duration == 0 ? RoundToInt(rate) : RoundToInt(rate * static_cast<float>(elapsed) / 1000.0f) - emitted;
    if (owner == nullptr || typeCount < 1)
        count = 0;
    int made = 0;
    for (; made < count; ++made) {
        // A full pool ends this step; the count comes from the elapsed time, so the
        // shortfall is made up once particles free.
        cParticle* particle = owner->FindFreeParticle();
        if (particle == nullptr)
            break;
        float tint[3];
        for (int i = 0; i < 3; ++i)
            tint[i] = Clamp01(tintBase[i] + tintRange[i] * ParticleUnitRandom());
        const int age = time > 0 ? ParticleRandomIndex(time) : 0;
        const cParticleType* type = types[ParticleRandomIndex(typeCount > kMaxTypes ? kMaxTypes : typeCount)];
        if (type == nullptr)
            break;  // a template slot the caller left empty gives no particle
        // Linking waits until both a particle and a template are found, so the breaks above leave
        // the particle free and the list unchanged.
        owner->LinkAtTail(*particle);
        InitParticle(*particle, type, age, tint[0], tint[1], tint[2]);
        int j = -1;
        if (points != nullptr && pointCount > 0) {
            j = ParticleRandomIndex(pointCount);
            particle->x += points[j].first;
            particle->y += points[j].second;
        }
        if (directions != nullptr && directionCount > 0) {
            // Lists of equal length are taken as pairs, and the direction with the chosen point's
            // index is used. Otherwise a direction is drawn on its own.
            if (j < 0 || pointCount != directionCount)
                j = ParticleRandomIndex(directionCount);
            const float speed = speedBase + speedRange * ParticleUnitRandom();
            particle->vx += directions[j].first * speed;
            particle->vy += directions[j].second * speed;
        }
        particle->x += spawnX;
        particle->y += spawnY;
    }
    // Counts what was really made, not what was due, so a shortfall shows up in the next step's
    // count.
    emitted += made;
    // A burst ends in the step that emits it, even if the pool ran out. A negative duration never
    // gets here.
    if (duration >= 0 && elapsed >= duration)
        alive = 0;
}

// ---- The system ----

void cParticleSystem::Create(int particleCount, int emitterCount)
{
    particles.assign(static_cast<size_t>(particleCount > 0 ? particleCount : 0), cParticle{});
    emitters.assign(static_cast<size_t>(emitterCount > 0 ? emitterCount : 0), cEmitter{});
    for (cEmitter& emitter : emitters)
        emitter.owner = this;
    // The assignments above replace the old particles, so the list must start empty; pointers
    // taken earlier are no longer valid.
    head = tail = nullptr;
}

void cParticleSystem::Clear()
{
    head = tail = nullptr;
    for (cEmitter& emitter : emitters)
        emitter.alive = 0;
    for (cParticle& particle : particles) {
        particle.flags = 0;
        particle.next = particle.prev = nullptr;
    }
}

cEmitter* cParticleSystem::FindFreeEmitter()
{
    // Finding does not reserve: until Start marks it alive, the same emitter is returned again.
    for (cEmitter& emitter : emitters)
        if ((emitter.alive & 1) == 0)
            return &emitter;
    return emitters.empty() ? nullptr : &emitters[0];
}

cParticle* cParticleSystem::FindFreeParticle()
{
    for (cParticle& particle : particles)
        if ((particle.flags & kParticleAlive) == 0)
            return &particle;
    return nullptr;
}

void cParticleSystem::LinkAtTail(cParticle& particle)
{
    // The particle must not be on the list already, or its neighbours' links would be left wrong.
    particle.prev = tail;
    particle.next = nullptr;
    if (tail)
        tail->next = &particle;
    else
        head = &particle;
    tail = &particle;
}

void cParticleSystem::Unlink(cParticle& particle)
{
    if (particle.prev)
        particle.prev->next = particle.next;
    else
        head = particle.next;
    if (particle.next)
        particle.next->prev = particle.prev;
    else
        tail = particle.prev;
    particle.next = particle.prev = nullptr;
}

int cParticleSystem::LiveCount() const
{
    int count = 0;
    for (const cParticle* p = head; p; p = p->next)
        ++count;
    return count;
}

void cParticleSystem::Update()
{
    for (cParticle* p = head; p;) {
        // Fetched before anything else, because Unlink clears the particle's own links.
        cParticle* next = p->next;
        p->age += 10;
        // A particle still lives at age equal to life: one of 150 ms goes when it reaches 160.
        if (p->age > p->life) {
            p->flags = 0;
            Unlink(*p);
            p = next;
            continue;
        }
        const cParticleType& type = *p->type;
        p->x += p->vx;
        p->y += p->vy;
        if ((p->flags & kParticleSway) && type.wavePeriod > 0) {
            // The age becomes a position in a 1024-entry sine cycle: at a period of 1000 ms, age
            // 250 gives entry 256, a quarter of the way. The 64-bit product avoids overflow at
            // great ages.
            const int64_t step = static_cast<int64_t>(p->age) * 1024 / type.wavePeriod;
            int index = static_cast<int>(step % 1024);
            if (index < 0)
                index += 1024;
            p->vx += gSinTable[index] * type.waveAmplitude;
        }
        // Screen y grows downward, so a larger y is below the floor. Putting the particle back on
        // the floor keeps it from being reversed again while still beneath it.
        if ((p->flags & kParticleFloor) && p->y > type.floorY) {
            p->vy = -p->vy;
            p->y = type.floorY;
        }
        p->vx += type.gravityX;
        p->vy += type.gravityY;
        // Drag multiplies the speed after gravity is added: a vy of 1 with gravity 0.1 and drag
        // 0.5 becomes 0.55.
        p->vx *= type.drag;
        p->vy *= type.drag;
        p = next;
    }
    // Emitters run last, so new particles are neither aged nor moved until the next step.
    for (cEmitter& emitter : emitters)
        if (emitter.alive & 1)
            emitter.Update(0);
}

void cParticleSystem::Draw(Graphics& g)
{
    for (const cParticle* p = head; p; p = p->next) {
        const cParticleType& type = *p->type;
        MemoryImage* image = type.image;
        if (image == nullptr)
            continue;
        // A life below 1 ms would divide by zero: such a particle shows its last look.
        const int life = p->life < 1 ? 1 : p->life;
        // Only the fraction counts, so the keys repeat: 2 cycles at age 300 of 400 give 1.5, which
        // is phase 0.5.
        float phase = static_cast<float>(type.cycles * p->age) / static_cast<float>(life);
        phase -= std::floor(phase);
        const ParticleKey* from;
        const ParticleKey* to;
        float t;
        // The keys lie at phase 0, mid and 1. With mid 0.25, phase 0.5 falls a third of the way
        // from key 1 to key 2.
        if (phase <= type.mid && type.mid > 0) {
            from = &type.keys[0];
            to = &type.keys[1];
            t = phase / type.mid;
        } else {
            // A mid of 0 runs from key 1 to key 2 over the whole cycle.
            from = &type.keys[1];
            to = &type.keys[2];
            t = type.mid < 1 ? (phase - type.mid) / (1 - type.mid) : 0;
        }
        const float scale = Lerp(from->scale, to->scale, t);
        const float rotation = Lerp(from->rotation, to->rotation, t);

        g.SetDrawMode((p->flags & kParticleAdditive) ? kDrawModeAdditive : kDrawModeNormal);
        // The particle's factors scale the keyed red, green and blue, so 200 with a factor of 0.5
        // gives 100, while alpha is used unscaled. Without this flag the keyed colours and alpha
        // are not applied.
        if (p->flags & kParticleTinted) {
            g.SetTintImages(true);
            g.SetColor(Color(
                RoundToInt(p->f1 * Lerp(from->red, to->red, t)), RoundToInt(p->f2 * Lerp(from->green, to->green, t)),
                RoundToInt(p->f3 * Lerp(from->blue, to->blue, t)), RoundToInt(Lerp(from->alpha, to->alpha, t))));
        } else {
            g.SetTintImages(false);
        }

        // At age = life the row would be one past the last: the last row shows.
        const int rows = image->rows < 1 ? 1 : image->rows;
        // Rows follow the whole life rather than the phase, so the frames run through once however
        // many cycles the keys make: 8 rows at age 450 of 900 give row 4.
        int row = static_cast<int>(static_cast<int64_t>(rows) * p->age / life);
        if (row > rows - 1)
            row = rows - 1;
        if (row < 0)
            row = 0;
        const int width = image->GetWidth();
        const int frameHeight = image->GetHeight() / rows;
        const float x = p->x + offsetX;
        const float y = p->y + offsetY;
        const bool rotated = (p->flags & kParticleRotated) != 0;
        if (p->flags & kParticleScaled) {
            LazyTransform transform;
            transform.Scale(scale, scale);
            if (rotated)
                transform.RotateRadians(p->angle + rotation);
            g.DrawCelWithTransform(image, x, y, 0, row, transform);
        } else if (rotated) {
            // The corner is moved back by half a frame so that the particle's position is the
            // middle of the picture, which is also the pivot.
            g.DrawCelWithRotation(image, x - static_cast<float>(width / 2), y - static_cast<float>(frameHeight) * 0.5f,
                                  0, row, p->angle + rotation, width / 2, frameHeight / 2);
        } else {
            g.DrawCelSubpixel(image, x - static_cast<float>(width / 2), y - static_cast<float>(frameHeight) * 0.5f, 0,
                              row, false);
        }
    }
    // Restores the draw mode and image tinting for whatever is drawn next; the colour last set
    // stays.
    g.SetDrawMode(kDrawModeNormal);
    g.SetTintImages(false);
}

void cParticleSystem::Attract(float x, float y, float strength, float radius)
{
    constexpr uint16_t kPulled = kParticleAlive | kParticleAttractable;
    // Goes through the whole array instead of the list, so the flag test must also reject free
    // particles.
    for (cParticle& p : particles) {
        if ((p.flags & kPulled) != kPulled)
            continue;
        const float dx = x - p.x;
        const float dy = y - p.y;
        const float d = std::sqrt(dx * dx + dy * dy);
        if (d > radius)
            continue;
        // The change in speed grows with distance: strength 2 and radius 100 add 1 at a distance
        // of 50. Close to the point the division is skipped, which also covers a radius of 0.
        const float k = d < 0.001f ? strength : strength / radius;
        p.vx += k * dx;
        p.vy += k * dy;
    }
}

void TintEmitter(cEmitter* emitter, const Color& colour)
{
    // Channels from 0 to 255 become factors from 0 to 1. Only the base is set, so a random tint
    // range stays in force.
    if (emitter)
        emitter->SetTintBase(static_cast<float>(colour.red) / 255.0f, static_cast<float>(colour.green) / 255.0f,
                             static_cast<float>(colour.blue) / 255.0f);
}

}  // namespace Lumo
