// Player profiles: the list's operations, profile.dat byte for byte, damaged files
// refused and kept, and saves that never leave a broken file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/core/GameFiles.h"
#include "game/core/GameSettings.h"
#include "game/core/Profiles.h"
#include "platform/testing.h"
#include "GameTestFolder.h"

namespace Lumo {
namespace {

// Drives the global profile list gProfiles through its operations and compares both the records in
// memory and the bytes of profile.dat. SetUp empties the list, names its file and sets the option
// globals, because this state outlives a test; TearDown empties it again. The file tests follow
// one path: CreateProfile, then EncodeProfiles or SaveProfiles for the bytes, often an edit of
// those bytes, then LoadProfiles to see what is taken. A refused file leaves the list empty and
// must be kept under a .bad name before a save may replace it.
class ProfileList : public GameTestFolder {
protected:
    void SetUp() override
    {
        GameTestFolder::SetUp();
        gProfiles = {};
        // The mode picks which half of a progress pair counts. The last test switches it to 0, so
        // it has to be set again for each test.
        gGameMode = 1;
        // CreateProfile copies these options into the new record, so they need known values here.
        gOptionFullScreen = 1;
        gOptionCustomCursors = 1;
        gOptionAcceleration = 1;
        gProfiles.fileName = "profile.dat";
    }
    void TearDown() override
    {
        gProfiles = {};
        GameTestFolder::TearDown();
    }
    static std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (auto& r : gProfiles.records)
            names.push_back(r->name);
        return names;
    }
    static std::string Current() { return gProfiles.current ? gProfiles.current->name : "(none)"; }
};

TEST_F(ProfileList, CreateDeleteSelectFollowTheRules)
{
    // Two options go to 0 while acceleration stays 1: the new record must show 0, 0, 1, which a
    // fixed default could not give.
    gOptionFullScreen = 0;
    gOptionCustomCursors = 0;
    ASSERT_TRUE(CreateProfile("Ann"));
    const ProfileRecord& ann = *gProfiles.current;
    EXPECT_EQ(ann.fullScreen, 0);
    EXPECT_EQ(ann.customCursors, 0);
    EXPECT_EQ(ann.acceleration, 1);
    EXPECT_FLOAT_EQ(ann.musicVolume, 0.5f);
    EXPECT_FLOAT_EQ(ann.soundVolume, 0.7f);
    // Progress keeps two slots per value, at 2 * index and 2 * index + 1, one for each game mode.
    // A new player has three lives in both.
    EXPECT_EQ(ann.progress[2 * kProgressLives], 3);
    EXPECT_EQ(ann.progress[2 * kProgressLives + 1], 3);

    // A name already in the list, an empty one, and one of 12 letters, which leaves no room for
    // the terminator in the 12-byte field. The 11 letters of "ElevenChars" just fit.
    for (const char* refused : {"Ann", "", "TwelveLetter"})
        EXPECT_FALSE(CreateProfile(refused)) << refused;
    ASSERT_TRUE(CreateProfile("Bob"));
    ASSERT_TRUE(CreateProfile("ElevenChars"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Ann", "Bob", "ElevenChars"}));
    EXPECT_EQ(gProfiles.header.count, 3);
    EXPECT_STREQ(gProfiles.header.currentName, "ElevenChars");

    SelectProfile("Ann");
    EXPECT_EQ(Current(), "Ann");
    // An unknown name removes nothing.
    DeleteProfile("Nobody");
    EXPECT_EQ(Names().size(), 3u);
    DeleteProfile("Ann");  // the first: the next becomes current
    EXPECT_EQ(Current(), "Bob");
    DeleteProfile("ElevenChars");  // otherwise the one before
    EXPECT_EQ(Current(), "Bob");
    EXPECT_STREQ(gProfiles.header.currentName, "Bob");
    // Removing the last record must also clear the current pointer, which would otherwise point at
    // a freed record.
    DeleteProfile("Bob");
    EXPECT_TRUE(gProfiles.records.empty());
    EXPECT_EQ(gProfiles.current, nullptr);
    EXPECT_EQ(gProfiles.header.count, 0);
}

TEST_F(ProfileList, FileRoundTripsByteForByte)
{
    ASSERT_TRUE(CreateProfile("Ann"));
    ProfileProgress(*gProfiles.current, kProgressScore) = 12345;
    gProfiles.current->trophies[12] = 1;
    std::strcpy(gProfiles.current->savePath, "save/Ann11.sav");
    ASSERT_TRUE(CreateProfile("Bob"));
    // Bob became current when he was created; going back to Ann makes the stored current name
    // differ from the last record's.
    SelectProfile("Ann");
    ASSERT_TRUE(SaveProfiles());
    const std::string bytes = ReadFile("profile.dat");
    // The header is 20 bytes: a 4-byte count, the 12-byte current name and a 4-byte record size.
    // Two records of 168 bytes follow, 356 bytes in all.
    ASSERT_EQ(bytes.size(), 20u + 2 * 168u);
    // The explicit length keeps the zero bytes, at which a plain literal would be cut. The count
    // is little-endian, and 0xa8 below is 168.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x02\0\0\0Ann\0", 8));
    EXPECT_EQ(bytes.substr(16, 4), std::string("\xa8\0\0\0", 4));
    EXPECT_EQ(bytes.substr(20, 4), std::string("Ann\0", 4));

    gProfiles = {};
    ASSERT_TRUE(LoadProfiles("profile.dat"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Ann", "Bob"}));
    EXPECT_EQ(Current(), "Ann");
    EXPECT_EQ(ProfileProgress(*gProfiles.current, kProgressScore), 12345);
    EXPECT_EQ(gProfiles.current->trophies[12], 1);
    EXPECT_STREQ(gProfiles.current->savePath, "save/Ann11.sav");
    // Writing the loaded list again must give the same bytes, which also covers the fields not
    // compared one by one.
    ASSERT_TRUE(SaveProfiles());
    EXPECT_EQ(ReadFile("profile.dat"), bytes);
}

TEST_F(ProfileList, DamagedFilesAreRefusedUntouchedAndKeptAtTheFirstSave)
{
    ASSERT_TRUE(CreateProfile("Ann"));
    const std::vector<uint8_t> good = EncodeProfiles(gProfiles);
    const std::string goodText(good.begin(), good.end());
    // Returns a copy of the good file with four bytes at `at` replaced; 0 is the count and 16 the
    // record size.
    auto withInt = [&](size_t at, int32_t v) {
        std::string s = goodText;
        std::memcpy(s.data() + at, &v, 4);
        return s;
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The good file has one record, so 188 bytes. A count of 2 would need 356, and one byte more
    // makes 189: the size must match the count exactly, not merely suffice.
    const Case cases[] = {
        {"shorter than the header", goodText.substr(0, 19)},
        {"shorter than its records", goodText.substr(0, 20 + 100)},
        {"count beyond the file", withInt(0, 2)},
        {"negative count", withInt(0, -1)},
        {"another record size", withInt(16, 160)},
        {"bytes beyond its records", goodText + "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("profile.dat", c.bytes);
        // The copy of the round before would hold the name, and this round's would land under
        // another.
        std::filesystem::remove("profile.dat.bad");
        EXPECT_FALSE(LoadProfiles("profile.dat"));
        EXPECT_TRUE(gProfiles.records.empty());
        EXPECT_EQ(ReadFile("profile.dat"), c.bytes);
        ASSERT_TRUE(CreateProfile("New"));
        ASSERT_TRUE(SaveProfiles());
        EXPECT_EQ(ReadFile("profile.dat.bad"), c.bytes);
        ASSERT_TRUE(LoadProfiles("profile.dat"));
        EXPECT_EQ(Names(), std::vector<std::string>{"New"});
    }

    // No record is an empty list, not damage: nothing to keep.
    WriteFile("profile.dat", withInt(0, 0).substr(0, 20));
    std::filesystem::remove("profile.dat.bad");
    // An empty list also loads as false, so the return value does not tell it from damage; the
    // missing .bad file does.
    EXPECT_FALSE(LoadProfiles("profile.dat"));
    EXPECT_TRUE(SaveProfiles());
    EXPECT_FALSE(std::filesystem::exists("profile.dat.bad"));
}

TEST_F(ProfileList, ACountBelowTheRecordsIsDamageAndLosesNoPlayer)
{
    for (const char* name : {"Ann", "Bob", "Cy"})
        ASSERT_TRUE(CreateProfile(name));
    std::vector<uint8_t> bytes = EncodeProfiles(gProfiles);
    const int32_t one = 1;
    // The file holds 524 bytes for three records while a count of 1 accounts for 188. Taking it
    // would drop Bob and Cy at the next save.
    std::memcpy(bytes.data(), &one, 4);
    const std::string three(bytes.begin(), bytes.end());
    WriteFile("profile.dat", three);

    EXPECT_FALSE(LoadProfiles("profile.dat"));
    EXPECT_TRUE(gProfiles.records.empty());
    EXPECT_TRUE(gProfiles.damagedUntold);
    // Kept when it is read, before anything could be written over it.
    EXPECT_EQ(ReadFile("profile.dat.bad"), three);
    EXPECT_EQ(gProfiles.damagedCopy, std::filesystem::canonical("profile.dat.bad").string());
    ASSERT_TRUE(CreateProfile("New"));
    ASSERT_TRUE(SaveProfiles());
    // The save finds the copy already made and leaves it as it is.
    EXPECT_EQ(ReadFile("profile.dat.bad"), three);
}

TEST_F(ProfileList, EveryDamagedFileIsKeptUnderANameOfItsOwn)
{
    // A link planted under a free name is passed over, never written through.
    WriteFile("victim", "keep me");
    std::filesystem::create_symlink("victim", "profile.dat.bad2");
    // The names are tried in order: .bad, .bad1, then .bad2, which the link occupies, so the third
    // round gets .bad3.
    const std::vector<std::pair<std::string, std::string>> rounds = {
        {"first damage", "profile.dat.bad"},
        {"second damage", "profile.dat.bad1"},
        {"third damage", "profile.dat.bad3"},
    };
    for (const auto& [bytes, kept] : rounds) {
        SCOPED_TRACE(bytes);
        WriteFile("profile.dat", bytes);
        EXPECT_FALSE(LoadProfiles("profile.dat"));
        EXPECT_EQ(gProfiles.damagedCopy, std::filesystem::canonical(kept).string());
        ASSERT_TRUE(CreateProfile("New"));
        ASSERT_TRUE(SaveProfiles());
    }
    // Compared after all the rounds, so a later copy written over an earlier one would show.
    for (const auto& [bytes, kept] : rounds)
        EXPECT_EQ(ReadFile(kept), bytes) << kept;
    EXPECT_EQ(ReadFile("victim"), "keep me");
}

TEST_F(ProfileList, ADamagedFileThatCannotBeKeptIsNotReplaced)
{
    WriteFile("profile.dat", "damaged");
    // The disk takes no copy, at the load nor at the save: the damaged file stays.
    PlatformTestFailCall("PlatformFlushFile", -1, 0);
    EXPECT_FALSE(LoadProfiles("profile.dat"));
    EXPECT_TRUE(gProfiles.damagedUntold);
    EXPECT_TRUE(gProfiles.damagedCopy.empty());
    ASSERT_TRUE(CreateProfile("New"));
    // With no copy kept, the save must fail before it replaces the only file that holds the
    // damaged bytes.
    EXPECT_FALSE(SaveProfiles());
    PlatformTestClearFailures();
    EXPECT_EQ(ReadFile("profile.dat"), "damaged");
    // A copy that failed halfway leaves no file behind under its name.
    EXPECT_FALSE(std::filesystem::exists("profile.dat.bad"));
    // Once a copy can be kept, the save goes through.
    ASSERT_TRUE(SaveProfiles());
    EXPECT_EQ(ReadFile("profile.dat.bad"), "damaged");
    EXPECT_EQ(gProfiles.damagedCopy, std::filesystem::canonical("profile.dat.bad").string());
}

TEST_F(ProfileList, LoadMendsNamesAndAnUnknownCurrentName)
{
    ASSERT_TRUE(CreateProfile("Ann"));
    ASSERT_TRUE(CreateProfile("Bob"));
    std::vector<uint8_t> bytes = EncodeProfiles(gProfiles);
    // Offset 4 is the current name in the header. Bob's record starts at 20 + 168, with its save
    // path 93 bytes in.
    std::memcpy(bytes.data() + 4, "Nobody\0", 7);
    std::memset(bytes.data() + 20 + 168, 'Z', 12);       // Bob's name fills its field
    std::memset(bytes.data() + 20 + 168 + 93, 'p', 64);  // and so does his save path
    WriteFile("profile.dat", std::string(bytes.begin(), bytes.end()));
    ASSERT_TRUE(LoadProfiles("profile.dat"));
    // A current name that no record bears falls back to the first record.
    EXPECT_EQ(Current(), "Ann");
    EXPECT_STREQ(gProfiles.header.currentName, "Ann");
    // A field without a terminator is cut by one character: 12 becomes 11 here, and the 64 of the
    // save path become 63.
    EXPECT_EQ(std::string(gProfiles.records[1]->name), std::string(11, 'Z'));
    EXPECT_EQ(std::strlen(gProfiles.records[1]->savePath), 63u);
}

TEST_F(ProfileList, FailedSaveIsReportedAndLeavesTheOldFile)
{
    ASSERT_TRUE(CreateProfile("Ann"));
    ASSERT_TRUE(SaveProfiles());
    const std::string before = ReadFile("profile.dat");
    ASSERT_TRUE(CreateProfile("Bob"));
    PlatformTestFailCall("PlatformFlushFile", -1, 0);
    EXPECT_FALSE(SaveProfiles());
    PlatformTestClearFailures();
    EXPECT_EQ(ReadFile("profile.dat"), before);
    // The failed save kept Bob in memory, so trying again is enough.
    EXPECT_TRUE(SaveProfiles());
}

TEST_F(ProfileList, GlobalLevelIndexCountsEarlierStagesAndClampsTheChapter)
{
    gStageTable.levelsPerStage = {10, 12, 15};
    EXPECT_EQ(GetGlobalLevelIndex(), 0);
    ASSERT_TRUE(CreateProfile("Ann"));
    ProfileProgress(*gProfiles.current, kProgressChapter) = 2;
    ProfileProgress(*gProfiles.current, kProgressLevel) = 3;
    // Chapter and level count from 0: the two stages before chapter 2 give 10 + 12, and level 3
    // makes 25.
    EXPECT_EQ(GetGlobalLevelIndex(), 25);
    ProfileProgress(*gProfiles.current, kProgressChapter) = 1000000;
    // The chapter is held to the three stages there are, so 10 + 12 + 15 + 3 = 40.
    EXPECT_EQ(GetGlobalLevelIndex(), 40);
    gGameMode = 0;  // the other half of each value
    EXPECT_EQ(GetGlobalLevelIndex(), 0);
    ResetProfileProgress(*gProfiles.current);
    EXPECT_EQ(gProfiles.current->progress[2 * kProgressLives], 3);
    // The table is global and SetUp does not reset it, so it is emptied here.
    gStageTable = {};
}

}  // namespace
}  // namespace Lumo
