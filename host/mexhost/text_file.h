// A data file read whole, as UTF-8 text, with what it holds charged to a
// budget against the memory limit.
#pragma once

#include <atomic>
#include <cstddef>
#include <new>
#include <string>

#include "datafile.h"
#include "standin.h"

namespace mexhost {

// What the reader holds at once (the file's text, the values read and how
// rows are laid out, the matrix), against the memory limit, so that a file
// whose matrix cannot be made fails before its buffers grow past the limit.
// The threads of one read charge it together.
class ReadBudget {
public:
    ReadBudget() : limit_(standin::memory_limit()) {}
    void charge(size_t bytes)
    {
        if (bytes > limit_) throw std::bad_alloc();
        const size_t before = used_.fetch_add(bytes);
        if (before > limit_ - bytes) throw std::bad_alloc();
    }
    void release(size_t bytes) { used_.fetch_sub(bytes); }
    size_t used() const { return used_.load(); }

private:
    size_t limit_;
    std::atomic<size_t> used_{0};
};

// The text of the data file `path` for `reader` (readmatrix, load) as
// UTF-8, its bytes charged to `budget` before they are read: UTF-16 with a
// byte order mark is converted; a file whose first block holds a NUL byte
// is refused before the rest is read, as is other text with NUL bytes in
// it. Throws DataFileError, with `missing` when the file cannot be opened
// or read.
std::string data_file_text(const std::string& path, const std::string& missing, ReadBudget& budget,
                           const char* reader);

}  // namespace mexhost
