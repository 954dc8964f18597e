// The reader: the grammar of mexhost's statements and where each part of
// them starts. It makes no value; the evaluator does.
#include "syntax.h"

#include "number.h"
#include "utf8.h"

namespace mexhost {

void line_and_column(const std::string& text, size_t offset, size_t& line, size_t& column)
{
    line = 1;
    column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else if (starts_character(text[i])) {
            ++column;
        }
    }
}

namespace {

const char* const KEYWORDS[] = {"break", "case", "catch", "classdef", "continue", "else", "elseif",
                                "end", "for", "function", "global", "if", "otherwise", "parfor",
                                "persistent", "return", "spmd", "switch", "try", "while"};

bool is_keyword(const std::string& id)
{
    for (const char* k : KEYWORDS)
        if (id == k) return true;
    return false;
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ident_char(char c) { return is_letter(c) || is_digit(c) || c == '_'; }
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

using Kind = Expr::Kind;

class Reader {
public:
    explicit Reader(const std::string& text) : s_(text) {}

    std::vector<Statement> script();
    Statement call();

    [[noreturn]] void fail(size_t at, const std::string& message) const
    {
        SyntaxError e{message, 1, 1, at};
        line_and_column(s_, at, e.line, e.column);
        throw e;
    }

private:
    enum class Context { Parens, Brackets };

    const std::string& s_;
    size_t p_ = 0;
    // Brackets, signs and transposes nest by recursion; past this depth the
    // text is refused rather than left to exhaust the stack.
    static constexpr int MAX_NESTING = 200;
    int nesting_ = 0;
    // One entry per open bracket. Inside [] and {} a line break ends a row
    // and blanks separate elements; elsewhere a line break ends the
    // statement, so "..." must continue a call over lines.
    std::vector<Context> contexts_;
    int subscripts_ = 0;  // open argument lists, where ':' and 'end' stand alone

    friend class NestingGuard;

    bool at_end() const { return p_ >= s_.size(); }
    char peek(size_t k = 0) const { return p_ + k < s_.size() ? s_[p_ + k] : '\0'; }
    bool in_brackets() const { return !contexts_.empty() && contexts_.back() == Context::Brackets; }

    // Skips blanks, '%' comments and "..." continuations. Returns whether
    // anything was skipped.
    bool skip_blanks()
    {
        const size_t start = p_;
        for (;;) {
            const char c = peek();
            if (is_blank(c)) {
                ++p_;
            } else if (c == '%') {
                while (!at_end() && s_[p_] != '\n') ++p_;
            } else if (c == '.' && peek(1) == '.' && peek(2) == '.') {
                while (!at_end() && s_[p_] != '\n') ++p_;
                if (!at_end()) ++p_;
            } else {
                break;
            }
        }
        return p_ != start;
    }

    std::string identifier()
    {
        const size_t start = p_;
        while (is_ident_char(peek())) ++p_;
        return s_.substr(start, p_ - start);
    }

    std::string name(const char* what)
    {
        const size_t at = p_;
        if (!is_letter(peek())) fail(at, std::string("expected ") + what);
        std::string id = identifier();
        if (is_keyword(id)) fail(at, "'" + id + "' is a keyword, not a name");
        return id;
    }

    bool starts_value(char c) const
    {
        return is_digit(c) || c == '.' || c == '\'' || c == '"' || c == '[' || c == '{' || c == '(' ||
               is_letter(c) || c == '+' || c == '-';
    }

    std::vector<std::string> output_list();
    void statement_end(Statement& st, const char* what);
    Statement statement();
    std::vector<Expr> arguments();
    Expr expression();
    Expr sum();
    Expr unary();
    Expr postfix();
    Expr primary();
    Expr number();
    Expr char_literal();
    std::vector<std::vector<Expr>> rows(char close, const char* message);
    Expr named();
};

// Counts one level of nesting for as long as it lives.
class NestingGuard {
public:
    NestingGuard(Reader& r, size_t at) : depth_(r.nesting_)
    {
        if (++depth_ > Reader::MAX_NESTING)
            r.fail(at, "values nested more than " + std::to_string(Reader::MAX_NESTING) + " deep");
    }
    ~NestingGuard() { --depth_; }

private:
    int& depth_;
};

// "[a, ~, b]" up to and with the '=' after it.
std::vector<std::string> Reader::output_list()
{
    std::vector<std::string> outputs;
    ++p_;  // '['
    bool first = true;
    for (;;) {
        const bool blank = skip_blanks();
        if (!first && peek() == ']') {
            ++p_;
            break;
        }
        if (!first) {
            if (peek() == ',') {
                ++p_;
                skip_blanks();
            } else if (!blank) {
                fail(p_, "expected ',' or ']'");
            }
        }
        if (peek() == '~') {
            ++p_;
            outputs.push_back("~");
        } else {
            outputs.push_back(name("an output name"));
        }
        first = false;
    }
    skip_blanks();
    if (peek() != '=' || peek(1) == '=') fail(p_, "expected '='");
    ++p_;
    return outputs;
}

// After a statement: its end, a separator, and whether ';' keeps it quiet.
void Reader::statement_end(Statement& st, const char* what)
{
    skip_blanks();
    if (at_end() || peek() == '\n' || peek() == ',') return;
    if (peek() == ';') {
        st.quiet = true;
        return;
    }
    fail(p_, std::string("unexpected text after the ") + what);
}

Statement Reader::statement()
{
    Statement st;
    st.at = p_;
    if (peek() == '[') {
        // An output list or a matrix: whichever reads further is meant.
        try {
            st.outputs = output_list();
        } catch (const SyntaxError& as_outputs) {
            p_ = st.at;
            try {
                st.value = expression();
                statement_end(st, "statement");
                return st;
            } catch (const SyntaxError& as_value) {
                // "[...] =" is an output list, whatever is wrong inside it.
                const size_t at = as_value.offset;
                const bool assigned = at < s_.size() && s_[at] == '=' && (at + 1 >= s_.size() || s_[at + 1] != '=');
                throw as_value.offset > as_outputs.offset && !assigned ? as_value : as_outputs;
            }
        }
    } else if (is_letter(peek())) {
        const std::string id = name("a name");
        skip_blanks();
        if (peek() == '=' && peek(1) != '=') {
            ++p_;
            st.outputs.push_back(id);
        } else {
            p_ = st.at;
        }
    }
    skip_blanks();
    st.value = expression();
    statement_end(st, "statement");
    return st;
}

std::vector<Statement> Reader::script()
{
    if (s_.rfind("\xEF\xBB\xBF", 0) == 0) p_ = 3;  // a byte order mark
    std::vector<Statement> out;
    for (;;) {
        skip_blanks();
        while (peek() == '\n' || peek() == ',' || peek() == ';') {
            ++p_;
            skip_blanks();
        }
        if (at_end()) break;
        out.push_back(statement());
        if (!at_end()) ++p_;  // the separator
    }
    return out;
}

Statement Reader::call()
{
    Statement st;
    skip_blanks();
    st.at = p_;
    if (peek() == '[') {
        st.outputs = output_list();
    } else if (is_letter(peek())) {
        const size_t start = p_;
        std::string id = name("a function name");
        skip_blanks();
        if (peek() == '=' && peek(1) != '=') {
            ++p_;
            st.outputs.push_back(std::move(id));
        } else {
            p_ = start;
        }
    }
    skip_blanks();
    st.value.at = p_;
    st.value.kind = Kind::Name;
    st.value.name = name("a function name");
    skip_blanks();
    if (peek() == '(') {
        st.value.called = true;
        st.value.args = arguments();
    }
    statement_end(st, "call");
    if (!at_end()) {
        ++p_;
        skip_blanks();
        if (!at_end()) fail(p_, "unexpected text after the call");
    }
    return st;
}

std::vector<Expr> Reader::arguments()
{
    ++p_;  // '('
    contexts_.push_back(Context::Parens);
    ++subscripts_;
    std::vector<Expr> out;
    skip_blanks();
    if (peek() == ')') {
        ++p_;
    } else {
        for (;;) {
            skip_blanks();
            // A ':' alone stands for every index.
            size_t next = p_ + 1;
            while (next < s_.size() && (is_blank(s_[next]) || s_[next] == '\n')) ++next;
            if (peek() == ':' && next < s_.size() && (s_[next] == ',' || s_[next] == ')')) {
                Expr all;
                all.kind = Kind::Colon;
                all.at = p_;
                out.push_back(std::move(all));
                ++p_;
            } else {
                out.push_back(expression());
            }
            skip_blanks();
            if (peek() == ',') {
                ++p_;
            } else if (peek() == ')') {
                ++p_;
                break;
            } else {
                fail(p_, "expected ',' or ')'");
            }
        }
    }
    --subscripts_;
    contexts_.pop_back();
    return out;
}

// start:stop and start:step:stop; ':' binds more loosely than '+' and '-'.
Expr Reader::expression()
{
    Expr first = sum();
    const size_t before = p_;
    skip_blanks();
    if (peek() != ':') {
        p_ = before;
        return first;
    }
    Expr range;
    range.kind = Kind::Range;
    range.at = first.at;
    range.args.push_back(std::move(first));
    while (peek() == ':' && range.args.size() < 3) {
        ++p_;
        skip_blanks();
        range.args.push_back(sum());
        const size_t after = p_;
        skip_blanks();
        if (peek() != ':' || range.args.size() == 3) p_ = after;
    }
    return range;
}

Expr Reader::sum()
{
    Expr left = unary();
    Expr chain;
    for (;;) {
        const size_t before = p_;
        const bool blank = skip_blanks();
        const char op = peek();
        if (op != '+' && op != '-') {
            p_ = before;
            break;
        }
        // Inside brackets "1 -2" is two elements, "1 - 2" and "1-2" one.
        if (blank && in_brackets()) {
            const char next = peek(1);
            if (!is_blank(next) && next != '\n') {
                p_ = before;
                break;
            }
        }
        if (chain.args.empty()) {
            chain.kind = Kind::Sum;
            chain.at = left.at;
            chain.args.push_back(std::move(left));
        }
        chain.ops += op;
        chain.op_at.push_back(p_);
        ++p_;
        skip_blanks();
        chain.args.push_back(unary());
    }
    return chain.args.empty() ? std::move(left) : std::move(chain);
}

Expr Reader::unary()
{
    const NestingGuard guard(*this, p_);
    const char c = peek();
    if (c != '+' && c != '-') return postfix();
    Expr e;
    e.kind = c == '-' ? Kind::Negate : Kind::Plus;
    e.at = p_;
    ++p_;
    skip_blanks();
    e.args.push_back(unary());
    return e;
}

// A value and the transposes written right after it.
Expr Reader::postfix()
{
    Expr v = primary();
    int depth = 0;
    for (;;) {
        const bool dot = peek() == '.' && peek(1) == '\'';
        if (peek() != '\'' && !dot) break;
        if (++depth > MAX_NESTING) fail(p_, "values nested more than " + std::to_string(MAX_NESTING) + " deep");
        Expr t;
        t.kind = Kind::Transpose;
        t.dot = dot;
        t.at = p_;
        p_ += dot ? 2 : 1;
        t.args.push_back(std::move(v));
        v = std::move(t);
    }
    return v;
}

Expr Reader::primary()
{
    const size_t at = p_;
    const char c = peek();
    if (is_digit(c) || (c == '.' && is_digit(peek(1)))) return number();
    if (c == '\'') return char_literal();
    if (c == '"') fail(at, "double-quoted strings are not supported: use '...'");
    if (c == '[' || c == '{') {
        Expr e;
        e.kind = c == '[' ? Kind::Matrix : Kind::Cell;
        e.at = at;
        e.rows = rows(c == '[' ? ']' : '}', c == '[' ? "expected ']'" : "expected '}'");
        return e;
    }
    if (is_letter(c)) return named();
    if (c == '(') {
        ++p_;
        contexts_.push_back(Context::Parens);
        skip_blanks();
        Expr v = expression();
        skip_blanks();
        if (peek() != ')') fail(p_, "expected ')'");
        ++p_;
        contexts_.pop_back();
        return v;
    }
    fail(at, "expected a value");
}

Expr Reader::number()
{
    const size_t start = p_;
    while (is_digit(peek())) ++p_;
    if (peek() == '.' && peek(1) != '\'') {
        ++p_;
        while (is_digit(peek())) ++p_;
    }
    if (peek() == 'e' || peek() == 'E') {
        size_t k = 1;
        if (peek(k) == '+' || peek(k) == '-') ++k;
        if (!is_digit(peek(k))) fail(p_, "malformed number: expected digits of the exponent");
        p_ += k;
        while (is_digit(peek())) ++p_;
    }
    const std::string lit = s_.substr(start, p_ - start);
    Expr e;
    e.at = start;
    if (!decimal_value(lit, e.number)) fail(start, "malformed number");

    const char u = peek();
    if ((u == 'i' || u == 'j' || u == 'I' || u == 'J') && !is_ident_char(peek(1))) {
        e.kind = Kind::Imaginary;
        ++p_;
    }
    if (is_ident_char(peek()) || (peek() == '.' && peek(1) != '\'')) fail(p_, "unexpected character after a number");
    return e;
}

Expr Reader::char_literal()
{
    const size_t start = p_;
    ++p_;
    Expr e;
    e.kind = Kind::Text;
    e.at = start;
    for (;;) {
        if (at_end() || s_[p_] == '\n') fail(start, "unterminated character string");
        if (s_[p_] == '\'') {
            if (peek(1) == '\'') {
                e.text.push_back('\'');
                p_ += 2;
                continue;
            }
            ++p_;
            break;
        }
        uint32_t cp;
        const size_t len = decode_utf8(s_, p_, cp);
        if (len == 0) fail(p_, "invalid UTF-8 in a character string");
        if (cp >= 0x10000) {
            e.text.push_back(static_cast<uint16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            e.text.push_back(static_cast<uint16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            e.text.push_back(static_cast<uint16_t>(cp));
        }
        p_ += len;
    }
    return e;
}

namespace {

// The value of a real number literal, signed or not; false for any other
// expression.
bool literal_number(const Expr& e, double& v)
{
    if (e.kind == Kind::Number) {
        v = e.number;
        return true;
    }
    if ((e.kind == Kind::Negate || e.kind == Kind::Plus) && e.args[0].kind == Kind::Number) {
        v = e.kind == Kind::Negate ? -e.args[0].number : e.args[0].number;
        return true;
    }
    return false;
}

// Adds a row to the rows read so far. Within brackets, runs of number
// literals are kept as one block of doubles, and rows that are such a block
// of one width join the block above: a literal costs about the size of its
// value, not an expression per element.
void add_row(std::vector<std::vector<Expr>>& out, std::vector<Expr>& row, bool fold)
{
    if (row.empty()) return;
    if (fold && row.size() == 1 && row[0].kind == Kind::Numbers && !out.empty() && out.back().size() == 1) {
        Expr& above = out.back()[0];
        if (above.kind == Kind::Numbers && above.numbers.size() / above.numbers_rows == row[0].numbers.size()) {
            above.numbers.insert(above.numbers.end(), row[0].numbers.begin(), row[0].numbers.end());
            ++above.numbers_rows;
            row.clear();
            return;
        }
    }
    out.push_back(std::move(row));
    row.clear();
}

}  // namespace

std::vector<std::vector<Expr>> Reader::rows(char close, const char* message)
{
    ++p_;  // '[' or '{'
    contexts_.push_back(Context::Brackets);
    const bool fold = close == ']';
    std::vector<std::vector<Expr>> out;
    std::vector<Expr> row;
    bool after_element = false;
    for (;;) {
        const bool blank = skip_blanks();
        const char c = peek();
        if (at_end()) fail(p_, message);
        if (c == close) {
            ++p_;
            break;
        }
        if (c == ';' || c == '\n') {
            ++p_;
            add_row(out, row, fold);
            after_element = false;
            continue;
        }
        if (c == ',') {
            if (!after_element) fail(p_, "expected a value");
            ++p_;
            after_element = false;
            continue;
        }
        if (after_element && (!blank || !starts_value(c))) fail(p_, message);
        Expr e = expression();
        double v;
        if (fold && literal_number(e, v)) {
            if (row.empty() || row.back().kind != Kind::Numbers) {
                Expr run;
                run.kind = Kind::Numbers;
                run.at = e.at;
                run.numbers_rows = 1;
                row.push_back(std::move(run));
            }
            row.back().numbers.push_back(v);
        } else {
            row.push_back(std::move(e));
        }
        after_element = true;
    }
    add_row(out, row, fold);
    contexts_.pop_back();
    return out;
}

Expr Reader::named()
{
    Expr e;
    e.kind = Kind::Name;
    e.at = p_;
    e.name = identifier();
    if (e.name == "end" && subscripts_ > 0) {
        e.kind = Kind::End;
        return e;
    }
    if (is_keyword(e.name)) fail(e.at, "'" + e.name + "' is a keyword, not a name");
    // Inside brackets "zeros (2)" is two elements.
    const size_t after = p_;
    const bool blank = skip_blanks();
    if (peek() == '(' && !(blank && in_brackets())) {
        e.called = true;
        e.args = arguments();
    } else {
        p_ = after;
    }
    return e;
}

}  // namespace

std::vector<Statement> read_script(const std::string& text) { return Reader(text).script(); }

Statement read_call(const std::string& text) { return Reader(text).call(); }

}  // namespace mexhost
