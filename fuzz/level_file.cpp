// Level files and the map file: the full reader and the map-point reader on any bytes.
// A file the reader takes must come back the same through the writer.
#include "game/core/LevelFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Lumo::LevelData level;
    if (Lumo::ParseLevelFile(data, size, level)) {
        // Names are cut at their NUL and unread bytes written as 0, so the first bytes
        // written may differ from the input; from then on nothing may change (compared
        // as bytes, which a NaN coordinate does not upset).
        std::vector<uint8_t> bytes;
        std::vector<uint8_t> again;
        Lumo::LevelData reread;
        if (!Lumo::EncodeLevelFile(level, bytes) || !Lumo::ParseLevelFile(bytes.data(), bytes.size(), reread) ||
            !Lumo::EncodeLevelFile(reread, again) || again != bytes)
            std::abort();
    }
    std::vector<Lumo::MapPoint> points;
    Lumo::ParseLevelPoints(data, size, points, 64);
    return 0;
}
