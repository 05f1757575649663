/*
 * Answers version questions about Windows, asking the system until it first succeeds and then
 * replying from memory. Each public test owns a static CachedAnswer and passes it with a predicate
 * to AskCached, which runs QueryVersion when nothing is known yet.
 */
#include "core/SystemVersion.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/files.h"
#include "platform/version.h"

namespace Lumo {

namespace {

// Asks the system for its version, first with the extended record, then with the
// basic one.
bool QueryVersion(OSVERSIONINFOA* info)
{
    OSVERSIONINFOEXA extended{};
    // The size tells GetVersionExA which of the two records it was given, so it must be set before
    // the call.
    extended.dwOSVersionInfoSize = sizeof(extended);
    if (GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&extended))) {
        info->dwMajorVersion = extended.dwMajorVersion;
        info->dwMinorVersion = extended.dwMinorVersion;
        info->dwBuildNumber = extended.dwBuildNumber;
        info->dwPlatformId = extended.dwPlatformId;
        return true;
    }
    OSVERSIONINFOA basic{};
    basic.dwOSVersionInfoSize = sizeof(basic);
    if (GetVersionExA(&basic)) {
        *info = basic;
        return true;
    }
    return false;
}

// known separates a remembered false from no answer yet.
struct CachedAnswer {
    bool known = false;
    bool answer = false;
};

template <typename Test>
bool AskCached(CachedAnswer& cache, Test test)
{
    if (cache.known)
        return cache.answer;
    OSVERSIONINFOA info{};
    // Returning before the cache is written lets a later call try again.
    if (!QueryVersion(&info))
        return false;
    cache.answer = test(info);
    cache.known = true;
    return cache.answer;
}

}  // namespace

bool IsWindows9x()
{
    static CachedAnswer cache;
    return AskCached(cache, [](const OSVERSIONINFOA& info) { return info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS; });
}

bool IsWindowsAboveVersion5()
{
    // Windows XP reports 5.1 and fails this test; Vista reports 6.0 and passes.
    static CachedAnswer cache;
    return AskCached(cache, [](const OSVERSIONINFOA& info) { return info.dwMajorVersion > 5; });
}

}  // namespace Lumo
