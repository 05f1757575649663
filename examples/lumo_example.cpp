// The framework's example program: an application object whose one widget draws a
// frame through the display (a coloured background, a moving shape, a line in a system
// font and a line in an image font), plays a tone and a song, follows the mouse and
// counts keys, run through the framework's main loop.
//
// LUMO_EXIT_AFTER_UPDATES=N makes it stop itself after N updates, so that scripts and
// tests can run it without anyone closing the window.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "GeneratedFont.h"
#include "app/Debug.h"
#include "app/LumoAppBase.h"
#include "audio/GeneratedSounds.h"
#include "audio/MusicInterface.h"
#include "audio/DSoundManager.h"
#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "graphics/ImageFont.h"
#include "graphics/SysFont.h"
#include "platform/version.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

LUMO_PRODUCT_VERSION("0.1.0.0");

namespace {

// The whole window: draws the scene, remembers where the mouse is and what was typed.
class SceneWidget : public Lumo::Widget {
public:
    void Update() override
    {
        Lumo::Widget::Update();
        ++ticks;
        Invalidate();
    }

    void Draw(Lumo::Graphics* g) override
    {
        g->SetColor(Lumo::Color(24, 48, 96));
        g->FillRect(0, 0, width, height);

        // A diamond that sweeps to and fro along the middle of the window.
        const int travel = width - 2 * kShapeRadius;
        const int step = travel > 0 ? ticks % (2 * travel) : 0;
        const int cx = kShapeRadius + (step < travel ? step : 2 * travel - step);
        const int cy = height / 2;
        const Lumo::PolygonPoint diamond[4] = {
            {cx, cy - kShapeRadius}, {cx + kShapeRadius, cy}, {cx, cy + kShapeRadius}, {cx - kShapeRadius, cy}};
        g->SetColor(Lumo::Color(80, 220, 120));
        g->FillPolygon(diamond, 4, false);

        if (systemFont) {
            g->SetFont(systemFont);
            g->SetColor(Lumo::Color(255, 255, 255));
            g->DrawString("System font line", 20, 40);
        }
        if (imageFont) {
            g->SetFont(imageFont);
            g->SetColor(Lumo::Color(255, 200, 40));
            g->DrawString("Image font line", 20, 70);
        }
    }

    void OnMouseMove(int x, int y) override
    {
        mouseX = x;
        mouseY = y;
    }
    void OnKeyDown(int key) override { ++keys; }

    static constexpr int kShapeRadius = 40;
    Lumo::Font* systemFont = nullptr;
    Lumo::Font* imageFont = nullptr;
    int ticks = 0;
    int mouseX = 0;
    int mouseY = 0;
    int keys = 0;
};

// A folder of our own for the generated image font's files, removed again at the end.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::error_code error;
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        path = std::filesystem::temp_directory_path(error) / ("lumo-example-" + std::to_string(stamp));
        if (error || !std::filesystem::create_directory(path, error))
            path.clear();
    }
    ~ScratchFolder()
    {
        std::error_code error;
        if (!path.empty())
            std::filesystem::remove_all(path, error);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::filesystem::path path;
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
            widgetManager->RemoveChild(&scene);
    }

    int32_t OnInitDone() override
    {
        systemFont = std::make_unique<Lumo::SysFont>("Arial", 14);
        scene.systemFont = systemFont.get();
        if (!scratch.path.empty()) {
            const std::string descriptor = LumoTest::WriteGeneratedFont(scratch.path.string());
            if (!descriptor.empty()) {
                imageFont = std::make_unique<Lumo::ImageFont>(this, descriptor);
                scene.imageFont = imageFont.get();
            }
        }
        scene.Resize(0, 0, width, height);
        widgetManager->AddChild(&scene);
        PlayGreeting();
        return 1;
    }

    // A short tone as a sound effect and a small generated tracker module as the song.
    void PlayGreeting()
    {
        if (scratch.path.empty())
            return;
        const std::string beep = (scratch.path / "beep").string();
        const std::string song = (scratch.path / "music.mo3").string();
        if (soundManager && Lumo::WriteSineWave(beep + ".wav", 880.0, 0.3)) {
            const int32_t id = soundManager->FindOrLoadSound(beep);
            if (id >= 0)
                PlaySoundById(id);
        }
        if (musicInterface && Lumo::WriteTrackerModule(song) && musicInterface->AddSong(0, song))
            musicInterface->FadeSongIn(0, 0, 0.01, false);
    }

    void RunUpdate() override
    {
        LumoAppBase::RunUpdate();
        if (exitAfterUpdates > 0 && updateCount >= exitAfterUpdates)
            StopApp();
    }

    void OnMainLoopDone() override
    {
        Lumo::DebugPrintf("lumo-example: %d updates, %d frames, mouse at (%d, %d), %d keys\r\n", updateCount,
                          drawCount.load(), scene.mouseX, scene.mouseY, scene.keys);
    }

private:
    // Declared before the widget, so that the widget goes first.
    ScratchFolder scratch;
    std::unique_ptr<Lumo::SysFont> systemFont;
    std::unique_ptr<Lumo::ImageFont> imageFont;
    SceneWidget scene;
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
