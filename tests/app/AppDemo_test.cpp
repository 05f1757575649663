// Demo files: the stream encoding, the file layout byte for byte, refusal of damaged
// files, and a recorded run played back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "app/DemoPlaybackTexts.h"
#include "core/Buffer.h"
#include "core/Paths.h"
#include "core/MersenneTwister.h"
#include "platform/cmdline.h"
#include "platform/ddraw.h"
#include "platform/messages.h"
#include "platform/registry.h"
#include "platform/testing.h"
#include "platform/time.h"
#include "platform/window.h"

using LumoTest::TestApp;

namespace {

class DemoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LumoTest::TestFolder();
        PlatformTestClearMessageBoxes();
    }
    std::string Path(const std::string& name) const { return LumoTest::TestFolder() + "/" + name; }
};

// Reads bits back from a copy of the app's stream.
struct BitReader {
    explicit BitReader(const Lumo::Buffer& source) { buffer.Assign(source.Data(), source.ByteLength()); }
    int Bits(int count, bool sign = false) { return buffer.GetBits(count, sign); }
    Lumo::Buffer buffer;
};

std::string LastMessageBox()
{
    int count = PlatformTestMessageBoxCount();
    if (count == 0)
        return std::string();
    char text[512] = {};
    PlatformTestMessageBoxText(count - 1, text, sizeof text);
    return text;
}

}  // namespace

TEST_F(DemoTest, LongGapsAreWrittenWithFillers)
{
    TestApp app;
    app.demo.recording = true;
    app.scheduler.updateCount = 40;
    app.RecordLongEvent(LumoTest::TestApp::kDemoClose);
    BitReader r(*app.demo.demoStream);
    // 15, filler, 15, filler, 10, then the event's header.
    for (int gap : {15, 15}) {
        EXPECT_EQ(r.Bits(4), gap);
        EXPECT_EQ(r.Bits(1), 0);
        EXPECT_EQ(r.Bits(5), 31);
    }
    EXPECT_EQ(r.Bits(4), 10);
    EXPECT_EQ(r.Bits(1), 0);
    EXPECT_EQ(r.Bits(5), 6);
    EXPECT_EQ(app.demo.demoEventCount, 3);
    EXPECT_EQ(app.demo.lastEventUpdate, 40);
}

TEST_F(DemoTest, SmallMouseMovesAreShortAndLargeOnesAbsolute)
{
    TestApp app;
    app.demo.recording = true;
    app.RecordMouseEvent(31, -31, 0, false);
    app.RecordMouseEvent(62, -63, 0, false);  // a move of (31, -32)
    app.RecordMouseEvent(62, -63, -1, true);  // right button pressed where it is
    BitReader r(*app.demo.demoStream);
    EXPECT_EQ(r.Bits(4), 0);
    EXPECT_EQ(r.Bits(1), 1);  // short
    EXPECT_EQ(r.Bits(1), 0);  // move
    EXPECT_EQ(r.Bits(6, true), 31);
    EXPECT_EQ(r.Bits(6, true), -31);
    EXPECT_EQ(r.Bits(4), 0);
    EXPECT_EQ(r.Bits(1), 0);  // long
    EXPECT_EQ(r.Bits(5), 0);  // absolute position
    EXPECT_EQ(r.Bits(12), 62);
    EXPECT_EQ(r.Bits(12, true), -63);
    EXPECT_EQ(r.Bits(4), 0);
    EXPECT_EQ(r.Bits(1), 1);  // short
    EXPECT_EQ(r.Bits(1), 0);  // the position again, unchanged
    EXPECT_EQ(r.Bits(6), 0);
    EXPECT_EQ(r.Bits(6), 0);
    EXPECT_EQ(r.Bits(4), 0);
    EXPECT_EQ(r.Bits(1), 1);
    EXPECT_EQ(r.Bits(1), 1);  // button
    EXPECT_EQ(r.Bits(1), 1);  // pressed
    EXPECT_EQ(r.Bits(3, true), -1);
}

