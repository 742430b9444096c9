/*
 * Finds the raw bytes of a binary vertex chunk from the size on its "Vector" line and the "]" that
 * must close them, and moves the line source past both.
 */
#include "qvtoolkit/formats/mqo/detail/binary_chunk.h"

#include "qvtoolkit/formats/text/detail/text_lines.h"
#include "qvtoolkit/formats/text/detail/tokenizer.h"

qv_MQOBinary qv_takeMQOBinary(qv_TextLines& lines, std::string_view line, std::string_view& data)
{
    qv_Tokenizer tokens(line);
    if (tokens.next() != "Vector") return qv_MQOBinary::NONE;
    int size = 0;
    const std::string_view sizeToken = tokens.next();
    if (sizeToken.empty() || !qv_readInteger(sizeToken, size) || size < 0) return qv_MQOBinary::BROKEN;
    std::string_view rest = tokens.remaining();
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    if (rest.empty() || rest.front() != '[') return qv_MQOBinary::BROKEN;

    const char* open = rest.data() + 1;
    const std::string_view after = lines.textFrom(open);
    const std::size_t count = static_cast<std::size_t>(size);
    // The strict ">" keeps the "]" index inside the text, so a size running past the end counts as
    // not closed.
    auto closedAt = [&](std::size_t start) { return after.size() > start + count && after[start + count] == ']'; };
    std::size_t lineBreak = 0;
    if (after.substr(0, 2) == "\r\n") {
        lineBreak = 2;
    } else if (!after.empty() && (after.front() == '\n' || after.front() == '\r')) {
        lineBreak = 1;
    }
    std::size_t start = 0;
    // The place after the break wins if both fit: for size 12 after "\r\n", a "]" at index 14
    // gives start 2, else one at index 12 gives start 0.
    if (lineBreak > 0 && closedAt(lineBreak)) {
        start = lineBreak;
    } else if (!closedAt(0)) {
        return qv_MQOBinary::BROKEN;
    }
    std::string_view taken;
    // The "]" is taken too, so that reading goes on after it, and is then cut off `data`.
    if (!lines.takeBytes(open + start, count + 1, taken)) return qv_MQOBinary::BROKEN;
    data = taken.substr(0, count);
    return qv_MQOBinary::TAKEN;
}

bool qv_opensMQOBinaryChunk(std::string_view line)
{
    const std::size_t brace = line.find('{');
    if (brace == std::string_view::npos) return false;
    qv_Tokenizer tokens(line.substr(0, brace));
    return tokens.next() == "BVertex";
}
