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
// After a '.': the rest of an element-wise operator (".*", "./", ".\\", ".^").
bool is_dot_operator(char c) { return c == '*' || c == '/' || c == '\\' || c == '^'; }

// The operator of the host language that starts at `at` and that mexhost
// does not have, or "" (longest first: "==" before "=", ".*" before ".").
std::string missing_operator(const std::string& s, size_t at)
{
    static const char* const OPERATORS[] = {".*", "./", ".\\", ".^", "==", "~=", "<=", ">=", "&&", "||",
                                            "*",  "/",  "\\",  "^",  "<",  ">",  "&",  "|",  "~"};
    for (const char* op : OPERATORS)
        if (s.compare(at, std::char_traits<char>::length(op), op) == 0) return op;
    return "";
}

using Kind = Expr::Kind;

enum class Tok {
    End, Newline, Comma, Semicolon,
    Number, Imaginary, Text, Name,
    LParen, RParen, LBracket, RBracket, LBrace, RBrace,
    Plus, Minus, Colon, Assign, Tilde, Transpose, DotTranspose,
    Bad,    // a number or character string that is malformed: message, error_at
    Other,  // any other character ("==" as one token)
};

struct Token {
    Tok kind = Tok::End;
    size_t at = 0;             // its first byte
    bool blank = false;        // blanks, a comment or a continuation before it
    bool in_brackets = false;  // directly inside [] or {}, where blanks separate elements
    bool blank_after = false;  // '+' and '-': a blank or a line break right after it
    bool alone = false;        // ':' with only blanks and line breaks before a ',' or ')'
    double number = 0;
    std::string name;
    std::vector<uint16_t> text;
    std::string message;
    size_t error_at = 0;
};

// The tokens of a text, one at a time, with the state that decides what a
// character means where it stands: which brackets are open (inside [] and
// {} blanks separate elements) and whether a value has just ended (then
// "'" is a transpose, else the start of a character string). A line break
// is a token of its own everywhere.
class Lexer {
public:
    Lexer(const std::string& text, size_t start) : s_(&text), p_(start) {}

    const Token& peek()
    {
        if (!ahead_) {
            token_ = lex();
            ahead_ = true;
        }
        return token_;
    }
    Token next()
    {
        peek();
        ahead_ = false;
        return std::move(token_);
    }

private:
    const std::string* s_;
    size_t p_;
    std::vector<bool> brackets_;  // one entry per open bracket: true for [] and {}
    bool after_value_ = false;
    bool ahead_ = false;
    Token token_;

    char at(size_t i) const { return i < s_->size() ? (*s_)[i] : '\0'; }
    char ch(size_t k = 0) const { return at(p_ + k); }

    // Skips blanks, '%' comments and "..." continuations (with their line
    // break). Returns whether anything was skipped.
    bool skip_blanks()
    {
        const size_t start = p_;
        for (;;) {
            const char c = ch();
            if (is_blank(c)) {
                ++p_;
            } else if (c == '%' || (c == '.' && ch(1) == '.' && ch(2) == '.')) {
                while (p_ < s_->size() && (*s_)[p_] != '\n') ++p_;
                if (c == '.' && p_ < s_->size()) ++p_;
            } else {
                break;
            }
        }
        return p_ != start;
    }

