/*
 * Finds the file of the loaded module that contains an address and copies its path, answering 0
 * when there is none or the path does not fit.
 */
#include "platform/modules.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

extern "C" DWORD PlatformModuleFileOfAddress(const void* address, char* fileName, DWORD size)
{
    Dl_info info;
    if (address == nullptr || fileName == nullptr || size == 0 || dladdr(address, &info) == 0 ||
        info.dli_fname == nullptr)
        return 0;
    // The loader may hold a relative name; the caller wants the file itself.
    char resolved[PATH_MAX];
    const char* name = realpath(info.dli_fname, resolved) != nullptr ? resolved : info.dli_fname;
    const size_t length = std::strlen(name);
    // The terminator must fit too: a name of 10 characters needs size 11.
    if (length + 1 > size)
        return 0;
    std::memcpy(fileName, name, length + 1);
    return static_cast<DWORD>(length);
}
