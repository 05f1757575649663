#pragma once
// Checked files: a 16-byte header (magic, version, RotXorHash of the rest, whole size)
// in front of a body. Reading refuses any file whose header does not match; writing goes
// to a temporary file that is renamed into place, so a failed write never damages the
// file that was there.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Lumo {

inline constexpr size_t kCheckedHeaderSize = 16;
inline constexpr char kTablesMagic[] = "HS13";
inline constexpr char kGameMagic[] = "ST13";

// Header followed by body.
std::vector<uint8_t> SealCheckedBytes(const std::vector<uint8_t>& body, const char* magic, int32_t version);
// The whole file: at least 16 bytes, its size, magic, version and hash as recorded.
bool CheckCheckedBytes(const uint8_t* file, size_t size, const char* magic, int32_t version);

// Reads the whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes);
// The temporary file is "<target>.tmp" followed by six random letters or digits.
inline constexpr size_t kTemporarySuffixSize = 10;
// The longest file name the file systems we run on accept, in bytes.
inline constexpr size_t kMaxFileNameSize = 255;
// Writes a temporary file made anew beside the target, flushes it to the disk and
// renames it into place; the temporary file is removed when any step fails.
bool ReplaceFile(const std::string& path, const std::vector<uint8_t>& bytes);

// "Ranklet_%s.sav" with every byte other than an ASCII letter or digit made "_", the
// profile cut so that the name with a temporary suffix stays within kMaxFileNameSize;
// a null or empty profile gives "Ranklet_null.sav".
std::string GameFileName(const char* profileName);

// "<folder>/<name>", or the bare name when there is no folder.
std::string JoinPath(const std::string& folder, const std::string& name);

}  // namespace Lumo
