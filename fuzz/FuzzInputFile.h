#pragma once
// Fuzz inputs for readers that take a file name: the bytes are written to a file with
// the extension the reader expects, in a scratch folder of this process. The folder is
// named relative to the working folder, as the pack layer serves only relative names
// from the disk; the working folder itself stays where it is, because libFuzzer reads
// corpus folders and writes its findings by the names it was given. The folder goes
// when the process ends normally.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

inline const std::string& FuzzScratchFolder()
{
    static const std::string folder = [] {
        std::string name = ".lumo-fuzz-" + std::to_string(::getpid());
        std::error_code error;
        std::filesystem::create_directory(name, error);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(".lumo-fuzz-" + std::to_string(::getpid()), ignored);
        });
        return name;
    }();
    return folder;
}

inline std::string WriteFuzzInput(const uint8_t* data, size_t size, const char* extension)
{
    std::string path = FuzzScratchFolder() + "/input" + extension;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return std::string();
    }
    if (size > 0) {
        std::fwrite(data, 1, size, file);
    }
    std::fclose(file);
    return path;
}
