// The reader: the grammar of mexhost's statements and where each part of
// them starts. It makes no value; the evaluator does.
#include "syntax.h"

#include <optional>

#include "lexer.h"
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

using Kind = Expr::Kind;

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

// The operator mexhost does not have at token t, or "". Where a value is
// to start only '~' (not) is one: "1 + * 2" lacks a value.
std::string operator_at(const std::string& s, const Token& t, bool value_place)
{
    const std::string op = t.kind == Tok::Other || t.kind == Tok::Tilde ? missing_operator(s, t.at) : "";
    return value_place && op != "~" ? "" : op;
}

// The message of a fault at token t: when t is an operator mexhost does not
// have, one that names it rather than the token the grammar wanted there.
std::string fault_text(const std::string& s, const Token& t, const std::string& message, bool value_place)
{
    const std::string op = operator_at(s, t, value_place);
    if (op.empty()) return message;
    return "mexhost has no operator '" + op + "': its only operators are +, -, : and the transposes ' and .'";
}

// At a '[' that starts a statement: whether it is an output list or a
// matrix, from the tokens after it as the reader lexes them, and what the
// list reading gives, its names or its fault. The tokens are read once, as
// a matrix; this decides which of the two readings the statement has and
// so which fault a faulty one reports.
//
// An output list when the matching ']' is followed by '=', or when an '='
// stands in the brackets themselves (a list with a fault in it); a matrix
// otherwise. Brackets that hold only names and '~' are a list with its '='
// missing, reported as such, when a matrix could not stand there either: a
// '~' in them, or no operator and no end of statement after the ']', or a
// comma where a name belongs.
class ListOrMatrix {
public:
    explicit ListOrMatrix(const std::string& text) : s_(text) {}

    // Each token after the '[', in order, until settled().
    void see(const Token& t)
    {
        if (!decided_) decide(t);
        if (list_ != Reading::Done && list_ != Reading::Failed) read_list(t);
    }
    // Both known: which reading, and, for a list, its names or its fault.
    bool settled() const { return decided_ && (!is_list_ || list_ == Reading::Done || list_ == Reading::Failed); }
    bool is_list() const { return is_list_; }
    bool list_failed() const { return list_ == Reading::Failed; }
    size_t fault_at() const { return fault_at_; }
    const std::string& fault() const { return fault_; }
    std::vector<std::string>& outputs() { return outputs_; }

private:
    const std::string& s_;

    // The decision. names_only: nothing but names, '~' and ',' so far; a
    // comma where a name should be (",," or a leading one) fails a list and
    // a matrix alike at that comma, and the list's message is the one given.
    bool decided_ = false, is_list_ = false;
    size_t depth_ = 1;
    bool closed_ = false;  // the matching ']' seen: the token after it decides
    bool names_only_ = true, element_last_ = false, tilde_ = false, stray_comma_ = false;

    // The list reading: "[a, ~, b]" up to and with the '=' after it.
    enum class Reading { Element, AfterElement, AfterClose, Done, Failed };
    Reading list_ = Reading::Element;
    std::vector<std::string> outputs_;
    size_t fault_at_ = 0;
    std::string fault_;

    void settle(bool list)
    {
        decided_ = true;
        is_list_ = list;
    }

    void decide(const Token& t)
    {
        if (closed_) {
            if (t.kind == Tok::Assign) return settle(true);
            if (!names_only_) return settle(false);
            if (tilde_ || stray_comma_) return settle(true);
            switch (t.kind) {
            case Tok::End: case Tok::Newline: case Tok::Comma: case Tok::Semicolon:
            case Tok::Plus: case Tok::Minus: case Tok::Colon: case Tok::Transpose: case Tok::DotTranspose:
                return settle(false);
            default:
                return settle(true);
            }
        }
        if (depth_ == 1 && names_only_) {
            switch (t.kind) {
            case Tok::Name: case Tok::Tilde:
                element_last_ = true;
                tilde_ = tilde_ || t.kind == Tok::Tilde;
                break;
            case Tok::Comma:
                stray_comma_ = stray_comma_ || !element_last_;
                element_last_ = false;
                break;
            case Tok::RBracket:
                names_only_ = element_last_;  // "[a,]" and "[]" fail a list at the ']'
                break;
            // Where a matrix fails at the same token as the list, the list's
            // message is the one given: "[a, b", "[a $", "[a 'x".
            case Tok::End: case Tok::Other: case Tok::RParen: case Tok::RBrace:
                return settle(true);
            case Tok::Bad:
                return settle(t.error_at == t.at);
            default:
                names_only_ = false;
                break;
            }
        }
        switch (t.kind) {
        case Tok::End: case Tok::Bad: return settle(false);
        case Tok::LParen: case Tok::LBracket: case Tok::LBrace: ++depth_; break;
        case Tok::RParen: case Tok::RBracket: case Tok::RBrace:
            if (--depth_ == 0) closed_ = true;
            break;
        case Tok::Assign:
            if (depth_ == 1) settle(true);
            break;
        default: break;
        }
    }

