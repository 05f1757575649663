#pragma once
// The framework's application object: one per process, the owner of everything that
// lives for the whole run (windows, display, widget tree, sound, music, resources,
// settings, demo recorder and player) and the runner of the main loop.
//
// Images register here while they live (RegisterImage / UnregisterImage) and shared
// images are kept in a table keyed by (path, variant); both are guarded by ImageLock(),
// which stands for the display's critical section.
#include <atomic>
#include <functional>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/DemoRecorder.h"
#include "app/LoadingState.h"
#include "app/Scheduler.h"
#include "app/DebugOverlays.h"
#include "app/ScreenSaverWatch.h"
#include "platform/screensaver.h"
#include "platform/types.h"
#include "widgets/Listeners.h"
#include "widgets/WidgetHost.h"
#include "core/Rect.h"
#include "display/DisplayHost.h"
#include "fonts/FontHost.h"

namespace Lumo {

class AppWidgetTree;
class WidgetManager;
class Widget;
class Dialog;
class DDInterface;
class NativeDisplay;
class Image;
class MemoryImage;
class ImageHandle;
class ResourceManager;
class DSoundManager;
class MusicInterface;
class Buffer;
struct CountedImage;

// One window message waiting for the main loop.
struct QueuedMessage {
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Key of the shared-image table: upper-cased path and variant.
using SharedImageKey = std::pair<std::string, std::string>;

// Buttons and dialogs may report to the application: it is a listener of both. It is
// also the host of its display, of the fonts and of the widgets, and through them the
// registry of the images.
class LumoAppBase : public ButtonListener,
                    public DialogListener,
                    public DisplayHost,
                    public FontHost,
                    public WidgetHost {
public:
    LumoAppBase();
    LumoAppBase(const LumoAppBase&) = delete;
    LumoAppBase& operator=(const LumoAppBase&) = delete;
    ~LumoAppBase() override;

    // ---- Main loop and scheduler ----
    virtual bool ScheduleFrame(bool maySleep);
    virtual void RunUpdate();
    virtual bool TryRunUpdate();
    virtual void RunFractionalUpdate(float fraction) {}
    virtual void CreateMainWindow();
    virtual void ApplyCursor();
    virtual void ApplyStorageFlagsToAllImages();
    virtual void FreeDisplayCopiesOfAllImages();
    virtual void FreeDerivedDataOfAllImages();
    // Every live image's drawing caches that can be rebuilt exactly
    // (`MemoryImage::DropDrawingCaches`): for a screen change after which many images are
    // no longer drawn.
    void DropDrawingCachesOfAllImages();
    virtual void OnLoadingFinished() {}
    virtual MusicInterface* MakeMusicPlayer(HWND window);
    virtual int32_t OnInitDone() { return 1; }
    virtual void OnShutdownStart() {}
    virtual void OnMainLoopDone() {}
    virtual void RunLoading() {}
    virtual void SaveSettings();
    virtual void LoadSettings();
    virtual void OnBeforeWindow() {}
    void ShowError(const std::string& text) override;
    virtual void DeleteWidgetLater(Widget* widget);
    virtual void OnUrlOpenFailed(const std::string& url) { urlOpenPending = false; }
    virtual void OnUrlOpened(const std::string& url)
    {
        urlOpenPending = false;
        if (stopAfterUrlOpen)
            StopApp();
    }
    virtual std::string ReadProductVersion(const std::string& path);
    virtual void OnCrash();
    virtual std::string CrashReportText();
    virtual void StopApp();
    virtual void ReadCommandLine();
    virtual void SplitCommandLine(const std::string& text);
    virtual void ApplyOption(const std::string& name, const std::string& value);
    virtual void OnInstanceNotify(WPARAM wParam, LPARAM lParam);
    virtual void HandOffToRunningInstance();
    virtual void Run();
    virtual int32_t Init();
    virtual void OnDisplayResetStart() {}
    virtual void OnDisplayResetDone() {}
    virtual bool OverrideChangeDir(const std::string& folder) { return false; }
    virtual void PlaySoundPanned(int id, int pan);
    virtual void PlaySoundById(int id);
    virtual double GetMixerLevel();
    virtual double GetMusicLevel() { return musicLevel; }
    virtual double GetSoundLevel() { return soundLevel; }
    virtual bool IsMuted() { return muteCount > 0; }
    virtual void SetMixerLevel(double level);
    virtual void SetMusicLevel(double level);
    virtual void SetSoundLevel(double level);
    virtual void Mute(bool automatic);
    virtual void Unmute(bool automatic);
    virtual double LoadingProgress();
    virtual void SetScreenMode(bool windowedMode);
    virtual void SetScreenModeEx(bool windowedMode, bool use3D, bool force);
    virtual void ReapplyScreenMode();
    virtual void DisableAlpha(bool on);
    // An image found only as its alpha file takes `alphaColor` (RGB) as its colour.
    virtual MemoryImage* LoadImageFile(const std::string& path, bool keepBits,
                                       uint32_t alphaColor = kDefaultAlphaColor);
    // Puts into `handle` the shared image of (path, variant), adding the record when it
    // is new (created tells). An out handle, because copying a handle counts a share.
    void AcquireSharedImage(const std::string& path, const std::string& variant, bool& created, ImageHandle& handle,
                            uint32_t alphaColor = kDefaultAlphaColor) override;
    static constexpr uint32_t kDefaultAlphaColor = 0xFFFFFF;
    virtual void OnModalOpened() {}
    virtual void OnModalClosed() {}
    virtual void OnFocusGained() {}
    virtual void OnFocusLost() {}
    // Alt+Enter and Alt+R: the window procedure swallows their system characters.
    virtual bool IsReservedAltChar(int c);
    // A key of the developer tools (after Ctrl+Alt+D, and while a demo plays); true
    // consumes it.
    virtual bool OnDebugKey(int key);
    virtual bool InterceptKeyDown(int key, bool ctrl, bool alt) { return false; }
    virtual void OnCloseRequested() {}
    void OnDisplayInitHook() override {}
    virtual std::string CrashAttachmentPath() { return std::string(); }
    // Form fields the crash report's upload sends before "prod", by name; the base adds
    // none.
    virtual void AddCrashUploadFields(std::map<std::string, std::string>& fields) {}
    // Keeps the crash report's application block current: notes `CrashReportText` again
    // when what it shows changed (the seconds since the load, the screen mode) and at
    // least once a second. The main loop calls it on every pass; `force` notes it now.
    void RefreshCrashReportBlock(bool force = false);
    virtual bool QueryHookFalse() { return false; }
    virtual bool DrawFrame();
    virtual void RepaintScreen(const Rect* area);
    virtual void OnInitStart() {}
    virtual void RunMainLoop();
    bool StepOnce(bool& updated) override;
    virtual bool StepUntilUpdate();
    virtual bool CanRestoreWindow() { return !windowDisabled; }

    // The system's menu-command sound, played when the debug keys switch and after a
    // successful reread of the tweak sites (where it does not exist, nothing plays).
    static constexpr const char* kMenuCommandSound = "c:\\windows\\media\\Windows XP Menu Command.wav";

    // ---- Demo playback tools ----
    // Music and sound off, keeping their levels; or back to the kept levels.
    void ToggleDemoSound();
    // The "Marker List" and "Jump To Time" windows, modal system dialogs over the main
    // window; each returns how its dialog ended (IDOK, IDCANCEL; -1 when it could not
    // be shown).
    int32_t OpenDemoMarkersDialog();
    int32_t OpenDemoJumpDialog();

    // ---- Developer tools: overlays, the screensaver watch, screenshots, dumps ----
    void DrawFpsOverlay();
    void DrawMouseCoordsOverlay(int x, int y);
    void DrawDemoTimeOverlay();
    // Lets the system screensaver start while the game idles in a window: while it is
    // due the loop neither updates nor draws.
    void WatchScreenSaverTimeout(uint32_t now);
    // F11: the screen as <data folder>/_screenshots/imageN.png, N one above the highest.
    void SaveScreenshot();
    // Shift+F11: every live image into <data folder>/_dump with "imagelist.html".
    void DumpImageList();
    // F8: display and texture memory in a message box.
    void ShowVideoStats();
    // The number the next screenshot in the folder (ending in '/') gets.
    static int32_t NextScreenshotNumber(const std::string& folder);
    // The text of ShowVideoStats and the page of DumpImageList (with the local time
    // given), as they are made from the live images.
    std::string VideoStatsText();
    std::string ImageListPage(const std::string& localTime, std::vector<MemoryImage*>* order = nullptr);

    // ---- Process exit ----
    // Ends the process at once: 0 when the program is done by design (a second instance
    // that handed over to the first), not 0 after a failure has shown its message.
    [[noreturn]] static void ExitNow(int code);

    // ---- Scheduler helpers ----
    void FlushDeleteQueue();
    void ResetUpdateTimer();
    void LaunchLoadingThread();
    void LaunchCursorThread();
    void AwaitLoadingThread();

    // ---- Window procedure and queued input ----
    static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool HandleQueuedMessage();
    void UpdateActiveState();
    void ReleaseAllKeys();
    bool InScreenSaverMode() const { return screenSaverMode; }
    void PutClipboardText(const std::string& text) override;
    std::string TakeClipboardText() override;
    void SetWindowIcon(HICON icon);
    void SetCursorKind(int32_t kind) override;
    void SetCustomCursorsEnabled(bool on);

    // ---- Settings ----
    bool WriteRegistryValue(const void* data, const std::string& valueName, DWORD type, DWORD size);
    bool WriteRegistryString(const std::string& text, const std::string& valueName);
    bool WriteRegistryInt(int32_t value, const std::string& valueName);
    bool WriteRegistryBool(const std::string& valueName, bool value);
    void DeleteRegistryValue(const std::string& valueName);
    bool ReadRegistryValue(const std::string& valueName, DWORD& type, DWORD& size, void* data);
    bool ReadRegistryInt(const std::string& valueName, int32_t& value);
    bool ReadRegistryBool(const std::string& valueName, bool& value);
    int32_t FindNumberedDemo(const std::string& base, int32_t limit, bool deleteOldest);

    // ---- Dialogs ----
    // The application keeps the dialogs on screen by an id its caller chooses; a dialog
    // is in both dialogs and dialogOrder or in neither, and is deleted by the
    // application after the step in which it was closed.
    virtual Dialog* MakeDialog(int32_t id, bool modal, const std::string& dialogTitle, const std::string& body,
                               const std::string& footer, int32_t buttonMode);
    virtual Dialog* OpenDialog(int32_t id, bool modal, const std::string& dialogTitle, const std::string& body,
                               const std::string& footer, int32_t buttonMode);
    // A dialog of width 0 gets half the game width, the height it asks for at that
    // width, and is centred horizontally at a fifth of the game height.
    virtual void ShowDialogWithId(int32_t id, Dialog* dialog);
    virtual void ShowDialog(Dialog* dialog);
    Dialog* FindDialog(int32_t id) override;
    // False for an id no dialog has.
    virtual bool CloseDialogEx(int32_t id, bool removeFromTree, bool deleteDialog);
    bool CloseDialog(int32_t id) override;
    virtual bool CloseDialogObject(Dialog* dialog);
    virtual int32_t DialogCount();
    // Button 1000 of a dialog reaches OnButtonDown / OnButtonClick as dialog id + 2000,
    // button 1001 as dialog id + 3000.
    void OnDialogButtonDown(int dialogId, int buttonId) override;
    void OnDialogButtonClick(int dialogId, int buttonId) override;

    // ---- Message boxes and the error log ----
    // In full screen the display shows the system's surface while a box is up.
    virtual void PrepareSystemBox();
    // Afterwards no key or button counts as held and the scheduler does not catch up
    // the time the box was open.
    virtual void FinishSystemBox();
    // In screensaver mode nothing pops up: the text goes to the error log instead.
    virtual int32_t ShowMessageBox(const std::string& text, const std::string& caption, UINT style);
    virtual int32_t ShowMessageBoxW(const std::wstring& text, const std::wstring& caption, UINT style);
    virtual void ShowErrorW(const std::wstring& text);
    // One line of "ScrError.txt" in the working folder; the first line of a run
    // empties the file.
    virtual void LogErrorText(const std::string& text);

    // ---- Localisable texts ----
    // The stored text of the id (made narrow), or the fallback.
    std::string LookupText(const std::string& id, const std::string& fallback);
    void StoreText(const std::string& id, const std::wstring& text);
    // The texts every application starts with.
    static std::map<std::string, std::wstring> DefaultTexts();

    // ---- Browser ----
    // Only http:// and https:// addresses are opened (scheme case-insensitive); any
    // other target is refused as a failed open.
    virtual bool OpenInBrowser(const std::string& url, bool stopAfter);

    // ---- Resource manifest ----
    // Reads the manifest; a failure shows the resource manager's error and ends the
    // program.
    void ReadResourceManifest(const std::string& path);
    void ReportResourceError(bool exitAfter);

    // ---- Display ----
    int32_t ResetDisplay();
    void SetUse3D(bool on, bool reinitialise);
    // At exit: whether to keep a 3D choice changed during the run, and whether to keep
    // 3D after a scene could not be begun.
    void AskAboutHardwareAcceleration();
    bool Supports3D() const;
    bool Recommends3D() const;

    // ---- Demo files ----
    bool LoadDemoFile(std::string& error);
    void SaveDemoFile();
    void DemoWriteTimeDelta();
    bool DemoReadNextEvent();
    void PlayDemoEvents();
    void SyncBufferWithDemo(Buffer& buffer);
    void SyncStringWithDemo(std::string& text);
    void SyncBoolWithDemo(bool& flag);
    // While playing: true when the next event is due now and is the long event of the
    // command (its header is read, its payload not; the caller consumes it by setting
    // demoNeedHeader). False once demo reads have ended or the stream is at its end.
    bool DemoLongEventDue(int command);
    void RecordDisplayState();
    // Writers of the queued-input events (recording only).
    void RecordMouseEvent(int x, int y, int button, bool pressed);
    void RecordLongEvent(int command);
    // The kind part of an event header, after DemoWriteTimeDelta.
    void DemoPutLongHeader(int command);
    void DemoPutShortHeader(int subKind);

    // ---- Images ----
    void RegisterImage(MemoryImage* image) override;
    void UnregisterImage(MemoryImage* image) override;
    void ReleaseImageDisplayData(MemoryImage* image) override;
    bool Uses3D() const override;
    // Marks the shared-image table for a sweep after the next update (a shared image
    // lost its last handle). Safe from any thread.
    void MarkSharedImagesReleasable() override { sharedImagesReleasable = true; }
    void FreeUnusedSharedImages();
    // A new display image holding the rectangle of the image (or all of it), with the
    // image's cel layout and animation.
    MemoryImage* CloneImageRect(const Rect& rect, Image* image);
    MemoryImage* CloneImage(Image* image);
    // An empty image of the display (a plain memory image while there is no display).
    MemoryImage* MakeDisplayImage();
    // The lock that guards liveImages and sharedImages (the display's critical section).
    std::recursive_mutex& ImageLock() override { return imageLock; }
    // The pixel format of the display, or null while there is no display.
    const NativeDisplay* DisplayFormat() const override { return displayFormat; }

    // ---- What the display, the fonts and the widgets ask of their host ----
    DisplayRequest RequestedDisplay() const override;
    bool SystemBoxShown() const override { return systemBoxShown; }
    void SetGameRect(const Rect& rect) override { gameRect = rect; }
    // What the 3D renderer and its capability test ask of the application.
    std::string RegistryKeyPath() const override;
    void WriteRegistryText(const std::string& name, const std::string& value) override;
    bool WindowMinimised() const override { return windowMinimised; }
    bool PlayingDemo() const override;
    void DemoSyncText(std::string& text) override { SyncStringWithDemo(text); }
    void DemoSyncFlag(bool& flag) override { SyncBoolWithDemo(flag); }
    bool ReadBackImageBits(MemoryImage* image) override;
    HWND MainWindow() const override { return mainWindow; }

    // ---- Seams for parts that arrive later ----
    // The widget tree the application drives; not owned. The widget manager's adapter
    // or a test tree is installed here.
    void SetWidgetTree(AppWidgetTree* tree) { widgetTree = tree; }
    AppWidgetTree* GetWidgetTree() const { return widgetTree; }

    // ---- What the widgets alone ask of their host ----
    int32_t AreaWidth() const override { return width; }
    int32_t AreaHeight() const override { return height; }
    bool TabletMode() const override { return tabletMode; }
    Font* MakeToolkitFont(int pointSize, int charset) override;
    DialogListener* DefaultDialogListener() override { return this; }
    WidgetManager* GetWidgetManager() override { return widgetManager.get(); }

    // ---- Fields (public, as the parts of the framework read them directly) ----
    uint32_t randomSeed = 0;
    std::string captionPrefix;
    std::string companyName;
    std::string productName = "Product";
    std::string title = "LumoApp";
    // The program's icon, which every main window the screen modes make shows (given as
    // its big icon; the window class is shared by every application object of a process,
    // so its icon cannot be this one's). The program sets it before Init; the
    // application owns it from then on and destroys it after the windows.
    HICON programIcon = nullptr;
    std::string registryKey;
    std::string programFolder;
    int32_t preferredX = -1;
    int32_t preferredY = -1;
    int32_t width = 640;
    int32_t height = 480;
    int32_t bitDepth = 16;
    double musicLevel = 0.85;
    double soundLevel = 0.85;
    double savedMusicLevel = 0;
    double savedSoundLevel = 0;
    bool commandLineRead = false;
    HANDLE instanceMutex = nullptr;
    bool instanceLockHeld = false;  // no other instance of the program runs
    bool singleInstance = true;
    uint32_t notifyMessage = 0;
    uint8_t saturationTable[512] = {};
    std::unique_ptr<WidgetManager> widgetManager;
    std::map<int32_t, Dialog*> dialogs;
    std::list<Dialog*> dialogOrder;
    uint32_t mainThreadId = 0;
    std::atomic<bool> crashed{false};
    std::atomic<bool> shuttingDown{false};
    std::atomic<bool> leaveLoops{false};
    bool windowed = true;
    bool windowedNow = true;
    bool forcedFullScreen = false;
    bool fullScreenFailed = false;
    bool initialised = false;
    uint32_t loadTime = 0;
    // What the crash report's application block showed when last noted.
    struct CrashBlockNote {
        bool noted = false;
        uint32_t at = 0;
        uint32_t seconds = 0;
        bool windowed = false;
    } crashBlockNote;
    HWND mainWindow = nullptr;
    HWND hiddenWindow = nullptr;
    bool screenSaverMode = false;
    std::list<QueuedMessage> messageQueue;
    bool systemBoxShown = false;
    bool allowFlip = true;
    bool tabletMode = false;
    std::unique_ptr<DDInterface> display;
    const NativeDisplay* displayFormat = nullptr;
    bool alphaDisabled = false;
    std::unique_ptr<MusicInterface> musicInterface;
    bool settingsLoaded = false;
    std::string productVersion;
    Image* cursorImages[13] = {};
    bool urlOpenPending = false;
    bool stopAfterUrlOpen = false;
    std::string pendingUrl;
    uint32_t urlOpenTime = 0;
    uint32_t lastTimerTick = 0;
    uint32_t timerResumeTime = 0;
    int32_t muteCount = 0;
    int32_t autoMuteCount = 0;
    bool muteWhenMinimised = true;
    std::set<MemoryImage*> liveImages;
    std::map<SharedImageKey, CountedImage*> sharedImages;
    std::atomic<bool> sharedImagesReleasable{false};
    uint32_t lastInputTime = 0;
    int32_t cursorKind = 0;
    std::unique_ptr<DSoundManager> soundManager;
    HCURSOR handCursor = nullptr;
    HCURSOR dragCursor = nullptr;
    std::list<std::pair<int32_t, Widget*>> deleteQueue;
    bool mouseInWindow = false;
    bool inMainLoop = false;
    bool active = true;
    bool minimised = false;
    bool windowMinimised = false;
    bool windowDisabled = false;
    bool activeState = true;
    bool showOverlays = false;
    int32_t overlayMode = 0;
    std::atomic<bool> deferredStop{false};
    std::atomic<bool> cursorThreadRunning{false};
    bool customCursors = false;
    bool windowClosed = false;
    bool debugKeys = false;
    bool ctrlDown = false;
    bool altDown = false;
    int32_t refreshRate = 100;
    bool waitForVSync = false;
    bool use3DChanged = false;
    bool auto3D = false;
    bool use3DChosen = false;
    int32_t minVideoMemory = 6;
    int32_t recVideoMemory = 14;
    bool widenToAspect = false;
    Rect gameRect;
    bool windowAspectOn = false;
    int32_t windowAspectNumerator = 4;
    int32_t windowAspectDenominator = 3;
    std::map<std::string, std::wstring> texts = DefaultTexts();
    std::unique_ptr<ResourceManager> resourceManager;
    // The demo recorder and player, the scheduler of the main loop and the loading
    // thread keep their state together.
    DemoRecorder demo;
    Scheduler scheduler;
    LoadingState loading;

    // Demo event commands.
    static constexpr int kDemoMouseAbsolute = 0;
    static constexpr int kDemoActivate = 1;
    static constexpr int kDemoMinimise = 2;
    static constexpr int kDemoKeyDown = 3;
    static constexpr int kDemoKeyUp = 4;
    static constexpr int kDemoChar = 5;
    static constexpr int kDemoClose = 6;
    static constexpr int kDemoMouseEnter = 7;
    static constexpr int kDemoMouseLeave = 8;
    static constexpr int kDemoLoadingDone = 9;
    static constexpr int kDemoRegistryRead = 11;
    static constexpr int kDemoRegistryWrite = 12;
    static constexpr int kDemoHttpResult = 17;
    static constexpr int kDemoSyncBuffer = 18;
    static constexpr int kDemoMouseWheel = 21;
    static constexpr int kDemoDisplayState = 23;
    static constexpr int kDemoFiller = 31;
    static constexpr uint32_t kDemoMagic = 0x42BEEF78u;

    // True for a demo path that gets the data folder in front: shorter than two
    // characters, or neither a drive ("c:") nor a rooted path after one ("x:\").
    static bool IsRelativeDemoPath(const std::string& path);

protected:
    // A message box of the system with no owner (or, in screensaver mode, a line of
    // the error log).
    void ShowSystemMessage(const std::string& text, const std::string& caption);
    // The frame of every box the main window owns: in screensaver mode only the log
    // line (logText) and the answer 1; otherwise show() between PrepareSystemBox and
    // FinishSystemBox, and its answer.
    int32_t InSystemBox(const std::string& logText, const std::function<int32_t()>& show);
    void ChangeWorkingFolder(const std::string& folder);
    // A dialog handed to DeleteWidgetLater without being closed leaves the dialog table
    // (and the tree and its modal layer) first, so the table never holds a deleted one.
    void ForgetDeletedDialog(Widget* widget);
    // Takes every dialog out of the tree and deletes it (shut-down).
    void DestroyDialogs();
    // A demo being played turned out to be damaged or cut short: playback ends with a
    // message instead of reading past what the file holds.
    void EndPlaybackOnBadDemo();
    // Synchronised reads (registry, texts) stop consuming demo events once the window
    // was closed or the application is stopping; the recorder wrote none then either.
    bool DemoReadsEnded() const { return windowClosed || shuttingDown; }
    // Reads the header of the next synchronised event; false (playback ended) when the
    // stream holds no event of that command.
    bool DemoExpectEvent(int command);
    bool DemoStreamAtEnd() const;
    void RecordQueuedMessage(const QueuedMessage& msg);
    void HandleFrameTimer(HWND window);
    // The screensaver filter sees every message first; true when it consumed one.
    bool ScreenSaverFilter(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // A character typed while a demo plays: the playback keys (speed, pause, single
    // steps, fast-forward to points before the end, the sound).
    void OnPlaybackKey(int c);
    void QueueMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // The scheduler's wait while no update may run: `step` milliseconds when sleeping
    // is allowed (true), else false at once.
    bool WaitOneStep(double step, bool maySleep);
    void DispatchQueuedMessage(const QueuedMessage& msg);
    void ReplayLongEvent(int command);
    void CursorThreadLoop();
    // The cursor thread's step: the client position (x, y) goes to the display's
    // software cursor.
    void PlaceSoftwareCursor(int x, int y);
    // The display's screen image becomes the widget manager's drawing destination and
    // the whole tree is drawn again.
    void HandScreenImageToWidgets();
    // The message of a display that cannot be set up, then the end of the process.
    [[noreturn]] void FailDisplay(int32_t result);

    AppWidgetTree* widgetTree = nullptr;
    std::unique_ptr<AppWidgetTree> managerTree;  // the widget manager's, made by the constructor
    std::recursive_mutex imageLock;
    std::thread cursorThread;
    HMODULE versionModule = nullptr;
    HMODULE ddrawModule = nullptr;
    HMODULE dsoundModule = nullptr;
    HMODULE user32Module = nullptr;
    BOOL (*getLastInputInfo)(LASTINPUTINFO*) = nullptr;
    // The overlays' images, fonts and frame count (made on first use).
    DebugOverlays overlays;
    // The overlays are drawn into their images before the tree and onto the screen
    // image after it.
    void PrepareOverlays();
    void PlaceOverlays();
    bool displayLost = false;
    ScreenSaverWatch screenSaver;
    // The mouse position the cursor thread saw last, in client coordinates.
    std::atomic<int32_t> cursorX{0};
    std::atomic<int32_t> cursorY{0};
    uint32_t lastRepaintRetry = 0;
    uint32_t mainLoopStart = 0;
    std::string dataFolder;
    // The error log was written in this run (later lines are appended).
    bool errorLogStarted = false;
};

// The one application object, from the end of its constructor until its destructor.
extern LumoAppBase* gLumoApp;

}  // namespace Lumo
