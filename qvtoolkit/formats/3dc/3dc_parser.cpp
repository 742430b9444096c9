/*
 * Turns 3DC chunk text into a mesh in two passes. After the header check, the first pass gathers
 * vertex positions and a list leading from each vertex entry of the text to its position; the
 * second starts again at the top and translates the polygons' entry numbers through that list. The
 * vertex pass has to finish first, as polygons are checked against the full entry count. The
 * target is prepared and built only after both passes have succeeded.
 */
#include "qvtoolkit/formats/3dc/3dc_parser.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "qvtoolkit/formats/text/detail/fields.h"
#include "qvtoolkit/formats/text/detail/merge_table.h"
#include "qvtoolkit/formats/text/detail/mesh_reading.h"
#include "qvtoolkit/formats/text/detail/numbers.h"
#include "qvtoolkit/formats/text/detail/text_lines.h"
#include "qvtoolkit/formats/text/detail/tokenizer.h"
#include "qvtoolkit/shape/parser_data.h"

namespace {

constexpr const char* FORMAT_NAME = "3DC";

constexpr std::size_t HEADER_LIMIT = 254;
constexpr std::size_t LINE_LIMIT = 510;
// Polygon corners are 32-bit numbers counted from 1, so the highest index, MAX_VERTICES - 1, still
// fits after the + 1.
constexpr std::size_t MAX_VERTICES = std::numeric_limits<std::int32_t>::max();

// The vertices: positions, and for every "Posn" entry of the file the 0-based index of its
// vertex.
struct Vertices {
    std::vector<qv_Vector> positions;
    // Grows with every entry, merged or not: entries A, B, A with merging give two positions and
    // {0, 1, 0}.
    std::vector<std::size_t> entries;
};

// Three reals from the first character that can begin a number on.
qv_Vector entryPosition(std::string_view line)
{
    const std::size_t from = line.find_first_of("0123456789-.");
    qv_Tokenizer tokens(from == std::string_view::npos ? std::string_view() : line.substr(from));
    // Read in separate statements because the evaluation order of constructor arguments is
    // unspecified; nested calls could swap the coordinates.
    const double x = qv_lenientReal(tokens.next());
    const double y = qv_lenientReal(tokens.next());
    const double z = qv_lenientReal(tokens.next());
    return qv_Vector(x, y, z);
}

// Returns false when the table gives no number or the position limit is reached. The table counts
// from 1 within the current group, so offset 10 and k = 3 mean index 12. With 12 positions stored,
// that is the next free index and the point is appended; a smaller index reuses a stored position.
bool addEntry(Vertices& vertices, qv_MergeTable& table, bool merge, std::size_t offset, const qv_Vector& p)
{
    std::size_t index = vertices.positions.size();
    if (merge) {
        bool added = false;
        const std::int32_t k = table.lookup(p, added);
        if (k == 0) return false;
        index = offset + static_cast<std::size_t>(k) - 1;
    }
    if (index == vertices.positions.size()) {  // a new position
        if (index >= MAX_VERTICES) return false;
        vertices.positions.push_back(p);
    }
    vertices.entries.push_back(index);
    return true;
}

// Entries count only while listing is on, from a "Vrts" line until depth is back at 0; a "Posn"
// elsewhere is passed over. A text without vertices still returns true.
bool readVertices(qv_TextLines& lines, bool merge, Vertices& vertices, const qv_ReadReport& report)
{
    qv_MergeTable table;
    std::int64_t depth = 0;
    bool listing = false;
    std::size_t offset = 0;
    for (std::string_view line; lines.next(line);) {
        if (depth == 0 && qv_contains(line, "Vrts")) {
            listing = true;
            // Skips the depth test at the loop's end: depth is still 0 here, and the test would
            // switch the listing off before its "VerS" line comes.
            continue;
        }
        if (depth == 0 && qv_contains(line, "vmda")) {
            // The table counts from 1 again after the clear, so offset must move along with it;
            // otherwise new entries would resolve to positions of an earlier group.
            offset = vertices.positions.size();
            table.clear();
            continue;
        }
        if (!listing) continue;
        if (qv_contains(line, "VerS")) {
            ++depth;
        } else if (qv_contains(line, "Posn")) {
            if (!addEntry(vertices, table, merge, offset, entryPosition(line)))
                return report.fail("more vertices than a mesh can hold", lines);
        } else if (qv_contains(line, "}")) {
            --depth;
        }
        if (depth == 0) listing = false;
    }
    return true;
}

// The entries of a "Pgon" line: numbers separated by commas from the fifth character after
// the keyword on, each naming a vertex entry.
bool readPolygon(std::string_view line, std::size_t keyword, const Vertices& vertices, std::int32_t corners,
                 std::vector<std::int32_t>& polygon, const qv_ReadReport& report, const qv_TextLines& lines)
{
    // Skips the four letters and one separator: "Pgon 0,1,2" leaves "0,1,2". The length test that
    // follows is needed because substr throws when its start lies past the end.
    const std::size_t from = keyword + 5;
    const std::string_view numbers = from < line.size() ? line.substr(from) : std::string_view();
    for (std::string_view field : qv_splitFields(numbers, ',')) {
        const std::int32_t n = qv_lenientInteger(field);
        if (n < 0 || static_cast<std::size_t>(n) >= vertices.entries.size()) {
            return report.fail("a \"Pgon\" entry names vertex entry " + std::to_string(n) + ", the file has " +
                                   std::to_string(vertices.entries.size()) + " (counted from 0)",
                               lines);
        }
        // From 0-based entry to 1-based vertex: with entries {0, 1, 0}, a 2 in the file becomes
        // vertex 1.
        polygon.push_back(static_cast<std::int32_t>(vertices.entries[static_cast<std::size_t>(n)] + 1));
    }
    if (corners < 0) return report.fail("a \"Pgon\" line before any \"PgSz\" line gives its corner count", lines);
    return polygon.size() == static_cast<std::size_t>(corners) ||
           report.fail("the \"Pgon\" line has " + std::to_string(polygon.size()) + " entries, the \"PgSz\" line before it says " +
                           std::to_string(corners),
                       lines);
}

bool readPolygons(std::string_view text, const Vertices& vertices, qv_ParserData::PolygonList& polygons,
                  const qv_ReadReport& report, std::vector<std::size_t>& polygonLines)
{
    qv_TextLines lines = qv_TextLines::fileLinesToEnd(text, LINE_LIMIT);
    bool inPolygons = false;
    // Declared outside the loop, so one "PgSz" line holds for the "Pgon" lines after it, across
    // blocks too, until another replaces it.
    std::int32_t corners = -1;
    for (std::string_view line; lines.next(line);) {
        if (qv_contains(line, "Pgns")) {
            inPolygons = true;
            continue;
        }
        if (!inPolygons) continue;
        const std::size_t size = line.find("PgSz");
        const std::size_t polygon = line.find("Pgon");
        if (size != std::string_view::npos) {
            corners = qv_lenientInteger(qv_Tokenizer(qv_slice(line, size + 5)).next());
        } else if (polygon != std::string_view::npos) {
            std::vector<std::int32_t> entries;
            if (!readPolygon(line, polygon, vertices, corners, entries, report, lines)) return false;
            polygons.push_back(std::move(entries));
            // Kept in step with polygons, so that a refusal by the mesh can be traced to a line of
            // the text.
            if (report.active()) polygonLines.push_back(report.lineOf(lines));
        } else if (qv_contains(line, "}")) {
            inPolygons = false;
        }
    }
    return true;
}

}  // namespace

