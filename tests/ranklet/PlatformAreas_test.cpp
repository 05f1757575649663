// The platform calls the score library brings into the layer: user name, private
// temporary folder, UUIDs and the shell opener.
#include "platform/shell.h"
#include "platform/testing.h"
#include "platform/user.h"
#include "platform/uuid.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Turns a zero length, or a length that doesn't fit the buffer, into an empty string, so the tests
// below can compare with "" to see a refusal. A successful length leaves out the terminator.
std::string TempPath()
{
    char path[1024] = {};
    const DWORD length = GetTempPathA(sizeof(path), path);
    return length > 0 && length < sizeof(path) ? std::string(path, length) : std::string();
}

class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Worked out before TMPDIR is set below, because temp_directory_path reads that variable;
        // the other order could put root inside an earlier test's folder.
        root = std::filesystem::temp_directory_path() / ("ranklet-temp-" + std::to_string(getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "tmp");
        setenv("TMPDIR", (root / "tmp").c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("TMPDIR");
        unsetenv("XDG_RUNTIME_DIR");
        std::filesystem::remove_all(root);
    }
    std::filesystem::path root;
};

TEST_F(TempFolderTest, PrivateRuntimeFolderIsUsedAsItIs)
{
    std::filesystem::create_directories(root / "run");
    // Replacing the permissions gives exactly 0700 whatever the umask is, and that privacy is what
    // makes the folder acceptable.
    std::filesystem::permissions(root / "run", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    EXPECT_EQ(TempPath(), (root / "run").string() + "/");
}

TEST_F(TempFolderTest, OtherwiseAFolderOfTheUsersOwnIsMade)
{
    std::filesystem::create_directories(root / "open");
    std::filesystem::permissions(root / "open", std::filesystem::perms::all, std::filesystem::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", (root / "open").c_str(), 1);  // open to others: not used
    // The fallback lies under TMPDIR and carries the user's number: for user 1000 it is
    // tmp/lumo-1000.
    const std::filesystem::path own = root / "tmp" / ("lumo-" + std::to_string(getuid()));
    EXPECT_EQ(TempPath(), own.string() + "/");
    EXPECT_EQ(std::filesystem::status(own).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    // A buffer too small gets nothing and learns the size needed.
    char small[4] = {'x', 0, 0, 0};
    // The size needed counts the closing slash and the terminator, hence the 2: a folder path of
    // 20 characters asks for 22, while a call that succeeds returns 21.
    EXPECT_EQ(GetTempPathA(sizeof(small), small), own.string().size() + 2);
    EXPECT_EQ(small[0], 'x');
}

TEST_F(TempFolderTest, APlantedLinkOrAFolderOpenToOthersIsRefused)
{
    unsetenv("XDG_RUNTIME_DIR");
    const std::filesystem::path own = root / "tmp" / ("lumo-" + std::to_string(getuid()));
    std::filesystem::create_directories(root / "elsewhere");
    // The link's target is private to the owner, so the refusal must come from the link itself and
    // not from open permissions.
    std::filesystem::permissions(root / "elsewhere", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    std::filesystem::create_directory_symlink(root / "elsewhere", own);
    EXPECT_EQ(TempPath(), "");
    // Removes the link and leaves its target alone, which frees the name for a real folder.
    std::filesystem::remove(own);
    std::filesystem::create_directories(own);
    std::filesystem::permissions(own, std::filesystem::perms::all, std::filesystem::perm_options::replace);
    EXPECT_EQ(TempPath(), "");
}

TEST(UserName, SmallBufferLearnsTheSizeNeeded)
{
    char name[256] = {};
    DWORD size = sizeof(name);
    ASSERT_TRUE(GetUserNameA(name, &size));
    // The size handed back includes the terminator: a four-letter name gives 5. The one-byte
    // buffer further down must be told the same number.
    EXPECT_EQ(size, std::string(name).size() + 1);
    char tiny[1];
    DWORD tinySize = sizeof(tiny);
    EXPECT_FALSE(GetUserNameA(tiny, &tinySize));
    EXPECT_EQ(tinySize, size);
    EXPECT_FALSE(GetUserNameA(name, nullptr));
}

TEST(Uuid, RandomVersionFourIds)
{
    UUID a{}, b{};
    ASSERT_EQ(UuidCreate(&a), RPC_S_OK);
    ASSERT_EQ(UuidCreate(&b), RPC_S_OK);
    // The top four bits of Data3 hold the version, so 0x4ABC shifted by 12 gives 4. The top two
    // bits of Data4[0] hold the variant and must be binary 10, which allows 0x80 to 0xBF.
    EXPECT_EQ(a.Data3 >> 12, 4);
    EXPECT_EQ(a.Data4[0] & 0xC0, 0x80);
    EXPECT_FALSE(a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3);
    EXPECT_NE(UuidCreate(nullptr), RPC_S_OK);
    // The pointer is valid this time, so the error can come only from the injected failure.
    PlatformTestFailCall("UuidCreate", 1, 0);
    EXPECT_NE(UuidCreate(&a), RPC_S_OK);
}

TEST(ShellOpen, HeadlessRequestsAreRecordedAndOptionsRefused)
{
    PlatformTestSetHeadless(TRUE);
    PlatformTestClearShellExecutes();
    // ShellExecuteA reports success by a value above 32; smaller values are errors.
    EXPECT_GT(
        reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, nullptr, "file:///tmp/x.html", nullptr, nullptr, SW_SHOW)),
        32);
    EXPECT_LE(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, nullptr, "--help", nullptr, nullptr, SW_SHOW)), 32);
    EXPECT_LE(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "print", "a.html", nullptr, nullptr, SW_SHOW)), 32);
    EXPECT_LE(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, nullptr, nullptr, nullptr, nullptr, SW_SHOW)), 32);
    // One record after four calls shows that the option, the print verb and the null target were
    // turned away before being recorded.
    ASSERT_EQ(PlatformTestShellExecuteCount(), 1);
    char target[64];
    // The length, 18, leaves out the terminator; an index past the last record gives -1.
    EXPECT_EQ(PlatformTestShellExecuteTarget(0, target, sizeof(target)), 18);
    EXPECT_STREQ(target, "file:///tmp/x.html");
    EXPECT_EQ(PlatformTestShellExecuteTarget(1, target, sizeof(target)), -1);
}

}  // namespace
