// The registry's settings file: parsed, written back and parsed again, which must give
// the same keys; and read through the registry calls, which must answer what was parsed.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzInputFile.h"
#include "platform/registry.h"
#include "platform/testing.h"
#include "registry/SettingsStore.h"

using LumoPlatform::RegistryKeys;

namespace {

// Walks both maps in step, which pairs equal keys because both are ordered the same way. The
// stored path and name are compared beside the map's own keys, so a change of spelling alone also
// counts as a difference.
bool SameKeys(const RegistryKeys& a, const RegistryKeys& b)
{
    // The loop tests only a's end, so unequal sizes must be turned away first or j would run past
    // b.
    if (a.size() != b.size()) {
        return false;
    }
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (i->first != j->first || i->second.path != j->second.path ||
            i->second.values.size() != j->second.values.size()) {
            return false;
        }
        for (auto v = i->second.values.begin(), w = j->second.values.begin(); v != i->second.values.end(); ++v, ++w) {
            if (v->first != w->first || v->second.name != w->second.name || v->second.type != w->second.type ||
                v->second.bytes != w->second.bytes) {
                return false;
            }
        }
    }
    return true;
}

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "settings file: %s\n", what);
    std::abort();
}

// The settings file lives under $XDG_CONFIG_HOME, here inside the scratch folder.
const std::string& SettingsFile()
{
    // Runs once, on the first call, which is the fopen ahead of the registry reload, so the
    // variable is set by then.
    static const std::string file = [] {
        const std::string config = FuzzScratchFolder::Path() + "/config";
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        // The error is dropped: without the folder fopen fails and the target returns before the
        // registry calls.
        std::error_code error;
        std::filesystem::create_directories(config + "/lumo", error);
        return config + "/lumo/registry";
    }();
    return file;
}

// Keys below HKEY_CURRENT_USER whose every part is there and whose names hold no NUL
// open through the registry calls and answer each value as parsed.
void CheckThroughRegistryCalls(const RegistryKeys& keys)
{
    const std::string root = "hkey_current_user\\";
    for (const auto& [lower, key] : keys) {
        // A key with nothing after the root's backslash is skipped, which keeps sub non-empty for
        // back() and front() below.
        if (lower.compare(0, root.size(), root) != 0 || lower.size() == root.size()) {
            continue;
        }
        const std::string sub = key.path.substr(root.size());
        // The call takes a C string, which a NUL would cut short; a leading, trailing or doubled
        // backslash means an empty part in the path.
        if (sub.find('\0') != std::string::npos || sub.find("\\\\") != std::string::npos || sub.back() == '\\' ||
            sub.front() == '\\') {
            continue;
        }
        HKEY handle = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, sub.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) {
            Fail("a parsed key does not open");
        }
        for (const auto& [lowerName, value] : key.values) {
            if (value.name.find('\0') != std::string::npos) {
                continue;
            }
            DWORD type = 0;
            DWORD size = 0;
            if (RegQueryValueExA(handle, value.name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
                type != value.type || size != value.bytes.size()) {
                Fail("a parsed value is not answered as parsed");
            }
            // The spare byte keeps data() non-null for an empty value, so the second call still
            // passes a buffer rather than asking for the size again.
            std::vector<BYTE> bytes(size + 1);
            if (RegQueryValueExA(handle, value.name.c_str(), nullptr, &type, bytes.data(), &size) != ERROR_SUCCESS ||
                !std::equal(value.bytes.begin(), value.bytes.end(), bytes.begin())) {
                Fail("a parsed value's bytes are not answered as parsed");
            }
        }
        RegCloseKey(handle);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const RegistryKeys keys = LumoPlatform::ParseRegistry(text);
    const std::string written = LumoPlatform::SerializeRegistry(keys);
    const RegistryKeys again = LumoPlatform::ParseRegistry(written);
    if (!SameKeys(keys, again)) {
        Fail("keys change when written and read back");
    }
    // SameKeys sees only the parsed keys; this holds the text itself to staying the same after one
    // pass.
    if (LumoPlatform::SerializeRegistry(again) != written) {
        Fail("the text changes when written a second time");
    }

    FILE* file = std::fopen(SettingsFile().c_str(), "wb");
    if (file == nullptr) {
        return 0;
    }
    // The raw input goes in, not the rewritten text, so the registry reads the same bytes that
    // gave keys; fclose flushes them before the reload.
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    PlatformTestReloadRegistry();
    CheckThroughRegistryCalls(keys);
    return 0;
}
