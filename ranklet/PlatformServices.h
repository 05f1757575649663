#pragma once
// The few settings-store and message-box calls of the library, in one place.
#include <cstdint>
#include <string>
#include <vector>

namespace Lumo {

enum class SettingsRoot { Machine, User };

// Opens (creating when missing) root\subkey and reads a value: its kind and bytes.
bool ReadSetting(SettingsRoot root, const char* subkey, const char* name, uint32_t& kind, std::vector<uint8_t>& bytes,
                 size_t maxBytes);
// Opens (creating when missing) root\subkey and stores a binary value; false when the
// key cannot be opened or the value not written.
bool WriteBinarySetting(SettingsRoot root, const char* subkey, const char* name, const std::vector<uint8_t>& bytes);
bool CanOpenSettingsKey(SettingsRoot root, const char* subkey);
inline constexpr uint32_t kBinaryKind = 3;

// An error box without owner window.
void ShowErrorBox(const char* text, const char* caption);

}  // namespace Lumo
