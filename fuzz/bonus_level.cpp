// Bonus level descriptions: the reader on any text, and the element value reader on
// any value the reader could hand it. A description taken keeps its element lists in
// step, wins at most one helper and leaves the geometry alone when refused.
#include "game/core/BonusLevelFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Lumo::BonusLevelDesc desc;
    Lumo::BonusGeometry geometry{1, 2, 3, 4, 5, 6};
    const Lumo::BonusGeometry before = geometry;
    std::string why;
    if (Lumo::ParseBonusLevel(data, size, desc, geometry, &why)) {
        const size_t n = desc.elementKinds.size();
        if (n == 0 || desc.releaseTimes.size() != n || desc.speeds.size() != n || !why.empty() ||
            desc.baboonWon + desc.indianWon + desc.brothersWon > 1)
            std::abort();
        for (int kind : desc.elementKinds)
            if (kind < 0 || kind >= Lumo::kBonusBird + Lumo::kBonusBirdColours)
                std::abort();
        for (const Lumo::BonusSprite& sprite : desc.sprites)
            if (sprite.key.size() > 20 || sprite.mirrored > 1 || sprite.shared > 1)
                std::abort();
    } else if (desc.elementKinds.size() + desc.sprites.size() != 0 || !(geometry == before) || why.empty()) {
        std::abort();
    }

    // The value reader on the first line of the input, as long as the reader could
    // pass it and longer.
    std::string value(reinterpret_cast<const char*>(data), size < 40 ? size : 40);
    value = value.substr(0, value.find('\n'));
    int time = 0;
    Lumo::BonusSpeed speed;
    Lumo::ParseBonusElement(value, time, speed);
    return 0;
}
