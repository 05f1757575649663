#pragma once
// What the text table offers the other parts: the set of characters the game draws
// from it, so that the fonts can be checked to hold every one of them.
#include <cstdint>
#include <set>

namespace Builder {

// Every character of every text of the table as Windows-1252 codes (the fonts' 8-bit
// character codes), together with the characters the game formats into numbers and
// labels (digits, blank, "-", ".", ":", ",", "x") and those of its built-in words.
std::set<uint8_t> TextCharacters();

}  // namespace Builder
