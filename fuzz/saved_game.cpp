// Saved games: any bytes laid over a small level the target writes with the level-file
// writer. A refused snapshot leaves the stage exactly as it was; a taken one comes back
// the same when saved and restored again, and the stage plays on from it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "FuzzInputFile.h"
#include "SavedGameStage.h"
#include "core/MersenneTwister.h"
#include "game/core/GameUtilities.h"

namespace {

Lumo::CGame* Stage()
{
    static std::unique_ptr<Lumo::CGame> stage = [] {
        std::error_code error;
        const std::filesystem::path previous = std::filesystem::current_path(error);
        std::filesystem::current_path(FuzzScratchFolder::Path(), error);
        RZHScoreInit(10, 2, "EMPTY");
        std::unique_ptr<Lumo::CGame> made = SavedGameFuzz::StartStage();
        std::filesystem::current_path(previous, error);
        return made;
    }();
    if (!stage)
        std::abort();
    return stage.get();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Lumo::CGame* stage = Stage();
    Lumo::SetGameRandomSeed(1);
    Lumo::RandomSeed(1);
    if (!stage->LoadLevel(true))
        std::abort();
    const std::vector<uint8_t> before = stage->SerializeState();
    if (!stage->RestoreState(data, size)) {
        if (stage->SerializeState() != before)
            std::abort();
        return 0;
    }
    const std::vector<uint8_t> taken = stage->SerializeState();
    if (!stage->LoadLevel(true) || !stage->RestoreState(taken.data(), taken.size()) || stage->SerializeState() != taken)
        std::abort();
    for (int tick = 0; tick < 60; ++tick)
        stage->Update();
    return 0;
}
