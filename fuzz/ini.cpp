// The game's INI reader (game.ini, data/tune.ini, bonus levels, scenery): lookups of
// the game's own sections and keys in any text, with the value limits its callers use.
#include "game/core/IniFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* const kLookups[][2] = {
        {"game_properties", "score_one"}, {"game_properties", "rasdel_znak"}, {"map_stage", "stages"},
        {"map_stage", "stage1"},          {"game_tune", "treasure_vx_max"},   {"", ""},
    };
    static const int kLimits[] = {0, 1, 10, 255};
    for (const auto& lookup : kLookups)
        for (int n : kLimits) {
            std::string value;
            if (Lumo::IniFindValue(data, size, lookup[0], lookup[1], value, n)) {
                Lumo::IniParseInt(value);
                std::strtof(value.c_str(), nullptr);
            }
        }
    return 0;
}
