/*
 * Runs the file calls against real temporary folders and compares results, error codes and what is
 * on disk. The first tests cover path matching, flushing, searches, creation, removal and links,
 * where Windows-style names meet a case-sensitive disk. The last one turns on the kept program
 * folder, which sends writes to a second folder, and reads both sides back. That redirection and
 * the working folder are shared by the whole process, so WorkingFolder restores them at the end of
 * the test.
 */
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/testing.h"

#include "TempFolder.h"

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Joins the two halves into one count of 100 ns units, so that times can be compared as plain
// numbers.
uint64_t Ticks(const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

TEST(Files, PathResolutionMapsSeparatorsAndCaseToTheDisk)
{
    TempFolder root;
    root.Write("Data/Images/Title.PNG", "x");
    root.MakeFolder("Data/sounds");
    const std::string base = root.Path();
    struct Case {
        std::string given;
        std::string expected;
    } cases[] = {
        {base + "\\Data\\Images\\Title.PNG", base + "/Data/Images/Title.PNG"},
        {base + "/data\\images/title.png", base + "/Data/Images/Title.PNG"},
        {base + "\\DATA\\SOUNDS\\", base + "/Data/sounds/"},
        // Missing parts keep their spelling, after the part that matched.
        {base + "\\data\\Sounds\\new.wav", base + "/Data/sounds/new.wav"},
        {base + "\\data\\NoFolder\\Title.PNG", base + "/Data/NoFolder/Title.PNG"},
        {base + "/Data/./images/../Images/title.png", base + "/Data/./Images/../Images/Title.PNG"},
        {"", ""},
    };
    // Names are matched part by part. "." and ".." stay in the result as given, while the names
    // around them still take the spelling on disk.
    for (const Case& c : cases) {
        EXPECT_EQ(PlatformResolvePath(c.given.c_str()), c.expected) << c.given;
    }

    // The resolved name must be used for opening too, and the Windows mode letter "t" accepted.
    FILE* file = PlatformOpenFile((base + "\\DATA\\images\\TITLE.png").c_str(), "rt");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::fgetc(file), 'x');
    std::fclose(file);
    // Only the last part is missing: the folder is matched to "sounds" on disk, and the new file
    // keeps the spelling "Made.txt".
    file = PlatformOpenFile((base + "\\data\\sounds\\Made.txt").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_EQ(GetFileAttributesA((base + "/Data/sounds/Made.txt").c_str()), FILE_ATTRIBUTE_ARCHIVE);

    // The file exists, so the null result can only come from the failure set here.
    PlatformTestFailCall("PlatformOpenFile", 1, 0);
    EXPECT_EQ(PlatformOpenFile((base + "/Data/Images/Title.PNG").c_str(), "rb"), nullptr);
}

TEST(Files, FlushWritesTheBufferOut)
{
    TempFolder root;
    FILE* file = PlatformOpenFile((root / "Flushed.bin").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // Five bytes stay in the stream's buffer at this point; without the flush the size on disk
    // would still be 0.
    ASSERT_GE(std::fputs("saved", file), 0);
    EXPECT_TRUE(PlatformFlushFile(file));
    struct stat st {};
    ASSERT_EQ(stat((root / "Flushed.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 5);  // on disk while the stream is still open
    // The failure applies to one call: the first flush below fails and the next one works on the
    // same stream.
    PlatformTestFailCall("PlatformFlushFile", 1, 0);
    EXPECT_FALSE(PlatformFlushFile(file));
    EXPECT_TRUE(PlatformFlushFile(file));
    std::fclose(file);
    EXPECT_FALSE(PlatformFlushFile(nullptr));
}

TEST(Files, FindListsMatchesWithAttributesSizesAndTimes)
{
    TempFolder root;
    root.Write("Levels/one.LVL", "12345");
    root.Write("Levels/two.lvl", std::string(70000, 'z'));
    root.Write("Levels/notes.txt", "n");
    root.Write("Levels/.hidden.lvl", "h");
    root.MakeFolder("Levels/Sub.lvl");
    // utimensat takes the access time first and the write time second. The odd nanoseconds are
    // there to show how they are cut to 100 ns units.
    struct timespec times[2] = {{1000000000, 500}, {1262304000, 1234567}};  // access, write
    ASSERT_EQ(utimensat(AT_FDCWD, (root / "Levels/one.LVL").c_str(), times, 0), 0);
    ASSERT_EQ(chmod((root / "Levels/two.lvl").c_str(), 0444), 0);

    WIN32_FIND_DATAA data;
    // Both the folder and the pattern are in another case than on disk, yet "one.LVL" has to match
    // "*.lvl".
    HANDLE search = FindFirstFileA((root.Path() + "\\levels\\*.lvl").c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    // The first match is already in the data when the search opens, so it is kept before asking
    // for the next.
    std::vector<WIN32_FIND_DATAA> found{data};
    while (FindNextFileA(search, &data)) {
        found.push_back(data);
    }
    // This code marks the normal end of a search; any other would mean that it broke off.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(search));
    // The handle is used up by the first close, and a second one is refused.
    EXPECT_FALSE(FindClose(search));

    // notes.txt is left out. The order ignores case: by plain byte values "Sub.lvl" would come
    // before "one.LVL", since capitals sort first.
    ASSERT_EQ(found.size(), 4u);
    EXPECT_STREQ(found[0].cFileName, ".hidden.lvl");
    EXPECT_EQ(found[0].dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN);
    EXPECT_STREQ(found[1].cFileName, "one.LVL");
    EXPECT_EQ(found[1].dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(found[1].nFileSizeLow, 5u);
    EXPECT_EQ(found[1].nFileSizeHigh, 0u);
    // 2010-01-01 00:00:00.001234567 UTC in 100 ns units since 1601.
    EXPECT_EQ(Ticks(found[1].ftLastWriteTime), 129067776000000000ull + 12345);
    EXPECT_EQ(Ticks(found[1].ftLastAccessTime), (1000000000ull + 11644473600ull) * 10000000ull + 5);
    // utimensat cannot set a creation time, so only its presence is checked.
    EXPECT_GT(Ticks(found[1].ftCreationTime), 0u);
    EXPECT_STREQ(found[2].cFileName, "Sub.lvl");
    EXPECT_EQ(found[2].dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(found[2].nFileSizeLow, 0u);
    EXPECT_STREQ(found[3].cFileName, "two.lvl");
    EXPECT_EQ(found[3].nFileSizeLow, 70000u);
    if (geteuid() != 0) {  // root may write anything
        EXPECT_EQ(found[3].dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
    }

    // "*.*" lists every name, "." and ".." included as on the original system.
    std::set<std::string> all;
    search = FindFirstFileA((root / "Levels\\*.*").c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    do {
        all.insert(data.cFileName);
    } while (FindNextFileA(search, &data));
    FindClose(search);
    EXPECT_EQ(all, (std::set<std::string>{".", "..", ".hidden.lvl", "one.LVL", "two.lvl", "notes.txt", "Sub.lvl"}));
}

TEST(Files, FindPatternsAndFailures)
{
    TempFolder root;
    root.Write("demo7.dmo", "");
    root.Write("demo12.dmo", "");
    root.Write("demo.dmo.bak", "");
    root.Write("readme", "");
    // A pattern must cover the whole name, so "DEMO*.DMO" leaves out demo.dmo.bak. "?" stands for
    // one character here, which drops demo12.dmo, and "readme.*" also takes a name without a dot.
    // The names are listed in the order expected: "demo12" before "demo7", as '1' sorts before
    // '7'.
    struct Case {
        const char* pattern;
        std::vector<std::string> names;
    } cases[] = {
        {"DEMO*.DMO", {"demo12.dmo", "demo7.dmo"}},
        {"demo?.dmo", {"demo7.dmo"}},
        {"readme.*", {"readme"}},
        {"*me", {"readme"}},
        {"demo7.dmo", {"demo7.dmo"}},
    };
    for (const Case& c : cases) {
        WIN32_FIND_DATAA data;
        std::vector<std::string> names;
        HANDLE search = FindFirstFileA((root.Path() + "\\" + c.pattern).c_str(), &data);
        // A pattern without matches leaves the list empty, and the comparison reports it instead
        // of a crash.
        if (search != INVALID_HANDLE_VALUE) {
            do {
                names.push_back(data.cFileName);
            } while (FindNextFileA(search, &data));
            FindClose(search);
        }
        EXPECT_EQ(names, c.names) << c.pattern;
    }

    WIN32_FIND_DATAA data;
    // The folder is there but nothing in it matches, which is a different error from the missing
    // folder below. Callers can tell the two apart by the code.
    EXPECT_EQ(FindFirstFileA((root / "*.none").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirstFileA((root / "missing\\*.*").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    PlatformTestFailCall("FindFirstFileA", 1, ERROR_ACCESS_DENIED);
    EXPECT_EQ(FindFirstFileA((root / "*").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST(Files, FoldersAndFilesAreCreatedAndRemovedWithTheRightErrors)
{
    TempFolder root;
    const std::string folder = root.Path() + "\\Saves";
    // Only the last part is missing here, which gives "file not found"; below, the parent is
    // missing as well, and that gives "path not found".
    EXPECT_EQ(GetFileAttributesA(folder.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(CreateDirectoryA((root.Path() + "\\no\\such").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    // A name differing only in case is the same folder. Without the match to the disk a second one
    // would be made next to it.
    EXPECT_FALSE(CreateDirectoryA((root.Path() + "\\SAVES").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(GetFileAttributesA((root.Path() + "/saves/").c_str()), FILE_ATTRIBUTE_DIRECTORY);

    root.Write("Saves/slot1.sav", "s");
    EXPECT_FALSE(RemoveDirectoryA(folder.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    // A folder is not deleted as a file, and the refusal has its own code, not "file not found".
    EXPECT_FALSE(DeleteFileA(folder.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

    PlatformTestFailCall("DeleteFileA", 1, ERROR_ACCESS_DENIED);
    // The same call is made three times: it fails as set, then deletes the file, then finds
    // nothing to delete.
    EXPECT_FALSE(DeleteFileA((folder + "\\SLOT1.SAV").c_str()));
    EXPECT_TRUE(DeleteFileA((folder + "\\SLOT1.SAV").c_str()));
    EXPECT_FALSE(DeleteFileA((folder + "\\SLOT1.SAV").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // Works now because the folder is empty again.
    EXPECT_TRUE(RemoveDirectoryA((root.Path() + "\\saves").c_str()));
}

TEST(Files, LinkedFoldersAreMarkedAndRemovedAsLinks)
{
    TempFolder root;
    root.Write("Outside/keep.txt", "k");
    root.MakeFolder("Tree");
    // A symbolic link to a folder plays the part of a Windows reparse point.
    ASSERT_EQ(symlink((root / "Outside").c_str(), (root / "Tree/Linked").c_str()), 0);

    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((root / "tree\\linked").c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    FindClose(search);
    // Both bits are needed: a program that walks the tree sees a folder, and can tell from the
    // second bit not to go down into it.
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(GetFileAttributesA((root / "Tree/Linked").c_str()),
              FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);

    // The link itself has to go even with the separator at the end, which on POSIX makes a path
    // lead through the link to its target. The target's file is checked afterwards.
    EXPECT_TRUE(RemoveDirectoryA((root / "Tree\\Linked\\").c_str()));
    EXPECT_EQ(GetFileAttributesA((root / "Tree/Linked").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA((root / "Outside/keep.txt").c_str()), FILE_ATTRIBUTE_ARCHIVE);
}

}  // namespace

namespace {

// Every file under `folder` with its bytes, for telling whether a folder was touched.
std::map<std::string, std::string> Contents(const std::string& folder)
{
    // Keys are paths relative to the folder, so two snapshots can be compared with ==. Folders get
    // an entry of their own, and thus a new empty one shows as a difference too.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        std::string bytes = "(folder)";
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        files[entry.path().string().substr(folder.size())] = bytes;
    }
    return files;
}

// Opens through the platform layer, so a name under the program's folder gives the player's copy
// if there is one. A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadAll(const std::string& path)
{
    std::string bytes;
    if (FILE* file = PlatformOpenFile(path.c_str(), "rb")) {
        // An int, because a byte of 0xFF held in a char could not be told from EOF.
        for (int c; (c = std::fgetc(file)) != EOF;) {
            bytes += static_cast<char>(c);
        }
        std::fclose(file);
    }
    return bytes;
}

bool WriteAll(const std::string& path, const char* mode, const std::string& bytes)
{
    FILE* file = PlatformOpenFile(path.c_str(), mode);
    if (file == nullptr) {
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first in the condition so that the stream is closed even after a short write.
    // Its result counts, since buffered bytes may only fail to reach the disk at this point.
    return std::fclose(file) == 0 && ok;
}

// The working folder for one test, given back afterwards.
struct WorkingFolder {
    // Remembers the current folder and moves to the given one, so relative names in the test mean
    // files in it.
    explicit WorkingFolder(const std::string& folder)
    {
        char buffer[4096];
        EXPECT_NE(getcwd(buffer, sizeof buffer), nullptr);
        previous = buffer;
        EXPECT_EQ(chdir(folder.c_str()), 0);
    }
    ~WorkingFolder()
    {
        EXPECT_EQ(chdir(previous.c_str()), 0);
        // Null folders switch the redirection off, so later tests see plain paths again.
        PlatformKeepProgramFolder(nullptr, nullptr);
    }
    std::string previous;
};

}  // namespace

TEST(Files, KeptProgramFolderIsReadThroughThePlayersCopyAndNeverWritten)
{
    TempFolder root;
    root.Write("program/game.ini", "program's");
    root.Write("program/Data/Levels/level1-1.lev", "level");
    root.Write("program/Data/map.lev", "map");
    const std::string program = root / "program";
    // Neither part of this path exists yet; the layer has to make the folders when it first needs
    // them.
    const std::string user = root / "user/Birds";
    // Taken with the standard library before the redirection starts, so it shows what is really in
    // the program's folder.
    const auto before = Contents(program);
    // Declared after root, so it is destroyed first and the process has left the temporary folder
    // before root goes.
    WorkingFolder working(program);
    // The player's folder is given with a trailing backslash, which must not end up in the names
    // made from it.
    ASSERT_TRUE(PlatformKeepProgramFolder(program.c_str(), (user + "\\").c_str()));

    // Reads find the program's files until the player has a copy.
    EXPECT_EQ(ReadAll("game.ini"), "program's");
    ASSERT_TRUE(WriteAll("game.ini", "wb", "player's"));
    EXPECT_EQ(ReadAll("game.ini"), "player's");
    // The absolute name in another case is the same file, so it too must lead to the player's
    // copy.
    EXPECT_EQ(ReadAll(program + "/GAME.INI"), "player's");

    // Three ways to name a file in the program's folder: relative in another case, absolute, and
    // with dots to be worked out. The first takes the spelling of the program's folders, so it
    // lands in "Data/Levels", not "data\levels".
    struct Write {
        std::string name;  // as the program gives it
        std::string kept;  // where it lands, under the player's folder
    } writes[] = {
        {"data\\levels\\LEVEL1-1.lev", "/Data/Levels/level1-1.lev"},
        {program + "/profile.dat", "/profile.dat"},
        {program + "/./Data/../Ranklet.sav", "/Ranklet.sav"},
    };
    for (const Write& w : writes) {
        // The bytes contain the name as given, so each file tells which write made it. It is read
        // back twice: directly where it should land, and by the name the program uses.
        ASSERT_TRUE(WriteAll(w.name, "wb", "new " + w.name)) << w.name;
        EXPECT_EQ(ReadAll(user + w.kept), "new " + w.name) << w.name;
        EXPECT_EQ(ReadAll(w.name), "new " + w.name) << w.name;
    }
    // A folder the program's folder does not have is not made.
    EXPECT_FALSE(WriteAll("nowhere/file.txt", "wb", "x"));

    // A change to a file the program brought along starts from its bytes.
    ASSERT_TRUE(WriteAll("data/map.lev", "ab", "+"));
    EXPECT_EQ(ReadAll(user + "/Data/map.lev"), "map+");

    // Listing shows both, the player's copy in place of the program's.
    std::set<std::string> listed;
    WIN32_FIND_DATAA found;
    // The working folder is the program's, so "*" lists that. profile.dat and Ranklet.sav exist
    // only on the player's side, game.ini on both.
    HANDLE search = FindFirstFileA("*", &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    do {
        listed.insert(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    EXPECT_EQ(listed, (std::set<std::string>{".", "..", "Data", "Ranklet.sav", "game.ini", "profile.dat"}));
    EXPECT_NE(GetFileAttributesA("profile.dat"), INVALID_FILE_ATTRIBUTES);

    // Renames and removals act on the player's files; the program's own stay.
    EXPECT_TRUE(PlatformRenameFile("profile.dat", "data\\profile.old"));
    EXPECT_EQ(ReadAll(user + "/Data/profile.old"), "new " + program + "/profile.dat");
    // Deleting the player's copy brings the program's file back into view, so the next read gives
    // "map" without the "+". A second delete would hit the program's own file and is refused.
    EXPECT_TRUE(DeleteFileA("data/map.lev"));
    EXPECT_EQ(ReadAll("data/map.lev"), "map");
    EXPECT_FALSE(DeleteFileA("data/map.lev"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // Moving this file would take it out of the program's folder, as only the program's own is
    // left.
    EXPECT_FALSE(PlatformRenameFile("data/map.lev", "map2.lev"));
    // "data" exists only as the program's "Data" in another case, or as its copy; either way it
    // counts as already there.
    EXPECT_FALSE(CreateDirectoryA("data", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(CreateDirectoryA("save", nullptr));
    // The new folder is looked up by its real place, and the mask ignores any other attributes.
    EXPECT_EQ(GetFileAttributesA((user + "/save").c_str()) & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);

    // Names outside the program's folder are where they say.
    ASSERT_TRUE(WriteAll(root / "elsewhere.txt", "wb", "x"));
    EXPECT_EQ(ReadAll(root / "elsewhere.txt"), "x");

    // The whole point of the redirection: after all the writes, renames and deletes, the program's
    // folder has the same names and bytes as at the start.
    EXPECT_EQ(Contents(program), before);

    // A player's folder inside the program's (or around it) would write in circles.
    EXPECT_FALSE(PlatformKeepProgramFolder(program.c_str(), (program + "/inner").c_str()));
    EXPECT_FALSE(PlatformKeepProgramFolder(program.c_str(), root.Path().c_str()));
}
