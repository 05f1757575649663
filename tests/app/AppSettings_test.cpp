// Settings in the registry stand-in and the command line.
#include <gtest/gtest.h>

#include <utility>

#include "AppTestSupport.h"
#include "core/Paths.h"
#include "platform/cmdline.h"
#include "platform/registry.h"
#include "platform/testing.h"

using LumoTest::TestApp;

namespace {

// The shared test folder is requested before each test, ahead of the demo tests that build their
// paths from it.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { LumoTest::TestFolder(); }
};

// Reads a value straight from the store, bypassing the application.
bool StoredValue(const std::string& keyPath, const std::string& name, DWORD& type, std::string& bytes)
{
    HKEY key = nullptr;
    // A missing key is reported as false, with type and bytes left as they were.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    // Values longer than 256 bytes do not fit, so the query fails and the function returns false
    // rather than handing back part of the data.
    char data[256];
    DWORD size = sizeof data;
    bool ok =
        RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data), &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    // The length is passed explicitly because a DWORD's bytes contain zeros, which would cut off a
    // plain C string copy. The key is already closed here on both outcomes.
    if (ok)
        bytes.assign(data, size);
    return ok;
}

// Collects the options instead of acting on them, so the parsing tests can use names such as "-x"
// that the real ApplyOption would treat as a fatal error.
class OptionLog : public TestApp {
public:
    void ApplyOption(const std::string& name, const std::string& value) override { options.emplace_back(name, value); }
    std::vector<std::pair<std::string, std::string>> options;
};

}  // namespace

TEST_F(SettingsTest, SettingsRoundTripThroughTheRegistry)
{
    {
        TestApp app;
        app.registryKey = "LumoTest\\RoundTrip";
        // The level is stored as a whole percentage: 0.42 becomes 42, the byte 2A checked at the
        // end, and is divided back on loading. A level with finer steps than 0.01 would not
        // survive the round trip exactly.
        app.musicLevel = 0.42;
        app.soundLevel = 0.7;
        app.windowed = false;
        app.preferredX = 120;
        // A negative position checks that the sign survives storage in an unsigned DWORD.
        app.preferredY = -1;
        app.customCursors = true;
        app.waitForVSync = true;
        app.Mute(false);
        app.Mute(true);  // automatic mutes are not the user's
        app.SaveSettings();
    }
    // A fresh application with the same key, made after the first is gone, so the values can only
    // come from the store.
    TestApp app;
    app.registryKey = "LumoTest\\RoundTrip";
    app.LoadSettings();
    EXPECT_TRUE(app.settingsLoaded);
    EXPECT_DOUBLE_EQ(app.musicLevel, 0.42);
    EXPECT_DOUBLE_EQ(app.soundLevel, 0.7);
    EXPECT_FALSE(app.windowed);
    EXPECT_EQ(app.preferredX, 120);
    EXPECT_EQ(app.preferredY, -1);
    EXPECT_TRUE(app.customCursors);
    EXPECT_TRUE(app.waitForVSync);
    // Two mutes were made before saving but one comes back: the user's mute is kept and the
    // automatic one is dropped.
    EXPECT_EQ(app.muteCount, 1);

    DWORD type = 0;
    std::string bytes;
    ASSERT_TRUE(StoredValue("SOFTWARE\\LumoTest\\RoundTrip", "InProgress", type, bytes));
    EXPECT_EQ(type, REG_DWORD);
    // The explicit length of 4 keeps the zero bytes in the expected string; the number 1 is stored
    // with its lowest byte first.
    EXPECT_EQ(bytes, std::string("\x01\0\0\0", 4));
    ASSERT_TRUE(StoredValue("SOFTWARE\\LumoTest\\RoundTrip", "MusicVolume", type, bytes));
    EXPECT_EQ(bytes, std::string("\x2A\0\0\0", 4));
}

