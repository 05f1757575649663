#pragma once
// The data set the build wrote beside the program, for the tests that read it back.
// The pack layer serves relative names from the disk, so these tests work from the
// set's folder.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace LumoTest {

// The manifest's declarations of one kind ("Font" or "Sound"): id to path.
inline std::map<std::string, std::string> ManifestEntries(const std::string& element)
{
    std::filesystem::current_path(LUMO_DATASET_DIR);
    std::ifstream in("data/data.xml", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string xml = text.str();
    std::map<std::string, std::string> entries;
    const std::string open = "<" + element + " id=\"";
    for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
        const size_t idStart = at + open.size(), idEnd = xml.find('"', idStart);
        const size_t pathStart = xml.find("path=\"", idEnd), pathEnd = xml.find('"', pathStart + 6);
        if (idEnd == std::string::npos || pathStart == std::string::npos || pathEnd == std::string::npos)
            break;
        entries[xml.substr(idStart, idEnd - idStart)] = xml.substr(pathStart + 6, pathEnd - pathStart - 6);
    }
    return entries;
}

}  // namespace LumoTest
