#pragma once
// The score library's C interface: the 22 functions libRanklet.so exports. Only
// integers and 8-bit strings cross it. The program links the library and calls these
// from its main thread.
#define RANKLET_API extern "C" __attribute__((visibility("default")))

RANKLET_API int RZHScoreInit(int entriesPerTable, int tableCount, const char* defaultName);
RANKLET_API int RZHScoreHScoreNumbGet();
RANKLET_API int RZHScoreComplNumbGet();
RANKLET_API int RZHScoreValGet(unsigned index, unsigned tableNo);
RANKLET_API const char* RZHScoreNameGet(unsigned index, unsigned tableNo);
RANKLET_API bool RZHScoreNameSet(unsigned index, const char* name, unsigned tableNo);
RANKLET_API const char* RZHScoreLastNameGet();
RANKLET_API void RZHScoreGameNew3(const char* gameId, int lives, unsigned tableNo);
RANKLET_API int RZHScoreLvlNew(int level);
RANKLET_API void RZHScoreGameScoreAdd(int points);
RANKLET_API void RZHScoreGameScoreSet(int score);
RANKLET_API int RZHScoreGameScoreGet();
RANKLET_API void RZHScoreGameLifesAdd(int delta);
RANKLET_API void RZHScoreGameLifesSet(int lives);
RANKLET_API int RZHScoreGameLifesGet();
RANKLET_API bool RZHScoreGameSave(const char* profileName);
RANKLET_API bool RZHScoreGameLoad(unsigned tableNo, const char* profileName);
RANKLET_API int RZHScoreGameEndOk();
RANKLET_API void RZHScoreSend();
RANKLET_API void RZHScoreLook();
RANKLET_API bool RZHScoreClear(const char* defaultName);
RANKLET_API bool RZHScoreFInit();
