#include "qvtoolkit/formats/smf/smf_parser.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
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
// Kinds of skipped line named one by one in the notes; the rest are counted together.
constexpr std::size_t NAMED_SKIPS = 8;

// Whether both count markers stand somewhere in the lines. Without them the lines are counted.
bool hasMarkers(std::string_view text)
{
    qv_TextLines lines = qv_TextLines::fileLinesToEnd(text, MARKER_LIMIT);
    bool vertices = false;
    bool faces = false;
    for (std::string_view line; lines.next(line);) {
        vertices = vertices || qv_contains(line, "#$vertices");
        faces = faces || qv_contains(line, "#$faces");
        if (vertices && faces) return true;
    }
    return false;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isFaceSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n'; }

// Where the numbers of a face line begin: after its "f" (the first character other than
// space and tab) or its "t" (a triangle, a word of its own); npos for any other line.
std::size_t faceNumbersFrom(std::string_view line)
{
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) return first;
    if (line[first] == 'f') return first + 1;
    if (line[first] == 't' && (first + 1 == line.size() || isFaceSeparator(line[first + 1]))) return first + 1;
    return std::string_view::npos;
}

bool isFaceLine(std::string_view line) { return faceNumbersFrom(line) != std::string_view::npos; }

// What the count lines declare, and where the last of each is (with a report).
struct Counts {
    std::int32_t vertices = 0;
    std::int32_t faces = 0;
    std::size_t vertexLine = 0;
    std::size_t faceLine = 0;
    bool vertexCounted = false;  // a "#$vertices" line was read
    bool faceCounted = false;
};

// A "begin" or "end" line: where it lies in the text and how many positions came before it.
struct BlockMark {
    std::size_t offset;
    bool begins;
    std::size_t positionsBefore;
};

// The lines of kinds the reader does not read (normals, colours, transforms...), by their
// first word, for the notes.
struct SkippedLines {
    std::vector<std::pair<std::string, std::size_t>> named;
    std::size_t others = 0;

    // A word of letters, digits and "_" names its kind; any other counts with the others.
    void add(std::string_view word, std::size_t count = 1)
    {
        const bool plain = std::all_of(word.begin(), word.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '_';
        });
        if (!plain) {
            others += count;
            return;
        }
        for (auto& kind : named) {
            if (kind.first == word) {
                kind.second += count;
                return;
            }
        }
        if (named.size() < NAMED_SKIPS) {
            named.emplace_back(std::string(word), count);
        } else {
            others += count;
        }
    }
    void add(const SkippedLines& later)
    {
        for (const auto& kind : later.named) add(kind.first, kind.second);
        others += later.others;
    }
    void tell(const qv_ReadReport& report) const
    {
        for (const auto& kind : named) report.note(std::to_string(kind.second) + " \"" + kind.first + "\" lines skipped");
        if (others > 0) report.note(std::to_string(others) + " lines of other kinds skipped");
    }
};

// What the walk over every line gathers: the counts, every vertex line's position, the
// blocks and, with a report, the lines skipped.
struct LineWalk {
    Counts counts;
    std::vector<qv_Vector> positions;
    std::vector<BlockMark> blocks;
    SkippedLines skipped;

    // Joins the walk of the lines after these.
    void append(LineWalk& later)
    {
        for (BlockMark& mark : later.blocks) {
            mark.positionsBefore += positions.size();
            blocks.push_back(mark);
        }
        positions.insert(positions.end(), later.positions.begin(), later.positions.end());
        if (later.counts.vertexCounted) {
            counts.vertices = later.counts.vertices;
            counts.vertexLine = later.counts.vertexLine;
            counts.vertexCounted = true;
        }
        if (later.counts.faceCounted) {
            counts.faces = later.counts.faces;
            counts.faceLine = later.counts.faceLine;
            counts.faceCounted = true;
        }
        skipped.add(later.skipped);
    }
};

// The count and vertex passes read the same lines, so they share one walk: the counts of
// the last count lines, and every vertex line's position.
void walkLines(qv_TextLines& lines, std::string_view text, const qv_ReadReport& report, LineWalk& walk)
{
    for (std::string_view line; lines.next(line);) {
        qv_Tokenizer tokens(line);
        const std::string_view first = tokens.next();
        if (first == "v") {
            const double x = qv_lenientReal(tokens.next());
            const double y = qv_lenientReal(tokens.next());
            const double z = qv_lenientReal(tokens.next());
            walk.positions.emplace_back(x, y, z);
        } else if (first == "#$vertices") {
            walk.counts.vertices = qv_lenientInteger(tokens.next());
            walk.counts.vertexLine = report.lineOf(lines);
            walk.counts.vertexCounted = true;
            // Room for the declared vertices, as far as the rest of the text can hold them.
            if (walk.counts.vertices > 0)
                qv_reserveLarge(walk.positions,
                                std::min<std::size_t>(walk.counts.vertices, lines.remaining() / MIN_LINE));
        } else if (first == "#$faces") {
            walk.counts.faces = qv_lenientInteger(tokens.next());
            walk.counts.faceLine = report.lineOf(lines);
            walk.counts.faceCounted = true;
        } else if (first == "begin" || first == "end") {
            walk.blocks.push_back(
                BlockMark{static_cast<std::size_t>(line.data() - text.data()), first == "begin", walk.positions.size()});
        } else if (report.active() && !first.empty() && first[0] != '#' && !isFaceLine(line)) {
            walk.skipped.add(first.substr(0, 16));
        }
    }
}