bool qv_3DCParser::read(const std::string& fileName, int mergeFlag)
{
    const qv_ReadReport report(loadReport, FORMAT_NAME);
    return qv_readMeshFile(target, qv_BuildHook::BEFORE_BUILD, fileName, report,
                           [&](std::string_view text) { return parse(text, report, mergeFlag); });
}

bool qv_3DCParser::readData(std::string_view bytes, int mergeFlag)
{
    const qv_ReadReport report(loadReport, FORMAT_NAME);
    return qv_readMeshBytes(target, qv_BuildHook::BEFORE_BUILD, bytes, report,
                            [&](std::string_view text) { return parse(text, report, mergeFlag); });
}

// Uses target without a test, so it may run only with one set. Any non-zero flag merges equal
// positions during reading; buildMesh gets the flag's value unchanged.
bool qv_3DCParser::parse(std::string_view text, const qv_ReadReport& report, int mergeFlag)
{
    qv_TextLines header = qv_TextLines::fileLinesToEnd(text, HEADER_LIMIT);
    std::string_view first;
    if (!header.next(first) || first.substr(0, 3) != "3DC") return report.fail("the first line does not begin with \"3DC\"", 1);
    // The vertices follow the header's line; the polygons are looked for from the start.
    qv_TextLines lines = qv_TextLines::fileLinesToEnd(text.substr(text.size() - header.remaining()), LINE_LIMIT);
    if (report.active()) lines.numberFrom(header.nextLineNumber());
    Vertices vertices;
    if (!readVertices(lines, mergeFlag != 0, vertices, report)) return false;
    qv_ParserData::PolygonList polygons;
    std::vector<std::size_t> polygonLines;
    if (!readPolygons(text, vertices, polygons, report, polygonLines)) return false;
    target->prepareBuild();
    if (!target->buildMesh(vertices.positions, polygons, nullptr, mergeFlag))
        return report.refused(vertices.positions.size(), polygons, polygonLines);
    report.noteSkippedPolygons(*target);
    return true;
}
