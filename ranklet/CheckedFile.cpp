#include "ranklet/CheckedFile.h"

#include "ranklet/RotXorHash.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace Lumo {

namespace {

void Put32At(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

} // namespace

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
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    // The library's own files are small; anything of gigabytes is not one of them.
    if (size < 0 || size > (std::streamoff(1) << 30))
        return false;
    in.seekg(0, std::ios::beg);
    bytes.resize(static_cast<size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size))
        return false;
    return true;
}

bool ReplaceFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

std::string GameFileName(const char* profileName)
{
    if (profileName == nullptr || profileName[0] == '\0')
        return "Ranklet_null.sav";
    static constexpr size_t kMaxName = 259;
    static constexpr size_t kSuffix = 4; // ".sav"
    std::string name = "Ranklet_";
    for (const char* p = profileName; *p != '\0' && name.size() < kMaxName - kSuffix; ++p) {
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

} // namespace Lumo
