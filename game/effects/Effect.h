#pragma once
// Effect figures: a figure of small animated sprites read from an effect file. Each
// element waits, fades in, holds still a while, drifts and falls, fades out and stops
// or starts again. The figure shows whole at once or grows outward from one element.
// The game has one: the skull above the bonus bar, gSkullEffect.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/core/EffectFile.h"

namespace Lumo {
class Graphics;
class MemoryImage;
}  // namespace Lumo

// One sprite of a figure.
struct EffectElement {
    float x = 0, y = 0;
    float xSpeed = 0, ySpeed = 0;  // pixels per tick
    float third = 0;               // drawn with the others, not used
    float yAccel = 0;              // added to the y speed every moving tick
    int32_t life = 0;              // ticks
    int32_t lifeLeft = 0;
    int32_t delay = 0;  // ticks
    int32_t delayLeft = 0;
    int32_t alpha = 0;
    int32_t fadeStep = 4;  // life / 30, at least 4
    uint8_t fadingIn = 1;
    int32_t frame = 0;
    uint8_t active = 0;
};

class CEffect {
public:
    virtual ~CEffect() = default;

    // The file's values; its offsets live with the figure.
    Lumo::EffectFile file;
    std::string fileName;
    std::vector<EffectElement> elements;
    uint8_t running = 0;
    Lumo::MemoryImage* image = nullptr;  // not owned; frames stacked vertically
};

class CEffectZmeika : public CEffect {
public:
    static constexpr int kAllAtOnce = -1;

    // Reads the file; false, with nothing changed, when it is missing or refused by
    // the reader.
    bool Load(const char* path);
    bool LoadFromBytes(const uint8_t* data, size_t size);
    // Starts at a point: kAllAtOnce shows every element, any other index grows the
    // figure from that element. Ignored while running, and for an index the figure
    // does not have.
    void Start(int x, int y, int index);
    // One tick; the tick count paces the frames.
    void Update(int tickCount);
    void Draw(Lumo::Graphics& g);
    // New random drift and the start position for one element.
    void ResetElement(int index);

    std::vector<Lumo::EffectOffset> offsets;
    int startX = 0, startY = 0;
    int mode = 0;  // 1 all at once, 0 growing
    int first = 0, last = 0;
    int growthDelay = 0;
    int growthCountdown = 0;
    int stillTime = 0;  // ticks: life / 4

private:
    int RowCount() const;
    void DrawElementDrift(EffectElement& element) const;
};

// The skull above the bonus bar, loaded after loading finishes, its image set by the
// stage.
extern CEffectZmeika gSkullEffect;
