/*
 * Wraps registry access and the error box, so that callers deal in vectors and true or false
 * instead of handles and status codes. A read or write opens the key through one helper, uses it
 * once and closes it before the result is judged, so no handle outlives a call.
 */
#include "ranklet/PlatformServices.h"

#include "platform/msgbox.h"
#include "platform/registry.h"

namespace Lumo {

namespace {

// The library's keys are opened for reading, making subkeys and setting values, so a
// missing key is created.
HKEY OpenKey(SettingsRoot root, const char* subkey)
{
    HKEY key = nullptr;
    // Asks for write access even when the caller just wants to read, so a key the user may read
    // but not change counts as one that cannot be opened.
    if (RegCreateKeyExA(root == SettingsRoot::Machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, subkey, 0, nullptr,
                        REG_OPTION_NON_VOLATILE, KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

}  // namespace

bool CanOpenSettingsKey(SettingsRoot root, const char* subkey)
{
    HKEY key = OpenKey(root, subkey);
    if (key == nullptr)
        return false;
    RegCloseKey(key);
    return true;
}

bool ReadSetting(SettingsRoot root, const char* subkey, const char* name, uint32_t& kind, std::vector<uint8_t>& bytes,
                 size_t maxBytes)
{
    HKEY key = OpenKey(root, subkey);
    if (key == nullptr)
        return false;
    bytes.assign(maxBytes, 0);
    DWORD type = 0;
    // The size goes in as the capacity and comes back as the length stored: a 16-byte value read
    // with maxBytes 128 leaves bytes 16 long. A value longer than maxBytes fails.
    DWORD size = static_cast<DWORD>(maxBytes);
    const bool read = RegQueryValueExA(key, name, nullptr, &type, bytes.data(), &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    if (!read || size > maxBytes)
        return false;
    bytes.resize(size);
    kind = type;
    return true;
}

bool WriteBinarySetting(SettingsRoot root, const char* subkey, const char* name, const std::vector<uint8_t>& bytes)
{
    HKEY key = OpenKey(root, subkey);
    if (key == nullptr)
        return false;
    const bool written =
        RegSetValueExA(key, name, 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
    RegCloseKey(key);
    return written;
}

void ShowErrorBox(const char* text, const char* caption) { MessageBoxA(nullptr, text, caption, MB_OK | MB_ICONERROR); }

}  // namespace Lumo
