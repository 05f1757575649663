/*
 * Turns the registry's keys and values into the text of the settings file and back, and keeps the
 * in-memory tree complete. Serializing writes a header, then each key as a bracketed path followed
 * by its values in hex; parsing walks the same lines, remembering the key that the values below
 * belong to. Names pass through a percent escape on the way out and its reverse on the way in, so
 * a line can be split at its punctuation. Lower-cased text is the map key, while the original
 * spelling is kept beside it for writing.
 */
#include "registry/SettingsStore.h"

#include <cstdio>
#include <cstdlib>

namespace LumoPlatform {

namespace {

constexpr const char* kHeader = "Lumo settings 1";

// Names are written as printable ASCII: every byte that could end a field, and every
// byte outside printable ASCII, becomes %XX.
std::string Escape(const std::string& text)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        // Escaping '%' itself keeps the text reversible, and control bytes cover line ends, so a
        // name never spans two lines. "Vol=1" becomes "Vol%3D1".
        if (c < 0x20 || c >= 0x7F || c == '%' || c == '"' || c == '[' || c == ']' || c == '=') {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// On false, out may hold the part decoded so far, so callers must drop it.
bool Unescape(const std::string& text, std::string* out)
{
    out->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out->push_back(text[i]);
            continue;
        }
        // Both digits must be present: in "A%4" the '%' is at 1 and 1 + 2 reaches the size 3, so
        // the text is refused.
        if (i + 2 >= text.size()) {
            return false;
        }
        int high = HexDigit(text[i + 1]);
        int low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0) {
            return false;
        }
        out->push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return true;
}

}  // namespace

// Only A to Z change, whatever the locale, so lookups stay stable and bytes outside ASCII are
// compared exactly.
std::string LowerAscii(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

bool AddKeyWithParents(RegistryKeys& keys, const std::string& path)
{
    bool added = false;
    size_t end = 0;
    while (true) {
        end = path.find('\\', end);
        std::string prefix = end == std::string::npos ? path : path.substr(0, end);
        std::string lower = LowerAscii(prefix);
        if (keys.find(lower) == keys.end()) {
            keys[lower].path = prefix;
            // Overwritten for each missing prefix, so only the last one, the full path, can leave
            // it true. For "A\B" with both missing it is false after "A" and true after "A\B".
            added = end == std::string::npos;
        }
        if (end == std::string::npos) {
            return added;
        }
        ++end;
    }
}

std::string SerializeRegistry(const RegistryKeys& keys)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out = std::string(kHeader) + "\n";
    // A parent's lower-case path is a prefix of its children's, so the map's order writes it first
    // and parsing restores the parent's own spelling.
    for (const auto& [lower, key] : keys) {
        out += "[" + Escape(key.path) + "]\n";
        for (const auto& [lowerName, value] : key.values) {
            // Type 4 with bytes 01 00 gives "Vol%3D1"=4:0100; a value without bytes ends at the
            // colon.
            out += "\"" + Escape(value.name) + "\"=" + std::to_string(value.type) + ":";
            for (uint8_t b : value.bytes) {
                out += hex[b >> 4];
                out += hex[b & 15];
            }
            out += "\n";
        }
    }
    return out;
}

RegistryKeys ParseRegistry(const std::string& text)
{
    RegistryKeys keys;
    RegistryKey* current = nullptr;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string::npos) {
            eol = text.size();
        }
        std::string line = text.substr(pos, eol - pos);
        pos = eol + 1;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::string decoded;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            // Cleared before decoding, so the values under an unreadable key line are skipped
            // instead of landing in the previous key.
            current = nullptr;
            if (Unescape(line.substr(1, line.size() - 2), &decoded) && !decoded.empty()) {
                AddKeyWithParents(keys, decoded);
                // The pointer stays valid while more keys are added, because map insertions do not
                // move existing elements.
                current = &keys[LowerAscii(decoded)];
            }
            continue;
        }
        if (current == nullptr || line.empty() || line.front() != '"') {
            continue;
        }
        size_t quote = line.find('"', 1);
        if (quote == std::string::npos || quote + 1 >= line.size() || line[quote + 1] != '=' ||
            !Unescape(line.substr(1, quote - 1), &decoded)) {
            continue;
        }
        size_t colon = line.find(':', quote + 2);
        // An empty type is refused here, since strtoul would turn it into 0 and stop at the
        // terminator like a good number.
        if (colon == std::string::npos || colon == quote + 2) {
            continue;
        }
        std::string typeText = line.substr(quote + 2, colon - quote - 2);
        char* typeEnd = nullptr;
        unsigned long type = std::strtoul(typeText.c_str(), &typeEnd, 10);
        std::string hexText = line.substr(colon + 1);
        if (*typeEnd != '\0' || type > 0xFFFFFFFFul || hexText.size() % 2 != 0) {
            continue;
        }
        RegistryValue value;
        value.name = decoded;
        value.type = static_cast<DWORD>(type);
        bool ok = true;
        for (size_t i = 0; i < hexText.size(); i += 2) {
            int high = HexDigit(hexText[i]);
            int low = HexDigit(hexText[i + 1]);
            if (high < 0 || low < 0) {
                ok = false;
                break;
            }
            value.bytes.push_back(static_cast<uint8_t>(high * 16 + low));
        }
        if (ok) {
            // A repeated name replaces the earlier value. std::move is only a cast, so the name is
            // still intact when the index is computed.
            current->values[LowerAscii(value.name)] = std::move(value);
        }
    }
    return keys;
}

}  // namespace LumoPlatform
