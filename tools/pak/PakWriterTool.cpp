// pakwriter: writes a pack of the files under a folder, named by their paths relative
// to it ('\' separated), in ascending order of name so that the same folder always
// gives the same pack.
//
//   pakwriter [-t SECONDS] OUTPUT.pak FOLDER [FILE...]
//
// With FILE arguments only those files (relative to FOLDER) are packed, in the order
// given. -t stamps every entry with one time (seconds since 1970, UTC) instead of each
// file's modification time.
#include "platform/files.h"
#include "resources/PakWriter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: pakwriter [-t SECONDS] OUTPUT.pak FOLDER [FILE...]\n");
    return 2;
}

bool ReadFile(const fs::path& path, std::vector<uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad();
}

FILETIME ModificationTime(const fs::path& path)
{
    std::error_code error;
    auto stamp = fs::last_write_time(path, error);
    if (error) {
        return FILETIME{};
    }
    auto system = std::chrono::file_clock::to_sys(stamp);
    auto since = system.time_since_epoch();
    auto seconds = std::chrono::floor<std::chrono::seconds>(since);
    auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds);
    return PlatformFileTimeFromUnix(seconds.count(), static_cast<uint32_t>(nanoseconds.count()));
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    bool fixedTime = false;
    FILETIME stamp{};
    if (args.size() >= 2 && args[0] == "-t") {
        char* end = nullptr;
        long long seconds = std::strtoll(args[1].c_str(), &end, 10);
        if (end == args[1].c_str() || *end != '\0' || seconds < 0) {
            return Usage();
        }
        fixedTime = true;
        stamp = PlatformFileTimeFromUnix(seconds, 0);
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() < 2) {
        return Usage();
    }
    const std::string output = args[0];
    const fs::path folder = args[1];

    std::vector<std::string> names;
    if (args.size() > 2) {
        names.assign(args.begin() + 2, args.end());
    } else {
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(folder, error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (it->is_regular_file()) {
                names.push_back(fs::relative(it->path(), folder).generic_string());
            }
        }
        if (error) {
            std::fprintf(stderr, "pakwriter: cannot list %s: %s\n", folder.string().c_str(), error.message().c_str());
            return 1;
        }
        std::sort(names.begin(), names.end());
    }

    PakWriter writer;
    for (const std::string& name : names) {
        fs::path path = folder / name;
        std::vector<uint8_t> bytes;
        if (!ReadFile(path, bytes)) {
            std::fprintf(stderr, "pakwriter: cannot read %s\n", path.string().c_str());
            return 1;
        }
        if (!writer.AddFile(name, std::move(bytes), fixedTime ? stamp : ModificationTime(path))) {
            std::fprintf(stderr, "pakwriter: %s cannot be stored (name too long or pack too large)\n", name.c_str());
            return 1;
        }
    }
    if (!writer.WriteToFile(output)) {
        std::fprintf(stderr, "pakwriter: cannot write %s\n", output.c_str());
        return 1;
    }
    std::printf("pakwriter: %zu files into %s\n", writer.EntryCount(), output.c_str());
    return 0;
}
