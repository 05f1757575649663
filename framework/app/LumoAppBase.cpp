// Construction, start-up, shut-down, sound levels and the application's image registry.
#include "app/LumoAppBase.h"
#include "app/GlobalObjects.h"
#include "app/CrashCatcher.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/AppWidgetTree.h"
#include "app/BuiltinCursors.h"
#include "core/Buffer.h"
#include "core/Paths.h"
#include "core/Strings.h"
#include "core/SystemVersion.h"
#include "core/Debug.h"
#include "core/MersenneTwister.h"
#include "app/WidgetManagerTree.h"
#include "audio/BassMusicInterface.h"
#include "audio/DSoundManager.h"
#include "audio/MusicInterface.h"
#include "audio/SoundInstance.h"
#include "display/D3DInterface.h"
#include "display/D3DTester.h"
#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "fonts/SysFont.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/ImageAnimation.h"
#include "graphics/ImageHandle.h"
#include "graphics/MemoryImage.h"
#include "platform/debug.h"
#include "platform/errors.h"
#include "platform/instance.h"
#include "platform/messages.h"
#include "platform/modules.h"
#include "platform/msgbox.h"
#include "platform/threads.h"
#include "platform/time.h"
#include "platform/version.h"
#include "platform/window.h"
#include "resources/ImageLib.h"
#include "resources/PakInterface.h"
#include "app/ResourceManager.h"
#include "widgets/WidgetManager.h"

