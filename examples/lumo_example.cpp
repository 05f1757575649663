// The framework's example program: an application object whose scene widget draws a
// frame through the display (a coloured background, a moving shape, a turning image, a
// line in a system font and a line in an image font), plays a tone and a song, follows the mouse and
// counts keys; over it the application shows a dialog holding a sorted list, an edit
// field, a slider and the dialog's OK and CANCEL buttons. All of it runs through the
// framework's main loop.
//
// LUMO_EXIT_AFTER_UPDATES=N makes it close its window after N updates, so that scripts
// and tests can run it without anyone closing the window (a demo recorded so ends with
// that close, and its playback ends there); LUMO_EXIT_AFTER_ANSWER=1 makes it
// stop once its dialog is answered, so a script driving it never races a fixed count.
// It prints "lumo-example: ready" once its window and dialog are up, and at the end one
// line saying what the widgets were left holding.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "tools/fonts/GeneratedFont.h"
#include "core/Debug.h"
#include "app/LumoAppBase.h"
#include "audio/GeneratedSounds.h"
#include "audio/MusicInterface.h"
#include "audio/DSoundManager.h"
#include "core/Color.h"
#include "core/Matrix3x3.h"
#include "graphics/Graphics.h"
#include "fonts/ImageFont.h"
#include "fonts/SysFont.h"
#include "platform/messages.h"
#include "platform/version.h"
#include "platform/window.h"
#include "graphics/MemoryImage.h"
#include "widgets/Dialog.h"
#include "widgets/EditWidget.h"
#include "widgets/ListWidget.h"
#include "widgets/Listeners.h"
#include "widgets/ScrollbarWidget.h"
#include "widgets/Slider.h"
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

        // A small image turning in the top right corner, drawn through a matrix.
        if (badge) {
            Lumo::AffineMatrix turn;
            turn.RotateRadians(static_cast<float>(ticks) * 0.05f);
            g->DrawImageThroughMatrix(badge, turn, Lumo::Rect(0, 0, badge->GetWidth(), badge->GetHeight()),
                                      static_cast<float>(width - 80), 80.0f);
        }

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
    Lumo::Image* badge = nullptr;
    Lumo::Font* systemFont = nullptr;
    Lumo::Font* imageFont = nullptr;
    int ticks = 0;
    int mouseX = 0;
    int mouseY = 0;
    int keys = 0;
};

// The widgets' images are drawn here rather than loaded: a track of three equal cels
// (left end, middle, right end) and a round-ish thumb.
void PaintSliderImages(Lumo::MemoryImage* track, Lumo::MemoryImage* thumb)
{
    track->Create(24, 8);
    uint32_t* pixels = track->GetPixels();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 24; ++x) {
            const bool edge = y == 0 || y == 7 || x == 0 || x == 23;
            pixels[y * 24 + x] = edge ? 0xFF202020u : 0xFF8090A0u;
        }
    track->MarkBitsChanged();
    thumb->Create(14, 20);
    pixels = thumb->GetPixels();
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 14; ++x) {
            const bool corner = (x == 0 || x == 13) && (y == 0 || y == 19);
            const bool edge = x == 0 || x == 13 || y == 0 || y == 19;
            pixels[y * 14 + x] = corner ? 0u : edge ? 0xFF202020u : 0xFFF0C040u;
        }
    thumb->MarkBitsChanged();
}

// The turning image: a square of four coloured quarters with a light frame.
void PaintBadge(Lumo::MemoryImage* badge)
{
    constexpr int kSize = 40;
    badge->Create(kSize, kSize);
    uint32_t* pixels = badge->GetPixels();
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const bool edge = x < 2 || y < 2 || x >= kSize - 2 || y >= kSize - 2;
            const int quarter = (y < kSize / 2 ? 0 : 2) + (x < kSize / 2 ? 0 : 1);
            const uint32_t colours[4] = {0xFFE04040u, 0xFF40A0E0u, 0xFFF0C040u, 0xFF60C060u};
            pixels[y * kSize + x] = edge ? 0xFFF0F0F0u : colours[quarter];
        }
    badge->MarkBitsChanged();
}

// The program's icon, drawn here as the example has no data of its own: the scene's
// green diamond on a dark blue field, the corners cut away by the mask.
HICON MakeProgramIcon()
{
    constexpr int kSize = 32;
    constexpr int kMaskStride = kSize / 8;
    std::vector<BYTE> colours(kSize * kSize * 4, 0);
    std::vector<BYTE> mask(kMaskStride * kSize, 0);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int dx = 2 * x + 1 - kSize;
            const int dy = 2 * y + 1 - kSize;
            const bool corner = (dx * dx > 26 * 26) && (dy * dy > 26 * 26);
            const bool diamond = std::abs(dx) + std::abs(dy) < kSize - 6;
            const uint32_t argb = corner ? 0 : diamond ? 0xFF50DC78u : 0xFF183060u;
            BYTE* p = &colours[static_cast<size_t>((y * kSize + x) * 4)];
            p[0] = static_cast<BYTE>(argb);
            p[1] = static_cast<BYTE>(argb >> 8);
            p[2] = static_cast<BYTE>(argb >> 16);
            p[3] = static_cast<BYTE>(argb >> 24);
            if (corner)
                mask[static_cast<size_t>(y * kMaskStride + x / 8)] |= static_cast<BYTE>(0x80 >> (x % 8));
        }
    return CreateIcon(nullptr, kSize, kSize, 1, 32, mask.data(), colours.data());
}

