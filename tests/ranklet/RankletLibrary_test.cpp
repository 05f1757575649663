/*
 * Drives a library through its life: Init sizes and loads the tables, GameNew starts a running
 * game, score, lives and input events change it, and GameEnd enters it in a table and saves. What
 * reached the disk is checked by calling Init again or by loading a second instance from the same
 * folder. Trouble is made by changing files between calls or by making a platform call fail once.
 * The later tests cover the configuration, which ReadConfig takes from the working folder or the
 * library folder and whose hash GameNew copies into the game.
 */
#include "RankletFixture.h"

#include "ranklet/CheckedFile.h"

#include "platform/hooks.h"
#include "platform/messages.h"
#include "platform/registry.h"
#include "platform/input.h"
#include "platform/threads.h"

#include <functional>
#include <thread>

namespace Lumo {
namespace {

using RankletLibraryTest = RankletFixture;

// With no tables, lookups give 0 or an empty text instead of failing, and GameEnd gives -1, the
// same answer as for a score that misses its table.
TEST_F(RankletLibraryTest, BeforeInitNothingIsKeptOrSaved)
{
    EXPECT_EQ(library.ValueOf(0, 0), 0);
    EXPECT_STREQ(library.NameOf(0, 0), "");
    EXPECT_FALSE(library.SetName(0, "x", 0));
    EXPECT_EQ(library.GameEnd(), -1);
    EXPECT_FALSE(library.Shutdown());
    EXPECT_FALSE(std::filesystem::exists(TablesFile()));
}

TEST_F(RankletLibraryTest, InitSizesTablesAndRefusesImpossibleCounts)
{
    // Counts of zero are raised to one, so there is a table with one entry even then.
    library.Init(0, 0, "EMPTY");
    EXPECT_EQ(library.EntriesPerTable(), 1);
    EXPECT_EQ(library.TableCount(), 1);
    library.Init(10, 2, "EMPTY");
    EXPECT_EQ(library.EntriesPerTable(), 10);
    EXPECT_EQ(library.TableCount(), 2);
    // The entry comes first and the table second, both from zero: this is the last entry of the
    // last table.
    EXPECT_STREQ(library.NameOf(9, 1), "EMPTY");
    EXPECT_STRNE(library.LastName(), "");  // the login name
    // -1 entries would be four billion records: refused, the tables stay.
    EXPECT_EQ(library.Init(-1, 2, "X"), 0u);
    EXPECT_EQ(library.EntriesPerTable(), 10);
    EXPECT_STREQ(library.NameOf(0, 0), "EMPTY");
}

TEST_F(RankletLibraryTest, NamesAndOutOfRangeLookups)
{
    library.Init(10, 2, "EMPTY");
    // An index equal to the count is the first one out of range: entries run from 0 to 9 and
    // tables from 0 to 1.
    EXPECT_STREQ(library.NameOf(10, 0), "");
    EXPECT_EQ(library.ValueOf(0, 2), 0);
    EXPECT_FALSE(library.SetName(10, "Nobody", 0));
    EXPECT_FALSE(library.SetName(0, nullptr, 0));
    EXPECT_TRUE(library.SetName(3, "A very long name that goes past thirty-one", 1));
    // Names are cut to 31 characters, and the last name remembered is the cut one.
    EXPECT_STREQ(library.NameOf(3, 1), "A very long name that goes past");
    EXPECT_STREQ(library.LastName(), "A very long name that goes past");
    EXPECT_TRUE(std::filesystem::exists(TablesFile()));
}

TEST_F(RankletLibraryTest, RunningGameScoresLivesAndTable)
{
    library.Init(10, 2, "EMPTY");
    // Table 5 of two is brought down to the last one, 1. The -1 below is 4294967295 as an unsigned
    // number and ends up in the same place.
    library.GameNew("skerrow", 3, 5);
    EXPECT_EQ(library.runningGame.tableNo, 1u);
    library.GameNew("skerrow", 3, static_cast<uint32_t>(-1));
    EXPECT_EQ(library.runningGame.tableNo, 1u);
    EXPECT_EQ(library.Lives(), 3);
    // A new game logs its starting lives as the first entry.
    EXPECT_EQ(library.runningGame.livesLog.size(), 1u);
    EXPECT_EQ(library.runningGame.libraryHash, RotXorHash(std::string_view("library bytes")));
    EXPECT_EQ(library.runningGame.gameIdHash, RotXorHash(std::string_view("skerrow")));
    EXPECT_EQ(library.runningGame.configHash, 0u);  // no configuration was read

    library.ScoreSet(300);
    Advance(250);
    // The score stops at zero, and the step counted is the change that took place: 300 minus 1000
    // gives 0, so -300 is recorded and not -1000.
    library.ScoreAdd(-1000);
    EXPECT_EQ(library.Score(), 0);
    EXPECT_EQ(library.runningGame.scoreSteps, (StatMap{{-300, 1}, {300, 1}}));
    // An addition that changes nothing adds no step.
    library.ScoreAdd(0);
    EXPECT_EQ(library.runningGame.scoreSteps.size(), 2u);
    library.ScoreSet(INT32_MAX - 5);
    library.ScoreAdd(100);
    EXPECT_EQ(library.Score(), INT32_MAX);  // saturates instead of wrapping to 0

    library.LivesSet(0);
    // Lives stop at zero too, but the call is still logged: the start, the set and this one make
    // three entries.
    library.LivesAdd(-1);
    EXPECT_EQ(library.Lives(), 0);
    EXPECT_EQ(library.runningGame.livesLog.size(), 3u);
    EXPECT_EQ(library.LevelNew(12), 12);
    EXPECT_EQ(library.runningGame.levelLog.back().score, INT32_MAX);
}

TEST_F(RankletLibraryTest, FinishedGamesEnterTheirTableAndSurviveAReload)
{
    library.Init(10, 2, "EMPTY");
    library.SetName(0, "Dora", 0);  // the last name given is what entered games carry
    library.GameNew("skerrow", 3, 1);
    library.ScoreAdd(500);
    // GameEnd gives the place taken in the table: 500 comes first at 0, and the later 300 goes
    // below it at 1.
    EXPECT_EQ(library.GameEnd(), 0);
    EXPECT_EQ(library.runningGame.tableNo, 0u);  // reset after entering
    EXPECT_EQ(library.Score(), 0);
    library.GameNew("skerrow", 3, 1);
    library.ScoreAdd(300);
    EXPECT_EQ(library.GameEnd(), 1);
    const GameRecord& entered = *library.scoreTable.Cell(1, 1);
    EXPECT_EQ(entered.cpuMhz, 1000);  // the injected clock runs at 1 GHz
    EXPECT_STREQ(entered.name, "Dora");
    EXPECT_GT(entered.stamp.year, 2000);

    // Shutdown was not called, so what this second instance finds was saved by SetName and
    // GameEnd.
    RankletLibrary reloaded;
    reloaded.libraryFolder = library.libraryFolder;
    reloaded.Init(10, 2, "EMPTY");
    EXPECT_EQ(reloaded.ValueOf(0, 1), 500);
    EXPECT_EQ(reloaded.ValueOf(1, 1), 300);
    EXPECT_STREQ(reloaded.NameOf(1, 1), "Dora");
    EXPECT_STREQ(reloaded.LastName(), "Dora");
    // The fixture removes only its own library's hooks, so this instance's must go before it is
    // destroyed.
    reloaded.input.Remove();
}

TEST_F(RankletLibraryTest, AScoreBelowTheTableStillRewritesTheFile)
{
    library.Init(1, 1, "EMPTY");
    library.GameNew("g", 1, 0);
    library.ScoreAdd(10);
    ASSERT_EQ(library.GameEnd(), 0);
    // With the file gone, finding it again after the losing game proves that GameEnd saved
    // although it returned -1.
    std::filesystem::remove(TablesFile());
    library.GameNew("g", 1, 0);
    library.ScoreAdd(5);
    EXPECT_EQ(library.GameEnd(), -1);
    EXPECT_TRUE(std::filesystem::exists(TablesFile()));
}

TEST_F(RankletLibraryTest, DamagedOrForeignTablesFilesAreRefused)
{
    library.Init(10, 2, "EMPTY");
    library.GameNew("g", 1, 0);
    library.ScoreAdd(10);
    library.GameEnd();
    const std::string good = ReadFile(TablesFile());

    std::string damaged = good;
    // Flips one bit and keeps the length, so the damage shows only in the contents.
    damaged[good.size() / 2] ^= 0x20;
    WriteFile(TablesFile(), damaged);
    library.Init(10, 2, "EMPTY");
    // Zero also shows that the 10 still in memory was dropped and not kept as a substitute for the
    // unreadable file.
    EXPECT_EQ(library.ValueOf(0, 0), 0);
    // The library keeps working and writes a sound file at the next save.
    library.GameNew("g", 1, 0);
    library.ScoreAdd(20);
    EXPECT_EQ(library.GameEnd(), 0);

    WriteFile(TablesFile(), good);
    library.config.HScoreVer = 7;  // a new file version makes old files unreadable
    library.Init(10, 2, "EMPTY");
    EXPECT_EQ(library.ValueOf(0, 0), 0);
    library.config.HScoreVer = 0;
    // No save came between, so the file is still the good one, and with the old version number its
    // 10 is read again.
    library.Init(10, 2, "EMPTY");
    EXPECT_EQ(library.ValueOf(0, 0), 10);
}

// The texts of the message boxes shown so far.
std::vector<std::string> MessageBoxTexts()
{
    std::vector<std::string> texts;
    for (int i = 0; i < PlatformTestMessageBoxCount(); ++i) {
        char text[1024] = {};
        PlatformTestMessageBoxText(i, text, sizeof text);
        texts.push_back(text);
    }
    return texts;
}

TEST_F(RankletLibraryTest, ADamagedTableIsKeptAsideToldOnceAndStartedAfresh)
{
    library.Init(10, 2, "EMPTY");
    library.GameNew("g", 1, 0);
    library.ScoreAdd(10);
    library.GameEnd();
    const std::string good = ReadFile(TablesFile());
    std::string flipped = good;
    flipped[good.size() / 2] ^= 0x20;
    struct Case {
        const char* what;
        std::string bytes;
        const char* kept;  // each damaged table under a name of its own
    };
    // The order matters: the copy kept by one case stays in the folder, which pushes the next case
    // on to the following name.
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() / 2), "Ranklet.sav.bad"},
        {"one byte changed", flipped, "Ranklet.sav.bad1"},
        {"zeros appended", good + std::string(64, '\0'), "Ranklet.sav.bad2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlatformTestClearMessageBoxes();
        // Writes over the sound table that the Shutdown of the case before left here.
        WriteFile(TablesFile(), c.bytes);
        library.Init(10, 2, "EMPTY");
        EXPECT_EQ(library.ValueOf(0, 0), 0);
        EXPECT_EQ(ReadFile(root / "lib" / c.kept), c.bytes);
        // The message gives the resolved path, which differs from the one built here when the
        // temporary folder is reached through a link.
        const std::string copy = std::filesystem::canonical(root / "lib" / c.kept).string();
        const std::vector<std::string> told = MessageBoxTexts();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find("could not be read"), std::string::npos) << told[0];
        EXPECT_NE(told[0].find(copy), std::string::npos) << told[0];
        // The exit writes a fresh table; the next start has nothing more to tell.
        ASSERT_TRUE(library.Shutdown());
        library.Init(10, 2, "EMPTY");
        EXPECT_EQ(PlatformTestMessageBoxCount(), 1);
    }
    // The two later cases must not have replaced the first copy.
    EXPECT_EQ(ReadFile(root / "lib" / "Ranklet.sav.bad"), cases[0].bytes);
}

