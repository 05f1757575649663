/*
 * Indexes the text of a linker map and uses it to turn segment:offset addresses in a report into
 * symbol names, source files and line numbers. Read cuts the text into lines, and ReadLine fills
 * two ordered maps, both keyed by segment and offset, which Annotate searches through Covering.
 * Rows of line numbers belong to the file named by the header before them, so lines must arrive in
 * map order.
 */
#include "app/CrashMapIndex.h"

#include <cstdio>
#include <cstdlib>

#include "platform/dbghelp.h"

namespace Lumo {

namespace {

constexpr size_t kMaxLine = 4096;

// The entry at the key, or the last one below it. None beyond the last entry (the map
// cannot tell where that one ends) and none in another segment (so an address before
// its segment's first entry stays as it is).
template <typename T>
const std::pair<const CrashMapIndex::Key, T>* Covering(const std::map<CrashMapIndex::Key, T>& map,
                                                       const CrashMapIndex::Key& key)
{
    auto exact = map.find(key);
    if (exact != map.end())
        return &*exact;
    // The entry before the first key above is the nearest one below. With entries at offsets 0x10
    // and 0x40 of one segment, 0x15 yields the entry at 0x10.
    auto above = map.upper_bound(key);
    if (above == map.end() || above == map.begin())
        return nullptr;
    --above;
    if (above->first.first != key.first)
        return nullptr;
    return &*above;
}

}  // namespace

// Stops at the first character that is no hex digit and leaves value as it was; empty text gives
// 0. The callers pass at most eight digits, which just fill 32 bits.
bool CrashMapIndex::ParseHex(const std::string& text, uint32_t& value)
{
    uint32_t result = 0;
    for (char c : text) {
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else
            return false;
        result = (result << 4) | digit;
    }
    value = result;
    return true;
}

void CrashMapIndex::Read(const std::string& text)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        ReadLine(line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

void CrashMapIndex::ReadLine(const std::string& whole)
{
    const std::string line = whole.substr(0, kMaxLine);
    uint32_t segment = 0;
    uint32_t offset = 0;
    // A symbol row has its segment in columns 1 to 4, the colon at 5, the offset in 6 to 13 and
    // the name from 21 up to the next space.
    if (line.size() > 22 && line[5] == ':') {
        if (ParseHex(line.substr(1, 4), segment) && ParseHex(line.substr(6, 8), offset) && line[20] == ' ') {
            size_t space = line.find(' ', 21);
            if (space != std::string::npos)
                symbols[Key(segment, offset)] = line.substr(21, space - 21);
        }
        return;
    }
    if (line.compare(0, 12, "Line numbers") == 0 && line.size() >= 12) {
        size_t open = line.find('(');
        size_t close = line.rfind(')');
        if (open == std::string::npos)
            currentFile.clear();
        else
            currentFile = line.substr(
                open + 1, close == std::string::npos || close < open ? std::string::npos : close - open - 1);
        return;
    }
    if (currentFile.empty() || line.size() != 80)
        return;
    // Each group is 20 characters wide: at v = 12 the line number is in columns 0 to 5, the
    // segment in 7 to 10 and the offset in 12 to 19.
    for (size_t v = 12; v <= 72; v += 20) {
        std::string number = line.substr(v - 12, 6);
        if (ParseHex(line.substr(v - 5, 4), segment) && ParseHex(line.substr(v, 8), offset))
            lines[Key(segment, offset)] = LineRecord{currentFile, std::atoi(number.c_str())};
    }
}

void CrashMapIndex::Annotate(std::string& report) const
{
    // Starting at 4 leaves room for the segment digits, so colon - 4 cannot wrap below zero.
    size_t colon = report.find(':', 4);
    while (colon != std::string::npos) {
        uint32_t segment = 0;
        uint32_t offset = 0;
        size_t next = colon + 1;
        if (colon + 9 <= report.size() && ParseHex(report.substr(colon - 4, 4), segment) &&
            ParseHex(report.substr(colon + 1, 8), offset)) {
            const Key key(segment, offset);
            if (const auto* symbol = Covering(symbols, key)) {
                char plain[4096];
                std::string text = UnDecorateSymbolName(symbol->second.c_str(), plain, sizeof plain, 0x388) != 0
                                       ? std::string(plain)
                                       : symbol->second;
                char number[64];
                if (offset != symbol->first.second) {
                    std::snprintf(number, sizeof number, "+0x%X", offset - symbol->first.second);
                    text += number;
                }
                if (const auto* line = Covering(lines, key)) {
                    std::snprintf(number, sizeof number, " line %d +0x%X", line->second.line,
                                  offset - line->first.second);
                    text += "\r\n    " + line->second.file + number;
                }
                // The 13 characters are 4 + 1 + 8: 0001:00000015 with a symbol foo at offset 0x10
                // becomes foo+0x5.
                report.replace(colon - 4, 13, text);
                // Go on after the inserted text: a name may itself hold a colon.
                next = colon - 4 + text.size();
            }
        }
        // A short name put at the very start of the report can end before position 4, so the lower
        // bound is applied again.
        colon = report.find(':', next < 4 ? 4 : next);
    }
}

}  // namespace Lumo
