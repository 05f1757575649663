/*
 * Prepares the surroundings of a library test and takes them down again. SetUp builds the folders,
 * points the environment and the working folder at them, and only then gives the library its
 * paths; it does not call Init, so a test chooses when tables are loaded and hooks installed. The
 * static helpers plant and read files behind the library's back, and Advance is how tests move
 * time on. TearDown removes the hooks first and the folders last.
 */
#pragma once
// A library instance living in a private folder: its own library folder, working
// folder, settings store and temporary folder, on the injected clock, headless.
#include "ranklet/RankletLibrary.h"
#include "ranklet/RotXorHash.h"

#include "platform/testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

namespace Lumo {

class RankletFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int counter = 0;
        // The process number keeps parallel runs apart and the counter keeps tests of one run
        // apart: the third test of process 4242 uses ranklet-test-4242-3.
        root = std::filesystem::temp_directory_path() /
               ("ranklet-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "lib");
        std::filesystem::create_directories(root / "work");
        std::filesystem::create_directories(root / "runtime");
        std::filesystem::permissions(root / "runtime", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
        previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(root / "work");
        PlatformTestSetHeadless(TRUE);
        PlatformTestUseManualClock(5'000'000'000ull);
        PlatformTestClearMessageBoxes();
        WriteFile(root / "lib" / "libRanklet.so", "library bytes");
        library.libraryFile = (root / "lib" / "libRanklet.so").string();
        library.libraryFolder = (root / "lib").string();
    }

    void TearDown() override
    {
        // Done while the library member still exists, so that no later event on this thread
        // reaches it through a hook.
        library.input.Remove();
        PlatformTestUseRealClock();
        PlatformTestClearFailures();
        // The process has to leave the work folder before it is deleted, or later relative paths
        // would have no folder to start from.
        std::filesystem::current_path(previousFolder);
        std::filesystem::remove_all(root);
    }

    static void WriteFile(const std::filesystem::path& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    static std::string ReadFile(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        // A file that can't be opened reads as an empty string, the same as an empty file.
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // A configuration with its checksum file, in the library folder.
    void WriteConfig(const std::string& text, const std::filesystem::path& folder = {})
    {
        const std::filesystem::path where = folder.empty() ? root / "lib" : folder;
        WriteFile(where / "Ranklet.ini", text);
        const uint32_t h = RotXorHash(text);
        // The checksum is four bytes, lowest first: 0x11223344 is stored as 44 33 22 11.
        WriteFile(where / "Ranklet.ini.crc", std::string{char(h), char(h >> 8), char(h >> 16), char(h >> 24)});
    }

    // Every name in a folder, links included.
    static std::set<std::string> NamesIn(const std::filesystem::path& folder)
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }

    // Widened before the multiplication: 5,000,000 ms times 1000 is 5,000,000,000, which would not
    // fit in 32 bits.
    static void Advance(uint32_t ms) { PlatformTestAdvanceClock(uint64_t{ms} * 1000); }

    // Where the tables lie as long as the program folder is not redirected to a player's folder.
    std::filesystem::path TablesFile() const { return root / "lib" / "Ranklet.sav"; }

    std::filesystem::path root;
    std::filesystem::path previousFolder;
    RankletLibrary library;
};

}  // namespace Lumo
