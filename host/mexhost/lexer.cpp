// The tokenizer: what each character of a statement's text is, where it
// stands, with the blanks, comments and continuations passed over.
#include "lexer.h"

#include "number.h"
#include "utf8.h"

namespace mexhost {

namespace {

const char* const KEYWORDS[] = {"break", "case", "catch", "classdef", "continue", "else", "elseif",
                                "end", "for", "function", "global", "if", "otherwise", "parfor",
                                "persistent", "return", "spmd", "switch", "try", "while"};

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ident_char(char c) { return is_letter(c) || is_digit(c) || c == '_'; }
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
// After a '.': the rest of an element-wise operator (".*", "./", ".\\", ".^").
bool is_dot_operator(char c) { return c == '*' || c == '/' || c == '\\' || c == '^'; }

}  // namespace

bool is_keyword(const std::string& id)
{
    for (const char* k : KEYWORDS)
        if (id == k) return true;
    return false;
}

// Returns the operator that starts at the given position, or an empty string. Two-character
// operators stand first in the table, otherwise "<=" would be found as "<". The position may be
// the end of the text but not beyond it.
std::string missing_operator(const std::string& s, size_t at)
{
    static const char* const OPERATORS[] = {".*", "./", ".\\", ".^", "==", "~=", "<=", ">=", "&&", "||",
                                            "*",  "/",  "\\",  "^",  "<",  ">",  "&",  "|",  "~"};
    for (const char* op : OPERATORS)
        if (s.compare(at, std::char_traits<char>::length(op), op) == 0) return op;
    return "";
}

// Skips blanks, '%' comments and "..." continuations (with their line
// break). Returns whether anything was skipped.
bool Lexer::skip_blanks()
{
    const size_t start = p_;
    for (;;) {
        const char c = ch();
        if (is_blank(c)) {
            ++p_;
        } else if (c == '%' || (c == '.' && ch(1) == '.' && ch(2) == '.')) {
            while (p_ < s_->size() && (*s_)[p_] != '\n') ++p_;
            // A continuation takes its line break along, so the statement goes on; after a '%'
            // comment the break stays and becomes a Newline token.
            if (c == '.' && p_ < s_->size()) ++p_;
        } else {
            break;
        }
    }
    return p_ != start;
}

// Reads one token and moves p_ past it. Two pieces of state carry over between calls: brackets_,
// with true for '[' or '{' and false for '(', and after_value_, which says whether the last token
// could end a value.
Token Lexer::lex()
{
    Token t;
    t.blank = skip_blanks();
    t.at = p_;
    // Only the innermost bracket counts: in [f(1 -2)] the minus is inside parentheses, so this is
    // false. It is read before the token changes the stack, so an opening bracket reports what
    // surrounds it.
    t.in_brackets = !brackets_.empty() && brackets_.back();
    const bool after_value = after_value_;
    // Reset for every token; the branches that end a value set it again.
    after_value_ = false;
    const char c = ch();
    if (p_ >= s_->size()) return t;
    auto one = [&](Tok k) {
        t.kind = k;
        ++p_;
        return t;
    };
    auto closing = [&](Tok k) {
        // An unmatched closing bracket still gives a token, and the kind of the opening one is not
        // compared here.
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
        // Together with blank this tells [1 -2], with a blank only before the sign, from [1 - 2],
        // with blanks on both sides.
        t.blank_after = is_blank(ch(1)) || ch(1) == '\n';
        return one(c == '+' ? Tok::Plus : Tok::Minus);
    case ':': {
        size_t q = p_ + 1;
        while (q < s_->size() && (is_blank((*s_)[q]) || (*s_)[q] == '\n')) ++q;
        // Looks ahead without moving p_. The colons in a(:) and a(: , 1) are alone, the one in 1:3
        // is not.
        t.alone = at(q) == ',' || at(q) == ')';
        return one(Tok::Colon);
    }
    case '=':
        if (ch(1) == '=') {
            // Steps over the first '=' so that the pair comes out as one token.
            ++p_;
            return one(Tok::Other);
        }
        return one(Tok::Assign);
    case '\'':
        // A quote is a transpose only directly after a value: a' transposes, while in [a 'b'] the
        // blank makes it open a string.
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
        // Keywords arrive as names as well, so a quote right after end is a transpose.
        after_value_ = true;
        t.kind = Tok::Name;
        while (is_ident_char(ch())) ++p_;
        t.name = s_->substr(t.at, p_ - t.at);
        return t;
    }
    return one(Tok::Other);
}

// t.at keeps the start of the token, while error_at can point further in, at the character that is
// wrong.
Token Lexer::bad(Token& t, size_t at, const char* message)
{
    t.kind = Tok::Bad;
    t.error_at = at;
    t.message = message;
    return t;
}

Token Lexer::number(Token& t)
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
        // "1e+" fails here with the error placed on the 'e', as p_ has not moved yet.
        if (!is_digit(ch(k))) return bad(t, p_, "malformed number: expected digits of the exponent");
        p_ += k;
        while (is_digit(ch())) ++p_;
    }
    if (!decimal_value(s_->substr(t.at, p_ - t.at), t.number)) return bad(t, t.at, "malformed number");
    t.kind = Tok::Number;
    const char u = ch();
    // In "2i" the letter is a suffix; in "2if" another name character follows, so it is not taken
    // and the check below rejects it.
    if ((u == 'i' || u == 'j' || u == 'I' || u == 'J') && !is_ident_char(ch(1))) {
        t.kind = Tok::Imaginary;
        ++p_;
    }
    // "1.5.2" is refused at its second dot, while "3..^2" passes as 3. followed by .^ and 2.
    if (is_ident_char(ch()) || (ch() == '.' && ch(1) != '\'' && !is_dot_operator(ch(1))))
        return bad(t, p_, "unexpected character after a number");
    return t;
}

Token Lexer::char_literal(Token& t)
{
    ++p_;
    for (;;) {
        // The error points at the opening quote, since a string may not run past its line.
        if (p_ >= s_->size() || (*s_)[p_] == '\n') return bad(t, t.at, "unterminated character string");
        if ((*s_)[p_] == '\'') {
            // A doubled quote stands for one, so 'it''s' holds it's.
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
        // Text is kept in UTF-16 units, so code points from 0x10000 up take two. U+1F600 leaves
        // 0xF600 after the subtraction, whose upper bits give 0xD83D and lower ten bits 0xDE00.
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

}  // namespace mexhost
