// Saved games: the file is the stored layout byte for byte, a save is checked whole
// before it touches the stage, and a restored stage plays on where it was saved.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "GameHarness.h"
#include "StageFixtures.h"
#include "game/core/GameFiles.h"
#include "game/stage/SavedGame.h"

namespace LumoTest {
namespace {

// Saves a running stage, then reads or edits the bytes of the file and loads it back. Start puts a
// level with moving chains on the board, SaveGame writes it, ReadFile and IntAt look into it, and
// PutInt with WriteFile makes altered copies. A save comes back either directly through
// LoadSavedGame or through StartStage with the global gContinueSavedGame set. SerializeState taken
// before and after a load shows whether a refused file left the stage as it was. The offsets used
// throughout assume "BIRD", then 3313 fixed bytes, then 252 bytes for each chain bird.
std::vector<uint8_t> ReadFile(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces the whole file but makes no folder: the one in `name` must exist already, as "save"
// does after a successful SaveGame.
void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Reads four little-endian bytes one at a time, since many fields lie at offsets that are not
// multiples of 4. `at` throws past the end, so a short file fails the test instead of reading
// stray memory. The value is built unsigned so that a set top bit shifts cleanly.
int IntAt(const std::vector<uint8_t>& b, size_t at)
{
    uint32_t u = 0;
    for (size_t i = 0; i < 4; ++i)
        u |= static_cast<uint32_t>(b.at(at + i)) << (8 * i);
    return static_cast<int>(u);
}

// The bits are reinterpreted, not converted: a float is stored as its raw pattern.
float FloatAt(const std::vector<uint8_t>& b, size_t at) { return std::bit_cast<float>(IntAt(b, at)); }

// The reverse of IntAt. Going through unsigned turns -1 into four 0xff bytes.
void PutInt(std::vector<uint8_t>& b, size_t at, int v)
{
    for (size_t i = 0; i < 4; ++i)
        b.at(at + i) = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

class SavedGame : public StageHarness {
protected:
    void TearDown() override
    {
        // The request is global: if a test stopped before a start used it up, the next test's
        // stage would try to restore a save.
        Lumo::gContinueSavedGame = false;
        StageHarness::TearDown();
    }
    // A level of `paths` paths on the board with the chains moving, in chapter 2 level 1
    // of the profile (counted from 0: 1, 0).
    void Start(int paths = 1)
    {
        // The profile counts chapter and level from 0 while level files count from 1, so position
        // 1, 0 plays the file written below as 2, 1. The file has to exist before StartStage loads
        // it.
        UseProfile(1, 0, 300, 3);
        level = paths == 2 ? StageFixtures::TwoPathLevel(200, 8) : StageFixtures::StraightLevel(200, 8);
        WriteLevel(2, 1, level);
        ASSERT_TRUE(StartStage());
        SkipStartDelay();
        // The two chains move by different distances, so that records of one path taken for the
        // other's would show.
        ShiftChain(0, 400.0f);
        if (paths == 2)
            ShiftChain(1, 300.0f);
        ASSERT_TRUE(Tick(5));
    }
    Lumo::LevelData level;
    // The path SavedGamePath makes for this profile: name, chapter and level, the numbers counted
    // from 0.
    const std::string path = "save/Tester_1_0.sav";
};

TEST_F(SavedGame, FileIsTheLayoutByteForByte)
{
    // Two paths, so that the records of the second chain and their place after the first are
    // covered as well.
    Start(2);
    Lumo::CGame& g = *stage;
    // Nearly every field gets a value of its own, so two fields swapped in the file cannot pass
    // for each other.
    g.helper3Mode = 1;
    g.startDelay = {11, 12};
    g.winDelay = {13, 14};
    g.defeatDelay = {15, 16};
    g.chainCount = 21;
    g.comboCount = 22;
    g.birdsRemoved = 23;
    g.pauseBonus = {31, 32};
    g.brothersKill = {45, 46};
    g.shakeX = 3;
    g.shakeY = 4;
    g.brothersKillsLeft = 5;
    g.levelPoints = 1234.5f;
    g.progress = 0.75f;
    g.pendingShots = {61, 62, 63, 64};
    Lumo::LevelStats[Lumo::kStatLevelTotal] = 77;
    Lumo::CBird& shot = LaunchShot(2, 123.0f, 456.0f);
    shot.next = &shot;  // a pointer slot must not reach the file
    g.gun.railIndex = 37;
    g.gun.firePeriod = 9;

    ASSERT_TRUE(g.SaveGame(path));
    const std::vector<uint8_t> file = ReadFile(path);
    const std::vector<Lumo::CBird*> tail0 = ChainBirds(0), tail1 = ChainBirds(1);
    const size_t p = tail0.size(), q = tail1.size();
    // Magic, fixed part, then one record for each bird of both chains. The fixed part is itself a
    // 24-byte header and 3289 bytes of state.
    ASSERT_EQ(file.size(), 4 + 3313 + 252 * (p + q));
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "BIRD");
    // Snapshot offsets, 4 bytes into the file.
    auto at = [&](size_t offset) { return IntAt(file, 4 + offset); };
    struct Field {
        size_t offset;
        int value;
    };
    // Fields are packed without padding: after the single bytes at 24 and 25 the delays start at
    // 26. Birds inside the fixed part use the same 252-byte record as the chains, so colour is 16,
    // next 76, state 92 and path 116 bytes past a bird's start. The gun at 2721 has four bytes
    // before its current bird, and the next bird follows at 4 + 252 = 256.
    const Field ints[] = {
        {0, 24},
        {4, 0},
        {8, 1},
        {12, 3289},
        {16, static_cast<int>(252 * p)},
        {20, static_cast<int>(252 * q)},
        {26, 11},
        {30, 12},
        {34, 13},
        {38, 14},
        {42, 15},
        {46, 16},
        {556, 21},
        {560, 22},
        {564, 23},
        {568, 31},
        {572, 32},
        {624, 45},
        {628, 46},
        {632, 3},
        {636, 4},
        {640, 5},
        {661, 61},
        {673, 64},
        {677 + 4 * 6, 77},
        {705 + 16, 2},  // the first shot's colour
        {705 + 92, Lumo::kBirdFlying},
        {705 + 76, 0},  // its next pointer
        {2721 + 524, 37},
        {2721 + 544, 9},
        {2721 + 4 + 16, g.gun.current.colour},
        {2721 + 256 + 16, g.gun.next.colour},
        {3281 + 4, g.colourCounts[1]},
    };
    for (const Field& f : ints)
        EXPECT_EQ(at(f.offset), f.value) << "at " << f.offset;
    // These two flags take one byte each, so they are read directly; IntAt would mix in the fields
    // after them.
    EXPECT_EQ(file[4 + 24], 1) << "started";
    EXPECT_EQ(file[4 + 25], 1) << "helper-3 mode";
    EXPECT_EQ(FloatAt(file, 4 + 644), 1234.5f);
    EXPECT_EQ(FloatAt(file, 4 + 653), 0.75f);
    EXPECT_EQ(FloatAt(file, 4 + 705), 123.0f);
    EXPECT_EQ(FloatAt(file, 4 + 2721 + 508), g.gun.x);
    EXPECT_EQ(file[4 + 3273 + 1], g.coloursUsed[1]);
    // The chains from tail to head, path 0 first; pointer slots are zero.
    for (size_t i = 0; i < p + q; ++i) {
        // Index p is the first bird of path 1. With 8 birds on path 0, record 8 would be tail1[0].
        const Lumo::CBird& b = i < p ? *tail0[i] : *tail1[i - p];
        const size_t record = 4 + 3313 + 252 * i;
        EXPECT_EQ(FloatAt(file, record + 72), b.distance) << "record " << i;
        EXPECT_EQ(IntAt(file, record + 16), b.colour) << "record " << i;
        EXPECT_EQ(IntAt(file, record + 116), b.path) << "record " << i;
        // An address means nothing in another run, so the links have to be rebuilt from the record
        // order on load.
        for (size_t slot : {76, 80, 200, 204, 208, 212, 228, 232, 236, 240})
            EXPECT_EQ(IntAt(file, record + slot), 0) << "record " << i << " slot " << slot;
    }
    // Takes the loop out of the shot before the stage handles it again.
    shot.next = nullptr;

    // Saved again without a tick between: the same bytes.
    ASSERT_TRUE(g.SaveGame(path));
    // The shot pointed at itself at the first save and at nothing at this one, so equal bytes also
    // show that no pointer has any influence on the file.
    EXPECT_EQ(ReadFile(path), file);
}

TEST_F(SavedGame, OnePathWritesNothingForTheSecond)
{
    Start(1);
    ASSERT_TRUE(stage->SaveGame(path));
    const std::vector<uint8_t> file = ReadFile(path);
    // The byte count of the second chain is present even when there is none; it is 0.
    EXPECT_EQ(IntAt(file, 4 + 20), 0);
    EXPECT_EQ(file.size(), 4 + 3313 + 252 * ChainBirds(0).size());
}

TEST_F(SavedGame, PathKeepsEveryNameInItsOwnFile)
{
    UseProfile(0, 0);
    Lumo::ProfileRecord& profile = *Lumo::gProfiles.current;
    struct Case {
        const char* name;
        int chapter, levelNo;
        const char* path;
    };
    // The separators matter: run together, bob at 1, 10 and bob1 at 1, 0 would both be "bob110".
    // Characters that could form a path, and bytes outside ASCII, become % and two hex digits. In
    // the last case 11 slashes grow to 33 characters; with "save/", two numbers of 12 characters
    // with their underscores, and ".sav" that is 66, while the field holds 63 and a terminator.
    const Case cases[] = {
        {"bob", 1, 3, "save/bob_1_3.sav"},
        {"bob", 1, 10, "save/bob_1_10.sav"},
        {"bob1", 1, 0, "save/bob1_1_0.sav"},
        {"../x", 0, 0, "save/%2E%2E%2Fx_0_0.sav"},
        {"a b\\c:", 2, 4, "save/a%20b%5Cc%3A_2_4.sav"},
        {"\xe9t\xe9", 0, 1, "save/%E9t%E9_0_1.sav"},
        // Too long for the profile's 64-byte field: no path rather than a cut one.
        {"///////////", -2000000000, -2000000000, ""},
    };
    for (const Case& c : cases) {
        // Clearing the field first and copying one byte less than its size leaves a terminator
        // whatever the name's length.
        std::memset(profile.name, 0, sizeof profile.name);
        std::strncpy(profile.name, c.name, sizeof profile.name - 1);
        SetLevel(c.chapter, c.levelNo);
        const std::string made = Lumo::SavedGamePath(profile);
        EXPECT_EQ(made, c.path) << c.name;
        // An empty path means that none could be made, and SavedGamePathSafe refuses it.
        if (!made.empty()) {
            EXPECT_TRUE(Lumo::SavedGamePathSafe(made)) << made;
        }
    }
    // A stored path is read from the profile file, so it is held to the save folder: absolute
    // paths, steps to a parent, other folders, backslashes, a drive prefix and another case are
    // all turned down, and so is the folder with no file name.
    for (const char* stored : {"", "save/", "/tmp/x.sav", "save/../x.sav", "save/a/../../x", "data/x.sav",
                               "save\\x.sav", "c:save/x.sav", "Save/x.sav"})
        EXPECT_FALSE(Lumo::SavedGamePathSafe(stored)) << stored;
}

TEST_F(SavedGame, MatchesOnlyTheProfilesChapterAndLevel)
{
    Start(1);
    ASSERT_TRUE(stage->SaveGame(path));
    const std::vector<uint8_t> good = ReadFile(path);
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> change;
        bool matches;
    };
    // Offset 4 is the header size, 4 + 4 the level and 4 + 8 the chapter, saved as 0 and 1.
    // Cutting to 10 bytes leaves the magic and only 6 of the header's 24 bytes.
    const Case cases[] = {
        {"as written", [](std::vector<uint8_t>&) {}, true},
        {"another level", [](std::vector<uint8_t>& b) { PutInt(b, 4 + 4, 1); }, false},
        {"another chapter", [](std::vector<uint8_t>& b) { PutInt(b, 4 + 8, 0); }, false},
        {"header size 23", [](std::vector<uint8_t>& b) { PutInt(b, 4, 23); }, false},
        {"no magic", [](std::vector<uint8_t>& b) { b[0] = 'X'; }, false},
        {"cut in the header", [](std::vector<uint8_t>& b) { b.resize(10); }, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.change(bytes);
        WriteFile(path, bytes);
        EXPECT_EQ(Lumo::CGame::SavedGameMatches(path), c.matches) << c.what;
    }
    // A missing file is a plain false, as for a player who has not saved.
    EXPECT_FALSE(Lumo::CGame::SavedGameMatches("save/missing.sav"));
    std::filesystem::create_directories("elsewhere");
    // The content is a good save of the right level, so only its path can be the reason for
    // refusal.
    WriteFile("elsewhere/x.sav", good);
    EXPECT_FALSE(Lumo::CGame::SavedGameMatches("save/../elsewhere/x.sav"));
}

TEST_F(SavedGame, DamagedFileIsRefusedWithTheStageUntouched)
{
    Start(1);
    // A shot in the air fills the first shot slot, so the edits of its kind and state below hit a
    // bird in use.
    LaunchShot(1, 200.0f, 400.0f);
    ASSERT_TRUE(stage->SaveGame(path));
    const std::vector<uint8_t> good = ReadFile(path);
    // The first chain record is the tail of path 0. It has no bird before it, which is why the
    // last two cases, marking it attached or coupled, contradict the chain.
    const size_t chain = 4 + 3313;
    const size_t gun = 4 + 2721;
    const size_t shot = 4 + 705;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> change;
    };
    // Each case breaks one rule and leaves the rest valid as far as it can. Values just past a
    // limit are used where there is one: 3290 for a fixed size of 3289, or one byte more or less
    // than the counts add up to.
    const Case cases[] = {
        {"no magic", [](std::vector<uint8_t>& b) { b[1] = 'X'; }},
        {"header size", [](std::vector<uint8_t>& b) { PutInt(b, 4, 25); }},
        {"fixed size", [](std::vector<uint8_t>& b) { PutInt(b, 4 + 12, 3290); }},
        {"chapter", [](std::vector<uint8_t>& b) { PutInt(b, 4 + 8, 5); }},
        {"level", [](std::vector<uint8_t>& b) { PutInt(b, 4 + 4, 2); }},
        {"count not a multiple of 252", [](std::vector<uint8_t>& b) { PutInt(b, 4 + 16, IntAt(b, 4 + 16) - 1); }},
        {"count beyond the path's records",
         [](std::vector<uint8_t>& b) {
             // The file grows to match the larger count, so its size is consistent and only the
             // number of records is wrong.
             const int records = 400;
             PutInt(b, 4 + 16, 252 * records);
             b.resize(4 + 3313 + 252 * records);
         }},
        {"a second chain on a one-path level",
         [](std::vector<uint8_t>& b) {
             // The added record is zeros and the count agrees with the size; what is wrong is a
             // second chain where the level has one path.
             PutInt(b, 4 + 20, 252);
             b.resize(b.size() + 252);
         }},
        {"one byte short", [](std::vector<uint8_t>& b) { b.pop_back(); }},
        {"one byte long", [](std::vector<uint8_t>& b) { b.push_back(0); }},
        {"cut in the fixed part", [](std::vector<uint8_t>& b) { b.resize(2000); }},
        {"chain colour 7", [=](std::vector<uint8_t>& b) { PutInt(b, chain + 16, 7); }},
        {"chain colour -1", [=](std::vector<uint8_t>& b) { PutInt(b, chain + 16, -1); }},
        {"gun colour 100", [=](std::vector<uint8_t>& b) { PutInt(b, gun + 4 + 16, 100); }},
        {"shot kind 9", [=](std::vector<uint8_t>& b) { PutInt(b, shot + 96, 9); }},
        {"shot state 3", [=](std::vector<uint8_t>& b) { PutInt(b, shot + 92, 3); }},
        {"chain bird free", [=](std::vector<uint8_t>& b) { PutInt(b, chain + 92, 0); }},
        {"chain bird on path 1", [=](std::vector<uint8_t>& b) { PutInt(b, chain + 116, 1); }},
        {"walker path 2", [](std::vector<uint8_t>& b) { PutInt(b, 4 + 52 + 116, 2); }},
        {"pose 10", [=](std::vector<uint8_t>& b) { PutInt(b, chain + 144, 10); }},
        {"pose after sit -1", [=](std::vector<uint8_t>& b) { PutInt(b, chain + 148, -1); }},
        {"walk frame 40", [=](std::vector<uint8_t>& b) { PutInt(b, chain + 156, 40); }},
        {"rail index 102", [=](std::vector<uint8_t>& b) { PutInt(b, gun + 524, 102); }},
        {"rail index -1", [=](std::vector<uint8_t>& b) { PutInt(b, gun + 524, -1); }},
        {"fire period 0", [=](std::vector<uint8_t>& b) { PutInt(b, gun + 544, 0); }},
        {"distance NaN", [=](std::vector<uint8_t>& b) { PutInt(b, chain + 72, std::bit_cast<int>(nan)); }},
        {"level points infinite",
         [](std::vector<uint8_t>&
                b) { PutInt(b, 4 + 644, std::bit_cast<int>(std::numeric_limits<float>::infinity())); }},
        {"tail attached", [=](std::vector<uint8_t>& b) { b[chain + 85] = 1; }},
        {"tail coupled", [=](std::vector<uint8_t>& b) { b[chain + 84] = 1; }},
    };
    // The reference is taken once: no case may change the stage, so it holds for all of them, and
    // a partial restore would show at the case that made it.
    const std::vector<uint8_t> before = stage->SerializeState();
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.change(bytes);
        WriteFile(path, bytes);
        EXPECT_FALSE(stage->LoadSavedGame(path)) << c.what;
        EXPECT_EQ(stage->SerializeState(), before) << c.what;
    }
    WriteFile(path, good);
    // The unedited file loads into the same stage, so the refusals above came from the edits.
    EXPECT_TRUE(stage->LoadSavedGame(path));
    EXPECT_FALSE(stage->LoadSavedGame("save/missing.sav"));
}

// A save in an end state is taken only when the stage can go on from it: it then ends
// or plays again within a bound. A head at the path end (its falling leader is not
// saved), a level already won, a level won and lost at once and an end delay that
// cannot run out are refused, and the level starts fresh instead.
TEST_F(SavedGame, EndStatesTheStageCannotGoOnFromAreRefused)
{
    Start(1);
    ASSERT_TRUE(stage->SaveGame(path));
    const std::vector<uint8_t> good = ReadFile(path);
    const int win = stage->winDelay.first, defeat = stage->defeatDelay.first;
    // The cases to be taken leave 5 ticks on these delays, which must lie within the level's own
    // periods.
    ASSERT_GT(win, 5);
    ASSERT_GT(defeat, 5);
    // The two states are single bytes. Each delay is a pair of ints, the period first and the
    // ticks left four bytes later.
    constexpr size_t kVictory = 4 + 50, kDefeat = 4 + 51, kStart = 4 + 26, kWin = 4 + 34, kLoss = 4 + 42;
    struct Case {
        const char* what;
        int victoryState, defeatState;
        size_t delay;  // 0 for none changed
        int period, left;
        bool taken;
    };
    // The refused delays break different bounds: -1 left has already passed the end of the count,
    // 1 << 30 is more than the level's own period, and 11 left of 10 exceeds the period stored
    // beside it. The same states with 5 ticks left are taken.
    const Case cases[] = {
        {"head at the end", 0, 1, 0, 0, 0, false},
        {"already won", 3, 0, 0, 0, 0, false},
        {"won and lost", 1, 2, 0, 0, 0, false},
        {"celebration that never runs out", 2, 0, kWin, win, -1, false},
        {"defeat that never runs out", 0, 2, kLoss, -5, -5, false},
        {"defeat longer than the level gives", 0, 2, kLoss, 1 << 30, 1 << 30, false},
        {"start delay beyond its period", 0, 0, kStart, 10, 11, false},
        {"victory run", 1, 0, 0, 0, 0, true},
        {"celebration", 2, 0, kWin, win, 5, true},
        {"defeat", 0, 2, kLoss, defeat, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        bytes[kVictory] = static_cast<uint8_t>(c.victoryState);
        bytes[kDefeat] = static_cast<uint8_t>(c.defeatState);
        // Offset 0 is the magic and never a delay, so it can stand for no change.
        if (c.delay) {
            PutInt(bytes, c.delay, c.period);
            PutInt(bytes, c.delay + 4, c.left);
        }
        WriteFile(path, bytes);
        // Reloading the level clears what an earlier case restored or played; the state to compare
        // with is taken after it, because it belongs to this new start.
        ASSERT_TRUE(stage->LoadLevel(true));
        const std::vector<uint8_t> fresh = stage->SerializeState();
        ASSERT_EQ(stage->LoadSavedGame(path), c.taken);
        if (!c.taken) {
            EXPECT_EQ(stage->SerializeState(), fresh);
            continue;
        }
        const size_t fadesBefore = stage->fades.size();
        int ticks = 0;
        // A restored end state has moved on when the level is won, when play has resumed, or when
        // a fade has been added, as a running defeat may do without reaching the other two.
        auto over = [&] {
            return stage->victoryState == 3 || stage->Playing() || stage->fades.size() > fadesBefore;
        };
        // The bound turns a stage that is stuck into a failure instead of an endless loop.
        while (!over() && ticks < 2000) {
            stage->Update();
            ++ticks;
        }
        EXPECT_TRUE(over()) << "still stuck after " << ticks << " ticks";
    }
}

TEST_F(SavedGame, ContinuedLevelPlaysOnWhereItWasSaved)
{
    Start(2);
    ASSERT_TRUE(Tick(200));
    Lumo::CGame& g = *stage;
    // Colours 1, 2, 3 at x 100, 150 and 200, so three shot slots are in use.
    for (int i = 0; i < 3; ++i)
        LaunchShot(i + 1, 100.0f + 50.0f * static_cast<float>(i), 500.0f);
    // Period and remaining ticks differ in each pair, so a restore that restarted a delay from its
    // period would show.
    g.pauseBonus = {100, 40};
    g.daggers = {300, 120};
    g.winDelay = {500, 7};
    g.pendingShots = {1, 0, 2, 0};
    Lumo::LevelStats[Lumo::kStatShots] = 9;
    Lumo::LevelStats[Lumo::kStatBestCombo] = 2;
    // A colour change and a fuse's shaking in progress are not kept.
    Lumo::CBird* changing = ChainBirds(0)[2];
    changing->pendingColour = 3;
    changing->recolourDelay = 4;
    ChainBirds(1).back()->offsetX = 2.0f;
    const std::vector<int> colours0 = ChainColours(0), colours1 = ChainColours(1);
    // Collected from tail to head, path 0 first, in the same order as after the restore.
    std::vector<float> distances;
    for (int p = 0; p < 2; ++p)
        for (const Lumo::CBird* b : ChainBirds(p))
            distances.push_back(b->distance);
    const int gunCurrent = g.gun.current.colour, gunNext = g.gun.next.colour;
    ASSERT_TRUE(g.SaveGame(path));
    EXPECT_STREQ(Lumo::gProfiles.current->savePath, path.c_str());

    // The continue screen's flag: the next level start restores the save.
    Lumo::LevelStats[Lumo::kStatShots] = 0;
    Lumo::gContinueSavedGame = true;
    ASSERT_TRUE(StartStage());
    EXPECT_FALSE(Lumo::gContinueSavedGame);
    // Bound anew after the start; g was bound to the stage before it.
    Lumo::CGame& r = *stage;
    EXPECT_EQ(ChainColours(0), colours0);
    EXPECT_EQ(ChainColours(1), colours1);
    std::vector<float> restored;
    for (int p = 0; p < 2; ++p)
        for (const Lumo::CBird* b : ChainBirds(p))
            restored.push_back(b->distance);
    // Compared exactly: distances are stored as raw bits, so nothing may be rounded.
    EXPECT_EQ(restored, distances);
    int flying = 0;
    for (const Lumo::CBird& s : r.shots)
        flying += s.state == Lumo::kBirdFlying ? 1 : 0;
    EXPECT_EQ(flying, 3);
    EXPECT_EQ(r.gun.current.colour, gunCurrent);
    EXPECT_EQ(r.gun.next.colour, gunNext);
    // Turned into std::pair, which EXPECT_EQ can compare and print.
    auto pair = [](const Lumo::IntPair& p) { return std::pair(p.first, p.second); };
    EXPECT_EQ(pair(r.pauseBonus), std::pair(100, 40));
    EXPECT_EQ(pair(r.daggers), std::pair(300, 120));
    EXPECT_EQ(pair(r.winDelay), std::pair(500, 7));
    EXPECT_EQ(r.pendingShots, (std::array<int, 4>{1, 0, 2, 0}));
    EXPECT_EQ(Lumo::LevelStats[Lumo::kStatShots], 9);
    EXPECT_EQ(Lumo::LevelStats[Lumo::kStatBestCombo], 2);
    // -1 means that no colour change is waiting; the bird keeps the colour it had when saved.
    EXPECT_EQ(ChainBirds(0)[2]->pendingColour, -1);
    EXPECT_EQ(ChainBirds(0)[2]->recolourDelay, 0);
    EXPECT_EQ(ChainBirds(1).back()->offsetX, 0.0f);
    // An empty text means that the rebuilt links passed the check; the ticks after it play on with
    // them.
    EXPECT_EQ(CheckChains(r), "");
    ASSERT_TRUE(Tick(100));
}

TEST_F(SavedGame, ProfileTakesThePathOnlyAfterASuccessfulSave)
{
    Start(1);
    Lumo::gProfiles.fileName = "profile.dat";
    std::strcpy(Lumo::gProfiles.current->savePath, "save/earlier.sav");
    // A file where the save folder should be: nothing can be written.
    WriteFile("save", {1, 2, 3});
    // The save fails first, so neither the profile's path nor profile.dat may change: a path to a
    // file that was not written would lose the earlier save.
    EXPECT_FALSE(Lumo::SaveAdventure());
    EXPECT_STREQ(Lumo::gProfiles.current->savePath, "save/earlier.sav");
    EXPECT_FALSE(std::filesystem::exists("profile.dat"));

    // The plain file has to go before a folder of that name can be made.
    std::filesystem::remove("save");
    EXPECT_TRUE(Lumo::SaveAdventure());
    EXPECT_STREQ(Lumo::gProfiles.current->savePath, path.c_str());
    EXPECT_TRUE(Lumo::CGame::SavedGameMatches(path));
    // The profiles were written after the save, with its path.
    Lumo::gProfiles.records.clear();
    // The current profile pointed into the records just cleared. With both gone, the path checked
    // below can only come from profile.dat.
    Lumo::gProfiles.current = nullptr;
    ASSERT_TRUE(Lumo::LoadProfiles("profile.dat"));
    EXPECT_STREQ(Lumo::gProfiles.current->savePath, path.c_str());
}

TEST_F(SavedGame, TutorialLevelIsNotRestored)
{
    UseProfile(0, 0);
    WriteLevel(1, 1, StageFixtures::StraightLevel(200, 4));
    ASSERT_TRUE(StartStage());
    // Moves the head well away from -10, where a fresh start puts it, so a restore could not be
    // mistaken for one.
    ShiftChain(0, 300.0f);
    ASSERT_TRUE(stage->SaveGame("save/Tester_0_0.sav"));
    Lumo::gContinueSavedGame = true;
    ASSERT_TRUE(StartStage());
    // The request is used up although nothing was restored.
    EXPECT_FALSE(Lumo::gContinueSavedGame);
    EXPECT_EQ(stage->chains[0].head->distance, -10.0f) << "the tutorial's first row, not the save";
}

TEST_F(SavedGame, AContinueRequestRestoresOnlyTheProfilesSaveOfItsLevel)
{
    struct Case {
        const char* what;
        std::function<void()> after;  // what happens between the save and the start
        bool restored;
    };
    const std::string other = "save/Tester_1_1.sav";
    // In the last case the name and the recorded path both fit the new position; only the level
    // number inside the file, still 0, shows that it belongs elsewhere.
    const Case cases[] = {
        {"the profile's save of this level", [] {}, true},
        {"a new game since dropped the save",
         [] {
             Lumo::ProfileRecord& p = *Lumo::gProfiles.current;
             std::memset(p.savePath, 0, sizeof p.savePath);
         },
         false},
        {"the profile records another file", [&] { std::strcpy(Lumo::gProfiles.current->savePath, "save/x.sav"); },
         false},
        {"the position moved on; the file there was saved at another level",
         [&] {
             std::filesystem::copy_file(path, other);
             std::strcpy(Lumo::gProfiles.current->savePath, other.c_str());
             SetLevel(1, 1);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last case copies to a fixed name, and copy_file fails when its target exists; each
        // round starts without any save.
        std::filesystem::remove_all("save");
        Start(1);
        // The last case starts at position 1, 1, which needs this second level file.
        WriteLevel(2, 2, level);
        const float saved = stage->chains[0].head->distance;
        ASSERT_TRUE(stage->SaveGame(path));
        c.after();
        Lumo::gContinueSavedGame = true;
        ASSERT_TRUE(StartStage());
        EXPECT_FALSE(Lumo::gContinueSavedGame);
        // The shifted chain's head is far from where a new level starts it, so an equal distance
        // means that the save was used.
        EXPECT_EQ(stage->chains[0].head->distance == saved, c.restored);
        // A restored level was opened before: its new bonus (here the baboon) is not
        // offered again, so the dialog's throw cannot replace an item restored in
        // flight; a level started afresh offers it.
        stage->texts["babuin_lev_2_1"] = stage->texts["babuin_lev_2_2"] = "the baboon";
        ASSERT_TRUE(Tick());
        EXPECT_EQ(stage->dialogRequests.size(), c.restored ? 0u : 1u);
    }
}

TEST_F(SavedGame, AStartThatDoesNotLoadTakesTheContinueRequestWithIt)
{
    UseProfile(1, 0);
    // With the level file gone the start fails early, before it could come to the save.
    std::filesystem::remove("data/levels/level2-1.lev");
    Lumo::gContinueSavedGame = true;
    EXPECT_EQ(Lumo::StartNewGame(), nullptr);
    // Left set, the request would apply to some later start that the player did not ask to
    // continue.
    EXPECT_FALSE(Lumo::gContinueSavedGame);
}

}  // namespace
}  // namespace LumoTest
