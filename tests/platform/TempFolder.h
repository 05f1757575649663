/*
 * Creates a uniquely named folder in the system's temporary directory on construction and deletes
 * the whole tree on destruction, so files written through it last only as long as the object.
 */
#pragma once
// A fresh folder for one test, removed with everything in it afterwards.
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumo-platform-XXXXXX").string();
        // mkdtemp replaces the X's in place, hence the writable local string.
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder()
    {
        std::error_code ignored;
        // The error_code form does not throw on a failed removal, which would end the program from
        // a destructor.
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy's destructor would delete the folder while the other object still uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    void Write(const std::string& name, const std::string& bytes) const
    {
        // Parent folders are created first, because ofstream does not make them.
        std::filesystem::create_directories(std::filesystem::path(*this / name).parent_path());
        std::ofstream(*this / name, std::ios::binary) << bytes;
    }
    void MakeFolder(const std::string& name) const { std::filesystem::create_directories(*this / name); }

private:
    std::string path_;
};
