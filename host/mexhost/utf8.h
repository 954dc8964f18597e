// UTF-8 as the host's 16-bit character units need it: encoding a code point,
// decoding one sequence strictly, and char data to UTF-8 text; the byte
// order marks of a text, and UTF-16 text to UTF-8.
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

// The length of the UTF-8 byte order mark at the start of s, or 0: the
// text proper starts past it.
inline size_t utf8_mark_length(std::string_view s) { return s.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0; }

// The byte order of UTF-16 text that starts with its byte order mark.
enum class Utf16Order { None, Little, Big };

inline Utf16Order utf16_order(std::string_view s)
{
    if (s.substr(0, 2) == "\xFF\xFE") return Utf16Order::Little;
    if (s.substr(0, 2) == "\xFE\xFF") return Utf16Order::Big;
    return Utf16Order::None;
}

// UTF-16 text past its byte order mark (an odd last byte ignored) as UTF-8.
// False when a surrogate is not one of a pair.
inline bool utf16_to_utf8(std::string_view s, Utf16Order order, std::string& out)
{
    const bool le = order == Utf16Order::Little;
    out.clear();
    out.reserve(s.size() / 2);
    for (size_t i = 2; i + 1 < s.size(); i += 2) {
        const unsigned char a = static_cast<unsigned char>(s[i]), b = static_cast<unsigned char>(s[i + 1]);
        uint32_t cp = le ? a | (b << 8) : (a << 8) | b;
        if (cp >= 0xD800 && cp < 0xE000) {
            const bool pair = cp < 0xDC00 && i + 3 < s.size();
            const unsigned char c = pair ? static_cast<unsigned char>(s[i + 2]) : 0;
            const unsigned char d = pair ? static_cast<unsigned char>(s[i + 3]) : 0;
            const uint32_t low = le ? c | (d << 8) : (c << 8) | d;
            if (!pair || low < 0xDC00 || low >= 0xE000) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        append_utf8(out, cp);
    }
    return true;
}

}  // namespace mexhost
