// The data rows of delimited text: the values of each record, read in
// parts on several threads for a large text, and the matrix they make.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "standin.h"
#include "text_file.h"

namespace mexhost {

// Doubles whose growth is charged to the budget before it is made.
class Values {
public:
    explicit Values(ReadBudget& budget) : budget_(&budget) {}
    void push(double v)
    {
        if (v_.size() == v_.capacity()) grow(v_.size() + 1);
        v_.push_back(v);
    }
    void reserve(size_t count)
    {
        if (count > v_.capacity()) grow(count);
    }
    size_t size() const { return v_.size(); }
    const double* data() const { return v_.data(); }

private:
    void grow(size_t at_least)
    {
        const size_t next = std::max({at_least, v_.capacity() * 2, size_t(1024)});
        budget_->charge((next - v_.capacity()) * sizeof(double));
        v_.reserve(next);
    }
    std::vector<double> v_;
    ReadBudget* budget_;
};

// Rows of data records: their values one row after another, and their
// lengths as runs of rows of one length, so that a row wider than those
// before it costs nothing more than its own values.
struct Block {
    explicit Block(ReadBudget& budget) : values(budget) {}
    Values values;
    std::vector<std::pair<size_t, size_t>> runs;  // rows, their length
    size_t rows = 0, width = 0;
};

// The data records of `data`, which starts where a record does, as blocks
// in order (one per part a thread read), fields split at `delimiter` with
// `decimal` for the point. Throws UnclosedQuote (its place in `data`) and
// std::bad_alloc.
std::vector<Block> read_blocks(std::string_view data, char delimiter, char decimal, ReadBudget& budget);

// The blocks one below the other, as a column-major double array as wide as
// the widest, a shorter row filled with NaN.
standin::ArrayPtr joined(const std::vector<Block>& blocks, ReadBudget& budget);

// Row-major values into a column-major m x n double array.
standin::ArrayPtr matrix_of(const double* values, size_t m, size_t n);

}  // namespace mexhost
