/*
 * Cuts text into views that copy nothing, so the text must outlive them.
 */
#include "qvtoolkit/formats/text/detail/fields.h"

std::vector<std::string_view> qv_splitFields(std::string_view line, char separator)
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
        // May now equal the line's size, which substr accepts: "a," gives "a" and an empty field.
        start = end + 1;
    }
}

std::string_view qv_slice(std::string_view text, std::size_t start, std::size_t count)
{
    // Without this test substr would throw for a start beyond the size.
    if (start >= text.size()) return std::string_view();
    return text.substr(start, count);
}
