#pragma once
// Text helpers: case, wide and narrow conversion, trimming, formatting, XML entities.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Lumo {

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
// Compares as the C library's case-insensitive comparison does in the C locale (A to Z
// fold to a to z, bytes compared unsigned, up to the first NUL): <0, 0 or >0.
int CompareNoCase(const std::string& a, const std::string& b);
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

}  // namespace Lumo
