// A program that faults as told, for the tests of the crash catcher:
//   lumo-crash-probe <kind> [submit host [demo file]]
// It makes its application object, stays in the folder it was started in, and faults:
// null-write, divide, stack-overflow, abort, thread-null-write, ctor-null-write (in
// the application's constructor), or late-null-write (after 70 seconds of its main loop
// on a manual clock, in the window mode its settings chose: the report's application
// block is the one of the moment of the fault, and the attachment is asked then). A submit host is stored as the application's
// "CrashSubmitHost" before its Init reads it, so the report windows offer to send; with a
// demo file the probe records a demo there, which goes with the report.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "app/CrashCatcher.h"
#include "app/LumoAppBase.h"
#include "platform/crash.h"
#include "platform/testing.h"
#include "platform/time.h"

namespace {

// The crash catcher is the framework's: installed before main runs, with the other
// process-wide objects, so a fault in the application's constructor is caught too.

volatile int gZero = 0;
int* volatile gNowhere = nullptr;

}  // namespace

// Outside the anonymous namespace, so the program's symbol table names them.

// The sanitizers would stop these faults before they happen; the probe wants them real.
__attribute__((noinline, no_sanitize("undefined", "address"))) void NullWrite() { *gNowhere = 1; }

__attribute__((noinline, no_sanitize("undefined"))) int Divide(int value) { return value / gZero; }

// Recurses until the stack runs out (the limit is never reached).
__attribute__((noinline)) int Recurse(int depth)
{
    volatile char pad[512];
    pad[depth % 512] = static_cast<char>(depth);
    if (depth == gZero - 1)
        return 0;
    return Recurse(depth + 1) + pad[0];
}

namespace {

class ProbeApp : public Lumo::LumoAppBase {
public:
    explicit ProbeApp(bool faultInConstructor)
    {
        if (faultInConstructor)
            NullWrite();
        productName = "Crash Probe";
        productVersion = "1.0";
        registryKey = "Lumo\\CrashProbe";
        // Probes run side by side (test runs in parallel): none hands off to another.
        singleInstance = false;
    }
    bool OverrideChangeDir(const std::string&) override { return true; }
    // The file sent with the report is asked at the fault: it says when it was asked.
    std::string CrashAttachmentPath() override
    {
        if (!nameAttachment)
            return std::string();
        std::fprintf(stderr, "crash probe: attachment asked after %u s\n", (timeGetTime() - loadTime) / 1000);
        return "probe-attachment.txt";
    }
    bool nameAttachment = false;
    // The arguments are the probe's own.
    void ReadCommandLine() override { commandLineRead = true; }
};

}  // namespace

int main(int argc, char** argv)
{
    const std::string kind = argc > 1 ? argv[1] : "";
    static const char* const kKinds[] = {"null-write",        "divide",          "stack-overflow", "abort",
                                         "thread-null-write", "ctor-null-write", "late-null-write"};
    bool known = false;
    for (const char* k : kKinds)
        known = known || kind == k;
    if (!known) {
        std::fprintf(stderr,
                     "usage: lumo-crash-probe null-write|divide|stack-overflow|abort|thread-null-write|"
                     "ctor-null-write|late-null-write [submit host [demo file]]\n");
        return 2;
    }
    const bool late = kind == "late-null-write";
    if (late)
        PlatformTestUseManualClock(1000000);
    ProbeApp app(kind == "ctor-null-write");
    app.nameAttachment = late;
    // A setting that differs from the default before it is read: full screen.
    if (late)
        app.WriteRegistryInt(1, "ScreenMode");
    if (argc > 2)
        app.WriteRegistryString(argv[2], "CrashSubmitHost");
    else
        app.DeleteRegistryValue("CrashSubmitHost");
    if (argc > 3) {
        app.ApplyOption("-record", "");
        app.ApplyOption("-demofile", argv[3]);
    }
    app.Init();
    if (late) {
        // The loop runs on while the clock moves, then the fault.
        for (int second = 0; second < 70; ++second) {
            PlatformTestAdvanceClock(1000000);
            bool updated = false;
            app.StepOnce(updated);
        }
        NullWrite();
    }
    if (kind == "null-write")
        NullWrite();
    else if (kind == "divide")
        std::printf("%d\n", Divide(7));
    else if (kind == "stack-overflow")
        std::printf("%d\n", Recurse(0));
    else if (kind == "abort")
        std::abort();
    else if (kind == "thread-null-write") {
        std::thread worker([] {
            PlatformPrepareThreadForCrashes();
            NullWrite();
        });
        worker.join();
    }
    return 1;
}
