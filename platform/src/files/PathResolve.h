/*
 * Declares the path lookup and the comparison it uses, which folds ASCII letters only.
 */
#pragma once
#include <string>

namespace LumoPlatform {

inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringAsciiCase(const std::string& a, const char* b);

std::string ResolvePath(const char* path);

}  // namespace LumoPlatform