TEST_F(DemoTest, FileLayoutByteForByte)
{
    std::string file = Path("layout.dmo");
    {
        TestApp app;
        app.demo.recording = true;
        app.demo.demoFileName = file;
        app.productVersion = "1.2";
        app.randomSeed = 0x01020304;
        app.scheduler.updateCount = 3;
        app.RecordLongEvent(LumoTest::TestApp::kDemoClose);  // 3 updates in: 0011 0 00110
        app.scheduler.updateCount = 7;
    }
    const std::vector<uint8_t> expected = {
        0x78, 0xEF, 0xBE, 0x42,                               // magic
        0x02, 0x00, 0x00, 0x00,                               // version
        0x04, 0x03, 0x02, 0x01,                               // seed
        0x03, 0x00, '1',  '.',  '2', 0x04, 0x00, 0x00, 0x00,  // marker block size
        0x00, 0x00, 0x00, 0x00,                               // no markers
        0x07, 0x00, 0x00, 0x00,                               // demo length
        0xC3, 0x00,                                           // 4 bits 3, 1 bit 0, 5 bits 6
    };
    EXPECT_EQ(LumoTest::ReadFileBytes(file), expected);

    // And it reads back.
    TestApp reader;
    reader.demo.demoFileName = file;
    reader.productVersion = "1.2";
    std::string error;
    ASSERT_TRUE(reader.LoadDemoFile(error)) << error;
    EXPECT_EQ(reader.randomSeed, 0x01020304u);
    EXPECT_EQ(reader.demo.demoLength, 7);
    EXPECT_TRUE(reader.demo.demoMarkers.empty());
    EXPECT_EQ(reader.demo.demoStream->ByteLength(), 2);
}

TEST_F(DemoTest, DamagedFilesAreRefusedWithTheirMessages)
{
    std::string good = Path("good.dmo");
    {
        TestApp app;
        app.demo.recording = true;
        app.demo.demoFileName = good;
        app.productVersion = "1.2";
        app.demo.demoMarkers.push_back({"start", 12});
        app.scheduler.updateCount = 3;
        app.RecordLongEvent(LumoTest::TestApp::kDemoClose);
    }
    std::vector<uint8_t> bytes = LumoTest::ReadFileBytes(good);
    ASSERT_FALSE(bytes.empty());

    auto load = [&](const std::vector<uint8_t>& content, const std::string& version, std::string& error) {
        std::string file = Path("probe.dmo");
        LumoTest::WriteFileBytes(file, content);
        TestApp app;
        app.demo.demoFileName = file;
        app.productVersion = version;
        return app.LoadDemoFile(error);
    };

    std::string error;
    ASSERT_TRUE(load(bytes, "1.2", error)) << error;

    // A file cut inside its header is refused, never read past its end (a cut in the
    // stream only ends the playback early).
    for (size_t length = 0; length + 2 < bytes.size(); ++length) {
        SCOPED_TRACE(length);
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(length));
        EXPECT_FALSE(load(cut, "1.2", error));
    }
    EXPECT_EQ(error, "Invalid demo file.");  // the header alone, no stream byte

    std::vector<uint8_t> wrongMagic = bytes;
    wrongMagic[0] ^= 1;
    EXPECT_FALSE(load(wrongMagic, "1.2", error));
    EXPECT_EQ(error, "Invalid demo file.");

    EXPECT_FALSE(load(bytes, "2.0", error));
    EXPECT_EQ(error, "This demo file appears to be for '1.2'");

    std::vector<uint8_t> hugeMarkers = bytes;
    hugeMarkers[17] = 0xFF;  // marker block larger than the file
    EXPECT_FALSE(load(hugeMarkers, "1.2", error));
    EXPECT_EQ(error, "Invalid demo file.");

    std::vector<uint8_t> manyMarkers = bytes;
    manyMarkers[21] = 9;  // claims more markers than the block holds
    EXPECT_FALSE(load(manyMarkers, "1.2", error));
    EXPECT_EQ(error, "Invalid demo file.");

    TestApp app;
    app.demo.demoFileName = Path("missing.dmo");
    EXPECT_FALSE(app.LoadDemoFile(error));
    EXPECT_EQ(error, "Demo file not found: " + Path("missing.dmo"));
}

