/*
 * Builds packs in memory from the files given to AddFile and writes them out in one go. AddFile
 * checks name and size before it stores anything, so Build lays out header, directory and data
 * without checks of its own. Data blocks follow in directory order with no stored offsets, so both
 * loops in Build must walk the entries alike.
 */
#include "resources/PakWriter.h"

#include "platform/files.h"
#include "resources/PakInterface.h"

#include <cstdio>

namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

}  // namespace

bool PakWriter::AddFile(const std::string& name, std::vector<uint8_t> data, FILETIME time)
{
    std::string stored = name;
    for (char& c : stored) {
        if (c == '/') {
            c = '\\';
        }
    }
    // The directory keeps the length of a name in a single byte.
    if (stored.empty() || stored.size() > 255) {
        return false;
    }
    // Stored names are already in the reader's normal form.
    std::string framed = "\\" + stored + "\\";
    // The added outer separators let one search catch a component at either end: "..\a" is framed
    // as "\..\a\". A leading, trailing or doubled separator shows up as an empty component.
    if (framed.find("\\..\\") != std::string::npos || framed.find("\\\\") != std::string::npos) {
        return false;
    }
    // Header, a full directory record and the data must stay addressable by 32 bits.
    uint64_t grown = mTotalSize + data.size() + 1 + 1 + stored.size() + 4 + 8;
    // The 9 covers two header words of 4 bytes and the byte that ends the directory.
    if (grown + 9 > 0xFFFFFFFFull) {
        return false;
    }
    mTotalSize = grown;
    mEntries.push_back(Entry{std::move(stored), std::move(data), time});
    return true;
}

std::vector<uint8_t> PakWriter::Build() const
{
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(mTotalSize) + 9);
    PutU32(out, kPakMagic);
    PutU32(out, kPakVersion);
    for (const Entry& entry : mEntries) {
        out.push_back(0x00);
        out.push_back(static_cast<uint8_t>(entry.name.size()));
        out.insert(out.end(), entry.name.begin(), entry.name.end());
        PutU32(out, static_cast<uint32_t>(entry.data.size()));
        PutU32(out, entry.time.dwLowDateTime);
        PutU32(out, entry.time.dwHighDateTime);
    }
    out.push_back(0x80);
    for (const Entry& entry : mEntries) {
        out.insert(out.end(), entry.data.begin(), entry.data.end());
    }
    for (uint8_t& byte : out) {
        byte ^= kPakScrambleKey;
    }
    return out;
}

bool PakWriter::WriteToFile(const std::string& path) const
{
    std::vector<uint8_t> bytes = Build();
    FILE* file = PlatformOpenFile(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so that it runs even after a short write; its failure counts because it
    // flushes the last bytes.
    return std::fclose(file) == 0 && written;
}
