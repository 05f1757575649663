// Saved games: any bytes laid over a small level with shade, played as chapter 2 level 1
// or as the tutorial (whichever the snapshot's header names; chapter 2 otherwise), the
// level written by the target with the level-file writer. A refused snapshot leaves the
// stage exactly as it was; a taken one comes back the same when saved and restored
// again, and the stage goes on from it: within a bound it plays, or its level ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "FuzzInputFile.h"
#include "SavedGameStage.h"
#include "core/MersenneTwister.h"
#include "game/core/GameUtilities.h"

namespace {

// The stage of a chapter and level, made once in the scratch folder.
Lumo::CGame* Stage(bool tutorial)
{
    static auto start = [](int chapter) {
        std::error_code error;
        const std::filesystem::path previous = std::filesystem::current_path(error);
        std::filesystem::current_path(FuzzScratchFolder::Path(), error);
        static const bool scores = [] {
            RZHScoreInit(10, 2, "EMPTY");
            return true;
        }();
        (void)scores;
        std::unique_ptr<Lumo::CGame> made = SavedGameFuzz::StartStage(chapter, 0);
        std::filesystem::current_path(previous, error);
        if (!made)
            std::abort();
        return made;
    };
    static std::unique_ptr<Lumo::CGame> level = start(1);
    static std::unique_ptr<Lumo::CGame> first = start(0);
    return tutorial ? first.get() : level.get();
}

int HeaderInt(const uint8_t* data, size_t size, size_t at)
{
    uint32_t v = 0;
    if (size >= at + 4)
        for (size_t i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(data[at + i]) << (8 * i);
    return static_cast<int>(v);
}

// The level has ended when it is won and waits for the screen to change, or when the
// defeat's delay has run out (a lost life starts the level again, which plays).
bool Ended(const Lumo::CGame& stage)
{
    return stage.victoryState == 3 || (stage.defeatState == 2 && stage.defeatDelay.second == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bool tutorial = HeaderInt(data, size, 4) == 0 && HeaderInt(data, size, 8) == 0;
    Lumo::CGame* stage = Stage(tutorial);
    if (!SavedGameFuzz::UseProfile(tutorial ? 0 : 1, 0))
        std::abort();
    Lumo::gCurrentGame = stage;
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
    // A stage that neither plays nor ends is stuck for good: the menu is not offered
    // outside play.
    constexpr int kBound = 3000;
    int tick = 0;
    while (!stage->Playing() && !Ended(*stage)) {
        if (++tick > kBound)
            std::abort();
        stage->Update();
    }
    for (int more = 0; more < 60 && !Ended(*stage); ++more)
        stage->Update();
    return 0;
}
