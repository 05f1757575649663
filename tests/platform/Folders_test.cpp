/*
 * Checks how the platform layer's Windows-style folder calls map onto Linux paths: the common
 * application data folder, the working folder, the program folder and the user cache folder. Each
 * test first arranges what the calls read, either environment variables or the working directory,
 * and then compares the returned strings exactly. That state belongs to the whole process, so the
 * working-folder and cache tests put back what they changed.
 */
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/modules.h"
#include "platform/testing.h"

#include "TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(Folders, CommonApplicationDataIsTheDataHomeThroughEitherShellModule)
{
    TempFolder root;
    const std::string data = root / "share";
    // The slash is added on purpose: the path compared below has none, so the call has to strip
    // it.
    setenv("XDG_DATA_HOME", (data + "/").c_str(), 1);
    for (const char* moduleName : {"shell32.dll", "shfolder.dll"}) {
        HMODULE module = LoadLibraryA(moduleName);
        ASSERT_NE(module, nullptr) << moduleName;
        auto getFolder =
            reinterpret_cast<HRESULT (*)(HWND, int, HANDLE, DWORD, char*)>(GetProcAddress(module, "SHGetFolderPathA"));
        ASSERT_NE(getFolder, nullptr);
        char path[MAX_PATH];
        ASSERT_EQ(getFolder(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
        EXPECT_EQ(std::string(path), data);
        FreeLibrary(module);
    }
    // A plain query only names the folder. It comes into being further down, when
    // CSIDL_FLAG_CREATE is passed.
    EXPECT_FALSE(std::filesystem::exists(data));
    char path[MAX_PATH];
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, path), S_OK);
    EXPECT_TRUE(std::filesystem::is_directory(data));
    EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, 0, path), E_FAIL);
    // The armed failure makes the same query that succeeded in the loop return E_FAIL.
    PlatformTestFailCall("SHGetFolderPathA", 1, 0);
    EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, path), E_FAIL);
}

TEST(Folders, WorkingFolderGetAndSet)
{
    TempFolder root;
    root.MakeFolder("Game Dir");
    const auto previous = std::filesystem::current_path();
    // The backslash and the lower-case spelling must both be resolved to the real folder "Game
    // Dir".
    ASSERT_TRUE(SetCurrentDirectoryA((root.Path() + "\\game dir").c_str()));
    // Canonical form, because the system reports the working folder with symbolic links resolved,
    // and the temporary root may be reached through one.
    const std::string expected = std::filesystem::canonical(root / "Game Dir").string();
    char small[4];
    // A buffer that is too small yields the size needed, terminator included; a successful call
    // yields the length without it.
    EXPECT_EQ(GetCurrentDirectoryA(sizeof(small), small), expected.size() + 1);
    char buffer[1024];
    EXPECT_EQ(GetCurrentDirectoryA(sizeof(buffer), buffer), expected.size());
    EXPECT_EQ(std::string(buffer), expected);
    EXPECT_FALSE(SetCurrentDirectoryA((root.Path() + "\\missing").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    std::filesystem::current_path(previous);

    char program[1024];
    GetModuleFileNameA(nullptr, program, sizeof(program));
    EXPECT_EQ(PlatformProgramFolder(), std::filesystem::path(program).parent_path().string());
}

TEST(Folders, UserCacheFolderIsTheXdgCacheHomeOrUnderHome)
{
    struct Case {
        const char* cache;  // null: unset
        const char* home;
        const char* expected;
    };
    // An absolute cache path comes back untouched, even with its trailing slash. A relative, empty
    // or unset one falls back to .cache under HOME, and without an absolute HOME the result is
    // empty.
    const Case cases[] = {
        {"/var/cache/me", "/home/me", "/var/cache/me"},
        {"/var/cache/me/", "/home/me", "/var/cache/me/"},
        {"relative/cache", "/home/me", "/home/me/.cache"},
        {"", "/home/me", "/home/me/.cache"},
        {nullptr, "/home/me", "/home/me/.cache"},
        {nullptr, "home/me", ""},
        {nullptr, nullptr, ""},
    };
    const char* savedCache = std::getenv("XDG_CACHE_HOME");
    const char* savedHome = std::getenv("HOME");
    // Copied because setenv may invalidate what getenv returned. The old pointers serve afterwards
    // only as null tests, so a variable that was unset ends up unset again, not empty.
    const std::string cacheBefore = savedCache ? savedCache : "", homeBefore = savedHome ? savedHome : "";
    auto set = [](const char* name, const char* value) {
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    };
    for (const Case& c : cases) {
        set("XDG_CACHE_HOME", c.cache);
        set("HOME", c.home);
        EXPECT_EQ(PlatformUserCacheFolder(), c.expected)
            << (c.cache ? c.cache : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
    set("XDG_CACHE_HOME", savedCache ? cacheBefore.c_str() : nullptr);
    set("HOME", savedHome ? homeBefore.c_str() : nullptr);
}

}  // namespace
