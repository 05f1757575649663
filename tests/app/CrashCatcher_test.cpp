// The crash report built from a fault's facts: its exception line, module and logical
// address, registers and the file it is saved to.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <csignal>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "AppTestSupport.h"
#include "app/CrashCatcher.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "platform/folders.h"

using Lumo::CrashCatcher;

namespace {

// Builds a report into a static 64 KB buffer and copies just the returned number of characters, so
// the text needs no terminator. The buffer is shared by the calls, but each caller gets its own
// string and may keep it across later reports.
std::string Report(const PlatformCrashInfo& info)
{
    static char text[64 * 1024];
    size_t length = CrashCatcher::BuildReport(info, text, sizeof text);
    return std::string(text, length);
}

// Starts from an all-zero structure and fills in only what the tests look for. The registers left
// out stay zero, which is why the expected text has SS, DS, ES, FS and GS as 0000. The instruction
// pointer is set to the fault address, so the exception line and the RIP field must show the same
// value.
PlatformCrashInfo Fault(uint32_t code, uint64_t address)
{
    PlatformCrashInfo info{};
    info.code = code;
    info.address = address;
    info.threadId = 0x1A2B;
    info.registers.rip = address;
    info.registers.rsp = 0x7FFF0000;
    info.registers.rbp = 0;  // no frame chain to walk
    info.registers.rax = 0xDEADBEEF;
    info.registers.cs = 0x33;
    info.registers.flags = 0x246;
    return info;
}

}  // namespace

TEST(CrashCatcherTest, ExceptionLineNamesTheCodeOrCallsItUnknown)
{
    struct Case {
        uint32_t code;
        const char* line;
    };
    // The code is printed in lower-case hex without padding (0x6), the address as sixteen
    // upper-case digits and the thread in upper-case hex. Code 0 has a name, so zero does not
    // count as unknown. An unnamed code changes the wording too: the colon comes before the
    // bracket and no name is given.
    const Case cases[] = {
        {0xC0000005, "Exception: Access Violation (code 0xc0000005) at address 0000000000ABCDEF in thread 1A2B\r\n"},
        {0xC00000FD, "Exception: Stack Overflow (code 0xc00000fd) at address 0000000000ABCDEF in thread 1A2B\r\n"},
        {0x00000000, "Exception: Wait 0 (code 0x0) at address 0000000000ABCDEF in thread 1A2B\r\n"},
        {0x6, "Unknown exception: (code 0x6) at address 0000000000ABCDEF in thread 1A2B\r\n"},
        {0xFFFFFFFF, "Unknown exception: (code 0xffffffff) at address 0000000000ABCDEF in thread 1A2B\r\n"},
    };
    for (const Case& c : cases) {
        std::string report = Report(Fault(c.code, 0xABCDEF));
        // Cuts out the first line with its CR LF. If the report held no line feed, npos + 1 would
        // wrap to 0, the cut would be empty and the comparison would fail.
        EXPECT_EQ(report.substr(0, report.find('\n') + 1), c.line);
    }
}

TEST(CrashCatcherTest, AnAddressOutsideEveryObjectHasNoModule)
{
    // Address 0x10 lies in no loaded object, so the module name stays blank and the logical
    // address is all zeros, yet both lines are still written.
    std::string report = Report(Fault(0xC0000005, 0x10));
    EXPECT_NE(report.find("\r\nModule: \r\nLogical Address: 0000:00000000\r\n\r\n"), std::string::npos);
    EXPECT_NE(report.find("\r\nRAX:00000000DEADBEEF RBX:"), std::string::npos);
    EXPECT_NE(report.find("\r\nRIP:0000000000000010 RSP:000000007FFF0000  RBP:0000000000000000\r\n"),
              std::string::npos);
    EXPECT_NE(report.find("\r\nCS:0033 SS:0000 DS:0000 ES:0000 FS:0000 GS:0000\r\nFlags:00000246\r\n"),
              std::string::npos);
    EXPECT_NE(report.find("\r\nSystem: "), std::string::npos);
}

TEST(CrashCatcherTest, CodeInTheProgramHasItsModuleAndSegment)
{
    // The address of the Report helper is used because it surely lies in the running program's own
    // code. The expected module is the leaf name of the test binary, so renaming that binary means
    // changing this text. Only the first two digits of the segment are compared, because the rest
    // depends on how the program was linked.
    uint64_t address = reinterpret_cast<uint64_t>(&Report);
    std::string report = Report(Fault(0xC0000005, address));
    EXPECT_NE(report.find("\r\nModule: test_app\r\nLogical Address: 00"), std::string::npos) << report;
}

