/*
 * Turns INI bytes into callback calls, one for each key and value it recognises, in file order.
 * ParseIniText settles the encoding: text with a UTF-16 byte-order mark is converted to a code
 * page first, other text passes through unchanged. Both routes end in ParseBytes, a state machine
 * that looks at one byte at a time. The callback runs before ParseIniText returns, and the strings
 * it receives are valid only during that call.
 */
#include "ranklet/IniParser.h"

#include "ranklet/CodePage.h"

#include <cctype>
#include <cstdlib>
#include <vector>

namespace Lumo {

namespace {

enum class State { LineStart, Key, AfterEquals, Value, Quoted, Escape, Comment };

void CutTrailingSpaces(std::string& text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
}

void ParseBytes(const char* text, size_t length, IniKeyCallback callback, void* user)
{
    State state = State::LineStart;
    std::string key;
    std::string value;
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        const bool lineEnd = c == '\r' || c == '\n';
        switch (state) {
        case State::LineStart:
            if (c == '#' || c == ';') {
                state = State::Comment;
            } else if ((c == '\\' || c == '/') && i + 1 < length && text[i + 1] == c) {
                ++i;
                state = State::Comment;
            } else if (c == ' ' || lineEnd) {
            } else {
                // A tab or a single slash also opens a key, since only spaces and line ends are
                // skipped here.
                key.assign(1, c);
                state = State::Key;
            }
            break;
        case State::Key:
            if (lineEnd) {
                // A line that ends before an equals sign is dropped without a callback.
                state = State::LineStart;
            } else if (c == '=') {
                CutTrailingSpaces(key);
                state = State::AfterEquals;
            } else {
                key += c;
            }
            break;
        case State::AfterEquals:
            if (lineEnd) {
                // A key with nothing after the equals sign is still reported, with an empty value.
                callback(key, std::string(), user);
                state = State::LineStart;
            } else if (c == ' ') {
            } else if (c == '"') {
                value.clear();
                state = State::Quoted;
            } else {
                value.assign(1, c);
                state = State::Value;
            }
            break;
        case State::Value:
            if (lineEnd) {
                CutTrailingSpaces(value);
                callback(key, value, user);
                state = State::LineStart;
            } else {
                // Comment signs count only at a line start, so a = b ; c yields the value b ; c.
                value += c;
            }
            break;
        case State::Quoted:
            if (c == '"') {
                callback(key, value, user);
                // The rest of the line is read like a new line, which lets a comment follow the
                // closing quote.
                state = State::LineStart;
            } else if (c == '/' || c == '\\') {
                state = State::Escape;
            } else {
                value += c;
            }
            break;
        case State::Escape:
            value += c;
            state = State::Quoted;
            break;
        case State::Comment:
            if (lineEnd)
                state = State::LineStart;
            break;
        }
    }
    // The text may end without a line break. A key after its equals sign or a plain value is still
    // reported then; a quoted value without its closing quote is not.
    if (state == State::AfterEquals) {
        callback(key, std::string(), user);
    } else if (state == State::Value) {
        CutTrailingSpaces(value);
        callback(key, value, user);
    }
}

// wcstol with base 0 over UTF-16 characters: blanks, sign, "0x" hex, leading-0 octal.
uint32_t ReadCodePageNumber(const std::vector<char16_t>& chars, size_t at)
{
    std::string digits;
    while (at < chars.size() && (chars[at] == ' ' || chars[at] == '\t'))
        ++at;
    for (; at < chars.size() && chars[at] < 0x80 && digits.size() < 32; ++at) {
        char c = static_cast<char>(chars[at]);
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '+')
            break;
        digits += c;
    }
    return static_cast<uint32_t>(std::strtol(digits.c_str(), nullptr, 0));
}

}  // namespace

void ParseIniText(const uint8_t* text, size_t length, IniKeyCallback callback, void* user)
{
    if (text == nullptr || callback == nullptr)
        return;
    if (length >= 2 && text[0] == 0xFF && text[1] == 0xFE) {
        std::vector<char16_t> chars(length / 2);
        for (size_t i = 0; i < chars.size(); ++i)
            chars[i] = static_cast<char16_t>(text[2 * i] | text[2 * i + 1] << 8);
        uint32_t codePage = 1252;
        static constexpr char kMarker[] = "//codepage ";
        if (chars.size() >= 12) {
            bool marked = true;
            for (size_t i = 0; i < 11 && marked; ++i) {
                // chars[0] is the byte-order mark, so the 11 marker characters sit at 1 to 11 and
                // the number starts at 12. The marker line stays in the text, where ParseBytes
                // skips it as a comment.
                char16_t c = chars[i + 1];
                marked = c < 0x80 && std::tolower(static_cast<int>(c)) == kMarker[i];
            }
            if (marked)
                codePage = ReadCodePageNumber(chars, 12);
        }
        const std::string converted = Utf16ToCodePage(chars.data() + 1, chars.size() - 1, codePage);
        ParseBytes(converted.data(), converted.size(), callback, user);
        return;
    }
    ParseBytes(reinterpret_cast<const char*>(text), length, callback, user);
}

}  // namespace Lumo
