/*
 * Cuts a text into lines under one of four policies, handing out views that point into the
 * caller's characters, so those must outlive the reader and its lines. The policy picks the
 * cutting rule inside next(), and the rules share one read position, which takeBytes() and
 * takeLines() also move. Line numbers are worked out only when asked for, by counting breaks in
 * the whole text up to the last delivered line. A part split off by takeLines() keeps its place in
 * that whole text, so its numbers agree with those of the reader it came from.
 */
#include "qvtoolkit/formats/text/detail/text_lines.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "qvtoolkit/formats/text/detail/fields.h"

// A limit of 0 is raised to 1: a file piece of no bytes would leave the position where it is, and
// next() would deliver empty pieces without end.
qv_TextLines::qv_TextLines(std::string_view text, Policy policy, std::size_t limit)
    : text(text), whole(text), policy(policy), limit(limit < 1 ? 1 : limit)
{
}

qv_TextLines qv_TextLines::fileLines(std::string_view text, std::size_t limit)
{
    return qv_TextLines(text, Policy::FILE, limit);
}

qv_TextLines qv_TextLines::fileLinesToEnd(std::string_view text, std::size_t limit)
{
    return qv_TextLines(text, Policy::FILE_TO_END, limit);
}

qv_TextLines qv_TextLines::bufferLines(std::string_view text)
{
    // The text ends at its first zero byte, as a C string would: "a\n\0b\n" is read as "a\n".
    const void* zero = std::memchr(text.data(), '\0', text.size());
    if (zero) text = text.substr(0, static_cast<const char*>(zero) - text.data());
    return qv_TextLines(text, Policy::BUFFER);
}

qv_TextLines qv_TextLines::plainLines(std::string_view text)
{
    return qv_TextLines(text, Policy::PLAIN);
}

bool qv_TextLines::next(std::string_view& line)
{
    bool got = false;
    switch (policy) {
    case Policy::FILE:
    case Policy::FILE_TO_END: got = nextFileLine(line); break;
    case Policy::BUFFER: got = nextBufferLine(line); break;
    case Policy::PLAIN: got = nextPlainLine(line); break;
    }
    if (got) {
        // Lines are views into the text, so the pointer gives the offset. A line cut to nothing by
        // a zero byte still points at its start.
        lastStart = static_cast<std::size_t>(line.data() - text.data());
        delivered = true;
    }
    return got;
}

std::size_t qv_TextLines::lineNumber() const
{
    if (!delivered) return 0;
    // Pieces only go forward, so the count goes on from where it stopped.
    const std::size_t upTo = wholeOffset + lastStart;
    // Though const, this stores the count so far, so that asking after every line does not count
    // the text again from its start.
    breaks += breaksWithin(countedTo, upTo);
    countedTo = std::max(countedTo, upTo);
    return breaks + 1;
}

std::size_t qv_TextLines::nextLineNumber() const
{
    // Adds the breaks up to the read position without storing them. After the first line of
    // "a\nb\n" the position is 2, one break lies before it, and the result is 2.
    return breaks + breaksWithin(countedTo, wholeOffset + position) + 1;
}

std::size_t qv_TextLines::breaksWithin(std::size_t from, std::size_t to) const
{
    // A buffer's lines also end at a carriage return; one right before a line feed ends the
    // same line.
    std::size_t count = 0;
    // The byte after a carriage return is looked up in the whole text, even past the range, so a
    // pair split by the range's end is counted once, at its line feed.
    for (std::size_t k = from; k < to; ++k) {
        const char c = whole[k];
        if (c == '\n') {
            ++count;
        } else if (c == '\r' && policy == Policy::BUFFER && (k + 1 >= whole.size() || whole[k + 1] != '\n')) {
            ++count;
        }
    }
    return count;
}

// The line holding the marker is consumed and left in `line`. Without a match the lines are used
// up.
bool qv_TextLines::skipTo(std::string_view& line, std::string_view marker)
{
    while (next(line))
        if (qv_contains(line, marker)) return true;
    return false;
}

std::vector<std::string_view> qv_TextLines::rest()
{
    std::vector<std::string_view> lines;
    for (std::string_view line; next(line);) lines.push_back(line);
    return lines;
}

std::size_t qv_TextLines::offsetOf(const char* from) const
{
    // std::less gives a total order even for places outside the text.
    const std::less<const char*> before;
    // The place just past the last byte still counts as inside and gives text.size().
    if (before(from, text.data()) || before(text.data() + text.size(), from)) return std::string_view::npos;
    return static_cast<std::size_t>(from - text.data());
}

std::string_view qv_TextLines::textFrom(const char* from) const
{
    const std::size_t offset = offsetOf(from);
    return offset == std::string_view::npos ? std::string_view() : text.substr(offset);
}

bool qv_TextLines::takeBytes(const char* from, std::size_t count, std::string_view& bytes)
{
    const std::size_t offset = offsetOf(from);
    // Comparing with what is left, instead of adding count to offset, keeps a huge count from
    // wrapping around. On failure neither the position nor `bytes` changes.
    if (offset == std::string_view::npos || count > text.size() - offset) return false;
    bytes = text.substr(offset, count);
    position = offset + count;
    return true;
}

