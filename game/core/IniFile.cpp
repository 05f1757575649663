#include "game/core/IniFile.h"

#include "game/core/GameFiles.h"

#include <climits>
#include <cstdlib>

namespace Lumo {

namespace {

// The one cached file. Only the loading thread reads it while it runs, and the main
// thread after it has ended, so it needs no lock.
FileBuffer gIniCache;

constexpr size_t kNotFound = static_cast<size_t>(-1);

bool IsBlank(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A name in the text matches when it has the name's length and each of its non-blank
// characters equals the name's character at the same place.
bool NameMatches(const uint8_t* text, size_t length, const std::string& name)
{
    if (length != name.size())
        return false;
    for (size_t i = 0; i < length; ++i)
        if (!IsBlank(text[i]) && text[i] != static_cast<uint8_t>(name[i]))
            return false;
    return true;
}

// The offset just after the matching section's ']', or kNotFound.
size_t FindSection(const uint8_t* text, size_t size, const std::string& section)
{
    bool open = false;
    size_t start = 0;
    for (size_t i = 0; i < size; ++i) {
        if (text[i] == '[') {
            open = true;
            start = i + 1;
        } else if (text[i] == ']' && open) {
            if (NameMatches(text + start, i - start, section))
                return i + 1;
            open = false;
        }
    }
    return kNotFound;
}

// The offset just after the key's '=', or kNotFound when the section holds no such key.
size_t FindKey(const uint8_t* text, size_t size, size_t from, const std::string& key)
{
    bool inToken = false;
    size_t start = 0;
    for (size_t i = from; i < size; ++i) {
        const uint8_t c = text[i];
        if (c == '[')
            return kNotFound;
        if (c == '\n') {
            inToken = false;
        } else if (c == '=') {
            if (inToken && NameMatches(text + start, i - start, key))
                return i + 1;
            if (!inToken && key.empty())
                return i + 1;
            inToken = false;
        } else if (!inToken && !IsBlank(c)) {
            inToken = true;
            start = i;
        }
    }
    return kNotFound;
}

}  // namespace

bool IniFindValue(const uint8_t* text, size_t size, const std::string& section, const std::string& key,
                  std::string& value, int n)
{
    value.clear();
    const size_t sectionEnd = FindSection(text, size, section);
    if (sectionEnd == kNotFound)
        return false;
    size_t at = FindKey(text, size, sectionEnd, key);
    if (at == kNotFound)
        return false;
    while (at < size && IsBlank(text[at]))
        ++at;
    size_t end = at;
    while (end < size && text[end] != '\r' && text[end] != '\n')
        ++end;
    if (n < 0 || end - at > static_cast<size_t>(n))
        return false;
    value.assign(reinterpret_cast<const char*>(text + at), end - at);
    return true;
}

bool IniHasSection(const uint8_t* text, size_t size, const std::string& section)
{
    return FindSection(text, size, section) != kNotFound;
}

size_t IniCountSections(const uint8_t* text, size_t size)
{
    // The brackets FindSection compares with a name, each counted once.
    size_t count = 0;
    bool open = false;
    for (size_t i = 0; i < size; ++i) {
        if (text[i] == '[') {
            open = true;
        } else if (text[i] == ']' && open) {
            ++count;
            open = false;
        }
    }
    return count;
}

bool IniGetString(const std::string& file, const std::string& section, const std::string& key, std::string& out, int n)
{
    out.clear();
    if (gIniCache.name != file || gIniCache.data.empty()) {
        FreeFileBuffer(gIniCache);
        gIniCache.name = file;
        if (!ReadWholeFile(gIniCache, false))
            return false;
    }
    return IniFindValue(gIniCache.data.data(), gIniCache.data.size(), section, key, out, n);
}

int IniParseInt(const std::string& value)
{
    size_t i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-'))
        negative = value[i++] == '-';
    long long number = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        number = number * 10 + (value[i] - '0');
        // Beyond the int range the number stays at its bound instead of wrapping.
        if (number > static_cast<long long>(INT_MAX) + 1)
            number = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        return static_cast<int>(-number);
    return number > INT_MAX ? INT_MAX : static_cast<int>(number);
}

bool IniGetInt(const std::string& file, const std::string& section, const std::string& key, int& out)
{
    std::string value;
    if (!IniGetString(file, section, key, value, 10))
        return false;
    out = IniParseInt(value);
    return true;
}

bool IniGetFloat(const std::string& file, const std::string& section, const std::string& key, float& out)
{
    std::string value;
    if (!IniGetString(file, section, key, value, 10))
        return false;
    out = std::strtof(value.c_str(), nullptr);
    return true;
}

void IniFreeCache()
{
    FreeFileBuffer(gIniCache);
    gIniCache.name.clear();
}

void IniResetCache() { IniFreeCache(); }

}  // namespace Lumo
