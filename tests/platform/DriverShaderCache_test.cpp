// The GL driver's disk cache of shaders is off for the program: the driver writes it
// from a thread of its own, and a full disk there ends the program by SIGBUS. It is
// turned off before the video system can load the driver, whatever the user's setting.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/testing.h"
#include "platform/window.h"

namespace {

LRESULT PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "(unset)";
}

}  // namespace

TEST(DriverShaderCache, OffBeforeTheVideoSystemStartsForAWindow)
{
    setenv("MESA_SHADER_CACHE_DISABLE", "false", 1);
    unsetenv("__GL_SHADER_DISK_CACHE");
    // A shown window starts the video system (the dummy driver suffices).
    PlatformTestSetHeadless(FALSE);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &PlainProc;
    windowClass.lpszClassName = "ShaderCacheTest";
    RegisterClassA(&windowClass);
    HWND shown = CreateWindowExA(0, "ShaderCacheTest", "shown", WS_CAPTION | WS_VISIBLE, 0, 0, 64, 48, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(Env("MESA_SHADER_CACHE_DISABLE"), "true");
    EXPECT_EQ(Env("__GL_SHADER_DISK_CACHE"), "0");
    DestroyWindow(shown);
    PlatformTestSetHeadless(TRUE);
}
