#pragma once

namespace Lumo {

// printf-style diagnostics to the debugger output.
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace Lumo
