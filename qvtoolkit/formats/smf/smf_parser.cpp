#include "qvtoolkit/formats/smf/smf_parser.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <typeinfo>
#include <vector>

#include "qvtoolkit/formats/text/detail/fields.h"
#include "qvtoolkit/formats/text/detail/mesh_reading.h"
#include "qvtoolkit/formats/text/detail/numbers.h"
#include "qvtoolkit/formats/text/detail/split_lines.h"
#include "qvtoolkit/formats/text/detail/text_lines.h"
#include "qvtoolkit/formats/text/detail/tokenizer.h"
#include "qvtoolkit/shape/index_face_set.h"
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

// The polygons read, without a list each: every polygon's numbers one after the other, and
// where each polygon ends.
struct FaceList {
    std::vector<std::int32_t> numbers;
    std::vector<std::size_t> ends;

    std::size_t size() const { return ends.size(); }

    // Takes the numbers of a face line, reversed.
    void addLine(std::string_view line)
    {
        const std::size_t start = numbers.size();
        readFaceNumbers(line, line.find_first_not_of(" \t") + 1, numbers);
        std::reverse(numbers.begin() + static_cast<std::ptrdiff_t>(start), numbers.end());
        ends.push_back(numbers.size());
    }

    // Appends the first `count` polygons of a later part.
    void append(const FaceList& later, std::size_t count)
    {
        if (count == 0) return;
        const std::size_t offset = numbers.size();
        numbers.insert(numbers.end(), later.numbers.begin(),
                       later.numbers.begin() + static_cast<std::ptrdiff_t>(later.ends[count - 1]));
        for (std::size_t p = 0; p < count; ++p) ends.push_back(offset + later.ends[p]);
    }

    // The corner count every polygon has (0 when they differ or there are none).
    std::size_t sameCorners() const
    {
        std::size_t begin = 0;
        const std::size_t corners = ends.empty() ? 0 : ends.front();
        for (std::size_t end : ends) {
            if (end - begin != corners) return 0;
            begin = end;
        }
        return corners;
    }

    // A list per polygon, as a mesh's build takes them.
    qv_ParserData::PolygonList polygons() const
    {
        qv_ParserData::PolygonList lists;
        lists.reserve(ends.size());
        std::size_t begin = 0;
        for (std::size_t end : ends) {
            lists.emplace_back(numbers.begin() + static_cast<std::ptrdiff_t>(begin),
                               numbers.begin() + static_cast<std::ptrdiff_t>(end));
            begin = end;
        }
        return lists;
    }
};

// Face lines until there are `count` polygons, each reversed; false when the lines end
// first. With a report, the line of each polygon.
bool readFaces(qv_TextLines& lines, std::size_t count, FaceList& faces, const qv_ReadReport& report,
               std::vector<std::size_t>& polygonLines)
{
    for (std::string_view line; faces.size() < count && lines.next(line);) {
        if (!isFaceLine(line)) continue;
        faces.addLine(line);
        if (report.active()) polygonLines.push_back(report.lineOf(lines));
    }
    return faces.size() == count;
}

// Room for the polygons of a part of the text, as far as its size bounds them.
void reserveFaces(FaceList& faces, std::size_t count, std::size_t textBytes)
{
    const std::size_t polygons = std::min(count, textBytes / MIN_LINE);
    qv_reserveLarge(faces.ends, polygons);
    qv_reserveLarge(faces.numbers, 3 * polygons);
}

// The same for the whole text, a large one in two parts on two threads: the second part's
// polygons complete the first's when those fall short of the count.
bool readFaces(std::string_view text, std::size_t facesFrom, std::int32_t declared, FaceList& faces,
               const qv_ReadReport& report, std::vector<std::size_t>& polygonLines)
{
    const std::size_t count = static_cast<std::size_t>(declared);
    reserveFaces(faces, count, text.size());
    qv_TextLines lines = qv_TextLines::fileLines(text, FACE_LIMIT);
    const std::size_t cut = qv_splitPoint(lines, anyLine, facesFrom + (text.size() - facesFrom) / 2);
    if (cut == 0) return readFaces(lines, count, faces, report, polygonLines);
    qv_TextLines first = lines.takeLines(cut);
    FaceList later;
    std::vector<std::size_t> laterLines;
    reserveFaces(later, count, lines.remaining());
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

// Hands a plain indexed face set the arrays at once when it would take the polygons as they
// are (one kind of face, every number a vertex): the mesh the lists would give, without a
// list per polygon. A class derived from it may build its own way, so it gets the lists.
// Whether the mesh took the arrays.
bool tookArrays(qv_ParserData* target, const std::vector<qv_Vector>& positions, const FaceList& faces)
{
    if (typeid(*target) != typeid(qv_IndexFaceSet)) return false;
    const std::size_t corners = faces.sameCorners();
    const std::size_t vertices = positions.size();
    const std::size_t most = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    if ((corners != 3 && corners != 4) || vertices < 3 || vertices > most || faces.size() > most) return false;
    std::vector<std::uint32_t> indices;
    qv_reserveLarge(indices, faces.numbers.size());
    for (std::int32_t n : faces.numbers) {
        if (n < 1 || static_cast<std::size_t>(n) > vertices) return false;
        indices.push_back(static_cast<std::uint32_t>(n - 1));
    }
    std::vector<qv_FloatVector> floats;
    qv_reserveLarge(floats, vertices);
    for (const qv_Vector& position : positions) floats.emplace_back(position);
    return static_cast<qv_IndexFaceSet*>(target)->takeMeshArrays(std::move(floats), static_cast<int>(corners),
                                                                 std::move(indices), {});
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
    FaceList faces;
    std::vector<std::size_t> polygonLines;
    if (!readFaces(text, facesFrom, counts.faces, faces, report, polygonLines)) {
        return report.fail("\"#$faces\" declares " + std::to_string(counts.faces) +
                               " faces, the file has fewer \"f\" lines",
                           counts.faceLine);
    }
    raiseToOneBased(faces.numbers);
    if (tookArrays(target, positions, faces)) return true;
    // Any other target, polygons a mesh refuses (the report then tells which), or a plain
    // mesh short of memory: the lists.
    const qv_ParserData::PolygonList polygons = faces.polygons();
    if (!target->buildMesh(positions, polygons, nullptr, 1)) return report.refused(positions.size(), polygons, polygonLines);
    return true;
}