TEST_F(SettingsTest, EmptyKeyReadsAndWritesNothing)
{
    TestApp app;
    app.registryKey = "";
    app.LoadSettings();
    // Still the default level, since loading found no key to read from.
    EXPECT_DOUBLE_EQ(app.musicLevel, 0.85);
    // The 7 is a marker: a failed read must leave the caller's value alone, so callers can put
    // their default there beforehand.
    int32_t value = 7;
    EXPECT_FALSE(app.WriteRegistryInt(3, "Anything"));
    EXPECT_FALSE(app.ReadRegistryInt("Anything", value));
    EXPECT_EQ(value, 7);

    // A text stored under "RegistryKey" supplies the key.
    app.StoreText("RegistryKey", L"LumoTest\\FromText");
    app.LoadSettings();
    EXPECT_EQ(app.registryKey, "LumoTest\\FromText");
    DWORD type = 0;
    std::string bytes;
    // LoadSettings writes InProgress itself, so finding it under the new key shows that the key
    // from the text was used for writing too.
    EXPECT_TRUE(StoredValue("SOFTWARE\\LumoTest\\FromText", "InProgress", type, bytes));
}

TEST_F(SettingsTest, ValueNamesSplitAtTheirLastBackslash)
{
    TestApp app;
    // The trailing backslash must not produce a doubled or empty path part: the values are looked
    // up below under plain "Split\\Test3D" and "Split\\A\\B".
    app.registryKey = "LumoTest\\Split\\";
    ASSERT_TRUE(app.WriteRegistryString("bad mode", "Test3D\\RuntimeError"));
    // Only the last backslash separates the value name, so this writes the value C in the subkey
    // "A\\B", and the missing subkeys are created on the way.
    ASSERT_TRUE(app.WriteRegistryInt(5, "A\\B\\C"));
    DWORD type = 0;
    std::string bytes;
    ASSERT_TRUE(StoredValue("SOFTWARE\\LumoTest\\Split\\Test3D", "RuntimeError", type, bytes));
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(bytes, "bad mode");  // no terminating zero
    ASSERT_TRUE(StoredValue("SOFTWARE\\LumoTest\\Split\\A\\B", "C", type, bytes));
    int32_t value = 0;
    EXPECT_TRUE(app.ReadRegistryInt("A\\B\\C", value));
    EXPECT_EQ(value, 5);
    // A text is not an int.
    EXPECT_FALSE(app.ReadRegistryInt("Test3D\\RuntimeError", value));
    // Deletion has to split the name in the same way as writing, or the read that follows would
    // still find the value.
    app.DeleteRegistryValue("A\\B\\C");
    EXPECT_FALSE(app.ReadRegistryInt("A\\B\\C", value));
}

TEST_F(SettingsTest, CommandLineSplitsOptionsWithTheQuotingRules)
{
    using Options = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* text;
        Options expected;
    };
    // Quotes group text and are themselves dropped, whether they enclose the value or the whole
    // option, so spaces inside survive. Repeated spaces yield no empty option. An equals sign
    // within a quoted value is lost, turning "a=b" into "ab", and a value without a name, as in
    // "=5", yields no option.
    const Case cases[] = {
        {"-play", {{"-play", ""}}},
        {"-record  -screensaver", {{"-record", ""}, {"-screensaver", ""}}},
        {"-demofile=\"my demo.dmo\" -record", {{"-demofile", "my demo.dmo"}, {"-record", ""}}},
        {"\"-changedir=c:\\my games\"", {{"-changedir", "c:\\my games"}}},
        {"-recnum=3", {{"-recnum", "3"}}},
        {"-x=\"a=b\"", {{"-x", "ab"}}},
        {"=5", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        OptionLog app;
        app.SplitCommandLine(c.text);
        EXPECT_EQ(app.options, c.expected);
    }
}

