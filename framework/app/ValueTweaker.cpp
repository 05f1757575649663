// Live value tweaking: finding the sites in the loaded data, and reading their values
// again from the edited source lines.
#include "app/ValueTweaker.h"

#include <cctype>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/LumoAppBase.h"
#include "core/Paths.h"
#include "core/Strings.h"
#include "platform/files.h"
#include "platform/modules.h"
#include "platform/msgbox.h"

namespace Lumo {
namespace ValueTweaker {

namespace {

// What the scan, the first use of a site and the reread share. Records are appended and not
// removed, so an index written into a site keeps its meaning for the rest of the run.
struct TweakState {
    Registry registry;
    std::map<std::string, int32_t> namedConstants;
    // Held by pointer, so a record keeps its address when the vector grows and the pointers handed
    // out by PatchSite and RecordOf stay good.
    std::vector<std::unique_ptr<ValueRecord>> records;
    // The newest modification time met so far, beginning with that of the program file. While it
    // is 0, RereadSources takes that time and scans for sites.
    int64_t newestSourceTime = 0;
};

// Built on the first call, so a site that runs while other static objects are still being
// initialised finds the state ready.
TweakState& State()
{
    static TweakState state;
    return state;
}

constexpr size_t kMaxLine = 8191;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The scan reads whole data segments, padding between objects included, which the
// address checker of sanitised builds would take for overruns: these readers are left
// out of its checks and touch only the range they are given.
__attribute__((no_sanitize("address"))) uint8_t ReadByte(const uint8_t* p) { return *p; }

// The site text after a marker found at `position` of the range, up to its 0 byte (or
// the range's end).
__attribute__((no_sanitize("address"))) std::string TextAfterMarker(Range range, size_t position)
{
    std::string text;
    for (size_t i = position + kMarkerLength; i < range.size; ++i) {
        const char c = static_cast<char>(ReadByte(range.start + i));
        if (c == 0)
            break;
        text += c;
    }
    return text;
}

// No range bounds this walk, unlike TextAfterMarker: it relies on the 0 byte that ends the site's
// string. The text begins 5 + 10 = 15 bytes into the site.
std::string SiteText(const uint8_t* site)
{
    std::string text;
    for (const uint8_t* p = site + kMarkerOffset + kMarkerLength; *p != 0; ++p)
        text += static_cast<char>(*p);
    return text;
}

void ShowBox(const std::string& text, const std::string& caption, UINT style)
{
    if (gLumoApp)
        gLumoApp->ShowMessageBox(text, caption, style);
    else
        MessageBoxA(nullptr, text.c_str(), caption.c_str(), style);
}

// Reads the value after a tweak token's '(' into the site's record.
bool StoreTokenValue(const std::string& after, uint8_t* site)
{
    std::string text;
    int32_t integer = 0;
    double real = 0;
    // The order decides the kind: a quote makes text, then a whole number is tried, then a real.
    // ParseDoubleValue would also accept "12)", so the integer has to be tried before it.
    bool isText = ParseStringValue(after, text);
    bool isInteger = !isText && ParseIntValue(after, integer);
    bool isReal = !isText && !isInteger && ParseDoubleValue(after, real);
    if (!isText && !isInteger && !isReal)
        return false;
    // A site whose code has not run yet is registered here, so it already has the new value when
    // it is first read.
    ValueRecord* record = site[0] != 0 ? RegisterOnFirstUse(site) : RecordOf(site);
    if (!record)
        return false;
    // One field takes the value and the other two are cleared: "12)" gives intValue 12, realValue
    // 0 and an empty text. SiteValue then picks the field by the type of the site's literal.
    record->realValue = isReal ? real : 0;
    record->intValue = isInteger ? integer : 0;
    record->textValue = isText ? text : std::string();
    record->overridden = true;
    return true;
}

// One source file: every tweak token with a site on its line takes its new value.
// False after an error, which has been shown.
bool RereadFile(const std::string& key, FileEntry& entry)
{
    FILE* file = PlatformOpenFile(key.c_str(), "r");
    if (!file) {
        ShowBox("ERROR: Unable to open " + key + " for reparsing.", "MODVAL ERROR!", MB_OK | MB_ICONERROR);
        return false;
    }
    // The file is a plain handle, so it is closed here before the box is shown; the success path
    // closes it itself.
    auto fail = [&](const std::string& text) {
        std::fclose(file);
        ShowBox(text, "MODVAL ERROR", MB_OK | MB_ICONERROR);
        return false;
    };

    // Sites are walked by counter while the file is read from top to bottom. The pairing with
    // tokens rests on counters rising in the order the tokens stand in the source.
    auto cursor = entry.sites.begin();
    bool inString = false;
    bool inBlockComment = false;
    bool inLineComment = false;
    int32_t lineNumber = 0;
    std::vector<char> buffer(kMaxLine + 1);
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), file)) {
        ++lineNumber;
        std::string line = buffer.data();
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        // Taken after the line end is stripped. A final backslash carries a string or a line
        // comment over to the next line.
        const bool continues = !line.empty() && line.back() == '\\';

        if (inLineComment) {
            inLineComment = continues;
            continue;
        }
        size_t i = 0;
        while (i < line.size()) {
            if (inBlockComment) {
                const size_t end = line.find("*/", i);
                if (end == std::string::npos) {
                    i = line.size();
                    break;
                }
                inBlockComment = false;
                i = end + 2;
                continue;
            }
            if (inString) {
                while (i < line.size() && line[i] != '"') {
                    // An escaped character is skipped as a pair, so \" does not end the string. A
                    // backslash at the line's end moves i past the size, which the check below
                    // allows for.
                    if (line[i] == '\\')
                        ++i;
                    ++i;
                }
                if (i >= line.size())
                    break;
                inString = false;
                ++i;
                continue;
            }
            const char c = line[i];
            if (c == '"') {
                inString = true;
                ++i;
            } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
                inLineComment = continues;
                i = line.size();
            } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '*') {
                inBlockComment = true;
                i += 2;
            } else if (c == '(') {
                // The '(' is the anchor, and the name is read backwards from it. "x = M(12)"
                // matches because a space stands before the M, while "RAM(12)" does not because of
                // the letter A.
                const bool plain = i >= 2 && line[i - 1] == 'M' && !IsLetter(line[i - 2]);
                const bool numbered = i >= 2 && line[i - 1] >= '1' && line[i - 1] <= '9' && line[i - 2] == 'M' &&
                                      (i < 3 || !IsLetter(line[i - 3]));
                if (plain || numbered) {
                    // Sites on earlier lines that met no token are passed over, so one unmatched
                    // site does not shift the ones after it.
                    while (cursor != entry.sites.end() && cursor->second.line < lineNumber)
                        ++cursor;
                    if (cursor != entry.sites.end() && cursor->second.line == lineNumber) {
                        uint8_t* site = cursor->second.site;
                        ++cursor;
                        if (!StoreTokenValue(line.substr(i + 1), site))
                            return fail(FormatString("ERROR in %s on line %d.  Parsing Error.", key.c_str(),
                                                     static_cast<int>(lineNumber)));
                    }
                }
                // Steps over the '(' alone, so the quote of a text literal is still met and its
                // contents are skipped as a string.
                ++i;
            } else {
                ++i;
            }
        }
        if (inString && !continues)
            return fail(FormatString("ERROR in %s on line %d: Error parsing quotes", key.c_str(),
                                     static_cast<int>(lineNumber)));
    }
    // A string can still be open here if the last line ended in a backslash; other unclosed
    // strings were reported inside the loop.
    if (inString)
        return fail(
            FormatString("ERROR in %s on line %d: Error parsing quotes", key.c_str(), static_cast<int>(lineNumber)));
    if (inLineComment)
        return fail(FormatString("ERROR in %s on line %d: The line comment continues past the end of the file",
                                 key.c_str(), static_cast<int>(lineNumber)));
    if (inBlockComment)
        return fail(FormatString("ERROR in %s on line %d: The block comment is not closed before the end of the file",
                                 key.c_str(), static_cast<int>(lineNumber)));
    std::fclose(file);
    return true;
}

