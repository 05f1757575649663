#include "ranklet/PlatformServices.h"

#if __has_include("platform/registry.h") && __has_include("platform/msgbox.h")
#define RANKLET_HAVE_SETTINGS 1
#include "platform/msgbox.h"
#include "platform/registry.h"
#else
#define RANKLET_HAVE_SETTINGS 0
#include "platform/debug.h"
#include <map>
#include <mutex>
#include <tuple>
#endif

namespace Lumo {

#if RANKLET_HAVE_SETTINGS

namespace {

// The library's keys are opened for reading, making subkeys and setting values, so a
// missing key is created.
HKEY OpenKey(SettingsRoot root, const char* subkey)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(root == SettingsRoot::Machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, subkey, 0, nullptr,
                        REG_OPTION_NON_VOLATILE, KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

} // namespace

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
    const bool written = RegSetValueExA(key, name, 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size())) ==
                         ERROR_SUCCESS;
    RegCloseKey(key);
    return written;
}

void ShowErrorBox(const char* text, const char* caption) { MessageBoxA(nullptr, text, caption, MB_OK | MB_ICONERROR); }

#else

// Until the platform's settings store exists: values kept for the process only.
namespace {

struct Store {
    std::mutex lock;
    std::map<std::tuple<int, std::string, std::string>, std::pair<uint32_t, std::vector<uint8_t>>> values;
};

Store& TheStore()
{
    static Store store;
    return store;
}

} // namespace

bool CanOpenSettingsKey(SettingsRoot, const char*) { return true; }

bool ReadSetting(SettingsRoot root, const char* subkey, const char* name, uint32_t& kind, std::vector<uint8_t>& bytes,
                 size_t maxBytes)
{
    std::lock_guard<std::mutex> guard(TheStore().lock);
    auto it = TheStore().values.find({int(root), subkey, name});
    if (it == TheStore().values.end() || it->second.second.size() > maxBytes)
        return false;
    kind = it->second.first;
    bytes = it->second.second;
    return true;
}

bool WriteBinarySetting(SettingsRoot root, const char* subkey, const char* name, const std::vector<uint8_t>& bytes)
{
    std::lock_guard<std::mutex> guard(TheStore().lock);
    TheStore().values[{int(root), subkey, name}] = {kBinaryKind, bytes};
    return true;
}

void ShowErrorBox(const char* text, const char* caption)
{
    OutputDebugStringA(caption);
    OutputDebugStringA(": ");
    OutputDebugStringA(text);
    OutputDebugStringA("\n");
}

#endif

} // namespace Lumo
