#include "qvtoolkit/formats/stl/stl_parser.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "qvtoolkit/formats/text/detail/mesh_reading.h"
#include "qvtoolkit/formats/text/detail/numbers.h"
#include "qvtoolkit/formats/text/detail/split_lines.h"
#include "qvtoolkit/formats/text/detail/text_lines.h"
#include "qvtoolkit/formats/text/detail/text_search.h"
#include "qvtoolkit/formats/text/detail/tokenizer.h"
#include "qvtoolkit/shape/parser_data.h"

namespace {

constexpr const char* FORMAT_NAME = "STL";

constexpr std::size_t LINE_LIMIT = 510;
constexpr std::size_t BINARY_HEADER = 84;  // 80 bytes of header, then the triangle count
constexpr std::size_t BINARY_TRIANGLE = 50;
constexpr std::size_t TEXT_FACET_BYTES = 192;  // a facet as exporters write it, normal included (a little less)

std::uint32_t littleEndian32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

float littleEndianFloat(const unsigned char* p)
{
    const std::uint32_t bits = littleEndian32(p);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Where a binary facet lies, for a reason: binary files have no lines.
std::string facetPlace(std::size_t t)
{
    return "facet " + std::to_string(t + 1) + " (byte " + std::to_string(BINARY_HEADER + t * BINARY_TRIANGLE) + ")";
}

bool readBinary(std::string_view bytes, qv_MeshLists& lists, const qv_ReadReport& report)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t count = littleEndian32(data + 80);  // the size rule has checked it
    lists.polygons.reserve(count);
    if (!lists.merge) lists.positions.reserve(3 * count);
    for (std::size_t t = 0; t < count; ++t) {
        // A normal, three corners, a 16-bit attribute; the normal is computed anew.
        const unsigned char* corner = data + BINARY_HEADER + t * BINARY_TRIANGLE + 12;
        for (int k = 0; k < 3; ++k, corner += 12) {
            const qv_Vector p(littleEndianFloat(corner), littleEndianFloat(corner + 4), littleEndianFloat(corner + 8));
            const std::int32_t number = lists.add(p);
            if (number == 0) return report.fail(facetPlace(t) + ": more vertices than a mesh can hold");
            lists.polygons.numbers.push_back(number);
        }
        lists.polygons.endPolygon();
    }
    return true;
}

// The position on a vertex line: three reals from the tokens after "vertex" and one more
// character.
qv_Vector vertexPosition(std::string_view line, std::size_t keyword)
{
    const std::size_t from = keyword + 7;
    qv_Tokenizer tokens(from < line.size() ? line.substr(from) : std::string_view());
    const double x = qv_lenientReal(tokens.next());
    const double y = qv_lenientReal(tokens.next());
    const double z = qv_lenientReal(tokens.next());
    return qv_Vector(x, y, z);
}

// The keywords a text line holds (case-blind), found in one pass over the line.
struct Keywords {
    bool outer = false;
    bool endloop = false;
    std::size_t vertex = std::string_view::npos;  // where the first "vertex" begins
};

Keywords keywordsOf(std::string_view line)
{
    Keywords found;
    for (std::size_t i = 0; i < line.size(); ++i) {
        switch (qv_lowerByte(line[i])) {
        case 'o':
            if (qv_loweredAt(line, i, "outer")) {
                found.outer = true;
                return found;  // it decides the line
            }
            break;
        case 'e': found.endloop = found.endloop || qv_loweredAt(line, i, "endloop"); break;
        case 'v':
            if (found.vertex == std::string_view::npos && qv_loweredAt(line, i, "vertex")) found.vertex = i;
            break;
        default: break;
        }
    }
    return found;
}

// Why bytes that are not a binary file are no text file either.
std::string notSTL(std::string_view bytes)
{
    std::string why = "the first line has no \"solid\"";
    if (bytes.size() < BINARY_HEADER) return why;
    // A binary file cut short (or with a wrong count) reads as text: say what its size misses.
    const std::uint64_t count = littleEndian32(reinterpret_cast<const unsigned char*>(bytes.data()) + 80);
    const std::uint64_t expected = BINARY_HEADER + BINARY_TRIANGLE * count;
    why += ", and as a binary file its count of " + std::to_string(count) + " facets needs " +
           std::to_string(expected) + " bytes, not " + std::to_string(bytes.size());
    if (bytes.size() < expected)
        why += ": it ends inside " + facetPlace((bytes.size() - BINARY_HEADER) / BINARY_TRIANGLE);
    return why;
}

// Reads the facets' loops of text lines, line by line; a reader can go on with later lines.
class LoopReader {
public:
    LoopReader(bool merge, const qv_ReadReport& report) : lists(merge), report(&report) {}

