#pragma once
// Fuzz inputs for readers that take a file name: the bytes are written to a file of
// this process under the temporary folder, with the extension the reader expects. The
// name is relative (the working folder moves to the temporary folder on first use),
// as the pack layer serves only relative names from the disk.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

inline std::string WriteFuzzInput(const uint8_t* data, size_t size, const char* extension)
{
    static const std::string base = [] {
        std::error_code error;
        std::filesystem::current_path(std::filesystem::temp_directory_path(error), error);
        return "lumo-fuzz-" + std::to_string(::getpid());
    }();
    std::string path = base + extension;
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