// A line begins anywhere: every line is read alike, whatever came before.
bool anyLine(std::string_view) { return true; }

// Where the face lines begin (the first of them) in a large text (0 in a small one): the
// work of the passes is not spread evenly over a text that lists its vertices first, so its
// parts are cut where the work divides.
std::size_t firstFaceLine(std::string_view text)
{
    if (text.size() < qv_splitLimits().textBytes) return 0;
    qv_TextLines lines = qv_TextLines::fileLinesToEnd(text, FACE_LIMIT);
    for (std::string_view line; lines.next(line);) {
        if (isFaceLine(line)) return static_cast<std::size_t>(line.data() - text.data());
    }
    return text.size();
}

// The same for the whole text, a large one in two parts on two threads, cut where the face
// lines begin (the vertex lines on one, the face lines, where count lines are looked for, on
// the other): the positions are joined in order and the later count lines win, as they do on
// one thread.
void walkLines(std::string_view text, std::size_t facesFrom, const qv_ReadReport& report, LineWalk& walk)
{
    qv_TextLines lines = qv_TextLines::fileLinesToEnd(text, COUNT_LIMIT);
    const std::size_t cut = qv_splitPoint(lines, anyLine, facesFrom);
    if (cut == 0) return walkLines(lines, text, report, walk);
    qv_TextLines first = lines.takeLines(cut);
    LineWalk later;
    qv_runTwo([&] { walkLines(first, text, report, walk); }, [&] { walkLines(lines, text, report, later); });
    walk.append(later);
}

// Where the vertex numbering of each block starts: a "begin" line numbers the vertices after
// it from 1 until its "end" line, which brings back the numbering around the block.
struct BlockBase {
    std::size_t offset;  // from this place in the text on
    std::int64_t base;   // the vertices before the block's first
};

std::vector<BlockBase> blockBases(const std::vector<BlockMark>& marks, SkippedLines& skipped)
{
    std::vector<BlockBase> bases;
    std::vector<std::int64_t> open{0};
    for (const BlockMark& mark : marks) {
        if (mark.begins) {
            open.push_back(static_cast<std::int64_t>(mark.positionsBefore));
        } else if (open.size() > 1) {
            open.pop_back();
        } else {
            skipped.add("end");  // no block to end
            continue;
        }
        bases.push_back(BlockBase{mark.offset, open.back()});
    }
    return bases;
}

// The numbering base at the face lines as they come, in order.
class BaseCursor {
public:
    explicit BaseCursor(const std::vector<BlockBase>& bases) : bases(bases) {}
    std::int64_t at(std::size_t offset)
    {
        for (; next < bases.size() && bases[next].offset <= offset; ++next) base = bases[next].base;
        return base;
    }

private:
    const std::vector<BlockBase>& bases;
    std::size_t next = 0;
    std::int64_t base = 0;
};

// The numbers of a face line, from `from` on: each begins at a digit (a sign is not read)
// and runs to the next space, tab, comma or line break.
void readFaceNumbers(std::string_view line, std::size_t from, std::vector<std::int32_t>& numbers)
{
    for (std::size_t begin = from;;) {
        while (begin < line.size() && !isDigit(line[begin])) ++begin;
        if (begin >= line.size()) return;
        std::size_t stop = begin;
        while (stop < line.size() && !isFaceSeparator(line[stop])) ++stop;
        numbers.push_back(qv_lenientInteger(line.substr(begin, stop - begin)));
        begin = stop;
    }
}

// The face lines read: the polygons as the lines number them, with the numbering base of
// each when the text has blocks, and with a report the line of each.
struct FaceLines {
    qv_PolygonArray polygons;
    std::vector<std::int64_t> bases;
    std::vector<std::size_t> lines;

    void append(const FaceLines& later, std::size_t count)
    {
        polygons.append(later.polygons, count);
        if (!later.bases.empty())
            bases.insert(bases.end(), later.bases.begin(), later.bases.begin() + static_cast<std::ptrdiff_t>(count));
        lines.insert(lines.end(), later.lines.begin(),
                     later.lines.begin() + static_cast<std::ptrdiff_t>(std::min(count, later.lines.size())));
    }
};