    Token lex()
    {
        Token t;
        t.blank = skip_blanks();
        t.at = p_;
        t.in_brackets = !brackets_.empty() && brackets_.back();
        const bool after_value = after_value_;
        after_value_ = false;
        const char c = ch();
        if (p_ >= s_->size()) return t;
        auto one = [&](Tok k) {
            t.kind = k;
            ++p_;
            return t;
        };
        auto closing = [&](Tok k) {
            if (!brackets_.empty()) brackets_.pop_back();
            after_value_ = true;
            return one(k);
        };
        switch (c) {
        case '\n': return one(Tok::Newline);
        case ',': return one(Tok::Comma);
        case ';': return one(Tok::Semicolon);
        case '~': return one(Tok::Tilde);
        case '(': brackets_.push_back(false); return one(Tok::LParen);
        case '[': brackets_.push_back(true); return one(Tok::LBracket);
        case '{': brackets_.push_back(true); return one(Tok::LBrace);
        case ')': return closing(Tok::RParen);
        case ']': return closing(Tok::RBracket);
        case '}': return closing(Tok::RBrace);
        case '+':
        case '-':
            t.blank_after = is_blank(ch(1)) || ch(1) == '\n';
            return one(c == '+' ? Tok::Plus : Tok::Minus);
        case ':': {
            size_t q = p_ + 1;
            while (q < s_->size() && (is_blank((*s_)[q]) || (*s_)[q] == '\n')) ++q;
            t.alone = at(q) == ',' || at(q) == ')';
            return one(Tok::Colon);
        }
        case '=':
            if (ch(1) == '=') {
                ++p_;
                return one(Tok::Other);
            }
            return one(Tok::Assign);
        case '\'':
            if (after_value && !t.blank) {
                after_value_ = true;
                return one(Tok::Transpose);
            }
            after_value_ = true;
            return char_literal(t);
        default: break;
        }
        if (c == '.' && ch(1) == '\'') {
            after_value_ = true;
            t.kind = Tok::DotTranspose;
            p_ += 2;
            return t;
        }
        if (is_digit(c) || (c == '.' && is_digit(ch(1)))) {
            after_value_ = true;
            return number(t);
        }
        if (is_letter(c)) {
            after_value_ = true;
            t.kind = Tok::Name;
            while (is_ident_char(ch())) ++p_;
            t.name = s_->substr(t.at, p_ - t.at);
            return t;
        }
        return one(Tok::Other);
    }

    Token bad(Token& t, size_t at, const char* message)
    {
        t.kind = Tok::Bad;
        t.error_at = at;
        t.message = message;
        return t;
    }

    Token number(Token& t)
    {
        while (is_digit(ch())) ++p_;
        // "2.*x" is 2 .* x, as the host reads it.
        if (ch() == '.' && ch(1) != '\'' && !is_dot_operator(ch(1))) {
            ++p_;
            while (is_digit(ch())) ++p_;
        }
        if (ch() == 'e' || ch() == 'E') {
            size_t k = 1;
            if (ch(k) == '+' || ch(k) == '-') ++k;
            if (!is_digit(ch(k))) return bad(t, p_, "malformed number: expected digits of the exponent");
            p_ += k;
            while (is_digit(ch())) ++p_;
        }
        if (!decimal_value(s_->substr(t.at, p_ - t.at), t.number)) return bad(t, t.at, "malformed number");
        t.kind = Tok::Number;
        const char u = ch();
        if ((u == 'i' || u == 'j' || u == 'I' || u == 'J') && !is_ident_char(ch(1))) {
            t.kind = Tok::Imaginary;
            ++p_;
        }
        if (is_ident_char(ch()) || (ch() == '.' && ch(1) != '\'' && !is_dot_operator(ch(1))))
            return bad(t, p_, "unexpected character after a number");
        return t;
    }

    Token char_literal(Token& t)
    {
        ++p_;
        for (;;) {
            if (p_ >= s_->size() || (*s_)[p_] == '\n') return bad(t, t.at, "unterminated character string");
            if ((*s_)[p_] == '\'') {
                if (ch(1) == '\'') {
                    t.text.push_back('\'');
                    p_ += 2;
                    continue;
                }
                ++p_;
                break;
            }
            uint32_t cp;
            const size_t len = decode_utf8(*s_, p_, cp);
            if (len == 0) return bad(t, p_, "invalid UTF-8 in a character string");
            if (cp >= 0x10000) {
                t.text.push_back(static_cast<uint16_t>(0xD800 + ((cp - 0x10000) >> 10)));
                t.text.push_back(static_cast<uint16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
            } else {
                t.text.push_back(static_cast<uint16_t>(cp));
            }
            p_ += len;
        }
        t.kind = Tok::Text;
        return t;
    }
};

// What can start an element after a blank inside brackets: a value, or what
// the value rule refuses with its own message.
bool starts_value(const Token& t, const std::string& s)
{
    switch (t.kind) {
    case Tok::Number: case Tok::Imaginary: case Tok::Text: case Tok::Name: case Tok::Bad:
    case Tok::LParen: case Tok::LBracket: case Tok::LBrace: case Tok::Plus: case Tok::Minus:
    case Tok::DotTranspose:
        return true;
    case Tok::Other: return s[t.at] == '"' || s[t.at] == '.';
    default: return false;
    }
}

// A recursive-descent reader over the tokens with one token of lookahead.
class Reader {
public:
    explicit Reader(const std::string& text)
        : s_(text), lex_(text, text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0)  // past a byte order mark
    {
    }

