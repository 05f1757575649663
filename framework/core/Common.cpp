/*
 * General helpers for converting, searching and formatting strings, parsing numbers, handling
 * paths and folders, and asking Windows for its version. Nearly all depend on their arguments
 * alone. What persists between calls is the data folder and the cached version answers, and the
 * two are linked: SetDataFolder stores a path only when the version test passes. Path functions
 * accept both slash kinds as separators, and failures are reported through return values such as
 * false, -1, 0 or an empty string.
 */
#include "core/Common.h"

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

// A function-local static is built on first use, so the folder can be used even during another
// file's static initialisation.
std::string& DataFolder() {
    static std::string folder;
    return folder;
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// Handles ASCII letters alone, whatever the locale; bytes above 127 pass through unchanged.
char LowerC(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Narrow conversion where the current locale is the plain C locale: there the
// system's run-time library passes characters 0..255 through as single bytes.
bool NarrowInCLocale(const std::wstring& text, std::string* out) {
    out->clear();
    out->reserve(text.size());
    for (wchar_t c : text) {
        // One character above 255 fails the whole conversion. The output then holds the part
        // before it, which NarrowString discards.
        if (static_cast<uint32_t>(c) > 0xFF)
            return false;
        out->push_back(static_cast<char>(static_cast<unsigned char>(c)));
    }
    return true;
}

// A null locale argument queries the current setting without changing it.
bool IsCLocale() {
    const char* name = std::setlocale(LC_CTYPE, nullptr);
    return name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0;
}

// Makes a single pass and does not rescan what it has decoded, so &amp;lt; becomes &lt; and not a
// less-than sign. An ampersand with no semicolon after it is copied as it stands.
template <typename CharT>
std::basic_string<CharT> DecodeEntities(const std::basic_string<CharT>& text) {
    struct Entity {
        const char* name;
        CharT value;
    };
    static const Entity kEntities[] = {
        {"lt", '<'}, {"amp", '&'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", ' '}, {"cr", '\n'},
    };
    std::basic_string<CharT> result;
    result.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        CharT c = text[i];
        size_t semicolon = (c == '&') ? text.find(static_cast<CharT>(';'), i + 1) : std::basic_string<CharT>::npos;
        if (semicolon == std::basic_string<CharT>::npos) {
            result.push_back(c);
            ++i;
            continue;
        }
        size_t nameLength = semicolon - i - 1;
        // Kept when no name in the table matches: the whole run up to the semicolon is then
        // replaced by one ampersand.
        CharT decoded = '&';
        for (const Entity& entity : kEntities) {
            size_t len = std::strlen(entity.name);
            if (len != nameLength)
                continue;
            bool same = true;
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

namespace {

// Asks the system for its version, first with the extended record, then with the
// basic one.
bool QueryVersion(OSVERSIONINFOA* info) {
    OSVERSIONINFOEXA extended{};
    // The size field tells the system which of the two record layouts it was given, so it must be
    // set before the call.
    extended.dwOSVersionInfoSize = sizeof(extended);
    if (GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&extended))) {
        info->dwMajorVersion = extended.dwMajorVersion;
        info->dwMinorVersion = extended.dwMinorVersion;
        info->dwBuildNumber = extended.dwBuildNumber;
        info->dwPlatformId = extended.dwPlatformId;
        return true;
    }
    OSVERSIONINFOA basic{};
    basic.dwOSVersionInfoSize = sizeof(basic);
    if (GetVersionExA(&basic)) {
        *info = basic;
        return true;
    }
    return false;
}

struct CachedAnswer {
    bool known = false;
    bool answer = false;
};

// Each caller owns a static cache, so the system is queried once per question. A failed query
// answers false but is not cached, and the next call tries again.
template <typename Test>
bool AskCached(CachedAnswer& cache, Test test) {
    if (cache.known)
        return cache.answer;
    OSVERSIONINFOA info{};
    if (!QueryVersion(&info))
        return false;
    cache.answer = test(info);
    cache.known = true;
    return cache.answer;
}

}  // namespace

bool IsWindows9x() {
    static CachedAnswer cache;
    return AskCached(cache, [](const OSVERSIONINFOA& info) { return info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS; });
}

bool IsWindowsAboveVersion5() {
    static CachedAnswer cache;
    return AskCached(cache, [](const OSVERSIONINFOA& info) { return info.dwMajorVersion > 5; });
}

void SetDataFolder(const std::string& path) {
    // With major version 5 or lower, or when the version cannot be read, the call has no effect
    // and GetDataFolder keeps returning the earlier value.
    if (!IsWindowsAboveVersion5())
        return;
    std::string folder = path;
    // An empty path stays empty; a lone backslash would mean the root of the current drive.
    if (!folder.empty() && !IsSeparator(folder.back()))
        folder += '\\';
    DataFolder() = folder;
}

std::string GetDataFolder() {
    return DataFolder();
}

std::string ToLowerCase(const std::string& text) {
    std::string result = text;
    for (char& c : result)
        c = LowerC(c);
    return result;
}

// Each byte becomes the wide character of the same number, with no code page involved. Going
// through unsigned char keeps bytes from 128 up from being sign-extended.
std::wstring WidenString(const std::string& text) {
    std::wstring result;
    result.reserve(text.size());
    for (char c : text)
        result.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return result;
}

// All or nothing: if one character cannot be represented in the current locale, the result is an
// empty string.
std::string NarrowString(const std::wstring& text) {
    std::string result;
    if (IsCLocale()) {
        if (!NarrowInCLocale(text, &result))
            result.clear();
        return result;
    }
    // With a null destination this call just measures. The count leaves out the terminator, hence
    // the extra byte in the buffer below.
    size_t needed = std::wcstombs(nullptr, text.c_str(), 0);
    if (needed == static_cast<size_t>(-1))
        return result;
    std::vector<char> buffer(needed + 1);
    if (std::wcstombs(buffer.data(), text.c_str(), buffer.size()) == static_cast<size_t>(-1))
        return result;
    result.assign(buffer.data(), needed);
    return result;
}

std::string StringCopy(const std::string& text) {
    return text;
}

std::string NarrowStringCopy(const std::wstring& text) {
    return NarrowString(text);
}

std::wstring WidenStringCopy(const std::string& text) {
    return WidenString(text);
}

std::string Trim(const std::string& text) {
    size_t start = 0;
    // The cast matters because isspace is undefined for negative char values.
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    size_t end = text.size();
    // Stopping at start makes an all-blank text come out empty.
    while (end > start && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(start, end - start);
}

// Gives the index of the first match, or -1. An empty pattern matches at 0, except in an empty
// text, which gives -1.
int32_t FindIgnoringCase(const std::string& text, const std::string& pattern) {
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

// Digits are produced from the lowest up, with a comma before every further group of three, and
// then reversed: 1234567 is built as 765,432,1 and returned as 1,234,567. A negative value gives
// an empty string.
std::string GroupDigits(int32_t value) {
    if (value < 0)
        return std::string();
    if (value == 0)
        return "0";
    std::string reversed;
    int digits = 0;
    while (value > 0) {
        if (digits > 0 && digits % 3 == 0)
            reversed += ',';
        reversed += static_cast<char>('0' + value % 10);
        value /= 10;
        ++digits;
    }
    return std::string(reversed.rbegin(), reversed.rend());
}

std::string FormatStringV(const char* format, va_list args) {
    char small[160];
    // A va_list cannot be walked twice, so each formatting pass gets its own copy and args stays
    // usable for the second.
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(small, sizeof(small), format, copy);
    va_end(copy);
    if (length < 0)
        return std::string();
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
    // The returned length is that of the full text, which can exceed the buffer when the limit
    // applied; the last byte of the buffer holds the terminator.
    return std::string(big.data(), std::min(static_cast<size_t>(written), size - 1));
}

std::string FormatString(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string result = FormatStringV(format, args);
    va_end(args);
    return result;
}

std::string DecodeXmlEntities(const std::string& text) {
    return DecodeEntities(text);
}

std::wstring DecodeXmlEntitiesW(const std::wstring& text) {
    return DecodeEntities(text);
}

// Every character must belong to the number: a blank, a plus sign or a stray letter makes it
// return false with *value left at 0.
bool ParseInt(const std::string& text, int32_t* value) {
    *value = 0;
    if (text.empty())
        return false;
    size_t i = 0;
    bool negative = false;
    if (text[0] == '-') {
        negative = true;
        i = 1;
    }
    // Unsigned so that an overlong number wraps instead of overflowing.
    uint32_t result = 0;
    uint32_t base = 10;
    for (; i < text.size(); ++i) {
        char c = text[i];
        // An x switches to hexadecimal only at index 1 with nothing but zero gathered so far. In
        // 0x1F the digits then give 1, and 1 * 16 + 15 = 31.
        if ((c == 'x' || c == 'X') && i == 1 && result == 0) {
            base = 16;
            continue;
        }
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        else
            return false;
        result = result * base + digit;
    }
    // Negating in unsigned arithmetic also covers -2147483648, whose magnitude does not fit in an
    // int32_t.
    if (negative)
        result = 0u - result;
    *value = static_cast<int32_t>(result);
    return true;
}

// Takes plain decimals with a point, whatever the locale. Exponents, a plus sign and a second
// point are rejected, leaving *value at 0.
bool ParseDouble(const std::string& text, double* value) {
    *value = 0;
    if (text.empty())
        return false;
    size_t i = 0;
    bool negative = false;
    if (text[0] == '-') {
        negative = true;
        i = 1;
    }
    double result = 0;
    bool fraction = false;
    double factor = 0.1;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c == '.' && !fraction) {
            fraction = true;
            continue;
        }
        if (c < '0' || c > '9')
            return false;
        int digit = c - '0';
        if (fraction) {
            // Each further decimal counts a tenth of the one before: 2.75 builds up as 2, then 7 *
            // 0.1, then 5 * 0.01.
            result += digit * factor;
            factor /= 10;
        } else {
            result = result * 10 + digit;
        }
    }
    *value = negative ? -result : result;
    return true;
}

// Leading components of the relative path are applied to the base one at a time: ".." drops its
// last folder, "." is skipped, and the first ordinary name is appended and ends the walk. With
// base C:\a\b and path ..\c\d.txt, the base shrinks to \a\, grows to \a\c\, and the result is
// C:\a\c\d.txt. A ".." after the first ordinary name is not collapsed.
std::string ResolveRelativePath(const std::string& relativePath, const std::string& baseFolder) {
    if (relativePath.size() >= 2 && relativePath[1] == ':')
        return relativePath;
    // Already absolute on this system: there is nothing to resolve it against.
    if (!relativePath.empty() && relativePath[0] == '/')
        return relativePath;

    char separator;
    // A backslash in either path selects backslashes for the whole result; the loop at the end
    // converts the rest to match.
    if (relativePath.find('\\') != std::string::npos)
        separator = '\\';
    else if (baseFolder.find('\\') != std::string::npos)
        separator = '\\';
    else
        separator = '/';

    std::string drive;
    std::string base = baseFolder;
    // The drive is set aside so that ".." cannot remove it as if it were a folder.
    if (base.size() >= 2 && base[1] == ':') {
        drive = base.substr(0, 2);
        base.erase(0, 2);
    }
    if (!base.empty() && !IsSeparator(base.back()))
        base += separator;

    std::string rest = relativePath;
    // Once the base has been used up, whatever is left of the relative path, further ".."
    // included, is kept as it is.
    while (!base.empty()) {
        size_t cut = rest.find_first_of("\\/");
        if (cut == std::string::npos)
            break;
        std::string component = rest.substr(0, cut);
        rest.erase(0, cut + 1);
        if (component == "..") {
            // base ends in a separator here; find the one before it.
            size_t finalSep = base.size() - 1;
            size_t previous = finalSep == 0 ? std::string::npos : base.find_last_of("\\/", finalSep - 1);
            size_t lastStart = previous == std::string::npos ? 0 : previous + 1;
            std::string last = base.substr(lastStart, finalSep - lastStart);
            if (last == "..") {
                base += "..";
                base += separator;
            } else {
                base.erase(lastStart);
            }
        } else if (component == ".") {
            // nothing
        } else if (component.empty()) {
            base += separator;
            break;
        } else {
            base += component;
            base += separator;
            break;
        }
    }

    std::string result = drive + base + rest;
    for (char& c : result) {
        if (separator == '/' && c == '\\')
            c = '/';
        else if (separator == '\\' && c == '/')
            c = '\\';
    }
    return result;
}

// Deletes depth first, because Windows removes only empty folders. A failure does not stop the
// loop: as much as possible is deleted and false is returned at the end. Paths shorter than two
// characters are refused, which covers an empty path and a lone slash.
bool DeleteDirectoryTree(const std::string& folder) {
    if (folder.size() < 2)
        return false;
    std::string prefix = folder;
    if (!IsSeparator(prefix.back()))
        prefix += '\\';
    WIN32_FIND_DATAA entry{};
    HANDLE search = FindFirstFileA((prefix + "*.*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    bool ok = true;
    do {
        std::string name = entry.cFileName;
        // These entries name the folder itself and its parent, so following them would recurse
        // without end or climb out of the tree. In a do-while loop, continue still evaluates the
        // condition and so moves to the next entry.
        if (name == "." || name == "..")
            continue;
        std::string path = prefix + name;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
            (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            // A link to a folder elsewhere: remove the link, never what it points at.
            if (!RemoveDirectoryA(path.c_str()))
                ok = false;
        } else if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (!DeleteDirectoryTree(path))
                ok = false;
        } else if (!DeleteFileA(path.c_str())) {
            ok = false;
        }
    } while (FindNextFileA(search, &entry));
    // The search must be closed first, since its open handle would keep the folder from being
    // removed.
    FindClose(search);
    if (!RemoveDirectoryA(folder.c_str()))
        ok = false;
    return ok;
}

// Creates the ancestors from the left: for a\b\c it asks for a, a\b and then the full path.
// Results are ignored, so existing folders do no harm, but a caller who needs the folder must
// check for it.
void MakeDirectoryPath(const std::string& path) {
    for (size_t i = 0; i < path.size(); ++i) {
        if (IsSeparator(path[i]))
            CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
    }
    CreateDirectoryA(path.c_str(), nullptr);
}

int64_t FileModifiedTime(const std::string& path) {
    WIN32_FIND_DATAA entry{};
    // Looking up the directory entry gives the time without opening the file. A path that is not
    // found returns 0.
    HANDLE search = FindFirstFileA(path.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    FindClose(search);
    // 100-nanosecond units since 1601 to seconds since 1970.
    uint64_t ticks = (static_cast<uint64_t>(entry.ftLastWriteTime.dwHighDateTime) << 32) |
                     entry.ftLastWriteTime.dwLowDateTime;
    return (static_cast<int64_t>(ticks) - 116444736000000000LL) / 10000000LL;
}

std::string GetFileBaseName(const std::string& path) {
    size_t sep = path.find_last_of("\\/");
    size_t start = sep == std::string::npos ? 0 : sep + 1;
    size_t dot = path.rfind('.');
    size_t end = path.size();
    // A dot counts only after the last separator, so dir.v2\name gives name. Just the final
    // extension is cut: b.tar.gz gives b.tar.
    if (dot != std::string::npos && (sep == std::string::npos || dot > sep))
        end = dot;
    if (end < start)
        end = start;
    return path.substr(start, end - start);
}

// The separator itself is left out, so C:\x gives C: and a bare file name gives an empty string.
std::string DirectoryOfPath(const std::string& path) {
    size_t sep = path.find_last_of("\\/");
    if (sep == std::string::npos)
        return std::string();
    return path.substr(0, sep);
}

// Removes at most one separator; a path that is just a separator becomes empty.
std::string StripTrailingSlash(const std::string& path) {
    if (!path.empty() && IsSeparator(path.back()))
        return path.substr(0, path.size() - 1);
    return path;
}

std::string EnsureTrailingSlash(const std::string& path) {
    // An empty path is left alone, so a file name appended to it stays relative instead of
    // pointing at the drive's root.
    if (path.empty() || IsSeparator(path.back()))
        return path;
    return path + '\\';
}

}  // namespace Lumo