// A demo's length is the update count its recording had when saved, an int32 never below
// 0: a file claiming more is refused (the fuzz corpus holds one, with a marker ahead that
// the marker list counts back from the length); the largest length there can be is
// taken, and the playback tools count back from it without overflowing.
TEST_F(DemoTest, ALengthNoRecordingCanHaveIsRefused)
{
    const std::vector<uint8_t> seed =
        LumoTest::ReadFileBytes(std::string(LUMO_SOURCE_DIR) + "/fuzz/corpus/demo/length-beyond-int32.dmo");
    ASSERT_EQ(seed.size(), 38u);
    constexpr size_t kLengthAt = 18 + 3 + 12;  // after the version "1.0" and the block of one marker "m1"
    struct Case {
        uint32_t length;
        bool loads;
    };
    for (const Case& c : {Case{0x80000000u, false}, Case{0xFFFFFFFFu, false}, Case{0x7FFFFFFFu, true}}) {
        SCOPED_TRACE(c.length);
        std::vector<uint8_t> bytes = seed;
        for (int i = 0; i < 4; ++i)
            bytes[kLengthAt + i] = static_cast<uint8_t>(c.length >> (8 * i));
        const std::string file = Path("length.dmo");
        LumoTest::WriteFileBytes(file, bytes);
        TestApp app;
        app.demo.demoFileName = file;
        app.productVersion = "1.0";
        std::string error;
        ASSERT_EQ(app.LoadDemoFile(error), c.loads) << error;
        if (!c.loads) {
            EXPECT_EQ(error, "Invalid demo file.");
            continue;
        }
        EXPECT_EQ(app.demo.demoLength, INT32_MAX);
        using Items = std::vector<std::pair<std::string, int32_t>>;
        EXPECT_EQ(Lumo::DemoMarkerItems(app.demo, 0, 10), (Items{{"m1 (5965:13:56)", 1}}));
        int32_t target = 0;
        ASSERT_TRUE(Lumo::DemoJumpTarget("1:30", app.demo.demoLength, 10, target));
        EXPECT_EQ(target, INT32_MAX - 9100);
    }
}

TEST_F(DemoTest, CraftedRegistryAnswerLargerThanTheBufferEndsPlayback)
{
    std::string file = Path("crafted.dmo");
    {
        TestApp app;
        app.demo.recording = true;
        app.demo.demoFileName = file;
        app.DemoWriteTimeDelta();
        app.DemoPutLongHeader(LumoTest::TestApp::kDemoRegistryRead);
        app.demo.demoStream->PutBits(1, 1);
        app.demo.demoStream->PutInt32(4);       // REG_DWORD
        app.demo.demoStream->PutInt32(100000);  // far more than the caller's four bytes
        app.demo.demoStream->PutInt32(0);
        app.demo.demoStream->PutInt32(0);
    }
    TestApp app;
    app.demo.demoFileName = file;
    std::string error;
    ASSERT_TRUE(app.LoadDemoFile(error)) << error;
    app.demo.playing = true;
    app.registryKey = "LumoTest\\Crafted";
    int32_t value = 0;
    EXPECT_FALSE(app.ReadRegistryInt("Anything", value));
    EXPECT_TRUE(app.windowClosed);
    EXPECT_TRUE(app.shuttingDown);
    EXPECT_EQ(LastMessageBox(), "Invalid demo file.");
    // Later reads keep their live answer instead of reading on.
    EXPECT_FALSE(app.ReadRegistryInt("Anything", value));
}

