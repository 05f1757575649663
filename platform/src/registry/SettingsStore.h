#pragma once
// The registry's keys and values in memory, mirrored to the settings file.
#include "platform/types.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace LumoPlatform {

struct RegistryValue {
    std::string name;
    DWORD type = 0;
    std::vector<uint8_t> bytes;
};

struct RegistryKey {
    std::string path;                             // as created, e.g. "HKEY_CURRENT_USER\SOFTWARE\Game"
    std::map<std::string, RegistryValue> values;  // by lower-case name
};

// Keys by lower-case path.
using RegistryKeys = std::map<std::string, RegistryKey>;

std::string LowerAscii(std::string text);

// The settings file's text for the keys, and back. Parsing skips lines it cannot read.
std::string SerializeRegistry(const RegistryKeys& keys);
RegistryKeys ParseRegistry(const std::string& text);

// Adds the key and every missing parent (spelled as in `path`); true when the key
// itself was new.
bool AddKeyWithParents(RegistryKeys& keys, const std::string& path);

}  // namespace LumoPlatform
