/*
 * Exercises the pack reader on packs that PakWriter builds in the current folder. A name is first
 * normalised into an upper-case key with backslashes and looked up among the mounted entries; only
 * if that fails, or the mode asks for writing, does the name as given go to the disk, where it may
 * not leave the working folder. Most tests mount one standard pack into the fixture's private
 * reader, so the process's published one stays out of it. The later tests feed damaged packs, make
 * system calls fail, and check publication and the writer's own name rules.
 */
#include "resources/PakInterface.h"
#include "resources/PakWriter.h"

#include "ResourcesTestFolder.h"

#include "platform/testing.h"

#include <cstring>

namespace {

// Normalised names are in upper case, so the lower-case marker cannot be mistaken for one.
std::string Normal(const char* name)
{
    char out[kPakMaxPath];
    return NormalizePakPath(name, out) ? std::string(out) : std::string("<refused>");
}

class PakInterfaceTest : public ResourcesTestFolder {
protected:
    // A pack with text, binary and nested entries, mounted into a private reader.
    void MountStandardPack()
    {
        PakWriter writer;
        // The low half comes first; the search test expects to find 0x11223344 in it again.
        FILETIME time{0x11223344u, 0x01D00000u};
        // Six of these eight entries lie under data and two end in .txt in either case; the search
        // counts depend on that. The spellings mix separators and case on purpose.
        ASSERT_TRUE(writer.AddFile("data\\data.xml", Bytes("<a>pack</a>"), time));
        ASSERT_TRUE(writer.AddFile("data/crlf.txt", Bytes("one\r\ntwo\r\n"), time));
        ASSERT_TRUE(writer.AddFile("A\\C.TXT", Bytes("c"), time));
        ASSERT_TRUE(writer.AddFile("B", Bytes("b"), time));
        ASSERT_TRUE(writer.AddFile("data\\img\\Deep.png", Bytes("deep"), time));
        ASSERT_TRUE(writer.AddFile("data\\b.png", Bytes("bb"), time));
        ASSERT_TRUE(writer.AddFile("data\\a.PNG", Bytes("aaa"), time));
        ASSERT_TRUE(writer.AddFile("data\\eight", Bytes("12345678"), time));
        ASSERT_TRUE(writer.WriteToFile("main.pak"));
        ASSERT_TRUE(mPak.MountPak("main.pak"));
    }

    std::string ReadAll(PakHandle* handle)
    {
        std::string text;
        char buffer[64];
        size_t got = 0;
        while ((got = mPak.FileRead(buffer, 1, sizeof(buffer), handle)) > 0) {
            text.append(buffer, got);
        }
        return text;
    }

    // The marker covers both sources: it is returned only when neither the pack nor the disk has
    // the name.
    std::string ReadEntry(const char* name)
    {
        PakHandle* handle = mPak.FileOpen(name, "rb");
        if (handle == nullptr) {
            return "<missing>";
        }
        std::string text = ReadAll(handle);
        mPak.FileClose(handle);
        return text;
    }

    PakInterface mPak;
};

TEST(PakNames, NormalisationFoldsSeparatorsParentsAndCase)
{
    // A parent step removes the folder before it: a/b/../../c loses b, then a, and leaves C. A
    // leading "./" is kept, so such a name does not match the key of a plain one.
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"data/Data.XML", "DATA\\DATA.XML"},
        {"data\\data.xml", "DATA\\DATA.XML"},
        {"DATA//DATA.XML", "DATA\\DATA.XML"},
        {"A\\B\\..\\C.TXT", "A\\C.TXT"},
        {"A\\..\\B", "B"},
        {"a/b/../../c", "C"},
        {"./data/x.png", ".\\DATA\\X.PNG"},
        {"C:\\elsewhere\\x.png", "C:\\ELSEWHERE\\X.PNG"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Normal(c.name), c.expected) << c.name;
    }
    EXPECT_EQ(Normal(std::string(300, 'x').c_str()), "<refused>");
    // A name of 259 characters still fits with its terminator, while 300 do not.
    EXPECT_EQ(Normal(std::string(259, 'x').c_str()), std::string(259, 'X'));
    // Only ASCII letters are folded; the byte 0xE9 stays as it is.
    EXPECT_EQ(UpperCaseCopy("abc-XYZ_\xe9"), "ABC-XYZ_\xe9");
}

