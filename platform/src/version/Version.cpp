/*
 * Reports a fixed Windows version and serves version texts stored in ELF files. ReadVersionSection
 * extracts the ".lumo_version" section, a run of key and value texts. The callers first ask
 * GetFileVersionInfoSizeA for the size, then have GetFileVersionInfoA fill a block of that size,
 * and finally look up values in it with VerQueryValueA. The last three are also registered under
 * "version.dll", so that they can be found by name.
 */
#include "platform/version.h"

#include "core/Context.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/modules.h"

#include <cstdio>
#include <cstring>
#include <elf.h>
#include <string>
#include <strings.h>
#include <vector>

using namespace LumoPlatform;

namespace {

// Together these describe Windows 7 with Service Pack 1. The service pack text must agree with
// wServicePackMajor in GetVersionExA.
constexpr DWORD kMajor = 6;
constexpr DWORD kMinor = 1;
constexpr DWORD kBuild = 7601;
constexpr const char* kServicePack = "Service Pack 1";

// True only if all count elements were read; a file that ends early gives false, though out may be
// partly filled.
template <typename T>
bool ReadAt(FILE* file, uint64_t offset, T* out, size_t count = 1)
{
    if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) {
        return false;
    }
    return std::fread(out, sizeof(T), count, file) == count;
}

// The bytes of the file's ".lumo_version" section (64-bit ELF); empty when there is none.
std::vector<char> ReadVersionSection(const char* path)
{
    std::vector<char> result;
    FILE* file = PlatformOpenFile(path, "rb");
    if (file == nullptr) {
        return result;
    }
    Elf64_Ehdr header{};
    // These tests make the header fit for use: the entry size must equal our structure because the
    // table is read as an array, and e_shstrndx must be below e_shnum because it indexes that
    // array next.
    if (ReadAt(file, 0, &header) && std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
        header.e_ident[EI_CLASS] == ELFCLASS64 && header.e_shentsize == sizeof(Elf64_Shdr) && header.e_shnum > 0 &&
        header.e_shnum < 65280 && header.e_shstrndx < header.e_shnum) {
        std::vector<Elf64_Shdr> sections(header.e_shnum);
        Elf64_Shdr& names = sections[header.e_shstrndx];
        // names refers to an element of sections, so its size means something only after the read
        // on the left has succeeded. The limit of 16 MiB bounds the allocation that follows.
        if (ReadAt(file, header.e_shoff, sections.data(), sections.size()) && names.sh_size < (1u << 24)) {
            // The extra zero byte ends the last name even if the file's table does not, so strcmp
            // below stops inside the buffer.
            std::vector<char> nameTable(names.sh_size + 1, '\0');
            if (ReadAt(file, names.sh_offset, nameTable.data(), names.sh_size)) {
                for (const Elf64_Shdr& section : sections) {
                    // The name offset must lie inside the table, and a SHT_NOBITS section occupies
                    // no bytes in the file to read.
                    if (section.sh_name >= names.sh_size || section.sh_type == SHT_NOBITS) {
                        continue;
                    }
                    if (std::strcmp(&nameTable[section.sh_name], ".lumo_version") != 0) {
                        continue;
                    }
                    // The first section with the right name decides. If it is empty or above 64
                    // KiB the search ends and the result stays empty.
                    if (section.sh_size == 0 || section.sh_size > 65536) {
                        break;
                    }
                    result.resize(section.sh_size);
                    if (!ReadAt(file, section.sh_offset, result.data(), result.size())) {
                        // A short read counts as no version data, not as a half-filled section.
                        result.clear();
                    }
                    break;
                }
            }
        }
    }
    std::fclose(file);
    // Terminate the last value even if the section ends without one.
    if (!result.empty() && result.back() != '\0') {
        result.push_back('\0');
    }
    return result;
}

}  // namespace

