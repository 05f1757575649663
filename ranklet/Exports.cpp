// The library's 22 exported functions, all working on the one library instance.
// Nothing but integers and 8-bit strings crosses this boundary.
#include "ranklet/Exports.h"
#include "ranklet/RankletLibrary.h"

#include "platform/modules.h"

// C linkage exports each function under its plain name, without parameter types. The linker
// therefore can't notice a changed signature, and a program built against the old one would still
// link.
#define RANKLET_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

Lumo::RankletLibrary& Library()
{
    // Built on the first call, which comes from OnProcessAttach below, so it doesn't depend on the
    // order in which other files' static objects are set up.
    static Lumo::RankletLibrary library;
    return library;
}

// Process attach: the library finds its own file and reads its configuration before
// the program's code runs. It never fails, so the program loads without a
// configuration too.
__attribute__((constructor)) void OnProcessAttach()
{
    char file[4096] = {};
    // The address of a function in this library identifies the module wanted; an address in the
    // main program would give the program's file instead.
    const DWORD length =
        PlatformModuleFileOfAddress(reinterpret_cast<const void*>(&OnProcessAttach), file, sizeof(file));
    // The path is taken by the returned length, not up to a zero byte, so a length of 0 hands over
    // an empty string.
    Library().OnProcessAttach(std::string(file, length));
}

}  // namespace

RANKLET_EXPORT int RZHScoreInit(int entriesPerTable, int tableCount, const char* defaultName)
{
    return static_cast<int>(Library().Init(entriesPerTable, tableCount, defaultName));
}

RANKLET_EXPORT int RZHScoreHScoreNumbGet() { return Library().EntriesPerTable(); }
RANKLET_EXPORT int RZHScoreComplNumbGet() { return Library().TableCount(); }
// The entry comes first, then the table. Both are unsigned, so a caller's -1 arrives as
// 4294967295, not as a value below zero.
RANKLET_EXPORT int RZHScoreValGet(unsigned index, unsigned tableNo) { return Library().ValueOf(index, tableNo); }
RANKLET_EXPORT const char* RZHScoreNameGet(unsigned index, unsigned tableNo)
{
    return Library().NameOf(index, tableNo);
}

RANKLET_EXPORT bool RZHScoreNameSet(unsigned index, const char* name, unsigned tableNo)
{
    return Library().SetName(index, name, tableNo);
}

RANKLET_EXPORT const char* RZHScoreLastNameGet() { return Library().LastName(); }

RANKLET_EXPORT void RZHScoreGameNew3(const char* gameId, int lives, unsigned tableNo)
{
    Library().GameNew(gameId, lives, tableNo);
}

RANKLET_EXPORT int RZHScoreLvlNew(int level) { return Library().LevelNew(level); }
RANKLET_EXPORT void RZHScoreGameScoreAdd(int points) { Library().ScoreAdd(points); }
RANKLET_EXPORT void RZHScoreGameScoreSet(int score) { Library().ScoreSet(score); }
RANKLET_EXPORT int RZHScoreGameScoreGet() { return Library().Score(); }
RANKLET_EXPORT void RZHScoreGameLifesAdd(int delta) { Library().LivesAdd(delta); }
RANKLET_EXPORT void RZHScoreGameLifesSet(int lives) { Library().LivesSet(lives); }
RANKLET_EXPORT int RZHScoreGameLifesGet() { return Library().Lives(); }
RANKLET_EXPORT bool RZHScoreGameSave(const char* profileName) { return Library().GameSave(profileName); }

// The table number comes before the profile here, while RZHScoreGameSave takes the profile alone.
RANKLET_EXPORT bool RZHScoreGameLoad(unsigned tableNo, const char* profileName)
{
    return Library().GameLoad(tableNo, profileName);
}

RANKLET_EXPORT int RZHScoreGameEndOk() { return Library().GameEnd(); }
RANKLET_EXPORT void RZHScoreSend() { Library().Send(); }
RANKLET_EXPORT void RZHScoreLook() { Library().Look(); }
RANKLET_EXPORT bool RZHScoreClear(const char* defaultName) { return Library().Clear(defaultName); }
// Despite the "Init" in its name, this ends the library's work through Shutdown; RZHScoreInit is
// the one that starts it.
RANKLET_EXPORT bool RZHScoreFInit() { return Library().Shutdown(); }
