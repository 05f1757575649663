#pragma once
// The crash catcher: a fatal fault anywhere in the process becomes "crash.txt" in the
// current folder, written by the faulting thread from its signal handler without the
// heap or any lock (the fault may have happened inside either). A program installs it
// from a static initialiser, so even a fault in the application's constructor is caught.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/crash.h"

namespace Lumo {

class CrashCatcher {
public:
    static void Install();
    static void Uninstall();

    // The name of an exception code, or null for a code the table does not hold.
    static const char* ExceptionName(uint32_t code);
    // The part after the last '\' or '/' (the whole text when there is neither).
    static const char* PathLeaf(const char* path);

    // The application's block of facts, kept ready for the report (building it at the
    // fault would need the heap). Empty: the report has none.
    static void NoteApplicationBlock(const std::string& text);

    // The report of a fault, into `out` (cut to fit, terminated); returns its length.
    static size_t BuildReport(const PlatformCrashInfo& info, char* out, size_t size);
    // "crash.txt" in the current folder: the report and one CR LF.
    static bool SaveReportFile(const char* text, size_t length);

private:
    static void OnFault(const PlatformCrashInfo& info, void* user);
};

}  // namespace Lumo