// The application's example dialog: a message-box dialog whose body area holds a list
// of colours (sorted, with a scroll bar and the wheel), a name field and a volume
// slider. The dialog owns them.
class WidgetsDialog : public Lumo::Dialog {
public:
    static constexpr int kListId = 1;
    static constexpr int kEditId = 2;
    static constexpr int kSliderId = 3;
    static constexpr int kScrollId = 4;

    WidgetsDialog(int id, bool modal, const std::string& title, Lumo::Font* font, Lumo::Image* track,
                  Lumo::Image* thumb, Lumo::ListListener* lists, Lumo::EditListener* edits,
                  Lumo::SliderListener* sliders)
        : Lumo::Dialog(nullptr, nullptr, id, modal, title, "", "", 2),
          list(kListId, font, nullptr, nullptr, lists),
          scroll(kScrollId, nullptr, nullptr, &list),
          edit(kEditId, edits),
          slider(track, thumb, kSliderId, sliders)
    {
        list.scrollbar = &scroll;
        for (const char* colour : {"Crimson", "Amber", "Teal", "Indigo", "Olive", "Coral", "Ivory", "Plum"})
            list.AddRow(colour, true);
        edit.SetFont(font);
        edit.maxChars = 24;
        slider.SetValue(0.5);
        AddChild(&list);
        AddChild(&scroll);
        AddChild(&edit);
        AddChild(&slider);
    }
    ~WidgetsDialog() override
    {
        RemoveChild(&scroll);
        RemoveChild(&list);
        RemoveChild(&edit);
        RemoveChild(&slider);
    }

    void Resize(int32_t nx, int32_t ny, int32_t nwidth, int32_t nheight) override
    {
        Lumo::Dialog::Resize(nx, ny, nwidth, nheight);
        const int inner = nwidth - 2 * kPad;
        list.Resize(kPad, 56, inner - kScrollWidth, 6 * 16);
        scroll.Resize(kPad + inner - kScrollWidth, 56, kScrollWidth, 6 * 16);
        edit.Resize(kPad, 164, inner, 22);
        slider.Resize(kPad, 198, inner, 20);
    }

    void Draw(Lumo::Graphics* g) override
    {
        Lumo::Dialog::Draw(g);
        // The list and the field sit on frames of their own, so they read as boxes.
        g->SetColor(Lumo::Color(40, 40, 40));
        g->FillRect(kPad - 2, 54, width - 2 * kPad + 4, 6 * 16 + 4);
        g->FillRect(kPad - 2, 162, width - 2 * kPad + 4, 26);
    }

