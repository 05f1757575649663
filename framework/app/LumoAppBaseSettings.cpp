// Settings in the registry (kept in step with demos) and the command line.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/Buffer.h"
#include "core/Paths.h"
#include "app/LumoAppBase.h"
#include "platform/cmdline.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/msgbox.h"
#include "platform/registry.h"

namespace Lumo {

namespace {

// The key below HKEY_CURRENT_USER and the value name of a settings name that may hold
// a subkey before its last backslash.
void SplitValueName(const std::string& registryKey, const std::string& name, std::string& keyPath,
                    std::string& valueName)
{
    // Callers refuse an empty registryKey first; with one, the trimming below would leave plain
    // "SOFTWARE" as the key.
    keyPath = "SOFTWARE\\" + registryKey;
    // Trailing separators go so that the join below adds exactly one: "Studio\Game\" becomes
    // "SOFTWARE\Studio\Game".
    while (!keyPath.empty() && (keyPath.back() == '\\' || keyPath.back() == '/'))
        keyPath.pop_back();
    // Splitting at the last backslash lets subkeys nest: "Scores\Easy\Best" adds "\Scores\Easy" to
    // the key path and leaves "Best" as the value name.
    size_t slash = name.rfind('\\');
    if (slash == std::string::npos) {
        valueName = name;
    } else {
        keyPath += "\\" + name.substr(0, slash);
        valueName = name.substr(slash + 1);
    }
}

}  // namespace

// Writes one value below the settings key and returns whether that worked. While a demo plays, the
// registry is left alone and the recorded outcome is returned instead, so the program takes the
// same branches as when it was recorded.
bool LumoAppBase::WriteRegistryValue(const void* data, const std::string& valueName, DWORD type, DWORD size)
{
    if (registryKey.empty())
        return false;
    if (demo.playing) {
        // Once the demo has no more reads to give, the write counts as successful but still stores
        // nothing.
        if (DemoReadsEnded())
            return true;
        if (!DemoExpectEvent(kDemoRegistryWrite))
            return false;
        return demo.demoStream->GetBits(1, false) != 0;
    }

    std::string keyPath;
    std::string name;
    SplitValueName(registryKey, valueName, keyPath, name);
    HKEY key = nullptr;
    // Opening comes first and creating is the fallback, so the key appears with the first write.
    // RegCreateKeyExA also makes missing keys along the path.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_WRITE, &key) != ERROR_SUCCESS) {
        DWORD disposition = 0;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, "Key", REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                            nullptr, &key, &disposition) != ERROR_SUCCESS) {
            // A failure is an outcome too and must be recorded as a 0 bit; otherwise playback
            // would look for a write event that the stream does not hold.
            if (demo.recording && !shuttingDown) {
                DemoWriteTimeDelta();
                DemoPutLongHeader(kDemoRegistryWrite);
                demo.demoStream->PutBits(0, 1);
            }
            return false;
        }
    }
    LSTATUS status = RegSetValueExA(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
    // The recorded outcome is what the program saw; the value's own result decides it.
    bool ok = status == ERROR_SUCCESS;
    // Time, header and result bit must keep this order, since playback checks the event and then
    // takes one bit.
    if (demo.recording && !shuttingDown) {
        DemoWriteTimeDelta();
        DemoPutLongHeader(kDemoRegistryWrite);
        demo.demoStream->PutBits(ok ? 1 : 0, 1);
    }
    return ok;
}

bool LumoAppBase::WriteRegistryString(const std::string& text, const std::string& valueName)
{
    return WriteRegistryValue(text.data(), valueName, REG_SZ, static_cast<DWORD>(text.size()));
}

bool LumoAppBase::WriteRegistryInt(int32_t value, const std::string& valueName)
{
    uint8_t bytes[4];
    // The bytes are laid out lowest first, as REG_DWORD expects: 258 becomes 2, 1, 0, 0. Going
    // through uint32_t keeps the shifts well defined for negative values.
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
    return WriteRegistryValue(bytes, valueName, REG_DWORD, 4);
}

// Stored as a REG_DWORD of 1 or 0. The name comes first here, unlike in WriteRegistryInt.
bool LumoAppBase::WriteRegistryBool(const std::string& valueName, bool value)
{
    return WriteRegistryInt(value ? 1 : 0, valueName);
}

