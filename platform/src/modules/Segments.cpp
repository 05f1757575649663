// The loader's writable data segments of every loaded object.
#include "platform/modules.h"

#include <link.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Returning 0 tells dl_iterate_phdr to go on to the next object.
int CollectSegment(dl_phdr_info* info, size_t, void* data)
{
    auto* segments = static_cast<std::vector<std::pair<uintptr_t, size_t>>*>(data);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD || !(header.p_flags & PF_W) || header.p_memsz == 0)
            continue;
        // p_vaddr is relative to where the object was loaded, so the load base is added to get the
        // address in memory.
        segments->emplace_back(static_cast<uintptr_t>(info->dlpi_addr + header.p_vaddr),
                               static_cast<size_t>(header.p_memsz));
    }
    return 0;
}

}  // namespace

extern "C" int PlatformListWritableSegments(void (*visit)(uintptr_t start, size_t size, void* user), void* user)
{
    std::vector<std::pair<uintptr_t, size_t>> segments;
    // Segments are gathered first, so visit runs after the loader's walk has ended and sees them
    // in ascending address order. A null visit only counts them.
    dl_iterate_phdr(CollectSegment, &segments);
    std::sort(segments.begin(), segments.end());
    if (visit)
        for (const auto& [start, size] : segments)
            visit(start, size, user);
    return static_cast<int>(segments.size());
}
