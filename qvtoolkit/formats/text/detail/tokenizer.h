#ifndef QVTOOLKIT_FORMATS_TEXT_DETAIL_TOKENIZER_H
#define QVTOOLKIT_FORMATS_TEXT_DETAIL_TOKENIZER_H

#include <array>
#include <cstddef>
#include <string_view>

// Token rules shared by the text model readers.
//
// Separators are space, tab, line feed, carriage return and comma. A token is the longest
// run of non-separators after the separators before it. A token set may name extra
// characters that are tokens by themselves (and end the token before them), and extra
// separators.

// The characters that form single-character tokens while a line is split.
class qv_TokenSet {
public:
    explicit qv_TokenSet(std::string_view singles = std::string_view(),
                         std::string_view extraSeparators = std::string_view());

    bool isSeparator(char c) const { return kinds[static_cast<unsigned char>(c)] == SEPARATOR; }
    bool isSingle(char c) const { return kinds[static_cast<unsigned char>(c)] == SINGLE; }
    bool isOrdinary(char c) const { return kinds[static_cast<unsigned char>(c)] == ORDINARY; }

    static const qv_TokenSet& plain();     // no single-character tokens
    static const qv_TokenSet& brackets();  // "()[]{}"
    // ';' separates as well: the value lists of the DirectX text format ("3;0,1,2;,"
    // reads as 3 0 1 2), where every ';' and ',' between values counts as a space.
    static const qv_TokenSet& semicolons();

private:
    enum : unsigned char { ORDINARY = 0, SEPARATOR = 1, SINGLE = 2 };
    std::array<unsigned char, 256> kinds{};
};

// Reads the tokens of one line from the left. An exhausted line yields the empty token.
class qv_Tokenizer {
public:
    explicit qv_Tokenizer(std::string_view line, const qv_TokenSet& set = qv_TokenSet::plain())
        : rest(line), set(&set)
    {
    }

    void setTokenSet(const qv_TokenSet& tokens) { set = &tokens; }

    // The next token; the line then continues right after it.
    std::string_view next()
    {
        std::size_t i = 0;
        const std::size_t n = rest.size();
        while (i < n && set->isSeparator(rest[i])) ++i;
        if (i == n) {
            rest = std::string_view();
            return rest;
        }
        const std::size_t start = i;
        if (set->isSingle(rest[i])) {
            ++i;
        } else {
            while (i < n && set->isOrdinary(rest[i])) ++i;
        }
        const std::string_view token = rest.substr(start, i - start);
        rest.remove_prefix(i);
        return token;
    }

    // The part of the line not yet read.
    std::string_view remaining() const { return rest; }

private:
    std::string_view rest;
    const qv_TokenSet* set;
};

// Removes leading and trailing space, tab, line feed and carriage return.
std::string_view qv_trim(std::string_view text);

// Character-set tests: an integer token holds only "-0123456789 \t", a real token only
// "-0123456789. Ee\t". The empty token passes both.
bool qv_isIntegerToken(std::string_view token);
bool qv_isRealToken(std::string_view token);

// Checked reads of one token: the token must pass the character-set test and its value
// must fit the type (a finite double, a float within float range); otherwise false and
// `value` is left alone. The empty token reads as 0.
bool qv_readInteger(std::string_view token, int& value);
bool qv_readReal(std::string_view token, double& value);
bool qv_readFloat(std::string_view token, float& value);

#endif
