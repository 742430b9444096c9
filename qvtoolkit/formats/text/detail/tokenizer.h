#ifndef QVTOOLKIT_FORMATS_TEXT_DETAIL_TOKENIZER_H
#define QVTOOLKIT_FORMATS_TEXT_DETAIL_TOKENIZER_H

#include <array>
#include <cstddef>
#include <limits>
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

// ---- inline forms of the checked reads ----
// Model files hold millions of plain numbers ("-12", "0.25"): those are read here at once,
// every other token by the full reads (tokenizer.cpp). Both give the same value.

namespace qv_numbers {

bool readIntegerFully(std::string_view token, int& value);
bool readRealFully(std::string_view token, double& value);

// Digits from `at` into `mantissa`; false when there are more than `most` of them.
inline bool addDigits(std::string_view token, std::size_t& at, unsigned long long& mantissa, int most, int& count)
{
    for (; at < token.size() && token[at] >= '0' && token[at] <= '9'; ++at) {
        if (++count > most) return false;
        mantissa = 10 * mantissa + static_cast<unsigned long long>(token[at] - '0');
    }
    return true;
}

}  // namespace qv_numbers

inline bool qv_readInteger(std::string_view token, int& value)
{
    // Up to nine digits with an optional minus sign, and nothing else.
    const std::size_t start = !token.empty() && token[0] == '-' ? 1 : 0;
    std::size_t at = start;
    unsigned long long digits = 0;
    int count = 0;
    if (qv_numbers::addDigits(token, at, digits, 9, count) && count > 0 && at == token.size()) {
        value = start ? -static_cast<int>(digits) : static_cast<int>(digits);
        return true;
    }
    return qv_numbers::readIntegerFully(token, value);
}

inline bool qv_readReal(std::string_view token, double& value)
{
    // A decimal without exponent whose digits make an integer below 2^53, with at most 22
    // decimals: the integer and the power of ten are exact doubles, so their quotient is the
    // correctly rounded value, as the full read gives it.
    static constexpr double POWERS[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const bool negative = !token.empty() && token[0] == '-';
    std::size_t at = negative ? 1 : 0;
    unsigned long long digits = 0;
    int count = 0;
    bool plain = qv_numbers::addDigits(token, at, digits, 15, count);
    int decimals = 0;
    if (plain && at < token.size() && token[at] == '.') {
        const int before = count;
        ++at;
        plain = qv_numbers::addDigits(token, at, digits, 15, count);
        decimals = count - before;
    }
    if (plain && count > 0 && at == token.size() && decimals <= 22) {
        const double magnitude = static_cast<double>(digits) / POWERS[decimals];
        value = negative ? -magnitude : magnitude;
        return true;
    }
    return qv_numbers::readRealFully(token, value);
}

inline bool qv_readFloat(std::string_view token, float& value)
{
    double wide = 0.0;
    if (!qv_readReal(token, wide)) return false;
    const double largest = static_cast<double>(std::numeric_limits<float>::max());
    if (wide > largest || wide < -largest) return false;
    value = static_cast<float>(wide);
    return true;
}

#endif
