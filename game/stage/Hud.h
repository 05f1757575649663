#pragma once
// The small display objects of the stage that only get drawn: the two-line notice
// and the emblem of skull and crossed swords shown as a level starts.
#include <array>
#include <string>

#include "core/Color.h"
#include "core/Rect.h"

namespace Lumo {

class CAnimText;
class CBaseMenu;
class Graphics;
class MemoryImage;

// Two lines over a rectangle for a number of ticks, fading in and out when asked.
class Notice {
public:
    void Set(const Rect* rectangle, const std::string& first, const std::string& second, bool fading, int duration);
    void Update();
    void Draw(Graphics* g, CBaseMenu* screen);

    const Rect* rect = nullptr;
    int alpha = 0;
    std::string firstLine, secondLine;
    int duration = 0;
    int remaining = 0;
    int fadeTime = 0;
};

// Skull and two swords flying in, holding and fading out over the level start.
class StartEmblem {
public:
    struct Part {
        int clock = 0;
        int delay = 0, moveTime = 0, holdTime = 0, fadeTime = 0;
        float targetX = 0, targetY = 0;
        float startX = 0, startY = 0;
        float x = 0, y = 0;
        Color colour{255, 255, 255, 0};
        MemoryImage* image = nullptr;
        float startScale = 1, scale = 1;

        int End() const { return delay + moveTime + holdTime + fadeTime; }
    };
    enum : int { kSkull = 0, kSword1 = 1, kSword2 = 2 };

    // The images by name from the screen's banks; the clocks at 0.
    void Setup(CBaseMenu& screen);
    // One 10 ms step; the sword sounds go to `playSound`.
    template <typename PlaySound>
    void Update(PlaySound&& playSound);
    bool Running() const;
    void Draw(Graphics* g);

    std::array<Part, 3> parts{};

private:
    static void Step(Part& part);
};

template <typename PlaySound>
void StartEmblem::Update(PlaySound&& playSound)
{
    if (!Running())
        return;
    for (size_t i = 0; i < parts.size(); ++i) {
        Part& part = parts[i];
        part.clock += 10;
        if (part.clock == part.delay && i == kSword1)
            playSound(1);
        if (part.clock == part.delay && i == kSword2)
            playSound(2);
        Step(part);
    }
}

// The two captions of a won level ("level_up" and "congra" on the stage and on the
// bonus level), laid out in their fonts and starting to appear.
void ShowLevelWonCaptions(CAnimText& first, CAnimText& second, const std::string& firstText,
                          const std::string& secondText);

}  // namespace Lumo