TEST_F(PakInterfaceTest, NamesInsideTheWorkingFolderBecomeRelative)
{
    // The prefix is removed only for the current folder; a path elsewhere, such as C:\elsewhere
    // above, keeps its full form.
    std::string absolute = std::filesystem::current_path().string() + "/data/x.png";
    EXPECT_EQ(Normal(absolute.c_str()), "DATA\\X.PNG");
}

TEST_F(PakInterfaceTest, EntriesAreFoundWithoutRegardToCaseAndSeparators)
{
    MountStandardPack();
    for (const char* name : {"data/Data.XML", "data\\data.xml", "DATA//DATA.XML"}) {
        EXPECT_EQ(ReadEntry(name), "<a>pack</a>") << name;
    }
    EXPECT_EQ(ReadEntry("A\\B\\..\\C.TXT"), "c");
    EXPECT_EQ(ReadEntry("A\\..\\B"), "b");
    std::string absolute = std::filesystem::current_path().string() + "/data/b.png";
    EXPECT_EQ(ReadEntry(absolute.c_str()), "bb");
    // The pack file itself is an entry holding the whole (scrambled) file.
    PakHandle* whole = mPak.FileOpen("MAIN.PAK", "rb");
    ASSERT_NE(whole, nullptr);
    // Seeking to the end makes the position equal to the entry's size.
    mPak.FileSeek(whole, 0, SEEK_END);
    EXPECT_EQ(mPak.FileTell(whole), static_cast<int>(std::filesystem::file_size("main.pak")));
    mPak.FileClose(whole);
}

TEST_F(PakInterfaceTest, OtherModesAndUnlistedNamesGoToTheDisk)
{
    MountStandardPack();
    WriteFile("data/disk.txt", "from disk");
    EXPECT_EQ(ReadEntry("data/disk.txt"), "from disk");
    EXPECT_EQ(ReadEntry("data/missing.txt"), "<missing>");
    // "./" names are not looked up in the pack.
    EXPECT_EQ(ReadEntry("./data/data.xml"), "<missing>");
    // Without a disk file of the name, "r+" does not fall back to the pack's entry.
    EXPECT_EQ(mPak.FileOpen("data/data.xml", "r+"), nullptr);
    WriteFile("data/data.xml", "disk copy");
    // These modes bypass the pack even though it has the entry. "w" comes last because it empties
    // the file that "r+" needs to find.
    for (const char* mode : {"r+", "a", "w"}) {
        PakHandle* handle = mPak.FileOpen("data/data.xml", mode);
        ASSERT_NE(handle, nullptr) << mode;
        EXPECT_EQ(handle->entry, nullptr) << mode;
        EXPECT_NE(handle->stream, nullptr) << mode;
        mPak.FileClose(handle);
    }
    // Reading modes are served by the pack, whatever their case and with or without a text or
    // binary letter.
    for (const char* mode : {"r", "RB", "rt"}) {
        PakHandle* handle = mPak.FileOpen("data/crlf.txt", mode);
        ASSERT_NE(handle, nullptr) << mode;
        EXPECT_NE(handle->entry, nullptr) << mode;
        mPak.FileClose(handle);
    }
}