    void list_fault(const Token& t, const std::string& message)
    {
        list_ = Reading::Failed;
        fault_at_ = t.at;
        fault_ = message;
    }

    void read_list(const Token& t)
    {
        switch (list_) {
        case Reading::AfterElement:
            if (t.kind == Tok::RBracket) {
                list_ = Reading::AfterClose;
                return;
            }
            if (t.kind == Tok::Comma) {
                list_ = Reading::Element;
                return;
            }
            if (!t.blank) return list_fault(t, fault_text(s_, t, "expected ',' or ']'", false));
            [[fallthrough]];  // a blank separates the names
        case Reading::Element:
            if (t.kind == Tok::Tilde) {
                outputs_.push_back("~");
            } else if (t.kind != Tok::Name) {
                return list_fault(t, "expected an output name");
            } else if (is_keyword(t.name)) {
                return list_fault(t, "'" + t.name + "' is a keyword, not a name");
            } else {
                outputs_.push_back(t.name);
            }
            list_ = Reading::AfterElement;
            return;
        case Reading::AfterClose:
            if (t.kind != Tok::Assign) return list_fault(t, fault_text(s_, t, "expected '='", false));
            list_ = Reading::Done;
            return;
        default: return;
        }
    }
};

// A recursive-descent reader over the tokens with one token of lookahead.
class Reader {
public:
    explicit Reader(const std::string& text)
        : s_(text), lex_(text, utf8_mark_length(text))  // past a byte order mark
    {
    }

    std::vector<Statement> script();

    [[noreturn]] void fail(size_t at, const std::string& message) const
    {
        SyntaxError e{message, 1, 1, at};
        line_and_column(s_, at, e.line, e.column);
        throw e;
    }

    // A fault at token t, with the message fault_text gives.
    [[noreturn]] void fail_at(const Token& t, const std::string& message, bool value_place = false) const
    {
        fail(t.at, fault_text(s_, t, message, value_place));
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

    ListOrMatrix* watch_ = nullptr;  // sees each token as it is lexed, while set

    const Token& peek()
    {
        const bool fresh = !lex_.ahead();
        const Token& t = lex_.peek();
        if (fresh && watch_) watch_->see(t);
        return t;
    }
    Token next()
    {
        peek();
        return lex_.next();
    }
    bool at(Tok k) { return peek().kind == k; }

    std::string name(const char* what)
    {
        const Token& t = peek();
        if (t.kind != Tok::Name) fail(t.at, std::string("expected ") + what);
        if (is_keyword(t.name)) fail(t.at, "'" + t.name + "' is a keyword, not a name");
        return next().name;
    }

    void bracketed_statement(Statement& st);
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

// A statement that starts with '[': a matrix, or an output list and the
// value it is given. The tokens are read once, as a matrix, while the watch
// decides which the statement is; a matrix that fails before the decision
// is known leaves the watch to read on from where it failed.
void Reader::bracketed_statement(Statement& st)
{
    ListOrMatrix watch(s_);
    watch_ = &watch;
    std::optional<SyntaxError> matrix_fault;
    try {
        st.value = expression();
    } catch (const SyntaxError& e) {
        matrix_fault = e;
    }
    while (!watch.settled()) {
        if (lex_.ahead()) next();
        peek();
    }
    watch_ = nullptr;
    if (!watch.is_list()) {
        if (matrix_fault) throw *matrix_fault;
        return;
    }
    if (watch.list_failed()) fail(watch.fault_at(), watch.fault());
    st.outputs = std::move(watch.outputs());
    next();  // '='
    st.value = expression();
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
    if (at(Tok::LBracket)) {
        bracketed_statement(st);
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
        if (after_element && (!t.blank || !starts_value(t, s_) || !operator_at(s_, t, false).empty())) fail_at(t, message);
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
