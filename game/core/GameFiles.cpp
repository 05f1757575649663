#include "game/core/GameFiles.h"

#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace Lumo {

namespace {

// Anything bigger is not one of the game's files; the callers count sizes in int.
constexpr size_t kMaxWholeFileSize = size_t(1) << 30;

// A new file under a name nobody else chose, beside `path`: created exclusively, so a
// file or a link planted under that name makes the attempt fail instead of being
// written through.
FILE* CreateTemporaryBeside(const std::string& path, std::string& temporary)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static constexpr int kAttempts = 50;
    std::random_device random;
    std::uniform_int_distribution<size_t> pick(0, sizeof(kLetters) - 2);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        temporary = path + ".tmp";
        for (int i = 0; i < 6; ++i)
            temporary += kLetters[pick(random)];
        errno = 0;
        if (FILE* file = PlatformOpenFile(temporary.c_str(), "wbx"))
            return file;
        if (errno != EEXIST)
            return nullptr;
    }
    return nullptr;
}

bool WriteAll(FILE* file, const uint8_t* data, size_t size)
{
    return size == 0 || std::fwrite(data, 1, size, file) == size;
}

}  // namespace

bool ReadWholeFile(FileBuffer& buffer, bool check)
{
    if (!PlatformReadFileBytes(buffer.name.c_str(), buffer.data, kMaxWholeFileSize) || buffer.data.empty())
        return false;
    if (check && (buffer.data.size() < sizeof kContainerMagic ||
                  std::memcmp(buffer.data.data(), kContainerMagic, sizeof kContainerMagic) != 0)) {
        FreeFileBuffer(buffer);
        return false;
    }
    return true;
}

bool WriteWholeFile(const FileBuffer& buffer, WholeFileWrite mode)
{
    if (buffer.name.empty())
        return false;
    // In place keeps what the file holds beyond the new data, so the old bytes are
    // needed first; a file that does not exist cannot be updated in place.
    std::vector<uint8_t> tail;
    if (mode == WholeFileWrite::InPlace) {
        if (!PlatformReadFileBytes(buffer.name.c_str(), tail, kMaxWholeFileSize))
            return false;
        tail.erase(tail.begin(), tail.begin() + std::min(tail.size(), buffer.data.size()));
    }

    std::string temporary;
    FILE* file = CreateTemporaryBeside(buffer.name, temporary);
    if (file == nullptr)
        return false;
    bool written = true;
    if (mode == WholeFileWrite::WithMagic)
        written = WriteAll(file, reinterpret_cast<const uint8_t*>(kContainerMagic), sizeof kContainerMagic);
    written = written && WriteAll(file, buffer.data.data(), buffer.data.size());
    written = written && WriteAll(file, tail.data(), tail.size());
    // On the disk before the rename: after a crash the name holds the old file or the
    // whole new one, never a part of it.
    written = PlatformFlushFile(file) && written;
    written = std::fclose(file) == 0 && written;
    if (written && PlatformRenameFile(temporary.c_str(), buffer.name.c_str()))
        return true;
    DeleteFileA(temporary.c_str());
    return false;
}

void FreeFileBuffer(FileBuffer& buffer)
{
    buffer.data.clear();
    buffer.data.shrink_to_fit();
}

}  // namespace Lumo
