#pragma once
// Scratch files of the font tests: one folder per test process.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace LumoTest {

// The folder (made on first use) that holds this process's scratch files, named
// relative to the working folder, which moves to the temporary folder on first use:
// the pack layer serves only relative names from the disk.
inline std::string FontTestFolder()
{
    static const std::string folder = [] {
        std::filesystem::current_path(std::filesystem::temp_directory_path());
        std::string name = "lumo-fonts-" + std::to_string(::getpid());
        std::filesystem::create_directories(name);
        return name;
    }();
    return folder;
}

// Writes the text to a file of that name in the folder and returns its path.
inline std::string WriteFontTestFile(const std::string& name, const std::string& text)
{
    std::string path = FontTestFolder() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

}  // namespace LumoTest
