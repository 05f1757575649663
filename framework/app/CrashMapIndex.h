#pragma once
// The index of a linker map file (public symbols and source line records, keyed by
// segment and offset) and the annotation of a crash report with it: every logical
// address "SSSS:OOOOOOOO" in the report becomes the function it lies in, and the
// source line when the map has line records.
#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace Lumo {

class CrashMapIndex {
public:
    using Key = std::pair<uint32_t, uint32_t>;  // segment, offset
    struct LineRecord {
        std::string file;
        int32_t line = 0;
    };

    // Reads the map file's text (lines end in LF or CR LF).
    void Read(const std::string& text);
    // One line of the map file, as the file reader gives it.
    void ReadLine(const std::string& line);
    // Replaces each whole logical address of the report that the index covers.
    void Annotate(std::string& report) const;

    // Every character 0-9, A-F or a-f; the empty text is 0.
    static bool ParseHex(const std::string& text, uint32_t& value);

    std::map<Key, std::string> symbols;
    std::map<Key, LineRecord> lines;

private:
    std::string currentFile;
};

}  // namespace Lumo
