// The frame a player gets: the real game application started headless (SDL's
// off-screen video, which carries GL for the 3D road) over the data set beside this
// program, with the menus' fixture profile, shown on the main menu, the map, level 1-1
// and the busiest shipped level (4-7: two paths, many chains), on the 3D road and the
// software road. Each row reports the processor time of the whole process per
// presented frame (process CPU time over presents, so that a loaded machine barely
// moves it) and the resident memory at the end; on a level it also times the memory
// image stage of that same level (the stage figure: a tick and a draw into an 800 x 600
// memory image, in process CPU time) and the summary prints the ratio of each figure to
// it. The 3D road runs over whatever GL the machine has, a software one included.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "audio/MusicInterface.h"
#include "core/Paths.h"
#include "game/app/Fade.h"
#include "game/app/GameApp.h"
#include "game/app/Screens.h"
#include "game/core/Profiles.h"
#include "game/help/HelpScreen.h"
#include "game/menus/MenuScreens.h"
#include "game/stage/Game.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/d3d.h"
#include "platform/testing.h"

namespace {

std::filesystem::path ProgramFolder()
{
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
}

double ResidentMegabytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double ProcessMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1.0e6;
}

class FrameApp : public Lumo::GameApp {
public:
    FrameApp()
    {
        commandLineRead = true;
        singleInstance = false;
    }
    Lumo::MusicInterface* MakeMusicPlayer(HWND) override { return new Lumo::MusicInterface(); }
    bool OverrideChangeDir(const std::string&) override { return true; }
    void OnLoadingFinished() override
    {
        GameApp::OnLoadingFinished();
        loaded = true;
    }
    void RunUpdate() override
    {
        GameApp::RunUpdate();
        if (loaded && step)
            step();
        // A screen that never shows stops the run rather than hanging it.
        if (++updates > 30000)
            StopApp();
    }
    bool Showing(int id) const { return screens[id] != nullptr && fade->state == Lumo::CFade::kFinished; }

    bool loaded = false;
    int updates = 0;
    std::function<void()> step;
};

struct Screen {
    const char* name;
    int chapter, level;  // from 0; chapter -1: a menu screen
    int id;
};

const Screen kScreens[] = {
    {"MainMenu", -1, 0, Lumo::kScreenMainMenu},
    {"Map", -1, 0, Lumo::kScreenMap},
    {"Level1-1", 0, 0, Lumo::kScreenStage},
    {"Level4-7", 3, 6, Lumo::kScreenStage},
};

struct Row {
    std::string name;
    double frameMs = 0, residentMB = 0, stageMs = 0;
    int presents = 0;
};
std::vector<Row> gRows;

void PrintSummary()
{
    if (gRows.empty())
        return;
    std::printf("\n%-28s %12s %9s %12s %14s %9s\n", "real frame", "cpu ms/frame", "frames", "resident MB",
                "stage ms/tick", "ratio");
    for (const Row& r : gRows) {
        if (r.stageMs > 0)
            std::printf("%-28s %12.2f %9d %12.1f %14.2f %9.2f\n", r.name.c_str(), r.frameMs, r.presents, r.residentMB,
                        r.stageMs, r.frameMs / r.stageMs);
        else
            std::printf("%-28s %12.2f %9d %12.1f %14s %9s\n", r.name.c_str(), r.frameMs, r.presents, r.residentMB,
                        "-", "-");
    }
}

// A working folder of links to the set, the fixture profile, and settings of its own.
bool EnterRunFolder(std::filesystem::path& folder)
{
    const std::filesystem::path set = ProgramFolder();
    if (!std::filesystem::exists(set / "data" / "game.ddi"))
        return false;
    std::string pattern = (std::filesystem::temp_directory_path() / "lumo-realframe-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        return false;
    folder = pattern;
    for (const char* name : {"game.ini", "Ranklet.ini", "Ranklet.ini.crc"})
        if (std::filesystem::exists(set / name))
            std::filesystem::create_symlink(set / name, folder / name);
    std::filesystem::create_symlink(set / "data", folder / "data");
    std::error_code ignored;
    std::filesystem::copy_file(LUMO_FIXTURE_PROFILE, folder / "profile.dat", ignored);
    std::filesystem::create_directories(folder / "config");
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder / "config").c_str(), 1);
    std::filesystem::current_path(folder);
    Lumo::SetDataFolder("");
    PlatformTestReloadRegistry();
    return true;
}

