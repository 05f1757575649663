/*
 * Checks the registry calls of the platform layer, which keep their keys and values in a text
 * file, lumo/registry, under XDG_CONFIG_HOME. The tests change values through key handles, then
 * flush, wait, reload or end a process, and look at the result either through the calls or in the
 * raw file. A reload drops what is in memory, so whatever is read after it must have come from the
 * file. Together they cover exact storage, error codes, failed and interrupted writes, delayed
 * writing, threads and damaged input.
 */
#include "platform/registry.h"
#include "platform/testing.h"

#include "TempFolder.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Gives each test its own empty settings folder, so no test sees the keys of another.
class Registry : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the reload, which has to find the file in the new folder rather than the
        // previous test's.
        setenv("XDG_CONFIG_HOME", config_.Path().c_str(), 1);
        PlatformTestReloadRegistry();
    }
    // A failure armed without a limit would otherwise carry over into the next test.
    void TearDown() override { PlatformTestClearFailures(); }

    // Reads the file as raw bytes, past the registry calls. A file that does not exist yet gives
    // an empty string.
    std::string SettingsText() const
    {
        std::ifstream in(config_ / "lumo/registry", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The names in the settings folder, sorted.
    std::vector<std::string> FolderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(config_ / "lumo"))
            names.push_back(entry.path().filename().string());
        // The directory iterator promises no order, and the tests compare whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    TempFolder config_;
};

// One value to write and read back. The bytes are the complete expected data: a string has no
// terminator unless it is listed.
struct Stored {
    const char* name;
    DWORD type;
    std::vector<uint8_t> bytes;
};

TEST_F(Registry, EveryKindKeepsItsExactBytesAcrossAReload)
{
    // Several names and data bytes use characters that have a meaning in the file itself, such as
    // quotes, brackets, percent signs, equals signs and newlines. They must come back unchanged,
    // as must empty data, an empty name and a REG_DWORD of three bytes.
    const std::vector<Stored> values = {
        {"MusicVolume", REG_DWORD, {0x4B, 0, 0, 0}},
        {"DemoJumpTime", REG_SZ, {'1', '2', ':', '3', '0'}},  // no terminator, as written
        {"DisplayGUID", REG_BINARY, {0, 0xFF, '"', '%', '\n', '[', ']', '=', 0x80, 1, 2, 3, 4, 5, 6, 7}},
        {"Empty", REG_BINARY, {}},
        {"Odd \"name\"=[x]%\x01", REG_SZ, {'v'}},
        {"", REG_DWORD, {1, 2, 3}},  // the key's default value; sizes are not checked against the kind
    };
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Maker\\Game\\Test3D", 0, const_cast<char*>("Key"),
                              REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, &disposition),
              static_cast<LSTATUS>(ERROR_SUCCESS));
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    for (const Stored& v : values) {
        ASSERT_EQ(RegSetValueExA(key, v.name, 0, v.type, v.bytes.data(), static_cast<DWORD>(v.bytes.size())),
                  static_cast<LSTATUS>(ERROR_SUCCESS))
            << v.name;
    }
    EXPECT_EQ(RegCloseKey(key), static_cast<LSTATUS>(ERROR_SUCCESS));

    // No flush comes before this, so changes still pending must reach the file before it is read
    // again.
    PlatformTestReloadRegistry();  // everything below comes from the file
    // Opened in different case from the creation above; key names are matched without regard to
    // case.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\MAKER\\game\\test3d", 0, KEY_READ, &key),
              static_cast<LSTATUS>(ERROR_SUCCESS));
    for (const Stored& v : values) {
        DWORD type = 0;
        DWORD size = 0;
        // With a null data pointer the call succeeds and only reports type and size, which is how
        // a caller learns how much room to provide.
        ASSERT_EQ(RegQueryValueExA(key, v.name, nullptr, &type, nullptr, &size), static_cast<LSTATUS>(ERROR_SUCCESS));
        EXPECT_EQ(size, v.bytes.size()) << v.name;
        // Four spare bytes filled with 0xCC show any write past the data. For MusicVolume 4 bytes
        // are stored in a buffer of 8, and read[4] must still be 0xCC.
        std::vector<uint8_t> read(size + 4, 0xCC);
        size = static_cast<DWORD>(read.size());
        ASSERT_EQ(RegQueryValueExA(key, v.name, nullptr, &type, read.data(), &size),
                  static_cast<LSTATUS>(ERROR_SUCCESS));
        EXPECT_EQ(type, v.type) << v.name;
        EXPECT_EQ(std::vector<uint8_t>(read.begin(), read.begin() + size), v.bytes) << v.name;
        EXPECT_EQ(read[size], 0xCC) << v.name;  // nothing added after the stored bytes
    }
    // A short buffer gets nothing and learns the size.
    uint8_t small[3] = {9, 9, 9};
    DWORD size = sizeof(small);
    EXPECT_EQ(RegQueryValueExA(key, "DisplayGUID", nullptr, nullptr, small, &size),
              static_cast<LSTATUS>(ERROR_MORE_DATA));
    // The size now holds the 16 bytes needed instead of the 3 offered, and the buffer keeps its
    // nines.
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(small[0], 9);
    // A key opened for reading cannot write.
    DWORD one = 1;
    EXPECT_EQ(RegSetValueExA(key, "Is3D", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4),
              static_cast<LSTATUS>(ERROR_ACCESS_DENIED));
    RegCloseKey(key);

    // Parents were created with the spelling first used.
    EXPECT_NE(SettingsText().find("[HKEY_CURRENT_USER\\SOFTWARE\\Maker]\n"), std::string::npos);
}

