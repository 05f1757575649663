#pragma once
// The page and report templates built into the library, each with its checksum.
#include <cstdint>
#include <string_view>

namespace Lumo {

inline constexpr int kSendPageId = 101;
inline constexpr int kReportId = 102;
inline constexpr int kEmptyPageId = 104;
inline constexpr int kLookPageId = 106;
inline constexpr const char* kHtmlType = "HTML";
inline constexpr const char* kXmlType = "XML";

// A template of the library: its bytes, and its checksum resource (4 bytes holding the
// little-endian RotXorHash of the bytes).
struct ResourceBlock {
    std::string_view data;
    std::string_view checksum;

    bool Load(int id, const char* type);
    bool LoadChecksum(int id);
    void Release()
    {
        data = {};
        checksum = {};
    }
};

// Loads the template and checks it against its checksum.
bool LoadCheckedResource(ResourceBlock& block, int id, const char* type);

// For tests: replaces a template's bytes (null restores the built-in one), so that a
// damaged template can be shown to be refused.
void OverrideTemplateForTest(int id, const char* bytes);

}  // namespace Lumo
