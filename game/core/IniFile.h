#pragma once
// The game's INI reader. It keeps the last file it read in memory, so a run of lookups
// in one file reads it once; a lookup in another file replaces it.
//
// The text as the reader understands it: sections begin with a name in square
// brackets, entries are key=value, the value runs to the end of its line. No comments,
// no escapes, names compared case-sensitively. Its quirks, which the game's files
// rely on, are kept: see IniFindValue.
#include <cstddef>
#include <cstdint>
#include <string>

namespace Lumo {

// The value of `key` in `section` of the text, looked up as the game always has:
// - A bracket's contents match the section when they are as many characters as its
//   name (blanks, tabs, CR and LF counted) and every other character equals the
//   name's character at its place; the first match wins.
// - A '[' anywhere after that (also inside a value) ends the section.
// - A key is the run from the first non-blank character of a line (or after an '=' that
//   did not match) to just before the next '=', compared the same way; so "key =v"
//   does not match "key".
// - The value skips blanks and line ends (an empty value takes the next line's text),
//   then runs to the end of its line, inner and trailing blanks included.
// False when the section or key is missing or the value is longer than n characters;
// `value` is then empty. Never reads beyond `size` bytes.
bool IniFindValue(const uint8_t* text, size_t size, const std::string& section, const std::string& key,
                  std::string& value, int n);

// True when the text holds the section, matched as IniFindValue matches it.
bool IniHasSection(const uint8_t* text, size_t size, const std::string& section);
// The number of bracketed names in the text, each of which may match one section name.
// Since a blank matches any character, one bracket can stand for many names; a count
// of sections a file promises is only as good as this.
size_t IniCountSections(const uint8_t* text, size_t size);

// The value of key in section of the INI file, at most n characters; `out` is empty when
// the file, section or key is missing or the value is longer.
bool IniGetString(const std::string& file, const std::string& section, const std::string& key, std::string& out, int n);
// The leading decimal number of the value (optional sign; 0 when there is none),
// clamped to the int range. `out` changes only when the value was found.
bool IniGetInt(const std::string& file, const std::string& section, const std::string& key, int& out);
// The leading decimal floating-point number of the value, as a 32-bit float (0 when
// there is none). `out` changes only when the value was found.
bool IniGetFloat(const std::string& file, const std::string& section, const std::string& key, float& out);

// Both drop the cached file, so the next lookup reads its file again: the first when
// the application ends, the second when the bonus level ends.
void IniFreeCache();
void IniResetCache();

// The number IniGetInt reads from a value.
int IniParseInt(const std::string& value);

}  // namespace Lumo