TEST_F(Registry, MissingKeysValuesAndDeletion)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Nobody", 0, KEY_READ, &key),
              static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND));
    // A failed open leaves the caller's handle null.
    EXPECT_EQ(key, nullptr);

    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "software\\corvalis\\Merrowdeck", 0, nullptr, 0,
                              KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, nullptr, &key, nullptr),
              static_cast<LSTATUS>(ERROR_SUCCESS));
    // With every output pointer null the query is purely a test of existence.
    EXPECT_EQ(RegQueryValueExA(key, "DMark", nullptr, nullptr, nullptr, nullptr),
              static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND));
    const BYTE text[] = {'a', 'b'};
    ASSERT_EQ(RegSetValueExA(key, "DMark", 0, REG_SZ, text, 2), static_cast<LSTATUS>(ERROR_SUCCESS));
    // Value names ignore case too: "dmark" removes "DMark", so the second deletion finds nothing.
    ASSERT_EQ(RegDeleteValueA(key, "dmark"), static_cast<LSTATUS>(ERROR_SUCCESS));
    EXPECT_EQ(RegDeleteValueA(key, "DMark"), static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(RegQueryValueExA(key, "DMark", nullptr, nullptr, nullptr, nullptr),
              static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND));
    ASSERT_EQ(RegCloseKey(key), static_cast<LSTATUS>(ERROR_SUCCESS));
    // Closing ends the handle's life, and later uses of it are answered with an error code.
    EXPECT_EQ(RegCloseKey(key), static_cast<LSTATUS>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(RegQueryValueExA(key, "DMark", nullptr, nullptr, nullptr, nullptr),
              static_cast<LSTATUS>(ERROR_INVALID_HANDLE));

    DWORD disposition = 0;
    // Neither the trailing backslash nor the different case makes a new key, which the disposition
    // proves.
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvalis\\merrowdeck\\", 0, nullptr, 0, KEY_READ, nullptr,
                              &key, &disposition),
              static_cast<LSTATUS>(ERROR_SUCCESS));
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(key);
}