void LumoAppBase::DeleteRegistryValue(const std::string& valueName)
{
    if (registryKey.empty())
        return;
    std::string keyPath;
    std::string name;
    SplitValueName(registryKey, valueName, keyPath, name);
    HKEY key = nullptr;
    // A key that cannot be opened ends the call; unlike a write, a delete does not create it.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_WRITE, &key) != ERROR_SUCCESS)
        return;
    RegDeleteValueA(key, name.c_str());
    RegCloseKey(key);
}

// On entry size is the capacity of data in bytes, on success the length of the value. Recorded
// events hold type, size and bytes but not the value's name, so playback matches reads purely by
// their order.
bool LumoAppBase::ReadRegistryValue(const std::string& valueName, DWORD& type, DWORD& size, void* data)
{
    if (registryKey.empty())
        return false;
    if (demo.playing) {
        if (DemoReadsEnded())
            return false;
        if (!DemoExpectEvent(kDemoRegistryRead))
            return false;
        if (demo.demoStream->GetBits(1, false) == 0)
            return false;
        auto recordedType = static_cast<DWORD>(demo.demoStream->GetInt32());
        int32_t recordedSize = demo.demoStream->GetInt32();
        // The recorded value must fit both the caller's buffer and what the file holds.
        int64_t available = static_cast<int64_t>(demo.demoStream->data.size()) * 8 - demo.demoStream->readPos;
        // The sign is tested before the cast, which would turn a negative size into a huge one.
        // The stream position counts bits, hence the factor 8: a 4-byte value needs 32 bits left.
        // A recorded size of 8 for a 4-byte buffer ends playback.
        if (recordedSize < 0 || static_cast<DWORD>(recordedSize) > size ||
            static_cast<int64_t>(recordedSize) * 8 > available) {
            EndPlaybackOnBadDemo();
            return false;
        }
        demo.demoStream->GetBytes(static_cast<size_t>(recordedSize), data);
        type = recordedType;
        size = static_cast<DWORD>(recordedSize);
        return true;
    }

    std::string keyPath;
    std::string name;
    SplitValueName(registryKey, valueName, keyPath, name);
    HKEY key = nullptr;
    bool ok = false;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
        // A value larger than the buffer makes the query fail, so it is reported and recorded as
        // not read.
        ok = RegQueryValueExA(key, name.c_str(), nullptr, &type, static_cast<BYTE*>(data), &size) == ERROR_SUCCESS;
        RegCloseKey(key);
    }
    if (demo.recording && !shuttingDown) {
        DemoWriteTimeDelta();
        DemoPutLongHeader(kDemoRegistryRead);
        demo.demoStream->PutBits(ok ? 1 : 0, 1);
        // Type, size and bytes follow only a 1 bit, matching playback, which returns right after
        // reading a 0.
        if (ok) {
            demo.demoStream->PutInt32(static_cast<int32_t>(type));
            demo.demoStream->PutInt32(static_cast<int32_t>(size));
            demo.demoStream->PutBytes(data, size);
        }
    }
    return ok;
}

// Fails for a missing value or a type other than REG_DWORD and then leaves value untouched, so
// callers can pass a variable that already holds its default.
bool LumoAppBase::ReadRegistryInt(const std::string& valueName, int32_t& value)
{
    DWORD type = 0;
    uint8_t bytes[4] = {};
    DWORD size = sizeof bytes;
    if (!ReadRegistryValue(valueName, type, size, bytes) || type != REG_DWORD)
        return false;
    // The top byte is shifted as unsigned because a set high bit would overflow a signed int.
    value =
        static_cast<int32_t>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24));
    return true;
}

bool LumoAppBase::ReadRegistryBool(const std::string& valueName, bool& value)
{
    int32_t number = 0;
    if (!ReadRegistryInt(valueName, number))
        return false;
    value = number != 0;
    return true;
}

