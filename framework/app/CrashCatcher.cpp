#include "app/CrashCatcher.h"

#include "app/LumoAppBase.h"
#include "platform/debug.h"
#include "platform/modules.h"
#include "platform/registry.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace Lumo {

namespace {

struct ExceptionRow {
    uint32_t code;
    const char* name;
};

const ExceptionRow kExceptionNames[] = {
    {0x40000005, "Segment Notification"},
    {0x80000003, "Breakpoint"},
    {0x80000004, "Single step"},
    {0x00000000, "Wait 0"},
    {0x00000080, "Abandoned Wait 0"},
    {0x000000C0, "User APC"},
    {0x00000102, "Timeout"},
    {0x00000103, "Pending"},
    {0x80000001, "Guard Page Violation"},
    {0x80000002, "Data Type Misalignment"},
    {0xC0000005, "Access Violation"},
    {0xC0000006, "In Page Error"},
    {0xC0000017, "No Memory"},
    {0xC000001D, "Illegal Instruction"},
    {0xC0000025, "Noncontinuable Exception"},
    {0xC0000026, "Invalid Disposition"},
    {0xC000008C, "Array Bounds Exceeded"},
    {0xC000008D, "Float Denormal Operand"},
    {0xC000008E, "Divide by Zero"},
    {0xC000008F, "Float Inexact Result"},
    {0xC0000090, "Float Invalid Operation"},
    {0xC0000091, "Float Overflow"},
    {0xC0000092, "Float Stack Check"},
    {0xC0000093, "Float Underflow"},
    {0xC0000094, "Integer Divide by Zero"},
    {0xC0000095, "Integer Overflow"},
    {0xC0000096, "Privileged Instruction"},
    {0xC00000FD, "Stack Overflow"},
    {0xC000013A, "Ctrl+C Exit"},
};

constexpr int kMaxFrames = 64;
constexpr size_t kReportSize = 64 * 1024;
constexpr size_t kApplicationBlockSize = 4096;

// The application block in two halves: the writer fills the one not shown and then
// switches, so the handler never reads a half-written text.
char gApplicationBlock[2][kApplicationBlockSize];
std::atomic<int> gApplicationBlockShown{-1};

// The report is built here, not on the (alternate) stack.
char gReport[kReportSize];

// The reporter's command line, laid out ahead (the handler cannot allocate): the
// program's path, the report's title (filled in at the fault) and the noted setup.
constexpr size_t kReporterArenaSize = 16384;
constexpr size_t kReporterMaxArguments = 128;
char gReporterArena[kReporterArenaSize];
char* gReporterArgv[kReporterMaxArguments + 1];
char gReporterTitle[64];
// The demo being recorded at the fault, saved there and sent with the report, and the
// file the application names at the fault (which goes instead).
char gDemoAttachment[4096];
char gApplicationAttachment[4096];
size_t gReporterArgumentCount = 0;
std::atomic<bool> gReporterReady{false};
std::atomic<bool> gApplicationNoted{false};
// Where the reporter program is: beside the program, found at Install.
std::string* gReporterPath = nullptr;

// Appends to a fixed buffer, cutting what does not fit.
struct ReportText {
    char* data;
    size_t size;
    size_t length = 0;

    void Append(const char* text)
    {
        while (*text != '\0' && length + 1 < size)
            data[length++] = *text++;
        data[length] = '\0';
    }
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        if (length + 1 >= size)
            return;
        va_list args;
        va_start(args, format);
        int n = std::vsnprintf(data + length, size - length, format, args);
        va_end(args);
        if (n > 0)
            length += static_cast<size_t>(n) < size - length ? static_cast<size_t>(n) : size - length - 1;
    }
};

unsigned long long Hex(uint64_t value) { return static_cast<unsigned long long>(value); }

