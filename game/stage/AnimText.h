#pragma once
// A short caption shown letter by letter: each letter flies, zooms, spins or fades in
// after the one before it, stays, and later leaves the same way in reverse. Times are
// milliseconds, 10 per update.
#include <cstdint>
#include <memory>
#include <string>

#include "core/Color.h"
#include "core/Rect.h"
#include "graphics/LazyTransform.h"

namespace Lumo {

class Graphics;
class ImageFont;
class MemoryImage;

enum AnimPhaseFlag : uint8_t {
    kAnimSpin = 1,
    kAnimZoom = 2,
    kAnimOvershoot = 4,  // only together with kAnimZoom
    kAnimFade = 8,
    kAnimSlide = 0x10,
    kAnimGather = 0x20,
};

// How the letters appear or vanish.
struct AnimPhaseParams {
    uint8_t flags = 0;
    int letterDelay = 0;
    int duration = 0;
    float slideX = 0.0f, slideY = 0.0f;
    int startDelay = 0;
    float overshootAmplitude = 0.25f;
    int overshootTime = 150;
    float zoomAmplitude = 15.0f;
    float spin = 6.2831853f;
    int sound = 0;
    int soundEvery = 1;
};

enum AnimLetterPhase : int {
    kLetterIdle = 0,
    kLetterAppearing = 1,
    kLetterShown = 2,
    kLetterVanishing = 3,
    kLetterGone = 4,
};

struct AnimLetter {
    MemoryImage* glyphImage = nullptr;
    int character = 0;
    int penX = 0, penY = 0;
    int index = 0;
    Color colour{255, 255, 255, 0};
    LazyTransform transform;
    float offsetX = 0.0f, offsetY = 0.0f;
    float centreX = 0.0f, centreY = 0.0f;
    Rect source;
    AnimPhaseParams appear, vanish;
    int clock = 0;
    int phase = kLetterIdle;
};

class CAnimText {
public:
    CAnimText() = default;
    CAnimText(const CAnimText&) = delete;
    CAnimText& operator=(const CAnimText&) = delete;

    // Lays the text out as the image font lays out a line, centred on (centreX,
    // centreY); returns half its width. The letters start idle. vanishTime < 0: the
    // text never starts vanishing by itself.
    int SetText(const std::string& text, ImageFont* font, int centreX, int centreY, int vanishTime,
                const AnimPhaseParams& appear, const AnimPhaseParams& vanish);
    void StartAppear();
    void StartVanish();
    void Reset();
    void Update();
    void Draw(Graphics* g);
    void Clear();

    int LetterCount() const { return count; }
    AnimLetter& Letter(int i) { return letters[static_cast<size_t>(i)]; }
    int Clock() const { return clock; }

private:
    static void ApplyPhase(AnimLetter& letter, int t, const AnimPhaseParams& p);

    int count = 0;
    std::unique_ptr<AnimLetter[]> letters;
    int vanishTime = -1;
    int clock = 0;
};

}  // namespace Lumo