// One case in this process; an empty string, or why it has no figures.
std::string RunCase(Screen screen, bool threeD, Row& row)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LUMO_HEADLESS", "1", 0);
    setenv("LUMO_ALLOW_SOFTWARE_GL", "1", 1);
    PlatformTestDenyGL(threeD ? FALSE : TRUE);
    Lumo::RegisterNewGameStarter(Lumo::StartNewGame);
    Lumo::RegisterMenuScreens();
    Lumo::RegisterHelpScreen();
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::path folder;
    if (!EnterRunFolder(folder))
        return "the data set is not built beside this program";
    constexpr int kWarm = 100, kMeasured = 400, kStageTicks = 300;
    bool on3D = false, shown = false;
    {
        auto* app = new FrameApp();
        if (app->Init() == 0) {
            delete app;
            return "the game did not start";
        }
        int phase = 0, counted = 0, presentsBefore = 0;
        double cpuBefore = 0;
        app->step = [&] {
            switch (phase) {
            case 0:
                if (!app->Showing(Lumo::kScreenLoading))
                    return;
                if (screen.chapter >= 0) {
                    Lumo::gGameMode = 1;
                    if (!Lumo::gProfiles.current)
                        Lumo::CreateProfile("Bench");
                    Lumo::ProfileRecord& p = *Lumo::gProfiles.current;
                    Lumo::ProfileProgress(p, Lumo::kProgressChapter) = screen.chapter;
                    Lumo::ProfileProgress(p, Lumo::kProgressLevel) = screen.level;
                    Lumo::ProfileProgress(p, Lumo::kProgressHighestChapter) = screen.chapter;
                    Lumo::ProfileProgress(p, Lumo::kProgressHighestLevel) = screen.level;
                    app->FadeToScreen(Lumo::kScreenNewGame, Lumo::kScreenLoading, 0);
                } else {
                    app->FadeToScreen(screen.id, Lumo::kScreenLoading, 0);
                }
                phase = 1;
                return;
            case 1:
                if (!app->Showing(screen.id))
                    return;
                shown = true;
                if (++counted < kWarm)
                    return;
                counted = 0;
                presentsBefore = app->scheduler.drawCount.load();
                cpuBefore = ProcessMilliseconds();
                phase = 2;
                return;
            case 2:
                if (++counted < kMeasured)
                    return;
                row.presents = app->scheduler.drawCount.load() - presentsBefore;
                row.frameMs = (ProcessMilliseconds() - cpuBefore) / std::max(row.presents, 1);
                row.residentMB = ResidentMegabytes();
                on3D = app->Uses3D();
                if (auto* stage = dynamic_cast<Lumo::CGame*>(app->screens[Lumo::kScreenStage])) {
                    // The same level as the stage figure draws it: a tick and a draw into
                    // an opaque memory image.
                    Lumo::MemoryImage frame(nullptr);
                    frame.Create(800, 600);
                    {
                        Lumo::Graphics g(&frame);
                        g.SetColor(Lumo::Color(0, 0, 0));
                        g.FillRect(0, 0, 800, 600);
                    }
                    frame.UpdateAlphaFlags();
                    const double begun = ProcessMilliseconds();
                    for (int i = 0; i < kStageTicks; ++i) {
                        stage->Update();
                        Lumo::Graphics g(&frame);
                        stage->Draw(&g);
                    }
                    row.stageMs = (ProcessMilliseconds() - begun) / kStageTicks;
                }
                phase = 3;
                app->StopApp();
                return;
            default: return;
            }
        };
        app->Run();
        delete app;
    }
    PlatformTestDenyGL(FALSE);
    std::filesystem::current_path(previous);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    if (!shown)
        return "the screen never showed";
    if (on3D != threeD)
        return threeD ? "the 3D road was not taken (no GL here)" : "the software road was not taken";
    return {};
}

// Each case runs in a process of its own, so that its resident memory is its own.
void RealFrame(benchmark::State& state, Screen screen, bool threeD)
{
    Row row;
    row.name = std::string("RealFrame/") + screen.name + (threeD ? "/3D" : "/software");
    std::string failure = "the case's process ended without figures";
    for (auto _ : state) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) {
            failure = "no pipe";
            break;
        }
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            close(pipeEnds[0]);
            Row figures;
            const std::string why = RunCase(screen, threeD, figures);
            char message[512] = {};
            if (why.empty())
                std::snprintf(message, sizeof message, "ok %.6f %d %.3f %.6f", figures.frameMs, figures.presents,
                              figures.residentMB, figures.stageMs);
            else
                std::snprintf(message, sizeof message, "no %s", why.c_str());
            const ssize_t written = write(pipeEnds[1], message, std::strlen(message));
            (void)written;
            std::fflush(nullptr);
            _exit(0);
        }
        close(pipeEnds[1]);
        std::string reply;
        char buffer[512];
        ssize_t n = 0;
        while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
            reply.append(buffer, static_cast<size_t>(n));
        close(pipeEnds[0]);
        int status = 0;
        if (child > 0)
            waitpid(child, &status, 0);
        if (reply.rfind("ok ", 0) == 0 &&
            std::sscanf(reply.c_str() + 3, "%lf %d %lf %lf", &row.frameMs, &row.presents, &row.residentMB,
                        &row.stageMs) == 4)
            failure.clear();
        else if (reply.rfind("no ", 0) == 0)
            failure = reply.substr(3);
    }
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    state.counters["cpu_ms_per_frame"] = row.frameMs;
    state.counters["frames"] = row.presents;
    state.counters["resident_MB"] = row.residentMB;
    if (row.stageMs > 0)
        state.counters["stage_ms_per_tick"] = row.stageMs;
    gRows.push_back(row);
}

[[maybe_unused]] const bool kRegistered = [] {
    for (const Screen& screen : kScreens)
        for (bool threeD : {false, true})
            benchmark::RegisterBenchmark(
                (std::string("RealFrame/") + screen.name + (threeD ? "/3D" : "/software")).c_str(),
                [screen, threeD](benchmark::State& state) { RealFrame(state, screen, threeD); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1)
                ->UseRealTime();
    std::atexit(PrintSummary);
    return true;
}();

}  // namespace
