// The data rows of delimited text, read in parts on threads and joined.
#include "rows.h"

#include <cstring>
#include <limits>
#include <new>
#include <thread>

#include "number.h"
#include "records.h"

namespace mexhost {

namespace {

// Files from this size on are read by several threads.
constexpr size_t PARALLEL_BYTES = 4u << 20;
constexpr unsigned MAX_THREADS = 8;

// The records of `text` that start in [begin, stop); begin is where one
// starts. Returns where the next record starts: stop, unless the last one
// read runs past it.
size_t parse_rows(std::string_view text, size_t begin, size_t stop, char delimiter, char decimal, Block& b,
                  ReadBudget& budget)
{
    Records records(text, delimiter, begin);
    std::string_view record;
    b.values.reserve((stop - begin) / 16);  // a number and its delimiter take 16 bytes or more, mostly
    while (records.position() < stop && next_data_record(records, record)) {
        if (trim(record).empty()) continue;
        const size_t before = b.values.size();
        fields(record, delimiter, [&](std::string_view f) { b.values.push(field_value(f, decimal)); });
        const size_t length = b.values.size() - before;
        if (b.runs.empty() || b.runs.back().second != length) {
            if (b.runs.size() == b.runs.capacity()) budget.charge(std::max<size_t>(16, b.runs.size()) * sizeof b.runs[0]);
            b.runs.emplace_back(0, length);
        }
        ++b.runs.back().first;
        b.width = std::max(b.width, length);
        ++b.rows;
    }
    return records.position();
}

}  // namespace

// The data records are read in parts, one thread each, for files large
// enough to gain from it; rows are independent, so the parts join in
// order to the same matrix. A part starts past a line end; in a text
// with quotes, at the start of a record, found by walking the records
// from the part before (the quoting rule of the reading itself). Each
// part reads on past its end to the end of its last record: when that
// is not where the next part starts, the data is read again in one
// part. A quote that does not close is refused whichever part meets
// it: the walk meets it in every part but the last.
std::vector<Block> read_blocks(std::string_view data, char delimiter, char decimal, ReadBudget& budget)
{
    const size_t parts = data.size() < PARALLEL_BYTES
                             ? 1
                             : std::min<size_t>(MAX_THREADS, std::max(1u, std::thread::hardware_concurrency()));
    std::vector<size_t> cuts = {0};
    if (parts > 1) {
        const bool quoted = std::memchr(data.data(), '"', data.size()) != nullptr;
        Records walk(data, delimiter);
        LineEnds ends(data);
        std::string_view skipped;
        for (size_t k = 1; k < parts; ++k) {
            const size_t target = std::max(cuts.back(), k * data.size() / parts);
            size_t at;
            if (quoted) {
                while (walk.position() < target && next_data_record(walk, skipped)) {
                }
                at = walk.position();
            } else {
                at = std::min(ends.past(ends.at(target)), data.size());
            }
            cuts.push_back(at);
        }
    }
    cuts.push_back(data.size());
    auto read_parts = [&](const std::vector<size_t>& at) {
        const size_t n = at.size() - 1;
        std::vector<Block> read(n, Block(budget));
        std::vector<size_t> ends(n, 0);
        std::vector<char> out_of_memory(n, 0);
        std::vector<size_t> unclosed(n, NOWHERE);
        auto work = [&](size_t k) {
            try {
                ends[k] = parse_rows(data, at[k], at[k + 1], delimiter, decimal, read[k], budget);
            } catch (const std::bad_alloc&) {
                out_of_memory[k] = 1;
            } catch (const UnclosedQuote& q) {
                unclosed[k] = q.at;
            }
        };
        if (n == 1) {
            work(0);
        } else {
            std::vector<std::thread> threads;
            for (size_t k = 0; k < n; ++k) threads.emplace_back(work, k);
            for (std::thread& t : threads) t.join();
        }
        for (size_t at_quote : unclosed)
            if (at_quote != NOWHERE) throw UnclosedQuote{at_quote};
        for (char failed : out_of_memory)
            if (failed) throw std::bad_alloc();
        for (size_t k = 0; k + 1 < n; ++k)
            if (ends[k] != at[k + 1]) return std::vector<Block>();
        return read;
    };
    const size_t before_parts = budget.used();
    std::vector<Block> blocks = read_parts(cuts);
    if (blocks.empty()) {
        budget.release(budget.used() - before_parts);
        blocks = read_parts({0, data.size()});
    }
    return blocks;
}

standin::ArrayPtr joined(const std::vector<Block>& blocks, ReadBudget& budget)
{
    size_t m = 0, n = 0;
    for (const Block& b : blocks) {
        m += b.rows;
        n = std::max(n, b.width);
    }
    if (n != 0 && m > std::numeric_limits<size_t>::max() / sizeof(double) / n) throw std::bad_alloc();
    budget.charge(m * n * sizeof(double));
    standin::ArrayPtr a(standin::create_numeric(mxDOUBLE_CLASS, m, n, false));
    double* out = mxGetPr(a.get());
    size_t row = 0;
    for (const Block& b : blocks) {
        const double* v = b.values.data();
        for (const auto& [count, length] : b.runs)
            for (size_t r = 0; r < count; ++r, ++row) {
                for (size_t j = 0; j < length; ++j) out[j * m + row] = *v++;
                for (size_t j = length; j < n; ++j) out[j * m + row] = host_nan();
            }
    }
    return a;
}

standin::ArrayPtr matrix_of(const double* values, size_t m, size_t n)
{
    standin::ArrayPtr a(standin::create_numeric(mxDOUBLE_CLASS, m, n, false));
    double* out = mxGetPr(a.get());
    for (size_t i = 0; i < m; ++i)
        for (size_t j = 0; j < n; ++j) out[j * m + i] = values[i * n + j];
    return a;
}

}  // namespace mexhost
