#ifndef QVTOOLKIT_FORMATS_TEXT_DETAIL_FIELDS_H
#define QVTOOLKIT_FORMATS_TEXT_DETAIL_FIELDS_H

#include <cstddef>
#include <string_view>
#include <vector>

// Fields and markers of the line-oriented formats whose markers are plain substrings (the
// character's model scan, joint setup and motion files).

// Splits at every occurrence of the separator: two in a row enclose an empty field, and a
// line without one (an empty line too) is one field. The views point into the line.
std::vector<std::string_view> qv_splitFields(std::string_view line, char separator = ',');

// At most `count` characters of the text from `start`; empty when it starts past the end.
std::string_view qv_slice(std::string_view text, std::size_t start,
                          std::size_t count = std::string_view::npos);

// Whether the text contains the marker (case-sensitive, anywhere).
inline bool qv_contains(std::string_view text, std::string_view marker)
{
    return text.find(marker) != std::string_view::npos;
}

#endif
