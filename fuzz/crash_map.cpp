// Map-file index and crash-report annotation: the input up to its first NUL byte is a
// map file, the rest a report to annotate with it.
#include "app/CrashMapIndex.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t split = input.find('\0');
    std::string map = input.substr(0, split);
    std::string report = split == std::string::npos ? map : input.substr(split + 1);
    Lumo::CrashMapIndex index;
    index.Read(map);
    std::string annotated = report;
    index.Annotate(annotated);
    // Only whole addresses are replaced, each by at most a name and one source line:
    // the report cannot grow beyond what the index holds for each of its colons.
    if (index.symbols.empty() && annotated != report)
        std::abort();
    return 0;
}
