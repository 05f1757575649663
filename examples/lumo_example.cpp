// The framework's example program: an application object with a small widget that
// follows the mouse and counts keys, run through the framework's main loop.
//
// LUMO_EXIT_AFTER_UPDATES=N makes it stop itself after N updates, so that scripts and
// tests can run it without anyone closing the window.
#include <cstdlib>
#include <string>

#include "app/Debug.h"
#include "app/LumoAppBase.h"
#include "platform/version.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

LUMO_PRODUCT_VERSION("0.1.0.0");

namespace {

// A widget that remembers where the mouse is and what was typed.
class TrackerWidget : public Lumo::Widget {
public:
    void OnMouseMove(int x, int y) override
    {
        mouseX = x;
        mouseY = y;
    }
    void OnKeyDown(int key) override { ++keys; }

    int mouseX = 0;
    int mouseY = 0;
    int keys = 0;
};

class ExampleApp : public Lumo::LumoAppBase {
public:
    ExampleApp()
    {
        productName = "LumoExample";
        title = "Lumo Example";
        registryKey = "Lumo\\Example";
        width = 800;
        height = 600;
        if (const char* limit = std::getenv("LUMO_EXIT_AFTER_UPDATES"))
            exitAfterUpdates = std::atoi(limit);
    }

    ~ExampleApp() override
    {
        if (widgetManager)
            widgetManager->RemoveChild(&tracker);
    }

    int32_t OnInitDone() override
    {
        tracker.Resize(0, 0, width, height);
        widgetManager->AddChild(&tracker);
        return 1;
    }

    void RunUpdate() override
    {
        LumoAppBase::RunUpdate();
        if (exitAfterUpdates > 0 && updateCount >= exitAfterUpdates)
            StopApp();
    }

    void OnMainLoopDone() override
    {
        Lumo::DebugPrintf("lumo-example: %d updates, mouse at (%d, %d), %d keys\r\n", updateCount, tracker.mouseX,
                          tracker.mouseY, tracker.keys);
    }

private:
    TrackerWidget tracker;
    int32_t exitAfterUpdates = 0;
};

}  // namespace

// Read by the leak checker of sanitizer builds only: the desktop bus library that the
// video system opens on a real display keeps one buffer for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

int main()
{
    auto* app = new ExampleApp();
    if (app->Init())
        app->Run();
    delete app;
    return 0;
}