namespace Lumo {

// The current application, set near the end of the constructor. The destructor clears it only if
// it still points at the object going away.
LumoAppBase* gLumoApp = nullptr;

namespace {

// The default text when the display or sound layer cannot be loaded: on this system
// both stand on SDL2, the display on its video driver and the sound on its audio
// driver, so the text names what to look for.
std::string MissingLayersText(bool displayMissing, bool soundMissing)
{
    if (displayMissing && soundMissing)
        return "This application could not start its display and sound.  It needs the SDL2 library with working "
               "video and audio drivers.";
    if (displayMissing)
        return "This application could not start its display.  It needs the SDL2 library with a working video driver.";
    return "This application could not start its sound.  It needs the SDL2 library with a working audio driver.";
}

std::string ProgramPath()
{
    char path[4096] = {};
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    // A length that fills the buffer means the path was cut short; an empty path is returned then,
    // as on failure, since a cut path would name the wrong file.
    if (length == 0 || length >= sizeof path)
        return std::string();
    return std::string(path, length);
}

std::string FolderOf(const std::string& path)
{
    // The slash is kept, so file names can be appended directly: "C:\Games\a.exe" gives
    // "C:\Games\". A path without a slash gives an empty folder, which Init checks before changing
    // to it.
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Deletes an owned subsystem while its member still points at it, and only then
// empties the member: what runs during the delete may still reach the subsystem
// through the application, as it could before the application owned it.
template <typename T>
void DestroyOwned(std::unique_ptr<T>& owned)
{
    delete owned.get();
    (void)owned.release();
}

}  // namespace

LumoAppBase::LumoAppBase()
{
    (void)GlobalObjectsMade();
    // Entries 0 to 255 map to themselves and 256 to 511 to 255, so the sum of two bytes, at most
    // 510, can be clamped by a lookup.
    for (int i = 0; i < 512; ++i)
        saturationTable[i] = static_cast<uint8_t>(std::min(i, 255));
    loadTime = timeGetTime();
    scheduler.lastPresentTime = loadTime;
    scheduler.nextDrawTime = loadTime;
    tabletMode = GetSystemMetrics(SM_TABLETPC) != 0;
    demo.demoStream = std::make_shared<Buffer>();
    widgetManager = std::make_unique<WidgetManager>(this);
    managerTree = std::make_unique<WidgetManagerTree>(widgetManager.get());
    // A plain pointer to the tree that managerTree owns. It may be pointed at another tree later,
    // which is why the destructor compares before clearing it.
    widgetTree = managerTree.get();
    resourceManager = std::make_unique<ResourceManager>(this);

    // A library that fails to load leaves a null handle and does not stop the constructor. Init
    // reports a missing ddraw or dsound, and ReadProductVersion below needs versionModule, so the
    // loading has to come first.
    versionModule = LoadLibraryA("version.dll");
    ddrawModule = LoadLibraryA("ddraw.dll");
    dsoundModule = LoadLibraryA("dsound.dll");
    user32Module = LoadLibraryA("user32.dll");
    if (user32Module)
        getLastInputInfo = reinterpret_cast<BOOL (*)(LASTINPUTINFO*)>(GetProcAddress(user32Module, "GetLastInputInfo"));
    ImageLib::LoadJpeg2000Codec();

    std::string program = ProgramPath();
    programFolder = FolderOf(program);
    productVersion = ReadProductVersion(program);

    // Published once the managers and modules exist. The destructor withdraws each of these only
    // if it still names this object, so an application made in the meantime stays registered.
    gLumoApp = this;
    ImageRegistry::SetDefault(this);
    FontHost::SetDefault(this);
    SetDefaultWidgetHost(this);
}

LumoAppBase::~LumoAppBase()
{
    // The crash catcher gives up its text and its pointer first, before the object they describe
    // is taken apart.
    CrashCatcher::NoteApplicationBlock(std::string());
    CrashCatcher::NoteApplication(nullptr);
    // Returns at once if the application was stopped already; otherwise the stop happens here,
    // while display, sound and windows still exist.
    StopApp();

    // Reads the display and its tester, so it has to come before the display is destroyed below.
    AskAboutHardwareAcceleration();

    DestroyDialogs();
    // Widgets handed over for a later delete go now, whether or not a step ran since.
    scheduler.stepDepth = 0;
    FlushDeleteQueue();

    if (hiddenWindow) {
        // DestroyWindow sends messages to the window procedure before it returns. With the user
        // data cleared, those messages can no longer lead to this half-destroyed object.
        SetWindowLongPtrA(hiddenWindow, GWLP_USERDATA, 0);
        DestroyWindow(hiddenWindow);
        hiddenWindow = nullptr;
    }
    if (widgetTree == managerTree.get())
        widgetTree = nullptr;
    managerTree.reset();
    DestroyOwned(widgetManager);
    DestroyOwned(resourceManager);
    {
        // The lock is recursive, so an image deleted here may come back to UnregisterImage on this
        // thread without a deadlock. The display is still alive at this point, so textures can be
        // dropped through it.
        std::lock_guard<std::recursive_mutex> lock(imageLock);
        for (auto& [key, record] : sharedImages) {
            delete record->image;
            delete record;
        }
        sharedImages.clear();
    }
    // Images that outlive the display keep their pixels in memory (the display detaches
    // them); the screen image goes with it.
    if (widgetManager)
        widgetManager->screenImage = nullptr;
    overlays.Release();
    DestroyOwned(display);
    displayFormat = nullptr;
    DestroyOwned(musicInterface);
    DestroyOwned(soundManager);
    // The main window goes after the display and the sound manager, since both were set up with
    // its handle.
    if (mainWindow) {
        SetWindowLongPtrA(mainWindow, GWLP_USERDATA, 0);
        DestroyWindow(mainWindow);
        mainWindow = nullptr;
    }
    if (programIcon) {
        DestroyIcon(programIcon);
        programIcon = nullptr;
    }

    AwaitLoadingThread();
    // Destroying a std::thread that is still joinable terminates the process, so both threads are
    // joined before the members go.
    if (loading.loadingThread.joinable())
        loading.loadingThread.join();
    if (cursorThread.joinable())
        cursorThread.join();
    DestroyBuiltinCursors(handCursor, dragCursor);
    if (gLumoApp == this)
        gLumoApp = nullptr;
    if (ImageRegistry::Default() == this)
        ImageRegistry::SetDefault(nullptr);
    if (FontHost::Default() == this)
        FontHost::SetDefault(nullptr);
    if (DefaultWidgetHost() == this)
        SetDefaultWidgetHost(nullptr);
    SaveDemoFile();
    // The named mutex exists as long as a handle to it is open. Until this close, a second start
    // of the same product sees ERROR_ALREADY_EXISTS.
    if (instanceMutex) {
        CloseHandle(instanceMutex);
        instanceMutex = nullptr;
    }
    // Freed last, and getLastInputInfo, which points into user32, must not be called after this.
    for (HMODULE* module : {&ddrawModule, &dsoundModule, &versionModule, &user32Module}) {
        if (*module)
            FreeLibrary(*module);
        *module = nullptr;
    }
}

// std::exit runs static destructors but does not unwind the stack, so local objects of the callers
// are not destroyed.
void LumoAppBase::ExitNow(int code) { std::exit(code); }

// Brings up everything Run relies on. The order matters, as later parts use what earlier ones set:
// settings, data folder, command line, archive, instance check, demo, windows, sound. Returns 0
// without starting when a shutdown has already begun, otherwise the result of OnInitDone; failures
// that cannot be survived leave through ExitNow.
int32_t LumoAppBase::Init()
{
    // From here on StopApp can tell the main thread from others, so Init has to run on the thread
    // that will run the main loop.
    mainThreadId = GetCurrentThreadId();
    RefreshCrashReportBlock(true);
    if (shuttingDown)
        return 0;

    if (!ddrawModule || !dsoundModule) {
        std::string caption = LookupText("YOU_NEED_DIRECTX", "You need DirectX");
        std::string text = LookupText("APP_REQUIRES_DIRECTX", MissingLayersText(!ddrawModule, !dsoundModule));
        ShowSystemMessage(text, caption);
        ExitNow(1);
    }

    OnInitStart();
    LoadSettings();
    CrashCatcher::NoteApplication(this);
    // The settings may have changed what the block shows (the screen mode).
    RefreshCrashReportBlock();

    // The data folder: the common application-data folder, the company and the product.
    if (IsWindowsAboveVersion5()) {
        // The function is looked up at run time, first in shell32.dll and then in shfolder.dll,
        // which supplies it on systems whose shell lacks it. If both fail, the data folder stays
        // as it was.
        HMODULE shell = LoadLibraryA("shell32.dll");
        FARPROC lookup = shell ? GetProcAddress(shell, "SHGetFolderPathA") : nullptr;
        if (!lookup) {
            if (shell)
                FreeLibrary(shell);
            shell = LoadLibraryA("shfolder.dll");
            lookup = shell ? GetProcAddress(shell, "SHGetFolderPathA") : nullptr;
        }
        if (lookup) {
            using FolderPathFn = HRESULT (*)(HWND, int, HANDLE, DWORD, char*);
            char path[4096] = {};
            if (SUCCEEDED(reinterpret_cast<FolderPathFn>(lookup)(nullptr, 0x23, nullptr, 0, path))) {
                std::string folder = StripTrailingSlash(path);
                // The trailing slash was stripped so that exactly one separator follows:
                // "C:\ProgramData" with "Co" and "Game" gives "C:\ProgramData\Co\Game\".
                SetDataFolder(folder + "\\" + companyName + "\\" + productName + "\\");
            }
        }
        if (shell)
            FreeLibrary(shell);
    }
    // Has to follow the lookup above, or a relative demo name would be joined to the earlier data
    // folder.
    if (IsRelativeDemoPath(demo.demoFileName))
        demo.demoFileName = GetDataFolder() + demo.demoFileName;

    if (!commandLineRead)
        ReadCommandLine();
    if (screenSaverMode)
        singleInstance = false;

    // A true result from OverrideChangeDir leaves the working folder alone. This precedes the
    // mount below because "main.pak" is a relative name.
    if (!OverrideChangeDir(programFolder) && !programFolder.empty())
        ChangeWorkingFolder(programFolder);

    PakInterface::MountPakFile("main.pak");

    // Windows gives the same message number to every process that registers the same text, so
    // instances of one product can recognise each other's message.
    notifyMessage = RegisterWindowMessageA(("Notify" + productName).c_str());
    instanceMutex = CreateMutexA(nullptr, TRUE, (productName + "Mutex").c_str());
    // CreateMutexA returns a valid handle even when the mutex already existed; only the last error
    // tells the cases apart. It must be read before another system call can overwrite it.
    instanceLockHeld = instanceMutex != nullptr && GetLastError() == ERROR_SUCCESS;
    if (GetLastError() == ERROR_ALREADY_EXISTS)
        HandOffToRunningInstance();

    randomSeed = GetTickCount();
    RandomSeed(randomSeed);

    if (demo.playing) {
        std::string error;
        if (!LoadDemoFile(error)) {
            // Cleared before the error box, so nothing that runs from here to the exit takes
            // itself for a playback.
            demo.playing = false;
            ShowError(error);
            ExitNow(1);
        }
    }

    WNDCLASSA windowClass{};
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = &LumoAppBase::WindowProc;
    windowClass.lpszClassName = "MainWindow";
    RegisterClassA(&windowClass);
    WNDCLASSA hiddenClass{};
    hiddenClass.lpfnWndProc = &LumoAppBase::WindowProc;
    hiddenClass.lpszClassName = "InvisWindow";
    RegisterClassA(&hiddenClass);
    hiddenWindow = CreateWindowExA(0, "InvisWindow", title.c_str(), 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    // The pointer is stored only after creation, so messages sent while the window is being made
    // reach WindowProc with the user data still 0.
    if (hiddenWindow)
        SetWindowLongPtrA(hiddenWindow, GWLP_USERDATA, reinterpret_cast<intptr_t>(this));
    CreateBuiltinCursors(handCursor, dragCursor);

    OnBeforeWindow();

    if (widgetTree)
        widgetTree->SetMouseRects(Rect(0, 0, width, height), Rect(0, 0, width, height));

    // A window needs room for its frame, so a game as large as the usable area in either direction
    // runs full screen. With a height of 600 and 570 usable, the switch is made; forcedFullScreen
    // then keeps SetScreenModeEx from going back to a window.
    if (windowed && (width >= GetSystemMetrics(SM_CXFULLSCREEN) || height >= GetSystemMetrics(SM_CYFULLSCREEN))) {
        windowed = false;
        forcedFullScreen = true;
    }

    CreateMainWindow();

    if (demo.playing) {
        // The display state recorded while the window was created.
        DemoReadNextEvent();
        demo.demoNeedHeader = true;
        // The bytes must be read in the recorded order, mode first and then refresh rate. An event
        // of another kind means that the demo does not match this run, and playback ends.
        if (demo.demoShortEvent || demo.demoCommand != kDemoDisplayState) {
            EndPlaybackOnBadDemo();
        } else {
            windowed = demo.demoStream->GetByte() != 0;
            refreshRate = demo.demoStream->GetByte();
        }
    }

    // Made only if nothing, such as the OnBeforeWindow hook, has supplied one already.
    if (!soundManager)
        soundManager = std::make_unique<DSoundManager>(mainWindow, false);
    // Until a sound manager exists, SetSoundLevel merely stores the level, so it is applied again
    // now. The same goes for the music level below.
    SetSoundLevel(soundLevel);
    musicInterface.reset(MakeMusicPlayer(hiddenWindow));
    SetMusicLevel(musicLevel);

    if (screenSaverMode)
        SetCursorKind(11);

    int32_t result = OnInitDone();
    initialised = true;
    return result;
}

// The caller owns the result; Init puts it into musicInterface.
MusicInterface* LumoAppBase::MakeMusicPlayer(HWND window) { return new BassMusicInterface(window); }

void LumoAppBase::Run()
{
    if (shuttingDown)
        return;
    LaunchCursorThread();
    if (loading.autoStartLoading)
        LaunchLoadingThread();
    if (mainWindow) {
        ShowWindow(mainWindow, SW_SHOWNORMAL);
        SetFocus(mainWindow);
    }
    // Raises the timer resolution to 1 ms for the length of the loop. The timeEndPeriod call below
    // has to pass the same value to undo it.
    timeBeginPeriod(1);

    // The clocks share one starting time, so the first step does not count the time spent in
    // start-up as elapsed.
    uint32_t start = timeGetTime();
    scheduler.lastResetTime = start;
    lastInputTime = start;
    lastTimerTick = start;
    inMainLoop = true;
    RunMainLoop();
    FlushDeleteQueue();
    inMainLoop = false;
    AwaitLoadingThread();

    double seconds = (timeGetTime() - start) / 1000.0;
    DebugPrintf("Seconds       = %g\r\n", seconds);
    DebugPrintf("Sleep Count   = %d\r\n", scheduler.sleepCount);
    DebugPrintf("Update Count  = %d\r\n", scheduler.updateCount);
    DebugPrintf("Draw Count    = %d\r\n", scheduler.drawCount.load());
    DebugPrintf("Draw Time     = %d\r\n", scheduler.drawTime);
    DebugPrintf("Screen Blt    = %d\r\n", scheduler.lastBlitTime);
    // The average is taken over the time spent drawing and presenting, not over the whole run: 300
    // draws in 2000 + 1000 ms give 300 * 1000 / 3000 = 100. The test avoids a division by zero
    // when nothing was drawn.
    if (scheduler.drawTime + scheduler.lastBlitTime > 0)
        DebugPrintf("Avg FPS       = %d\r\n",
                    scheduler.drawCount.load() * 1000 / (scheduler.drawTime + scheduler.lastBlitTime));

    timeEndPeriod(1);
    OnMainLoopDone();
    SaveSettings();
}

void LumoAppBase::StopApp()
{
    // Another thread may only leave a request in deferredStop, because the rest joins threads and
    // handles windows. Before Init mainThreadId is 0, and the calling thread goes straight on.
    if (mainThreadId != 0 && GetCurrentThreadId() != mainThreadId) {
        deferredStop = true;
        return;
    }
    if (shuttingDown)
        return;
    // Both flags are set before the hook runs, so a StopApp call from inside it returns at the
    // check above instead of shutting down twice.
    leaveLoops = true;
    shuttingDown = true;

    OnShutdownStart();
    // The levels in force before playback come back here, ahead of SaveSettings, so the demo's
    // levels are not stored as the user's.
    if (demo.playing) {
        SetMusicLevel(savedMusicLevel);
        SetSoundLevel(savedSoundLevel);
    }
    while (cursorThreadRunning)
        Sleep(10);
    if (cursorThread.joinable())
        cursorThread.join();
    if (musicInterface)
        musicInterface->HaltAllSongs();
    if (!windowedNow && display && display->directDraw)
        display->directDraw->RestoreDisplayMode();
    if (mainWindow)
        ShowWindow(mainWindow, SW_HIDE);
    // If the settings were never loaded, saving would overwrite the stored ones with defaults.
    if (settingsLoaded)
        SaveSettings();
    ImageLib::FreeJpeg2000Codec();
}

void LumoAppBase::OnCrash()
{
    SetMusicLevel(0);
    if (mainWindow)
        ShowWindow(mainWindow, SW_HIDE);
    crashed = true;
    ApplyCursor();
}

std::string LumoAppBase::CrashReportText()
{
    // The unsigned difference stays right when timeGetTime wraps around. 3725 seconds print as
    // 01:02:05.
    uint32_t seconds = (timeGetTime() - loadTime) / 1000;
    std::string text;
    text += "Product: " + productName + "\r\n";
    text += "Version: " + productVersion + "\r\n";
    text += FormatString("Time Loaded: %02d:%02d:%02d\r\n", static_cast<int>(seconds / 3600),
                         static_cast<int>((seconds / 60) % 60), static_cast<int>(seconds % 60));
    text += std::string("Fullscreen: ") + (windowed ? "No" : "Yes") + "\r\n";
    text += FormatString("Primary ThreadId: %X\r\n", mainThreadId);
    return text;
}

// Hands the crash catcher a finished text, so that one is ready before a crash happens. Frequent
// calls are cheap: the text is rebuilt only if forced, on the first call, when the second count or
// the screen mode changed, or after 1000 ms.
void LumoAppBase::RefreshCrashReportBlock(bool force)
{
    const uint32_t now = timeGetTime();
    const uint32_t seconds = (now - loadTime) / 1000;
    CrashBlockNote& note = crashBlockNote;
    if (!force && note.noted && seconds == note.seconds && windowed == note.windowed && now - note.at < 1000)
        return;
    note = CrashBlockNote{true, now, seconds, windowed};
    CrashCatcher::NoteApplicationBlock(CrashReportText());
}

std::string LumoAppBase::ReadProductVersion(const std::string& path)
{
    if (!versionModule)
        return std::string();
    using SizeFn = DWORD (*)(const char*, DWORD*);
    using InfoFn = BOOL (*)(const char*, DWORD, DWORD, void*);
    using QueryFn = BOOL (*)(const void*, const char*, void**, UINT*);
    auto sizeFn = reinterpret_cast<SizeFn>(GetProcAddress(versionModule, "GetFileVersionInfoSizeA"));
    auto infoFn = reinterpret_cast<InfoFn>(GetProcAddress(versionModule, "GetFileVersionInfoA"));
    auto queryFn = reinterpret_cast<QueryFn>(GetProcAddress(versionModule, "VerQueryValueA"));
    if (!sizeFn || !infoFn || !queryFn)
        return std::string();
    DWORD handle = 0;
    DWORD size = sizeFn(path.c_str(), &handle);
    if (size == 0)
        return std::string();
    std::vector<char> block(size);
    if (!infoFn(path.c_str(), handle, size, block.data()))
        return std::string();
    // Version strings are filed under language and code page: 0409 is US English, 04B0 is Unicode
    // (1200) and 04E4 is Windows Latin (1252). The first key found wins. The value points into
    // block, so it is copied into a string before block goes.
    for (const char* key :
         {"\\StringFileInfo\\040904B0\\ProductVersion", "\\StringFileInfo\\040904E4\\ProductVersion"}) {
        void* value = nullptr;
        UINT length = 0;
        if (queryFn(block.data(), key, &value, &length) && value)
            return std::string(static_cast<const char*>(value));
    }
    return std::string();
}

double LumoAppBase::LoadingProgress() { return loading.Progress(); }

// ---- Sound ----

void LumoAppBase::PlaySoundById(int id)
{
    // Without a sound manager or a channel the sound is skipped silently; callers get no report.
    if (!soundManager)
        return;
    if (SoundInstance* channel = soundManager->CreateChannel(id))
        channel->StartPlaying(false, true);
}

void LumoAppBase::PlaySoundPanned(int id, int pan)
{
    if (!soundManager)
        return;
    if (SoundInstance* channel = soundManager->CreateChannel(id)) {
        // Set before the start, so the sound does not begin in the middle and then jump aside.
        channel->SetChannelPan(pan);
        channel->StartPlaying(false, true);
    }
}

void LumoAppBase::Mute(bool automatic)
{
    // Mutes are counted, so Mute, Mute, Unmute leaves a count of 1. Automatic ones are counted in
    // both members. Setting the stored levels again is what makes the change audible.
    ++muteCount;
    if (automatic)
        ++autoMuteCount;
    SetMusicLevel(musicLevel);
    SetSoundLevel(soundLevel);
}

void LumoAppBase::Unmute(bool automatic)
{
    // An Unmute too many changes neither count. The caller has to pass the same flag as in the
    // matching Mute, or autoMuteCount no longer agrees with its share of muteCount.
    if (muteCount > 0) {
        --muteCount;
        if (automatic)
            --autoMuteCount;
    }
    SetMusicLevel(musicLevel);
    SetSoundLevel(soundLevel);
}

void LumoAppBase::SetMusicLevel(double level)
{
    // The wanted level is kept even while muted or without a player; only the volume passed on
    // becomes 0. Unmute relies on this to bring the old level back.
    musicLevel = level;
    if (musicInterface)
        musicInterface->SetOverallVolume(IsMuted() ? 0.0 : level);
}

void LumoAppBase::SetSoundLevel(double level)
{
    soundLevel = level;
    if (soundManager)
        soundManager->SetGlobalVolume(IsMuted() ? 0.0 : level);
}

void LumoAppBase::SetMixerLevel(double level)
{
    soundLevel = level;
    if (soundManager)
        soundManager->WriteMixerWaveVolume(level);
}

double LumoAppBase::GetMixerLevel() { return soundManager ? soundManager->ReadMixerWaveVolume() : 0.0; }

// ---- Screen mode and display ----

void LumoAppBase::SetScreenMode(bool windowedMode) { SetScreenModeEx(windowedMode, Uses3D(), false); }

void LumoAppBase::ReapplyScreenMode() { SetScreenModeEx(windowed, Uses3D(), true); }

void LumoAppBase::SetScreenModeEx(bool windowedMode, bool use3D, bool force)
{
    // Once full screen was forced because the window did not fit, a request for windowed mode is
    // turned into full screen.
    if (forcedFullScreen)
        windowedMode = false;
    if (windowedMode == windowed && !force) {
        SetUse3D(use3D, true);
        return;
    }
    // Only notes the 3D choice, because the window is made anew right after; the branch above
    // resets the display itself, as no new window follows there.
    SetUse3D(use3D, false);
    windowed = windowedMode;
    CreateMainWindow();
    if (mainWindow) {
        // While a URL is being opened, the new window appears without taking the focus.
        ShowWindow(mainWindow, urlOpenPending ? SW_SHOWNOACTIVATE : SW_SHOWNORMAL);
        if (!urlOpenPending)
            SetForegroundWindow(mainWindow);
    }
    // The sound manager was tied to the window that has just been replaced.
    if (soundManager)
        soundManager->AttachWindow(mainWindow, windowed);
    scheduler.lastResetTime = timeGetTime();
}

void LumoAppBase::SetUse3D(bool on, bool reinitialise)
{
    if (!display || display->use3D == on)
        return;
    // Remembered until shutdown, where AskAboutHardwareAcceleration stores the choice or asks
    // about it.
    use3DChanged = true;
    display->use3D = on;
    if (!reinitialise)
        return;
    int32_t result = ResetDisplay();
    if (result != RESULT_OK) {
        // If 3D cannot start, one nested call falls back to 2D and does the image work below
        // itself, hence the return. If 2D fails as well, on is false and the failure is final.
        if (on) {
            SetUse3D(false, true);
            return;
        }
        FailDisplay(result);
    }
    // ResetDisplay freed the display copies of the images, so their storage flags are applied
    // again, and the widgets get the display's present screen image.
    ApplyStorageFlagsToAllImages();
    HandScreenImageToWidgets();
}

bool LumoAppBase::Uses3D() const { return display && display->use3D; }

DisplayRequest LumoAppBase::RequestedDisplay() const
{
    DisplayRequest request;
    request.width = width;
    request.height = height;
    request.bitDepth = bitDepth;
    request.use3DChosen = use3DChosen;
    request.auto3D = auto3D;
    request.widenToAspect = widenToAspect;
    request.windowAspectOn = windowAspectOn;
    request.windowAspectNumerator = windowAspectNumerator;
    request.windowAspectDenominator = windowAspectDenominator;
    request.allowFlip = allowFlip;
    // A negative setting counts as 0; cast directly, -1 would become a demand for 4294967295.
    request.minVideoMemory = static_cast<uint32_t>(std::max(minVideoMemory, 0));
    request.recVideoMemory = static_cast<uint32_t>(std::max(recVideoMemory, 0));
    return request;
}

std::string LumoAppBase::RegistryKeyPath() const
{
    return registryKey.empty() ? std::string() : "SOFTWARE\\" + registryKey;
}

void LumoAppBase::WriteRegistryText(const std::string& name, const std::string& value)
{
    WriteRegistryString(value, name);
}

bool LumoAppBase::PlayingDemo() const { return demo.playing; }

bool LumoAppBase::ReadBackImageBits(MemoryImage* image)
{
    return image && display && display->renderer && display->renderer->ReadBackBits(*image);
}

void LumoAppBase::AskAboutHardwareAcceleration()
{
    if (!display)
        return;
    const std::string caption =
        captionPrefix + " " + LookupText("HARDWARE_ACCEL_CONFIRMATION", "Hardware Acceleration Confirmation");
    // The box has no owner window, as the main one is hidden by the time of shutdown. Anything but
    // Yes counts as No.
    auto ask = [&](const std::string& text) {
        return InSystemBox(text, [&] {
                   return MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION);
               }) == IDYES;
    };
    bool asked = false;
    if (use3DChanged) {
        // A 3D choice changed during the run is kept where one was stored before (or
        // where 3D is recommended); otherwise a switch to 3D is confirmed.
        bool stored = false;
        // Only the return value matters here: it tells whether a choice is stored at all, not what
        // that choice was.
        if (ReadRegistryBool("Is3D", stored) || Recommends3D()) {
            WriteRegistryBool("Is3D", display->use3D);
        } else if (display->use3D) {
            asked = true;
            display->use3D = ask(LookupText("HARDWARE_ACCEL_SWITCHED_ON",
                                            "Hardware Acceleration was switched on during this session.\r\n"
                                            "If this resulted in slower performance, it should be switched off.\r\n"
                                            "Would you like to keep Hardware Acceleration switched on?"));
            if (display->use3D)
                WriteRegistryBool("Is3D", true);
        }
    }
    // At most one question per shutdown. A Yes leaves the registry as it is; only a No stores that
    // 3D is off.
    if (!asked && D3DSceneFailed() && !screenSaverMode) {
        if (!ask(LookupText("HARDWARE_ACCEL_NOT_WORKING",
                            "Hardware Acceleration may not have been working correctly during this session.\r\n"
                            "If you noticed graphics problems, you may want to turn off Hardware Acceleration.\r\n"
                            "Would you like to keep Hardware Acceleration switched on?")))
            WriteRegistryBool("Is3D", false);
    }
}

Font* LumoAppBase::MakeToolkitFont(int pointSize, int charset)
{
    return new SysFont(this, kToolkitFontFace, pointSize, charset);
}

bool LumoAppBase::Supports3D() const { return display && display->tester && display->tester->failureReason.empty(); }

bool LumoAppBase::Recommends3D() const
{
    // Stricter than Supports3D: a card that passed its test with a warning is supported but not
    // recommended.
    return display && display->tester && display->tester->failureReason.empty() && display->tester->warning.empty();
}

void LumoAppBase::DisableAlpha(bool on)
{
    if (on == alphaDisabled)
        return;
    alphaDisabled = on;
    if (!display)
        return;
    display->SetVideoMemoryDraw(on);
    HandScreenImageToWidgets();
}

int32_t LumoAppBase::ResetDisplay()
{
    OnDisplayResetStart();
    // The display copies belong to the display as it was before Init, so they are freed ahead of
    // it.
    FreeDisplayCopiesOfAllImages();
    if (!display)
        return RESULT_DD_CREATE_FAIL;
    int32_t result = display->Init(mainWindow, windowedNow);
    // Comes before the check of the result, so the state is recorded after a failed start as well.
    RecordDisplayState();
    if (result != RESULT_OK)
        return result;
    // Centres the drawn area in the game's size: a width of 800 with 640 drawn starts at (800 -
    // 640) / 2 = 80.
    gameRect = Rect((width - display->drawWidth) / 2, (height - display->drawHeight) / 2, display->drawWidth,
                    display->drawHeight);
    if (widgetTree)
        widgetTree->SetMouseRects(display->presentRect, gameRect);
    OnDisplayResetDone();
    return RESULT_OK;
}

void LumoAppBase::HandScreenImageToWidgets()
{
    // The widget manager holds a bare pointer, so this has to run again whenever the display may
    // have changed its screen image.
    if (widgetManager)
        widgetManager->screenImage = display ? display->GetScreenTarget() : nullptr;
    if (widgetTree)
        widgetTree->InvalidateAll();
}

void LumoAppBase::FailDisplay(int32_t result)
{
    std::string text = LookupText("FAILED_INIT_DIRECTDRAW", "Failed to initialize DirectDraw: ");
    text += DDInterface::ResultName(result);
    text += " ";
    if (display)
        text += display->errorText;
    ShowError(text);
    ExitNow(1);
}

// ---- Images ----

void LumoAppBase::RegisterImage(MemoryImage* image)
{
    std::lock_guard<std::recursive_mutex> lock(imageLock);
    // The set only keeps track of images and does not own them; an image must be unregistered
    // before its memory goes.
    liveImages.insert(image);
}

void LumoAppBase::UnregisterImage(MemoryImage* image)
{
    {
        std::lock_guard<std::recursive_mutex> lock(imageLock);
        liveImages.erase(image);
    }
    ReleaseImageDisplayData(image);
}

void LumoAppBase::ReleaseImageDisplayData(MemoryImage* image)
{
    if (display)
        display->DropTextures(image);
}

void LumoAppBase::ApplyStorageFlagsToAllImages()
{
    // A copy: a storage operation may make or drop images of its own.
    std::set<MemoryImage*> images;
    {
        std::lock_guard<std::recursive_mutex> lock(imageLock);
        images = liveImages;
    }
    for (MemoryImage* image : images) {
        // The lock is taken anew for each image and the set is asked again, since work on an
        // earlier image may have deleted this one. Until then only the pointer's value may be
        // used.
        std::lock_guard<std::recursive_mutex> lock(imageLock);
        if (liveImages.count(image))
            image->ApplyStorageFlags();
    }
}

void LumoAppBase::FreeDisplayCopiesOfAllImages()
{
    // Walks the set itself, not a copy, so FreeDisplayCopies must not add or remove images:
    // erasing the current entry would break the loop, and the recursive lock does not prevent that
    // on the same thread.
    std::lock_guard<std::recursive_mutex> lock(imageLock);
    for (MemoryImage* image : liveImages)
        image->FreeDisplayCopies();
}

void LumoAppBase::FreeDerivedDataOfAllImages()
{
    std::lock_guard<std::recursive_mutex> lock(imageLock);
    for (MemoryImage* image : liveImages)
        image->FreeDerivedData();
}

void LumoAppBase::DropDrawingCachesOfAllImages()
{
    std::lock_guard<std::recursive_mutex> lock(imageLock);
    for (MemoryImage* image : liveImages)
        image->DropDrawingCaches();
}

MemoryImage* LumoAppBase::MakeDisplayImage()
{
    if (display)
        return new DDImage(display.get());
    return new MemoryImage(this);
}

MemoryImage* LumoAppBase::LoadImageFile(const std::string& path, bool keepBits, uint32_t alphaColor)
{
    // Returns null if the file cannot be decoded; otherwise the caller owns the new image.
    std::unique_ptr<ImageLib::Image> decoded(ImageLib::DecodeImageFile(path, true, alphaColor));
    if (!decoded)
        return nullptr;
    MemoryImage* image = MakeDisplayImage();
    image->path = path;
    image->SetPixels(decoded->GetPixels(), decoded->GetWidth(), decoded->GetHeight(), keepBits);
    return image;
}

MemoryImage* LumoAppBase::CloneImageRect(const Rect& rect, Image* image)
{
    MemoryImage* copy = MakeDisplayImage();
    copy->Create(rect.width, rect.height);
    if (image) {
        Graphics g(copy);
        // The negative offset moves the wanted corner to the origin: for a rectangle at (10, 20),
        // source pixel (10, 20) lands at (0, 0). Without a source image the copy is merely created
        // in the given size.
        g.DrawImage(image, -rect.x, -rect.y);
        copy->rows = image->rows;
        copy->columns = image->columns;
        // Each image gets an animation object of its own, so deleting one leaves the other intact.
        if (image->animation)
            copy->animation = new ImageAnimation(*image->animation);
    }
    return copy;
}

MemoryImage* LumoAppBase::CloneImage(Image* image)
{
    if (!image)
        return CloneImageRect(Rect(), nullptr);
    return CloneImageRect(Rect(0, 0, image->width, image->height), image);
}

void LumoAppBase::AcquireSharedImage(const std::string& path, const std::string& variant, bool& created,
                                     ImageHandle& handle, uint32_t alphaColor)
{
    CountedImage* record = nullptr;
    created = false;
    {
        std::lock_guard<std::recursive_mutex> lock(imageLock);
        // Upper case makes the lookup ignore case, so "a.png" and "A.PNG" share one record.
        // Another variant of the same path gets a separate one.
        SharedImageKey key(UpperCaseCopy(path), UpperCaseCopy(variant));
        auto found = sharedImages.find(key);
        if (found == sharedImages.end()) {
            record = new CountedImage();
            sharedImages.emplace(key, record);
            created = true;
        } else {
            record = found->second;
        }
        // Taken under the lock, so FreeUnusedSharedImages cannot delete the record between finding
        // it and holding it.
        handle = record;
    }
    // The file is read outside the lock; a second request for the key meanwhile gets
    // the same record, whose image may still be missing.
    if (created) {
        // A variant starting with '!' gets a blank image and no file is read. If loading fails,
        // the record stays with a null image, and later requests find it with created false
        // instead of trying again.
        Image* image =
            (!variant.empty() && variant[0] == '!') ? MakeDisplayImage() : LoadImageFile(path, false, alphaColor);
        std::lock_guard<std::recursive_mutex> lock(imageLock);
        record->image = image;
    }
}

void LumoAppBase::FreeUnusedSharedImages()
{
    std::lock_guard<std::recursive_mutex> lock(imageLock);
    // The walk is made only when the flag says that something may be unused; it is cleared at the
    // end under the same lock.
    if (!sharedImagesReleasable)
        return;
    for (auto it = sharedImages.begin(); it != sharedImages.end();) {
        CountedImage* record = it->second;
        if (record->refCount == 0) {
            delete record->image;
            delete record;
            // erase returns the next entry; advancing the erased iterator would be invalid.
            it = sharedImages.erase(it);
        } else {
            ++it;
        }
    }
    sharedImagesReleasable = false;
}

}  // namespace Lumo