void AppendFrame(ReportText& text, uint64_t pc, uint64_t frame)
{
    char path[1024];
    uint32_t segment = 0;
    uint32_t offset = 0;
    if (!PlatformLocateCodeAddress(pc, path, sizeof path, &segment, &offset)) {
        path[0] = '\0';
        segment = 0;
        offset = 0;
    }
    text.Format("%016llX  %016llX  %04X:%08X %s", Hex(pc), Hex(frame), segment, offset, CrashCatcher::PathLeaf(path));
    char name[512];
    uint64_t displacement = 0;
    if (PlatformSymbolOfAddress(pc, name, sizeof name, &displacement))
        text.Format(" %s+0x%llX", name, Hex(displacement));
    text.Append("\r\n");
}

void AppendObject(const char* path, uint64_t loadAddress, void* user)
{
    if (path[0] != '\0')
        static_cast<ReportText*>(user)->Format("%016llX %s\r\n", Hex(loadAddress), path);
}

}  // namespace

void CrashCatcher::Install()
{
    PlatformInstallCrashHandler(&CrashCatcher::OnFault, nullptr);
    // Where the file layer writes it, worked out ahead: the player's folder when the
    // program's folder is kept, like every other file the program writes.
    PlatformSetFaultReportName(kReportFile);
    char program[4096] = {};
    DWORD length = GetModuleFileNameA(nullptr, program, sizeof program);
    std::string path(program, length < sizeof program ? length : 0);
    size_t slash = path.find_last_of('/');
    if (!gReporterPath)
        gReporterPath = new std::string();
    *gReporterPath = slash == std::string::npos ? std::string() : path.substr(0, slash + 1) + "lumo-crash-reporter";
    // Until an application notes its facts, a fault offers only "Close Now".
    NoteReporter(*gReporterPath, ReportSetup());
}

void CrashCatcher::NoteApplication(LumoAppBase* app)
{
    ReportSetup setup;
    if (app != nullptr) {
        char host[1024] = {};
        DWORD type = 0;
        DWORD size = sizeof host - 1;
        if (app->ReadRegistryValue("CrashSubmitHost", type, size, host) && type == REG_SZ)
            setup.submitHost.assign(host, strnlen(host, size));
        if (!setup.submitHost.empty() && !IsSubmitHost(setup.submitHost)) {
            // It goes into the request's header lines: a host that is anything else
            // could add lines of its own. Reports stay on disk only.
            OutputDebugStringA(
                "CrashCatcher: the setting CrashSubmitHost is no host name or address with an "
                "optional port; crash reports will not be sent\n");
            setup.submitHost.clear();
        }
        setup.hasApplication = true;
        setup.productName = app->productName;
        setup.productVersion = app->productVersion;
        // The attachment is asked at the fault, when the file it names is complete.
        app->AddCrashUploadFields(setup.extraFields);
    }
    NoteReporter(gReporterPath ? *gReporterPath : std::string(), setup);
}

void CrashCatcher::Uninstall() { PlatformUninstallCrashHandler(); }

