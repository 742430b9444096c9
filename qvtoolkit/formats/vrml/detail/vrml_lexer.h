#ifndef QVTOOLKIT_FORMATS_VRML_VRML_LEXER_H
#define QVTOOLKIT_FORMATS_VRML_VRML_LEXER_H

#include <cstddef>
#include <string_view>

// The tokens of a VRML 2.0 text: white space, commas and comments ("#" to the line's end)
// separate them; "{", "}", "[" and "]" are tokens by themselves; a string runs from one
// double quote to the next that no backslash escapes (a string the text ends in runs to the
// end); every other run of characters is one token (a word or a number). Zero bytes count as
// white space.
inline bool qv_vrmlIsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == '\0';
}
inline bool qv_vrmlEndsWord(char c)
{
    return qv_vrmlIsSpace(c) || c == '{' || c == '}' || c == '[' || c == ']' || c == '"' || c == '#';
}
inline bool qv_vrmlBeginsNumber(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.'; }

struct qv_VrmlToken {
    enum Kind { END, OPEN_BRACE, CLOSE_BRACE, OPEN_BRACKET, CLOSE_BRACKET, STRING, WORD };
    Kind kind = END;
    std::string_view text;
    std::size_t line = 0;  // 1-based line of the token's first character
    std::size_t begin = 0; // where it begins in the text

    // A value rather than a name: a number, a string, TRUE or FALSE.
    bool isScalar() const;
};

class qv_VrmlLexer {
public:
    // The tokens of text[from, to), the first on line `line` of the file.
    qv_VrmlLexer(std::string_view text, std::size_t from, std::size_t to, std::size_t line);
    explicit qv_VrmlLexer(std::string_view text) : qv_VrmlLexer(text, 0, text.size(), 1) {}

    qv_VrmlToken next();
    const qv_VrmlToken& peek()
    {
        if (!peeked) {
            ahead = read();
            peeked = true;
        }
        return ahead;
    }

private:
    qv_VrmlToken read();

    std::string_view text;
    std::size_t at;
    std::size_t to;
    std::size_t line;
    qv_VrmlToken ahead;
    bool peeked = false;
};

#endif
