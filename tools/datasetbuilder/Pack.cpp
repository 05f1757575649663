/*
 * Collects the files under a set's data folder, leaves out those the game opens directly, and
 * writes the rest into one pack. The names are gathered and sorted before any file is read, so the
 * order in which the file system lists them has no effect. Each file is held in memory until the
 * pack is written at the end.
 */
#include "tools/datasetbuilder/Pack.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "resources/PakWriter.h"
#include "tools/datasetbuilder/DataSet.h"

namespace Builder {

namespace fs = std::filesystem;

namespace {

// Read by the game's own whole-file readers, never through the pack layer.
bool ReadAsPlainFile(const fs::path& file)
{
    // Extensions are compared exactly, dot and letter case included.
    static const char* const kPlain[] = {".ddm", ".ddt", ".ddi", ".ini", ".lev", ".eff"};
    const std::string extension = file.extension().string();
    return std::find(std::begin(kPlain), std::end(kPlain), extension) != std::end(kPlain);
}

}  // namespace

int PackDataSet(const fs::path& set, const fs::path& pack)
{
    std::vector<std::string> names;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(set / "data", error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const fs::path& file = it->path();
        if (it->is_regular_file() && file.filename().string()[0] != '.' && !ReadAsPlainFile(file))
            names.push_back(fs::relative(file, set).generic_string());
    }
    // A listing error also ends the loop above, so it is checked here before a partial list can be
    // packed.
    if (error)
        throw BuildError("cannot list " + (set / "data").string() + ": " + error.message());
    std::sort(names.begin(), names.end());

    PakWriter writer;
    for (const std::string& name : names) {
        std::ifstream in(set / name, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad() || !writer.AddFile(name, std::move(bytes)))
            throw BuildError("cannot pack " + name);
    }
    // The error set here is not examined; a folder that is still missing shows up when the pack is
    // written.
    fs::create_directories(pack.parent_path(), error);
    if (!writer.WriteToFile(pack.string()))
        throw BuildError("cannot write " + pack.string());
    return static_cast<int>(names.size());
}

}  // namespace Builder
