// A fuzz target with a fault planted on purpose: the input "crash" writes through a null
// pointer. Built in the fuzz preset only, for scripts/fuzz-smoke, which checks that the
// fault reaches libFuzzer (its report, and the input saved) although the framework's
// crash catcher, linked in here, is installed before main.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "app/GlobalObjects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Keeps the framework's process-wide objects, the catcher among them, in the program.
    static const bool linked = Lumo::GlobalObjectsMade();
    (void)linked;
    if (size == 5 && std::memcmp(data, "crash", 5) == 0) {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    }
    return 0;
}
