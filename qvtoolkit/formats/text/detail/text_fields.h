#ifndef QVTOOLKIT_FORMATS_TEXT_DETAIL_TEXT_FIELDS_H
#define QVTOOLKIT_FORMATS_TEXT_DETAIL_TEXT_FIELDS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Reading the character's text files (model scan, joint setup, motions): lines, fields split
// at a separator character, and numbers read leniently. Markers in these files are plain
// substrings, so none of this knows a keyword.
namespace actor_text {

// Hands out the lines of a text one by one. Lines end with LF; a CR right before the LF
// is dropped. A last line without LF is still a line; nothing follows a final LF, and an
// empty text has no line.
class LineReader {
public:
    explicit LineReader(std::string_view text) : rest(text) {}

    // The next line; at the end of the text false, with the line left empty.
    bool next(std::string& line);
    bool atEnd() const { return rest.empty(); }
    // Reads lines until one contains the marker, left in line; false when the text runs
    // out first.
    bool skipTo(std::string& line, std::string_view marker);

private:
    std::string_view rest;
};

// Every line of the text as LineReader gives them.
std::vector<std::string> splitLines(std::string_view text);

// Splits at every occurrence of the separator: two in a row enclose an empty field, and
// a line without one (an empty line too) is one field. The views point into the line.
std::vector<std::string_view> splitFields(std::string_view line, char separator = ',');

// Lenient numbers: leading white space skipped, then an optional sign and digits (for
// reals also a decimal point and a decimal exponent); reading stops at the first
// character that does not fit, and text without a number reads as 0. Integers beyond
// the 32-bit range saturate; reals beyond the double range read as infinities.
std::int32_t readInt(std::string_view text);
double readReal(std::string_view text);

// At most `count` characters of the text from `start`; empty when it starts past the end.
std::string_view slice(std::string_view text, std::size_t start,
                       std::size_t count = std::string_view::npos);

// Whether the text contains the marker (case-sensitive, anywhere).
inline bool contains(std::string_view text, std::string_view marker)
{
    return text.find(marker) != std::string_view::npos;
}

}  // namespace actor_text

#endif
