/*
 * Sorts characters into classes for splitting text into tokens, and tests and reads tokens as
 * numbers. The readers first check that the token holds only characters of its number class, then
 * trim blanks and parse from the start. A token that passes the check but begins with no number
 * reads as 0, while one out of range fails and leaves the caller's value alone.
 */
#include "qvtoolkit/formats/text/detail/tokenizer.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

qv_TokenSet::qv_TokenSet(std::string_view singles, std::string_view extraSeparators)
{
    for (char c : std::string_view(" \t\n\r,")) kinds[static_cast<unsigned char>(c)] = SEPARATOR;
    for (char c : extraSeparators) kinds[static_cast<unsigned char>(c)] = SEPARATOR;
    for (char c : singles) {
        // Separators are entered first and win: a character given both as a single and as a
        // separator stays a separator.
        if (kinds[static_cast<unsigned char>(c)] == ORDINARY) {
            kinds[static_cast<unsigned char>(c)] = SINGLE;
        }
    }
}

const qv_TokenSet& qv_TokenSet::plain()
{
    // Built on first use and shared from then on, so callers may keep the reference.
    static const qv_TokenSet set;
    return set;
}

const qv_TokenSet& qv_TokenSet::brackets()
{
    static const qv_TokenSet set("()[]{}");
    return set;
}

const qv_TokenSet& qv_TokenSet::semicolons()
{
    static const qv_TokenSet set("", ";");
    return set;
}

std::string_view qv_trim(std::string_view text)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

namespace {

// Character classes of the number tests, one bit each.
enum : unsigned char { INTEGER_CHAR = 1, REAL_CHAR = 2 };

struct NumberChars {
    unsigned char kinds[256] = {};
    constexpr NumberChars()
    {
        // A plus sign is in neither class, so "+5" and "1e+5" are refused, while "1e5" passes as a
        // real.
        for (char c : std::string_view("-0123456789 \t")) kinds[static_cast<unsigned char>(c)] |= INTEGER_CHAR;
        for (char c : std::string_view("-0123456789. Ee\t")) kinds[static_cast<unsigned char>(c)] |= REAL_CHAR;
    }
};
constexpr NumberChars NUMBER_CHARS;

inline bool onlyChars(std::string_view token, unsigned char kind)
{
    // An empty token passes, having no character that fails.
    for (char c : token) {
        if (!(NUMBER_CHARS.kinds[static_cast<unsigned char>(c)] & kind)) return false;
    }
    return true;
}

// Tokens from the tokenizer hold no blanks; trim only when an end is blank.
inline std::string_view trimmed(std::string_view token)
{
    if (token.empty()) return token;
    const char first = token.front(), last = token.back();
    if (first == ' ' || first == '\t' || last == ' ' || last == '\t') return qv_trim(token);
    return token;
}

// The decimal number at the start of `text`; false when there is none or it is not finite.
bool leadingReal(std::string_view text, double& value)
{
    double parsed = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (result.ec == std::errc::result_out_of_range) {
        // Overflow and underflow look alike here: let strtod tell them apart.
        const std::string copy(text.data(), result.ptr - text.data());
        // "1e400" becomes infinite and is refused below; "1e-400" comes out as zero or next to it
        // and is accepted.
        parsed = std::strtod(copy.c_str(), nullptr);
    } else if (result.ec != std::errc()) {
        return false;
    }
    // Also stops "inf" and "nan", which from_chars accepts.
    if (!std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

}  // namespace

bool qv_isIntegerToken(std::string_view token)
{
    return onlyChars(token, INTEGER_CHAR);
}

bool qv_isRealToken(std::string_view token)
{
    return onlyChars(token, REAL_CHAR);
}

bool qv_numbers::readIntegerFully(std::string_view token, int& value)
{
    if (!onlyChars(token, INTEGER_CHAR)) return false;
    const std::string_view text = trimmed(token);
    long long wide = 0;
    // Parsing stops at the first character that does not fit, and what follows is ignored: "12-3"
    // reads as 12.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), wide);
    if (result.ec == std::errc::result_out_of_range) return false;
    if (result.ec != std::errc()) wide = 0;  // "-", "--1": no number, reads as 0
    // The wider type lets 3000000000 parse, so that it is refused here instead of being cut to fit
    // an int.
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max()) {
        return false;
    }
    value = static_cast<int>(wide);
    return true;
}

bool qv_numbers::readRealFully(std::string_view token, double& value)
{
    if (!onlyChars(token, REAL_CHAR)) return false;
    const std::string_view text = trimmed(token);
    double parsed = 0.0;
    // An empty or blank token skips the parse and succeeds with 0.
    if (!text.empty()) {
        const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
        if (result.ec == std::errc::result_out_of_range) {
            // Only a range error needs the second parse: a value too small is kept, one too large
            // fails the read.
            if (!leadingReal(text, parsed)) return false;
        } else if (result.ec != std::errc()) {
            parsed = 0.0;  // "-", ".", "e5": no number, reads as 0
        }
    }
    value = parsed;
    return true;
}