// Face lines until there are `count` polygons (every face line for npos), each reversed;
// false when the lines end first.
bool readFaces(qv_TextLines& lines, std::string_view text, std::size_t count, const std::vector<BlockBase>& bases,
               FaceLines& faces, const qv_ReadReport& report)
{
    BaseCursor base(bases);
    qv_PolygonArray& polygons = faces.polygons;
    for (std::string_view line; polygons.size() < count && lines.next(line);) {
        const std::size_t from = faceNumbersFrom(line);
        if (from == std::string_view::npos) continue;
        const std::size_t start = polygons.openStart();
        readFaceNumbers(line, from, polygons.numbers);
        std::reverse(polygons.numbers.begin() + static_cast<std::ptrdiff_t>(start), polygons.numbers.end());
        polygons.endPolygon();
        if (!bases.empty()) faces.bases.push_back(base.at(static_cast<std::size_t>(line.data() - text.data())));
        if (report.active()) faces.lines.push_back(report.lineOf(lines));
    }
    return polygons.size() == count;
}

// The same for the whole text, a large one in two parts on two threads: the second part's
// polygons complete the first's when those fall short of the count.
void readFaces(std::string_view text, std::size_t facesFrom, std::size_t count, const std::vector<BlockBase>& bases,
               FaceLines& faces, const qv_ReadReport& report)
{
    // The text bounds the room taken for the count.
    faces.polygons.reserve(std::min(count, text.size() / MIN_LINE));
    qv_TextLines lines = qv_TextLines::fileLinesToEnd(text, FACE_LIMIT);
    const std::size_t cut = qv_splitPoint(lines, anyLine, facesFrom + (text.size() - facesFrom) / 2);
    if (cut == 0) {
        readFaces(lines, text, count, bases, faces, report);
        return;
    }
    qv_TextLines first = lines.takeLines(cut);
    FaceLines later;
    later.polygons.reserve(std::min(count, lines.remaining() / MIN_LINE));
    bool complete = false;
    qv_runTwo([&] { complete = readFaces(first, text, count, bases, faces, report); },
              [&] { readFaces(lines, text, count, bases, later, report); });
    if (!complete) faces.append(later, std::min(count - faces.polygons.size(), later.polygons.size()));
}

// The polygons' vertex numbers as the mesh takes them. A file whose smallest number is below
// 1 is 0-based: every number is raised so that the smallest becomes 1. A block's numbers
// then count on from the vertices before it. A number past the largest stays the largest
// (it names no vertex either way).
void numberFromOne(FaceLines& faces)
{
    std::vector<std::int32_t>& numbers = faces.polygons.numbers;
    std::int32_t smallest = std::numeric_limits<std::int32_t>::max();
    for (std::int32_t n : numbers) smallest = std::min(smallest, n);
    const std::int64_t shift = smallest < 1 ? 1 - static_cast<std::int64_t>(smallest) : 0;
    if (shift == 0 && faces.bases.empty()) return;
    constexpr std::int64_t largest = std::numeric_limits<std::int32_t>::max();
    std::size_t begin = 0;
    for (std::size_t p = 0; p < faces.polygons.size(); ++p) {
        const std::int64_t add = shift + (faces.bases.empty() ? 0 : faces.bases[p]);
        const std::size_t end = faces.polygons.ends[p];
        for (std::size_t k = begin; k < end; ++k)
            numbers[k] = static_cast<std::int32_t>(std::min<std::int64_t>(numbers[k] + add, largest));
        begin = end;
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
    // With the count markers the counts come from their lines, without them from the lines
    // themselves: every vertex line and every face line.
    const bool declared = hasMarkers(text);
    LineWalk walk;
    const std::size_t facesFrom = firstFaceLine(text);
    walkLines(text, facesFrom, report, walk);
    const Counts& counts = walk.counts;
    std::size_t faceCount = std::string_view::npos;
    if (declared) {
        if (counts.vertices <= 0)
            return report.fail("the \"#$vertices\" count is not a whole number above 0", counts.vertexLine);
        if (counts.faces <= 0)
            return report.fail("the \"#$faces\" count is not a whole number above 0", counts.faceLine);
        // The vertex pass succeeds once the positions reached the declared count.
        if (walk.positions.size() < static_cast<std::size_t>(counts.vertices)) {
            return report.fail("\"#$vertices\" declares " + std::to_string(counts.vertices) + " vertices, the file has " +
                                   std::to_string(walk.positions.size()) + " \"v\" lines",
                               counts.vertexLine);
        }
        faceCount = static_cast<std::size_t>(counts.faces);
    } else if (walk.positions.empty()) {
        return report.fail("the file has no \"v\" lines (and no \"#$vertices\" and \"#$faces\" lines)");
    }
    const std::vector<BlockBase> bases = blockBases(walk.blocks, walk.skipped);
    FaceLines faces;
    readFaces(text, facesFrom, faceCount, bases, faces, report);
    if (declared && faces.polygons.size() != faceCount) {
        return report.fail("\"#$faces\" declares " + std::to_string(counts.faces) +
                               " faces, the file has fewer \"f\" lines",
                           counts.faceLine);
    }
    if (faces.polygons.size() == 0) return report.fail("the file has no face lines (\"f\" or \"t\")");
    numberFromOne(faces);
    if (!qv_buildFromPolygons(target, walk.positions, faces.polygons, nullptr, 1, report, faces.lines)) return false;
    walk.skipped.tell(report);
    return true;
}
