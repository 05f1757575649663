/*
 * Formats the arguments into one string through FormatStringV, then passes it to the debugger
 * output.
 */
#include "core/Debug.h"

#include <cstdarg>

#include "core/Strings.h"
#include "platform/debug.h"

namespace Lumo {

void DebugPrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatStringV(format, args);
    va_end(args);
    OutputDebugStringA(text.c_str());
}

}  // namespace Lumo