TEST_F(Registry, InjectedAndWriteFailuresLeaveTheStoreUnchanged)
{
    HKEY key = nullptr;
    // The failure is armed for one call and carries the code to return, so the identical call
    // after it succeeds.
    PlatformTestFailCall("RegCreateKeyExA", 1, ERROR_ACCESS_DENIED);
    EXPECT_EQ(
        RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Game", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        static_cast<LSTATUS>(ERROR_ACCESS_DENIED));
    ASSERT_EQ(
        RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Game", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        static_cast<LSTATUS>(ERROR_SUCCESS));
    DWORD value = 50;
    ASSERT_EQ(RegSetValueExA(key, "SfxVolume", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4),
              static_cast<LSTATUS>(ERROR_SUCCESS));
    PlatformTestFailCall("RegQueryValueExA", 1, ERROR_FILE_NOT_FOUND);
    DWORD size = 4;
    EXPECT_EQ(RegQueryValueExA(key, "SfxVolume", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
              static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND));

    // Puts the value 50 into the file, the state that each pass of the loop below expects to start
    // from.
    ASSERT_EQ(RegFlushKey(key), static_cast<LSTATUS>(ERROR_SUCCESS));

    // A write that fails at any step is reported by the flush; the file under the name
    // is the old one, whole, no temporary is left beside it, and the change stays to be
    // written by the next flush.
    for (const char* call : {"PlatformOpenFile", "PlatformFlushFile"}) {
        SCOPED_TRACE(call);
        const std::string before = SettingsText();
        // The file holds the name, the kind and the bytes in hex. 50 is 0x32, and REG_DWORD is
        // kind 4 with its lowest byte first, hence 4:32000000.
        ASSERT_NE(before.find("\"SfxVolume\"=4:32000000"), std::string::npos) << before;
        value = 99;
        ASSERT_EQ(RegSetValueExA(key, "SfxVolume", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4),
                  static_cast<LSTATUS>(ERROR_SUCCESS));
        // A count of -1 keeps the call failing until the failures are cleared, so a repeated
        // attempt cannot succeed during the checks.
        PlatformTestFailCall(call, -1, 0);
        EXPECT_EQ(RegFlushKey(key), static_cast<LSTATUS>(ERROR_CANTWRITE));
        EXPECT_EQ(SettingsText(), before);
        // The lock file stays in the folder between writes; a temporary copy would show up here as
        // a third entry.
        EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"registry", "registry.lock"}));
        size = 4;
        ASSERT_EQ(RegQueryValueExA(key, "SfxVolume", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
                  static_cast<LSTATUS>(ERROR_SUCCESS));
        EXPECT_EQ(value, 99u) << "the change is kept for the next write";
        PlatformTestClearFailures();
        // Nothing has been set again since the failed flush, so this one succeeds only in writing
        // the change that was kept: 99 is 0x63.
        ASSERT_EQ(RegFlushKey(key), static_cast<LSTATUS>(ERROR_SUCCESS));
        EXPECT_NE(SettingsText().find("\"SfxVolume\"=4:63000000"), std::string::npos);
        // Back to 50, so the pass for the other call starts from the same file.
        value = 50;
        ASSERT_EQ(RegSetValueExA(key, "SfxVolume", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4),
                  static_cast<LSTATUS>(ERROR_SUCCESS));
        ASSERT_EQ(RegFlushKey(key), static_cast<LSTATUS>(ERROR_SUCCESS));
    }
    RegCloseKey(key);
}

// The new copy of the file goes under a name nobody else chose, created exclusively:
// a link planted where an earlier version wrote its copy ("registry.tmp" and the
// process number) is not written through.
TEST_F(Registry, APlantedLinkIsNotWrittenThrough)
{
    const std::string victim = config_ / "victim";
    config_.Write("victim", "not the settings");
    // The folder has to exist before a link can be made in it, as the store has not written
    // anything yet.
    config_.MakeFolder("lumo");
    // The link has the name made of "registry.tmp" and this process's number, and points to a file
    // outside the settings folder. Writing through it would replace the victim's text.
    ASSERT_EQ(symlink(victim.c_str(), (config_ / ("lumo/registry.tmp" + std::to_string(getpid()))).c_str()), 0);
    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Game", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        static_cast<LSTATUS>(ERROR_SUCCESS));
    DWORD value = 7;
    ASSERT_EQ(RegSetValueExA(key, "Level", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4),
              static_cast<LSTATUS>(ERROR_SUCCESS));
    ASSERT_EQ(RegFlushKey(key), static_cast<LSTATUS>(ERROR_SUCCESS));
    RegCloseKey(key);
    std::ifstream in(victim, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "not the settings");
    // Shows that the flush really wrote the settings, since an untouched victim alone would also
    // fit a write that never happened.
    EXPECT_NE(SettingsText().find("\"Level\"=4:07000000"), std::string::npos);
}