std::string ProgramFile()
{
    char path[4096] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    // A length equal to the buffer size means the path was cut short, so that case gives an empty
    // string just as a failure does.
    return length > 0 && length < sizeof path ? std::string(path, length) : std::string();
}

}  // namespace

Registry& SiteRegistry() { return State().registry; }

std::map<std::string, int32_t>& NamedConstants() { return State().namedConstants; }

// Appends an empty record and writes its index into the site, low byte first: record 300 (0x12C)
// is stored as 2C 01 00 00. It does not look at the state byte, so a second call on a site would
// detach it from its first record; callers check the byte beforehand.
ValueRecord* PatchSite(uint8_t* site)
{
    TweakState& s = State();
    s.records.push_back(std::make_unique<ValueRecord>());
    const auto index = static_cast<uint32_t>(s.records.size() - 1);
    // Sites live in writable data: the 5 bytes are written in place.
    site[1] = static_cast<uint8_t>(index);
    site[2] = static_cast<uint8_t>(index >> 8);
    site[3] = static_cast<uint8_t>(index >> 16);
    site[4] = static_cast<uint8_t>(index >> 24);
    // The state byte goes last: 0 tells readers that the index beside it is filled in.
    site[0] = 0;
    return s.records.back().get();
}

ValueRecord* RecordOf(const uint8_t* site)
{
    if (site[0] != 0)
        return nullptr;
    // The top byte is widened first because shifting a value of 128 or more by 24 would not fit a
    // signed int. The bounds check then turns an index without a record into null.
    const uint32_t index = site[1] | (site[2] << 8) | (site[3] << 16) | (static_cast<uint32_t>(site[4]) << 24);
    TweakState& s = State();
    return index < s.records.size() ? s.records[index].get() : nullptr;
}

