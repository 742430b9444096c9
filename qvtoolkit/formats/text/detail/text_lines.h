#ifndef QVTOOLKIT_FORMATS_TEXT_DETAIL_TEXT_LINES_H
#define QVTOOLKIT_FORMATS_TEXT_DETAIL_TEXT_LINES_H

#include <cstddef>
#include <string_view>

// The line source of the text readers. Readers parse from memory: a file entry point loads
// the bytes (qv_readFileBytes) and hands them to a qv_TextLines in file style, so that a
// file and the same bytes in memory give the same lines.
class qv_TextLines {
public:
    // Lines as a buffered text-file reader with a character limit delivers them: a longer
    // line arrives in pieces of at most `limit` characters, each line keeps its line break,
    // empty lines are delivered, and the piece whose reading meets the end of the text
    // without a line break is not. A piece is cut at a zero byte, as a C string would be.
    static qv_TextLines fileLines(std::string_view text, std::size_t limit);

    // Lines of a zero-terminated text buffer: the text ends at its first zero byte (or at
    // the end of the view); a line runs up to the next line feed or carriage return (not
    // included), empty lines are skipped, and a last line without a line break is not
    // delivered.
    static qv_TextLines bufferLines(std::string_view text);

    // The next line; false when there is none left.
    bool next(std::string_view& line);

    // Bytes not yet delivered (an upper bound for what the rest of the input can hold).
    std::size_t remaining() const { return text.size() - position; }

private:
    qv_TextLines(std::string_view text, std::size_t limit, bool fileStyle);
    bool nextFileLine(std::string_view& line);
    bool nextBufferLine(std::string_view& line);

    std::string_view text;
    std::size_t position = 0;
    std::size_t limit;
    bool fileStyle;
};

#endif