// Many changes in a row write the file once, not once each: the settings file is only
// written when something changed, together, a moment after the first change (or at a
// flush, or at exit).
TEST_F(Registry, ManyChangesAreWrittenTogether)
{
    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Game", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        static_cast<LSTATUS>(ERROR_SUCCESS));
    // Creating the key is itself a change. Writing it now leaves the values below as the only
    // thing pending.
    ASSERT_EQ(RegFlushKey(key), static_cast<LSTATUS>(ERROR_SUCCESS));
    const std::string before = SettingsText();

    for (DWORD i = 0; i < 20; ++i) {
        const std::string name = "Value" + std::to_string(i);
        ASSERT_EQ(RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&i), 4),
                  static_cast<LSTATUS>(ERROR_SUCCESS));
    }
    // Relies on the twenty calls taking less time than the delay before the write.
    EXPECT_EQ(SettingsText(), before) << "the file was written for a single change";

    // Written a moment later without being asked.
    for (int i = 0; i < 1000 && SettingsText().find("\"Value19\"") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The wait above ends when Value19 appears, or after 1000 pauses of 10 ms, about ten seconds.
    // Value19 was set last, so a file that contains it must contain the other nineteen as well.
    const std::string text = SettingsText();
    for (int i = 0; i < 20; ++i)
        EXPECT_NE(text.find("\"Value" + std::to_string(i) + "\"="), std::string::npos) << i;

    // Nothing changed: nothing is written.
    struct stat first {};
    ASSERT_EQ(stat((config_ / "lumo/registry").c_str(), &first), 0);
    ASSERT_EQ(RegFlushKey(key), static_cast<LSTATUS>(ERROR_SUCCESS));
    struct stat now {};
    ASSERT_EQ(stat((config_ / "lumo/registry").c_str(), &now), 0);
    // Seconds and nanoseconds are both compared, because a rewrite within the same second would
    // differ only in the nanoseconds.
    EXPECT_EQ(now.st_mtim.tv_nsec, first.st_mtim.tv_nsec);
    EXPECT_EQ(now.st_mtim.tv_sec, first.st_mtim.tv_sec);
    RegCloseKey(key);
}

// A program that ends at once after a change still has it in the file: what is pending
// is written at exit.
TEST_F(Registry, ChangesReachTheFileWhenTheProgramEnds)
{
    // The child inherits the fixture's environment, so it writes to the folder that the parent
    // reads afterwards.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        HKEY key = nullptr;
        DWORD value = 5;
        // The child collects its result in a flag instead of using ASSERT, which would return from
        // the test and let the child go on running the test program.
        bool ok = RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Game", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr) == ERROR_SUCCESS &&
                  RegSetValueExA(key, "Lives", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4) == ERROR_SUCCESS;
        RegCloseKey(key);
        // std::exit runs the exit handlers, which the pending write depends on; _exit would skip
        // them. Code 3 tells the parent that a registry call failed.
        std::exit(ok ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit code below means something only if the child ended normally and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(SettingsText().find("\"Lives\"=4:05000000"), std::string::npos) << SettingsText();
}

// The copies that interrupted writes left behind (a kill between making the copy and
// renaming it) go at the next start; files of other names stay.
TEST_F(Registry, TemporariesOfInterruptedWritesGoAtTheNextStart)
{
    // The first two names are "registry.tmp" followed directly by letters or digits, and they must
    // go. A hyphen, a further extension or a different stem marks a file that must stay.
    for (const char* name : {"lumo/registry.tmp12345", "lumo/registry.tmpAb3xZ9", "lumo/registry.tmp-mine",
                             "lumo/registry.tmpAb3xZ9.keep", "lumo/notes.tmp123456", "lumo/registry"})
        config_.Write(name, "Lumo settings 1\n");
    PlatformTestReloadRegistry();
    HKEY key = nullptr;
    // The lookup comes before the listing, so the check also holds if the store reads its folder
    // only on first use. The key itself does not matter.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Nobody", 0, KEY_READ, &key),
              static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND));
    // registry.lock was not among the files written above; the store makes it.
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"notes.tmp123456", "registry", "registry.lock",
                                                         "registry.tmp-mine", "registry.tmpAb3xZ9.keep"}));
}

