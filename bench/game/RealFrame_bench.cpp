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
// The RealLevels rows play 1, 3 and 10 levels through the map and report the resident
// memory on the map before and after them and in play (what a level leaves behind).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/Paths.h"
#include "game/app/Screens.h"
#include "game/bonus/GameBonus.h"
#include "game/core/GameSettings.h"
#include "game/core/LevelFile.h"
#include "game/core/Profiles.h"
#include "game/help/HelpScreen.h"
#include "game/menus/MenuMap.h"
#include "game/menus/MenuScreens.h"
#include "game/stage/Game.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/d3d.h"
#include "platform/testing.h"

#include "HeadlessGame.h"

namespace {

using Lumo::Bench::ProgramFolder;
using Lumo::Bench::ResidentMegabytes;

double ProcessMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1.0e6;
}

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

// Headless and silent on the road asked for, with the screens the game registers, in
// a working folder of its own; false when the data set is not built.
bool BeginRun(bool threeD, std::filesystem::path& folder)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LUMO_HEADLESS", "1", 0);
    setenv("LUMO_ALLOW_SOFTWARE_GL", "1", 1);
    PlatformTestDenyGL(threeD ? FALSE : TRUE);
    Lumo::RegisterNewGameStarter(Lumo::StartNewGame);
    Lumo::RegisterBonusLevelStarter(Lumo::StartBonusLevel);
    Lumo::RegisterMenuScreens();
    Lumo::RegisterHelpScreen();
    return EnterRunFolder(folder);
}

void EndRun(const std::filesystem::path& previous, const std::filesystem::path& folder)
{
    PlatformTestDenyGL(FALSE);
    std::filesystem::current_path(previous);
    std::error_code ignored;
    if (!folder.empty())
        std::filesystem::remove_all(folder, ignored);
}

// One case in this process; an empty string, or why it has no figures.
std::string RunCase(Screen screen, bool threeD, Row& row)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::path folder;
    if (!BeginRun(threeD, folder)) {
        EndRun(previous, folder);
        return "the data set is not built beside this program";
    }
    constexpr int kWarm = 100, kMeasured = 400, kStageTicks = 300;
    bool on3D = false, shown = false;
    {
        auto* app = new Lumo::Bench::HeadlessGame(false);
        if (app->Init() == 0) {
            delete app;
            EndRun(previous, folder);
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
    EndRun(previous, folder);
    if (!shown)
        return "the screen never showed";
    if (on3D != threeD)
        return threeD ? "the 3D road was not taken (no GL here)" : "the software road was not taken";
    return {};
}

// Runs `work` in a process of its own, so that the resident memory it sees is its own,
// and returns the line it wrote: "ok " and its figures, or "no " and why it has none.
std::string InOwnProcess(const std::function<std::string()>& work)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return "no pipe";
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const std::string message = work();
        const ssize_t written = write(pipeEnds[1], message.data(), message.size());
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
    if (reply.empty())
        return "no the case's process ended without figures";
    return reply;
}

