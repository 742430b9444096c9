/*
 * Walks a range of VRML text once and cuts it into tokens that are views into it. read() moves the
 * place and the line count together; a token read by peek() is held until next() hands it out.
 */
#include "qvtoolkit/formats/vrml/detail/vrml_lexer.h"

bool qv_VrmlToken::isScalar() const
{
    if (kind == STRING) return true;
    if (kind != WORD || text.empty()) return false;
    return qv_vrmlBeginsNumber(text[0]) || text == "TRUE" || text == "FALSE";
}

qv_VrmlLexer::qv_VrmlLexer(std::string_view text, std::size_t from, std::size_t to, std::size_t line)
    : text(text), at(from), to(to < text.size() ? to : text.size()), line(line)
{
}

qv_VrmlToken qv_VrmlLexer::next()
{
    // peek() has already moved past this token, so it must go out before anything more is read.
    if (peeked) {
        peeked = false;
        return ahead;
    }
    return read();
}

qv_VrmlToken qv_VrmlLexer::read()
{
    for (;;) {
        while (at < to && qv_vrmlIsSpace(text[at])) {
            if (text[at] == '\n') ++line;
            ++at;
        }
        if (at < to && text[at] == '#') {
            while (at < to && text[at] != '\n') ++at;
            // The comment stops before its line feed, so that the space loop above counts the
            // line.
            continue;
        }
        break;
    }
    qv_VrmlToken token;
    token.line = line;
    token.begin = at;
    // At the end of the range the token keeps its default kind, END, however often it is asked
    // for.
    if (at >= to) return token;
    const std::size_t start = at;
    switch (text[at]) {
    case '{': token.kind = qv_VrmlToken::OPEN_BRACE; ++at; break;
    case '}': token.kind = qv_VrmlToken::CLOSE_BRACE; ++at; break;
    case '[': token.kind = qv_VrmlToken::OPEN_BRACKET; ++at; break;
    case ']': token.kind = qv_VrmlToken::CLOSE_BRACKET; ++at; break;
    case '"':
        token.kind = qv_VrmlToken::STRING;
        // A backslash takes the next character with it, so "a\"b" stays one string. Quotes and
        // backslashes remain in the token's text.
        for (++at; at < to && text[at] != '"'; ++at) {
            if (text[at] == '\n') ++line;
            if (text[at] == '\\' && at + 1 < to) {
                ++at;
                if (text[at] == '\n') ++line;
            }
        }
        if (at < to) ++at;  // the closing quote
        break;
    default:
        // Spaces, comments, brackets and quotes were dealt with above, so a word has at least one
        // character and the lexer moves on.
        token.kind = qv_VrmlToken::WORD;
        while (at < to && !qv_vrmlEndsWord(text[at])) ++at;
        break;
    }
    token.text = text.substr(start, at - start);
    return token;
}
