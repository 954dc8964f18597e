// The tokenizer of mexhost's statements: the tokens of a text, one at a
// time, for the reader (parse.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mexhost {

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

// A keyword of the host language, which cannot name a variable.
bool is_keyword(const std::string& id);

// The operator of the host language that starts at `at` and that mexhost
// does not have, or "" (longest first: "==" before "=", ".*" before ".").
std::string missing_operator(const std::string& s, size_t at);

// The tokens of a text, one at a time, with the state that decides what a
// character means where it stands: which brackets are open (inside [] and
// {} blanks separate elements) and whether a value has just ended (then
// "'" is a transpose, else the start of a character string). A line break
// is a token of its own everywhere. One token of lookahead: peek() lexes
// the next token once.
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
    // Whether a token is lexed and not yet taken: the next peek() lexes none.
    bool ahead() const { return ahead_; }

private:
    const std::string* s_;
    size_t p_;
    std::vector<bool> brackets_;  // one entry per open bracket: true for [] and {}
    bool after_value_ = false;
    bool ahead_ = false;
    Token token_;

    char at(size_t i) const { return i < s_->size() ? (*s_)[i] : '\0'; }
    char ch(size_t k = 0) const { return at(p_ + k); }

    bool skip_blanks();
    Token lex();
    Token bad(Token& t, size_t at, const char* message);
    Token number(Token& t);
    Token char_literal(Token& t);
};

}  // namespace mexhost
