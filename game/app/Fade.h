#pragma once
// The black fade that lies over every screen: it darkens to black, the application
// replaces the screen while it is black, and it brightens again.
#include "widgets/Widget.h"

namespace Lumo {

class GameApp;

// The fade's darkness, 0 to 255; other code sets 255 for an instant black.
extern int gFadeAlpha;

class CFade : public Widget {
public:
    enum State { kFadingIn = 0, kFadingOut = 1, kIdle = 2, kFinished = 3 };
    static constexpr int kStep = 5;

    explicit CFade(GameApp* app);

    void Update() override;
    void Draw(Graphics* g) override;

    GameApp* application;
    int state = kIdle;
    int from = -1;
    int to = -1;
    int param = 0;
};

}  // namespace Lumo
