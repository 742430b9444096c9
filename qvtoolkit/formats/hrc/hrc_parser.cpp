/*
 * Reads a mesh from text in one forward walk: the header line is checked, then the vertex section
 * is collected, then the polygon section, and only then is the target prepared and built. Because
 * the walk never goes back, the vertices must come before the polygons in the file. Both sections
 * open the same way, end at a line with a closing brace, and must hold as many entries as they
 * declare. Line numbers are carried along so that a failure can point at the line that made the
 * claim.
 */
#include "qvtoolkit/formats/hrc/hrc_parser.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "qvtoolkit/formats/text/detail/fields.h"
#include "qvtoolkit/formats/text/detail/mesh_reading.h"
#include "qvtoolkit/formats/text/detail/numbers.h"
#include "qvtoolkit/formats/text/detail/text_lines.h"
#include "qvtoolkit/formats/text/detail/tokenizer.h"
#include "qvtoolkit/shape/parser_data.h"

namespace {

constexpr const char* FORMAT_NAME = "Softimage HRC";

constexpr std::size_t LINE_LIMIT = 510;
constexpr std::string_view HEADER = "HRCH: Softimage 4D Creative Environment";

// The text after the keyword and one more character (empty when the line ends first).
std::string_view afterKeyword(std::string_view line, std::size_t keyword, std::string_view name)
{
    // For "vertices 8" with the keyword at 0, from is 0 + 8 + 1 = 9, which leaves "8". When the
    // keyword ends the line, from is one past its size and substr would throw, hence the test.
    const std::size_t from = keyword + name.size() + 1;
    return from < line.size() ? line.substr(from) : std::string_view();
}

// The integer token after a keyword the line contains.
std::int32_t integerAfter(std::string_view line, std::string_view name)
{
    // The line must contain the name, since the result of find is used unchecked; callers search
    // for it first.
    return qv_lenientInteger(qv_Tokenizer(afterKeyword(line, line.find(name), name)).next());
}

// Skips to the line holding the section keyword, takes its count and skips the line after.
bool openSection(qv_TextLines& lines, std::string_view name, std::int32_t& count, const qv_ReadReport& report,
                 std::size_t& line)
{
    std::string_view text;
    if (!lines.skipTo(text, name)) return report.fail("no \"" + std::string(name) + "\" line");
    count = integerAfter(text, name);
    line = report.lineOf(lines);
    // This line is dropped whatever it holds. If the text ends here, the caller's loop finds no
    // entries and its count check decides.
    lines.next(text);
    return true;
}

// The reason of a section holding another number of entries than its line declares.
bool countMismatch(const qv_ReadReport& report, std::string_view name, std::int32_t count, std::size_t held,
                   std::size_t line)
{
    return report.fail("the \"" + std::string(name) + "\" line declares " + std::to_string(count) +
                           ", the section holds " + std::to_string(held),
                       line);
}

bool readVertices(qv_TextLines& lines, std::vector<qv_Vector>& positions, const qv_ReadReport& report)
{
    std::int32_t count = 0;
    std::size_t sectionLine = 0;
    if (!openSection(lines, "vertices", count, report, sectionLine)) return false;
    for (std::string_view line; lines.next(line) && !qv_contains(line, "}");) {
        const std::size_t keyword = line.find("position");
        if (keyword == std::string_view::npos) continue;  // a line without a position adds none
        qv_Tokenizer tokens(afterKeyword(line, keyword, "position"));
        const double x = qv_lenientReal(tokens.next());
        const double y = qv_lenientReal(tokens.next());
        const double z = qv_lenientReal(tokens.next());
        positions.emplace_back(x, y, z);
    }
    // The sign is tested before the cast, because a negative count would turn into a huge unsigned
    // number.
    return (count >= 0 && positions.size() == static_cast<std::size_t>(count)) ||
           countMismatch(report, "vertices", count, positions.size(), sectionLine);
}

// One polygon's vertex lines, up to its closing brace; false when the text ends first.
bool readPolygon(qv_TextLines& lines, std::vector<std::int32_t>& polygon)
{
    for (std::string_view line; lines.next(line);) {
        // The brace is tested first, so a vertex on the same line as the closing brace is not
        // added.
        if (qv_contains(line, "}")) return true;
        if (!qv_contains(line, "vertex")) continue;
        // Index 0 in the file is stored as 1. Adding one to the largest value would overflow, so
        // that one is kept as it is.
        const std::int32_t index = integerAfter(line, "vertex");
        // 0-based in the file; the largest value names no vertex either way.
        polygon.push_back(index == std::numeric_limits<std::int32_t>::max() ? index : index + 1);
    }
    return false;
}

bool readPolygons(qv_TextLines& lines, qv_ParserData::PolygonList& polygons, const qv_ReadReport& report,
                  std::vector<std::size_t>& polygonLines)
{
    std::int32_t count = 0;
    std::size_t sectionLine = 0;
    if (!openSection(lines, "polygons", count, report, sectionLine)) return false;
    for (std::string_view line; lines.next(line) && !qv_contains(line, "}");) {
        if (!qv_contains(line, "nodes")) continue;
        // The count and the line number are taken before the next call to lines.next, which
        // overwrites line and moves the walk on.
        const std::int32_t corners = integerAfter(line, "nodes");
        const std::size_t nodesLine = report.lineOf(lines);
        lines.next(line);  // the polygon's opening line
        std::vector<std::int32_t> polygon;
        if (!readPolygon(lines, polygon))
            return report.fail("the file ends inside the polygon whose \"nodes\" line is here", nodesLine);
        if (corners < 0 || polygon.size() != static_cast<std::size_t>(corners)) {
            return report.fail("the \"nodes\" line declares " + std::to_string(corners) + " vertices, the polygon has " +
                                   std::to_string(polygon.size()),
                               nodesLine);
        }
        polygons.push_back(std::move(polygon));
        // Kept in step with polygons, so entry i is the line of polygon i; without an active
        // report the list stays empty.
        if (report.active()) polygonLines.push_back(nodesLine);
    }
    return (count >= 0 && polygons.size() == static_cast<std::size_t>(count)) ||
           countMismatch(report, "polygons", count, polygons.size(), sectionLine);
}

}  // namespace

