// The system screensaver as the layer reports it (fixed by the test here, as headless
// there is no X server to ask), the built-in "GetLastInputInfo", the sound a missing
// file plays, and the loader's writable segments.
#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/modules.h"
#include "platform/screensaver.h"
#include "platform/sound.h"
#include "platform/testing.h"
#include "platform/window.h"

namespace {

// Non-const and with a nonzero initial value, so it lies in the program's writable data and gives
// the segment test an address that has to turn up in the list.
int gWritableGlobal = 17;

}  // namespace

TEST(ScreenSaver, SettingsAndLastInputReadAsSet)
{
    // The first three members are what the test sets, the last two what the queries must then
    // answer; the running flag is expected back unchanged.
    struct Case {
        UINT delay;
        BOOL enabled;
        BOOL running;
        UINT timeoutRead;
        BOOL activeRead;
    };
    // Being switched off or having a delay of 0 each makes both the timeout and the active flag
    // read 0: the third case sets 600 but is disabled, the fourth is enabled but has no delay.
    for (const Case& c : {Case{600, TRUE, FALSE, 600, TRUE}, Case{60, TRUE, TRUE, 60, TRUE},
                          Case{600, FALSE, FALSE, 0, FALSE}, Case{0, TRUE, FALSE, 0, FALSE}}) {
        SCOPED_TRACE(c.delay);
        PlatformTestSetScreenSaver(c.delay, c.enabled, c.running);
        // 99 is no expected answer, so a query that returns TRUE without writing its result fails
        // the comparisons below.
        UINT timeout = 99;
        BOOL active = 99;
        BOOL running = 99;
        EXPECT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVETIMEOUT, 0, &timeout, 0));
        EXPECT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0));
        EXPECT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0));
        EXPECT_EQ(timeout, c.timeoutRead);
        EXPECT_EQ(active, c.activeRead);
        EXPECT_EQ(running, c.running);
    }
    PlatformTestClearScreenSaver();
    // Headless nothing can tell: a failure the caller handles, never a made-up answer.
    UINT timeout = 99;
    EXPECT_FALSE(SystemParametersInfoA(SPI_GETSCREENSAVETIMEOUT, 0, &timeout, 0));
    // A failed query must also leave the caller's variable untouched.
    EXPECT_EQ(timeout, 99u);

    HMODULE user32 = LoadLibraryA("user32.dll");
    ASSERT_NE(user32, nullptr);
    auto lastInput = reinterpret_cast<BOOL (*)(LASTINPUTINFO*)>(GetProcAddress(user32, "GetLastInputInfo"));
    ASSERT_NE(lastInput, nullptr);
    LASTINPUTINFO info;
    // Until a time has been set there is no last input to report, so the call fails.
    EXPECT_FALSE(lastInput(&info));
    PlatformTestSetLastInputTime(123456);
    EXPECT_TRUE(lastInput(&info));
    EXPECT_EQ(info.dwTime, 123456u);
    PlatformTestClearScreenSaver();
    FreeLibrary(user32);
}

TEST(ScreenSaver, AMissingSoundFilePlaysNothing)
{
    // Cleared first, so the code read below can only come from this call.
    SetLastError(0);
    EXPECT_FALSE(PlaySoundA("c:\\windows\\media\\Windows XP Menu Command.wav", nullptr, SND_FILENAME | SND_ASYNC));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(ScreenSaver, TheWritableSegmentsHoldTheProgramsData)
{
    // The state the callback works on, handed through the void pointer because a lambda without
    // captures is needed for a plain function pointer.
    struct Seen {
        uintptr_t target;
        bool inside = false;
        uintptr_t last = 0;
        bool ascending = true;
    } seen{reinterpret_cast<uintptr_t>(&gWritableGlobal)};
    const int count = PlatformListWritableSegments(
        [](uintptr_t start, size_t size, void* user) {
            auto& s = *static_cast<Seen*>(user);
            // Segments are half-open: the start belongs to one, start + size no longer does. One
            // hit is enough and later segments keep it.
            s.inside = s.inside || (s.target >= start && s.target < start + size);
            s.ascending = s.ascending && start >= s.last;
            s.last = start;
        },
        &seen);
    EXPECT_GT(count, 0);
    EXPECT_TRUE(seen.inside);
    EXPECT_TRUE(seen.ascending);
}
