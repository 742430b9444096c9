#include "qvtoolkit/formats/smf/smf_parser.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "qvtoolkit/formats/text/detail/fields.h"
#include "qvtoolkit/formats/text/detail/mesh_reading.h"
#include "qvtoolkit/formats/text/detail/numbers.h"
#include "qvtoolkit/formats/text/detail/polygon_array.h"
#include "qvtoolkit/formats/text/detail/split_lines.h"
#include "qvtoolkit/formats/text/detail/text_lines.h"
#include "qvtoolkit/formats/text/detail/tokenizer.h"
#include "qvtoolkit/shape/parser_data.h"

namespace {

constexpr const char* FORMAT_NAME = "SMF";

// Line limits of the passes.
constexpr std::size_t MARKER_LIMIT = 499;
constexpr std::size_t COUNT_LIMIT = 510;  // also the vertex pass's
constexpr std::size_t FACE_LIMIT = 254;
// The shortest useful vertex or face line, "v 0 0 0" or "f 1 2 3" and its line break: the
// room taken for a declared count is never more than the text could hold of such lines.
constexpr std::size_t MIN_LINE = 8;

// Both markers somewhere in the lines, before the text ends.
bool hasMarkers(std::string_view text, const qv_ReadReport& report)
{
    qv_TextLines lines = qv_TextLines::fileLines(text, MARKER_LIMIT);
    bool vertices = false;
    bool faces = false;
    for (std::string_view line; lines.next(line);) {
        vertices = vertices || qv_contains(line, "#$vertices");
        faces = faces || qv_contains(line, "#$faces");
        if (vertices && faces) return true;
    }
    return report.fail(vertices ? "no \"#$faces\" line" : faces ? "no \"#$vertices\" line" : "no \"#$vertices\" and \"#$faces\" lines");
}

// What the count lines declare, and where the last of each is (with a report).
struct Counts {
    std::int32_t vertices = 0;
    std::int32_t faces = 0;
    std::size_t vertexLine = 0;
    std::size_t faceLine = 0;
    bool vertexCounted = false;  // a "#$vertices" line was read
    bool faceCounted = false;
};

// The count and vertex passes read the same lines, so they share one walk: the counts of
// the last count lines, and every vertex line's position.
void readCountsAndVertices(qv_TextLines& lines, const qv_ReadReport& report, Counts& counts,
                           std::vector<qv_Vector>& positions)
{
    for (std::string_view line; lines.next(line);) {
        qv_Tokenizer tokens(line);
        const std::string_view first = tokens.next();
        if (first == "v") {
            const double x = qv_lenientReal(tokens.next());
            const double y = qv_lenientReal(tokens.next());
            const double z = qv_lenientReal(tokens.next());
            positions.emplace_back(x, y, z);
        } else if (first == "#$vertices") {
            counts.vertices = qv_lenientInteger(tokens.next());
            counts.vertexLine = report.lineOf(lines);
            counts.vertexCounted = true;
            // Room for the declared vertices, as far as the rest of the text can hold them.
            if (counts.vertices > 0)
                qv_reserveLarge(positions, std::min<std::size_t>(counts.vertices, lines.remaining() / MIN_LINE));
        } else if (first == "#$faces") {
            counts.faces = qv_lenientInteger(tokens.next());
            counts.faceLine = report.lineOf(lines);
            counts.faceCounted = true;
        }
    }
}

// A line begins anywhere: every line is read alike, whatever came before.
bool anyLine(std::string_view) { return true; }

bool isFaceLine(std::string_view line)
{
    const std::size_t first = line.find_first_not_of(" \t");
    return first != std::string_view::npos && line[first] == 'f';
}

// Where the face lines begin (the first of them) in a large text (0 in a small one): the
// work of the passes is not spread evenly over a text that lists its vertices first, so its
// parts are cut where the work divides.
std::size_t firstFaceLine(std::string_view text)
{
    if (text.size() < qv_splitLimits().textBytes) return 0;
    qv_TextLines lines = qv_TextLines::fileLines(text, FACE_LIMIT);
    for (std::string_view line; lines.next(line);) {
        if (isFaceLine(line)) return static_cast<std::size_t>(line.data() - text.data());
    }
    return text.size();
}

// The same for the whole text, a large one in two parts on two threads, cut where the face
// lines begin (the vertex lines on one, the face lines, where count lines are looked for, on
// the other): the positions are joined in order and the later count lines win, as they do on
// one thread.
void readCountsAndVertices(std::string_view text, std::size_t facesFrom, const qv_ReadReport& report, Counts& counts,
                           std::vector<qv_Vector>& positions)
{
    qv_TextLines lines = qv_TextLines::fileLines(text, COUNT_LIMIT);
    const std::size_t cut = qv_splitPoint(lines, anyLine, facesFrom);
    if (cut == 0) return readCountsAndVertices(lines, report, counts, positions);
    qv_TextLines first = lines.takeLines(cut);
    Counts later;
    std::vector<qv_Vector> laterPositions;
    qv_runTwo([&] { readCountsAndVertices(first, report, counts, positions); },
              [&] { readCountsAndVertices(lines, report, later, laterPositions); });
    positions.insert(positions.end(), laterPositions.begin(), laterPositions.end());
    if (later.vertexCounted) {
        counts.vertices = later.vertices;
        counts.vertexLine = later.vertexLine;
    }
    if (later.faceCounted) {
        counts.faces = later.faces;
        counts.faceLine = later.faceLine;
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

// Face lines until there are `count` polygons, each reversed; false when the lines end
// first. With a report, the line of each polygon.
bool readFaces(qv_TextLines& lines, std::size_t count, qv_PolygonArray& faces, const qv_ReadReport& report,
               std::vector<std::size_t>& polygonLines)
{
    for (std::string_view line; faces.size() < count && lines.next(line);) {
        if (!isFaceLine(line)) continue;
        const std::size_t start = faces.openStart();
        readFaceNumbers(line, line.find_first_not_of(" \t") + 1, faces.numbers);
        std::reverse(faces.numbers.begin() + static_cast<std::ptrdiff_t>(start), faces.numbers.end());
        faces.endPolygon();
        if (report.active()) polygonLines.push_back(report.lineOf(lines));
    }
    return faces.size() == count;
}

// The same for the whole text, a large one in two parts on two threads: the second part's
// polygons complete the first's when those fall short of the count.
bool readFaces(std::string_view text, std::size_t facesFrom, std::int32_t declared, qv_PolygonArray& faces,
               const qv_ReadReport& report, std::vector<std::size_t>& polygonLines)
{
    const std::size_t count = static_cast<std::size_t>(declared);
    // The text bounds the room taken for the count.
    faces.reserve(std::min(count, text.size() / MIN_LINE));
    qv_TextLines lines = qv_TextLines::fileLines(text, FACE_LIMIT);
    const std::size_t cut = qv_splitPoint(lines, anyLine, facesFrom + (text.size() - facesFrom) / 2);
    if (cut == 0) return readFaces(lines, count, faces, report, polygonLines);
    qv_TextLines first = lines.takeLines(cut);
    qv_PolygonArray later;
    std::vector<std::size_t> laterLines;
    later.reserve(std::min(count, lines.remaining() / MIN_LINE));
    bool complete = false;
    qv_runTwo([&] { complete = readFaces(first, count, faces, report, polygonLines); },
              [&] { readFaces(lines, count, later, report, laterLines); });
    if (complete) return true;
    const std::size_t taken = std::min(count - faces.size(), later.size());
    faces.append(later, taken);
    if (report.active()) polygonLines.insert(polygonLines.end(), laterLines.begin(), laterLines.begin() + static_cast<std::ptrdiff_t>(taken));
    return faces.size() == count;
}

// 0-based numbering: when a number is below 1, every number is raised so that the smallest
// becomes 1. The largest value stays as it is (it names no vertex either way).
void raiseToOneBased(std::vector<std::int32_t>& numbers)
{
    std::int32_t smallest = std::numeric_limits<std::int32_t>::max();
    for (std::int32_t n : numbers) smallest = std::min(smallest, n);
    if (smallest >= 1) return;
    const std::int64_t shift = 1 - static_cast<std::int64_t>(smallest);
    for (std::int32_t& n : numbers) {
        n = static_cast<std::int32_t>(std::min<std::int64_t>(n + shift, std::numeric_limits<std::int32_t>::max()));
    }
}

}  // namespace

bool qv_SMFParser::read(const std::string& fileName)
{
    const qv_ReadReport report(loadReport, FORMAT_NAME);
    return qv_readMeshFile(target, qv_BuildHook::FIRST, fileName, report,
                           [&](std::string_view text) { return parse(text, report); });
}

bool qv_SMFParser::readData(std::string_view bytes)
{
    const qv_ReadReport report(loadReport, FORMAT_NAME);
    return qv_readMeshBytes(target, qv_BuildHook::FIRST, bytes, report,
                            [&](std::string_view text) { return parse(text, report); });
}

bool qv_SMFParser::parse(std::string_view text, const qv_ReadReport& report)
{
    if (!hasMarkers(text, report)) return false;
    Counts counts;
    std::vector<qv_Vector> positions;
    const std::size_t facesFrom = firstFaceLine(text);
    readCountsAndVertices(text, facesFrom, report, counts, positions);
    if (counts.vertices <= 0)
        return report.fail("the \"#$vertices\" count is not a whole number above 0", counts.vertexLine);
    if (counts.faces <= 0) return report.fail("the \"#$faces\" count is not a whole number above 0", counts.faceLine);
    // The vertex pass succeeds once the positions reached the declared count.
    if (positions.size() < static_cast<std::size_t>(counts.vertices)) {
        return report.fail("\"#$vertices\" declares " + std::to_string(counts.vertices) + " vertices, the file has " +
                               std::to_string(positions.size()) + " \"v\" lines",
                           counts.vertexLine);
    }
    qv_PolygonArray faces;
    std::vector<std::size_t> polygonLines;
    if (!readFaces(text, facesFrom, counts.faces, faces, report, polygonLines)) {
        return report.fail("\"#$faces\" declares " + std::to_string(counts.faces) +
                               " faces, the file has fewer \"f\" lines",
                           counts.faceLine);
    }
    raiseToOneBased(faces.numbers);
    return qv_buildFromPolygons(target, positions, faces, nullptr, 1, report, polygonLines);
}