// Marks the source file as in use, which is what makes RereadSources open it. The site is patched
// even when its text does not parse; it then goes on reading its literal.
ValueRecord* RegisterOnFirstUse(uint8_t* site)
{
    std::string key;
    int32_t counter = 0;
    int32_t line = 0;
    if (StripCounterSuffix(SiteText(site), key, counter, line))
        SiteRegistry()[key].inUse = true;
    return PatchSite(site);
}

bool StripCounterSuffix(const std::string& text, std::string& fileKey, int32_t& counter, int32_t& line)
{
    if (text.empty() || !IsDigit(text.back()))
        return false;
    size_t stop = text.size() - 1;
    bool comma = false;
    // Walks back over digits and at most one comma, stopping on the last character of the path.
    // Reaching index 0 leaves no room for a path and is refused below.
    while (stop > 0) {
        const char c = text[stop];
        if (IsDigit(c)) {
            --stop;
        } else if (c == ',' && !comma) {
            comma = true;
            --stop;
        } else {
            break;
        }
    }
    if (stop == 0)
        return false;
    const std::string suffix = text.substr(stop + 1);
    const size_t split = suffix.find(',');
    // Both numbers must be present and have at most 9 digits, so the largest, 999999999, fits
    // int32_t and stol cannot go out of range. The 10 counts the comma as well.
    if (split == std::string::npos || split == 0 || split + 1 >= suffix.size() || suffix.size() - split > 10 ||
        split > 9)
        return false;
    counter = static_cast<int32_t>(std::stol(suffix.substr(0, split)));
    line = static_cast<int32_t>(std::stol(suffix.substr(split + 1)));
    fileKey = text.substr(0, stop + 1);
    return true;
}

