/*
 * Cuts text into lines and fields and reads numbers from them leniently. LineReader consumes its
 * remaining text from the front and copies each line out, while splitFields and slice return views
 * into the caller's text, which must outlive them. The number readers skip leading white space,
 * stop at the first character that does not fit and give 0 when no digit is found.
 */
#include "qvtoolkit/formats/text/detail/text_fields.h"

#include <cctype>
#include <cstdlib>
#include <limits>

namespace actor_text {

bool LineReader::next(std::string& line)
{
    line.clear();
    // Text ending in a newline yields no extra empty line, while blank lines inside are kept:
    // "a\n\nb\n" gives "a", "" and "b".
    if (rest.empty()) return false;
    const std::size_t end = rest.find('\n');
    std::string_view piece = rest.substr(0, end);
    if (end == std::string_view::npos)
        rest = std::string_view();
    else
        rest.remove_prefix(end + 1);
    // Drops one carriage return, so lines ending in "\r\n" read the same as those ending in "\n".
    if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    line.assign(piece.data(), piece.size());
    return true;
}

// On success `line` holds the line with the marker and the reader stands just after it. Otherwise
// the text is used up and `line` is empty.
bool LineReader::skipTo(std::string& line, std::string_view marker)
{
    while (next(line))
        if (contains(line, marker)) return true;
    return false;
}

std::vector<std::string> splitLines(std::string_view text)
{
    std::vector<std::string> lines;
    LineReader reader(text);
    std::string line;
    while (reader.next(line)) lines.push_back(line);
    return lines;
}

// Empty fields are kept, so field positions stay fixed: "a,,b," split at commas gives "a", "", "b"
// and "". An empty line gives one empty field.
std::vector<std::string_view> splitFields(std::string_view line, char separator)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = line.find(separator, start);
        if (end == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, end - start));
        start = end + 1;
    }
}

std::string_view slice(std::string_view text, std::size_t start, std::size_t count)
{
    // substr throws when start lies past the end; short lines give an empty view instead. A count
    // reaching too far is cut at the end of the text.
    if (start >= text.size()) return std::string_view();
    return text.substr(start, count);
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Index of the first character after leading white space.
std::size_t skipSpace(std::string_view text)
{
    // The cast matters because isspace is undefined for negative values, which a plain char can
    // hold.
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0) ++i;
    return i;
}

}  // namespace

std::int32_t readInt(std::string_view text)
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
        // The positive range is one shorter than the negative: "2147483648" is accumulated as
        // -2147483648, negated to 2147483648 and then held at 2147483647.
        value = -value;
        if (value > std::numeric_limits<std::int32_t>::max())
            value = std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(value);
}

double readReal(std::string_view text)
{
    // Only the characters that belong to a decimal number are handed on, so the
    // conversion never sees "inf", "nan" or hexadecimal forms.
    std::size_t i = skipSpace(text);
    std::string number;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
    std::size_t digits = 0;
    for (; i < text.size() && isDigit(text[i]); ++i, ++digits) number += text[i];
    if (i < text.size() && text[i] == '.') {
        number += text[i++];
        for (; i < text.size() && isDigit(text[i]); ++i, ++digits) number += text[i];
    }
    if (digits == 0) return 0.0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // The exponent is taken only if a digit follows the letter and optional sign, so "2e+"
        // reads as 2 and "1.5e3x" as 1500.
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && isDigit(text[j])) {
            number.append(text.data() + i, j - i);
            for (; j < text.size() && isDigit(text[j]); ++j) number += text[j];
        }
    }
    return std::strtod(number.c_str(), nullptr);
}

}  // namespace actor_text
