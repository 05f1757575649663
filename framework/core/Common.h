#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

namespace Lumo {

// Windows version tests. The answer is cached once the system has told it; when it
// cannot tell, the answer is false and the next call asks again.
bool IsWindows9x();
bool IsWindowsAboveVersion5();

// The folder that saved games, screenshots and dumps go under. Only set on systems
// above version 5; elsewhere it stays empty so files land in the working folder.
void SetDataFolder(const std::string& path);
std::string GetDataFolder();

// Case mapping of the C locale: only A to Z change.
std::string ToLowerCase(const std::string& text);
// Each byte (0..255) becomes the wide character of the same value.
std::wstring WidenString(const std::string& text);
// Wide to multibyte in the current locale; empty when the text cannot be converted.
std::string NarrowString(const std::wstring& text);
std::string StringCopy(const std::string& text);
std::string NarrowStringCopy(const std::wstring& text);
std::wstring WidenStringCopy(const std::string& text);
std::string Trim(const std::string& text);
// Index of the first case-insensitive occurrence of pattern, or -1.
int32_t FindIgnoringCase(const std::string& text, const std::string& pattern);
// "1,234,567"; empty for a negative number.
std::string GroupDigits(int32_t value);

// Texts longer than this are cut to kFormatStringLimit - 1 characters.
constexpr size_t kFormatStringLimit = 1310720;
std::string FormatStringV(const char* format, va_list args);
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// &lt; &amp; &gt; &quot; &apos; &nbsp; &cr; in one pass; other names leave a lone '&'.
std::string DecodeXmlEntities(const std::string& text);
std::wstring DecodeXmlEntitiesW(const std::wstring& text);

// Strict parsers: optional '-', decimal digits, hexadecimal after "0x" for integers,
// an optional fraction for reals. Anything else fails and stores 0.
bool ParseInt(const std::string& text, int32_t* value);
bool ParseDouble(const std::string& text, double* value);

// Resolves a relative path against a base folder, folding its leading "." and ".."
// components. A path with a drive letter, or a POSIX absolute path, is returned as
// it is.
std::string ResolveRelativePath(const std::string& relativePath, const std::string& baseFolder);
// Deletes a folder and everything in it; true when everything was removed.
bool DeleteDirectoryTree(const std::string& folder);
// Creates every folder along the path; failures are ignored.
void MakeDirectoryPath(const std::string& path);
std::string GetFileBaseName(const std::string& path);
std::string DirectoryOfPath(const std::string& path);
std::string StripTrailingSlash(const std::string& path);
std::string EnsureTrailingSlash(const std::string& path);
// Last-write time in seconds since 1970-01-01 UTC; 0 when the file is missing.
int64_t FileModifiedTime(const std::string& path);

}  // namespace Lumo
