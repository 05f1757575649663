/*
 * Exercises the free Pak functions, which work through whichever interface is published at the
 * time of the call. One test publishes none and reads from the disk; the other publishes a reader
 * of its own and gets pack entries first, then loose files. A handle's entry field tells the two
 * sources apart. Because publication is shared by the process, the fixture restores it after each
 * test.
 */
#include "resources/PakFile.h"
#include "resources/PakWriter.h"

#include "ResourcesTestFolder.h"

namespace {

// Runs the test with the process's published interface replaced, and puts the module's
// own instance back afterwards.
class PakFileTest : public ResourcesTestFolder {
protected:
    void TearDown() override
    {
        // TearDown also runs when an ASSERT ends a test early, so a reader local to that test does
        // not stay published.
        PublishPakInterface(PakInterfaceInstance);
        ResourcesTestFolder::TearDown();
    }

    static std::string ReadAll(PakHandle* handle)
    {
        std::string text;
        char buffer[32];
        size_t got = 0;
        // With elements of one byte, the result is the number of bytes read, and 0 ends the loop.
        while ((got = PakRead(buffer, 1, sizeof(buffer), handle)) > 0) {
            text.append(buffer, got);
        }
        return text;
    }
};

TEST_F(PakFileTest, WithoutAnInterfaceLooseFilesAreRead)
{
    ASSERT_TRUE(PublishPakInterface(nullptr));
    ASSERT_EQ(GetPakInterface(), nullptr);
    WriteFile("data/data.xml", "line\r\nnext");
    PakHandle* handle = PakOpen("data/data.xml", "rb");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->entry, nullptr);
    EXPECT_EQ(PakGetChar(handle), 'l');
    // Pushing the character back lets the full read below start at the beginning again.
    EXPECT_EQ(PakUngetChar('l', handle), 'l');
    EXPECT_EQ(ReadAll(handle), "line\r\nnext");  // a disk file keeps its carriage returns
    EXPECT_NE(PakAtEnd(handle), 0);
    EXPECT_EQ(PakSeek(handle, 2, SEEK_SET), 0);
    EXPECT_EQ(PakTell(handle), 2);
    EXPECT_EQ(PakClose(handle), 0);
    EXPECT_EQ(PakOpen("data/none.xml", "rb"), nullptr);
}

TEST_F(PakFileTest, APublishedInterfaceServesPackEntriesAndFallsBackToTheDisk)
{
    PakWriter writer;
    writer.AddFile("data\\packed.txt", Bytes("a\r\nb"));
    ASSERT_TRUE(writer.WriteToFile("test.pak"));
    PakInterface pak;
    ASSERT_TRUE(pak.MountPak("test.pak"));
    ASSERT_TRUE(PublishPakInterface(&pak));
    WriteFile("data/loose.txt", "loose");

    PakHandle* packed = PakOpen("DATA/Packed.TXT", "rb");
    ASSERT_NE(packed, nullptr);
    EXPECT_NE(packed->entry, nullptr);
    EXPECT_EQ(PakGetChar(packed), 'a');
    EXPECT_EQ(PakGetChar(packed), '\n');  // carriage returns skipped even in "rb"
    EXPECT_EQ(PakGetChar(packed), 'b');
    EXPECT_EQ(PakGetChar(packed), EOF);
    EXPECT_NE(PakAtEnd(packed), 0);
    PakSeek(packed, 0, SEEK_SET);
    // Block reads keep the carriage return that the character reads above skipped.
    EXPECT_EQ(ReadAll(packed), "a\r\nb");
    EXPECT_EQ(PakClose(packed), 0);

    PakHandle* loose = PakOpen("data/loose.txt", "r");
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(ReadAll(loose), "loose");

    // A handle made on one road is closed on the other.
    ASSERT_TRUE(PublishPakInterface(nullptr));
    EXPECT_EQ(PakClose(loose), 0);
}

}  // namespace
