#pragma once
// The particle templates: how each kind of spark, puff, glow and petal looks and moves
// over its life, and the fixed table of the 62 the game uses, built once from the
// common image bank after it has loaded.
#include <array>
#include <cstdint>

namespace Lumo {

class CEngineImageBase;
class MemoryImage;

// Flag bits of a template, copied into every particle born from it.
enum ParticleFlag : uint16_t {
    kParticleAlive = 0x1,
    kParticleAdditive = 0x2,
    kParticleScaled = 0x4,
    kParticleRotated = 0x8,
    kParticleTinted = 0x10,
    kParticleFanAngle = 0x20,
    kParticleFloor = 0x40,
    kParticleSway = 0x80,
    kParticleAttractable = 0x100,
};

// One key of a template: the look at one point of a cycle.
struct ParticleKey {
    float scale = 1;
    float rotation = 0;  // radians
    float red = 255;
    float green = 255;
    float blue = 255;
    float alpha = 255;
};

struct cParticleType {
    // Every key becomes scale 1, rotation 0, white and opaque; no floor, no sway.
    void Init(MemoryImage* image, uint16_t flags, float drag, float mid, float gravityX, float gravityY, int cycles);

    uint16_t flags = 0;
    float drag = 1;  // both velocity components are multiplied by it every step
    float gravityX = 0;
    float gravityY = 0;
    float mid = 0.5f;  // where key 1 lies within one cycle, 0..1
    int cycles = 1;    // how often the keys run over the particle's life
    ParticleKey keys[3];
    MemoryImage* image = nullptr;  // not owned; frames stacked vertically
    float floorY = 0;
    int wavePeriod = 0;  // ms
    float waveAmplitude = 0;
};

constexpr int kParticleTypeCount = 62;
// Empty until CreateParticleTypes, unchanged until FreeParticleTypes.
extern std::array<cParticleType*, kParticleTypeCount> gParticleTypes;

// Builds the 62 templates in slot order from the bank's images (a name the bank lacks
// leaves the template without an image, which then draws nothing).
void CreateParticleTypes(CEngineImageBase& bank);
void FreeParticleTypes();

}  // namespace Lumo
