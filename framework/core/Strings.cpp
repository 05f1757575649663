/*
 * Folds case, converts between byte and wide text, trims, compares, searches, formats and decodes
 * entities. Case folding goes through LowerC and ignores the locale, while NarrowString and Trim
 * follow the current C locale. FormatString hands its arguments to FormatStringV, and both entity
 * decoders share one template over the character type.
 */
#include "core/Strings.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/files.h"
#include "platform/version.h"

namespace Lumo {

namespace {

// Unlike std::tolower, this accepts negative char values and returns bytes above 127 unchanged.
char LowerC(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Narrow conversion where the current locale is the plain C locale: there the
// system's run-time library passes characters 0..255 through as single bytes.
bool NarrowInCLocale(const std::wstring& text, std::string* out)
{
    out->clear();
    out->reserve(text.size());
    for (wchar_t c : text) {
        // One character above 255 fails the whole text. out then holds the part converted so far,
        // which NarrowString clears.
        if (static_cast<uint32_t>(c) > 0xFF)
            return false;
        out->push_back(static_cast<char>(static_cast<unsigned char>(c)));
    }
    return true;
}

bool IsCLocale()
{
    // A null locale argument only queries the current setting and changes nothing.
    const char* name = std::setlocale(LC_CTYPE, nullptr);
    return name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0;
}

// Replaces each "&name;" in one pass and never rescans its output, so "&amp;lt;" becomes "&lt;"
// and not "<". An '&' with no semicolon after it is copied as it is.
template <typename CharT>
std::basic_string<CharT> DecodeEntities(const std::basic_string<CharT>& text)
{
    struct Entity {
        const char* name;
        CharT value;
    };
    // nbsp becomes an ordinary space and cr a line feed.
    static const Entity kEntities[] = {
        {"lt", '<'}, {"amp", '&'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", ' '}, {"cr", '\n'},
    };
    std::basic_string<CharT> result;
    result.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        CharT c = text[i];
        // The semicolon may be at any distance, and everything up to it is taken as the name. In
        // "a & b; c" the name " b" is unknown, so the result is "a & c".
        size_t semicolon = (c == '&') ? text.find(static_cast<CharT>(';'), i + 1) : std::basic_string<CharT>::npos;
        if (semicolon == std::basic_string<CharT>::npos) {
            result.push_back(c);
            ++i;
            continue;
        }
        size_t nameLength = semicolon - i - 1;
        CharT decoded = '&';
        for (const Entity& entity : kEntities) {
            size_t len = std::strlen(entity.name);
            if (len != nameLength)
                continue;
            bool same = true;
            // Compared character by character because the names are narrow while the text may be
            // wide. The equal lengths keep the index before the semicolon.
            for (size_t k = 0; k < len && same; ++k)
                same = text[i + 1 + k] == static_cast<CharT>(entity.name[k]);
            if (same) {
                decoded = entity.value;
                break;
            }
        }
        result.push_back(decoded);
        i = semicolon + 1;
    }
    return result;
}

}  // namespace

std::string ToLowerCase(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
        c = LowerC(c);
    return result;
}

std::wstring WidenString(const std::string& text)
{
    std::wstring result;
    result.reserve(text.size());
    // Going through unsigned char prevents sign extension: byte 0xE9 becomes character 0xE9 and
    // not a negative or huge value.
    for (char c : text)
        result.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return result;
}

std::string NarrowString(const std::wstring& text)
{
    std::string result;
    if (IsCLocale()) {
        if (!NarrowInCLocale(text, &result))
            result.clear();
        return result;
    }
    // The first call only measures, without the terminator; the second converts into a buffer one
    // byte larger. Unlike the C locale branch, this stops at an embedded NUL.
    size_t needed = std::wcstombs(nullptr, text.c_str(), 0);
    if (needed == static_cast<size_t>(-1))
        return result;
    std::vector<char> buffer(needed + 1);
    if (std::wcstombs(buffer.data(), text.c_str(), buffer.size()) == static_cast<size_t>(-1))
        return result;
    result.assign(buffer.data(), needed);
    return result;
}

std::string StringCopy(const std::string& text) { return text; }

std::string NarrowStringCopy(const std::wstring& text) { return NarrowString(text); }

std::wstring WidenStringCopy(const std::string& text) { return WidenString(text); }

std::string Trim(const std::string& text)
{
    size_t start = 0;
    // std::isspace is undefined for negative values, hence the cast. A text of only blanks ends
    // with start equal to end and gives an empty string.
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    size_t end = text.size();
    while (end > start && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(start, end - start);
}

int CompareNoCase(const std::string& a, const std::string& b)
{
    const char* x = a.c_str();
    const char* y = b.c_str();
    for (;; ++x, ++y) {
        int cx = static_cast<unsigned char>(LowerC(*x));
        int cy = static_cast<unsigned char>(LowerC(*y));
        // The terminating NUL takes part in the comparison, so a prefix sorts first: "ab" against
        // "abc" gives 0 - 99 = -99. Equal texts end here on 0.
        if (cx != cy || cx == 0)
            return cx - cy;
    }
}

int32_t FindIgnoringCase(const std::string& text, const std::string& pattern)
{
    // An empty text gives -1 even for an empty pattern; in any other text an empty pattern matches
    // at 0.
    if (text.empty())
        return -1;
    if (pattern.size() > text.size())
        return -1;
    for (size_t start = 0; start + pattern.size() <= text.size(); ++start) {
        size_t k = 0;
        while (k < pattern.size() && LowerC(text[start + k]) == LowerC(pattern[k]))
            ++k;
        if (k == pattern.size())
            return static_cast<int32_t>(start);
    }
    return -1;
}

std::string GroupDigits(int32_t value)
{
    if (value < 0)
        return std::string();
    // Zero needs its own case, since the loop below would produce no digits.
    if (value == 0)
        return "0";
    std::string reversed;
    int digits = 0;
    while (value > 0) {
        // Digits are collected lowest first, and a comma is added only when another digit follows
        // a full group. 1234567 builds "765,432,1", which is reversed at the end; 123 gets no
        // comma.
        if (digits > 0 && digits % 3 == 0)
            reversed += ',';
        reversed += static_cast<char>('0' + value % 10);
        value /= 10;
        ++digits;
    }
    return std::string(reversed.rbegin(), reversed.rend());
}

std::string FormatStringV(const char* format, va_list args)
{
    char small[160];
    // vsnprintf uses up the list it is given, so each pass works on its own copy and args stays
    // usable for the second.
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(small, sizeof(small), format, copy);
    va_end(copy);
    if (length < 0)
        return std::string();
    // length leaves out the terminator, so 159 characters is the longest text that fits here.
    if (static_cast<size_t>(length) < sizeof(small))
        return std::string(small, static_cast<size_t>(length));
    // Too long for the stack buffer: the whole text when it fits the largest buffer,
    // otherwise the text cut at that buffer's size.
    size_t size = std::min(static_cast<size_t>(length) + 1, kFormatStringLimit);
    std::vector<char> big(size);
    va_copy(copy, args);
    int written = std::vsnprintf(big.data(), big.size(), format, copy);
    va_end(copy);
    if (written < 0)
        return std::string();
    // vsnprintf reports the uncut length, so the count is capped at the characters actually
    // stored.
    return std::string(big.data(), std::min(static_cast<size_t>(written), size - 1));
}

std::string FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = FormatStringV(format, args);
    va_end(args);
    return result;
}

std::string DecodeXmlEntities(const std::string& text) { return DecodeEntities(text); }

std::wstring DecodeXmlEntitiesW(const std::wstring& text) { return DecodeEntities(text); }

}  // namespace Lumo