TEST_F(RankletLibraryTest, ADamagedTableThatCannotBeKeptIsNotWrittenOver)
{
    WriteFile(TablesFile(), "damaged");
    // Keeping a copy needs a flush to the disk, so one failed flush during Init leaves the damaged
    // table without a copy.
    PlatformTestFailCall("PlatformFlushFile", 1, 0);
    library.Init(2, 1, "EMPTY");
    ASSERT_EQ(PlatformTestMessageBoxCount(), 1);
    EXPECT_NE(MessageBoxTexts()[0].find("No copy of it could be kept"), std::string::npos);
    PlatformTestFailCall("PlatformFlushFile", 1, 0);
    // A save first tries again to keep the copy. As that fails once more, the damaged file stays
    // as it was and the unfinished copy is taken away.
    EXPECT_FALSE(library.SetName(0, "Ann", 0));
    EXPECT_EQ(ReadFile(TablesFile()), "damaged");
    EXPECT_FALSE(std::filesystem::exists(root / "lib" / "Ranklet.sav.bad"));
    // Once a copy can be kept, the table is written.
    EXPECT_TRUE(library.SetName(0, "Ann", 0));
    EXPECT_EQ(ReadFile(root / "lib" / "Ranklet.sav.bad"), "damaged");
}

TEST_F(RankletLibraryTest, TablesFileIsReadFromTheWorkingFolderToo)
{
    library.Init(2, 1, "EMPTY");
    library.GameNew("g", 1, 0);
    library.ScoreAdd(42);
    library.GameEnd();
    // The fixture made work the current folder, so Init finds the file there once the library
    // folder has none.
    std::filesystem::rename(TablesFile(), root / "work" / "Ranklet.sav");
    library.Init(2, 1, "EMPTY");
    EXPECT_EQ(library.ValueOf(0, 0), 42);
}

