#pragma once
// The library's configuration, read from "Ranklet.ini" (guarded by "Ranklet.ini.crc")
// when the library is loaded. Without both portal addresses the library still keeps
// scores but writes no portal pages.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Lumo {

struct LibraryConfig {
    static constexpr size_t kTableNames = 10;
    // Signs the score report; the portal checks the signature with the same key.
    static constexpr char kDefaultReportKey[] = "qT7mWx2Lr9";

    std::string DMark;                               // distribution mark from the registry, up to 128 bytes
    std::string GName;                               // at most 127 characters
    std::string GameVer = "0";                       // at most 8 characters
    std::string HScoreUrl;                           // at most 519 characters, without the scheme
    std::string HScorePostUrl;                       // at most 519 characters, without the scheme
    std::array<std::string, kTableNames> HScoreLvl;  // at most 127 characters each
    int32_t HScoreVer = 0;
    std::string ReportKey = kDefaultReportKey;
    bool enabled = false;

    // Applies one key of the file (names compared without regard to case).
    void ApplyKey(const std::string& key, const std::string& value);
    // Fresh configuration from the file's bytes; enabled when both addresses are set.
    bool Parse(const uint8_t* text, size_t length);
    bool HasBothUrls() const { return !HScoreUrl.empty() && !HScorePostUrl.empty(); }
};

// "Leading blanks, an optional sign and decimal digits; 0 when there are none",
// saturating instead of overflowing.
int32_t ParseDecimal(const std::string& text);

}  // namespace Lumo
