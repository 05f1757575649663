// Pack files: mounting, then every listed entry read through each read operation.
#include "resources/PakInterface.h"

#include "FuzzInputFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path = WriteFuzzInput(data, size, ".pak");
    if (path.empty()) {
        return 0;
    }
    PakInterface pak;
    if (!pak.MountPak(path)) {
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
    for (const char* name : {"A", "DATA\\DATA.XML", "data/x.png", "x.txt"}) {
        PakHandle* handle = pak.FileOpen(name, "rb");
        if (handle == nullptr || handle->entry == nullptr) {
            if (handle != nullptr) {
                pak.FileClose(handle);
            }
            continue;
        }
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
        pak.FileAtEnd(handle);
        pak.FileClose(handle);
    }
    return 0;
}