bool qv_HRCParser::read(const std::string& fileName)
{
    const qv_ReadReport report(loadReport, FORMAT_NAME);
    return qv_readMeshFile(target, qv_BuildHook::BEFORE_BUILD, fileName, report,
                           [&](std::string_view text) { return parse(text, report); });
}

bool qv_HRCParser::readData(std::string_view bytes)
{
    const qv_ReadReport report(loadReport, FORMAT_NAME);
    return qv_readMeshBytes(target, qv_BuildHook::BEFORE_BUILD, bytes, report,
                            [&](std::string_view text) { return parse(text, report); });
}

bool qv_HRCParser::parse(std::string_view text, const qv_ReadReport& report)
{
    qv_TextLines header = qv_TextLines::fileLinesToEnd(text, LINE_LIMIT);
    std::string_view first;
    // Only the beginning has to match, so text after the header on the same line is accepted,
    // while a shorter line fails.
    if (!header.next(first) || first.substr(0, HEADER.size()) != HEADER)
        return report.fail("the first line does not begin with \"" + std::string(HEADER) + "\"", 1);
    // The sections follow one another: one walk over the lines after the header.
    qv_TextLines lines = qv_TextLines::fileLinesToEnd(text.substr(text.size() - header.remaining()), LINE_LIMIT);
    // This walk starts on a piece of the text, so it is told which number its first line has in
    // the whole file.
    if (report.active()) lines.numberFrom(header.nextLineNumber());
    std::vector<qv_Vector> positions;
    qv_ParserData::PolygonList polygons;
    std::vector<std::size_t> polygonLines;
    if (!readVertices(lines, positions, report) || !readPolygons(lines, polygons, report, polygonLines)) return false;
    // Reached only when both sections were read in full, so a parse failure returns before the
    // target is prepared or built.
    target->prepareBuild();
    if (!target->buildMesh(positions, polygons, nullptr, 1)) return report.refused(positions.size(), polygons, polygonLines);
    report.noteSkippedPolygons(*target);
    return true;
}
