#pragma once
// The crash catcher: a fatal fault anywhere in the process becomes "crash.txt" in the
// current folder (in the player's folder when the file layer keeps the program's folder),
// written by the faulting thread from its signal handler without the heap or any lock
// (the fault may have happened inside either). A program installs it
// from a static initialiser, so even a fault in the application's constructor is caught.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/crash.h"
#include "platform/window.h"

namespace Lumo {

class LumoAppBase;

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
    // "crash.txt" in the current folder, or in the player's folder when the file layer
    // keeps the program's folder (ReportPath): the report and one CR LF.
    static bool SaveReportFile(const char* text, size_t length);
    static constexpr const char* kReportFile = "crash.txt";
    // Where SaveReportFile writes, worked out ahead of any fault.
    static const char* ReportPath();

    // What the report windows and the upload need besides the report. Noted at Init by
    // the application, so the fault handler only hands it on to the reporter program.
    struct ReportSetup {
        // Where reports go: a host name with an optional ":port"; empty: only "Close Now".
        std::string submitHost;
        // Without an application object nothing can be sent.
        bool hasApplication = false;
        std::string productName;
        std::string productVersion;
        std::map<std::string, std::string> extraFields;
        std::string attachmentPath;
        bool attachFile = false;
        // The report file the reporter reads ("--report", given at the fault).
        std::string reportPath = kReportFile;
    };
    static void SetReportSetup(const ReportSetup& setup);
    // A submit host is a host name or dotted address, optionally ':' and a port (1 to
    // 65535), and nothing else: it becomes a header line of the upload.
    static bool IsSubmitHost(const std::string& host);
    // At the application's Init: its facts, its extra upload fields and the REG_SZ
    // "CrashSubmitHost" under its key (refused, with a debug line, when it is no host),
    // noted for the reporter. Null (the application is going): none.
    static void NoteApplication(LumoAppBase* app);
    static const ReportSetup& CurrentReportSetup();

    // The reporter program the fault handler starts after writing "crash.txt" (it waits
    // for it, then ends by the fault's signal): its absolute path, and the setup it is
    // given on its command line. Empty path: none is started.
    static void NoteReporter(const std::string& path, const ReportSetup& setup);
    // The setup noted last (by NoteApplication or NoteReporter).
    static ReportSetup NotedSetup();
    // The reporter's arguments for a report with this title, as NoteReporter lays them
    // out (for the reporter's parser and its tests).
    static std::vector<std::string> ReporterArguments(const ReportSetup& setup, const std::string& title);
    // The inverse, from the reporter's command line (without the program name): the
    // title and the setup; false for a line it does not understand.
    static bool ParseReporterArguments(const std::vector<std::string>& arguments, std::string& title,
                                       ReportSetup& setup);

    // Replaces the report's logical addresses with names from the first "*.map" file of
    // the current folder; false when there is none.
    static bool AnnotateWithMapFile(std::string& report);
    // The stack lines' symbol names as the source spells them (the handler could only
    // copy them as the object file has them).
    static void UndecorateStackNames(std::string& report);
    // The report on the clipboard (text in the 8-bit code page).
    static void PutReportOnClipboard(const std::string& report);

    // The report windows ("Fatal Error!", "Error Details", "Submitting Report"), run on
    // the calling thread until they are closed.
    static void OpenReportWindow(const std::string& report, const std::string& title);
    static LRESULT ReportWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT DetailsWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT UploadProgressProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static void OpenDetailsWindow();
    static void OpenUploadProgress();
    static void UploadReportThread();

    // The windows while they are open (null otherwise), and a call made on every pass of
    // their message loop, for tests that drive them.
    struct ReportWindows {
        HWND report = nullptr;
        HWND details = nullptr;
        HWND progress = nullptr;
    };
    static ReportWindows OpenWindows();
    static void (*reportLoopHook)();
    // Control ids in the report windows.
    static constexpr int kFirstButton = 1;   // Send Report, Continue
    static constexpr int kSecondButton = 2;  // Close Now (or the only button), Abort
    static constexpr int kTextEdit = 11;     // the report, the user's text, "Please Wait"

private:
    static void OnFault(const PlatformCrashInfo& info, void* user);
    // At the fault: a demo being recorded gets its end and is saved, to go with the
    // report, unless the application's CrashAttachmentPath names a file, which goes
    // instead; recording and playing stop. The path of the attachment, or null.
    static const char* CloseRecordedDemo(LumoAppBase& app);
};

// Keeps the catcher installed while it lives: a program makes one static instance, so
// the catcher is in place before main runs (a fault in a constructor of the application
// is caught too) and is taken away at exit.
struct CrashCatcherScope {
    CrashCatcherScope() { CrashCatcher::Install(); }
    ~CrashCatcherScope() { CrashCatcher::Uninstall(); }
    CrashCatcherScope(const CrashCatcherScope&) = delete;
    CrashCatcherScope& operator=(const CrashCatcherScope&) = delete;
};

}  // namespace Lumo
