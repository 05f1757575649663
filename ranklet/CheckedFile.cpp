#include "ranklet/CheckedFile.h"

#include "ranklet/RotXorHash.h"

#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace Lumo {

namespace {

void Put32At(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t Get32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A new file under a name nobody else chose: created exclusively, so a link or a file
// planted under that name makes the attempt fail instead of being written through.
// Null when no name could be had.
std::FILE* CreateTemporaryBeside(const std::string& path, std::string& temporary)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static constexpr int kAttempts = 100;
    std::random_device random;
    std::uniform_int_distribution<size_t> pick(0, sizeof(kLetters) - 2);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        temporary = path + ".tmp";
        while (temporary.size() < path.size() + kTemporarySuffixSize)
            temporary += kLetters[pick(random)];
        errno = 0;
        if (std::FILE* file = PlatformOpenFile(temporary.c_str(), "wbx"))
            return file;
        if (errno != EEXIST)
            return nullptr;
    }
    return nullptr;
}

}  // namespace

std::vector<uint8_t> SealCheckedBytes(const std::vector<uint8_t>& body, const char* magic, int32_t version)
{
    std::vector<uint8_t> file(kCheckedHeaderSize + body.size());
    if (!body.empty())
        std::memcpy(file.data() + kCheckedHeaderSize, body.data(), body.size());
    std::memcpy(file.data(), magic, 4);
    Put32At(file.data() + 4, static_cast<uint32_t>(version));
    Put32At(file.data() + 8, RotXorHash(file.data() + kCheckedHeaderSize, body.size()));
    Put32At(file.data() + 12, static_cast<uint32_t>(file.size()));
    return file;
}

bool CheckCheckedBytes(const uint8_t* file, size_t size, const char* magic, int32_t version)
{
    if (file == nullptr || size < kCheckedHeaderSize)
        return false;
    return Get32(file + 12) == size && std::memcmp(file, magic, 4) == 0 &&
           Get32(file + 4) == static_cast<uint32_t>(version) &&
           Get32(file + 8) == RotXorHash(file + kCheckedHeaderSize, size - kCheckedHeaderSize);
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    // The library's own files are small; anything of gigabytes is not one of them.
    return PlatformReadFileBytes(path.c_str(), bytes, size_t(1) << 30);
}

bool ReplaceFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::string temporary;
    std::FILE* file = CreateTemporaryBeside(path, temporary);
    if (file == nullptr)
        return false;
    bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // On the disk before the rename: after a crash the name holds the old file or the
    // whole new one, never an empty one.
    written = PlatformFlushFile(file) && written;
    written = std::fclose(file) == 0 && written;
    if (written && PlatformRenameFile(temporary.c_str(), path.c_str()))
        return true;
    DeleteFileA(temporary.c_str());
    return false;
}

std::string GameFileName(const char* profileName)
{
    if (profileName == nullptr || profileName[0] == '\0')
        return "Ranklet_null.sav";
    static constexpr size_t kSuffix = 4;  // ".sav"
    static constexpr size_t kMaxName = kMaxFileNameSize - kTemporarySuffixSize - kSuffix;
    std::string name = "Ranklet_";
    for (const char* p = profileName; *p != '\0' && name.size() < kMaxName; ++p) {
        const char c = *p;
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        name += keep ? c : '_';
    }
    name += ".sav";
    return name;
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

}  // namespace Lumo