extern "C" BOOL GetVersionExA(OSVERSIONINFOA* info)
{
    if (info == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD size = info->dwOSVersionInfoSize;
    // The caller must set the size field before the call; it tells which of the two structures was
    // passed and so how much may be written.
    if (size != sizeof(OSVERSIONINFOA) && size != sizeof(OSVERSIONINFOEXA)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    DWORD error = 0;
    if (ShouldFail("GetVersionExA", &error)) {
        SetLastError(error != 0 ? error : ERROR_GEN_FAILURE);
        return FALSE;
    }
    info->dwMajorVersion = kMajor;
    info->dwMinorVersion = kMinor;
    info->dwBuildNumber = kBuild;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    std::memset(info->szCSDVersion, 0, sizeof(info->szCSDVersion));
    // The field was zeroed and the copy stops one byte short of its end, so the text is always
    // terminated.
    std::strncpy(info->szCSDVersion, kServicePack, sizeof(info->szCSDVersion) - 1);
    if (size == sizeof(OSVERSIONINFOEXA)) {
        // The extended structure starts with the same fields as the plain one, and the size test
        // has shown that the caller's memory is large enough.
        auto* ex = reinterpret_cast<OSVERSIONINFOEXA*>(info);
        ex->wServicePackMajor = 1;
        ex->wServicePackMinor = 0;
        ex->wSuiteMask = 0;
        ex->wProductType = 1;  // workstation
        ex->wReserved = 0;
    }
    return TRUE;
}

// A block read by GetFileVersionInfoA: a 32-bit total length, then the section bytes.
extern "C" DWORD GetFileVersionInfoSizeA(const char* path, DWORD* handle)
{
    if (handle != nullptr) {
        *handle = 0;
    }
    if (path == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::vector<char> section = ReadVersionSection(path);
    if (section.empty()) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return 0;
    }
    // The extra four bytes hold the length in front: a section of 100 bytes needs a block of 104.
    return static_cast<DWORD>(section.size() + sizeof(uint32_t));
}

// Reads the file afresh and does not use handle. The block has no other link to the file, so it
// can be queried after the file is gone.
extern "C" BOOL GetFileVersionInfoA(const char* path, DWORD handle, DWORD length, void* data)
{
    if (path == nullptr || data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<char> section = ReadVersionSection(path);
    if (section.empty()) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    }
    uint32_t total = static_cast<uint32_t>(section.size() + sizeof(uint32_t));
    // Tested before anything is copied, so a block that is too small is left untouched. A larger
    // one is fine, as the stored total marks the end.
    if (length < total) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // Copied bytewise because the caller's block may have any alignment.
    std::memcpy(data, &total, sizeof(total));
    std::memcpy(static_cast<char*>(data) + sizeof(total), section.data(), section.size());
    return TRUE;
}

// Walks the pairs from the front until a key matches. With "FileVersion" and "1.2" stored, asking
// for "FileVersion" yields a pointer to "1.2" and a length of 4, terminator included. If nothing
// matches, the pointer is null and the length 0. The block must come from GetFileVersionInfoA,
// since its first four bytes are taken as the total length.
extern "C" BOOL VerQueryValueA(const void* block, const char* subBlock, void** buffer, UINT* length)
{
    if (block == nullptr || subBlock == nullptr || buffer == nullptr || length == nullptr) {
        return FALSE;
    }
    uint32_t total = 0;
    std::memcpy(&total, block, sizeof(total));
    const char* p = static_cast<const char*>(block) + sizeof(total);
    const char* end = static_cast<const char*>(block) + total;
    // Pairs of terminated texts; the block's own last byte is a terminator.
    while (p < end) {
        const char* key = p;
        const char* keyEnd = static_cast<const char*>(std::memchr(key, '\0', static_cast<size_t>(end - key)));
        // A key that is unterminated or has nothing after it has no value, so the walk ends before
        // reading past the block.
        if (keyEnd == nullptr || keyEnd + 1 >= end) {
            break;
        }
        const char* value = keyEnd + 1;
        const char* valueEnd = static_cast<const char*>(std::memchr(value, '\0', static_cast<size_t>(end - value)));
        if (valueEnd == nullptr) {
            break;
        }
        // The whole of subBlock is compared with the key, ignoring case, and the first match wins.
        // The pointer handed out leads into the block and lasts only as long as the block does.
        if (strcasecmp(key, subBlock) == 0) {
            *buffer = const_cast<char*>(value);
            *length = static_cast<UINT>(valueEnd - value + 1);
            return TRUE;
        }
        p = valueEnd + 1;
    }
    *buffer = nullptr;
    *length = 0;
    return FALSE;
}

namespace {
// The system's version module is ours.
const bool kVersionModuleRegistered = [] {
    // The constant exists for the sake of this initialiser, which registers the functions during
    // static initialisation. C++ fixes no order for that between source files, so the registration
    // must not need another file's global objects to be ready.
    PlatformRegisterBuiltinProc("version.dll", "GetFileVersionInfoSizeA",
                                reinterpret_cast<void*>(&GetFileVersionInfoSizeA));
    PlatformRegisterBuiltinProc("version.dll", "GetFileVersionInfoA", reinterpret_cast<void*>(&GetFileVersionInfoA));
    PlatformRegisterBuiltinProc("version.dll", "VerQueryValueA", reinterpret_cast<void*>(&VerQueryValueA));
    return true;
}();
}  // namespace
