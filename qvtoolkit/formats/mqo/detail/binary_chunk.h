#ifndef QVTOOLKIT_FORMATS_MQO_DETAIL_BINARY_CHUNK_H
#define QVTOOLKIT_FORMATS_MQO_DETAIL_BINARY_CHUNK_H

#include <string_view>

class qv_TextLines;

// The raw bytes of a binary vertex chunk ("BVertex <count> {") inside a Metasequoia text.
// The chunk holds a line "Vector <size> [" followed by <size> bytes and "]"; the bytes start
// right after the "[" or after a line break that follows it, whichever of the two places a
// "]" right after the bytes. Both readers of the format step over them with this, so that
// bytes that happen to look like braces, keywords or line breaks are never read as text.
enum class qv_MQOBinary {
    NONE,    // the line is not a "Vector" line
    TAKEN,   // the bytes are in `data`; the lines go on after the "]"
    BROKEN,  // a "Vector" line whose size or bytes are not there
};

// Looks at `line`, the line `lines` delivered last, from inside a binary vertex chunk.
qv_MQOBinary qv_takeMQOBinary(qv_TextLines& lines, std::string_view line, std::string_view& data);

// Whether the line opens a binary vertex chunk (its first token is "BVertex" and it holds a
// "{"). The chunk argument is the vertex count.
bool qv_opensMQOBinaryChunk(std::string_view line);

#endif
