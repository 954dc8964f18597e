// Reading a data file whole: straight into a string of the file's size,
// charged to the read's budget, its first block checked for binary bytes
// before the rest is read; UTF-16 converted to UTF-8.
#include "text_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "utf8.h"

namespace mexhost {

namespace {

std::FILE* open_for_reading(const std::string& path)
{
#if defined(_WIN32)
    // The name is UTF-8; the C library's narrow names are in the ANSI code page.
    const std::filesystem::path p = std::filesystem::u8path(path);
    return _wfopen(p.c_str(), L"rb");
#else
    return std::fopen(path.c_str(), "rb");
#endif
}

DataFileError not_text(const std::string& path, const char* reader)
{
    return DataFileError{std::string(reader) + " cannot read '" + path +
                         "': it is not text (it holds NUL bytes; UTF-16 text needs a byte order mark)."};
}

// The first bytes of a data file: those of a text other than UTF-16 with a
// byte order mark hold no NUL, so a binary file (or a device such as
// /dev/zero) is refused before more of it is read.
void refuse_binary_start(std::string_view first, const std::string& path, const char* reader)
{
    if (utf16_order(first) != Utf16Order::None) return;
    if (std::memchr(first.data(), '\0', first.size())) throw not_text(path, reader);
}

// The text of a data file as UTF-8: UTF-16 with a byte order mark is
// converted; other text with NUL bytes in it is refused.
std::string as_utf8(std::string text, const std::string& path, const char* reader)
{
    const Utf16Order order = utf16_order(text);
    if (order != Utf16Order::None) {
        std::string out;
        if (!utf16_to_utf8(text, order, out))
            throw DataFileError{std::string(reader) + " cannot read '" + path + "': it is not valid UTF-16 text."};
        text.swap(out);
    }
    if (std::memchr(text.data(), '\0', text.size())) throw not_text(path, reader);
    return text;
}

// The whole file, its bytes charged to `budget` (when given) before they are
// read. For a data file's `reader`, a first block of bytes that is not text
// is refused before the rest is read.
std::string read_text(const std::string& path, const std::string& missing, ReadBudget* budget,
                      const char* reader = nullptr)
{
    std::FILE* f = open_for_reading(path);
    if (!f) throw DataFileError{missing};
    struct Closer {
        std::FILE* f;
        ~Closer() { std::fclose(f); }
    } closer{f};
    std::string text;
    // Read straight into a string of the file's size where it is known;
    // the loop takes whatever is left (or all of a pipe).
    std::error_code ec;
#if defined(_WIN32)
    const auto size = std::filesystem::file_size(std::filesystem::u8path(path), ec);
#else
    const auto size = std::filesystem::file_size(path, ec);
#endif
    char buffer[1 << 16];
    size_t got = std::fread(buffer, 1, sizeof buffer, f);
    if (std::ferror(f)) throw DataFileError{missing};
    if (reader) refuse_binary_start(std::string_view(buffer, got), path, reader);
    if (!ec && size > got) {
        if (budget) budget->charge(static_cast<size_t>(std::min<uintmax_t>(size, SIZE_MAX)));
        text.resize(static_cast<size_t>(size));
        std::memcpy(text.data(), buffer, got);
        text.resize(got + std::fread(text.data() + got, 1, text.size() - got, f));
    } else {
        if (budget) budget->charge(got);
        text.assign(buffer, got);
    }
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        if (budget) budget->charge(got);
        text.append(buffer, got);
    }
    if (std::ferror(f)) throw DataFileError{missing};
    return text;
}

}  // namespace

std::string data_file_text(const std::string& path, const std::string& missing, ReadBudget& budget,
                           const char* reader)
{
    return as_utf8(read_text(path, missing, &budget, reader), path, reader);
}

std::string read_file(const std::string& path, const std::string& missing) { return read_text(path, missing, nullptr); }

}  // namespace mexhost
