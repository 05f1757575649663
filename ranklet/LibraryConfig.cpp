/*
 * Fills a LibraryConfig from INI bytes. Parse resets the object and runs the INI reader, whose
 * callback hands each pair back to ApplyKey; only afterwards is enabled worked out from the two
 * addresses. Unknown keys are ignored, and a repeated key overwrites the earlier value.
 */
#include "ranklet/LibraryConfig.h"

#include "ranklet/IniParser.h"

#include <cctype>
#include <limits>

namespace Lumo {

namespace {

bool SameKey(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && b[i] == '\0';
}

bool HasPrefix(const std::string& a, const char* prefix, size_t length)
{
    return a.size() >= length && SameKey(a.substr(0, length), prefix);
}

void OnConfigKey(const std::string& key, const std::string& value, void* user)
{
    static_cast<LibraryConfig*>(user)->ApplyKey(key, value);
}

}  // namespace

int32_t ParseDecimal(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Stopping at 2147483648, one above the largest int32, keeps the 64-bit sum from
        // overflowing and still lets -2147483648 come out exactly; a positive result is lowered by
        // one below.
        value = value * 10 + (text[i] - '0');
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1)
            value = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int32_t>::max())
        value = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

void LibraryConfig::ApplyKey(const std::string& key, const std::string& value)
{
    if (SameKey(key, "HScoreUrl")) {
        HScoreUrl = value.substr(0, 519);
    } else if (SameKey(key, "HScorePostUrl")) {
        HScorePostUrl = value.substr(0, 519);
    } else if (SameKey(key, "GName")) {
        GName = value.substr(0, 127);
    } else if (SameKey(key, "GameVer")) {
        GameVer = value.substr(0, 8);
    } else if (SameKey(key, "HScoreVer")) {
        HScoreVer = ParseDecimal(value);
    } else if (SameKey(key, "ReportKey")) {
        ReportKey = value;
    } else if (HasPrefix(key, "HScoreLvl", 9)) {
        // HScoreLvl3 fills slot 3 and a bare HScoreLvl slot 0. Numbers outside 0 to 9 share the
        // last slot, so HScoreLvl12 lands in slot 9.
        int32_t n = ParseDecimal(key.substr(9));
        if (n < 0 || n > 9)
            n = 9;
        HScoreLvl[size_t(n)] = value.substr(0, 127);
    }
}

// The reset also clears DMark, which no key of the file sets, so it has to be filled in after this
// call.
bool LibraryConfig::Parse(const uint8_t* text, size_t length)
{
    *this = LibraryConfig();
    ParseIniText(text, length, OnConfigKey, this);
    enabled = HasBothUrls();
    return enabled;
}

}  // namespace Lumo
