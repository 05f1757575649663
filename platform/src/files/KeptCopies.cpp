/*
 * Saves the bytes of a damaged file next to it under a free ".bad" name and reports where the copy
 * lies; it also recovers the target's name from that of a temporary file. An empty string means
 * failure or no match.
 */
#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

// Far more copies than any player keeps; the search ends somewhere.
constexpr int kMaxKeptCopies = 10000;

// Where the open file really lies, whatever the name went through on its way there.
std::string HostPathOf(FILE* file, const std::string& name)
{
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fileno(file));
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    // readlink writes no terminator, so the length bounds the string. Without a result, the
    // resolved name made absolute serves.
    if (length > 0)
        return std::string(target, static_cast<size_t>(length));
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(PlatformResolvePath(name.c_str()), error);
    return error ? name : absolute.string();
}

bool IsAsciiLetterOrDigit(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

std::string PlatformKeepDamagedCopy(const char* path, const void* bytes, size_t size)
{
    if (path == nullptr || path[0] == '\0' || (bytes == nullptr && size > 0))
        return {};
    for (int number = 0; number < kMaxKeptCopies; ++number) {
        // The first copy has the plain name; later ones are numbered from 1.
        const std::string name = std::string(path) + ".bad" + (number == 0 ? std::string() : std::to_string(number));
        // Cleared so that EEXIST below can only come from this open.
        errno = 0;
        // "x" tests and claims the name in one step: with "a.bad" taken, "a.bad1" is next.
        FILE* file = PlatformOpenFile(name.c_str(), "wbx");
        if (file == nullptr) {
            if (errno == EEXIST)
                continue;
            return {};
        }
        const std::string where = HostPathOf(file, name);
        bool written = size == 0 || std::fwrite(bytes, 1, size, file) == size;
        // Flush and close stand first so that both run even after a failed write.
        written = PlatformFlushFile(file) && written;
        written = std::fclose(file) == 0 && written;
        if (written)
            return where;
        std::remove(where.c_str());
        return {};
    }
    return {};
}

std::string PlatformTemporaryTarget(const std::string& name)
{
    static constexpr const char* kMark = ".tmp";
    static constexpr size_t kMarkSize = 4;
    static constexpr size_t kLetters = 6;
    // Something must precede the mark. "a.dat.tmpAb12Cd" has 15 characters, so the mark is at 5
    // and "a.dat" comes back.
    if (name.size() <= kMarkSize + kLetters)
        return std::string();
    const size_t mark = name.size() - kLetters - kMarkSize;
    if (name.compare(mark, kMarkSize, kMark) != 0)
        return std::string();
    for (size_t i = mark + kMarkSize; i < name.size(); ++i)
        if (!IsAsciiLetterOrDigit(name[i]))
            return std::string();
    return name.substr(0, mark);
}
