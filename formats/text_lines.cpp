/*
 * Cuts text into lines in one of two styles chosen at construction, and reads whole files into
 * memory as raw bytes. A caller gets a reader from fileLines or bufferLines and calls next until
 * it returns false; position carries the progress from call to call. Delivered lines are views
 * into the text, not copies.
 */
#include "formats/text_lines.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

// A limit below 1 is raised to 1: with 0, nextFileLine would deliver empty pieces forever without
// moving position.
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
    // Buffer text ends at its first zero byte, as a C string does.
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
    // With a limit of 4, "abcdef\n" comes out as "abcd" and "ef\n"; a trailing "abc" is dropped,
    // while a trailing "abcd" fills the limit and is delivered.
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
    // A zero byte shortens only the delivered view. Position is already past the whole piece, so
    // what follows the zero is skipped, and the line may be empty.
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
        // Empty lines are skipped, which also makes \r\n count as one break: "a\r\n\nb\n" gives
        // "a" and "b".
        if (length > 0) {
            line = std::string_view(start, length);
            return true;
        }
    }
    return false;
}

bool qv_loadFileBytes(const std::string& fileName, std::string& bytes)
{
    bytes.clear();
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(fileName.c_str(), "rb"),
                                                         &std::fclose);
    if (!file) return false;
    try {
        // The size is only a hint for the first allocation (a directory reports nonsense);
        // reading still stops at the real end.
        if (std::fseek(file.get(), 0, SEEK_END) == 0) {
            const long size = std::ftell(file.get());
            if (size > 0 && static_cast<unsigned long>(size) < bytes.max_size()) {
                bytes.reserve(static_cast<std::size_t>(size));
            }
            std::rewind(file.get());
        }
        char chunk[1 << 16];
        for (;;) {
            const std::size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
            bytes.append(chunk, got);
            // A short read means the end or an error, and ferror below tells which. After a read
            // error the bytes read so far stay in the string.
            if (got < sizeof chunk) break;
        }
    } catch (const std::exception&) {  // out of memory: the file cannot be held
        bytes.clear();
        bytes.shrink_to_fit();
        return false;
    }
    return !std::ferror(file.get());
}
