#pragma once
// The system's version, asked once and remembered.
#include <cstdint>

namespace Lumo {

// Windows version tests. The answer is cached once the system has told it; when it
// cannot tell, the answer is false and the next call asks again.
bool IsWindows9x();
bool IsWindowsAboveVersion5();

}  // namespace Lumo
