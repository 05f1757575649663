#pragma once
// Records the play screens the holding dialogs release (the program's releaser clears
// the stage's dialog-open byte; the tests only need to know whom it was called for).
#include <vector>

#include "game/menus/PlayHold.h"

namespace LumoTest {

struct ReleaseRecorder {
    static inline std::vector<Lumo::Widget*> released;
    static void Record(Lumo::Widget* screen) { released.push_back(screen); }
    static void Install()
    {
        released.clear();
        Lumo::RegisterPlayReleaser(Record);
    }
    static void Remove() { Lumo::RegisterPlayReleaser(nullptr); }
};

}  // namespace LumoTest
