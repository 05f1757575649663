/*
 * Checks the reported system version and the product version that this program carries. The macro
 * at file scope supplies the version string, and the second test finds it again the way a Windows
 * program would: load the version module, look up its three functions by name, ask for the block's
 * size, read the block, then query a string in it.
 */
#include "platform/errors.h"
#include "platform/modules.h"
#include "platform/testing.h"
#include "platform/version.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

LUMO_PRODUCT_VERSION("1.0.2.5")

namespace {

TEST(Version, AnswersAnNtSystemAboveVersion5InEitherRecord)
{
    OSVERSIONINFOEXA ex{};
    // The size field tells the call which record it was given, so it must be set before the cast
    // pointer is passed.
    ex.dwOSVersionInfoSize = sizeof(ex);
    ASSERT_TRUE(GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&ex)));
    EXPECT_EQ(ex.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_GT(ex.dwMajorVersion, 5u);
    EXPECT_EQ(ex.wServicePackMajor, 1);

    OSVERSIONINFOA basic{};
    basic.dwOSVersionInfoSize = sizeof(basic);
    ASSERT_TRUE(GetVersionExA(&basic));
    EXPECT_EQ(basic.dwMajorVersion, ex.dwMajorVersion);
    EXPECT_STREQ(basic.szCSDVersion, ex.szCSDVersion);

    // 12 matches neither record size and is refused. The right size is then put back, so the next
    // refusal can come from the injected failure alone.
    basic.dwOSVersionInfoSize = 12;
    EXPECT_FALSE(GetVersionExA(&basic));
    basic.dwOSVersionInfoSize = sizeof(basic);
    PlatformTestFailCall("GetVersionExA", 1, 0);
    EXPECT_FALSE(GetVersionExA(&basic));
}

TEST(Version, ProductVersionOfTheProgramIsReadThroughTheVersionModule)
{
    HMODULE version = LoadLibraryA("version.dll");
    ASSERT_NE(version, nullptr);
    auto sizeOf = reinterpret_cast<DWORD (*)(const char*, DWORD*)>(GetProcAddress(version, "GetFileVersionInfoSizeA"));
    auto read =
        reinterpret_cast<BOOL (*)(const char*, DWORD, DWORD, void*)>(GetProcAddress(version, "GetFileVersionInfoA"));
    auto query =
        reinterpret_cast<BOOL (*)(const void*, const char*, void**, UINT*)>(GetProcAddress(version, "VerQueryValueA"));
    ASSERT_TRUE(sizeOf && read && query);

    char program[1024];
    ASSERT_GT(GetModuleFileNameA(nullptr, program, sizeof(program)), 0u);
    // Starts at 1 to show that the size call sets it to 0.
    DWORD handle = 1;
    DWORD size = sizeOf(program, &handle);
    ASSERT_GT(size, 0u);
    EXPECT_EQ(handle, 0u);
    std::vector<char> block(size);
    // A buffer one byte short is refused rather than filled in part.
    EXPECT_FALSE(read(program, 0, size - 1, block.data()));
    ASSERT_TRUE(read(program, 0, size, block.data()));
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(query(block.data(), "\\StringFileInfo\\040904B0\\ProductVersion", &value, &length));
    EXPECT_STREQ(static_cast<const char*>(value), "1.0.2.5");
    // Seven characters and the terminating zero.
    EXPECT_EQ(length, 8u);
    // The key in the path must match exactly; the same name under another one is not found.
    EXPECT_FALSE(query(block.data(), "\\StringFileInfo\\040904E4\\ProductVersion", &value, &length));

    // A file without a version block.
    EXPECT_EQ(sizeOf("/dev/null", &handle), 0u);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
    EXPECT_TRUE(FreeLibrary(version));
}

}  // namespace