TEST_F(PakInterfaceTest, NamesThatLeaveTheWorkingFolderNeverReachTheDisk)
{
    // Only a component that is exactly ".." is refused, so "..name", "a/..." and "a..b/c" pass.
    // "a/../b" is refused although it would end up inside the folder, and so are a leading
    // separator and a drive letter, even in "c:x".
    struct Name {
        const char* name;
        bool allowed;
    } names[] = {
        {"data/x.png", true}, {"data\\x.png", true},  {"..name", true},     {"a/...", true},   {"a..b/c", true},
        {"", true},           {"..", false},          {"../x", false},      {"a/../b", false}, {"a\\..\\b", false},
        {"a/..", false},      {"/etc/passwd", false}, {"\\root\\x", false}, {"C:\\x", false},  {"c:x", false},
        {"./../x", false},
    };
    for (const Name& n : names)
        EXPECT_EQ(PakDiskNameAllowed(n.name), n.allowed) << n.name;
    EXPECT_FALSE(PakDiskNameAllowed(nullptr));

    // Files that exist: one beside the working folder, one named absolutely.
    WriteFile("inner/here.txt", "here");
    // This lands outside the test's folder, so the test deletes it itself at the end.
    WriteFile("../pak-outside.txt", "outside");
    std::string absolute = std::filesystem::current_path().string() + "/inner/here.txt";
    MountStandardPack();
    EXPECT_EQ(ReadEntry("inner/here.txt"), "here");
    // All of these files exist, so a null result comes from the rule and not from a failed open.
    // Two of the names point to inner/here.txt itself, by a detour and by its absolute path.
    for (const std::string& name : {std::string("../pak-outside.txt"), std::string("inner/../../pak-outside.txt"),
                                    std::string("inner\\..\\inner\\here.txt"), absolute}) {
        for (const char* mode : {"rb", "r+", "w"})
            EXPECT_EQ(mPak.FileOpen(name.c_str(), mode), nullptr) << name << " " << mode;
        EXPECT_EQ(PakOpenDiskStream(name.c_str(), "rb"), nullptr) << name;
    }
    EXPECT_EQ(ReadEntry("inner/here.txt"), "here");  // "w" above wrote nothing
    // A pack entry is still found by a name that climbs back into the pack's folders.
    EXPECT_EQ(ReadEntry("data/../B"), "b");
    EXPECT_EQ(ReadEntry((std::filesystem::current_path().string() + "/data/b.png").c_str()), "bb");

    // Searches list the pack's entries but no disk folder outside.
    WIN32_FIND_DATAA data{};
    EXPECT_EQ(mPak.FindFirstEntry("../*", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(mPak.FindFirstEntry((std::filesystem::current_path().string() + "/inner/*").c_str(), &data),
              INVALID_HANDLE_VALUE);
    // The pattern normalises to DATA\*.PNG for the pack, while its ".." keeps the disk out of the
    // search.
    HANDLE search = mPak.FindFirstEntry("data/img/../*.png", &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    // FindFirstEntry has already delivered one match.
    size_t listed = 1;
    while (mPak.FindNextEntry(search, &data))
        ++listed;
    EXPECT_TRUE(mPak.FindEntriesClose(search));
    EXPECT_EQ(listed, 3u);  // a.PNG, b.png, img\Deep.png from the pack; nothing from the disk
    std::filesystem::remove("../pak-outside.txt");
}

TEST_F(PakInterfaceTest, ReadsSeeksAndEndOfEntry)
{
    MountStandardPack();
    PakHandle* handle = mPak.FileOpen("data/eight", "rb");
    ASSERT_NE(handle, nullptr);
    char buffer[8] = {};
    EXPECT_EQ(mPak.FileRead(buffer, 1, 2, handle), 2u);
    EXPECT_EQ(mPak.FileAtEnd(handle), 0);
    // Two elements of 4 bytes with 6 left: one whole element, the position at the end.
    EXPECT_EQ(mPak.FileRead(buffer, 4, 2, handle), 1u);
    EXPECT_EQ(std::string(buffer, 6), "345678");
    EXPECT_EQ(mPak.FileTell(handle), 8);
    EXPECT_NE(mPak.FileAtEnd(handle), 0);
    // An element size of zero has to give 0 rather than divide by it.
    EXPECT_EQ(mPak.FileRead(buffer, 0, 4, handle), 0u);
    EXPECT_EQ(mPak.FileGetChar(handle), EOF);

    // Targets are clamped to the entry's 8 bytes: 4 - 5 becomes 0 and 4 + 100 becomes 8. An
    // unknown origin, 9 here, leaves the position at 4, and the call still returns 0.
    struct Seek {
        int start, offset, origin, expected;
    } seeks[] = {
        {4, -5, SEEK_SET, 0}, {4, 3, SEEK_SET, 3},  {4, 100, SEEK_CUR, 8}, {4, -2, SEEK_CUR, 2},
        {4, 0, SEEK_END, 8},  {4, -3, SEEK_END, 5}, {4, 7, 9, 4},          {4, 20, SEEK_SET, 8},
    };
    for (const Seek& s : seeks) {
        mPak.FileSeek(handle, s.start, SEEK_SET);
        EXPECT_EQ(mPak.FileSeek(handle, s.offset, s.origin), 0);
        EXPECT_EQ(mPak.FileTell(handle), s.expected) << s.offset << " from " << s.origin;
    }
    mPak.FileSeek(handle, 0, SEEK_SET);
    // At the start there is nothing to step back over, so the character is returned and the
    // position stays 0.
    EXPECT_EQ(mPak.FileUngetChar('x', handle), 'x');
    EXPECT_EQ(mPak.FileTell(handle), 0);
    EXPECT_EQ(mPak.FileGetChar(handle), '1');
    mPak.FileUngetChar('z', handle);
    EXPECT_EQ(mPak.FileGetChar(handle), '1');  // the character is not stored
    mPak.FileClose(handle);
}

TEST_F(PakInterfaceTest, CarriageReturnsAreSkippedByCharacterAndLineReads)
{
    MountStandardPack();
    PakHandle* handle = mPak.FileOpen("data/crlf.txt", "rb");
    ASSERT_NE(handle, nullptr);
    std::string chars;
    for (int c; (c = mPak.FileGetChar(handle)) != EOF;) {
        chars += static_cast<char>(c);
    }
    EXPECT_EQ(chars, "one\ntwo\n");
    mPak.FileSeek(handle, 0, SEEK_SET);
    // Reading in blocks returns the stored bytes unchanged, carriage returns included.
    EXPECT_EQ(ReadAll(handle), "one\r\ntwo\r\n");

    mPak.FileSeek(handle, 0, SEEK_SET);
    char line[16];
    ASSERT_EQ(mPak.FileGetLine(line, sizeof(line), handle), line);
    EXPECT_STREQ(line, "one\n");
    // A size of 3 leaves room for two characters and the terminator; the next call goes on with
    // the rest of the same line.
    ASSERT_EQ(mPak.FileGetLine(line, 3, handle), line);
    EXPECT_STREQ(line, "tw");
    ASSERT_EQ(mPak.FileGetLine(line, sizeof(line), handle), line);
    EXPECT_STREQ(line, "o\n");
    EXPECT_EQ(mPak.FileGetLine(line, sizeof(line), handle), nullptr);
    // The stub hands back the buffer without writing to it.
    char untouched[4] = "abc";
    EXPECT_EQ(mPak.LineStub(untouched, 4, handle), untouched);
    EXPECT_STREQ(untouched, "abc");
    EXPECT_EQ(mPak.OpenStub(nullptr, nullptr), nullptr);
    mPak.FileClose(handle);
}

TEST_F(PakInterfaceTest, TheLastMountedPackServesARepeatedName)
{
    PakWriter first;
    first.AddFile("same.txt", Bytes("first"));
    first.AddFile("only-first.txt", Bytes("1"));
    ASSERT_TRUE(first.WriteToFile("one.pak"));
    PakWriter second;
    second.AddFile("SAME.TXT", Bytes("second!"));
    ASSERT_TRUE(second.WriteToFile("two.pak"));
    ASSERT_TRUE(mPak.MountPak("one.pak"));
    // Opened while the name still means the first pack's entry, so that the second mount changes
    // it under an open handle.
    PakHandle* early = mPak.FileOpen("same.txt", "rb");
    ASSERT_TRUE(mPak.MountPak("two.pak"));
    EXPECT_EQ(ReadEntry("same.txt"), "second!");
    // Mounting a second pack replaces repeated names only; the other entries of the first stay.
    EXPECT_EQ(ReadEntry("only-first.txt"), "1");
    // A handle opened before keeps working on the entry's current contents.
    EXPECT_EQ(ReadAll(early), "second!");
    mPak.FileClose(early);
}

TEST_F(PakInterfaceTest, SearchListsPackEntriesInKeyOrderThenDiskFiles)
{
    MountStandardPack();
    WriteFile("data/disk.png", "d");
    WIN32_FIND_DATAA data{};
    HANDLE search = mPak.FindFirstEntry("data/*.png", &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    std::vector<std::string> names{data.cFileName};
    EXPECT_EQ(data.nFileSizeLow, 3u);
    EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, 0x11223344u);
    EXPECT_EQ(data.dwFileAttributes, 0u);
    while (mPak.FindNextEntry(search, &data)) {
        names.push_back(data.cFileName);
    }
    EXPECT_TRUE(mPak.FindEntriesClose(search));
    ASSERT_GE(names.size(), 4u);
    // The order follows the upper-case keys DATA\A.PNG, DATA\B.PNG and DATA\IMG\DEEP.PNG, while
    // the names reported keep their spelling and lose their folder. The star also matches across a
    // backslash, which is how Deep.png gets in.
    EXPECT_EQ((std::vector<std::string>(names.begin(), names.begin() + 3)),
              (std::vector<std::string>{"a.PNG", "b.png", "Deep.png"}));
    EXPECT_NE(std::find(names.begin() + 3, names.end(), "disk.png"), names.end());

    // "*.*" also matches eight, which has no dot. A pattern without a wildcard finds nothing in
    // the pack, even when it names an entry exactly.
    struct Pattern {
        const char* pattern;
        size_t packMatches;
    } patterns[] = {{"data\\*", 6}, {"data\\*.*", 6}, {"data\\e*", 1}, {"data\\eight", 0}, {"*.TXT", 2}};
    for (const Pattern& p : patterns) {
        size_t found = 0;
        HANDLE s = mPak.FindFirstEntry(p.pattern, &data);
        if (s != INVALID_HANDLE_VALUE) {
            do {
                found += data.dwFileAttributes == 0 ? 1 : 0;  // disk entries carry attributes
            } while (mPak.FindNextEntry(s, &data));
            mPak.FindEntriesClose(s);
        }
        EXPECT_EQ(found, p.packMatches) << p.pattern;
    }
    EXPECT_EQ(mPak.FindFirstEntry("nothing\\*.none", &data), INVALID_HANDLE_VALUE);
}

TEST_F(PakInterfaceTest, DamagedPacksAreRefusedOrCut)
{
    PakWriter writer;
    writer.AddFile("x.txt", Bytes("hello"));
    writer.AddFile("y.txt", Bytes("world!"));
    std::vector<uint8_t> good = writer.Build();

    // Each call mounts into a new reader, so no case sees entries of another. No loose y.txt is
    // written, so "<missing>" means that the pack did not supply it.
    auto mountBytes = [&](const std::string& name, std::vector<uint8_t> bytes) {
        WriteFile(name, bytes);
        PakInterface pak;
        bool mounted = pak.MountPak(name);
        PakHandle* handle = pak.FileOpen("y.txt", "rb");
        std::string text = "<missing>";
        if (handle != nullptr) {
            text.clear();
            char c;
            while (pak.FileRead(&c, 1, 1, handle) == 1) {
                text += c;
            }
            pak.FileClose(handle);
        }
        return std::make_pair(mounted, text);
    };

    std::vector<uint8_t> version = good;
    // The header is scrambled by XOR, so flipping a bit in the file flips the same bit of the
    // decoded value.
    version[4] ^= 1;  // version 1
    EXPECT_EQ(mountBytes("version.pak", version), std::make_pair(false, std::string("<missing>")));
    std::vector<uint8_t> magic = good;
    magic[0] ^= 0x55;
    EXPECT_EQ(mountBytes("magic.pak", magic), std::make_pair(false, std::string("<missing>")));
    EXPECT_EQ(mountBytes("empty.pak", {}), std::make_pair(false, std::string("<missing>")));
    EXPECT_EQ(mountBytes("good.pak", good), std::make_pair(true, std::string("world!")));
    // Data cut short: the entry keeps what lies inside the file.
    std::vector<uint8_t> cut(good.begin(), good.end() - 2);
    EXPECT_EQ(mountBytes("cut.pak", cut), std::make_pair(true, std::string("worl")));
    // A size field far past the end of the file.
    std::vector<uint8_t> huge = good;
    // After the 8-byte header, the record of x.txt takes 1 + 1 + 5 + 4 + 8 = 19 bytes, so the next
    // one starts at 27. Its size field follows two bytes and a 5-character name, at 34.
    size_t sizeField = 8 + 1 + 1 + 5 + 4 + 8 + 1 + 1 + 5;
    for (int i = 0; i < 4; ++i) {
        // XOR with the key makes the reader decode 0xFF, so the size becomes 0xFFFFFFFF and has to
        // be cut to the 6 bytes that are there.
        huge[sizeField + i] = 0xFF ^ kPakScrambleKey;
    }
    EXPECT_EQ(mountBytes("huge.pak", huge), std::make_pair(true, std::string("world!")));
    // A directory that ends before its end byte keeps the records read so far.
    std::vector<uint8_t> directoryOnly(good.begin(), good.begin() + 8 + 1 + 1 + 5 + 4 + 8 + 3);
    EXPECT_EQ(mountBytes("short.pak", directoryOnly), std::make_pair(true, std::string("<missing>")));
}

TEST_F(PakInterfaceTest, MappingFailuresRegisterNothing)
{
    PakWriter writer;
    writer.AddFile("x.txt", Bytes("x"));
    ASSERT_TRUE(writer.WriteToFile("x.pak"));
    // The three calls follow each other in a mount, so each round breaks off one stage later.
    for (const char* call : {"CreateFileA", "CreateFileMappingA", "MapViewOfFile"}) {
        PlatformTestFailCall(call, 1, 5);
        EXPECT_FALSE(mPak.MountPak("x.pak")) << call;
        EXPECT_EQ(mPak.FileOpen("x.txt", "rb"), nullptr) << call;
        // A successful mount registers the pack file itself as an entry. That this handle comes
        // from the disk shows that even that entry was not left behind.
        PakHandle* disk = mPak.FileOpen("x.pak", "rb");
        ASSERT_NE(disk, nullptr);
        EXPECT_EQ(disk->entry, nullptr) << call;  // read from the disk
        mPak.FileClose(disk);
    }
    // The remaining checks need working calls again; the same reader must then mount the pack
    // despite its earlier failures.
    PlatformTestClearFailures();
    EXPECT_FALSE(mPak.MountPak("missing.pak"));
    EXPECT_TRUE(mPak.MountPak("x.pak"));
    EXPECT_EQ(ReadEntry("x.txt"), "x");
}

TEST(PakPublication, TheFirstReaderOfTheProcessIsPublished)
{
    ASSERT_NE(PakInterfaceInstance, nullptr);
    EXPECT_EQ(GetPakInterface(), PakInterfaceInstance);
    {
        // Neither creating a further reader nor destroying it at the end of this block may change
        // what is published.
        PakInterface later;
        EXPECT_EQ(GetPakInterface(), PakInterfaceInstance);
    }
    EXPECT_EQ(GetPakInterface(), PakInterfaceInstance);
    EXPECT_FALSE(PakInterface::MountPakFile("no-such.pak"));
}

TEST(PakWriterNames, RefusesNamesTheReaderCouldNotFind)
{
    PakWriter writer;
    EXPECT_FALSE(writer.AddFile("", {}));
    EXPECT_FALSE(writer.AddFile(std::string(256, 'n'), {}));
    // Normalisation would turn this into B and the next name into A\B, so neither could be looked
    // up as written.
    EXPECT_FALSE(writer.AddFile("a/../b", {}));
    EXPECT_FALSE(writer.AddFile("a//b", {}));
    // 255 characters is the most that the directory's one-byte name length can state.
    EXPECT_TRUE(writer.AddFile(std::string(255, 'n'), {}));
    EXPECT_TRUE(writer.AddFile("a/b..c", {}));
    // Refused names leave no entry behind; only the two accepted ones count.
    EXPECT_EQ(writer.EntryCount(), 2u);
}

}  // namespace
