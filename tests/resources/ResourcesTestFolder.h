/*
 * Each test gets a working folder of its own, so relative paths such as "doc.xml" land there and
 * nowhere else. SetUp moves the whole process into it, and TearDown moves back before deleting it.
 */
#pragma once
// A fresh temporary folder made the working folder for one test, and small file helpers.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

class ResourcesTestFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        mOldFolder = std::filesystem::current_path();
        std::string name = "lumo-resources-" + std::to_string(::getpid()) + "-" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // A parameterized test has slashes in its name; "Reads/0" becomes "Reads_0", so the folder
        // name stays a single path component.
        for (char& c : name) {
            if (c == '/') {
                c = '_';
            }
        }
        mFolder = std::filesystem::temp_directory_path() / name;
        // Clears what an earlier process with the same id may have left, so the test starts empty.
        std::filesystem::remove_all(mFolder);
        std::filesystem::create_directories(mFolder);
        std::filesystem::current_path(mFolder);
    }

    void TearDown() override
    {
        std::filesystem::current_path(mOldFolder);
        std::filesystem::remove_all(mFolder);
    }

    static void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        std::filesystem::path p(path);
        // For "a/b.txt" the folder "a" is created first; a bare "b.txt" has no parent to create.
        if (p.has_parent_path()) {
            std::filesystem::create_directories(p.parent_path());
        }
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    static void WriteFile(const std::string& path, const std::string& text)
    {
        WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
    }

    static std::vector<uint8_t> Bytes(const std::string& text)
    {
        return std::vector<uint8_t>(text.begin(), text.end());
    }

    std::filesystem::path mOldFolder;
    std::filesystem::path mFolder;
};
