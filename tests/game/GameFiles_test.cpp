/*
 * Checks that whole files are read and written correctly through a FileBuffer, which carries both
 * the file's name and its bytes. Two tables of cases cover plain reads and writes, each case
 * starting from a file it sets up or removes itself. The later tests read a written file back,
 * force platform calls to fail in the middle of a write, and write into a folder that is not
 * there. File names are relative and leftovers are found by counting entries, so each test needs a
 * working folder that starts empty.
 */
#include "game/core/GameFiles.h"

#include "GameTestFolder.h"

#include "platform/testing.h"

#include <gtest/gtest.h>

namespace Lumo {
namespace {

class GameFiles : public GameTestFolder {
protected:
    // Forced failures are lifted before the base class cleans up, so that neither the clean-up nor
    // a later test meets them.
    void TearDown() override
    {
        PlatformTestClearFailures();
        GameTestFolder::TearDown();
    }
    static FileBuffer Buffer(const std::string& name, const std::string& bytes)
    {
        FileBuffer buffer;
        buffer.name = name;
        buffer.data.assign(bytes.begin(), bytes.end());
        return buffer;
    }
    static std::string Text(const FileBuffer& buffer) { return std::string(buffer.data.begin(), buffer.data.end()); }
};

TEST_F(GameFiles, ReadWholeFileTakesEveryByteAndChecksTheMagicOnRequest)
{
    struct Case {
        const char* what;
        const char* bytes;  // null: no file
        // Given separately because one case has a zero byte inside: measured as a C string,
        // "ab\0c" would be 2 bytes, not 4.
        size_t size;
        bool check;
        bool result;
    };
    const Case cases[] = {
        {"missing file", nullptr, 0, false, false},
        {"empty file without the check", "", 0, false, false},
        {"empty file with the check", "", 0, true, false},
        {"any bytes without the check", "ab\0c", 4, false, true},
        {"magic with the check", "BIRD\x01\x02", 6, true, true},
        {"only the magic", "BIRD", 4, true, true},
        {"other magic", "BIRX\x01\x02", 6, true, false},
        {"shorter than the magic", "BIR", 3, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("file.bin");
        if (c.bytes != nullptr)
            WriteFile("file.bin", std::string(c.bytes, c.size));
        // The buffer starts with stale bytes, so a failed read must empty it and a good one must
        // replace them, not append.
        FileBuffer buffer = Buffer("file.bin", "old");
        EXPECT_EQ(ReadWholeFile(buffer, c.check), c.result);
        if (c.result)
            EXPECT_EQ(Text(buffer), std::string(c.bytes, c.size));
        else
            EXPECT_TRUE(buffer.data.empty());
    }
}

TEST_F(GameFiles, WriteWholeFileLaysTheBytesDownByMode)
{
    struct Case {
        const char* what;
        const char* before;  // null: no file
        const char* data;
        WholeFileWrite mode;
        bool result;
        const char* after;  // null: no file
    };
    // In place overwrites from the first byte and never shortens: 3 bytes over "0123456789" leave
    // "3456789" behind them. The other two modes drop the old contents, and WithMagic puts 4 bytes
    // in front, so "xyz" becomes 7 bytes.
    const Case cases[] = {
        {"magic creates", nullptr, "xyz", WholeFileWrite::WithMagic, true, "BIRDxyz"},
        {"magic truncates", "0123456789", "xyz", WholeFileWrite::WithMagic, true, "BIRDxyz"},
        {"in place needs the file", nullptr, "xyz", WholeFileWrite::InPlace, false, nullptr},
        {"in place keeps the tail", "0123456789", "xyz", WholeFileWrite::InPlace, true, "xyz3456789"},
        {"in place grows the file", "01", "xyz", WholeFileWrite::InPlace, true, "xyz"},
        {"replace creates", nullptr, "xyz", WholeFileWrite::Replace, true, "xyz"},
        {"replace truncates", "0123456789", "xyz", WholeFileWrite::Replace, true, "xyz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("file.bin");
        if (c.before != nullptr)
            WriteFile("file.bin", c.before);
        EXPECT_EQ(WriteWholeFile(Buffer("file.bin", c.data), c.mode), c.result);
        EXPECT_EQ(std::filesystem::exists("file.bin"), c.after != nullptr);
        if (c.after != nullptr) {
            EXPECT_EQ(ReadFile("file.bin"), c.after);
        }
        EXPECT_EQ(EntryCount(), c.after != nullptr ? 1u : 0u) << "a temporary file was left behind";
    }
}

TEST_F(GameFiles, WrittenMagicFileReadsBackWithTheCheck)
{
    // The length 3 is needed because the first byte is zero; without it the string would be empty.
    ASSERT_TRUE(WriteWholeFile(Buffer("save.sav", std::string("\0\x01\xff", 3)), WholeFileWrite::WithMagic));
    FileBuffer read = Buffer("save.sav", "");
    ASSERT_TRUE(ReadWholeFile(read, true));
    // The read keeps the magic in the data, so 3 bytes written come back as 4 + 3 = 7.
    EXPECT_EQ(Text(read), std::string("BIRD\0\x01\xff", 7));
}

// A write that fails at any step is reported, and the file under the name is the old
// one, whole: the new bytes only ever reach the name by a rename.
TEST_F(GameFiles, FailedWriteIsReportedAndLeavesTheOldFile)
{
    const char* failingCalls[] = {"PlatformFlushFile", "PlatformOpenFile"};
    const WholeFileWrite modes[] = {WholeFileWrite::WithMagic, WholeFileWrite::InPlace, WholeFileWrite::Replace};
    for (const char* call : failingCalls)
        for (WholeFileWrite mode : modes) {
            SCOPED_TRACE(std::string(call) + " mode " + std::to_string(static_cast<int>(mode)));
            // The old text is longer than "new", so a write straight into the file would show as
            // "new old contents of the file" even in place.
            WriteFile("level.lev", "the old contents of the file");
            PlatformTestFailCall(call, -1, 0);
            EXPECT_FALSE(WriteWholeFile(Buffer("level.lev", "new"), mode));
            // Lifted before the checks and the next round's set-up, so only the write under test
            // meets the failure.
            PlatformTestClearFailures();
            EXPECT_EQ(ReadFile("level.lev"), "the old contents of the file");
            EXPECT_EQ(EntryCount(), 1u) << "a temporary file was left behind";
        }
}

TEST_F(GameFiles, WriteIntoAMissingFolderFails)
{
    EXPECT_FALSE(WriteWholeFile(Buffer("no-such-folder/file.bin", "xyz"), WholeFileWrite::Replace));
    // Zero entries shows that the failed write created neither the folder nor a stray file beside
    // it.
    EXPECT_EQ(EntryCount(), 0u);
}

}  // namespace
}  // namespace Lumo