TEST_F(RankletLibraryTest, GameFilesContinueTheirTimeLine)
{
    library.Init(10, 2, "EMPTY");
    library.GameNew("skerrow", 3, 1);
    library.LevelNew(1);
    library.ScoreAdd(120);
    Advance(1000);
    library.LivesAdd(-1);
    // Remembered to compare with the first entry logged after loading.
    const uint32_t lastLivesTime = library.runningGame.livesLog.back().time;
    ASSERT_TRUE(library.GameSave("Jo Doe!"));
    // The space and the exclamation mark each become an underscore in the file name.
    EXPECT_TRUE(std::filesystem::exists(root / "lib" / "Ranklet_Jo_Doe_.sav"));

    library.GameNew("other", 9, 0);
    Advance(60'000);  // time passes between runs of the program
    ASSERT_TRUE(library.GameLoad(0, "Jo Doe!"));
    EXPECT_EQ(library.Score(), 120);
    EXPECT_EQ(library.Lives(), 2);
    // The table comes from the saved game, not from the 0 passed to GameLoad; that argument counts
    // when the load fails, as further down.
    EXPECT_EQ(library.runningGame.tableNo, 1u);
    Advance(500);
    library.LivesAdd(1);
    // The minute between saving and loading is left out: if the last entry was at time T, this one
    // is at T + 500 and not T + 60,500.
    EXPECT_EQ(library.runningGame.livesLog.back().time, lastLivesTime + 500);

    // A missing game file resets the running game in the asked table.
    EXPECT_FALSE(library.GameLoad(1, "nobody"));
    EXPECT_EQ(library.Score(), 0);
    EXPECT_EQ(library.runningGame.tableNo, 1u);
    EXPECT_STREQ(library.runningGame.gameId, "");

    // A null profile is accepted and saved under the word null.
    ASSERT_TRUE(library.GameSave(nullptr));
    EXPECT_TRUE(std::filesystem::exists(root / "lib" / "Ranklet_null.sav"));
}

TEST_F(RankletLibraryTest, AFailedWriteKeepsTheTablesAndTheOldFile)
{
    library.Init(2, 1, "EMPTY");
    library.SetName(0, "Kept", 0);
    const std::string before = ReadFile(TablesFile());
    // Writes now fail for want of a folder, and the library must not create it. TablesFile still
    // names the old file, because it is built from root.
    library.libraryFolder = (root / "missing").string();
    EXPECT_FALSE(library.SetName(0, "Lost", 0));
    EXPECT_STREQ(library.NameOf(0, 0), "Lost");  // memory changes; only the write failed
    EXPECT_FALSE(library.GameSave("p"));
    EXPECT_EQ(ReadFile(TablesFile()), before);
    EXPECT_FALSE(std::filesystem::exists(root / "missing"));
}

TEST_F(RankletLibraryTest, SavesNeverFollowAPlantedLink)
{
    library.Init(2, 1, "EMPTY");
    // Lies outside the library folder, so only a write through one of the links could change it.
    const std::filesystem::path victim = root / "victim";
    WriteFile(victim, "keep me");
    // Links under the fixed temporary names an earlier version wrote through.
    for (const char* planted : {"Ranklet.sav.tmp", "Ranklet_p.sav.tmp"})
        std::filesystem::create_symlink(victim, root / "lib" / planted);

    ASSERT_TRUE(library.SetName(0, "Ann", 0));
    library.GameNew("g", 3, 0);
    library.ScoreSet(77);
    ASSERT_TRUE(library.GameSave("p"));

    EXPECT_EQ(ReadFile(victim), "keep me");
    for (const char* saved : {"Ranklet.sav", "Ranklet_p.sav"}) {
        EXPECT_FALSE(std::filesystem::is_symlink(root / "lib" / saved)) << saved;
        EXPECT_TRUE(std::filesystem::is_regular_file(root / "lib" / saved)) << saved;
    }
    // The full list shows that the planted links were neither used nor removed, and that the saves
    // left no temporary file of their own.
    EXPECT_EQ(NamesIn(root / "lib"), (std::set<std::string>{"Ranklet.sav", "Ranklet.sav.tmp", "Ranklet_p.sav",
                                                            "Ranklet_p.sav.tmp", "libRanklet.so"}));
    // Replaces the running game, so that the 77 can only come from the file.
    library.GameNew("other", 1, 0);
    ASSERT_TRUE(library.GameLoad(0, "p"));
    EXPECT_EQ(library.Score(), 77);
}

TEST_F(RankletLibraryTest, AFailedSaveKeepsTheOldFileAndLeavesNoTemporary)
{
    struct Case {
        const char* what;
        // Called after one good save, with the path of the file that save made.
        void (*breakSave)(const std::filesystem::path& target);
    };
    const Case cases[] = {
        {"the flush to the disk fails",
         [](const std::filesystem::path&) { PlatformTestFailCall("PlatformFlushFile", 1, ERROR_GEN_FAILURE); }},
        {"the rename fails",
         [](const std::filesystem::path& target) {
             std::filesystem::remove(target);
             // A file can't be renamed over a folder, so the save gets as far as its last step and
             // fails there.
             std::filesystem::create_directories(target / "inside");
         }},
    };
    library.Init(1, 1, "EMPTY");
    for (const Case& c : cases) {
        const std::filesystem::path target = root / "lib" / "Ranklet_p.sav";
        // Removes whole folders as well, since a broken case may have left one in place of the
        // file.
        std::filesystem::remove_all(target);
        ASSERT_TRUE(library.GameSave("p")) << c.what;
        c.breakSave(target);
        // Taken after the damage and before the failing save, so any difference afterwards is
        // something the save left behind.
        const std::set<std::string> before = NamesIn(root / "lib");
        const bool wasFile = std::filesystem::is_regular_file(target);
        const std::string old = wasFile ? ReadFile(target) : std::string();
        library.ScoreSet(5);
        EXPECT_FALSE(library.GameSave("p")) << c.what;
        EXPECT_EQ(NamesIn(root / "lib"), before) << c.what;
        if (wasFile) {
            EXPECT_EQ(ReadFile(target), old) << c.what;
        }
        // Keeps a failure that was not used up from reaching the next case.
        PlatformTestClearFailures();
    }
}

TEST_F(RankletLibraryTest, LongProfileNamesAreCutToFitTheFileSystem)
{
    library.Init(1, 1, "EMPTY");
    for (const size_t length : {239u, 240u, 300u}) {
        const std::string profile(length, 'p');
        const std::string name = GameFileName(profile.c_str());
        // The temporary file's longer name must fit in 255 bytes too. Uncut, 300 letters plus
        // "Ranklet_" and ".sav" would make 312 before that suffix.
        EXPECT_LE(name.size() + kTemporarySuffixSize, 255u) << length;
        library.GameNew("g", 3, 0);
        // The score equals the length, so each profile is recognised by its own number after
        // loading.
        library.ScoreSet(int(length));
        ASSERT_TRUE(library.GameSave(profile.c_str())) << length;
        EXPECT_TRUE(std::filesystem::is_regular_file(root / "lib" / name)) << length;
        library.GameNew("other", 1, 0);
        ASSERT_TRUE(library.GameLoad(0, profile.c_str())) << length;
        EXPECT_EQ(library.Score(), int(length)) << length;
    }
}

TEST_F(RankletLibraryTest, ClearEmptiesEveryTable)
{
    library.Init(3, 2, "EMPTY");
    library.GameNew("g", 1, 1);
    library.ScoreAdd(5);
    library.GameEnd();
    // The 5 was entered in table 1, so the checks below show that clearing goes beyond the first
    // table and also renames entries that no game had filled.
    EXPECT_TRUE(library.Clear("NOBODY"));
    EXPECT_EQ(library.ValueOf(0, 1), 0);
    EXPECT_STREQ(library.NameOf(2, 1), "NOBODY");
}

// Builds the key data as Windows lays it out: a repeat count of 1 in the low bits, bit 30 for a
// key that was already down and bit 31 for a release. A release sets both, since the key was down
// before it.
LPARAM KeyData(bool repeat, bool release)
{
    uint32_t data = 1;
    if (repeat)
        data |= 0x40000000u;
    if (release)
        data |= 0xC0000000u;
    return static_cast<LPARAM>(data);
}

BOOL Mouse(UINT message, int x, int y) { return PlatformDispatchInputHooks(nullptr, message, 0, 0, POINT{x, y}); }

TEST_F(RankletLibraryTest, HooksCountInputEvents)
{
    // Gives the mouse path a known starting point, set before the game begins.
    PlatformTestSetCursorPos(0, 0);
    library.Init(10, 2, "EMPTY");
    library.GameNew("g", 3, 1);
    ASSERT_TRUE(library.input.HasKeyboardHook());
    ASSERT_TRUE(library.input.HasMouseHook());

    PlatformDispatchInputHooks(nullptr, WM_KEYDOWN, 'A', KeyData(false, false), POINT{0, 0});  // first press
    for (int i = 0; i < 5; ++i) {
        Advance(100);
        PlatformDispatchInputHooks(nullptr, WM_KEYDOWN, 'A', KeyData(true, false), POINT{0, 0});
    }
    PlatformDispatchInputHooks(nullptr, WM_KEYUP, 'A', KeyData(false, true), POINT{0, 0});
    // The first press counts as no repeat. Five repeats 100 ms apart give 500 ms of active time.
    EXPECT_EQ(library.runningGame.keyRepeats, 5u);
    EXPECT_EQ(library.runningGame.activeMs, 500u);

    EXPECT_FALSE(Mouse(WM_MOUSEMOVE, 30, -40));
    // A move counts as the larger of its two distances: 30 across and 40 up add 40, not 50 or 70.
    EXPECT_EQ(library.runningGame.mousePath, 40u);
    Mouse(WM_LBUTTONDOWN, 30, -40);
    EXPECT_EQ(library.runningGame.mouseClicks, 0u);
    Advance(50);
    Mouse(WM_LBUTTONUP, 30, -40);
    Mouse(WM_RBUTTONUP, 30, -40);
    Mouse(WM_MBUTTONUP, 30, -40);
    // Clicks are counted when a button is released, whichever of the three it is; the press above
    // added none.
    EXPECT_EQ(library.runningGame.mouseClicks, 3u);
    EXPECT_EQ(library.runningGame.activeMs, 550u);

    // Init again keeps one hook of each kind; shutting down removes them.
    library.Init(10, 2, "EMPTY");
    library.Shutdown();
    EXPECT_FALSE(library.input.HasKeyboardHook());
    PlatformDispatchInputHooks(nullptr, WM_KEYDOWN, 'A', KeyData(true, false), POINT{0, 0});
    EXPECT_EQ(library.runningGame.keyRepeats, 5u);
}

TEST_F(RankletLibraryTest, HooksOnlySeeTheirOwnThreadAndPassEventsOn)
{
    library.Init(1, 1, "EMPTY");
    // Static because a hook procedure is a plain function pointer and its lambda can't capture;
    // set to zero again so that repeated runs start alike.
    static int seen = 0;
    seen = 0;
    HHOOK outer = SetWindowsHookExA(
        WH_KEYBOARD, [](int, WPARAM, LPARAM) -> LRESULT { return ++seen, 0; }, nullptr, GetCurrentThreadId());
    // Installed before the library's hook? No: after it, so it is called first and
    // must pass the event on for the library to count it.
    HHOOK newest = SetWindowsHookExA(
        WH_KEYBOARD, [](int code, WPARAM w, LPARAM l) -> LRESULT { return CallNextHookEx(nullptr, code, w, l); },
        nullptr, GetCurrentThreadId());
    UnhookWindowsHookEx(newest);
    PlatformDispatchInputHooks(nullptr, WM_KEYDOWN, 'A', KeyData(true, false), POINT{0, 0});
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(library.runningGame.keyRepeats, 0u);  // the outer hook did not pass it on
    UnhookWindowsHookEx(outer);
    PlatformDispatchInputHooks(nullptr, WM_KEYDOWN, 'A', KeyData(true, false), POINT{0, 0});
    EXPECT_EQ(library.runningGame.keyRepeats, 1u);

    // Hooks belong to the thread they were installed for, so an event on another thread leaves the
    // count at 1. Joining first makes the check see the finished call.
    std::thread([] { PlatformDispatchInputHooks(nullptr, WM_KEYDOWN, 'A', KeyData(true, false), POINT{0, 0}); }).join();
    EXPECT_EQ(library.runningGame.keyRepeats, 1u);
    // Thread 0 would ask for a hook on all threads, which is refused.
    EXPECT_EQ(SetWindowsHookExA(
                  WH_KEYBOARD, [](int, WPARAM, LPARAM) -> LRESULT { return 0; }, nullptr, 0),
              nullptr);
}

TEST_F(RankletLibraryTest, ConfigurationNeedsItsChecksum)
{
    const std::string text = "HScoreUrl=t.example/top\nHScorePostUrl=p.example/in\nGName=Birds\n";
    EXPECT_FALSE(library.ReadConfig());
    ASSERT_EQ(PlatformTestMessageBoxCount(), 1);
    char message[128];
    PlatformTestMessageBoxText(0, message, sizeof(message));
    EXPECT_STREQ(message, "Can't open config - missed \"ranklet.ini\" file");
    PlatformTestMessageBoxCaption(0, message, sizeof(message));
    EXPECT_STREQ(message, "Ravelin HScore error");

    WriteConfig(text);
    EXPECT_TRUE(library.ReadConfig());
    EXPECT_EQ(library.config.GName, "Birds");

    // The first four bytes are still right; the fifth alone makes the checksum file unacceptable.
    WriteFile(root / "lib" / "Ranklet.ini.crc", ReadFile(root / "lib" / "Ranklet.ini.crc") + "x");
    EXPECT_FALSE(library.ReadConfig());
    EXPECT_EQ(PlatformTestMessageBoxCount(), 2);

    // The working folder's copy comes first.
    WriteConfig("HScoreUrl=t\nHScorePostUrl=p\nGName=Local\n", root / "work");
    EXPECT_TRUE(library.ReadConfig());
    EXPECT_EQ(library.config.GName, "Local");
    // The checksum matches here but the post address is absent: the configuration is turned down
    // with no message box.
    WriteConfig("HScoreUrl=t\n", root / "work");
    EXPECT_FALSE(library.ReadConfig());
    EXPECT_EQ(PlatformTestMessageBoxCount(), 2);  // disabled silently
}

// A configuration that is there but cannot be taken is named with what is wrong with it,
// not reported missing.
TEST_F(RankletLibraryTest, AConfigurationNotTakenSaysWhatHappenedToWhichFile)
{
    const std::string text = "HScoreUrl=t\nHScorePostUrl=p\n";
    const std::string inLibrary = (root / "lib" / "Ranklet.ini").string();
    struct Case {
        const char* what;
        // A std::function and not a plain pointer, because the lambdas capture the texts and the
        // fixture.
        std::function<void()> make;
        std::string message;
    };
    const Case cases[] = {
        {"none anywhere", [] {}, "Can't open config - missed \"ranklet.ini\" file"},
        {"no checksum file",
         [&] {
             WriteConfig(text);
             std::filesystem::remove(root / "lib" / "Ranklet.ini.crc");
         },
         "Can't open config - \"" + inLibrary + ".crc\" is missing"},
        {"a checksum file cut short",
         [&] {
             WriteConfig(text);
             WriteFile(root / "lib" / "Ranklet.ini.crc", "abc");
         },
         "Can't open config - \"" + inLibrary + ".crc\" is damaged"},
        {"a changed configuration",
         [&] {
             WriteConfig(text);
             // The checksum file still belongs to the shorter text, so the two no longer agree.
             WriteFile(root / "lib" / "Ranklet.ini", text + "GName=Other\n");
         },
         "Can't open config - \"" + inLibrary + "\" does not match its checksum"},
        {"the working folder's damaged, none in the library's folder",
         [&] {
             WriteConfig(text, root / "work");
             // In the working folder the file is opened by its bare name, which is why the
             // expected message has no folder in it.
             WriteFile(root / "work" / "Ranklet.ini", "junk");
         },
         "Can't open config - \"Ranklet.ini\" does not match its checksum"},
    };
    int shown = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& folder : {root / "lib", root / "work"}) {
            // Removing a file that isn't there is no error, so the first case can run this as
            // well.
            std::filesystem::remove(folder / "Ranklet.ini");
            std::filesystem::remove(folder / "Ranklet.ini.crc");
        }
        c.make();
        EXPECT_FALSE(library.ReadConfig());
        // Boxes add up over the cases, so this allows exactly one more for each, and the newest is
        // at shown - 1.
        ASSERT_EQ(PlatformTestMessageBoxCount(), ++shown);
        char message[512];
        PlatformTestMessageBoxText(shown - 1, message, sizeof(message));
        EXPECT_EQ(std::string(message), c.message);
    }
}