    // Reads the lines; false at the first that fails the read (`failure` then tells why).
    bool read(qv_TextLines& lines)
    {
        for (std::string_view line; lines.next(line);) {
            const Keywords keywords = keywordsOf(line);
            if (keywords.outer) {
                if (open) return fail("\"outer loop\" inside a loop: the \"endloop\" before it is missing", lines);
                open = true;
                openLine = report->lineOf(lines);
                lists.polygons.dropOpenPolygon();
            } else if (keywords.endloop) {
                if (!open) return fail("\"endloop\" without \"outer loop\"", lines);
                lists.polygons.endPolygon();
                if (report->active()) polygonLines.push_back(openLine);
                open = false;
            } else if (open) {
                if (keywords.vertex == std::string_view::npos) continue;
                const std::int32_t number = lists.add(vertexPosition(line, keywords.vertex));
                if (number == 0) return fail("more vertices than a mesh can hold", lines);
                lists.polygons.numbers.push_back(number);
            }
        }
        return true;
    }

    // Whether the lines read so far close every loop they open.
    bool closed() const { return !open; }

    // After the last line.
    bool finish() { return !open || fail("the file ends inside the loop opened here (no \"endloop\")", openLine); }

    // Goes on as if these lines had read the later ones read by `later` (from a line where no
    // loop is open); false when the vertices outgrow a mesh.
    bool appendLater(LoopReader& later)
    {
        if (!lists.appendLater(later.lists)) return false;
        polygonLines.insert(polygonLines.end(), later.polygonLines.begin(), later.polygonLines.end());
        open = later.open;
        openLine = later.openLine;
        return true;
    }

    // Back to the start, for reading the lines again.
    void restart()
    {
        lists.clear();
        polygonLines.clear();
        open = false;
    }

    const qv_ReadReport& readReport() const { return *report; }

    qv_MeshLists lists;
    std::vector<std::size_t> polygonLines;  // with a report
    std::string failure;
    std::size_t failureLine = 0;

private:
    bool fail(std::string why, std::size_t line)
    {
        failure = std::move(why);
        failureLine = line;
        return false;
    }
    bool fail(std::string why, const qv_TextLines& lines) { return fail(std::move(why), report->lineOf(lines)); }

    const qv_ReadReport* report;
    bool open = false;
    std::size_t openLine = 0;
};

// The lines after the first, a large text in two parts on two threads: the second part, cut
// before an "outer loop" line, is read from scratch, and when the first part ends with its
// loops closed (as in every well-formed file) its lists are joined to the first's. Otherwise
// the lines are read again on one thread, to give exactly what that read gives.
bool readLoops(qv_TextLines lines, LoopReader& reader)
{
    const std::size_t cut = qv_splitPoint(lines, [](std::string_view line) { return keywordsOf(line).outer; });
    if (cut > 0) {
        const qv_TextLines whole = lines;
        qv_TextLines first = lines.takeLines(cut);
        LoopReader later(false, reader.readReport());
        later.lists.reserveFor(lines.remaining(), TEXT_FACET_BYTES, TEXT_FACET_BYTES / 3);
        bool firstRead = false;
        bool laterRead = false;
        qv_runTwo([&] { firstRead = reader.read(first); }, [&] { laterRead = later.read(lines); });
        if (!firstRead) return false;
        if (reader.closed() && laterRead && reader.appendLater(later)) return reader.finish();
        reader.restart();
        lines = whole;
    }
    return reader.read(lines) && reader.finish();
}

}  // namespace

bool qv_STLParser::isBinary(std::string_view bytes)
{
    if (bytes.size() < BINARY_HEADER) return false;
    const std::uint64_t count = littleEndian32(reinterpret_cast<const unsigned char*>(bytes.data()) + 80);
    return BINARY_HEADER + BINARY_TRIANGLE * count == bytes.size();
}

bool qv_STLParser::read(const std::string& fileName, int mergeFlag)
{
    const qv_ReadReport report(loadReport, FORMAT_NAME);
    return qv_readMeshFile(target, qv_BuildHook::FIRST, fileName, report,
                           [&](std::string_view text) { return parse(text, report, mergeFlag); });
}

bool qv_STLParser::readData(std::string_view bytes, int mergeFlag)
{
    const qv_ReadReport report(loadReport, FORMAT_NAME);
    return qv_readMeshBytes(target, qv_BuildHook::FIRST, bytes, report,
                            [&](std::string_view text) { return parse(text, report, mergeFlag); });
}

bool qv_STLParser::parse(std::string_view bytes, const qv_ReadReport& report, int mergeFlag)
{
    LoopReader reader(mergeFlag != 0, report);
    if (isBinary(bytes)) {
        if (!readBinary(bytes, reader.lists, report)) return false;
    } else {
        // The first line is read as it comes, even when it is the last.
        qv_TextLines header = qv_TextLines::fileLinesToEnd(bytes, LINE_LIMIT);
        std::string_view line;
        if (!header.next(line) || !qv_containsLowered(line, "solid")) return report.fail(notSTL(bytes), 1);
        qv_TextLines lines = qv_TextLines::fileLinesToEnd(bytes.substr(bytes.size() - header.remaining()), LINE_LIMIT);
        if (report.active()) lines.numberFrom(header.nextLineNumber());
        reader.lists.reserveFor(bytes.size(), TEXT_FACET_BYTES, TEXT_FACET_BYTES / 3);
        if (!readLoops(lines, reader)) return report.fail(reader.failure, reader.failureLine);
    }
    return qv_buildFromPolygons(target, reader.lists.positions, reader.lists.polygons, nullptr, mergeFlag, report,
                                reader.polygonLines);
}
