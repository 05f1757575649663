/*
 * Turns text into integers and reals one character at a time. Both parsers store 0 first and write
 * the result only at the end, so a failure part way leaves 0 behind. Neither skips spaces or
 * accepts a plus sign or an exponent.
 */
#include "core/Parse.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/files.h"
#include "platform/version.h"

namespace Lumo {

bool ParseInt(const std::string& text, int32_t* value)
{
    *value = 0;
    if (text.empty())
        return false;
    size_t i = 0;
    bool negative = false;
    if (text[0] == '-') {
        negative = true;
        i = 1;
    }
    // A decimal number must fit the signed range; a hexadecimal one may use all 32 bits
    // (packed colours such as 0xFF00FF00 are written that way) and keeps their pattern.
    // Anything longer is a failure, never a wrapped value.
    uint64_t result = 0;
    uint64_t base = 10;
    for (; i < text.size(); ++i) {
        char c = text[i];
        // In "0x1F" the x comes at index 1 after a zero, which switches the base to 16; in "1x"
        // result is already 1, so the x fails as a digit.
        if ((c == 'x' || c == 'X') && i == 1 && result == 0) {
            base = 16;
            continue;
        }
        uint64_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint64_t>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = static_cast<uint64_t>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = static_cast<uint64_t>(c - 'A' + 10);
        else
            return false;
        result = result * base + digit;
        // Checking after each digit keeps result within 32 bits, so the next multiplication cannot
        // overflow 64 bits however long the text is.
        if (result > 0xFFFFFFFFu)
            return false;
    }
    // The negative limit is one larger, so "-2147483648" parses while "2147483648" fails.
    const uint64_t limit = base == 16 ? 0xFFFFFFFFu : negative ? 0x80000000u : 0x7FFFFFFFu;
    if (result > limit)
        return false;
    uint32_t bits = static_cast<uint32_t>(result);
    // Negating as unsigned avoids signed overflow for 0x80000000, which maps to itself.
    if (negative)
        bits = 0u - bits;
    *value = static_cast<int32_t>(bits);
    return true;
}

bool ParseDouble(const std::string& text, double* value)
{
    *value = 0;
    if (text.empty())
        return false;
    size_t i = 0;
    bool negative = false;
    if (text[0] == '-') {
        negative = true;
        i = 1;
    }
    double result = 0;
    bool fraction = false;
    double factor = 0.1;
    for (; i < text.size(); ++i) {
        char c = text[i];
        // A second point falls through to the digit test and fails.
        if (c == '.' && !fraction) {
            fraction = true;
            continue;
        }
        if (c < '0' || c > '9')
            return false;
        int digit = c - '0';
        if (fraction) {
            // For "1.25" result goes 1, 1.2, 1.25 as factor drops from 0.1 to 0.01.
            result += digit * factor;
            factor /= 10;
        } else {
            result = result * 10 + digit;
        }
    }
    *value = negative ? -result : result;
    return true;
}

}  // namespace Lumo