    Lumo::ListWidget list;
    Lumo::ScrollbarWidget scroll;
    Lumo::EditWidget edit;
    Lumo::Slider slider;

private:
    static constexpr int kPad = 36;
    static constexpr int kScrollWidth = 16;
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

class ExampleApp : public Lumo::LumoAppBase,
                   public Lumo::ListListener,
                   public Lumo::EditListener,
                   public Lumo::SliderListener {
public:
    ExampleApp()
    {
        productName = "LumoExample";
        title = "Lumo Example";
        registryKey = "Lumo\\Example";
        width = 800;
        height = 600;
        programIcon = MakeProgramIcon();
        if (const char* limit = std::getenv("LUMO_EXIT_AFTER_UPDATES"))
            exitAfterUpdates = std::atoi(limit);
        if (const char* flag = std::getenv("LUMO_EXIT_AFTER_ANSWER"))
            exitAfterAnswer = std::atoi(flag) != 0;
    }

    ~ExampleApp() override
    {
        CloseDialogEx(kWidgetsDialog, true, false);
        delete widgets;
        if (widgetManager)
            widgetManager->RemoveChild(&scene);
    }

    // Our dialog id gets the dialog with the widgets; every other id the plain one.
    Lumo::Dialog* MakeDialog(int32_t id, bool modal, const std::string& dialogTitle, const std::string& body,
                             const std::string& footer, int32_t buttonMode) override
    {
        if (id != kWidgetsDialog)
            return LumoAppBase::MakeDialog(id, modal, dialogTitle, body, footer, buttonMode);
        return new WidgetsDialog(id, modal, dialogTitle, systemFont.get(), sliderTrack.get(), sliderThumb.get(), this,
                                 this, this);
    }

    void OnListClick(int id, int row, int clickCount) override
    {
        if (widgets && row >= 0)
            widgets->list.SelectRow(row);
    }
    void OnEditSubmit(int id, std::string& text) override { submitted = text; }
    void OnSliderChange(int id, double value) override { SetSoundLevel(value); }

    // The dialog's OK and CANCEL buttons arrive as the dialog id plus 2000 and 3000.
    void OnButtonClick(int id) override
    {
        if (id != kWidgetsDialog + 2000 && id != kWidgetsDialog + 3000)
            return;
        answer = id == kWidgetsDialog + 2000 ? "OK" : "CANCEL";
        RememberWidgets();
        // Closed and kept: the widgets' last values stay readable until the end.
        CloseDialogEx(kWidgetsDialog, true, false);
        if (exitAfterAnswer)
            StopApp();
    }

    // The example's data are the files it generates, so it works in its scratch folder:
    // data are named relative to the working folder.
    bool OverrideChangeDir(const std::string& folder) override
    {
        if (scratch.path.empty())
            return false;
        std::error_code error;
        std::filesystem::current_path(scratch.path, error);
        return !error;
    }

    int32_t OnInitDone() override
    {
        systemFont = std::make_unique<Lumo::SysFont>("Arial", 14);
        scene.systemFont = systemFont.get();
        std::error_code error;
        if (!scratch.path.empty() &&
            (std::filesystem::is_directory("fonts", error) || std::filesystem::create_directory("fonts", error))) {
            const std::string descriptor = LumoTools::WriteGeneratedFont("fonts");
            if (!descriptor.empty()) {
                imageFont = std::make_unique<Lumo::ImageFont>(this, descriptor);
                scene.imageFont = imageFont.get();
            }
        }
        badge = std::make_unique<Lumo::MemoryImage>();
        PaintBadge(badge.get());
        scene.badge = badge.get();
        scene.Resize(0, 0, width, height);
        widgetManager->AddChild(&scene);
        PlayGreeting();
        OpenWidgetsDialog();
        return 1;
    }

    void OpenWidgetsDialog()
    {
        sliderTrack.reset(MakeDisplayImage());
        sliderThumb.reset(MakeDisplayImage());
        PaintSliderImages(sliderTrack.get(), sliderThumb.get());
        widgets = static_cast<WidgetsDialog*>(MakeDialog(kWidgetsDialog, false, "Widgets", "", "", 2));
        widgets->Resize((width - 360) / 2, 150, 360, 300);
        ShowDialogWithId(kWidgetsDialog, widgets);
    }

    void RememberWidgets()
    {
        if (!widgets)
            return;
        const int row = widgets->list.selectedRow;
        selectedRow = row >= 0 ? widgets->list.GetRow(row) : std::string("none");
        editText = widgets->edit.text;
        sliderValue = widgets->slider.value;
    }

    // A short tone as a sound effect and a small generated tracker module as the song.
    void PlayGreeting()
    {
        if (scratch.path.empty())
            return;
        const std::string beep = "beep";
        const std::string song = "music.mo3";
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
        if (!reportedReady && mainWindow != nullptr && FindDialog(kWidgetsDialog) != nullptr) {
            reportedReady = true;
            Lumo::DebugPrintf("lumo-example: ready\r\n");
        }
        // The cap closes the window as the user would: a recording then ends with the
        // close, and its playback ends there too.
        if (exitAfterUpdates > 0 && scheduler.updateCount >= exitAfterUpdates && !closeRequested && mainWindow) {
            closeRequested = true;
            PostMessageA(mainWindow, WM_CLOSE, 0, 0);
        }
    }

    void OnMainLoopDone() override
    {
        if (FindDialog(kWidgetsDialog))
            RememberWidgets();
        Lumo::DebugPrintf("lumo-example: %d updates, %d frames, mouse at (%d, %d), %d keys\r\n", scheduler.updateCount,
                          scheduler.drawCount.load(), scene.mouseX, scene.mouseY, scene.keys);
        Lumo::DebugPrintf("lumo-example: list \"%s\", edit \"%s\", submitted \"%s\", slider %.2f, answer %s\r\n",
                          selectedRow.c_str(), editText.c_str(), submitted.c_str(), sliderValue, answer.c_str());
    }

private:
    // Declared before the widget, so that the widget goes first.
    ScratchFolder scratch;
    std::unique_ptr<Lumo::SysFont> systemFont;
    std::unique_ptr<Lumo::ImageFont> imageFont;
    std::unique_ptr<Lumo::MemoryImage> badge;
    SceneWidget scene;
    int32_t exitAfterUpdates = 0;
    bool exitAfterAnswer = false;
    bool reportedReady = false;
    bool closeRequested = false;

    static constexpr int32_t kWidgetsDialog = 1;
    std::unique_ptr<Lumo::MemoryImage> sliderTrack;
    std::unique_ptr<Lumo::MemoryImage> sliderThumb;
    WidgetsDialog* widgets = nullptr;  // owned by the application's dialog table until the end
    std::string selectedRow = "none";
    std::string editText;
    std::string submitted;
    double sliderValue = 0;
    std::string answer = "none";
};

}  // namespace

// Read by the leak checker of sanitizer builds only: the desktop bus library that the
// video system opens on a real display keeps one buffer for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

int main()
{
    auto* app = new ExampleApp();
    // A start that did not get through ends as a failure.
    const bool started = app->Init() != 0;
    if (started)
        app->Run();
    delete app;
    return started ? 0 : 1;
}
