// UTF-8 as the host's 16-bit character units need it: encoding a code point,
// decoding one sequence strictly, and char data to UTF-8 text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mexhost {

// False for a UTF-8 continuation byte: counting the others counts characters,
// the columns of a line.
inline bool starts_character(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

inline void append_utf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The length of the UTF-8 sequence at s[i] and its code point, or 0 when the
// bytes there are not one (overlong forms, surrogates and values past
// U+10FFFF included).
inline size_t decode_utf8(std::string_view s, size_t i, uint32_t& cp)
{
    const unsigned char b = static_cast<unsigned char>(s[i]);
    size_t len;
    if (b < 0x80) {
        cp = b;
        return 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        cp = b & 0x1Fu;
        len = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        cp = b & 0x0Fu;
        len = 3;
    } else if (b >= 0xF0 && b <= 0xF4) {
        cp = b & 0x07u;
        len = 4;
    } else {
        return 0;
    }
    for (size_t k = 1; k < len; ++k) {
        const unsigned char cb = i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0;
        if ((cb & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (cb & 0x3Fu);
    }
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

inline bool is_valid_utf8(std::string_view s)
{
    uint32_t cp;
    for (size_t i = 0; i < s.size();) {
        const size_t len = decode_utf8(s, i, cp);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

// 16-bit units read from units[first], units[first + step], ... as UTF-8; a
// lone surrogate becomes U+FFFD.
inline void append_units(std::string& out, const uint16_t* units, size_t count, size_t first, size_t step)
{
    for (size_t k = 0; k < count; ++k) {
        uint32_t u = units[first + k * step];
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < count) {
            const uint32_t low = units[first + (k + 1) * step];
            if (low >= 0xDC00 && low <= 0xDFFF) {
                append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                ++k;
                continue;
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD;
        append_utf8(out, u);
    }
}

}  // namespace mexhost
