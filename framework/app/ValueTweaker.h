#pragma once
// Live value tweaking: literals marked in the source as tweak sites take new values,
// read again from their source files (Alt+R among the debug keys), without a rebuild.
//
// A site is a record in the program's writable data: a state byte (not 0 until the site
// is registered), a 4-byte little-endian index of its value record, the marker
// "LUMOMODVAL" and the site text (the source path, then the site's counter and source
// line as "<counter>,<line>"), ending in a 0 byte. Code declares a site with M(literal)
// from "app/TweakSite.h"; the sites are found by scanning the loaded data for the marker.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace Lumo {

namespace ValueTweaker {

// What a registered site reads from once it is overridden.
struct ValueRecord {
    bool overridden = false;
    int32_t intValue = 0;
    double realValue = 0;
    std::string textValue;
};

struct SiteEntry {
    uint8_t* site = nullptr;
    int32_t line = 0;
};

struct FileEntry {
    bool inUse = false;
    std::map<int32_t, SiteEntry> sites;  // by counter
};

using Registry = std::map<std::string, FileEntry>;

struct Range {
    const uint8_t* start = nullptr;
    size_t size = 0;
};

constexpr char kMarker[] = "LUMOMODVAL";
constexpr size_t kMarkerLength = sizeof kMarker - 1;
constexpr size_t kMarkerOffset = 5;

Registry& SiteRegistry();
// Identifiers a site may give instead of a number; empty unless a program adds some.
std::map<std::string, int32_t>& NamedConstants();

ValueRecord* RegisterOnFirstUse(uint8_t* site);
ValueRecord* PatchSite(uint8_t* site);
// The value record of a registered site, or null.
ValueRecord* RecordOf(const uint8_t* site);

bool ScanImageMemory();
bool ScanForMarkers(Range range);
std::optional<size_t> FindInRange(const char* pattern, Range range, size_t start);

bool StripCounterSuffix(const std::string& text, std::string& fileKey, int32_t& counter, int32_t& line);
bool ParseStringValue(const std::string& text, std::string& value);
bool ParseIntValue(const std::string& text, int32_t& value);
bool ParseDoubleValue(const std::string& text, double& value);

bool RereadSources();

}  // namespace ValueTweaker

}  // namespace Lumo
