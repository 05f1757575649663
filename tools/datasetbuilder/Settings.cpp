// The settings files: "game.ini" with the gameplay constants and the stage table,
// "data/tune.ini" with the victory and treasure tuning, and the score library's
// "Ranklet.ini" sealed by its checksum file.
#include <cstdint>
#include <string>
#include <vector>

#include "ranklet/RotXorHash.h"
#include "tools/datasetbuilder/Chapters.h"
#include "tools/datasetbuilder/Parts.h"
#include "tools/datasetbuilder/SettingsTable.h"

namespace Builder {

namespace {

template <size_t N>
std::string Section(const char* name, const SettingValue (&values)[N])
{
    std::string text = std::string("[") + name + "]\n";
    for (const SettingValue& setting : values) {
        const std::string value = SettingText(setting);
        // The reader takes at most 10 characters and ends a section at any '['.
        if (value.empty() || value.size() > 10)
            throw BuildError(std::string("setting does not fit the INI reader: ") + setting.key);
        text += std::string(setting.key) + "=" + value + "\n";
    }
    return text;
}

std::string StageTableSection()
{
    std::string text = std::string("[") + kStageSection + "]\n";
    text += "stages=" + std::to_string(kChapters) + "\n";
    for (int c = 0; c < kChapters; ++c)
        text += "stage" + std::to_string(c + 1) + "=" + std::to_string(kLevelsPerChapter[c]) + "\n";
    return text;
}

std::string RankletConfig()
{
    std::string text = std::string("GName=") + kTitle1 + "\n";
    text += std::string("GameVer=") + kTitle2 + "\n";
    text += "HScoreVer=" + std::to_string(kScoreFileVersion) + "\n";
    for (size_t i = 0; i < std::size(kScoreTableNames); ++i)
        text += "HScoreLvl" + std::to_string(i) + "=" + kScoreTableNames[i] + "\n";
    return text;
}

}  // namespace

void BuildSettings(DataSet& set)
{
    set.WriteText(kGameIni, Section(kPropertiesSection, kGameProperties) + "\n" + StageTableSection());
    set.WriteText(kTuneIni, Section(kTuneSection, kGameTune));

    // The library refuses its configuration unless the .crc file holds the hash of
    // every byte of it, little-endian.
    const std::string config = RankletConfig();
    set.WriteText(kRankletIni, config);
    const uint32_t hash = Lumo::RotXorHash(config);
    set.WriteFile(kRankletCrc, {static_cast<uint8_t>(hash), static_cast<uint8_t>(hash >> 8),
                                static_cast<uint8_t>(hash >> 16), static_cast<uint8_t>(hash >> 24)});
}

}  // namespace Builder
