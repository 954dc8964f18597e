// The statements of a mexhost script as the reader finds them, before any
// value is made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mexhost {

struct Expr {
    enum class Kind {
        Number,     // number
        Imaginary,  // number times i
        Text,       // text: 16-bit units
        Matrix,     // rows
        Cell,       // rows
        Name,       // name, with args when called is set
        Negate,     // args[0]
        Plus,       // args[0]
        Sum,        // args joined by ops ('+' or '-'), left to right
        Range,      // args: start, stop or start, step, stop
        Transpose,  // args[0]; conjugate unless dot is set
        Colon,      // a bare ':' subscript
        End,        // 'end' in a subscript
        Numbers,    // numbers: a block of real literals in brackets, numbers_rows rows, row after row
    };
    Kind kind = Kind::Number;
    size_t at = 0;  // byte offset of the expression in its source
    double number = 0;
    std::vector<uint16_t> text;
    std::string name;
    bool called = false;
    bool dot = false;
    std::string ops;
    std::vector<size_t> op_at;  // where each of ops is
    std::vector<Expr> args;
    std::vector<std::vector<Expr>> rows;
    std::vector<double> numbers;
    size_t numbers_rows = 0;
};

struct Statement {
    size_t at = 0;
    // "x =" gives one name, "[a, ~] =" its list ("~" for an output not
    // wanted); a bare expression none.
    std::vector<std::string> outputs;
    Expr value;
    bool quiet = false;  // ended by ';'
};

struct SyntaxError {
    std::string message;
    size_t column;  // 1-based, in characters, on its line
    size_t line = 1;
    size_t offset = 0;  // byte offset in the source
};

// Line and column (both 1-based, columns in characters) of a byte offset.
void line_and_column(const std::string& text, size_t offset, size_t& line, size_t& column);

// Statements one per line or separated by ',' and ';', with '%' comments and
// '...' continuations. Throws SyntaxError.
std::vector<Statement> read_script(const std::string& text);

// Exactly one statement: an optional output list and a function call with
// its arguments. Throws SyntaxError.
Statement read_call(const std::string& text);

}  // namespace mexhost
