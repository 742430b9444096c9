#ifndef QVTOOLKIT_FORMATS_TEXT_DETAIL_TEXT_LINES_H
#define QVTOOLKIT_FORMATS_TEXT_DETAIL_TEXT_LINES_H

#include <cstddef>
#include <string_view>
#include <vector>

// The line source of every text reader. Readers parse from memory: a file entry point loads
// the bytes (qv_FileBytes) and hands them to a qv_TextLines, so that a file and the same
// bytes in memory give the same lines. The formats cut lines by one of four named policies.
class qv_TextLines {
public:
    // Lines as a buffered text-file reader with a character limit delivers them: a longer
    // line arrives in pieces of at most `limit` characters, each line keeps its line break,
    // empty lines are delivered, and the piece whose reading meets the end of the text
    // without a line break is not. A piece is cut at a zero byte, as a C string would be.
    static qv_TextLines fileLines(std::string_view text, std::size_t limit);

    // The same, except that the last piece is delivered even without a line break (what the
    // reader returns before it notices the end of the file).
    static qv_TextLines fileLinesToEnd(std::string_view text, std::size_t limit);

    // Lines of a zero-terminated text buffer: the text ends at its first zero byte (or at
    // the end of the view); a line runs up to the next line feed or carriage return (not
    // included), empty lines are skipped, and a last line without a line break is not
    // delivered.
    static qv_TextLines bufferLines(std::string_view text);

    // Plain lines: each ends at a line feed (not included) and a carriage return right before
    // it is dropped; a last line without a line feed is still a line, nothing follows a final
    // line feed, and an empty text has no line. Zero bytes are kept.
    static qv_TextLines plainLines(std::string_view text);

    // The next line; false when there is none left.
    bool next(std::string_view& line);

    // The next line, or the empty line once none is left (where running out of lines reads
    // as an empty line).
    std::string_view nextOrEmpty()
    {
        std::string_view line;
        return next(line) ? line : std::string_view();
    }

    // The 1-based number of the line the piece delivered last belongs to (0 before the
    // first): the line breaks before it, plus one. Where a reader stopped, for its report;
    // counted only when asked.
    std::size_t lineNumber() const;

    // The 1-based number of the line the next piece begins on: for a reader that goes on
    // with lines of its own over the rest of the text (see numberFrom).
    std::size_t nextLineNumber() const;

    // Numbers the lines from `first` on (before any is delivered): the lines of a text that
    // goes on from where another's stopped count on from there.
    void numberFrom(std::size_t first) { breaks = breaksBefore = first > 0 ? first - 1 : 0; }

    // Reads lines until one contains the marker (left in `line`); false when the text runs
    // out first.
    bool skipTo(std::string_view& line, std::string_view marker);

    // Every line that is left.
    std::vector<std::string_view> rest();

    // Bytes not yet delivered (an upper bound for what the rest of the input can hold).
    std::size_t remaining() const { return text.size() - position; }

    // For raw bytes inside a text (a binary chunk): the text from `from`, a place in a line
    // already delivered or after it, to its end (for a buffer, to its first zero byte);
    // empty when `from` lies outside the text. Lines go on from where they were.
    std::string_view textFrom(const char* from) const;

    // Hands over the `count` bytes that start at `from` (as for textFrom) and goes on with
    // the lines after them; false, with nothing changed, when the text ends before.
    bool takeBytes(const char* from, std::size_t count, std::string_view& bytes);

    // For reading a stretch of lines in parts (on several threads): the text not yet
    // delivered, where lines begin in it, and a part of it as a line source of its own that
    // gives the lines the whole would give there. A line begins at the start of the unread
    // text and right after every line break (a line feed; for a buffer also a carriage
    // return). Offsets count from the start of the unread text.
    std::string_view unread() const { return text.substr(position); }
    // The last line start at or before `offset`.
    std::size_t lineStartBefore(std::size_t offset) const;
    // The first line start at or after `offset`; the size of the unread text when none follows.
    std::size_t lineStartFrom(std::size_t offset) const;
    // The next `count` bytes as a line source of the same kind, whose line numbers count
    // the lines before it; the lines of this one go on after them. `count` must be a line
    // start or the size of the unread text.
    qv_TextLines takeLines(std::size_t count);
    // After the lines of a part taken from this source were read: the line delivered last
    // is the part's (if it delivered any), as if this source had delivered the part's lines.
    void deliveredAsIn(const qv_TextLines& part);

private:
    enum class Policy { FILE, FILE_TO_END, BUFFER, PLAIN };
    qv_TextLines(std::string_view text, Policy policy, std::size_t limit = 0);
    bool nextFileLine(std::string_view& line);
    // Position of the first zero byte in [from, to), or npos.
    std::size_t zeroWithin(std::size_t from, std::size_t to);
    bool nextBufferLine(std::string_view& line);
    bool nextPlainLine(std::string_view& line);
    // Where `from` lies in the text, or npos when it lies outside.
    std::size_t offsetOf(const char* from) const;
    bool isLineBreak(char c) const { return c == '\n' || (policy == Policy::BUFFER && c == '\r'); }
    // The line breaks in [from, to) of the text line numbers count in.
    std::size_t breaksWithin(std::size_t from, std::size_t to) const;

    std::string_view text;
    // The text line numbers count in (the source's own text, or for a part the text it was
    // taken from), and where this source's text starts in it.
    std::string_view whole;
    std::size_t wholeOffset = 0;
    // Start of the piece delivered last, and the line breaks counted before `countedTo`.
    std::size_t lastStart = 0;
    bool delivered = false;
    mutable std::size_t countedTo = 0;
    mutable std::size_t breaks = 0;
    std::size_t breaksBefore = 0;  // the lines before the whole text (numberFrom)
    std::size_t position = 0;
    Policy policy;
    std::size_t limit;
    std::size_t zeroFreeUntil = 0;  // no zero byte before this position (as far as searched)
};

#endif
