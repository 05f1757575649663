#pragma once
// The three cartoon birds of the main menu: each turns angry while the pointer is near
// it, idles otherwise; the big one follows the pointer with its pupils and the middle
// one looks from side to side while the pointer stays.
#include "core/Rect.h"

namespace Lumo {

class CBaseMenu;
class Graphics;
class MemoryImage;

class bird_angry {
public:
    virtual ~bird_angry() = default;
    virtual void TrackCursor(int mx, int my);
    virtual void Animate(int counter) = 0;
    virtual void Draw(Graphics* g) = 0;

    MemoryImage* body = nullptr;  // idle frames, one per row
    int idleFrame = 0;
    bool angry = false;
    Rect rect;
    int radius = 0;
    int shadowX = 0;
    int shadowY = 0;
    MemoryImage* shadow = nullptr;
    MemoryImage* image1 = nullptr;
    MemoryImage* image2 = nullptr;

protected:
    // Advances the idle frame, wrapping at the body's rows.
    void NextIdleFrame();
};

class bird_0 : public bird_angry {
public:
    void Fill(CBaseMenu& menu);
    void TrackCursor(int mx, int my) override;
    void Animate(int counter) override;
    void Draw(Graphics* g) override;

    int eyeX[2] = {};
    int eyeY[2] = {};
    float pupilDx[2] = {};
    float pupilDy[2] = {};
};

class bird_1 : public bird_angry {
public:
    void Fill(CBaseMenu& menu);
    void Animate(int counter) override;
    void Draw(Graphics* g) override;

    bool leftSide = false;
    int lookFrame = 0;
};

class bird_2 : public bird_angry {
public:
    void Fill(CBaseMenu& menu);
    void Animate(int counter) override;
    void Draw(Graphics* g) override;
};

}  // namespace Lumo