namespace {

// A run driven by input the test posts at chosen updates; every widget event, random
// number, registry answer and clipboard text it sees is logged.
class ScriptedApp : public TestApp {
public:
    explicit ScriptedApp(bool drive) : drive(drive)
    {
        registryKey = "LumoTest\\Demo";
        productName = "LumoDemoRun";
        loading.autoStartLoading = true;
    }
    void RunUpdate() override
    {
        TestApp::RunUpdate();
        int u = scheduler.updateCount;
        if (drive) {
            if (u == 3)
                Post(WM_MOUSEMOVE, 0, MAKELPARAM(100, 120));
            if (u == 4) {
                Post(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(104, 118));
                Post(WM_LBUTTONUP, 0, MAKELPARAM(300, 20));
            }
            if (u == 6) {
                Post(WM_KEYDOWN, 'A', 1);
                Post(WM_CHAR, 0xE9, 1);
                Post(WM_KEYUP, 'A', 0xC0000001);
                Post(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint16_t>(-240)) << 16, 0);
            }
            if (u == 40)
                Post(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(1, 2));
            if (u == 45)
                Post(WM_CLOSE, 0, 0);
        }
        if (u == 5 || u == 41)
            events.push_back("random " + std::to_string(Lumo::RandomNext()));
        if (u == 8) {
            int32_t value = -1;
            bool found = ReadRegistryInt("Score", value);
            events.push_back("registry " + std::to_string(found) + " " + std::to_string(value));
        }
        if (u == 9) {
            if (drive)
                PutClipboardText("copied text");
            events.push_back("clipboard " + TakeClipboardText());
        }
    }
    void Post(UINT message, WPARAM wParam, LPARAM lParam) { PostMessageA(mainWindow, message, wParam, lParam); }

    bool drive;
    std::vector<std::string> events;
};

}  // namespace

TEST_F(DemoTest, PlaybackRepeatsTheRecordedRun)
{
    PlatformTestUseManualClock(5000000000ull);
    Lumo::SetDataFolder(LumoTest::TestFolder() + "/");
    std::string file = Path("session.dmo");
    std::vector<std::string> recordedTree;
    std::vector<std::string> recordedEvents;
    {
        HKEY key = nullptr;
        DWORD disposition = 0;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\LumoTest\\Demo", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, &disposition),
                  ERROR_SUCCESS);
        int32_t score = 1234;
        RegSetValueExA(key, "Score", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&score), 4);
        RegCloseKey(key);

        PlatformTestSetCommandLine(("prog -record -demofile=" + file).c_str());
        ScriptedApp app(true);
        ASSERT_TRUE(app.Init());
        ASSERT_TRUE(app.demo.recording);
        app.Run();
        recordedTree = app.tree.log;
        recordedEvents = app.events;
    }
    ASSERT_FALSE(LumoTest::ReadFileBytes(file).empty());

    // Another machine: the registry says something else now.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\LumoTest\\Demo", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    RegDeleteValueA(key, "Score");
    RegCloseKey(key);

    PlatformTestSetCommandLine(("prog -play -demofile=" + file).c_str());
    ScriptedApp player(false);
    ASSERT_TRUE(player.Init());
    ASSERT_TRUE(player.demo.playing);
    player.Run();
    PlatformTestSetCommandLine(nullptr);
    PlatformTestUseRealClock();

    EXPECT_EQ(player.tree.log, recordedTree);
    EXPECT_EQ(player.events, recordedEvents);
    EXPECT_EQ(player.scheduler.updateCount, 45);

    // The run saw what was posted; and playback wrote nothing to the registry.
    ASSERT_EQ(recordedEvents.size(), 4u);
    EXPECT_EQ(recordedEvents[1], "registry 1 1234");
    EXPECT_EQ(recordedEvents[2], "clipboard copied text");
    EXPECT_NE(std::find(recordedTree.begin(), recordedTree.end(), "down 104 118 1"), recordedTree.end());
    EXPECT_NE(std::find(recordedTree.begin(), recordedTree.end(), "char 233"), recordedTree.end());
    EXPECT_NE(std::find(recordedTree.begin(), recordedTree.end(), "wheel -2"), recordedTree.end());
    DWORD type = 0;
    DWORD size = 4;
    int32_t value = 0;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\LumoTest\\Demo", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_NE(RegQueryValueExA(key, "Score", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(DemoTest, TheDisplayStateCarriesTheDisplaysRefreshRate)
{
    struct Case {
        DWORD monitorHertz;
        int recorded;  // the display keeps its rate within 60 to 100
    };
    PlatformTestSetCommandLine("prog");
    for (const Case& c : {Case{60, 60}, Case{75, 75}, Case{144, 100}, Case{0, 60}}) {
        SCOPED_TRACE(c.monitorHertz);
        PlatformTestResetDirectDraw();
        PlatformTestSetMonitorFrequency(c.monitorHertz);
        std::string file = Path("rate.dmo");
        {
            TestApp app;
            app.demo.recording = true;
            app.demo.demoFileName = file;
            ASSERT_TRUE(app.Init());
            EXPECT_EQ(app.refreshRate, c.recorded);
        }
        TestApp player;
        player.demo.demoFileName = file;
        std::string error;
        ASSERT_TRUE(player.LoadDemoFile(error)) << error;
        player.DemoReadNextEvent();
        ASSERT_EQ(player.demo.demoCommand, LumoTest::TestApp::kDemoDisplayState);
        EXPECT_EQ(player.demo.demoStream->GetByte(), 1);  // windowed
        EXPECT_EQ(player.demo.demoStream->GetByte(), c.recorded);
    }
    PlatformTestResetDirectDraw();
    PlatformTestSetCommandLine(nullptr);
}