// Reads the saved state into the members; a value that is absent leaves its member as it was. The
// order of the reads is part of the demo format: moving, adding or removing one would hand
// recorded values to the wrong settings.
void LumoAppBase::LoadSettings()
{
    // Set before the early return, so settings count as loaded even when there is no registry key.
    settingsLoaded = true;
    registryKey = LookupText("RegistryKey", registryKey);
    if (registryKey.empty())
        return;

    int32_t value = 0;
    // Levels are stored as whole percentages: 85 becomes 0.85.
    if (ReadRegistryInt("MusicVolume", value))
        musicLevel = value / 100.0;
    if (ReadRegistryInt("SfxVolume", value))
        soundLevel = value / 100.0;
    ReadRegistryInt("Muted", muteCount);
    // The stored sense is the reverse of the member: 0 means windowed, anything else full screen.
    // SaveSettings writes it the same way.
    if (ReadRegistryInt("ScreenMode", value))
        windowed = value == 0;
    ReadRegistryInt("PreferredX", preferredX);
    ReadRegistryInt("PreferredY", preferredY);
    if (ReadRegistryInt("CustomCursors", value))
        SetCustomCursorsEnabled(value != 0);
    ReadRegistryBool("WaitForVSync", waitForVSync);
    ReadRegistryInt("InProgress", value);
    // The mark stays at 1 until SaveSettings sets it back to 0, so a run that ends without saving
    // leaves it behind.
    if (!screenSaverMode)
        WriteRegistryInt(1, "InProgress");
}

void LumoAppBase::SaveSettings()
{
    WriteRegistryInt(static_cast<int32_t>(musicLevel * 100), "MusicVolume");
    WriteRegistryInt(static_cast<int32_t>(soundLevel * 100), "SfxVolume");
    // Automatic mutes are taken out so that only the user's own is remembered: counts of 2 and 1
    // store 1, counts of 1 and 1 store 0.
    WriteRegistryInt(muteCount - autoMuteCount > 0 ? 1 : 0, "Muted");
    WriteRegistryInt(windowed ? 0 : 1, "ScreenMode");
    WriteRegistryInt(preferredX, "PreferredX");
    WriteRegistryInt(preferredY, "PreferredY");
    WriteRegistryInt(customCursors ? 1 : 0, "CustomCursors");
    WriteRegistryInt(0, "InProgress");
    WriteRegistryBool("WaitForVSync", waitForVSync);
}

// ---- Command line ----

bool LumoAppBase::IsRelativeDemoPath(const std::string& path)
{
    // This test has to come first, since the next one reads the second character.
    if (path.size() < 2)
        return true;
    if (path[1] == ':')
        return false;
    if (path.size() >= 3 && path[2] == '\\')
        return false;
    // A path of this system's own form is absolute too.
    return path[0] != '/';
}

void LumoAppBase::ReadCommandLine()
{
    const char* line = GetCommandLineA();
    std::string text = line ? line : "";
    size_t position = 0;
    bool ok = true;
    // A quoted program path may contain blanks, so the search for the first option starts after
    // the closing quote. If that quote is missing, no options are applied.
    if (!text.empty() && text[0] == '"') {
        size_t close = text.find('"', 1);
        if (close == std::string::npos)
            ok = false;
        else
            position = close + 1;
    }
    if (ok) {
        size_t blank = text.find(' ', position);
        if (blank != std::string::npos)
            SplitCommandLine(text.substr(blank + 1));
    }
    commandLineRead = true;
}

// Walks the text once, collecting a name up to "=" and a value after it. For -demofile="my
// demo.dmo" -play, the closing quote ends the first option with its blank kept in the value, and
// the end of the text finishes "-play" with an empty value.
void LumoAppBase::SplitCommandLine(const std::string& text)
{
    std::string name;
    std::string value;
    bool inQuotes = false;
    bool valueMode = false;
    auto finish = [&] {
        // Empty names are skipped, so repeated blanks, or a blank right after a closing quote, do
        // no harm.
        if (!name.empty())
            ApplyOption(name, value);
        name.clear();
        value.clear();
        valueMode = false;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool end = false;
        if (c == '"') {
            inQuotes = !inQuotes;
            if (!inQuotes)
                end = true;
        } else if (c == ' ' && !inQuotes) {
            end = true;
        } else if (c == '=') {
            valueMode = true;
        } else if (valueMode) {
            value += c;
        } else {
            name += c;
        }
        // The last character has no blank after it to end the option, so reaching it does.
        if (end || i + 1 == text.size())
            finish();
    }
}

