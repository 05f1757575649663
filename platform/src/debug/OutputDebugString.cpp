#include "platform/debug.h"

#include <cstdio>

extern "C" void OutputDebugStringA(const char* text)
{
    if (text != nullptr) {
        std::fputs(text, stderr);
        std::fflush(stderr);
    }
}
