#pragma once
// The boat of the bonus level: it follows the mouse along the water, kept inside the
// level's range, turns frame by frame, leaves a wake while it moves and carries the
// spring board the elements bounce on. A bounce pushes the spring down, which comes
// back a pixel every fourth update, and sends out a ripple.
#include <array>
#include <cstdint>

namespace Lumo {

class Graphics;
class Image;
struct BonusGeometry;

struct BonusRipple {
    float scaleX = 1.0f, scaleY = 1.0f;
    int alpha = 0;
    float x = 0.0f, y = 0.0f;
    uint8_t active = 0;
};

class BonusBoat {
public:
    static constexpr int kRippleCount = 10;
    // Half the board's width: the board is kept this far inside the range.
    static constexpr int kHalfBoard = 49;
    static constexpr int kWakePeriod = 10;

    // The board's centre.
    int x = 0, y = 0;
    // Pixels the spring is pushed down.
    int depth = 0;
    Image* springImage = nullptr;
    // Its rows are the turning frames.
    Image* boatImage = nullptr;
    Image* boardImage = nullptr;
    Image* rippleImage = nullptr;
    std::array<BonusRipple, kRippleCount> ripples{};
    // Its rows are frames.
    Image* wakeImage = nullptr;
    int wakeFrame = 0, wakeAlpha = 0, wakeDrift = 0;
    int wakePeriod = 0, wakeCountdown = 0;
    int boatFrame = 0;
    int springHeight = 0;
    uint8_t facing = 0;
    // 0 none, 1 toward frame 0, 2 toward the last frame.
    uint8_t turning = 0;
    uint8_t enabled = 0;
    // The range the board stays in (grenz_left, grenz_right).
    int rangeLeft = 0, rangeRight = 0;

    // The images the bonus level hands over (not owned); the spring's height is taken.
    void SetImages(Image* board, Image* boat, Image* spring);
    void SetWaterImages(Image* ripple, Image* wake);
    // Enabled at (x, gunY), frame 0, facing set, not turning, the wake idle.
    void Start(int startX, const BonusGeometry& geometry);
    void Disable();
    // Follows the mouse; nothing while not enabled.
    void MoveTo(int targetX);
    // One update; n is the bonus level's update count (turns and wake frames advance
    // every third, the spring comes back every fourth).
    void Update(int n);
    // Pushed down by a bounce of a falling element (vy truncated toward zero).
    void Bounce(float vy);
    void AddRipple();
    void Draw(Graphics* g);
};

}  // namespace Lumo
