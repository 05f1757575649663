// Pack files: mounting, then every entry the pack's directory lists read through each
// read operation. An entry listed under the name a lookup makes of it must be served
// from the pack.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzInputFile.h"
#include "resources/PakInterface.h"

namespace {

// The names in the pack's directory, read here on their own: stored exclusive-or'ed,
// magic and version, then per entry a flags byte (0x80 ends the list), a name length and
// name, the size and two time words.
std::vector<std::string> ListedNames(const uint8_t* data, size_t size)
{
    std::vector<std::string> names;
    size_t at = 8;
    auto byte = [&](size_t i) { return static_cast<uint8_t>(data[i] ^ kPakScrambleKey); };
    while (at + 2 <= size && (byte(at) & 0x80) == 0 && names.size() < 1000) {
        const size_t length = byte(at + 1);
        if (at + 2 + length + 12 > size) {
            break;
        }
        std::string name;
        for (size_t i = 0; i < length; ++i) {
            name += static_cast<char>(byte(at + 2 + i));
        }
        names.push_back(name.c_str());  // the reader ends a name at a NUL
        at += 2 + length + 12;
    }
    return names;
}

void ReadEntry(PakInterface& pak, PakHandle* handle)
{
    char buffer[64];
    while (pak.FileRead(buffer, 3, 7, handle) > 0) {
    }
    pak.FileSeek(handle, -5, SEEK_END);
    while (pak.FileGetChar(handle) != EOF) {
    }
    pak.FileSeek(handle, 0, SEEK_SET);
    while (pak.FileGetLine(buffer, sizeof(buffer), handle) != nullptr) {
    }
    pak.FileUngetChar('x', handle);
    pak.FileTell(handle);
    pak.FileAtEnd(handle);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInputFile input(data, size, ".pak");
    if (!input) {
        return 0;
    }
    PakInterface pak;
    if (!pak.MountPak(input.Name())) {
        return 0;
    }
    WIN32_FIND_DATAA found{};
    HANDLE search = pak.FindFirstEntry("*", &found);
    int entries = 0;
    if (search != INVALID_HANDLE_VALUE) {
        do {
            ++entries;
        } while (entries < 1000 && pak.FindNextEntry(search, &found));
        pak.FindEntriesClose(search);
    }
    std::vector<std::string> names = ListedNames(data, size);
    names.push_back(input.Name());
    for (const std::string& name : names) {
        PakHandle* handle = pak.FileOpen(name.c_str(), "rb");
        char key[kPakMaxPath];
        const bool lookupKeepsName = NormalizePakPath(name.c_str(), key) && key == UpperCaseCopy(name);
        if (lookupKeepsName && (handle == nullptr || handle->entry == nullptr)) {
            std::fprintf(stderr, "pack entry \"%s\" is listed but not served from the pack\n", name.c_str());
            std::abort();
        }
        if (handle == nullptr) {
            continue;
        }
        ReadEntry(pak, handle);
        pak.FileClose(handle);
    }
    return 0;
}
