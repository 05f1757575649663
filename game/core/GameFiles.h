#pragma once
// The small file layer under the game's own data files: a whole file held in memory,
// read in one go and written back through a temporary file, so a failed write never
// leaves a truncated file behind. These are plain files by relative name; they are
// never taken from the packed data file.
#include <cstdint>
#include <string>
#include <vector>

namespace Lumo {

// The 4 bytes that begin the game's container files (catalogue, text table, bank
// sections, saved games).
inline constexpr char kContainerMagic[4] = {'B', 'I', 'R', 'D'};

// A whole file in memory: its name and its bytes (empty when nothing is held).
struct FileBuffer {
    std::string name;
    std::vector<uint8_t> data;
};

// How WriteWholeFile lays the buffer down.
enum class WholeFileWrite {
    // A new file (created or truncated): the magic, then the data.
    WithMagic,
    // Over an existing file, from its start: the file must exist, and its bytes beyond
    // the new data stay.
    InPlace,
    // A new file (created or truncated) holding exactly the data.
    Replace,
};

// Reads the file named by buffer.name into buffer.data. False (and no data) when the
// file cannot be opened or read, is empty, or, with check set, does not begin with the
// magic. The magic, when present, stays in the data.
bool ReadWholeFile(FileBuffer& buffer, bool check);

// Writes buffer.data under buffer.name as `mode` says. The bytes go to a temporary
// file in the same folder, which is flushed to the disk and then renamed over the
// name; false on any failure, and the file under the name is then as it was.
bool WriteWholeFile(const FileBuffer& buffer, WholeFileWrite mode);

// Drops the data (the name stays).
void FreeFileBuffer(FileBuffer& buffer);

}  // namespace Lumo
