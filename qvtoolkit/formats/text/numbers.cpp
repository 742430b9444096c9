#include "qvtoolkit/formats/text/detail/numbers.h"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }  // the C locale's white space

// Index of the first character after leading white space.
std::size_t skipSpace(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    return i;
}

// Index just after the unsigned number the lenient reading takes from `i` on (integer:
// digits; real: also a fraction and an exponent); `i` itself when there is no digit.
std::size_t numberEnd(std::string_view text, std::size_t i, bool real)
{
    const std::size_t start = i;
    std::size_t digits = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) ++digits;
    if (real && i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && isDigit(text[i]); ++i) ++digits;
    }
    if (digits == 0) return start;
    if (real && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && isDigit(text[j])) {
            for (i = j; i < text.size() && isDigit(text[i]); ++i) {}
        }
    }
    return i;
}

bool isWholeNumber(std::string_view text, bool real)
{
    std::size_t start = skipSpace(text);
    if (start < text.size() && (text[start] == '+' || text[start] == '-')) ++start;
    std::size_t end = numberEnd(text, start, real);
    if (end == start) return false;
    while (end < text.size() && isSpace(text[end])) ++end;
    return end == text.size();
}

}  // namespace

bool qv_isWholeInteger(std::string_view text) { return isWholeNumber(text, false); }

bool qv_isWholeReal(std::string_view text) { return isWholeNumber(text, true); }

std::int32_t qv_lenientInteger(std::string_view text)
{
    std::size_t i = skipSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulated as a negative number, whose range reaches the 32-bit minimum.
    constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
    std::int64_t value = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        value = value * 10 - (text[i] - '0');
        if (value < lowest) value = lowest;  // saturate; the digits still get consumed
    }
    if (!negative) {
        value = -value;
        if (value > std::numeric_limits<std::int32_t>::max())
            value = std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(value);
}

double qv_lenientReal(std::string_view text)
{
    // Only the characters that belong to a decimal number are handed on, so the
    // conversion never sees "inf", "nan" or hexadecimal forms.
    std::size_t i = skipSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t start = i;
    i = numberEnd(text, start, true);
    if (i == start) return 0.0;
    const std::string_view number = text.substr(start, i - start);
    double value = 0.0;
    if (std::from_chars(number.data(), number.data() + number.size(), value).ec != std::errc()) {
        // Out of range: the standard conversion tells overflow (infinity) from underflow.
        value = std::strtod(std::string(number).c_str(), nullptr);
    }
    return negative ? -value : value;
}