bool CrashCatcher::IsSubmitHost(const std::string& host)
{
    // host name or dotted address, then optionally ':' and a port of 1 to 65535.
    size_t colon = host.find(':');
    const std::string name = host.substr(0, colon);
    if (colon != std::string::npos) {
        const std::string port = host.substr(colon + 1);
        if (port.empty() || port.size() > 5 || port[0] == '0')
            return false;
        for (char c : port)
            if (c < '0' || c > '9')
                return false;
        if (std::stoul(port) > 65535)
            return false;
    }
    if (name.empty() || name.size() > 253)
        return false;
    // Labels of letters, digits and '-', 1 to 63 long, not starting or ending in '-'
    // (a dotted address is such a name too).
    size_t start = 0;
    while (start <= name.size()) {
        size_t dot = name.find('.', start);
        size_t end = dot == std::string::npos ? name.size() : dot;
        if (end == start || end - start > 63 || name[start] == '-' || name[end - 1] == '-')
            return false;
        for (size_t i = start; i < end; ++i) {
            const char c = name[i];
            const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
            if (!ok)
                return false;
        }
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    return true;
}

const char* CrashCatcher::ExceptionName(uint32_t code)
{
    for (const ExceptionRow& row : kExceptionNames)
        if (row.code == code)
            return row.name;
    return nullptr;
}

const char* CrashCatcher::PathLeaf(const char* path)
{
    const char* leaf = path;
    for (const char* p = path; *p != '\0'; ++p)
        if (*p == '/' || *p == '\\')
            leaf = p + 1;
    return leaf;
}

void CrashCatcher::NoteApplicationBlock(const std::string& text)
{
    int shown = gApplicationBlockShown.load();
    int next = shown == 0 ? 1 : 0;
    if (text.empty()) {
        gApplicationBlockShown = -1;
        return;
    }
    size_t n = text.size() < kApplicationBlockSize - 1 ? text.size() : kApplicationBlockSize - 1;
    std::memcpy(gApplicationBlock[next], text.data(), n);
    gApplicationBlock[next][n] = '\0';
    gApplicationBlockShown = next;
}

size_t CrashCatcher::BuildReport(const PlatformCrashInfo& info, char* out, size_t size)
{
    ReportText text{out, size};
    if (size == 0)
        return 0;
    out[0] = '\0';
    const PlatformCrashRegisters& r = info.registers;
    if (const char* name = ExceptionName(info.code))
        text.Format("Exception: %s (code 0x%x) at address %016llX in thread %llX\r\n", name, info.code,
                    Hex(info.address), Hex(info.threadId));
    else
        text.Format("Unknown exception: (code 0x%x) at address %016llX in thread %llX\r\n", info.code,
                    Hex(info.address), Hex(info.threadId));

    char path[1024];
    uint32_t segment = 0;
    uint32_t offset = 0;
    if (!PlatformLocateCodeAddress(info.address, path, sizeof path, &segment, &offset)) {
        path[0] = '\0';
        segment = 0;
        offset = 0;
    }
    text.Format("Module: %s\r\nLogical Address: %04X:%08X\r\n\r\n", PathLeaf(path), segment, offset);

    // The unwinder's frames, or the frame-pointer chain when it does not reach the fault.
    uint64_t frames[kMaxFrames];
    int count = PlatformWalkFaultingStack(info.address, frames, kMaxFrames);
    for (int i = 0; i < count; ++i)
        AppendFrame(text, frames[i], 0);
    // The frame-pointer chain: each frame holds the caller's frame and the return address.
    uint64_t pc = info.address;
    uint64_t frame = r.rbp;
    for (int i = 0; i < kMaxFrames && count == 0; ++i) {
        AppendFrame(text, pc, frame);
        uint64_t saved[2];
        if (frame == 0 || frame % 8 != 0 || !PlatformMemoryReadable(reinterpret_cast<const void*>(frame), sizeof saved))
            break;
        std::memcpy(saved, reinterpret_cast<const void*>(frame), sizeof saved);
        if (saved[0] <= frame || saved[0] % 8 != 0 || saved[1] == 0)
            break;
        pc = saved[1];
        frame = saved[0];
    }
    text.Append("\r\n");

    text.Format("RAX:%016llX RBX:%016llX RCX:%016llX RDX:%016llX RSI:%016llX RDI:%016llX\r\n", Hex(r.rax), Hex(r.rbx),
                Hex(r.rcx), Hex(r.rdx), Hex(r.rsi), Hex(r.rdi));
    text.Format("R8:%016llX R9:%016llX R10:%016llX R11:%016llX R12:%016llX R13:%016llX R14:%016llX R15:%016llX\r\n",
                Hex(r.r8), Hex(r.r9), Hex(r.r10), Hex(r.r11), Hex(r.r12), Hex(r.r13), Hex(r.r14), Hex(r.r15));
    text.Format("RIP:%016llX RSP:%016llX  RBP:%016llX\r\n", Hex(r.rip), Hex(r.rsp), Hex(r.rbp));
    text.Format("CS:%04X SS:%04X DS:%04X ES:%04X FS:%04X GS:%04X\r\n", r.cs, r.ss, r.ds, r.es, r.fs, r.gs);
    text.Format("Flags:%08X\r\n\r\n", static_cast<unsigned>(r.flags));

    char system[512];
    PlatformDescribeSystem(system, sizeof system);
    text.Append(system);
    text.Append("\r\n");

    int shown = gApplicationBlockShown.load();
    if (shown >= 0) {
        text.Append("\r\n");
        text.Append(gApplicationBlock[shown]);
    }

    text.Append("\r\nModules:\r\n");
    PlatformListLoadedObjects(AppendObject, &text);

    // The last lines the program wrote to its debug output, with CR LF line ends.
    static char recent[4096];
    if (PlatformRecentDebugOutput(recent, sizeof recent) > 0) {
        text.Append("\r\nDebug Output:\r\n");
        char previous = '\0';
        for (const char* p = recent; *p != '\0'; previous = *p++) {
            char one[2] = {*p, '\0'};
            if (*p == '\n' && previous != '\r')
                text.Append("\r");
            text.Append(one);
        }
    }
    return text.length;
}

bool CrashCatcher::SaveReportFile(const char* text, size_t length)
{
    // The report keeps its own CR LF line ends; one more ends the file.
    if (length + 2 < kReportSize && text != gReport) {
        std::memcpy(gReport, text, length);
    } else if (text != gReport) {
        length = kReportSize - 3;
        std::memcpy(gReport, text, length);
    } else if (length + 2 >= kReportSize) {
        length = kReportSize - 3;
    }
    gReport[length] = '\r';
    gReport[length + 1] = '\n';
    return PlatformWriteWholeFile(ReportPath(), gReport, length + 2);
}

const char* CrashCatcher::ReportPath()
{
    const char* path = PlatformFaultReportPath();
    return path[0] != '\0' ? path : kReportFile;
}

std::vector<std::string> CrashCatcher::ReporterArguments(const ReportSetup& setup, const std::string& title)
{
    std::vector<std::string> arguments{title};
    if (!setup.submitHost.empty())
        arguments.insert(arguments.end(), {"--host", setup.submitHost});
    if (setup.hasApplication)
        arguments.push_back("--app");
    arguments.insert(arguments.end(), {"--product", setup.productName, "--version", setup.productVersion});
    if (setup.attachFile)
        arguments.insert(arguments.end(), {"--attach", setup.attachmentPath});
    for (const auto& [name, value] : setup.extraFields)
        arguments.insert(arguments.end(), {"--field", name + "=" + value});
    return arguments;
}

bool CrashCatcher::ParseReporterArguments(const std::vector<std::string>& arguments, std::string& title,
                                          ReportSetup& setup)
{
    if (arguments.empty())
        return false;
    title = arguments[0];
    setup = ReportSetup();
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (option == "--app") {
            setup.hasApplication = true;
            continue;
        }
        if (i + 1 >= arguments.size())
            return false;
        const std::string& value = arguments[++i];
        if (option == "--host") {
            // Only a host goes into the request (the report stays on disk otherwise).
            if (!IsSubmitHost(value))
                return false;
            setup.submitHost = value;
        } else if (option == "--product") {
            setup.productName = value;
        } else if (option == "--version") {
            setup.productVersion = value;
        } else if (option == "--report") {
            setup.reportPath = value;
        } else if (option == "--attach") {
            setup.attachFile = true;
            setup.attachmentPath = value;
        } else if (option == "--field") {
            size_t equals = value.find('=');
            if (equals == std::string::npos)
                return false;
            setup.extraFields[value.substr(0, equals)] = value.substr(equals + 1);
        } else {
            return false;
        }
    }
    return true;
}

