#pragma once
// Writes pack files in the layout PakInterface reads: a scrambled header, directory and
// data. Used by the pack tool and by tests that need packs.
#include "platform/types.h"

#include <cstdint>
#include <string>
#include <vector>

class PakWriter {
public:
    // Adds a file under its name inside the pack ('/' is stored as '\'). False (nothing
    // added) when the name is empty, longer than 255 bytes, holds a ".." component, or
    // the pack would outgrow the 32-bit offsets.
    bool AddFile(const std::string& name, std::vector<uint8_t> data, FILETIME time = FILETIME{});

    // The whole pack, scrambled, entries in the order they were added.
    std::vector<uint8_t> Build() const;
    // Writes Build() to a file; false when the file cannot be written completely.
    bool WriteToFile(const std::string& path) const;

    size_t EntryCount() const { return mEntries.size(); }

private:
    struct Entry {
        std::string name;
        std::vector<uint8_t> data;
        FILETIME time{};
    };
    std::vector<Entry> mEntries;
    uint64_t mTotalSize = 0;
};
