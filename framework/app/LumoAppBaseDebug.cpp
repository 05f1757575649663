// The developer tools behind Ctrl+Alt+D: the debug keys, the overlays in the
// bottom-right corner and the screensaver watch.
#include <algorithm>
#include <cctype>

#include "app/AppWidgetTree.h"
#include "app/LumoAppBase.h"
#include "app/ValueTweaker.h"
#include "core/HiResTimer.h"
#include "core/Profiler.h"
#include "core/Strings.h"
#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "fonts/SysFont.h"
#include "graphics/Graphics.h"
#include "platform/input.h"
#include "platform/msgbox.h"
#include "platform/sound.h"
#include "platform/time.h"
#include "platform/window.h"
#include "widgets/WidgetManager.h"

namespace Lumo {

namespace {

// Handles developer keys and draws small text overlays. OnDebugKey switches the overlays on and
// picks their mode; PrepareOverlays then renders the current text into off-screen images, and
// PlaceOverlays copies them to the screen target, so it shows what the last preparation left. The
// frame rate and the mouse position share one image, while the remaining demo time has its own.
// Separately, WatchScreenSaverTimeout compares the user's idle time with the system's screensaver
// delay and keeps a flag that tells when a screensaver may be taking over.
constexpr int kOverlayWidth = 50;
constexpr int kOverlayMargin = 10;
constexpr int kAnsiCharset = 0;  // the overlays' fonts hold the ANSI characters

}  // namespace

DebugOverlays::DebugOverlays() = default;
DebugOverlays::~DebugOverlays() = default;

// Drops the images, which are built on the display, but keeps the fonts. The draw methods create a
// missing image again on their next call.
void DebugOverlays::Release()
{
    overlayImage.reset();
    demoTimeImage.reset();
}

// The mask keeps the argument of tolower within a byte, since a negative value other than EOF is
// undefined there.
bool LumoAppBase::IsReservedAltChar(int c) { return c == '\r' || std::tolower(c & 0xFF) == 'r'; }

// The result does not tell whether the key did anything: R, F2 and F3 act and still return false,
// while F8, F10 and F11 return true.
bool LumoAppBase::OnDebugKey(int key)
{
    // Modifiers come from the widget tree's own key state, so without a tree they count as
    // released.
    const bool shift = widgetTree && widgetTree->IsKeyDown(VK_SHIFT);
    const bool ctrl = widgetTree && widgetTree->IsKeyDown(VK_CONTROL);
    const bool alt = widgetTree && widgetTree->IsKeyDown(VK_MENU);

    switch (key) {
    case 'R':
        if (alt) {
            if (ValueTweaker::RereadSources())
                PlaySoundA(kMenuCommandSound, nullptr, SND_FILENAME | SND_ASYNC);
            else if (widgetTree)
                widgetTree->ReleaseAllKeys();  // the error box took the key releases
        }
        return false;
    case VK_F1 + 1:  // F2: the profiler
        // The profiler stops before the report box opens, so the time the box stays up is not
        // measured.
        if (Profiler::IsRunning()) {
            Profiler::Stop();
            ShowMessageBox(Profiler::Report(), "Perf Results", MB_OK);
            ResetUpdateTimer();
        } else {
            ResetUpdateTimer();
            Profiler::Start();
        }
        return false;
    case VK_F1 + 2:  // F3: the overlays
        if (shift) {
            showOverlays = true;
            // Shift+F3 always leaves the overlays on and steps the mode 0, 1, 0: frame rate, then
            // mouse position.
            overlayMode = overlayMode + 1 >= 2 ? 0 : overlayMode + 1;
        } else {
            showOverlays = !showOverlays;
        }
        if (widgetTree)
            widgetTree->InvalidateAll();
        // A count left from before the overlays were hidden would give a wrong rate, so the
        // measurement starts again from zero.
        if (showOverlays) {
            HiResTimer::Global().Start();
            overlays.frameCount = 0;
            overlays.framesPerSecond = 0;
            overlays.restartPending = true;
        }
        return false;
    case VK_F1 + 7:  // F8
        if (shift) {
            SetUse3D(!Uses3D(), true);
            ShowMessageBox(FormatString("3D-Mode: %s", Uses3D() ? "ON" : "OFF"), "Mode Switch", MB_OK);
            // Read after the message box has closed, so the time spent in it lies before the mark.
            scheduler.lastResetTime = timeGetTime();
        } else {
            ShowVideoStats();
        }
        return true;
    case VK_F1 + 9:  // F10: slow motion and single steps
        if (ctrl) {
            // The exact comparison works because 0.25 has an exact binary form. Any other speed
            // goes to 0.25 first.
            scheduler.speed = scheduler.speed == 0.25 ? 1.0 : 0.25;
        } else if (shift) {
            scheduler.frameStepMode = 0;
            ResetUpdateTimer();
        } else {
            scheduler.frameStepMode = 1;
        }
        return true;
    case VK_F1 + 10:  // F11
        if (shift)
            DumpImageList();
        else
            SaveScreenshot();
        return true;
    default: return false;
    }
}

namespace {

// The overlay's opaque image on the display, (font height + 4) high.
std::unique_ptr<DDImage> MakeOverlayImage(DDInterface* display, Font* font)
{
    auto image = std::make_unique<DDImage>(display);
    image->Create(kOverlayWidth, font->Height() + 4);
    image->transparencyForced = false;
    image->hasTransparent = false;
    image->hasPartialAlpha = false;
    return image;
}

// The black fill covers the whole image first; without it the new text would be drawn over the
// old.
void DrawOverlayText(DDImage* image, Font* font, const std::string& text)
{
    Graphics g(image);
    g.SetColor(Color(0, 0, 0));
    g.FillRect(0, 0, image->GetWidth(), image->GetHeight());
    g.SetFont(font);
    g.SetColor(Color(255, 255, 255));
    // Drawing through the image's own operations keeps its forms in step; nothing more
    // needs marking.
    g.DrawString(text, 2, font->Ascent());
}

}  // namespace

// Expects one call per frame, since each call counts as a frame. The text is redrawn about once a
// second: 61 frames in 1016 ms give 60.04, and adding 0.5 before the cast rounds that to 60.
void LumoAppBase::DrawFpsOverlay()
{
    if (!display)
        return;
    if (!overlays.fpsFont)
        overlays.fpsFont = std::make_unique<SysFont>(this, "Tahoma", 8, kAnsiCharset);
    if (!overlays.overlayImage)
        overlays.overlayImage = MakeOverlayImage(display.get(), overlays.fpsFont.get());
    ++overlays.frameCount;
    HiResTimer& stopwatch = HiResTimer::Global();
    const double elapsed = stopwatch.ElapsedMs();
    if (!(elapsed >= 1000) && !overlays.restartPending)
        return;
    stopwatch.Stop();
    // The first call after a restart has no full interval to divide by, so it shows 0 at once and
    // begins a new one.
    if (overlays.restartPending) {
        overlays.framesPerSecond = 0;
        overlays.restartPending = false;
    } else {
        overlays.framesPerSecond = static_cast<int32_t>(overlays.frameCount * 1000 / elapsed + 0.5);
    }
    stopwatch.Start();
    overlays.frameCount = 0;
    DrawOverlayText(overlays.overlayImage.get(), overlays.fpsFont.get(),
                    FormatString("FPS: %d", overlays.framesPerSecond));
}

void LumoAppBase::DrawMouseCoordsOverlay(int x, int y)
{
    if (!display)
        return;
    if (!overlays.mouseFont)
        overlays.mouseFont = std::make_unique<SysFont>(this, "Tahoma", 8, kAnsiCharset);
    // Whichever of the two modes runs first creates the shared image; both use the same font face
    // and size, so its height fits either text.
    if (!overlays.overlayImage)
        overlays.overlayImage = MakeOverlayImage(display.get(), overlays.mouseFont.get());
    DrawOverlayText(overlays.overlayImage.get(), overlays.mouseFont.get(), FormatString("%d,%d", x, y));
}

void LumoAppBase::DrawDemoTimeOverlay()
{
    if (!display)
        return;
    if (!overlays.demoTimeFont)
        overlays.demoTimeFont = std::make_unique<SysFont>(this, "Tahoma", 8, kAnsiCharset);
    if (!overlays.demoTimeImage)
        overlays.demoTimeImage = MakeOverlayImage(display.get(), overlays.demoTimeFont.get());
    const uint32_t now = GetTickCount();
    // The refresh follows the speed of the run: at 0.25 a second of demo time lasts four real
    // seconds, so the period is 4000 ms.
    const double period = scheduler.speed > 0 ? 1000 / scheduler.speed : 1000;
    // The unsigned difference stays right when the tick count wraps past zero.
    if (overlays.demoTimeDrawn && now - overlays.demoTimeRefresh < period)
        return;
    overlays.demoTimeDrawn = true;
    overlays.demoTimeRefresh = now;
    // Time left in milliseconds, widened to 64 bits before the multiplication. With 9000 updates
    // left at 10 ms each, t is 90000 and the text reads 00:01:30.
    const int64_t t = (int64_t{demo.demoLength} - scheduler.updateCount) * scheduler.frameTime;
    DrawOverlayText(overlays.demoTimeImage.get(), overlays.demoTimeFont.get(),
                    FormatString("%02d:%02d:%02d", static_cast<int>(t / 3600000), static_cast<int>((t / 60000) % 60),
                                 static_cast<int>((t / 1000) % 60)));
}

void LumoAppBase::PrepareOverlays()
{
    if (!showOverlays)
        return;
    if (overlayMode == 0)
        DrawFpsOverlay();
    else
        DrawMouseCoordsOverlay(widgetManager ? widgetManager->mouseX : 0, widgetManager ? widgetManager->mouseY : 0);
    if (demo.playing)
        DrawDemoTimeOverlay();
}

void LumoAppBase::PlaceOverlays()
{
    if (!showOverlays || !display || !overlays.overlayImage)
        return;
    DDImage* screen = display->GetScreenTarget();
    if (!screen)
        return;
    Graphics g(screen);
    DDImage* shared = overlays.overlayImage.get();
    const int screenWidth = screen->GetWidth();
    const int screenHeight = screen->GetHeight();
    g.DrawImage(shared, screenWidth - shared->GetWidth() - kOverlayMargin,
                screenHeight - shared->GetHeight() - kOverlayMargin);
    if (demo.playing && overlays.demoTimeImage) {
        DDImage* time = overlays.demoTimeImage.get();
        // The demo time sits 5 pixels above the shared image. With a screen 600 high and both
        // images 17 high, the shared one starts at 573 and this one covers 551 to 568.
        g.DrawImage(time, screenWidth - time->GetWidth() - kOverlayMargin,
                    screenHeight - shared->GetHeight() - time->GetHeight() - 15);
    }
}

void LumoAppBase::WatchScreenSaverTimeout(uint32_t now)
{
    if (screenSaverMode || !windowedNow)
        return;
    ScreenSaverWatch& s = screenSaver;
    if (now - s.lastSettingsRead > 10000) {
        s.lastSettingsRead = now;
        UINT delay = 0;
        BOOL enabled = FALSE;
        // The threshold lies two seconds before the system's delay, but never under one second:
        // 600 s gives 598000 ms. A failed query keeps the earlier value.
        if (SystemParametersInfoA(SPI_GETSCREENSAVETIMEOUT, 0, &delay, 0))
            s.timeout = std::max(1000, (static_cast<int32_t>(delay) - 2) * 1000);
        // A system that cannot tell has no screensaver to let start.
        s.enabled = SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &enabled, 0) && enabled;
        // The return below would otherwise leave the flag set with nothing to clear it.
        if (!s.enabled)
            s.screenSaverActive = false;
    }
    if (getLastInputInfo) {
        LASTINPUTINFO info;
        // The last input can be later than the caller's now; without the limit the unsigned idle
        // time would wrap to a huge value.
        if (getLastInputInfo(&info))
            lastInputTime = std::min(info.dwTime, now);
    }
    if (!s.enabled)
        return;
    const uint32_t idle = now - lastInputTime;
    // The flag holds while a screensaver runs. Once none runs and fresh input has brought the idle
    // time under the threshold, it is cleared and the widgets are redrawn.
    if (s.screenSaverActive) {
        BOOL running = FALSE;
        if (SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0) && running)
            return;
        if (idle < static_cast<uint32_t>(s.timeout)) {
            s.screenSaverActive = false;
            if (widgetTree)
                widgetTree->InvalidateAll();
        }
    } else if (idle > static_cast<uint32_t>(s.timeout)) {
        s.screenSaverActive = true;
    }
}

}  // namespace Lumo