    std::vector<Statement> script();

    [[noreturn]] void fail(size_t at, const std::string& message) const
    {
        SyntaxError e{message, 1, 1, at};
        line_and_column(s_, at, e.line, e.column);
        throw e;
    }

    // The operator mexhost does not have at token t, or "". Where a value
    // is to start only '~' (not) is one: "1 + * 2" lacks a value.
    std::string operator_at(const Token& t, bool value_place) const
    {
        const std::string op = t.kind == Tok::Other || t.kind == Tok::Tilde ? missing_operator(s_, t.at) : "";
        return value_place && op != "~" ? "" : op;
    }

    // A fault at token t: when t is an operator mexhost does not have, the
    // message names it rather than the token the grammar wanted there.
    [[noreturn]] void fail_at(const Token& t, const std::string& message, bool value_place = false) const
    {
        const std::string op = operator_at(t, value_place);
        if (!op.empty())
            fail(t.at, "mexhost has no operator '" + op + "': its only operators are +, -, : and the transposes ' and .'");
        fail(t.at, message);
    }

private:
    const std::string& s_;
    Lexer lex_;
    // Brackets, signs and transposes nest by recursion; past this depth the
    // text is refused rather than left to exhaust the stack.
    static constexpr int MAX_NESTING = 200;
    int nesting_ = 0;
    int subscripts_ = 0;  // open argument lists, where ':' and 'end' stand alone

    friend class NestingGuard;

    const Token& peek() { return lex_.peek(); }
    Token next() { return lex_.next(); }
    bool at(Tok k) { return peek().kind == k; }

    std::string name(const char* what)
    {
        const Token& t = peek();
        if (t.kind != Tok::Name) fail(t.at, std::string("expected ") + what);
        if (is_keyword(t.name)) fail(t.at, "'" + t.name + "' is a keyword, not a name");
        return next().name;
    }