TEST(CrashCatcherTest, ApplicationBlockFollowsTheSystemWhileAnApplicationLives)
{
    {
        // The inner scope ends the application's life before the last check. The block noted
        // inside it must be gone from the next report, although nothing here clears it by hand.
        LumoTest::TestApp app;
        CrashCatcher::NoteApplicationBlock("Product: Probe\r\n");
        EXPECT_NE(Report(Fault(0xC0000005, 0x10)).find("\r\n\r\nProduct: Probe\r\n"), std::string::npos);
    }
    EXPECT_EQ(Report(Fault(0xC0000005, 0x10)).find("Product: "), std::string::npos);
}

TEST(CrashCatcherTest, ReportFileEndsLinesInCrLfOnly)
{
    LumoTest::TestFolder();
    std::string folder = LumoTest::TestFolder() + "/report";
    mkdir(folder.c_str(), 0700);
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    // SaveReportFile takes no path and writes crash.txt into the working folder, so the test moves
    // into a folder of its own. The relative read below has to come before the move back, and the
    // move back has to succeed or later tests would run from the wrong folder.
    ASSERT_EQ(chdir(folder.c_str()), 0);
    const std::string text = "Exception: x\r\n\r\nlast";
    EXPECT_TRUE(CrashCatcher::SaveReportFile(text.data(), text.size()));
    std::vector<uint8_t> bytes = LumoTest::ReadFileBytes("crash.txt");
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text + "\r\n");
}

TEST(CrashCatcherTest, PathLeaf)
{
    struct Case {
        const char* path;
        const char* leaf;
    };
    // Both kinds of slash separate, and the last one of either kind decides: "a\\b/c" gives "c". A
    // path that ends in a separator has an empty leaf, and a path without one is its own leaf.
    const Case cases[] = {
        {"/a/b/c.so", "c.so"}, {"c:\\x\\y.exe", "y.exe"}, {"a\\b/c", "c"}, {"plain", "plain"}, {"dir/", ""}, {"", ""}};
    for (const Case& c : cases)
        EXPECT_STREQ(CrashCatcher::PathLeaf(c.path), c.leaf) << c.path;
}

TEST(CrashCatcherTest, TheLastDebugLinesEndTheReportInCrLf)
{
    // One call carries two lines with different endings. The bare line feed must come out as CR
    // LF, and the line that already ends in CR LF must not gain a second CR, which the search for
    // "\r\r\n" checks.
    OutputDebugStringA("crash test: first line\nsecond line already CR LF\r\n");
    std::string report = Report(Fault(0xC0000005, 0x10));
    size_t section = report.find("\r\nDebug Output:\r\n");
    ASSERT_NE(section, std::string::npos);
    // Also fails when the module list is missing, since npos is greater than any position found.
    EXPECT_LT(report.find("\r\nModules:\r\n"), section);
    EXPECT_NE(report.find("crash test: first line\r\nsecond line already CR LF\r\n", section), std::string::npos);
    EXPECT_EQ(report.find("\r\r\n", section), std::string::npos);
}