void RealFrame(benchmark::State& state, Screen screen, bool threeD)
{
    Row row;
    row.name = std::string("RealFrame/") + screen.name + (threeD ? "/3D" : "/software");
    std::string failure;
    for (auto _ : state) {
        const std::string reply = InOwnProcess([&] {
            Row figures;
            const std::string why = RunCase(screen, threeD, figures);
            char message[512] = {};
            if (why.empty())
                std::snprintf(message, sizeof message, "ok %.6f %d %.3f %.6f", figures.frameMs, figures.presents,
                              figures.residentMB, figures.stageMs);
            else
                std::snprintf(message, sizeof message, "no %s", why.c_str());
            return std::string(message);
        });
        if (reply.rfind("ok ", 0) == 0 &&
            std::sscanf(reply.c_str() + 3, "%lf %d %lf %lf", &row.frameMs, &row.presents, &row.residentMB,
                        &row.stageMs) == 4)
            failure.clear();
        else
            failure = reply.rfind("no ", 0) == 0 ? reply.substr(3) : "the case's figures did not read";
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

// ---- Levels played through the map ----
// The player's road through the adventure on the software road, with its music: the
// main menu, the map, then levels in the order of the stage table, each entered from the map as its
// play button enters it, played a while, then won (the stage's developer word "champ")
// or, on a bonus level, left for the map, and back on the map from the results. The
// resident memory is read on the map before the first level and after each level, once
// the map has stood a while, and in each level once it has run a while.
struct LevelsRow {
    std::string name;
    double mapBefore = 0;
    std::vector<double> mapAfter, inPlay;
};
std::vector<LevelsRow> gLevelsRows;

// The n-th level of the adventure (from 0), in the stage table's order.
bool NthLevel(int n, int& chapter, int& level)
{
    for (size_t c = 0; c < Lumo::gStageTable.levelsPerStage.size(); ++c) {
        const int levels = Lumo::gStageTable.levelsPerStage[c];
        if (n < levels) {
            chapter = static_cast<int>(c);
            level = n;
            return true;
        }
        n -= levels;
    }
    return false;
}

std::string RunLevels(int count, LevelsRow& row)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::path folder;
    if (!BeginRun(false, folder)) {
        EndRun(previous, folder);
        return "the data set is not built beside this program";
    }
    // In updates of 10 ms: the main menu shown, the map standing before its memory is
    // read, a level played before its memory is read.
    constexpr int kMenu = 50, kSettle = 200, kPlay = 300;
    std::string why;
    {
        auto* app = new Lumo::Bench::HeadlessGame(false, true);
        app->updateLimit = 3000 + count * 5000;
        if (app->Init() == 0) {
            delete app;
            EndRun(previous, folder);
            return "the game did not start";
        }
        int phase = 0, counted = 0, played = 0, slot = Lumo::kScreenStage;
        auto fail = [&](const char* reason) {
            why = reason;
            app->StopApp();
        };
        app->step = [&] {
            switch (phase) {
            case 0:
                if (!app->Showing(Lumo::kScreenLoading))
                    return;
                Lumo::gGameMode = 1;
                if (!Lumo::gProfiles.current)
                    Lumo::CreateProfile("Bench");
                app->FadeToScreen(Lumo::kScreenMainMenu, Lumo::kScreenLoading, 0);
                phase = 1;
                return;
            case 1:
                if (!app->Showing(Lumo::kScreenMainMenu) || ++counted < kMenu)
                    return;
                app->FadeToScreen(Lumo::kScreenMap, Lumo::kScreenMainMenu, 0);
                phase = 2;
                counted = 0;
                return;
            case 2: {
                if (!app->Showing(Lumo::kScreenMap) || ++counted < kSettle)
                    return;
                counted = 0;
                const double resident = ResidentMegabytes();
                if (played == 0)
                    row.mapBefore = resident;
                else
                    row.mapAfter.push_back(resident);
                if (played == count) {
                    app->StopApp();
                    return;
                }
                int chapter = 0, level = 0;
                auto* map = dynamic_cast<Lumo::CMenuMap*>(app->screens[Lumo::kScreenMap]);
                if (!NthLevel(played, chapter, level))
                    return fail("the adventure has fewer levels");
                if (!map)
                    return fail("the map is not the game's");
                Lumo::ProfileRecord& p = *Lumo::gProfiles.current;
                Lumo::ProfileProgress(p, Lumo::kProgressChapter) = chapter;
                Lumo::ProfileProgress(p, Lumo::kProgressLevel) = level;
                Lumo::ProfileProgress(p, Lumo::kProgressHighestChapter) = chapter;
                Lumo::ProfileProgress(p, Lumo::kProgressHighestLevel) = level;
                slot = Lumo::FindLevelFile(chapter + 1, level + 1) == 2 ? Lumo::kScreenBonus : Lumo::kScreenStage;
                map->StartLevel();
                phase = 3;
                return;
            }
            case 3:
                if (!app->Showing(slot) || ++counted < kPlay)
                    return;
                counted = 0;
                row.inPlay.push_back(ResidentMegabytes());
                ++played;
                if (auto* stage = dynamic_cast<Lumo::CGame*>(app->screens[slot])) {
                    for (char c : std::string("champ"))
                        stage->OnChar(c);
                    phase = 4;
                } else {
                    app->FadeToScreen(Lumo::kScreenMap, slot, 0);
                    phase = 2;
                }
                return;
            case 4:
                if (!app->Showing(Lumo::kScreenResults))
                    return;
                app->FadeToScreen(Lumo::kScreenMap, Lumo::kScreenResults, 0);
                phase = 2;
                return;
            default: return;
            }
        };
        app->Run();
        delete app;
    }
    EndRun(previous, folder);
    if (why.empty() && row.mapAfter.size() != static_cast<size_t>(count))
        why = "the levels were not all played";
    return why;
}

void RealLevels(benchmark::State& state, int count)
{
    LevelsRow row;
    row.name = "RealLevels/" + std::to_string(count) + "/software";
    std::string failure;
    for (auto _ : state) {
        const std::string reply = InOwnProcess([&] {
            LevelsRow figures;
            const std::string why = RunLevels(count, figures);
            if (!why.empty())
                return "no " + why;
            std::string message = "ok " + std::to_string(figures.mapBefore);
            for (size_t i = 0; i < figures.mapAfter.size(); ++i)
                message += " " + std::to_string(figures.mapAfter[i]) + " " + std::to_string(figures.inPlay[i]);
            return message;
        });
        if (reply.rfind("ok ", 0) != 0) {
            failure = reply.rfind("no ", 0) == 0 ? reply.substr(3) : "the case's figures did not read";
            continue;
        }
        failure.clear();
        std::istringstream figures(reply.substr(3));
        figures >> row.mapBefore;
        double after = 0, play = 0;
        while (figures >> after >> play) {
            row.mapAfter.push_back(after);
            row.inPlay.push_back(play);
        }
    }
    if (!failure.empty() || row.mapAfter.empty()) {
        state.SkipWithError(failure.empty() ? "no level was played" : failure.c_str());
        return;
    }
    state.counters["map_before_MB"] = row.mapBefore;
    state.counters["map_after_MB"] = row.mapAfter.back();
    state.counters["in_play_max_MB"] = *std::max_element(row.inPlay.begin(), row.inPlay.end());
    gLevelsRows.push_back(row);
}

void PrintLevelsSummary()
{
    if (gLevelsRows.empty())
        return;
    std::printf("\n%-24s %11s %11s %8s %14s   %s\n", "levels through the map", "map before", "map after", "growth",
                "in play (max)", "map after each level / in play, MB");
    for (const LevelsRow& r : gLevelsRows) {
        const double after = r.mapAfter.back();
        std::printf("%-24s %11.1f %11.1f %7.1f%% %14.1f  ", r.name.c_str(), r.mapBefore, after,
                    100.0 * (after - r.mapBefore) / r.mapBefore, *std::max_element(r.inPlay.begin(), r.inPlay.end()));
        for (size_t i = 0; i < r.mapAfter.size(); ++i)
            std::printf(" %.0f/%.0f", r.mapAfter[i], r.inPlay[i]);
        std::printf("\n");
    }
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
    for (int count : {1, 3, 10})
        benchmark::RegisterBenchmark(("RealLevels/" + std::to_string(count) + "/software").c_str(),
                                     [count](benchmark::State& state) { RealLevels(state, count); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->UseRealTime();
    std::atexit(PrintSummary);
    std::atexit(PrintLevelsSummary);
    return true;
}();

}  // namespace
