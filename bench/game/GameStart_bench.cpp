// The game's start over the whole generated data set: the time from the application's
// construction to the end of loading (start-up, the loading thread, the step after
// loading), and the resident memory then. The set is the one written beside this
// program, found from any working folder; music is silent and the display headless.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "HeadlessGame.h"

namespace {

using Lumo::Bench::ProgramFolder;
using Lumo::Bench::ResidentMegabytes;

void StartToLoaded(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LUMO_HEADLESS", "1", 0);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(ProgramFolder());
    if (!std::filesystem::exists("data/game.ddi")) {
        state.SkipWithError("the data set is not built beside this program");
        std::filesystem::current_path(previous);
        return;
    }
    double resident = 0;
    for (auto _ : state) {
        auto* app = new Lumo::Bench::HeadlessGame(true);
        if (app->Init() == 0) {
            state.SkipWithError("the game did not start");
            delete app;
            break;
        }
        app->Run();
        resident = ResidentMegabytes();
        delete app;
    }
    state.counters["resident_MB"] = resident;
    std::filesystem::current_path(previous);
}
BENCHMARK(StartToLoaded)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();

}  // namespace