namespace {

CrashCatcher::ReportSetup& NotedSetupStore()
{
    static CrashCatcher::ReportSetup* noted = new CrashCatcher::ReportSetup();
    return *noted;
}

}  // namespace

CrashCatcher::ReportSetup CrashCatcher::NotedSetup() { return NotedSetupStore(); }

void CrashCatcher::NoteReporter(const std::string& path, const ReportSetup& setup)
{
    NotedSetupStore() = setup;
    gReporterReady = false;
    gApplicationNoted = setup.hasApplication;
    if (path.empty() || path[0] != '/')
        return;
    std::vector<std::string> arguments = ReporterArguments(setup, std::string());
    size_t used = 0;
    size_t count = 0;
    auto place = [&](const std::string& text) {
        if (count >= kReporterMaxArguments || used + text.size() + 1 > kReporterArenaSize)
            return false;
        std::memcpy(gReporterArena + used, text.c_str(), text.size() + 1);
        gReporterArgv[count++] = gReporterArena + used;
        used += text.size() + 1;
        return true;
    };
    place(path);
    gReporterTitle[0] = '\0';
    gReporterArgv[count++] = gReporterTitle;
    // Options go in pairs (but "--app"); a pair that does not fit is left out whole.
    for (size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--app") {
            place(arguments[i]);
            continue;
        }
        if (i + 1 >= arguments.size())
            break;
        size_t usedBefore = used;
        size_t countBefore = count;
        if (!place(arguments[i]) || !place(arguments[i + 1])) {
            used = usedBefore;
            count = countBefore;
        }
        ++i;
    }
    gReporterArgv[count] = nullptr;
    gReporterArgumentCount = count;
    gReporterReady = true;
}

