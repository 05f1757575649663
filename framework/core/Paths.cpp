/*
 * Builds, splits and resolves path text, and creates, deletes and dates files and folders through
 * the Win32 file calls. The text helpers accept both slash kinds and never touch the disk. One
 * process-wide string holds the data folder: SetDataFolder writes it and GetDataFolder copies it
 * out, with no lock around either.
 */
#include "core/Paths.h"
#include "core/SystemVersion.h"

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

// A function-local static is built on first use, so code that runs during static initialisation
// can already call this.
std::string& DataFolder()
{
    static std::string folder;
    return folder;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

void SetDataFolder(const std::string& path)
{
    if (!IsWindowsAboveVersion5())
        return;
    // A missing trailing separator is added here so that callers can append a file name directly.
    // An empty path stays empty and does not turn into the root.
    std::string folder = path;
    if (!folder.empty() && !IsSeparator(folder.back()))
        folder += '\\';
    DataFolder() = folder;
}

std::string GetDataFolder() { return DataFolder(); }

// Walks the leading components of relativePath, moving them onto base, and stops at the first
// ordinary name; later ".." parts stay in the text. With base "C:\game\data" and "..\img\a.png",
// ".." cuts base to "\game\", "img" is appended and ends the loop, and the result is
// "C:\game\img\a.png".
std::string ResolveRelativePath(const std::string& relativePath, const std::string& baseFolder)
{
    if (relativePath.size() >= 2 && relativePath[1] == ':')
        return relativePath;
    // Already absolute on this system: there is nothing to resolve it against.
    if (!relativePath.empty() && relativePath[0] == '/')
        return relativePath;

    char separator;
    if (relativePath.find('\\') != std::string::npos)
        separator = '\\';
    else if (baseFolder.find('\\') != std::string::npos)
        separator = '\\';
    else
        separator = '/';

    // The drive is set aside so that climbing with ".." cannot consume it; it is put back in front
    // of the result.
    std::string drive;
    std::string base = baseFolder;
    if (base.size() >= 2 && base[1] == ':') {
        drive = base.substr(0, 2);
        base.erase(0, 2);
    }
    if (!base.empty() && !IsSeparator(base.back()))
        base += separator;

    std::string rest = relativePath;
    while (!base.empty()) {
        size_t cut = rest.find_first_of("\\/");
        // The last component has no separator after it and is appended unchanged, even when it is
        // "..".
        if (cut == std::string::npos)
            break;
        std::string component = rest.substr(0, cut);
        rest.erase(0, cut + 1);
        if (component == "..") {
            // base ends in a separator here; find the one before it.
            size_t finalSep = base.size() - 1;
            // Above the root there is nothing: climbing past it stays at the root.
            if (finalSep == 0)
                continue;
            size_t previous = finalSep == 0 ? std::string::npos : base.find_last_of("\\/", finalSep - 1);
            size_t lastStart = previous == std::string::npos ? 0 : previous + 1;
            std::string last = base.substr(lastStart, finalSep - lastStart);
            // A base that already ends in ".." cannot be shortened, so another one is added: "../"
            // climbed once more becomes "../../".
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

    // Both inputs may mix slash kinds, so the joined text is rewritten to the one separator chosen
    // above.
    std::string result = drive + base + rest;
    for (char& c : result) {
        if (separator == '/' && c == '\\')
            c = '/';
        else if (separator == '\\' && c == '/')
            c = '\\';
    }
    return result;
}

// Deletes depth first, because RemoveDirectoryA only removes an empty folder. A failure is
// remembered but the walk goes on, so as much as possible is removed even when the result is
// false.
bool DeleteDirectoryTree(const std::string& folder)
{
    // Empty and one-character paths are refused, which rules out a lone slash and ".".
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
        // In a do-while loop, continue still evaluates the condition, so the search moves on to
        // the next entry.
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
    // The search handle has to be closed first, since an open one can keep the folder in use.
    FindClose(search);
    if (!RemoveDirectoryA(folder.c_str()))
        ok = false;
    return ok;
}

void MakeDirectoryPath(const std::string& path)
{
    // CreateDirectoryA makes one level only, so parents come first: "a\b\c" creates "a", then
    // "a\b", and the call after the loop creates the full path. Levels that already exist simply
    // fail.
    for (size_t i = 0; i < path.size(); ++i) {
        if (IsSeparator(path[i]))
            CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
    }
    CreateDirectoryA(path.c_str(), nullptr);
}

int64_t FileModifiedTime(const std::string& path)
{
    WIN32_FIND_DATAA entry{};
    HANDLE search = FindFirstFileA(path.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    FindClose(search);
    // 100-nanosecond units since 1601 to seconds since 1970.
    uint64_t ticks =
        (static_cast<uint64_t>(entry.ftLastWriteTime.dwHighDateTime) << 32) | entry.ftLastWriteTime.dwLowDateTime;
    // The cast to signed comes before the subtraction so that times before 1970 turn out negative
    // instead of wrapping.
    return (static_cast<int64_t>(ticks) - 116444736000000000LL) / 10000000LL;
}

std::string GetFileBaseName(const std::string& path)
{
    size_t sep = path.find_last_of("\\/");
    size_t start = sep == std::string::npos ? 0 : sep + 1;
    // A dot counts only after the last separator: "a.b\file" gives "file", while "x\pack.tar.gz"
    // loses only its last extension and gives "pack.tar".
    size_t dot = path.rfind('.');
    size_t end = path.size();
    if (dot != std::string::npos && (sep == std::string::npos || dot > sep))
        end = dot;
    if (end < start)
        end = start;
    return path.substr(start, end - start);
}

// The separator itself is dropped, so "\x" gives an empty string, just as a bare file name does.
std::string DirectoryOfPath(const std::string& path)
{
    size_t sep = path.find_last_of("\\/");
    if (sep == std::string::npos)
        return std::string();
    return path.substr(0, sep);
}

// Removes one separator at most.
std::string StripTrailingSlash(const std::string& path)
{
    if (!path.empty() && IsSeparator(path.back()))
        return path.substr(0, path.size() - 1);
    return path;
}

std::string EnsureTrailingSlash(const std::string& path)
{
    if (path.empty() || IsSeparator(path.back()))
        return path;
    return path + '\\';
}

}  // namespace Lumo
