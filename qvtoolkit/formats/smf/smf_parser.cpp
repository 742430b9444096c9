#include "qvtoolkit/formats/smf/smf_parser.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "qvtoolkit/formats/text/detail/fields.h"
#include "qvtoolkit/formats/text/detail/mesh_reading.h"
#include "qvtoolkit/formats/text/detail/numbers.h"
#include "qvtoolkit/formats/text/detail/text_lines.h"
#include "qvtoolkit/formats/text/detail/tokenizer.h"
#include "qvtoolkit/shape/parser_data.h"

namespace {

// Line limits of the passes.
constexpr std::size_t MARKER_LIMIT = 499;
constexpr std::size_t COUNT_LIMIT = 510;  // also the vertex pass's
constexpr std::size_t FACE_LIMIT = 254;
// The shortest useful vertex or face line, "v 0 0 0" or "f 1 2 3" and its line break: the
// room taken for a declared count is never more than the text could hold of such lines.
constexpr std::size_t MIN_LINE = 8;

// Both markers somewhere in the lines, before the text ends.
bool hasMarkers(std::string_view text)
{
    qv_TextLines lines = qv_TextLines::fileLines(text, MARKER_LIMIT);
    bool vertices = false;
    bool faces = false;
    for (std::string_view line; lines.next(line);) {
        vertices = vertices || qv_contains(line, "#$vertices");
        faces = faces || qv_contains(line, "#$faces");
        if (vertices && faces) return true;
    }
    return false;
}

// The count and vertex passes read the same lines, so they share one walk: the counts of
// the last count lines, and every vertex line's position.
void readCountsAndVertices(std::string_view text, std::int32_t& vertexCount, std::int32_t& faceCount,
                           std::vector<qv_Vector>& positions)
{
    qv_TextLines lines = qv_TextLines::fileLines(text, COUNT_LIMIT);
    for (std::string_view line; lines.next(line);) {
        qv_Tokenizer tokens(line);
        const std::string_view first = tokens.next();
        if (first == "v") {
            const double x = qv_lenientReal(tokens.next());
            const double y = qv_lenientReal(tokens.next());
            const double z = qv_lenientReal(tokens.next());
            positions.emplace_back(x, y, z);
        } else if (first == "#$vertices") {
            vertexCount = qv_lenientInteger(tokens.next());
            // Room for the declared vertices, as far as the rest of the text can hold them.
            if (vertexCount > 0) positions.reserve(std::min<std::size_t>(vertexCount, lines.remaining() / MIN_LINE));
        } else if (first == "#$faces") {
            faceCount = qv_lenientInteger(tokens.next());
        }
    }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The numbers of a face line, from `from` on: each begins at a digit and runs to the next
// space or comma; only numbers that begin up to the last digit before the line's first
// comma are read.
void readFaceNumbers(std::string_view line, std::size_t from, std::vector<std::int32_t>& numbers)
{
    std::size_t end = std::min(line.find(','), line.size());
    while (end > 0 && !isDigit(line[end - 1])) --end;  // just after the last digit
    for (std::size_t begin = from;;) {
        while (begin < end && !isDigit(line[begin])) ++begin;
        if (begin >= end) return;
        std::size_t stop = begin;
        while (stop < line.size() && line[stop] != ' ' && line[stop] != ',') ++stop;
        numbers.push_back(qv_lenientInteger(line.substr(begin, stop - begin)));
        begin = stop;
    }
}

// Face lines until there are `count` polygons, each reversed; false when the text ends first.
bool readFaces(std::string_view text, std::int32_t count, qv_ParserData::PolygonList& polygons)
{
    // The text bounds the room taken for the count.
    polygons.reserve(std::min<std::size_t>(static_cast<std::size_t>(count), text.size() / MIN_LINE));
    qv_TextLines lines = qv_TextLines::fileLines(text, FACE_LIMIT);
    std::vector<std::int32_t> numbers;
    for (std::string_view line; lines.next(line);) {
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] != 'f') continue;
        numbers.clear();
        readFaceNumbers(line, first + 1, numbers);
        polygons.emplace_back(numbers.rbegin(), numbers.rend());
        if (polygons.size() == static_cast<std::size_t>(count)) return true;
    }
    polygons.clear();
    return false;
}

// 0-based numbering: when a number is below 1, every number is raised so that the smallest
// becomes 1. The largest value stays as it is (it names no vertex either way).
void raiseToOneBased(qv_ParserData::PolygonList& polygons)
{
    std::int32_t smallest = std::numeric_limits<std::int32_t>::max();
    for (const auto& polygon : polygons) {
        for (std::int32_t n : polygon) smallest = std::min(smallest, n);
    }
    if (smallest >= 1) return;
    const std::int64_t shift = 1 - static_cast<std::int64_t>(smallest);
    for (auto& polygon : polygons) {
        for (std::int32_t& n : polygon) {
            n = static_cast<std::int32_t>(
                std::min<std::int64_t>(n + shift, std::numeric_limits<std::int32_t>::max()));
        }
    }
}

}  // namespace

bool qv_SMFParser::read(const std::string& fileName)
{
    return qv_readMeshFile(target, qv_BuildHook::FIRST, fileName,
                           [&](std::string_view text) { return parse(text); });
}

bool qv_SMFParser::readData(std::string_view bytes)
{
    return qv_readMeshBytes(target, qv_BuildHook::FIRST, bytes,
                            [&](std::string_view text) { return parse(text); });
}

bool qv_SMFParser::parse(std::string_view text)
{
    if (!hasMarkers(text)) return false;
    std::int32_t vertexCount = 0;
    std::int32_t faceCount = 0;
    std::vector<qv_Vector> positions;
    readCountsAndVertices(text, vertexCount, faceCount, positions);
    if (vertexCount <= 0 || faceCount <= 0) return false;
    // The vertex pass succeeds once the positions reached the declared count.
    if (positions.size() < static_cast<std::size_t>(vertexCount)) return false;
    qv_ParserData::PolygonList polygons;
    if (!readFaces(text, faceCount, polygons)) return false;
    raiseToOneBased(polygons);
    return target->buildMesh(positions, polygons, nullptr, 1);
}