__attribute__((no_sanitize("address"))) std::optional<size_t> FindInRange(const char* pattern, Range range,
                                                                          size_t start)
{
    size_t length = 0;
    while (pattern[length] != 0)
        ++length;
    if (length == 0 || range.size < length)
        return std::nullopt;
    // The bound keeps a whole pattern inside the range, so a marker cut off by the range's end is
    // not reported. The result is an offset from the range's start, not from `start`.
    for (size_t i = start; i + length <= range.size; ++i) {
        size_t k = 0;
        while (k < length && ReadByte(range.start + i + k) == static_cast<uint8_t>(pattern[k]))
            ++k;
        if (k == length)
            return i;
    }
    return std::nullopt;
}

bool ScanForMarkers(Range range)
{
    bool found = false;
    size_t from = 0;
    while (auto hit = FindInRange(kMarker, range, from)) {
        from = *hit + 1;
        // The state byte and index need 5 bytes before the marker; a hit nearer to the start of
        // the range cannot be a site.
        if (*hit < kMarkerOffset)
            continue;
        std::string key;
        int32_t counter = 0;
        int32_t line = 0;
        // The marker's letters may occur in other data too; a hit counts only when a path, counter
        // and line follow it.
        if (!StripCounterSuffix(TextAfterMarker(range, *hit), key, counter, line))
            continue;
        auto* site = const_cast<uint8_t*>(range.start + *hit - kMarkerOffset);
        // Creates the file's entry if no site of it has run yet. Its inUse flag then stays false,
        // and RereadSources skips the file until one does.
        SiteRegistry()[key].sites[counter] = SiteEntry{site, line};
        found = true;
    }
    return found;
}

bool ScanImageMemory()
{
    struct Walk {
        Range current;
        bool found = false;
    } walk;
    auto scanCurrent = [](Walk& w) {
        if (!w.found && w.current.size > 0)
            w.found = ScanForMarkers(w.current);
        w.current = Range{};
    };
    // Adjacent segments make one range; the walk ends with the first range holding a site.
    PlatformListWritableSegments(
        [](uintptr_t start, size_t size, void* user) {
            auto& w = *static_cast<Walk*>(user);
            if (w.found)
                return;
            const auto* begin = reinterpret_cast<const uint8_t*>(start);
            // A segment of 0x200 bytes at 0x1000 followed by one at 0x1200 is joined into one
            // range, so a site lying across the boundary is found whole.
            if (w.current.size > 0 && w.current.start + w.current.size == begin) {
                w.current.size += size;
                return;
            }
            if (w.current.size > 0 && !w.found)
                w.found = ScanForMarkers(w.current);
            w.current = Range{begin, size};
        },
        &walk);
    // The callback scans a range when the next one begins, so the last range is still waiting when
    // the walk ends.
    scanCurrent(walk);
    return walk.found;
}

// Expects the text right after the '(' and reads up to the closing quote, without checking what
// follows it. Only \", \\, \n and \t are understood; another escape, or a string that does not
// close on this line, fails and leaves `value` empty.
bool ParseStringValue(const std::string& text, std::string& value)
{
    value.clear();
    if (text.empty() || text[0] != '"')
        return false;
    size_t i = 1;
    std::string result;
    for (;;) {
        if (i >= text.size())
            return false;
        const char c = text[i++];
        if (c == '"')
            break;
        if (c != '\\') {
            result += c;
            continue;
        }
        if (i >= text.size())
            return false;
        switch (text[i++]) {
        case '"': result += '"'; break;
        case '\\': result += '\\'; break;
        case 'n': result += '\n'; break;
        case 't': result += '\t'; break;
        default: return false;
        }
    }
    value = result;
    return true;
}

