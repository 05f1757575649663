// The framework's process-wide objects, made in one place before the program's main
// runs, in this order, and taken down in the reverse order when the process exits
// normally (ExitNow too, which leaves through the run-time library's exit). Each is a
// function-local object of its own file, so nothing depends on the order in which the
// static initialisers of different files run: whoever asks first makes it, and here
// they are asked in order. The crash catcher's removal therefore comes after the timer
// goes and before the generator, the leak tracker and the texts are destroyed.
#include "app/CrashCatcher.h"
#include "app/HTTPTransfer.h"
#include "core/HiResTimer.h"
#include "core/LeakTracker.h"
#include "core/MersenneTwister.h"
#include "core/Paths.h"
#include "core/Profiler.h"
#include "display/D3DInterface.h"
#include "graphics/Graphics.h"

namespace Lumo {

namespace {

// The crash catcher as an object of the sequence: installed when made, removed when
// taken down.
struct CrashCatcherInstallation {
    CrashCatcherInstallation() { CrashCatcher::Install(); }
    ~CrashCatcherInstallation() { CrashCatcher::Uninstall(); }
    CrashCatcherInstallation(const CrashCatcherInstallation&) = delete;
    CrashCatcherInstallation& operator=(const CrashCatcherInstallation&) = delete;
};

bool MakeGlobalObjects()
{
    // The colours, the dialogs' button texts and the image font's tables are constants
    // or belong to their objects.
    (void)D3DErrorText();
    (void)D3DSceneFailed();
    (void)Graphics::EmptyImage();
    (void)HTTPTransfer::Instance();
    (void)Profiler::Sections();
    (void)LeakTracker::Global();
    RandomSeed(MersenneTwister::kDefaultSeed);
    (void)GetDataFolder();
    static CrashCatcherInstallation crashCatcher;
    (void)HiResTimer::Global();
    return true;
}

}  // namespace

namespace {
const bool kGlobalObjectsMade = MakeGlobalObjects();
}

bool GlobalObjectsMade() { return kGlobalObjectsMade; }

}  // namespace Lumo
