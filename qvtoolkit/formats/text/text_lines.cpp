#include "qvtoolkit/formats/text/detail/text_lines.h"

#include <cstring>

qv_TextLines::qv_TextLines(std::string_view text, std::size_t limit, bool fileStyle)
    : text(text), limit(limit < 1 ? 1 : limit), fileStyle(fileStyle)
{
}

qv_TextLines qv_TextLines::fileLines(std::string_view text, std::size_t limit)
{
    return qv_TextLines(text, limit, true);
}

qv_TextLines qv_TextLines::bufferLines(std::string_view text)
{
    const void* zero = std::memchr(text.data(), '\0', text.size());
    if (zero) text = text.substr(0, static_cast<const char*>(zero) - text.data());
    return qv_TextLines(text, 0, false);
}

bool qv_TextLines::next(std::string_view& line)
{
    return fileStyle ? nextFileLine(line) : nextBufferLine(line);
}

bool qv_TextLines::nextFileLine(std::string_view& line)
{
    const std::size_t left = text.size() - position;
    if (left == 0) return false;
    const std::size_t span = left < limit ? left : limit;
    const char* start = text.data() + position;
    const void* feed = std::memchr(start, '\n', span);
    std::size_t length;
    if (feed) {
        length = static_cast<const char*>(feed) - start + 1;
    } else if (span == limit) {
        length = span;  // a full piece of a longer line; the reader stops before the end
    } else {
        position = text.size();  // the unterminated last piece meets the end: not delivered
        return false;
    }
    position += length;
    line = std::string_view(start, length);
    const void* zero = std::memchr(start, '\0', length);
    if (zero) line = line.substr(0, static_cast<const char*>(zero) - start);
    return true;
}

bool qv_TextLines::nextBufferLine(std::string_view& line)
{
    while (position < text.size()) {
        const char* start = text.data() + position;
        const std::size_t left = text.size() - position;
        std::size_t length = 0;
        while (length < left && start[length] != '\n' && start[length] != '\r') ++length;
        if (length == left) {
            position = text.size();  // no line break follows: not delivered
            return false;
        }
        position += length + 1;
        if (length > 0) {
            line = std::string_view(start, length);
            return true;
        }
    }
    return false;
}