bool ParseIntValue(const std::string& text, int32_t& value)
{
    value = 0;
    size_t i = 0;
    // A name is looked up whole, and an unknown one fails instead of counting as 0.
    if (!text.empty() && (IsLetter(text[0]) || text[0] == '_')) {
        while (i < text.size() && (IsLetter(text[i]) || IsDigit(text[i]) || text[i] == '_'))
            ++i;
        const auto found = NamedConstants().find(text.substr(0, i));
        if (found == NamedConstants().end())
            return false;
        value = found->second;
        return true;
    }
    const bool negative = i < text.size() && text[i] == '-';
    if (negative)
        ++i;
    const size_t digitsStart = i;
    int64_t number = 0;
    // Hexadecimal is taken only without a minus sign: in "-0x10)" the digits stop at the x and the
    // check for ')' fails.
    if (!negative && i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        i += 2;
        const size_t hexStart = i;
        while (i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i]))) {
            const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
            // Keeping the low 32 bits at each digit means the 64-bit number cannot overflow,
            // however long the literal is.
            number = (number * 16 + (IsDigit(c) ? c - '0' : c - 'a' + 10)) & 0xFFFFFFFF;
            ++i;
        }
        if (i == hexStart)
            return false;
    } else {
        while (i < text.size() && IsDigit(text[i])) {
            number = (number * 10 + (text[i] - '0')) & 0xFFFFFFFF;
            ++i;
        }
        if (i == digitsStart)
            return false;
    }
    // The ')' must follow directly. This is what turns "1.5f)" away, at the point, and leaves it
    // to ParseDoubleValue.
    if (i >= text.size() || text[i] != ')')
        return false;
    auto bits = static_cast<uint32_t>(number);
    // Negating as unsigned is defined for every value: 5 becomes 0xFFFFFFFB, which reads as -5. In
    // the same way 0xFFFFFFFF without a sign gives -1.
    value = static_cast<int32_t>(negative ? 0u - bits : bits);
    return true;
}

// Reads plain decimals with an optional f: "1.25f)" adds 1 + 2 * 0.1 + 5 * 0.01. At least one
// digit must stand before the point, and exponents are not accepted.
bool ParseDoubleValue(const std::string& text, double& value)
{
    value = 0;
    size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (negative)
        ++i;
    const size_t digitsStart = i;
    double number = 0;
    while (i < text.size() && IsDigit(text[i]))
        number = number * 10 + (text[i++] - '0');
    if (i == digitsStart)
        return false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        double weight = 0.1;
        while (i < text.size() && IsDigit(text[i])) {
            number += (text[i++] - '0') * weight;
            weight /= 10;
        }
    }
    if (i < text.size() && text[i] == 'f')
        ++i;
    if (i >= text.size() || text[i] != ')')
        return false;
    value = negative ? -number : number;
    return true;
}

// True when a source in use is newer than anything seen before. Files are read again whatever
// their time; an error stops the pass, and values stored up to then stay.
bool RereadSources()
{
    TweakState& s = State();
    // The first call sets the program file's time as the baseline, so sources older than the build
    // do not count as changed.
    if (s.newestSourceTime == 0) {
        s.newestSourceTime = FileModifiedTime(ProgramFile());
        ScanImageMemory();
    }
    bool changed = false;
    std::string parsed;
    for (auto& [key, entry] : s.registry) {
        if (!entry.inUse)
            continue;
        const int64_t modified = FileModifiedTime(key);
        if (modified > s.newestSourceTime) {
            s.newestSourceTime = modified;
            changed = true;
        }
        if (!parsed.empty())
            parsed += "\r\n  ";
        parsed += key;
        if (!RereadFile(key, entry))
            return false;
    }
    if (changed)
        return true;
    ShowBox("WARNING: No file changes detected.  Files parsed: \r\n  " + (parsed.empty() ? "none" : parsed),
            "MODVAL WARNING!", MB_OK | MB_ICONWARNING);
    return false;
}

}  // namespace ValueTweaker
}  // namespace Lumo
