#include "game/app/GameApp.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "app/ResourceManager.h"
#include "audio/MusicInterface.h"
#include "core/Debug.h"
#include "core/Paths.h"
#include "display/DDInterface.h"
#include "game/app/BaseMenu.h"
#include "game/core/EngineResource.h"
#include "game/app/Fade.h"
#include "game/app/GameBindings.h"
#include "game/app/MenuScenery.h"
#include "game/core/GameSettings.h"
#include "game/core/GameUtilities.h"
#include "game/core/IniFile.h"
#include "game/core/LeftoverTemporaries.h"
#include "game/core/ImageBank.h"
#include "game/core/Profiles.h"
#include "game/effects/Effect.h"
#include "game/effects/ParticleSystem.h"
#include "game/effects/ParticleTypes.h"
#include "game/app/StageImages.h"
#include "graphics/MemoryImage.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/modules.h"
#include "platform/threads.h"
#include "platform/time.h"
#include "platform/window.h"
#include "ranklet/Exports.h"
#include "resources/ImageLib.h"
#include "widgets/WidgetManager.h"

namespace Lumo {

GameApp* gGameApp = nullptr;
std::atomic<float> gLoadingProgress{0.0f};
MemoryImage* gStageImages[2] = {};

namespace {

constexpr const char* kCataloguePath = "data/birds.ddm";
// The icon group the program shows, drawn by the data set.
constexpr const char* kIconPath = "data/icon116";

// The program's folder is the program's: the players' files the game writes beside
// itself by their usual names (profiles, scores, level records) go to the player's
// data folder, where the saved games are, so that a new build of the data set or a
// read-only installation loses nothing and refuses nothing.
void KeepProgramFolder(const std::string& programFolder)
{
    const std::string folder = programFolder.empty() ? std::string(".") : programFolder;
    const std::string user = GetDataFolder();
    if (user.empty())
        return;
    if (PlatformKeepProgramFolder(folder.c_str(), user.c_str()))
        DebugPrintf("the program's folder is kept; the player's files are in %s\n", user.c_str());
    else
        DebugPrintf("the player's folder %s cannot be used (error %lu): files are written beside the program\n",
                    user.c_str(), static_cast<unsigned long>(GetLastError()));
}

// Music that cannot be read leaves the game without that song; the log says which.
void AddSongOrSay(MusicInterface& music, int id, const char* file)
{
    if (!music.AddSong(id, file))
        DebugPrintf("music %s cannot be read (missing or damaged): the game goes on without it\n", file);
}

// The files the start reads whole; empty when all are, else the first that is missing
// or damaged.
std::string FirstDamagedStartFile(const CEngineResource& catalogue)
{
    std::string file;
    if (!catalogue.TextTableRead(file))
        return file;
    for (const char* section : {"game_l", "game", "game_sec"})
        if (!catalogue.SectionIsWhole(section, file))
            return file;
    if (!MapFileReadable(file))
        return file;
    return {};
}

}  // namespace

GameApp::GameApp()
{
    catalogue = new CEngineResource(kCataloguePath);
    commonBank = new CEngineImageBase(catalogue, this);
    onDemandBank = new CEngineImageBase(catalogue, this);
    // The display's capability test decides on 3D when the window is first made.
    auto3D = true;
    width = catalogue->Width();
    height = catalogue->Height();
    productName = catalogue->Title1();
    productVersion = catalogue->Title2();
    title = std::string(catalogue->Title1()) + " - " + catalogue->Title2();
    registryKey = std::string(catalogue->RegistryPrefix()) + catalogue->Title1();
}

GameApp::~GameApp()
{
    DestroyScreens();
    DestroyMenuScenery();
    if (fade) {
        if (widgetManager)
            widgetManager->RemoveChild(fade);
        delete fade;
        fade = nullptr;
    }
    TakeDisplayModeIntoProfile();
    delete gParticleSystem;
    gParticleSystem = nullptr;
    FreeParticleTypes();
    if (commonBank)
        commonBank->UnloadAll();
    if (onDemandBank)
        onDemandBank->UnloadAll();
    delete commonBank;
    delete onDemandBank;
    delete catalogue;
    commonBank = onDemandBank = nullptr;
    catalogue = nullptr;
    gStageImageRefs = StageImages{};
    // Written already when the exit went through StopApp (and told there on failure).
    if (scoreLibraryStarted)
        RZHScoreFInit();
    if (exitWritesTried) {
        gProfiles.records.clear();
        gProfiles.current = nullptr;
        gProfiles.header.count = 0;
    } else {
        SaveAndClearProfiles();
    }
    IniFreeCache();
    if (resourceManager)
        resourceManager->FreeGroup("");
    // The fonts went with their groups: no global may keep pointing at one.
    UnbindGameFonts();
    for (MemoryImage*& image : gStageImages) {
        delete image;
        image = nullptr;
    }
    gStageTable = StageTable{};
    if (gGameApp == this)
        gGameApp = nullptr;
}

void GameApp::TakeDisplayModeIntoProfile()
{
    if (!gProfiles.records.empty() && gProfiles.current && (display != nullptr) &&
        static_cast<bool>(gOptionFullScreen) == windowedNow) {
        gOptionFullScreen = windowedNow ? 0 : 1;
        gProfiles.current->fullScreen = gOptionFullScreen;
    }
}

void GameApp::StopApp()
{
    // Only the running game on its own thread can show a dialog and wait for it; a stop
    // from elsewhere, a failed start or a second stop ends at once (the files are then
    // written by the destructor).
    const bool running = !shuttingDown && !startFailed && !deferredStop && loading.loadingHandled && fade != nullptr &&
                         (mainThreadId == 0 || GetCurrentThreadId() == mainThreadId);
    if (exitWritesTried || !running) {
        LumoAppBase::StopApp();
        return;
    }
    exitWritesTried = true;
    TakeDisplayModeIntoProfile();
    const bool profilesWritten = SaveProfiles();
    // The score library writes its tables as it stops; it is stopped once.
    const bool scoresWritten = !scoreLibraryStarted || RZHScoreFInit();
    scoreLibraryStarted = false;
    if (profilesWritten && scoresWritten) {
        LumoAppBase::StopApp();
        return;
    }
    DebugPrintf("exit: %s%s could not be written\n", profilesWritten ? "" : "profile.dat ",
                scoresWritten ? "" : "the score tables ");
    if (!TellExitWriteFailure(this, !profilesWritten, !scoresWritten))
        LumoAppBase::StopApp();
}

void GameApp::SetLoadingProgress(float value) { gLoadingProgress = value; }

void GameApp::FailLoading()
{
    startFailed = true;
    deferredStop = true;
}

void GameApp::ApplyProgramIcon()
{
    std::unique_ptr<ImageLib::Image> picture(ImageLib::DecodeImageFile(kIconPath, true, 0xFFFFFF));
    if (!picture || picture->GetWidth() <= 0 || picture->GetWidth() > 256 || picture->GetHeight() <= 0 ||
        picture->GetHeight() > 256)
        return;
    const int w = picture->GetWidth();
    const int h = picture->GetHeight();
    const int maskStride = (w + 15) / 16 * 2;
    std::vector<BYTE> colours(static_cast<size_t>(w * h * 4));
    std::vector<BYTE> mask(static_cast<size_t>(maskStride * h), 0);
    const uint32_t* pixels = picture->GetPixels();
    for (int i = 0; i < w * h; ++i)
        std::memcpy(&colours[static_cast<size_t>(i) * 4], &pixels[i], 4);
    if (HICON icon = CreateIcon(nullptr, w, h, 1, 32, mask.data(), colours.data()))
        SetWindowIcon(icon);
}

std::string GameApp::ScoreFilesFolder() const
{
    char file[4096];
    const DWORD length = PlatformModuleFileOfAddress(reinterpret_cast<const void*>(&RZHScoreInit), file, sizeof file);
    const std::string path(file, length);
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

int32_t GameApp::Init()
{
    // A catalogue that is missing or damaged gives no window to show anything in.
    if (!catalogue->IsLoaded() || catalogue->Width() <= 0 || catalogue->Height() <= 0) {
        startFailed = true;
        ShowError(std::string("The game's data could not be read: \"") + kCataloguePath + "\" is missing or damaged.");
        return 0;
    }
    if (const std::string damaged = FirstDamagedStartFile(*catalogue); !damaged.empty()) {
        startFailed = true;
        ShowError("The game's data could not be read: \"" + damaged + "\" is missing or damaged.");
        return 0;
    }
    if (!LumoAppBase::Init())
        return 0;
    gGameApp = this;
    KeepProgramFolder(programFolder);
    ApplyProgramIcon();

    if (instanceLockHeld) {
        // Where the writers put their files now (the player's folder, when the program's
        // folder is kept) and where earlier runs may have left theirs beside the program.
        const std::string user = GetDataFolder();
        RemoveLeftoverTemporaries(WriterFolders{user, user + "save", user});
        RemoveLeftoverTemporaries(WriterFolders{"", user + "save", ScoreFilesFolder()});
    }

    gGameMode = 1;
    gOptionAcceleration = 1;
    if (LoadProfiles("profile.dat") && gProfiles.current) {
        gOptionCustomCursors = gProfiles.current->customCursors;
        gOptionFullScreen = gProfiles.current->fullScreen;
        SetMusicLevel(gProfiles.current->musicVolume);
        SetSoundLevel(gProfiles.current->soundVolume);
    } else {
        gOptionFullScreen = 1;
        gOptionCustomCursors = 1;
        SetMusicLevel(0.5);
        SetSoundLevel(0.7);
    }
    SetScreenModeEx(!gOptionFullScreen, gOptionAcceleration != 0, false);
    MakeDirectoryPath(GetDataFolder() + "save");
    SetCustomCursorsEnabled(gOptionCustomCursors != 0);
    SetGameRandomSeed(timeGetTime());

    ReadResourceManifest("data/data.xml");
    if (!resourceManager->LoadWholeGroup("Loading") || !BindGameFonts(resourceManager.get())) {
        startFailed = true;
        deferredStop = true;
        ReportResourceError(true);
        return 0;
    }
    // The score library's tables: ten entries each, one table per game mode.
    RZHScoreInit(10, 2, "EMPTY");
    scoreLibraryStarted = true;

    fade = new CFade(this);
    fade->Resize(0, 0, width, height);
    widgetManager->AddChild(fade);
    fade->state = CFade::kFadingIn;
    fade->from = -1;
    fade->to = kScreenLoading;
    gFadeAlpha = 255;
    if (screens[kScreenLoading] == nullptr) {
        DebugPrintf("switch to screen %d (%s)\n", kScreenLoading, ScreenSection(kScreenLoading));
        ScreenMaker maker = FindScreenMaker(kScreenLoading);
        Widget* loading = maker ? maker(0) : new CPlainScreen(ScreenSection(kScreenLoading));
        screens[kScreenLoading] = loading;
        loading->Resize(0, 0, width, height);
        widgetManager->AddChild(loading);
        widgetManager->MoveToFront(fade);
    }
    if (musicInterface) {
        AddSongOrSay(*musicInterface, 0, "data/sound/menu.ogg");
        musicInterface->FadeSongIn(0, 0, 0.02, false);
    }
    return 1;
}

void GameApp::RunLoading()
{
    SetLoadingProgress(0.5f);
    for (MemoryImage*& image : gStageImages) {
        image = MakeDisplayImage();
        image->Create(800, 600);
        image->ConvertToPalette();
    }

    std::string error;
    if (!ReadGameSettings(gGameSettings, gStageTable, error)) {
        ShowError(error);
        FailLoading();
        return;
    }

    resourceManager->BeginGroupLoad("Game");
    while (resourceManager->LoadNextInGroup()) {
        ++loading.loadingTasksDone;
        if (shuttingDown)
            return;
        if (Widget* slot = screens[kScreenLoading])
            slot->Invalidate();
    }
    if (resourceManager->Failed() || !BindGameSounds(resourceManager.get())) {
        ReportResourceError(false);
        FailLoading();
        return;
    }
    onDemandBank->LoadDescriptors("game_sec");
    if (!commonBank->LoadSection("game")) {
        FailLoading();  // the bank has shown its own boxes
        return;
    }
    InitTrigTables();
    TakeStageImages(*commonBank, [this] { SetLoadingProgress(0.8f); });
    delete gParticleSystem;
    gParticleSystem = new cParticleSystem(2500, 120);
    CreateParticleTypes(*commonBank);
    SetLoadingProgress(0.93f);
    if (musicInterface) {
        AddSongOrSay(*musicInterface, 7, "data/sound/music.mo3");
        char name[40];
        for (int i = 1; i <= 6; ++i) {
            std::snprintf(name, sizeof name, "data/sound/music%d.ogg", i);
            AddSongOrSay(*musicInterface, i, name);
        }
    }
}

void GameApp::OnLoadingFinished()
{
    if (deferredStop || shuttingDown)
        return;
    // Without the file the game goes on without a skull.
    gSkullEffect.Load("data/effect/for_scull.eff");
    SetCursorImage(3);
    CreateMenuScenery(commonBank);
    SetLoadingProgress(1.0f);
    DebugPrintf("loading finished\n");
}

// The running stage or, without one, the running bonus level pauses while the window
// is without the focus.
static void SetPlayFocusPause(Widget* const (&screens)[kScreenSlots], bool on)
{
    for (int slot : {kScreenStage, kScreenBonus})
        if (auto* screen = dynamic_cast<CBaseMenu*>(screens[slot])) {
            screen->SetFocusPause(on);
            return;
        }
}

void GameApp::OnFocusGained() { SetPlayFocusPause(screens, false); }
void GameApp::OnFocusLost() { SetPlayFocusPause(screens, true); }

void GameApp::RefreshWindow()
{
    if (!gOptionFullScreen || mainWindow == nullptr)
        return;
    ShowWindow(mainWindow, SW_MINIMIZE);
    ShowWindow(mainWindow, SW_SHOWNORMAL);
    ApplyProgramIcon();
}

void GameApp::SetCursorImage(int n)
{
    if (n < 0 || n > 12)
        return;
    MemoryImage* image = gStageImageRefs.cursor[n];
    for (int kind = 0; kind < 4; ++kind)
        cursorImages[kind] = image;
    if (display && image)
        display->SetCursorImage(image);
}

void GameApp::FadeToScreen(int to, int from, int param)
{
    if (!fade)
        return;
    fade->from = from;
    fade->to = to;
    fade->param = param;
    if (widgetManager)
        widgetManager->MoveToFront(fade);
    fade->state = CFade::kFadingOut;
}

void GameApp::SwitchScreen(int to, int from, int param)
{
    if (to == kScreenQuit) {
        // The exit's writes come first, with the screen the player left still there: a
        // failure is told over it as the fade brings it back, not over a black window.
        StopApp();
        return;
    }
    const bool levelLeft = (from == kScreenStage || from == kScreenBonus) && screens[from];
    if (from >= 0 && from < kScreenSlots && screens[from]) {
        widgetManager->RemoveChild(screens[from]);
        delete screens[from];
        screens[from] = nullptr;
    }
    // The level's pictures went with it; what it drew of the pictures that stay (the
    // birds, the guns, the effects) keeps caches no menu reads, built again when a
    // level draws them.
    if (levelLeft)
        DropDrawingCachesOfAllImages();
    SwitchToScreen(to, param);
    // Leaving a level, or entering one (the screen it was started from is gone, and the
    // level's loading has freed its file buffers and decoded pictures), leaves much of
    // the heap free: it goes back to the system rather than staying with the process.
    if (levelLeft || ((to == kScreenStage || to == kScreenBonus || to == kScreenNewGame) && from >= 0))
        HeapCompact(GetProcessHeap(), 0);
}

void GameApp::SwitchToScreen(int to, int param)
{
    if (to < 0)
        return;
    if (to == 0 || to >= kScreenSlots) {
        DebugPrintf("SwitchScreen: no screen %d\n", to);
        return;
    }
    if (screens[to] && to != kScreenStage && to != kScreenBonus)
        return;
    DebugPrintf("switch to screen %d (%s)\n", to, ScreenSection(to));
    switch (to) {
    case kScreenStage:
    case kScreenBonus:
        if (!screens[to]) {
            DebugPrintf("SwitchScreen: screen %d must be made before the switch\n", to);
            return;
        }
        break;
    case kScreenNewGame: {
        if (musicInterface)
            musicInterface->FadeSongOut(0, true, 0.1);
        NewGameStarter starter = FindNewGameStarter();
        Widget* stage = starter ? starter() : nullptr;
        if (!stage) {
            // A level that does not load: the main menu rather than an empty screen.
            DebugPrintf("SwitchScreen: the new game's level did not load\n");
            // The fade that asked for the new game fades in the menu and hands it the keys.
            if (fade && fade->to == kScreenNewGame)
                fade->to = kScreenMainMenu;
            SwitchToScreen(kScreenMainMenu, 0);
            return;
        }
        delete screens[kScreenStage];
        screens[kScreenStage] = stage;
        to = kScreenStage;
        // The fade that asked for the new game fades in the stage and hands it the keys.
        if (fade && fade->to == kScreenNewGame)
            fade->to = kScreenStage;
        break;
    }
    default: {
        ScreenMaker maker = FindScreenMaker(to);
        if (!maker) {
            DebugPrintf("SwitchScreen: screen %d is not available\n", to);
            return;
        }
        screens[to] = maker(param);
        break;
    }
    }
    screens[to]->Resize(0, 0, width, height);
    widgetManager->AddChild(screens[to]);
    if (fade)
        widgetManager->MoveToFront(fade);
}

void GameApp::DestroyScreens()
{
    for (Widget*& screen : screens)
        if (screen) {
            if (widgetManager)
                widgetManager->RemoveChild(screen);
            delete screen;
            screen = nullptr;
        }
}

MemoryImage* GameApp::LayoutImage(const char* name, CEngineImageBase* bank)
{
    return bank ? bank->FindImage(name) : nullptr;
}

void GameApp::LayoutRect(Rect& out, const char* name, CEngineImageBase* bank)
{
    if (bank)
        bank->GetRect(out, name);
}

const char* GameApp::LookupText(const char* id) { return catalogue ? catalogue->GetText(id) : nullptr; }

const char* GameApp::LayoutRectText(const char* name, Rect& out, CEngineImageBase* bank)
{
    LayoutRect(out, name, bank);
    return LookupText(name);
}

void GameApp::LayoutButton(ButtonWidget* button, Rect& rect, const char* name, Font* font, const char* textId,
                           CEngineImageBase* bank)
{
    LayoutButtonFrom(bank, this, button, rect, name, font, textId);
}

}  // namespace Lumo