const char* CrashCatcher::CloseRecordedDemo(LumoAppBase& app)
{
    const char* attachment = nullptr;
    bool recording = app.demo.recording;
    if (recording && app.demo.demoStream) {
        // The end of the recording: the pending updates, then command 31.
        app.DemoWriteTimeDelta();
        app.DemoPutLongHeader(31);
        app.SaveDemoFile();
        const std::string& path = app.demo.demoFileName;
        if (path.size() < sizeof gDemoAttachment) {
            std::memcpy(gDemoAttachment, path.c_str(), path.size() + 1);
            attachment = gDemoAttachment;
        }
    }
    // A file the application names goes instead.
    const std::string path = app.CrashAttachmentPath();
    if (!path.empty() && path.size() < sizeof gApplicationAttachment) {
        std::memcpy(gApplicationAttachment, path.c_str(), path.size() + 1);
        attachment = gApplicationAttachment;
    }
    app.demo.recording = false;
    app.demo.playing = false;
    return attachment;
}

void CrashCatcher::OnFault(const PlatformCrashInfo& info, void*)
{
    size_t length = BuildReport(info, gReport, kReportSize - 2);
    SaveReportFile(gReport, length);
    if (!gReporterReady)
        return;
    uint32_t segment = 0;
    uint32_t offset = 0;
    char path[8];
    PlatformLocateCodeAddress(info.address, path, sizeof path, &segment, &offset);
    std::snprintf(gReporterTitle, sizeof gReporterTitle, "Exception at %04X:%08X", segment, offset);
    size_t count = gReporterArgumentCount;
    auto append = [&count](const char* option, const char* value) {
        if (count + 2 > kReporterMaxArguments)
            return;
        gReporterArgv[count] = const_cast<char*>(option);
        gReporterArgv[count + 1] = const_cast<char*>(value);
        gReporterArgv[count + 2] = nullptr;
        count += 2;
    };
    // The application gets out of the way (music off, its window hidden) and closes the
    // demo it records only once the report is safe on disk: a second fault in there ends
    // the process at once, and work that never returns ends it within seconds.
    if (gApplicationNoted && gLumoApp != nullptr) {
        PlatformArmCrashWatchdog(5);
        gLumoApp->OnCrash();
        const char* attachment = CloseRecordedDemo(*gLumoApp);
        PlatformArmCrashWatchdog(0);
        if (attachment != nullptr)
            append("--attach", attachment);
    }
    // The reporter reads the report where it was written.
    append("--report", ReportPath());
    PlatformSpawnAndWait(gReporterArgv[0], gReporterArgv);
}

}  // namespace Lumo
