// profile.dat: any bytes through the reader; a list it takes must come back the same
// through the writer and the reader again (the load, save and reload of a run).
#include "game/core/Profiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Lumo::ProfileList list;
    if (Lumo::ParseProfiles(data, size, list) != Lumo::ProfileParse::Loaded)
        return 0;
    const std::vector<uint8_t> saved = Lumo::EncodeProfiles(list);
    Lumo::ProfileList again;
    if (Lumo::ParseProfiles(saved.data(), saved.size(), again) != Lumo::ProfileParse::Loaded ||
        Lumo::EncodeProfiles(again) != saved || again.records.size() != list.records.size() ||
        again.current == nullptr)
        std::abort();
    return 0;
}
