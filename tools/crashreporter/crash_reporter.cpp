// lumo-crash-reporter <title> [--host H] [--app] [--product P] [--version V]
//                     [--attach PATH] [--field NAME=VALUE]... [--report PATH]
//
// Started by the crash handler of a program of the framework, in the crashed program's
// current folder, after it wrote the report (PATH, by default "crash.txt" there); the
// crashed program waits for it. It
// spells the stack's names as the source does and annotates the report from a map file
// there (and saves it so), and with a display
// puts it on the clipboard and shows the report windows, from which the user may send
// it. Without a display nothing is shown or sent.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/CrashCatcher.h"
#include "platform/crash.h"
#include "platform/testing.h"

namespace {

bool HasDisplay()
{
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return !PlatformIsHeadless() && ((x && *x) || (wayland && *wayland));
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string title;
    Lumo::CrashCatcher::ReportSetup setup;
    if (!Lumo::CrashCatcher::ParseReporterArguments(arguments, title, setup)) {
        std::fprintf(stderr,
                     "usage: lumo-crash-reporter <title> [--host H] [--app] [--product P] [--version V] "
                     "[--attach PATH] [--field NAME=VALUE]... [--report PATH]\n");
        return 2;
    }
    std::ifstream file(setup.reportPath, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "lumo-crash-reporter: no report at %s\n", setup.reportPath.c_str());
        return 1;
    }
    std::string report((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    file.close();
    // The file ends with one CR LF more than the report.
    if (report.size() >= 2 && report.compare(report.size() - 2, 2, "\r\n") == 0)
        report.resize(report.size() - 2);
    std::string annotated = report;
    Lumo::CrashCatcher::UndecorateStackNames(annotated);
    Lumo::CrashCatcher::AnnotateWithMapFile(annotated);
    if (annotated != report) {
        report = annotated;
        // Replaced whole, never written through a link planted under the name.
        const std::string text = report + "\r\n";
        PlatformWriteWholeFile(setup.reportPath.c_str(), text.data(), text.size());
    }
    if (!HasDisplay())
        return 0;
    Lumo::CrashCatcher::PutReportOnClipboard(report);
    Lumo::CrashCatcher::SetReportSetup(setup);
    Lumo::CrashCatcher::OpenReportWindow(report, title);
    return 0;
}
