#include "game/app/Fade.h"

#include "core/Color.h"
#include "core/Debug.h"
#include "game/app/GameApp.h"
#include "graphics/Graphics.h"
#include "widgets/WidgetManager.h"

namespace Lumo {

int gFadeAlpha = 255;

CFade::CFade(GameApp* app) : application(app) {}

void CFade::Update()
{
    if (state == kIdle)
        return;
    Widget::Update();
    if (state == kFadingOut) {
        const int next = gFadeAlpha + kStep;
        if (next < 255) {
            gFadeAlpha = next;
        } else {
            gFadeAlpha = 255;
            // The switch may start a new fade (a refused new game goes to the menu):
            // that one's state stands.
            state = kFadingIn;
            application->SwitchScreen(to, from, param);
        }
    } else if (state == kFadingIn) {
        const int next = gFadeAlpha - kStep;
        if (next > 0) {
            gFadeAlpha = next;
        } else {
            gFadeAlpha = 0;
            state = kFinished;
            // The screen takes input from here on (the walks under X wait for this).
            DebugPrintf("screen %d shown\n", to);
            if (WidgetManager* manager = application->GetWidgetManager()) {
                manager->MoveToBack(this);
                if (to >= 0 && to < kScreenSlots && application->screens[to] != nullptr)
                    manager->GiveFocus(application->screens[to]);
            }
        }
    }
    if (state == kFadingIn || state == kFadingOut)
        Invalidate();
}

void CFade::Draw(Graphics* g)
{
    if (state == kFinished)
        return;
    g->SetColor(Color(0, 0, 0, gFadeAlpha));
    g->FillRect(0, 0, application->width, application->height);
}

}  // namespace Lumo
