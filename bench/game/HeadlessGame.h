#pragma once
// What the game's benchmarks share: the folder of this program (the data set is
// written beside it), the process's resident memory, and the real game application
// started headless and silent.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

#include "audio/MusicInterface.h"
#include "game/app/Fade.h"
#include "game/app/GameApp.h"

namespace Lumo::Bench {

inline std::filesystem::path ProgramFolder()
{
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
}

// Resident memory of the process in megabytes.
inline double ResidentMegabytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The game without a window, silent unless asked for its music (played then into the
// audio driver the environment names). Its arguments are the benchmark's, not the
// game's, and a game running elsewhere on the machine is no reason to hand over to it.
// It either stops once loading is done, or, given a step, runs that step after every
// update from then on.
class HeadlessGame : public GameApp {
public:
    explicit HeadlessGame(bool stopWhenLoaded, bool withMusic = false)
        : stopWhenLoaded_(stopWhenLoaded), withMusic_(withMusic)
    {
        commandLineRead = true;
        singleInstance = false;
    }
    MusicInterface* MakeMusicPlayer(HWND window) override
    {
        return withMusic_ ? GameApp::MakeMusicPlayer(window) : new MusicInterface();
    }
    bool OverrideChangeDir(const std::string&) override { return true; }
    void OnLoadingFinished() override
    {
        GameApp::OnLoadingFinished();
        loaded = true;
        if (stopWhenLoaded_)
            StopApp();
    }
    void RunUpdate() override
    {
        GameApp::RunUpdate();
        if (!loaded || !step)
            return;
        step();
        // A screen that never shows stops the run rather than hanging it.
        if (++updates > updateLimit)
            StopApp();
    }
    // The screen is up and no fade runs.
    bool Showing(int id) const { return screens[id] != nullptr && fade->state == CFade::kFinished; }

    bool loaded = false;
    int updates = 0;
    int updateLimit = 30000;
    std::function<void()> step;

private:
    bool stopWhenLoaded_;
    bool withMusic_;
};

}  // namespace Lumo::Bench