TEST_F(DemoTest, PlaybackStopsUpdatingAtTheLastEventOfAShortDemo)
{
    std::string file = Path("short.dmo");
    {
        TestApp app;
        app.demo.recording = true;
        app.demo.demoFileName = file;
        app.RecordDisplayState();
        app.scheduler.updateCount = 5;
        app.DemoWriteTimeDelta();
        app.DemoPutLongHeader(LumoTest::TestApp::kDemoKeyDown);
        app.demo.demoStream->PutBits('Q', 8);
        app.scheduler.updateCount = 500;  // the recording went on much longer
    }
    PlatformTestUseManualClock(1000000);
    TestApp app;
    app.demo.demoFileName = file;
    std::string error;
    ASSERT_TRUE(app.LoadDemoFile(error)) << error;
    EXPECT_EQ(app.demo.demoLength, 500);
    app.demo.playing = true;
    app.loading.loadingHandled = false;
    app.mainThreadId = GetCurrentThreadId();
    // The display state comes first, as Init reads it.
    app.DemoReadNextEvent();
    app.demo.demoNeedHeader = true;
    ASSERT_EQ(app.demo.demoCommand, LumoTest::TestApp::kDemoDisplayState);
    app.demo.demoStream->GetByte();
    app.demo.demoStream->GetByte();
    for (int i = 0; i < 3000; ++i) {
        bool updated = false;
        app.StepOnce(updated);
    }
    PlatformTestUseRealClock();
    EXPECT_EQ(app.scheduler.updateCount, 5);
    EXPECT_EQ(app.tree.log, (std::vector<std::string>{"keydown 81"}));
    EXPECT_FALSE(app.shuttingDown);  // the window stays responsive
}

namespace {

// Stops itself after a number of updates without a close request, as a program with an
// update cap does: its recording holds no event after its first updates.
class StoppingApp : public TestApp {
public:
    void RunUpdate() override
    {
        TestApp::RunUpdate();
        if (scheduler.updateCount == 20)
            StopApp();
    }
};

}  // namespace