TEST_F(SettingsTest, ReadCommandLineSkipsTheProgramName)
{
    struct Case {
        const char* line;
        std::vector<std::pair<std::string, std::string>> expected;
    };
    // A quoted program path is skipped as one piece despite its spaces. If its closing quote is
    // missing, the rest of the line belongs to the path, so "-play" is not seen as an option.
    const Case cases[] = {
        {"\"/opt/my game/prog\" -play -demofile=x.dmo", {{"-play", ""}, {"-demofile", "x.dmo"}}},
        {"prog -record", {{"-record", ""}}},
        {"\"/opt/prog\"", {}},
        {"\"/opt/unterminated -play", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        PlatformTestSetCommandLine(c.line);
        OptionLog app;
        app.ReadCommandLine();
        EXPECT_TRUE(app.commandLineRead);
        EXPECT_EQ(app.options, c.expected);
    }
    // Removes the command line set by the cases so that it does not carry over into later tests.
    PlatformTestSetCommandLine(nullptr);
}

TEST_F(SettingsTest, OptionsSelectDemoModesAndFolders)
{
    // The folder is put directly in front of file names, hence the slash at its end.
    Lumo::SetDataFolder(LumoTest::TestFolder() + "/");
    TestApp app;
    app.ApplyOption("-record", "");
    EXPECT_TRUE(app.demo.recording);
    // Playing and recording exclude each other: choosing one clears the other.
    app.ApplyOption("-play", "");
    EXPECT_TRUE(app.demo.playing);
    EXPECT_FALSE(app.demo.recording);
    app.ApplyOption("-demofile", "run.dmo");
    EXPECT_EQ(app.demo.demoFileName, LumoTest::TestFolder() + "/run.dmo");
    // These names are kept as given, without the data folder in front. That holds for "xy\\a.dmo"
    // too, although it has neither a drive letter nor a leading separator.
    for (const char* absolute : {"c:\\demos\\a.dmo", "xy\\a.dmo", "/var/demos/a.dmo"}) {
        app.ApplyOption("-demofile", absolute);
        EXPECT_EQ(app.demo.demoFileName, absolute);
    }
    app.ApplyOption("-screensaver", "");
    EXPECT_TRUE(app.screenSaverMode);
    app.ApplyOption("-changedir", "/tmp/elsewhere");
    EXPECT_EQ(app.programFolder, "/tmp/elsewhere");
}

// The statement runs in a child process, so the exit ends only that process, and its error output
// is matched against the expected text.
TEST_F(SettingsTest, UnknownOptionIsFatal)
{
    // The message names the option, and the process ends as a failure after it.
    EXPECT_EXIT(
        {
            TestApp app;
            app.ApplyOption("-bogus", "");
        },
        ::testing::ExitedWithCode(1), "message box: FATAL ERROR: Invalid command line parameter: -bogus\n");
}

TEST_F(SettingsTest, NumberedDemosAreCountedWhereTheyAreWritten)
{
    std::string folder = LumoTest::TestFolder() + "/numbered/";
    mkdir(folder.c_str(), 0700);
    Lumo::SetDataFolder(folder);
    for (int n : {4, 5, 6})
        LumoTest::WriteFileBytes(folder + "lumoapp" + std::to_string(n) + ".dmo", {1});
    // Neither file may affect the numbering: the first has no number after the prefix, and the
    // second has a number but another prefix.
    LumoTest::WriteFileBytes(folder + "lumoappx.dmo", {1});
    LumoTest::WriteFileBytes(folder + "other9.dmo", {1});

    TestApp app;
    // The highest number present is 6, so the new demo becomes 7. Keeping three, counting the new
    // one, leaves 5, 6 and 7, and number 4 is deleted.
    app.ApplyOption("-recnum", "3");
    EXPECT_TRUE(app.demo.recording);
    EXPECT_EQ(app.demo.demoFileName, folder + "lumoapp7.dmo");
    EXPECT_TRUE(LumoTest::ReadFileBytes(folder + "lumoapp4.dmo").empty());  // the oldest went
    EXPECT_FALSE(LumoTest::ReadFileBytes(folder + "lumoapp5.dmo").empty());

    // Counts back from the newest file on disk. Demo 7 was only named and not yet written, so 1
    // means number 6 and 2 means number 5.
    app.ApplyOption("-playnum", "1");
    EXPECT_TRUE(app.demo.playing);
    EXPECT_EQ(app.demo.demoFileName, folder + "lumoapp6.dmo");
    app.ApplyOption("-playnum", "2");
    EXPECT_EQ(app.demo.demoFileName, folder + "lumoapp5.dmo");

    std::string empty = LumoTest::TestFolder() + "/none/";
    mkdir(empty.c_str(), 0700);
    Lumo::SetDataFolder(empty);
    // With no demos in the folder the numbering starts at 1, and a count of 0 still gives a usable
    // name.
    app.ApplyOption("-recnum", "0");
    EXPECT_EQ(app.demo.demoFileName, empty + "lumoapp1.dmo");
}
