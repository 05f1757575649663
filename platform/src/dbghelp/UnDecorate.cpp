// Decorated names are the C++ ABI's mangled names here.
#include "platform/dbghelp.h"

#include <cstdlib>
#include <cstring>
#include <cxxabi.h>

// Demangles a C++ symbol into the caller's buffer, returning the characters written without the
// terminator, or 0 on failure.
extern "C" DWORD UnDecorateSymbolName(const char* name, char* out, DWORD size, DWORD flags)
{
    if (name == nullptr || out == nullptr || size == 0)
        return 0;
    int status = 0;
    char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    if (plain == nullptr || status != 0) {
        std::free(plain);
        return 0;
    }
    size_t length = std::strlen(plain);
    // A longer name is cut: size 8 keeps seven characters and the terminator.
    if (length >= size)
        length = size - 1;
    std::memcpy(out, plain, length);
    out[length] = '\0';
    std::free(plain);
    return static_cast<DWORD>(length);
}