// Four threads each open their own handle to one key and write 25 differently named values, so 100
// values must be found after the reload.
TEST_F(Registry, ConcurrentWritersLoseNoValue)
{
    constexpr int kThreads = 4;
    constexpr int kValues = 25;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([t] {
            HKEY key = nullptr;
            if (RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Shared", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                nullptr) != static_cast<LSTATUS>(ERROR_SUCCESS)) {
                // A thread that cannot open the key just ends; its absent values then fail the
                // queries below.
                return;
            }
            for (int i = 0; i < kValues; ++i) {
                std::string name = "v" + std::to_string(t) + "_" + std::to_string(i);
                // The number encodes thread and index, so a mix-up between values is noticed:
                // thread 2 stores 2007 under v2_7.
                DWORD data = static_cast<DWORD>(t * 1000 + i);
                RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&data), 4);
            }
            RegCloseKey(key);
        });
    }
    for (std::thread& w : writers) {
        // All writers must be done before the reload, or values set later would be missing from
        // the comparison.
        w.join();
    }
    PlatformTestReloadRegistry();
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Shared", 0, KEY_READ, &key),
              static_cast<LSTATUS>(ERROR_SUCCESS));
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kValues; ++i) {
            std::string name = "v" + std::to_string(t) + "_" + std::to_string(i);
            DWORD data = 0;
            DWORD size = 4;
            ASSERT_EQ(RegQueryValueExA(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&data), &size),
                      static_cast<LSTATUS>(ERROR_SUCCESS))
                << name;
            EXPECT_EQ(data, static_cast<DWORD>(t * 1000 + i));
        }
    }
    RegCloseKey(key);
}

TEST_F(Registry, DamagedLinesOfTheSettingsFileAreSkipped)
{
    // Each bad line has one defect: no key above it, an odd number of hex digits, letters that are
    // not hex, no kind, an open quote, an incomplete escape, or a key name that cannot be decoded.
    // Good and Text stand among them and must survive, Text even with a carriage return at its
    // end.
    config_.Write("lumo/registry",
                  "Lumo settings 1\n"
                  "\"Orphan\"=4:01000000\n"
                  "[HKEY_CURRENT_USER\\SOFTWARE\\Game]\n"
                  "\"Good\"=4:2A000000\n"
                  "\"Text\"=1:6869\r\n"
                  "\"OddHex\"=3:ABC\n"
                  "\"BadHex\"=3:zz\n"
                  "\"NoKind\"=:00\n"
                  "\"Unclosed=4:00\n"
                  "\"BadEscape%4\"=4:00000000\n"
                  "[%zz]\n"
                  "\"AfterBadKey\"=4:00000000\n");
    PlatformTestReloadRegistry();
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Game", 0, KEY_READ, &key),
              static_cast<LSTATUS>(ERROR_SUCCESS));
    DWORD value = 0;
    DWORD size = 4;
    ASSERT_EQ(RegQueryValueExA(key, "Good", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
              static_cast<LSTATUS>(ERROR_SUCCESS));
    // The bytes 2A 00 00 00 are read lowest first, which gives 0x2A, or 42.
    EXPECT_EQ(value, 42u);
    // Exactly two bytes, for 68 and 69. No terminator is stored, so the string below is built from
    // the size.
    char text[2];
    size = 2;
    ASSERT_EQ(RegQueryValueExA(key, "Text", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size),
              static_cast<LSTATUS>(ERROR_SUCCESS));
    EXPECT_EQ(std::string(text, size), "hi");
    // AfterBadKey is the subtle one: its line follows an unreadable key header and must not be
    // credited to Game, the last good key. A damaged header therefore ends the section before it.
    for (const char* missing : {"Orphan", "OddHex", "BadHex", "NoKind", "Unclosed", "BadEscape%4", "AfterBadKey"}) {
        EXPECT_EQ(RegQueryValueExA(key, missing, nullptr, nullptr, nullptr, nullptr),
                  static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND))
            << missing;
    }
    RegCloseKey(key);
}

}  // namespace