// Options take effect in the order given, so of "-play" and "-record" the later wins; each clears
// the other's flag.
void LumoAppBase::ApplyOption(const std::string& name, const std::string& value)
{
    if (name == "-play") {
        demo.playing = true;
        demo.recording = false;
    } else if (name == "-record") {
        demo.recording = true;
        demo.playing = false;
    } else if (name == "-demofile") {
        demo.demoFileName = IsRelativeDemoPath(value) ? GetDataFolder() + value : value;
    } else if (name == "-recnum") {
        // atoi gives 0 for a missing or non-numeric value, which then falls back to 5.
        int32_t limit = std::atoi(value.c_str());
        if (limit <= 0)
            limit = 5;
        // Numbered demos are counted where they are written: in the data folder.
        int32_t highest = FindNumberedDemo(demo.demoBaseName, limit, true);
        std::string file = demo.demoBaseName + std::to_string(highest + 1) + ".dmo";
        demo.demoFileName = IsRelativeDemoPath(file) ? GetDataFolder() + file : file;
        demo.recording = true;
        demo.playing = false;
    } else if (name == "-playnum") {
        // The value counts back from the newest, with 1 or nothing meaning the newest itself. With
        // 7 as the highest number, "-playnum=3" gives back = 2 and plays number 5.
        int32_t back = std::max(0, std::atoi(value.c_str()) - 1);
        int32_t highest = FindNumberedDemo(demo.demoBaseName, back, false);
        std::string file = demo.demoBaseName + std::to_string(highest - back) + ".dmo";
        // Played from the folder they were counted in.
        demo.demoFileName = IsRelativeDemoPath(file) ? GetDataFolder() + file : file;
        demo.playing = true;
        demo.recording = false;
    } else if (name == "-screensaver") {
        screenSaverMode = true;
    } else if (name == "-changedir") {
        programFolder = value;
    } else {
        ShowError(LookupText("INVALID_COMMANDLINE_PARAM", "Invalid command line parameter: ") + name);
        ExitNow(1);
    }
}

// Returns the highest number in use, or 0 when there is none, so recording starts at 1. With
// deleteOldest it also removes the lowest-numbered demo once limit is reached.
int32_t LumoAppBase::FindNumberedDemo(const std::string& base, int32_t limit, bool deleteOldest)
{
    // Numbered demos live in the data folder (or the working folder when it is empty).
    std::string folderPrefix = IsRelativeDemoPath(base) ? GetDataFolder() : std::string();
    std::string pattern = folderPrefix + base + "*.dmo";
    // Found names carry no folder, so they are compared with the base name alone.
    std::string stem = GetFileBaseName(base);
    std::vector<int32_t> numbers;
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string file = found.cFileName;
            // The length check guarantees at least one character between stem and extension, which
            // keeps the substr below in range. In this do-while, continue still runs
            // FindNextFileA, so the search moves on.
            if (file.size() <= stem.size() + 4 || file.compare(0, stem.size(), stem) != 0 ||
                file.compare(file.size() - 4, 4, ".dmo") != 0)
                continue;
            std::string digits = file.substr(stem.size(), file.size() - stem.size() - 4);
            // The wildcard also matches names with other text after the stem, which are dropped
            // here. Nine digits at most keep the number within int32_t.
            if (digits.empty() || digits.size() > 9 ||
                !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
                continue;
            numbers.push_back(std::atoi(digits.c_str()));
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    if (numbers.empty())
        return 0;
    // Sorting the numbers rather than the names puts 10 after 9.
    std::sort(numbers.begin(), numbers.end());
    // At most one file goes per call. With 3, 4 and 5 present and a limit of 3, number 3 is
    // deleted and 5 returned, so the new recording becomes 6.
    if (static_cast<int32_t>(numbers.size()) >= limit && deleteOldest)
        DeleteFileA((folderPrefix + base + std::to_string(numbers.front()) + ".dmo").c_str());
    return numbers.back();
}

// ---- Folders ----

void LumoAppBase::ChangeWorkingFolder(const std::string& folder) { SetCurrentDirectoryA(folder.c_str()); }

}  // namespace Lumo