// The report file replaces what is under its name whole: a link planted as crash.txt
// is replaced, not written through, and no temporary is left beside it.
TEST(CrashCatcherTest, ReportFileReplacesAPlantedLinkInsteadOfFollowingIt)
{
    std::string folder = LumoTest::TestFolder() + "/linked-report";
    mkdir(folder.c_str(), 0700);
    const std::string victim = folder + "/victim.txt";
    LumoTest::WriteFileBytes(victim, {'m', 'i', 'n', 'e'});
    // symlink fails if crash.txt already exists, so the folder must not hold one when the test
    // starts.
    ASSERT_EQ(symlink(victim.c_str(), (folder + "/crash.txt").c_str()), 0);
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    const std::string text = "Exception: x";
    EXPECT_TRUE(CrashCatcher::SaveReportFile(text.data(), text.size()));
    struct stat st {};
    // lstat looks at the name itself. A plain stat would follow a link to victim.txt and call that
    // a regular file, hiding the failure.
    EXPECT_EQ(lstat("crash.txt", &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << "crash.txt is still a link";
    std::vector<uint8_t> bytes = LumoTest::ReadFileBytes("crash.txt");
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text + "\r\n");
    EXPECT_EQ(LumoTest::ReadFileBytes(victim), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory is iterated in no fixed order, so the names are sorted before the comparison. A
    // temporary file left behind would show up as a third name.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"crash.txt", "victim.txt"}));
}

// Under a kept program folder the report goes where the file layer sends the program's
// writes, the player's folder, and the working folder (the program's) gets nothing. A
// forked child faults for real.
TEST(CrashCatcherTest, AFaultUnderAKeptProgramFolderReportsInThePlayersFolder)
{
    const std::string base = LumoTest::TestFolder() + "/kept-report";
    const std::string program = base + "/program";
    const std::string user = base + "/user";
    // Clears what an earlier run may have left, since an old crash.txt could make either of the
    // file checks below give the wrong answer. Only the program folder is created afterwards.
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(program);
    // The fault ends the process it happens in, so it is raised in a child. The changed working
    // folder, the kept program folder and the installed handlers end with the child too and do not
    // reach the other tests.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child leaves through _exit so that it does not run the exit handlers copied from the
        // test process. Each way out has its own status, shown by the parent's message: 3 for the
        // setup, 5 for the mapping, 4 when the write did not fault.
        if (!SetCurrentDirectoryA(program.c_str()) || !PlatformKeepProgramFolder(program.c_str(), user.c_str()))
            _exit(3);
        CrashCatcher::Install();
        // A page nobody may touch: a write faults without a sanitizer stepping in first.
        void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED)
            _exit(5);
        *static_cast<volatile int*>(page) = 1;
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child must still die from the signal after its report is written. A handler that ended
    // it with an ordinary exit would fail here.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended with " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    const std::vector<uint8_t> bytes = LumoTest::ReadFileBytes(user + "/crash.txt");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()).rfind("Exception: Access Violation", 0), 0u)
        << "no report in the player's folder";
    EXPECT_FALSE(std::filesystem::exists(program + "/crash.txt")) << "a report in the program's folder";
    std::filesystem::remove_all(base);
}

// The submit host goes into the upload's header lines: only a host name or dotted
// address with an optional port is one.
TEST(CrashCatcherTest, ASubmitHostIsAHostAndAnOptionalPortOnly)
{
    struct Case {
        const char* host;
        bool taken;
    };
    // The port must be a whole number from 1 to 65535, so 0 and 65536 mark the two limits. A colon
    // promises a port: with nothing, extra letters or a second colon after it, the text is refused
    // as a whole and not shortened to its valid beginning.
    const Case cases[] = {
        {"reports.example.com", true},
        {"localhost", true},
        {"127.0.0.1:8080", true},
        {"a-b.c9:65535", true},
        {"reports.example.com\r\nX-Extra: 1", false},
        {"reports.example.com\n", false},
        {"host name", false},
        {"http://reports.example.com", false},
        {"reports.example.com/upload", false},
        {"user@reports.example.com", false},
        {"reports.example.com:", false},
        {"reports.example.com:0", false},
        {"reports.example.com:65536", false},
        {"reports.example.com:80x", false},
        {"reports.example.com:8080:1", false},
        {"-reports.example.com", false},
        {"reports..example.com", false},
        {":8080", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CrashCatcher::IsSubmitHost(c.host), c.taken) << c.host;
        // The reporter refuses such a host on its command line too.
        std::string title;
        CrashCatcher::ReportSetup setup;
        EXPECT_EQ(CrashCatcher::ParseReporterArguments({"t", "--host", c.host}, title, setup), c.taken) << c.host;
    }
}

namespace {

class FieldsApp : public LumoTest::TestApp {
public:
    void AddCrashUploadFields(std::map<std::string, std::string>& fields) override
    {
        fields["level"] = "12";
        fields["seed"] = "77";
    }
};

}  // namespace

// What the application adds to the upload, and its submit host, reach the reporter; a
// setting that is no host is refused (reports are kept on disk, not sent).
TEST(CrashCatcherTest, TheApplicationsFieldsAndOnlyAValidHostAreNoted)
{
    LumoTest::TestFolder();
    FieldsApp app;
    app.registryKey = "LumoTest\\CrashFields";
    // Both rounds use the same application, the valid host first. In the second round submitHost
    // must be empty, so a refused setting also removes the host noted in the round before, while
    // the extra fields are still taken.
    for (const char* host : {"reports.example.com:8080", "reports.example.com\r\nX-Extra: 1"}) {
        SCOPED_TRACE(host);
        ASSERT_TRUE(app.WriteRegistryString(host, "CrashSubmitHost"));
        CrashCatcher::NoteApplication(&app);
        CrashCatcher::ReportSetup noted = CrashCatcher::NotedSetup();
        EXPECT_EQ(noted.extraFields, (std::map<std::string, std::string>{{"level", "12"}, {"seed", "77"}}));
        EXPECT_TRUE(noted.hasApplication);
        EXPECT_EQ(noted.submitHost, CrashCatcher::IsSubmitHost(host) ? host : "");
    }
    // Noting no application drops the fields taken from the last one, so they do not reach the
    // reports of later tests.
    CrashCatcher::NoteApplication(nullptr);
    EXPECT_TRUE(CrashCatcher::NotedSetup().extraFields.empty());
}
