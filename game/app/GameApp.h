#pragma once
// The game application: the framework's application object plus what the game owns:
// the screen slots and the fade, the resource catalogue and the two image banks. It
// orders the whole start-up (initialisation, the loading thread, the step after
// loading) and shut-down of the game.
#include <atomic>
#include <string>

#include "app/LumoAppBase.h"
#include "core/Rect.h"
#include "game/app/Screens.h"

namespace Lumo {

class ButtonWidget;
class CEngineImageBase;
class CEngineResource;
class CFade;
class Font;
class MemoryImage;
class Widget;

class GameApp : public LumoAppBase {
public:
    // Reads the catalogue "data/birds.ddm" from the working folder.
    GameApp();
    ~GameApp() override;

    int32_t Init() override;
    void RunLoading() override;
    void OnLoadingFinished() override;
    void OnFocusGained() override;
    void OnFocusLost() override;
    void RefreshWindow();
    void SetCursorImage(int n);

    // Screens: a fade to `to`, removing `from` (-1 keeps the current screen under the
    // new one); the switch itself, which the fade calls when the screen is black.
    void FadeToScreen(int to, int from, int param);
    void SwitchScreen(int to, int from, int param);
    void DestroyScreens();

    // Layout lookups with an explicit bank, for widgets that are no screens.
    MemoryImage* LayoutImage(const char* name, CEngineImageBase* bank);
    void LayoutRect(Rect& out, const char* name, CEngineImageBase* bank);
    const char* LookupText(const char* id);
    const char* LayoutRectText(const char* name, Rect& out, CEngineImageBase* bank);
    void LayoutButton(ButtonWidget* button, Rect& rect, const char* name, Font* font, const char* textId,
                      CEngineImageBase* bank);

    // Before the program goes, the player's files (profile.dat, the score tables) are
    // written; when a write fails the player is told in the game's own dialog, whose
    // answer ends the program. A second stop, or one without the game running, ends it
    // at once.
    void StopApp() override;

    // True when the start failed (a message has been shown): the program then exits
    // with a failure status, also after a stop deferred from the loading thread.
    bool StartFailed() const { return startFailed; }

    CFade* fade = nullptr;
    Widget* screens[kScreenSlots] = {};
    CEngineImageBase* commonBank = nullptr;
    CEngineImageBase* onDemandBank = nullptr;
    CEngineResource* catalogue = nullptr;

protected:
    // Every step of the loading progress goes through here (the loading screen reads
    // gLoadingProgress; tests watch the steps).
    virtual void SetLoadingProgress(float value);
    // Where the score library writes its files: beside its own module.
    virtual std::string ScoreFilesFolder() const;
    // Called from the loading thread: the stop happens on the main thread.
    void FailLoading();
    // The icon the data set draws, set as the window's big icon.
    void ApplyProgramIcon();

    // The display's actual mode goes into the current profile, when there is one.
    void TakeDisplayModeIntoProfile();
    // The switch's second half: makes screen `to` (when it is not there) and shows it.
    void SwitchToScreen(int to, int param);

    std::atomic<bool> startFailed{false};
    bool scoreLibraryStarted = false;
    bool exitWritesTried = false;
};

// The one game application, set at the start of GameApp::Init.
extern GameApp* gGameApp;
// Read by the loading screen while the loading thread writes it.
extern std::atomic<float> gLoadingProgress;
// The stage's two pre-drawn 800 x 600 track images.
extern MemoryImage* gStageImages[2];

}  // namespace Lumo
