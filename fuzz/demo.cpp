// Demo files: the header read by the loader, what the playback tools work out from its
// length and markers, then the event stream played back update by update into a widget
// tree, with the registry answers and synchronised texts the stream carries asked for
// when their event comes up.
#include <cstdint>
#include <string>

#include "FuzzInputFile.h"
#include "app/AppWidgetTree.h"
#include "app/DemoPlaybackTexts.h"
#include "app/LumoAppBase.h"
#include "core/Buffer.h"
#include "platform/testing.h"

namespace {

// Takes every input and keeps none of it.
class QuietTree : public Lumo::AppWidgetTree {
public:
    void HandleMousePosition(int, int) override {}
    void HandleMouseDown(int, int, int) override {}
    void HandleMouseUp(int, int, int) override {}
    void HandleMouseWheel(int) override {}
    void HandleMouseLeftWindow(int, int) override {}
    void HandleKeyDown(int) override {}
    void HandleKeyUp(int) override {}
    void HandleChar(char) override {}
    bool IsKeyDown(int) const override { return false; }
    int HeldButtons() const override { return 0; }
    void ReleaseAllKeys() override {}
    bool UpdateWidgets() override { return false; }
    bool DrawWidgets() override { return false; }
    void InvalidateAll() override {}
    void SystemColorsChangedTree() override {}
    void SetMouseRects(const Lumo::Rect&, const Lumo::Rect&) override {}
    void MapWindowToGame(int&, int&) const override {}
    void OnAppActivated() override {}
    void OnAppDeactivated() override {}
    void ReleasePressedWidget() override {}
    void DeleteWidget(Lumo::Widget*) override {}
};

class DemoApp : public Lumo::LumoAppBase {
public:
    DemoApp()
    {
        SetWidgetTree(&tree);
        productName = "LumoFuzzDemo";
        productVersion = "1.0";
        registryKey = "LumoFuzz\\Demo";
    }
    ~DemoApp() override { SetWidgetTree(nullptr); }

    // Plays the stream for at most `updates` updates.
    void Play(int updates)
    {
        demo.playing = true;
        for (int update = 0; update < updates && !shuttingDown && !windowClosed; ++update) {
            scheduler.updateCount = update;
            while (!shuttingDown && !windowClosed && !(demo.demoNeedHeader && DemoStreamAtEnd()) &&
                   DemoReadNextEvent() && !demo.demoShortEvent && AnswerQuestion(demo.demoCommand)) {
            }
            PlayDemoEvents();
            if (demo.demoNeedHeader && DemoStreamAtEnd()) {
                break;
            }
        }
    }

    // What the playback tools work out from the demo's length and markers: the marker
    // list, the keys that run to points before the end, and a typed jump time.
    void UsePlaybackTools()
    {
        (void)Lumo::DemoMarkerItems(demo, scheduler.updateCount, scheduler.frameTime);
        for (char key : {'0', '4', '5', '6', '7', '8', '9'})
            OnPlaybackKey(key);
        int32_t target = 0;
        (void)Lumo::DemoJumpTarget("1:30", demo.demoLength, scheduler.frameTime, target);
    }

private:
    // Events that answer a question of the running program are read by the question.
    bool AnswerQuestion(int command)
    {
        switch (command) {
        case kDemoRegistryRead: {
            uint8_t value[64];
            DWORD type = 0;
            DWORD size = sizeof value;
            ReadRegistryValue("Value", type, size, value);
            return true;
        }
        case kDemoRegistryWrite: WriteRegistryInt(1, "Value"); return true;
        case kDemoSyncBuffer: {
            std::string text = "text";
            SyncStringWithDemo(text);
            return true;
        }
        default: return false;
        }
    }

    QuietTree tree;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool headless = [] {
        PlatformTestSetHeadless(1);
        const std::string home = FuzzScratchFolder::Path();
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        return true;
    }();
    (void)headless;
    FuzzInputFile input(data, size, ".dmo");
    if (!input) {
        return 0;
    }
    {
        DemoApp app;
        app.demo.demoFileName = input.Name();
        std::string error;
        if (app.LoadDemoFile(error)) {
            app.UsePlaybackTools();
            app.Play(5000);
        }
    }
    PlatformTestClearMessageBoxes();
    return 0;
}