    bool output_list_ahead();
    std::vector<std::string> output_list();
    void statement_end(Statement& st);
    Statement statement();
    std::vector<Expr> arguments();
    Expr expression(const Token* lead = nullptr);
    Expr sum(const Token* lead);
    Expr unary(const Token* lead);
    Expr postfix(const Token* lead);
    Expr primary(const Token* lead);
    std::vector<std::vector<Expr>> rows(Tok close, const char* message);
    Expr named(const Token& t);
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

// At a '[' that starts a statement: an output list when the matching ']' is
// followed by '=', or when an '=' stands in the brackets themselves (a list
// with a fault in it); a matrix otherwise. Brackets that hold only names and
// '~' are a list with its '=' missing, reported as such, when a matrix could
// not stand there either: a '~' in them, or no operator and no end of
// statement after the ']', or a comma where a name belongs.
bool Reader::output_list_ahead()
{
    Lexer scan = lex_;
    scan.next();  // '['
    size_t depth = 1;
    // names_only: nothing but names, '~' and ',' so far; a comma where a
    // name should be (",," or a leading one) fails a list and a matrix alike
    // at that comma, and the list's message is the one given.
    bool names_only = true, element_last = false, tilde = false, stray_comma = false;
    for (;;) {
        const Token t = scan.next();
        if (depth == 1 && names_only) {
            switch (t.kind) {
            case Tok::Name: case Tok::Tilde:
                element_last = true;
                tilde = tilde || t.kind == Tok::Tilde;
                break;
            case Tok::Comma:
                stray_comma = stray_comma || !element_last;
                element_last = false;
                break;
            case Tok::RBracket:
                names_only = element_last;  // "[a,]" and "[]" fail a list at the ']'
                break;
            // Where a matrix fails at the same token as the list, the list's
            // message is the one given: "[a, b", "[a $", "[a 'x".
            case Tok::End: case Tok::Other: case Tok::RParen: case Tok::RBrace:
                return true;
            case Tok::Bad:
                return t.error_at == t.at;
            default:
                names_only = false;
                break;
            }
        }
        switch (t.kind) {
        case Tok::End: case Tok::Bad: return false;
        case Tok::LParen: case Tok::LBracket: case Tok::LBrace: ++depth; break;
        case Tok::RParen: case Tok::RBracket: case Tok::RBrace:
            if (--depth == 0) {
                const Tok after = scan.peek().kind;
                if (after == Tok::Assign) return true;
                if (!names_only) return false;
                if (tilde || stray_comma) return true;
                switch (after) {
                case Tok::End: case Tok::Newline: case Tok::Comma: case Tok::Semicolon:
                case Tok::Plus: case Tok::Minus: case Tok::Colon: case Tok::Transpose: case Tok::DotTranspose:
                    return false;
                default:
                    return true;
                }
            }
            break;
        case Tok::Assign:
            if (depth == 1) return true;
            break;
        default: break;
        }
    }
}

// "[a, ~, b]" up to and with the '=' after it.
std::vector<std::string> Reader::output_list()
{
    std::vector<std::string> outputs;
    next();  // '['
    bool first = true;
    for (;;) {
        if (!first && at(Tok::RBracket)) {
            next();
            break;
        }
        if (!first) {
            if (at(Tok::Comma)) next();
            else if (!peek().blank) fail_at(peek(), "expected ',' or ']'");
        }
        if (at(Tok::Tilde)) {
            next();
            outputs.push_back("~");
        } else {
            outputs.push_back(name("an output name"));
        }
        first = false;
    }
    if (!at(Tok::Assign)) fail_at(peek(), "expected '='");
    next();
    return outputs;
}

// After a statement: its end, a separator, and whether ';' keeps it quiet.
void Reader::statement_end(Statement& st)
{
    const Token& t = peek();
    if (t.kind == Tok::End) return;
    if (t.kind == Tok::Newline || t.kind == Tok::Comma || t.kind == Tok::Semicolon) {
        st.quiet = t.kind == Tok::Semicolon;
        next();
        return;
    }
    fail_at(t, "unexpected text after the statement");
}

Statement Reader::statement()
{
    Statement st;
    st.at = peek().at;
    if (at(Tok::LBracket) && output_list_ahead()) {
        st.outputs = output_list();
        st.value = expression();
    } else if (at(Tok::Name)) {
        const std::string id = name("a name");
        Token lead;
        lead.kind = Tok::Name;
        lead.at = st.at;
        lead.name = id;
        if (at(Tok::Assign)) {
            next();
            st.outputs.push_back(id);
            st.value = expression();
        } else {
            st.value = expression(&lead);
        }
    } else {
        st.value = expression();
    }
    statement_end(st);
    return st;
}

std::vector<Statement> Reader::script()
{
    std::vector<Statement> out;
    for (;;) {
        while (at(Tok::Newline) || at(Tok::Comma) || at(Tok::Semicolon)) next();
        if (at(Tok::End)) break;
        out.push_back(statement());
    }
    return out;
}

std::vector<Expr> Reader::arguments()
{
    next();  // '('
    ++subscripts_;
    std::vector<Expr> out;
    if (at(Tok::RParen)) {
        next();
    } else {
        for (;;) {
            // A ':' alone stands for every index.
            if (at(Tok::Colon) && peek().alone) {
                Expr all;
                all.kind = Kind::Colon;
                all.at = next().at;
                out.push_back(std::move(all));
            } else {
                out.push_back(expression());
            }
            if (at(Tok::Comma)) {
                next();
            } else if (at(Tok::RParen)) {
                next();
                break;
            } else {
                fail_at(peek(), "expected ',' or ')'");
            }
        }
    }
    --subscripts_;
    return out;
}

// start:stop and start:step:stop; ':' binds more loosely than '+' and '-'.
// `lead` is a name the statement has read already, the expression's first
// token.
Expr Reader::expression(const Token* lead)
{
    Expr first = sum(lead);
    if (!at(Tok::Colon)) return first;
    Expr range;
    range.kind = Kind::Range;
    range.at = first.at;
    range.args.push_back(std::move(first));
    while (at(Tok::Colon) && range.args.size() < 3) {
        next();
        range.args.push_back(sum(nullptr));
    }
    return range;
}

Expr Reader::sum(const Token* lead)
{
    Expr left = unary(lead);
    Expr chain;
    for (;;) {
        const Token& t = peek();
        if (t.kind != Tok::Plus && t.kind != Tok::Minus) break;
        // Inside brackets "1 -2" is two elements, "1 - 2" and "1-2" one.
        if (t.blank && t.in_brackets && !t.blank_after) break;
        if (chain.args.empty()) {
            chain.kind = Kind::Sum;
            chain.at = left.at;
            chain.args.push_back(std::move(left));
        }
        chain.ops += t.kind == Tok::Plus ? '+' : '-';
        chain.op_at.push_back(t.at);
        next();
        chain.args.push_back(unary(nullptr));
    }
    return chain.args.empty() ? std::move(left) : std::move(chain);
}

Expr Reader::unary(const Token* lead)
{
    const NestingGuard guard(*this, lead ? lead->at : peek().at);
    if (lead || (!at(Tok::Plus) && !at(Tok::Minus))) return postfix(lead);
    Expr e;
    e.kind = at(Tok::Minus) ? Kind::Negate : Kind::Plus;
    e.at = next().at;
    e.args.push_back(unary(nullptr));
    return e;
}

// A value and the transposes written right after it.
Expr Reader::postfix(const Token* lead)
{
    Expr v = primary(lead);
    int depth = 0;
    for (;;) {
        const Token& t = peek();
        if (t.kind != Tok::Transpose && !(t.kind == Tok::DotTranspose && !t.blank)) break;
        if (++depth > MAX_NESTING) fail(t.at, "values nested more than " + std::to_string(MAX_NESTING) + " deep");
        Expr tr;
        tr.kind = Kind::Transpose;
        tr.dot = t.kind == Tok::DotTranspose;
        tr.at = t.at;
        next();
        tr.args.push_back(std::move(v));
        v = std::move(tr);
    }
    return v;
}

Expr Reader::primary(const Token* lead)
{
    if (lead) return named(*lead);
    const Token& t = peek();
    Expr e;
    e.at = t.at;
    switch (t.kind) {
    case Tok::Number:
    case Tok::Imaginary:
        e.kind = t.kind == Tok::Number ? Kind::Number : Kind::Imaginary;
        e.number = t.number;
        next();
        return e;
    case Tok::Text:
        e.kind = Kind::Text;
        e.text = next().text;
        return e;
    case Tok::Bad: fail(t.error_at, t.message);
    case Tok::LBracket:
    case Tok::LBrace: {
        const bool matrix = t.kind == Tok::LBracket;
        e.kind = matrix ? Kind::Matrix : Kind::Cell;
        e.rows = rows(matrix ? Tok::RBracket : Tok::RBrace, matrix ? "expected ']'" : "expected '}'");
        return e;
    }
    case Tok::Name: return named(next());
    case Tok::LParen: {
        next();
        Expr v = expression();
        if (!at(Tok::RParen)) fail_at(peek(), "expected ')'");
        next();
        return v;
    }
    case Tok::Other:
        if (s_[t.at] == '"') fail(t.at, "double-quoted strings are not supported: use '...'");
        break;
    default: break;
    }
    fail_at(t, "expected a value", true);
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

std::vector<std::vector<Expr>> Reader::rows(Tok close, const char* message)
{
    next();  // '[' or '{'
    const bool fold = close == Tok::RBracket;
    std::vector<std::vector<Expr>> out;
    std::vector<Expr> row;
    bool after_element = false;
    for (;;) {
        const Token& t = peek();
        if (t.kind == Tok::End) fail(t.at, message);
        if (t.kind == close) {
            next();
            break;
        }
        if (t.kind == Tok::Semicolon || t.kind == Tok::Newline) {
            next();
            add_row(out, row, fold);
            after_element = false;
            continue;
        }
        if (t.kind == Tok::Comma) {
            if (!after_element) fail(t.at, "expected a value");
            next();
            after_element = false;
            continue;
        }
        // "[1 .* 2]" is one element in the host, an operator here.
        if (after_element && (!t.blank || !starts_value(t, s_) || !operator_at(t, false).empty())) fail_at(t, message);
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
    return out;
}

Expr Reader::named(const Token& t)
{
    Expr e;
    e.kind = Kind::Name;
    e.at = t.at;
    e.name = t.name;
    if (e.name == "end" && subscripts_ > 0) {
        e.kind = Kind::End;
        return e;
    }
    if (is_keyword(e.name)) fail(e.at, "'" + e.name + "' is a keyword, not a name");
    // Inside brackets "zeros (2)" is two elements.
    const Token& n = peek();
    if (n.kind == Tok::LParen && !(n.blank && n.in_brackets)) {
        e.called = true;
        e.args = arguments();
    }
    return e;
}

}  // namespace

std::vector<Statement> read_script(const std::string& text) { return Reader(text).script(); }

}  // namespace mexhost
