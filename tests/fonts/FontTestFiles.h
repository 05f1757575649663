#pragma once
// Scratch files of the font tests: one folder per test process.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace LumoTest {

// The folder (made on first use) that holds this process's scratch files.
inline std::string FontTestFolder() {
    static const std::string folder = [] {
        std::filesystem::path p =
            std::filesystem::temp_directory_path() / ("lumo-fonts-" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        return p.string();
    }();
    return folder;
}

// Writes the text to a file of that name in the folder and returns its path.
inline std::string WriteFontTestFile(const std::string& name, const std::string& text) {
    std::string path = FontTestFolder() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

}  // namespace LumoTest