std::size_t qv_TextLines::lineStartBefore(std::size_t offset) const
{
    const std::string_view rest = unread();
    // The offset counts from the read position's unread text and is clamped to its end. In
    // "ab\ncd" offset 4 goes back to 3, the start of "cd".
    std::size_t at = offset < rest.size() ? offset : rest.size();
    while (at > 0 && !isLineBreak(rest[at - 1])) --at;
    return at;
}

std::size_t qv_TextLines::lineStartFrom(std::size_t offset) const
{
    const std::string_view rest = unread();
    // Offset 0 is a line start by definition, and the loop below would otherwise look at the byte
    // before it. In "ab\ncd" offset 3 stays, while 4 moves on to the end, 5.
    if (offset == 0) return 0;
    std::size_t at = offset < rest.size() ? offset : rest.size();
    while (at < rest.size() && !isLineBreak(rest[at - 1])) ++at;
    return at;
}

// The count is in bytes, not lines; a caller wanting whole lines passes one that ends at a line
// start.
qv_TextLines qv_TextLines::takeLines(std::size_t count)
{
    const std::size_t left = text.size() - position;
    if (count > left) count = left;
    qv_TextLines part(text.substr(position, count), policy, limit);
    part.whole = whole;
    part.wholeOffset = wholeOffset + position;
    // The part begins its own count from the breaks before the whole text, not from this reader's
    // running count.
    part.breaks = part.breaksBefore = breaksBefore;
    position += count;
    return part;
}

void qv_TextLines::deliveredAsIn(const qv_TextLines& part)
{
    if (!part.delivered) return;
    // Goes through the whole text's offsets: a line at 20 in a part cut at 100 becomes 120 here
    // when this text starts the whole. Both readers must share the same whole text.
    lastStart = part.wholeOffset + part.lastStart - wholeOffset;
    delivered = true;
}

bool qv_TextLines::nextFileLine(std::string_view& line)
{
    const std::size_t left = text.size() - position;
    if (left == 0) return false;
    // A piece keeps its line feed and has at most `limit` bytes: with limit 4, "abcdef\n" comes as
    // "abcd" and "ef\n".
    const std::size_t span = left < limit ? left : limit;
    const char* start = text.data() + position;
    const void* feed = std::memchr(start, '\n', span);
    std::size_t length;
    if (feed) {
        length = static_cast<const char*>(feed) - start + 1;
    } else if (span == limit || policy == Policy::FILE_TO_END) {
        length = span;  // a full piece of a longer line, or the last piece when it counts
    } else {
        position = text.size();  // the unterminated last piece meets the end: not delivered
        return false;
    }
    line = std::string_view(start, length);
    // A zero byte shortens the line handed out but not the step forward: "a\0b\n" gives "a", and
    // the next piece starts after the line feed.
    const std::size_t zero = zeroWithin(position, position + length);
    if (zero != std::string_view::npos) line = line.substr(0, zero - position);
    position += length;
    return true;
}

std::size_t qv_TextLines::zeroWithin(std::size_t from, std::size_t to)
{
    // The text is searched ahead in windows (a file rarely has a zero byte at all), so that
    // a line costs no search of its own, and the text is searched once.
    constexpr std::size_t WINDOW = 65536;
    if (to <= zeroFreeUntil) return std::string_view::npos;
    // zeroFreeUntil is how far the search has come: a window's end, or the place of a zero byte
    // found. With a zero at 70000 in a long text, the first window stops at 65536 and the second
    // finds it; lines ending by 70000 then return at once.
    const std::size_t begin = from > zeroFreeUntil ? from : zeroFreeUntil;
    const std::size_t ahead = begin + WINDOW < text.size() ? begin + WINDOW : text.size();
    // A line longer than the window is still searched to its own end.
    const std::size_t end = to > ahead ? to : ahead;
    const void* zero = std::memchr(text.data() + begin, '\0', end - begin);
    if (zero == nullptr) {
        zeroFreeUntil = end;
        return std::string_view::npos;
    }
    zeroFreeUntil = static_cast<std::size_t>(static_cast<const char*>(zero) - text.data());
    return zeroFreeUntil < to ? zeroFreeUntil : std::string_view::npos;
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
        // The break is stepped over before the length is tested, so empty lines are skipped, and
        // with them the gap inside "\r\n".
        position += length + 1;
        if (length > 0) {
            line = std::string_view(start, length);
            return true;
        }
    }
    return false;
}

bool qv_TextLines::nextPlainLine(std::string_view& line)
{
    // A last line without a line feed is delivered, but a final line feed adds no empty line:
    // "a\n\nb" gives "a", "" and "b", while "a\n" gives only "a".
    if (position == text.size()) return false;
    const std::string_view left = text.substr(position);
    const std::size_t end = left.find('\n');
    line = left.substr(0, end);
    position = end == std::string_view::npos ? text.size() : position + end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
}
