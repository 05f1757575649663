/*
 * Checks that the Windows module calls work on Linux, both for shared libraries on disk and for
 * modules built into the platform layer. Handles come from LoadLibraryA, are passed to
 * GetProcAddress and GetModuleFileNameA, and are given back with FreeLibrary. The program folder
 * and the working folder are process-wide, so the test that moves them restores both.
 */
#include "platform/errors.h"
#include "platform/modules.h"
#include "platform/testing.h"
#include "platform/time.h"

#include "TempFolder.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

std::string ProgramFolderForTest()
{
    char program[1024];
    GetModuleFileNameA(nullptr, program, sizeof(program));
    return std::filesystem::path(program).parent_path().string();
}

TEST(Modules, BareNameLoadsTheLibraryFromTheProgramFolder)
{
    // The platform library itself sits beside the test program as libLumoPlatform.so.
    HMODULE first = LoadLibraryA("LumoPlatform.dll");
    ASSERT_NE(first, nullptr);
    // Case and the missing extension make no difference: the same library gives the same handle.
    // Each load counts, so two calls to FreeLibrary succeed below and the third fails.
    HMODULE again = LoadLibraryA("LUMOPLATFORM");
    EXPECT_EQ(again, first);

    auto clock = reinterpret_cast<DWORD (*)()>(GetProcAddress(first, "timeGetTime"));
    ASSERT_NE(clock, nullptr);
    // Equal addresses show that the loaded module is the copy the test is linked with, not a
    // second one.
    EXPECT_EQ(reinterpret_cast<void*>(clock), reinterpret_cast<void*>(&timeGetTime));
    EXPECT_EQ(GetProcAddress(first, "NoSuchEntry"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);

    char name[1024];
    DWORD length = GetModuleFileNameA(first, name, sizeof(name));
    EXPECT_EQ(std::string(name, length), ProgramFolderForTest() + "/libLumoPlatform.so");
    char small[8];
    // A name that does not fit returns the buffer size and is cut but still terminated: 7
    // characters and the null in 8 bytes.
    EXPECT_EQ(GetModuleFileNameA(first, small, sizeof(small)), sizeof(small));
    EXPECT_EQ(std::strlen(small), sizeof(small) - 1);

    EXPECT_TRUE(FreeLibrary(again));
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_FALSE(FreeLibrary(first));
    EXPECT_EQ(GetProcAddress(first, "timeGetTime"), nullptr);
}

TEST(Modules, MissingModulesAndEntriesFailAsCallersExpect)
{
    EXPECT_EQ(LoadLibraryA("d3d8.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);

    // A bare name is looked up in the program folder only, never in the working folder;
    // a name with a folder is looked up there.
    TempFolder folder;
    // The two folders are swapped around: the program folder now lacks the library and the working
    // folder holds it. The bare name must therefore fail, while the name with ".\" succeeds.
    PlatformTestSetProgramFolder(folder.Path().c_str());
    auto previous = std::filesystem::current_path();
    std::filesystem::current_path(ProgramFolderForTest());
    EXPECT_EQ(LoadLibraryA("LumoPlatform.dll"), nullptr);
    HMODULE local = LoadLibraryA(".\\LUMOPLATFORM.dll");
    // Both folders are restored before the ASSERT, which would leave the test at once on a
    // failure.
    std::filesystem::current_path(previous);
    PlatformTestSetProgramFolder(nullptr);
    ASSERT_NE(local, nullptr);
    EXPECT_NE(GetProcAddress(local, "timeGetTime"), nullptr);
    EXPECT_TRUE(FreeLibrary(local));

    // The single armed failure is used up by the first load, so the second one, spelled in other
    // case, succeeds.
    PlatformTestFailCall("LoadLibraryA", 1, 0);
    EXPECT_EQ(LoadLibraryA("version.dll"), nullptr);
    HMODULE version = LoadLibraryA("VERSION.DLL");
    ASSERT_NE(version, nullptr);
    EXPECT_NE(GetProcAddress(version, "VerQueryValueA"), nullptr);
    // A built-in module resolves its own entries, not those that belong to another system module.
    EXPECT_EQ(GetProcAddress(version, "GetProcAddress"), nullptr);
    FreeLibrary(version);
}

TEST(Modules, RegisteredBuiltinEntriesResolve)
{
    // Static, so the registered address stays valid after the test returns.
    static int marker = 0;
    PlatformRegisterBuiltinProc("Test-Builtin.dll", "Entry", &marker);
    HMODULE module = LoadLibraryA("test-builtin.dll");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(module, "Entry")), &marker);
    FreeLibrary(module);

    // A module registered without entries can be loaded, but lookups in it find nothing, not even
    // "Entry" of the module above.
    PlatformRegisterBuiltinModule("Present.DLL");
    module = LoadLibraryA("present.dll");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(GetProcAddress(module, "Entry"), nullptr);
    FreeLibrary(module);
}

}  // namespace