TEST_F(RankletLibraryTest, TheConfigurationFingerprintIsOfTheFileThatWasRead)
{
    const std::string inLibrary = "HScoreUrl=t\nHScorePostUrl=p\nGName=Library\n";
    const std::string inWork = "HScoreUrl=t\nHScorePostUrl=p\nGName=Work\n";
    struct Case {
        const char* what;
        bool library;
        bool work;
        // Matters only when there is a working copy.
        bool workChecksumGood;
        uint32_t fingerprint;
    };
    const Case cases[] = {
        {"only the library folder's", true, false, false, RotXorHash(inLibrary)},
        {"the working folder's comes first", true, true, true, RotXorHash(inWork)},
        {"a working copy with a wrong checksum is passed over", true, true, false, RotXorHash(inLibrary)},
        {"none read", false, false, false, 0},
    };
    library.Init(1, 1, "EMPTY");
    for (const Case& c : cases) {
        for (const auto& folder : {root / "lib", root / "work"}) {
            std::filesystem::remove(folder / "Ranklet.ini");
            std::filesystem::remove(folder / "Ranklet.ini.crc");
        }
        if (c.library)
            WriteConfig(inLibrary);
        if (c.work) {
            WriteConfig(inWork, root / "work");
            if (!c.workChecksumGood)
                WriteFile(root / "work" / "Ranklet.ini.crc", "bad!");
        }
        // The result is not checked, because the last case is meant to read nothing. That case
        // also shows that the hash of an earlier configuration doesn't linger: it must be 0.
        library.ReadConfig();
        // GameNew takes over the hash, so it has to come after the read.
        library.GameNew("g", 1, 0);
        EXPECT_EQ(library.runningGame.configHash, c.fingerprint) << c.what;
    }
}

TEST_F(RankletLibraryTest, DistributionMarkComesFromTheSettings)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "software\\corvalis\\Merrowdeck", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The size counts the terminator, six letters and one, yet the value read back is without it.
    RegSetValueExA(key, "DMark", 0, REG_SZ, reinterpret_cast<const BYTE*>("mark42"), 7);
    RegCloseKey(key);
    WriteConfig("HScoreUrl=t\nHScorePostUrl=p\n");
    // The mark is in none of the configuration's lines; ReadConfig fetches it from the settings,
    // so the key has to be written first.
    EXPECT_TRUE(library.ReadConfig());
    EXPECT_EQ(library.config.DMark, "mark42");
}

}  // namespace
}  // namespace Lumo