// Once the stream has ended no update runs again; whatever control is set, the loop
// then waits a step at a time (it does not spin) and still handles messages, so a close
// request ends the program.
TEST_F(DemoTest, AfterTheStreamEndsTheLoopWaitsAndHearsAClose)
{
    PlatformTestUseManualClock(7000000000ull);
    std::string file = Path("capped.dmo");
    PlatformTestSetCommandLine(("prog -record -demofile=" + file).c_str());
    {
        StoppingApp app;
        ASSERT_TRUE(app.Init());
        app.Run();
        ASSERT_EQ(app.scheduler.updateCount, 20);
    }
    struct Case {
        const char* name;
        bool toTheEnd;  // "0": fast-forward to the recorded length
        bool runOn;     // "M"
        bool paused;    // "P"
    };
    for (const Case& c : {Case{"plain", false, false, false}, Case{"to the end", true, false, false},
                          Case{"run on", false, true, false}, Case{"paused", false, false, true}}) {
        SCOPED_TRACE(c.name);
        PlatformTestSetCommandLine(("prog -play -demofile=" + file).c_str());
        StoppingApp player;
        ASSERT_TRUE(player.Init());
        ASSERT_TRUE(player.demo.playing);
        ASSERT_EQ(player.demo.demoLength, 20);
        player.mainThreadId = GetCurrentThreadId();
        if (c.toTheEnd)
            player.demo.demoTargetUpdate = player.demo.demoLength;
        player.demo.demoRunOn = c.runOn;
        player.demo.demoPaused = c.paused;
        const uint32_t start = timeGetTime();
        for (int i = 0; i < 400; ++i) {
            bool updated = false;
            ASSERT_TRUE(player.StepOnce(updated));
        }
        EXPECT_LT(player.scheduler.updateCount, 20);
        // About one wait of a step per message phase.
        EXPECT_GE(player.scheduler.sleepCount, 100);
        EXPECT_GE(timeGetTime() - start, 1000u);

        PostMessageA(player.mainWindow, WM_CLOSE, 0, 0);
        bool ended = false;
        for (int i = 0; i < 10 && !ended; ++i) {
            bool updated = false;
            ended = !player.StepOnce(updated);
        }
        EXPECT_TRUE(ended);
        EXPECT_TRUE(player.shuttingDown);
    }
    PlatformTestSetCommandLine(nullptr);
    PlatformTestUseRealClock();
}

// The playback keys arrive as characters at the window procedure while a demo plays.
TEST_F(DemoTest, PlaybackKeysSetSpeedPauseAndTheTargetBeforeTheEnd)
{
    struct Case {
        char key;
        double speed;
        int32_t target;  // -1: unchanged (0)
        bool runOn;
        bool drawNow;
        bool paused;
    };
    // A demo of 10 minutes at 10 ms per update, at update 1000.
    const Case cases[] = {
        {'+', 1.5, 0, false, false, false},     {'-', 1 / 1.5, 0, false, false, false},
        {'=', 1.0, 0, false, false, false},     {'0', 1.0, 60000, false, false, false},
        {'4', 1.0, 48000, false, false, false}, {'5', 1.0, 51000, false, false, false},
        {'6', 1.0, 54000, false, false, false}, {'7', 1.0, 57000, false, false, false},
        {'8', 1.0, 59000, false, false, false}, {'9', 1.0, 59500, false, false, false},
        {'m', 1.0, 0, true, false, false},      {'N', 1.0, 1001, false, true, false},
        {'p', 1.0, 0, false, false, true},      {'x', 1.0, 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.key));
        TestApp app;
        app.demo.playing = true;
        app.demo.demoLength = 60000;
        app.scheduler.updateCount = 1000;
        app.scheduler.speed = c.key == '=' ? 3.0 : 1.0;
        app.HandleWindowMessage(app.mainWindow, WM_CHAR, static_cast<WPARAM>(c.key), 0);
        EXPECT_DOUBLE_EQ(app.scheduler.speed, c.speed);
        EXPECT_EQ(app.demo.demoTargetUpdate, c.target);
        EXPECT_EQ(app.demo.demoRunOn, c.runOn);
        EXPECT_EQ(app.demo.demoDrawNow, c.drawNow);
        EXPECT_EQ(app.demo.demoPaused, c.paused);
        EXPECT_TRUE(app.tree.log.empty());  // queued input is not dispatched during playback
    }
}

TEST_F(DemoTest, TheSoundKeySilencesAndRestoresTheLevels)
{
    TestApp app;
    app.demo.playing = true;
    app.SetMusicLevel(0.6);
    app.SetSoundLevel(0.3);
    app.HandleWindowMessage(app.mainWindow, WM_CHAR, 's', 0);
    EXPECT_EQ(app.GetMusicLevel(), 0.0);
    EXPECT_EQ(app.GetSoundLevel(), 0.0);
    app.HandleWindowMessage(app.mainWindow, WM_CHAR, 'S', 0);
    EXPECT_EQ(app.GetMusicLevel(), 0.6);
    EXPECT_EQ(app.GetSoundLevel(), 0.3);
}

