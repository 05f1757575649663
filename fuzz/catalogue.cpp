// The resource catalogue and its text table: the first 628 bytes are the catalogue,
// the rest the text table it names ("birds" in the seeds), read through the catalogue
// and then looked up.
#include "game/core/EngineResource.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "FuzzInputFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const size_t head = std::min<size_t>(size, Lumo::kCatalogueFileSize);
    FuzzInputFile input(data, head, ".ddm");
    if (!input)
        return 0;
    if (FILE* table = std::fopen("birds.ddt", "wb")) {
        if (size > head)
            std::fwrite(data + head, 1, size - head, table);
        std::fclose(table);
    }
    Lumo::CEngineResource catalogue(input.Name());
    for (size_t i = 0; i < catalogue.TextCount(); ++i) {
        const Lumo::TextRecord& record = catalogue.TextAt(i);
        if (std::strlen(record.id) >= sizeof record.id || catalogue.GetText(record.id) == nullptr)
            std::abort();
    }
    catalogue.GetText("");
    std::remove("birds.ddt");
    return 0;
}