// "N" while paused still runs one update and draws it; "0" then runs to the end, where
// the recorded close ends the program.
TEST_F(DemoTest, AStepWhilePausedRunsOneUpdateAndDrawsAndZeroRunsToTheEnd)
{
    PlatformTestUseManualClock(9000000000ull);
    std::string file = Path("steps.dmo");
    PlatformTestSetCommandLine(("prog -record -demofile=" + file).c_str());
    auto step = [](TestApp& app, int times) {
        bool going = true;
        for (int i = 0; i < times && going; ++i) {
            bool updated = false;
            going = app.StepOnce(updated);
        }
        return going;
    };
    {
        TestApp app;
        ASSERT_TRUE(app.Init());
        for (int i = 0; i < 20000 && app.scheduler.updateCount < 300; ++i)
            step(app, 1);
        PostMessageA(app.mainWindow, WM_CLOSE, 0, 0);
        EXPECT_FALSE(step(app, 20));
        ASSERT_EQ(app.scheduler.updateCount, 300);
    }
    PlatformTestSetCommandLine(("prog -play -demofile=" + file).c_str());
    TestApp player;
    ASSERT_TRUE(player.Init());
    player.mainThreadId = GetCurrentThreadId();
    for (int i = 0; i < 2000 && player.scheduler.updateCount < 10; ++i)
        step(player, 1);
    ASSERT_EQ(player.scheduler.updateCount, 10);
    player.HandleWindowMessage(player.mainWindow, WM_CHAR, 'p', 0);
    step(player, 200);
    EXPECT_EQ(player.scheduler.updateCount, 10);
    const int draws = player.tree.draws;
    player.HandleWindowMessage(player.mainWindow, WM_CHAR, 'n', 0);
    step(player, 20);
    EXPECT_EQ(player.scheduler.updateCount, 11);
    EXPECT_GT(player.tree.draws, draws);

    player.HandleWindowMessage(player.mainWindow, WM_CHAR, '0', 0);
    const uint32_t start = timeGetTime();
    EXPECT_FALSE(step(player, 200));
    EXPECT_EQ(player.scheduler.updateCount, 300);
    EXPECT_TRUE(player.shuttingDown);
    EXPECT_LT(timeGetTime() - start, 1000u);  // run through, not played at speed
    PlatformTestSetCommandLine(nullptr);
    PlatformTestUseRealClock();
}

// What the playback dialogs show and read, without the dialogs.
TEST_F(DemoTest, TheMarkerListShowsOnlyMarkersAheadWithTheTimeToTheEnd)
{
    TestApp app;
    app.demo.demoLength = 400000;
    app.scheduler.updateCount = 1000;
    app.demo.demoMarkers = {{"start", 10}, {"boss", 1000}, {"bonus", 1001}, {"late", 399999}, {"end", 400000}};
    using Items = std::vector<std::pair<std::string, int32_t>>;
    EXPECT_EQ(Lumo::DemoMarkerItems(app.demo, app.scheduler.updateCount, app.scheduler.frameTime),
              (Items{{"bonus (01:06:29)", 1001}, {"late (00:00:00)", 399999}, {"end (00:00:00)", 400000}}));
}

TEST_F(DemoTest, AJumpTimeIsDecimalPartsSeparatedByColons)
{
    TestApp app;
    app.demo.demoLength = 100000;
    struct Case {
        const char* text;
        bool ok;
        int32_t target;
    };
    for (const Case& c : {Case{"1:30", true, 100000 - 9100}, Case{"90", true, 100000 - 9100},
                          Case{"0", true, 100000 - 100}, Case{"1:0:0", true, 100000 - 360100}, Case{"", false, 0},
                          Case{"1::30", false, 0}, Case{"1:30:", false, 0}, Case{"-5", false, 0}, Case{"1.5", false, 0},
                          Case{" 90", false, 0}, Case{"99999999999", false, 0}, Case{"999999999:999999999", false, 0},
                          // Longer than the demo: before its start, never wrapped round into it.
                          Case{"42949672", true, INT32_MIN}}) {
        SCOPED_TRACE(c.text);
        int32_t target = 0;
        EXPECT_EQ(Lumo::DemoJumpTarget(c.text, app.demo.demoLength, app.scheduler.frameTime, target), c.ok);
        EXPECT_EQ(target, c.target);
    }
}
