#include "qvtoolkit/formats/mqo/mqo_parser.h"

#include "qvtoolkit/base/large_pages.h"
#include "qvtoolkit/formats/load_report.h"

#include "qvtoolkit/formats/mqo/detail/binary_chunk.h"
#include "qvtoolkit/formats/text/detail/file_bytes.h"
#include "qvtoolkit/formats/text/detail/read_report.h"

// Sections: targets and entry points; the body (chunk stack, vertex, material and face
// lines); after the body (validation, unreferenced vertices, seams); delivery.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "qvtoolkit/formats/text/detail/numbers.h"
#include "qvtoolkit/formats/text/detail/text_lines.h"
#include "qvtoolkit/formats/text/detail/tokenizer.h"
#include "qvtoolkit/shape/image.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "qvtoolkit/shape/parser_data.h"
#include "qvtoolkit/shape/detail/polygon_triangulation.h"
#include "qvtoolkit/shape/detail/two_threads.h"
#include "qvtoolkit/shape/texture.h"

namespace {

// The header lines are read as pieces of at most this many characters. Body lines are
// read whole, so long material and face lines (large polygons with texture coordinates)
// are never cut into pieces that would read as lines of their own.
constexpr std::size_t HEADER_LINE_LIMIT = 510;
constexpr std::size_t WHOLE_LINES = std::numeric_limits<std::size_t>::max();
const char* const BAD_VERTEX_LINE = "a vertex coordinate is not a number";
const char* const BAD_MATERIAL_LINE = "a material value is not a number in parentheses";
const char* const BAD_HEADER =
    "the file does not start with \"Metasequoia Document\" and \"Format Text Ver 1.0\" (or 1.1)";
// No chunk argument is this: a token never holds a space. A read for it selects no object.
const char* const NO_OBJECT = " ";

std::atomic<std::size_t> bodyBytes{0};

// The lines a read goes through are there during the read only: it forgets them on every
// way out.
struct ForgetLines {
    const qv_TextLines*& source;
    ~ForgetLines() { source = nullptr; }
};

std::string withoutQuotes(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '"') out.push_back(c);
    }
    return out;
}

// "(" value ")" after a material keyword.
bool readParenthesised(qv_Tokenizer& tokens, float* values, int count)
{
    if (tokens.next() != "(") return false;
    for (int i = 0; i < count; ++i) {
        if (!qv_readFloat(tokens.next(), values[i])) return false;
    }
    return tokens.next() == ")";
}

// The (vertex, texture coordinate) pairs met so far while splitting seams, and the vertex
// each was given. Lookups return the earliest pair that equals the coordinate under the
// coordinate tolerance, as a scan of the vertex's pairs in order would. A vertex with few
// pairs is scanned; one with many (only a hostile file has them) is searched through a grid
// of cells wider than the tolerance, so the lookup stays cheap.
class SeenPairs {
public:
    explicit SeenPairs(std::size_t vertices) : head(vertices, -1), tail(vertices, -1), count(vertices, 0)
    {
        qv_reserveLarge(pool, vertices);  // a pair for each vertex is usual: the pool grows only at seams
    }

    bool isNew(std::size_t v) const { return head[v] < 0; }

    // The vertex given to the earliest equal pair of vertex v, or -1.
    int find(std::size_t v, const qv_UVCoord& coord) const
    {
        if (count[v] <= SCAN_LIMIT) {
            for (int i = head[v]; i >= 0; i = pool[i].next) {
                if (pool[i].coord == coord) return pool[i].vertex;
            }
            return -1;
        }
        int earliest = -1;
        const std::int64_t cx = cellOf(coord.x), cy = cellOf(coord.y);
        for (std::int64_t dx = -1; dx <= 1; ++dx) {
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                const auto cell = grid.find(Cell{v, cx + dx, cy + dy});
                if (cell == grid.end()) continue;
                for (int i : cell->second) {
                    if ((earliest < 0 || i < earliest) && pool[i].coord == coord) earliest = i;
                }
            }
        }
        return earliest < 0 ? -1 : pool[earliest].vertex;
    }

    void add(std::size_t v, const qv_UVCoord& coord, int assigned)
    {
        pool.push_back(Seen{coord, assigned, -1});
        const int added = static_cast<int>(pool.size()) - 1;
        if (head[v] < 0) {
            head[v] = added;
        } else {
            pool[tail[v]].next = added;
        }
        tail[v] = added;
        if (++count[v] == SCAN_LIMIT + 1) {
            for (int i = head[v]; i >= 0; i = pool[i].next) index(v, i);
        } else if (count[v] > SCAN_LIMIT + 1) {
            index(v, added);
        }
    }

private:
    static constexpr int SCAN_LIMIT = 8;

    struct Seen {
        qv_UVCoord coord;
        int vertex;  // 1-based vertex number given to this pair
        int next;    // next pair of the same vertex, -1 at the end
    };
    struct Cell {
        std::size_t vertex;
        std::int64_t x, y;
        bool operator==(const Cell& other) const
        {
            return vertex == other.vertex && x == other.x && y == other.y;
        }
    };
    struct CellHash {
        std::size_t operator()(const Cell& c) const
        {
            std::uint64_t h = c.vertex * 0x9E3779B97F4A7C15ull;
            h ^= static_cast<std::uint64_t>(c.x) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
            h ^= static_cast<std::uint64_t>(c.y) + 0x85EBCA77C2B2AE63ull + (h << 6) + (h >> 2);
            return static_cast<std::size_t>(h);
        }
    };

    // Cells are 2e-6 wide, so coordinates closer than the tolerance (about 1e-6 apart) lie in
    // the same or a neighbouring cell. From 2^20 on, floats are 0.125 apart and only equal
    // values match: each value is a cell of its own, numbered apart from the fine cells.
    static std::int64_t cellOf(float value)
    {
        if (std::fabs(value) < 1048576.0f) {
            return static_cast<std::int64_t>(std::floor(static_cast<double>(value) * 5e5));
        }
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return (std::int64_t(1) << 40) + bits;
    }

    void index(std::size_t v, int i) { grid[Cell{v, cellOf(pool[i].coord.x), cellOf(pool[i].coord.y)}].push_back(i); }

    std::vector<int> head, tail;
    std::vector<int> count;
    std::vector<Seen> pool;
    std::unordered_map<Cell, std::vector<int>, CellHash> grid;
};

}  // namespace

// ---- targets and entry points ----

void qv_MQOParser::setMeshTarget(qv_ParserData* mesh)
{
    meshTarget = mesh;
    triangleTarget = nullptr;
    texturedTarget = nullptr;
}

void qv_MQOParser::setTriangleListTarget(qv_MeshTexture* shape)
{
    meshTarget = nullptr;
    triangleTarget = shape;
    texturedTarget = nullptr;
}

void qv_MQOParser::setTexturedMeshTarget(qv_IFSTexture* shape)
{
    triangleTarget = nullptr;
    texturedTarget = shape;
    meshTarget = shape ? shape->getMesh() : nullptr;
}

bool qv_MQOParser::checkHeader(std::string_view fileBytes)
{
    // The first two lines joined, the second possibly unterminated.
    qv_TextLines lines = qv_TextLines::fileLinesToEnd(fileBytes, HEADER_LINE_LIMIT);
    std::string joined;
    std::string_view line;
    for (int i = 0; i < 2 && lines.next(line); ++i) joined.append(line);
    static const char* const expected[] = {"Metasequoia", "Document", "Format", "Text", "Ver"};
    qv_Tokenizer tokens(joined);
    for (const char* word : expected) {
        if (tokens.next() != word) return false;
    }
    // Version 1.1 adds chunks and attributes that are skipped as all unknown ones are.
    const std::string_view version = tokens.next();
    return version == "1.0" || version == "1.1";
}

bool qv_MQOParser::readFile(const std::string& fileName, const std::string& objectName,
                            int materialFilter, int buildArgument)
{
    if (!hasTarget()) return false;
    qv_FileBytes bytes;
    if (!bytes.load(fileName)) return fail("cannot open the file");
    return readFileData(bytes.view(), objectName, materialFilter, buildArgument);
}

bool qv_MQOParser::readFileData(std::string_view fileBytes, const std::string& objectName,
                                int materialFilter, int buildArgument)
{
    if (!hasTarget()) return false;
    if (!checkHeader(fileBytes)) return fail(BAD_HEADER, 1);
    qv_TextLines lines = qv_TextLines::fileLinesToEnd(fileBytes, WHOLE_LINES);
    return read(lines, objectName, materialFilter, buildArgument);
}

bool qv_MQOParser::readBuffer(const char* buffer, const std::string& objectName,
                              int materialFilter, int buildArgument)
{
    if (buffer == nullptr) return false;
    return readBuffer(std::string_view(buffer), objectName, materialFilter, buildArgument);
}

bool qv_MQOParser::readBuffer(std::string_view text, const std::string& objectName,
                              int materialFilter, int buildArgument)
{
    if (!hasTarget()) return false;
    qv_TextLines lines = qv_TextLines::bufferLines(text);
    return read(lines, objectName, materialFilter, buildArgument);
}

void qv_MQOParser::reset()
{
    chunks.clear();
    chunks.push_back(Role::OTHER);
    objectOpen = vertexOpen = faceOpen = materialOpen = false;
    declaredVertexCount = -1;
    declaredFaceCount = -1;
    parallelBytes = qv_splitLimits().textBytes;
    badCornerLine = 0;
    parsedPositions.clear();
    finalPositions.clear();
    seamCopies.clear();
    faces = FaceLists();
    materials.clear();
    vertexCopies.clear();
}

bool qv_MQOParser::fail(const char* reason)
{
    return fail(reason, lineSource ? lineSource->lineNumber() : 0);
}

bool qv_MQOParser::fail(const std::string& reason, std::size_t line)
{
    if (indexing) indexing->failed(reason, line, indexedLine);
    if (!loadReport) return false;
    loadReport->format = "Metasequoia";
    loadReport->fail(reason, static_cast<int>(line));
    return false;
}

bool qv_MQOParser::read(qv_TextLines& lines, const std::string& objectName, int materialFilter,
                        int buildArgument)
{
    const ForgetLines forget{lineSource};
    lineSource = &lines;
    if (loadReport) loadReport->format = "Metasequoia";
    try {
        reset();
        if (!readBody(lines, objectName, materialFilter)) return false;
        return finish(buildArgument);
    } catch (const std::exception&) {  // out of memory: the model cannot be held
        return fail("out of memory");
    }
}

bool qv_MQOParser::finish(int buildArgument)
{
    lineSource = nullptr;  // what follows concerns the whole object
    if (!triangulatePolygons()) return false;
    if (!validate()) return fail("a face names a vertex the object does not have", badCornerLine);
    removeUnreferencedVertices();
    if (seamSplitting) splitSeams();
    return deliver(buildArgument);
}

std::size_t qv_MQOParser::bodyBytesRead()
{
    return bodyBytes.load(std::memory_order_relaxed);
}

// ---- the body ----

bool qv_MQOParser::readBody(qv_TextLines& lines, const std::string& objectName,
                            int materialFilter, std::size_t stopDepth)
{
    struct Count {
        const qv_TextLines& lines;
        const std::size_t before = lines.remaining();
        ~Count() { bodyBytes.fetch_add(before - lines.remaining(), std::memory_order_relaxed); }
    } count{lines};
    // In a large input, runs of vertex or face lines are read on their own (in two parts at
    // once when long); the lines around them, and all lines of a small input, one by one.
    const bool inRuns = lines.remaining() >= parallelBytes;
    std::string_view line;
    for (;;) {
        if (inRuns && inDataRun() && !readDataRun(lines, materialFilter)) return false;
        if (!lines.next(line)) break;
        if (indexing) indexedLine = line.data();
        // Inside a binary vertex chunk the bytes after a "Vector" line are no text.
        const Role innermost = chunks.back();
        if (innermost == Role::BINARY_VERTEX || innermost == Role::BINARY_OTHER) {
            std::string_view data;
            const qv_MQOBinary binary = qv_takeMQOBinary(lines, line, data);
            if (binary == qv_MQOBinary::BROKEN) return fail("a binary chunk's \"Vector\" line or its bytes are broken");
            if (binary == qv_MQOBinary::TAKEN) {
                if (innermost == Role::BINARY_VERTEX && !readBinaryVertices(data))
                    return fail("binary vertices: not whole triples of finite 32-bit numbers");
                continue;
            }
        }
        const std::size_t open = line.find('{');
        if (open != std::string_view::npos) {
            bool dataLine = false;
            if (!openChunk(line, open, objectName, lines.remaining(), dataLine)) return false;
            if (!dataLine) continue;
        } else if (line.find('}') != std::string_view::npos) {
            // A "}" with only the root open is ignored: the root is never closed.
            if (chunks.size() > 1 && !closeChunk()) return false;
            if (chunks.size() == stopDepth) return true;
            continue;
        }
        if (vertexOpen && !readVertexLine(line, parsedPositions)) return fail(BAD_VERTEX_LINE);
        if (faceOpen) {
            bool badCorner = false;
            const char* failure = readFaceLine(line, materialFilter, cornerCheck(), faces, lineBuffers, badCorner);
            if (failure) return fail(failure);
            if (badCorner) badCornerLine = lines.lineNumber();
        }
        if (materialOpen) {
            if (indexing) {
                // Other reads may not take this line as a material line: it is noted, and
                // the index goes on.
                if (readMaterialLine(line)) {
                    indexing->materialOffsets.push_back(indexing->offsetOf(line.data()));
                } else {
                    indexing->failures.push_back({indexing->offsetOf(line.data()), lines.lineNumber(), BAD_MATERIAL_LINE});
                }
            } else if (!readMaterialLine(line)) {
                return fail(BAD_MATERIAL_LINE);
            }
        }
    }
    // The end of the input closes every chunk still open.
    while (chunks.size() > 1) {
        if (!closeChunk()) return false;
    }
    return true;
}

bool qv_MQOParser::openChunk(std::string_view line, std::size_t brace,
                             const std::string& objectName, std::size_t remaining,
                             bool& dataLine)
{
    if (chunks.size() >= MAX_CHUNK_DEPTH) return fail("chunks nested too deep");
    qv_Tokenizer tokens(qv_trim(line.substr(0, brace)));
    const std::string_view name = tokens.next();
    const std::string argument = withoutQuotes(tokens.next());

    if (indexing && name == "Object") indexing->opened(argument, *this);
    Role role = Role::OTHER;
    if (name == "Object" && argument == objectName) {
        role = Role::OBJECT;
        objectOpen = true;
    } else if (name == "Material") {
        role = Role::MATERIAL;
        materialOpen = true;
    } else if (name == "BVertex" && !objectOpen) {
        role = Role::BINARY_OTHER;  // stepped over, whatever it holds
    } else if (objectOpen && (name == "vertex" || name == "BVertex")) {
        const int count = qv_lenientInteger(argument);
        if (count < 0) return fail("a negative vertex count");
        role = name == "vertex" ? Role::VERTEX : Role::BINARY_VERTEX;
        vertexOpen = role == Role::VERTEX;
        declaredVertexCount = count;
        // A hint only, never more than the rest of the input could hold (two bytes a line).
        qv_reserveLarge(parsedPositions, parsedPositions.size() +
                                std::min<std::size_t>(static_cast<std::size_t>(count), remaining / 2));
    } else if (objectOpen && name == "face") {
        const int count = qv_lenientInteger(argument);
        if (count < 0) return fail("a negative face count");
        role = Role::FACE;
        faceOpen = true;
        declaredFaceCount = count;
        // Up to two triangles a face; the shortest face line, "3 V(0,1,2)", has 11 bytes.
        faces.reserve(std::min<std::size_t>(2 * static_cast<std::size_t>(count), remaining / 6));
    }
    chunks.push_back(role);
    if (indexing && name != "Object") indexing->openedName.push_back(-1);
    dataLine = role == Role::OTHER;
    return true;
}

bool qv_MQOParser::closeChunk()
{
    const Role role = chunks.back();
    chunks.pop_back();
    if (indexing) indexing->closed();
    switch (role) {
    case Role::OBJECT:
        objectOpen = false;
        break;
    case Role::VERTEX:
    case Role::BINARY_VERTEX:
        vertexOpen = false;
        // Every vertex read so far must match the declared count.
        if (parsedPositions.size() == static_cast<std::size_t>(declaredVertexCount)) return true;
        return fail("the vertex chunk declares " + std::to_string(declaredVertexCount) + " vertices and holds " +
                        std::to_string(parsedPositions.size()),
                    lineSource ? lineSource->lineNumber() : 0);
    case Role::FACE:
        faceOpen = false;
        break;
    case Role::MATERIAL:
        materialOpen = false;
        break;
    case Role::OTHER:
    case Role::BINARY_OTHER:
        break;
    }
    return true;
}

// ---- runs of data lines ----

namespace {

// Where the first brace of the text is (its size when there is none). The text is searched
// in windows that grow, so the cost follows the distance to the brace, not the text's size.
std::size_t firstBrace(std::string_view text)
{
    constexpr std::size_t LARGEST_WINDOW = std::size_t(1) << 20;
    std::size_t window = 256;
    for (std::size_t from = 0; from < text.size(); from += window, window = std::min(2 * window, LARGEST_WINDOW)) {
        const std::string_view part = text.substr(from, window);
        const std::size_t brace = std::min(part.find('{'), part.find('}'));
        if (brace != std::string_view::npos) return from + brace;
    }
    return text.size();
}

}  // namespace

// Inside a vertex or a face chunk (not both, and no material chunk, as a nesting of them
// could have it) every line without a brace is a line of that chunk's data.
bool qv_MQOParser::inDataRun() const
{
    const Role innermost = chunks.back();
    return vertexOpen != faceOpen && !materialOpen && innermost != Role::BINARY_VERTEX &&
           innermost != Role::BINARY_OTHER;
}

// Reads the lines up to the next line with a brace: a long run in two parts on two threads,
// each part into lists of its own, which are then joined in order. As each line either
// adds to the lists or makes the read fail, and a failure in the first part comes before
// any in the second, both ways give the same lists, the same failure and the same lines
// for a report.
bool qv_MQOParser::readDataRun(qv_TextLines& lines, int materialFilter)
{
    const std::string_view rest = lines.unread();
    const std::size_t brace = firstBrace(rest);
    const std::size_t length = brace == rest.size() ? rest.size() : lines.lineStartBefore(brace);
    if (length == 0) return true;  // the next line has a brace
    const long long check = cornerCheck();
    qv_TextLines run = lines.takeLines(length);
    RunOutcome outcome;
    if (length < parallelBytes || length < 2) {
        outcome = readRunLines(run, materialFilter, check, parsedPositions, faces, lineBuffers);
        lines.deliveredAsIn(run);
    } else {
        qv_TextLines first = run.takeLines(run.lineStartFrom(length / 2));
        const std::size_t secondBytes = run.remaining();
        std::vector<qv_Vector> secondPositions;
        FaceLists secondFaces;
        LineBuffers secondBuffers;
        // Hints only: what is left of the declared counts, never more than the part could
        // hold (see openChunk).
        if (vertexOpen) {
            const std::size_t declared = static_cast<std::size_t>(declaredVertexCount);
            if (declared > parsedPositions.size()) {
                qv_reserveLarge(secondPositions, std::min(declared - parsedPositions.size(), secondBytes / 2));
            }
        } else {
            secondFaces.reserve(
                std::min<std::size_t>(2 * static_cast<std::size_t>(declaredFaceCount), secondBytes / 6));
        }
        RunOutcome second;
        qv_runTwo([&] { outcome = readRunLines(first, materialFilter, check, parsedPositions, faces, lineBuffers); },
                  [&] { second = readRunLines(run, materialFilter, check, secondPositions, secondFaces, secondBuffers); });
        if (!outcome.failure) {
            parsedPositions.insert(parsedPositions.end(), secondPositions.begin(), secondPositions.end());
            faces.append(secondFaces);
            if (outcome.badCornerLine == 0) outcome.badCornerLine = second.badCornerLine;
            outcome.failure = second.failure;
            outcome.failureLine = second.failureLine;
        }
        lines.deliveredAsIn(first);
        lines.deliveredAsIn(run);
    }
    if (outcome.failure) return fail(outcome.failure, outcome.failureLine);
    if (badCornerLine == 0) badCornerLine = outcome.badCornerLine;
    return true;
}

qv_MQOParser::RunOutcome qv_MQOParser::readRunLines(qv_TextLines& run, int materialFilter, long long check,
                                                    std::vector<qv_Vector>& positions, FaceLists& faceLists,
                                                    LineBuffers& buffers) const
{
    RunOutcome outcome;
    std::string_view line;
    while (run.next(line)) {
        if (vertexOpen) {
            if (!readVertexLine(line, positions)) outcome.failure = BAD_VERTEX_LINE;
        } else {
            bool badCorner = false;
            outcome.failure = readFaceLine(line, materialFilter, check, faceLists, buffers, badCorner);
            if (badCorner) {
                outcome.badCornerLine = run.lineNumber();
                check = -1;  // the first one is reported
            }
        }
        if (outcome.failure) {
            outcome.failureLine = run.lineNumber();
            return outcome;
        }
    }
    return outcome;
}

// The vertex count face lines are checked against for a report, -1 for no check: there is
// no report, or a face line naming a missing vertex has already been found.
long long qv_MQOParser::cornerCheck() const
{
    return loadReport && badCornerLine == 0 ? vertexLimit() : -1;
}

void qv_MQOParser::FaceLists::reserve(std::size_t triangles)
{
    qv_reserveLarge(corners, corners.size() + 3 * triangles);
    qv_reserveLarge(cornerCoords, cornerCoords.size() + 3 * triangles);
    qv_reserveLarge(hasCoords, hasCoords.size() + triangles);
    qv_reserveLarge(materialIds, materialIds.size() + triangles);
}

void qv_MQOParser::FaceLists::append(const FaceLists& later)
{
    for (const Polygon& polygon : later.polygons) {
        polygons.push_back(Polygon{polygon.firstTriangle + triangleCount(),
                                   polygon.firstCorner + polygonCorners.size(), polygon.cornerCount});
    }
    corners.insert(corners.end(), later.corners.begin(), later.corners.end());
    cornerCoords.insert(cornerCoords.end(), later.cornerCoords.begin(), later.cornerCoords.end());
    hasCoords.insert(hasCoords.end(), later.hasCoords.begin(), later.hasCoords.end());
    materialIds.insert(materialIds.end(), later.materialIds.begin(), later.materialIds.end());
    polygonCorners.insert(polygonCorners.end(), later.polygonCorners.begin(), later.polygonCorners.end());
    polygonCoords.insert(polygonCoords.end(), later.polygonCoords.begin(), later.polygonCoords.end());
}

// ---- data lines ----

bool qv_MQOParser::readVertexLine(std::string_view line, std::vector<qv_Vector>& positions)
{
    qv_Tokenizer tokens(line);
    double xyz[3];
    for (double& value : xyz) {
        if (!qv_readReal(tokens.next(), value)) return false;
    }
    positions.emplace_back(xyz[0], xyz[1], xyz[2]);
    return true;
}

// Little-endian 32-bit floats, x y z per vertex.
bool qv_MQOParser::readBinaryVertices(std::string_view data)
{
    constexpr std::size_t VERTEX_BYTES = 12;
    if (data.size() % VERTEX_BYTES != 0) return false;
    qv_reserveLarge(parsedPositions, parsedPositions.size() + data.size() / VERTEX_BYTES);
    for (std::size_t at = 0; at < data.size(); at += VERTEX_BYTES) {
        double xyz[3];
        for (int k = 0; k < 3; ++k) {
            std::uint32_t bits = 0;
            for (int b = 3; b >= 0; --b) bits = (bits << 8) | static_cast<unsigned char>(data[at + 4 * k + b]);
            float value = 0;
            std::memcpy(&value, &bits, sizeof value);
            if (!std::isfinite(value)) return false;
            xyz[k] = value;
        }
        parsedPositions.emplace_back(xyz[0], xyz[1], xyz[2]);
    }
    return true;
}

bool qv_MQOParser::readMaterialLine(std::string_view line)
{
    qv_Tokenizer tokens(line, qv_TokenSet::brackets());
    tokens.next();  // the material name
    float color[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    float diffuse = 0.0f, ambient = 0.0f, emission = 0.0f, specular = 0.0f, power = 0.0f;
    for (std::string_view token = tokens.next(); !token.empty(); token = tokens.next()) {
        bool ok = true;
        if (token == "col") {
            ok = readParenthesised(tokens, color, 4);
        } else if (token == "dif") {
            ok = readParenthesised(tokens, &diffuse, 1);
        } else if (token == "amb") {
            ok = readParenthesised(tokens, &ambient, 1);
        } else if (token == "emi") {
            ok = readParenthesised(tokens, &emission, 1);
        } else if (token == "spc") {
            ok = readParenthesised(tokens, &specular, 1);
        } else if (token == "power") {
            ok = readParenthesised(tokens, &power, 1);
        }
        if (!ok) return false;
    }
    qv_Material material;
    material.setAlpha(color[3]);
    material.setAmbient(ambient * color[0], ambient * color[1], ambient * color[2]);
    material.setDiffuse(diffuse * color[0], diffuse * color[1], diffuse * color[2]);
    material.setEmission(emission * color[0], emission * color[1], emission * color[2]);
    material.setSpecular(specular * color[0], specular * color[1], specular * color[2]);
    material.setShininess(power);
    materials.push_back(material);
    return true;
}

// Reads a face line into the lists; the reason it is refused, or null. With a corner check
// (not -1), `badCorner` tells whether the face names a vertex beyond that count.
const char* qv_MQOParser::readFaceLine(std::string_view line, int materialFilter, long long cornerCheck,
                                       FaceLists& faceLists, LineBuffers& buffers, bool& badCorner)
{
    qv_Tokenizer tokens(line, qv_TokenSet::brackets());
    int n = 0;
    if (!qv_readInteger(tokens.next(), n) || n < 2 || n > MAX_FACE_CORNERS)
        return "a face line starts with its corner count, 2 to 1024";
    const std::size_t count = static_cast<std::size_t>(n);

    std::vector<std::uint32_t>& faceVertices = buffers.vertices;
    std::vector<float>& faceValues = buffers.values;
    faceVertices.assign(count, 0);
    faceValues.assign(2 * count, 0.0f);
    bool haveVertices = false, haveCoords = false;
    int materialId = -1;
    for (std::string_view token = tokens.next(); !token.empty(); token = tokens.next()) {
        if (token == "V") {
            if (haveVertices) return "a face line with a second V(...)";
            if (tokens.next() != "(") return "V(...) of a face: no \"(\"";
            for (std::uint32_t& vertex : faceVertices) {
                int value = 0;
                if (!qv_readInteger(tokens.next(), value)) return "V(...) of a face: fewer whole numbers than corners";
                // Stored 1-based; the largest value stays out of range instead of wrapping.
                vertex = static_cast<std::uint32_t>(value == std::numeric_limits<int>::max() ? value : value + 1);
            }
            if (tokens.next() != ")") return "V(...) of a face: more numbers than corners";
            haveVertices = true;
        } else if (token == "M") {
            if (tokens.next() != "(" || !qv_readInteger(tokens.next(), materialId) || tokens.next() != ")")
                return "M(...) of a face needs one whole number";
        } else if (token == "UV") {
            if (tokens.next() != "(") return "UV(...) of a face: no \"(\"";
            for (float& value : faceValues) {
                if (!qv_readFloat(tokens.next(), value)) return "UV(...) of a face needs two numbers a corner";
            }
            if (tokens.next() != ")") return "UV(...) of a face: more numbers than two a corner";
            haveCoords = true;
        }
    }
    if (!haveVertices) return "a face line without V(...)";
    if (n == 2) return nullptr;  // a line (an edge kept as a guide) has no surface
    if (materialFilter >= 0 && materialFilter != materialId) return nullptr;
    if (cornerCheck >= 0) {
        for (std::uint32_t vertex : faceVertices) {
            if (vertex < 1 || vertex > cornerCheck) badCorner = true;
        }
    }

    // Reverse the winding: the corners in the order c2, c1, c0, c(n-1), ..., c3. For a
    // triangle and a quadrilateral that is the exchange of the first and third corners.
    std::swap(faceVertices[0], faceVertices[2]);
    std::reverse(faceVertices.begin() + 3, faceVertices.end());
    std::vector<qv_UVCoord>& faceCoords = buffers.coords;
    faceCoords.clear();
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t from = k < 3 ? 2 - k : count + 2 - k;
        faceCoords.emplace_back(faceValues[2 * from], 1.0 - static_cast<double>(faceValues[2 * from + 1]));
    }

    if (n == 3) {
        addTriangle(0, 1, 2, haveCoords, materialId, buffers, faceLists);
    } else if (n == 4) {
        addTriangle(0, 1, 2, haveCoords, materialId, buffers, faceLists);
        addTriangle(0, 2, 3, haveCoords, materialId, buffers, faceLists);
    } else {
        // Cut once every position is known: the triangles keep their place in the lists.
        faceLists.polygons.push_back(Polygon{faceLists.triangleCount(), faceLists.polygonCorners.size(), count});
        faceLists.polygonCorners.insert(faceLists.polygonCorners.end(), faceVertices.begin(), faceVertices.end());
        faceLists.polygonCoords.insert(faceLists.polygonCoords.end(), faceCoords.begin(), faceCoords.end());
        for (std::size_t t = 0; t + 2 < count; ++t) addTriangle(0, 0, 0, haveCoords, materialId, buffers, faceLists);
    }
    return nullptr;
}

// Appends the triangle of corners a, b, c of the face line being read.
void qv_MQOParser::addTriangle(int a, int b, int c, bool withCoords, int materialId, const LineBuffers& buffers,
                               FaceLists& faceLists)
{
    for (int k : {a, b, c}) {
        faceLists.corners.push_back(buffers.vertices[static_cast<std::size_t>(k)]);
        faceLists.cornerCoords.push_back(withCoords ? buffers.coords[static_cast<std::size_t>(k)] : qv_UVCoord(0.0, 0.0));
    }
    faceLists.hasCoords.push_back(withCoords ? 1 : 0);
    faceLists.materialIds.push_back(materialId);
}

// ---- after the body ----

long long qv_MQOParser::vertexLimit() const
{
    // After a successful body the declared count equals the vertices read; the smaller of
    // the two still bounds the corner numbers, so no corner can leave the list.
    long long limit = declaredVertexCount;
    if (limit > static_cast<long long>(parsedPositions.size())) {
        limit = static_cast<long long>(parsedPositions.size());
    }
    return limit;
}

bool qv_MQOParser::triangulatePolygons()
{
    const long long limit = vertexLimit();
    std::vector<qv_Vector> outline;
    std::vector<int> cut;
    for (const Polygon& polygon : faces.polygons) {
        const std::uint32_t* vertex = faces.polygonCorners.data() + polygon.firstCorner;
        const qv_UVCoord* coord = faces.polygonCoords.data() + polygon.firstCorner;
        outline.clear();
        for (std::size_t k = 0; k < polygon.cornerCount; ++k) {
            if (vertex[k] < 1 || vertex[k] > limit) return fail("a face names a vertex the object does not have", badCornerLine);
            outline.push_back(parsedPositions[vertex[k] - 1]);
        }
        cut.clear();
        qv_triangulatePolygon(outline, cut);
        if (cut.size() != 3 * (polygon.cornerCount - 2)) return fail("a polygon cannot be cut into triangles", 0);
        for (std::size_t i = 0; i < cut.size(); ++i) {
            const std::size_t slot = 3 * polygon.firstTriangle + i;
            faces.corners[slot] = vertex[cut[i]];
            if (faces.hasCoords[slot / 3]) faces.cornerCoords[slot] = coord[cut[i]];
        }
    }
    return true;
}

bool qv_MQOParser::validate() const
{
    const long long limit = vertexLimit();
    for (std::uint32_t corner : faces.corners) {
        if (corner < 1 || corner > limit) return false;
    }
    return true;
}

void qv_MQOParser::removeUnreferencedVertices()
{
    std::vector<int> renumbered(parsedPositions.size(), 0);
    for (std::uint32_t corner : faces.corners) renumbered[corner - 1] = 1;
    int next = 0;
    for (int& used : renumbered) {
        if (used) used = ++next;
    }
    if (static_cast<std::size_t>(next) == parsedPositions.size()) {
        finalPositions = std::move(parsedPositions);  // every vertex used: numbers stay
    } else {
        finalPositions.clear();
        qv_reserveLarge(finalPositions, static_cast<std::size_t>(next));
        for (std::size_t i = 0; i < renumbered.size(); ++i) {
            if (renumbered[i]) finalPositions.push_back(parsedPositions[i]);
        }
        for (std::uint32_t& corner : faces.corners) corner = static_cast<std::uint32_t>(renumbered[corner - 1]);
    }
    parsedPositions = std::vector<qv_Vector>();
    if (texturedTarget) vertexCopies.assign(finalPositions.size(), std::vector<int>());
}

// Copies of vertices are numbered after the vertices, in the order they are made; their
// positions are added where a target needs them (appendSeamCopies).
void qv_MQOParser::splitSeams()
{
    SeenPairs seen(finalPositions.size());
    const std::size_t triangles = faces.triangleCount();
    for (std::size_t t = 0; t < triangles; ++t) {
        if (!faces.hasCoords[t]) continue;
        for (std::size_t k = 0; k < 3; ++k) {
            std::uint32_t& corner = faces.corners[3 * t + k];
            const qv_UVCoord& coord = faces.cornerCoords[3 * t + k];
            const std::size_t v = corner - 1;
            int assigned = seen.find(v, coord);
            if (assigned < 0) {
                if (seen.isNew(v)) {
                    assigned = static_cast<int>(corner);  // the first pair keeps the vertex
                } else {
                    seamCopies.push_back(static_cast<std::uint32_t>(v));
                    assigned = static_cast<int>(finalPositions.size() + seamCopies.size());
                    if (texturedTarget) vertexCopies[v].push_back(assigned - 1);
                }
                seen.add(v, coord, assigned);
            }
            corner = static_cast<std::uint32_t>(assigned);
        }
    }
}

void qv_MQOParser::appendSeamCopies()
{
    qv_reserveLarge(finalPositions, finalPositions.size() + seamCopies.size());
    for (std::uint32_t v : seamCopies) finalPositions.push_back(finalPositions[v]);
    seamCopies.clear();
}

// ---- delivery ----

bool qv_MQOParser::deliver(int buildArgument)
{
    const int triangles = static_cast<int>(faces.triangleCount());
    if (triangleTarget) triangleTarget->setTriNum(triangles);

    if (meshTarget) {
        meshTarget->clearMaterials();
        for (const qv_Material& material : materials) meshTarget->appendMaterial(material);
        meshTarget->prepareBuild();
        // A plain indexed face set takes the arrays as they are: the mesh the lists would
        // give, without a list per triangle. A class derived from it may build its own way,
        // so it gets the lists.
        if (typeid(*meshTarget) == typeid(qv_IndexFaceSet)) {
            if (!deliverMeshArrays()) return fail("the mesh refuses the faces read", 0);
        } else {
            appendSeamCopies();
            qv_ParserData::PolygonList polygons(static_cast<std::size_t>(triangles));
            for (int t = 0; t < triangles; ++t) {
                polygons[t].assign(faces.corners.begin() + 3 * t, faces.corners.begin() + 3 * t + 3);
            }
            if (!meshTarget->buildMesh(finalPositions, polygons, &faces.materialIds, buildArgument)) {
                return fail("the mesh refuses the faces read", 0);
            }
            qv_ReadReport(loadReport, "Metasequoia").noteSkippedPolygons(*meshTarget);
        }
        meshTarget->setMaterialMode(perFaceMaterials && !materials.empty() ? 2 : 1);
    }

    if (triangleTarget) {
        appendSeamCopies();
        for (int t = 0; t < triangles; ++t) {
            const std::uint32_t* corner = &faces.corners[3 * static_cast<std::size_t>(t)];
            const qv_Vector positions[3] = {finalPositions[corner[0] - 1], finalPositions[corner[1] - 1],
                                            finalPositions[corner[2] - 1]};
            const qv_UVCoord* coords = &faces.cornerCoords[3 * static_cast<std::size_t>(t)];
            triangleTarget->setTriPos(t, positions);
            triangleTarget->setTriTextureCoord(t, coords);
        }
    }

    // An object with no faces leaves the mesh as it was, so the texture data stays with it.
    if (texturedTarget && triangles > 0) {
        texturedTarget->getVertexCopies() = std::move(vertexCopies);
        std::vector<qv_UVCoord>& stored = texturedTarget->getTextureCoordArray();
        stored.assign(finalPositions.size() + seamCopies.size(), qv_UVCoord(0.0, 0.0));
        for (int t = 0; t < triangles; ++t) {
            if (!faces.hasCoords[t]) continue;
            for (int k = 0; k < 3; ++k) texturedTarget->setTextureCoord(t, k, faces.cornerCoords[3 * t + k]);
        }
    }
    return true;
}

// The mesh's own arrays, made once: float positions (seam copies after the vertices),
// 0-based corners and the material ids, all handed over without a copy.
bool qv_MQOParser::deliverMeshArrays()
{
    auto* mesh = static_cast<qv_IndexFaceSet*>(meshTarget);
    std::vector<qv_FloatVector> positions;
    qv_reserveLarge(positions, finalPositions.size() + seamCopies.size());
    for (const qv_Vector& position : finalPositions) positions.emplace_back(position);
    for (std::uint32_t v : seamCopies) positions.emplace_back(finalPositions[v]);
    for (std::uint32_t& corner : faces.corners) --corner;
    return mesh->takeMeshArrays(std::move(positions), 3, std::move(faces.corners), std::move(faces.materialIds));
}

// ---- reads through an index ----

qv_MQOFileIndex::qv_MQOFileIndex(std::string_view fileBytes) : bytes(fileBytes)
{
    headerOk = qv_MQOParser::checkHeader(fileBytes);
    if (!headerOk) return;
    qv_MQOParser reader;
    reader.indexing = this;
    qv_TextLines lines = qv_TextLines::fileLinesToEnd(fileBytes, WHOLE_LINES);
    reader.lineSource = &lines;
    try {
        reader.reset();
        openedName.assign(1, -1);  // the root
        // A failure that ends the read is recorded as it happens (see fail).
        reader.readBody(lines, NO_OBJECT, -1);
        materials = std::move(reader.materials);
    } catch (const std::exception&) {  // out of memory: so is every read
        failures.assign(1, Failure{0, 0, "out of memory"});
        materials.clear();
        materialOffsets.clear();
    }
    openedName = std::vector<long>();
    nameOpen = std::vector<bool>();
}

void qv_MQOFileIndex::opened(const std::string& argument, const qv_MQOParser& reader)
{
    const auto found = nameIds.emplace(argument, starts.size());
    const std::size_t id = found.first->second;
    if (found.second) {
        starts.emplace_back();
        nameOpen.push_back(false);
    }
    if (nameOpen[id]) {  // inside another chunk of the name: a read of it goes through both
        openedName.push_back(-1);
        return;
    }
    nameOpen[id] = true;
    openedName.push_back(static_cast<long>(id));
    const std::size_t line = reader.lineSource->lineNumber();
    starts[id].push_back(ObjectStart{offsetOf(reader.indexedLine), line, reader.chunks.size(), reader.chunks.back(),
                                     reader.materialOpen});
}

void qv_MQOFileIndex::closed()
{
    const long id = openedName.back();
    openedName.pop_back();
    if (id >= 0) nameOpen[static_cast<std::size_t>(id)] = false;
}

void qv_MQOFileIndex::failed(const std::string& reason, std::size_t line, const char* at)
{
    failures.push_back(Failure{at ? offsetOf(at) : 0, line, reason});
}

bool qv_MQOParser::readIndexed(const qv_MQOFileIndex& file, const std::string& objectName, int materialFilter,
                               int buildArgument)
{
    if (!hasTarget()) return false;
    if (!file.headerOk) return fail(BAD_HEADER, 1);
    const ForgetLines forget{lineSource};
    if (loadReport) loadReport->format = "Metasequoia";
    try {
        reset();
        // Outside the object's chunks the read is the index's; inside them it goes as a read
        // of the whole file would, from the state the index noted where each starts.
        std::size_t done = 0;
        const auto found = file.nameIds.find(objectName);
        if (found != file.nameIds.end()) {
            for (const qv_MQOFileIndex::ObjectStart& start : file.starts[found->second]) {
                if (!takeOutside(file, done, start.offset)) return false;
                chunks.assign(start.depth, Role::OTHER);
                chunks.back() = start.innermost;
                materialOpen = start.materialOpen;
                qv_TextLines lines = qv_TextLines::fileLinesToEnd(file.bytes.substr(start.offset), WHOLE_LINES);
                lines.numberFrom(start.line);
                lineSource = &lines;
                if (!readBody(lines, objectName, materialFilter, start.depth)) return false;
                lineSource = nullptr;
                done = file.bytes.size() - lines.remaining();
            }
        }
        if (!takeOutside(file, done, file.bytes.size() + 1)) return false;
        return finish(buildArgument);
    } catch (const std::exception&) {  // out of memory: the model cannot be held
        return fail("out of memory");
    }
}

// The index's materials and first failure in the bytes [from, to).
bool qv_MQOParser::takeOutside(const qv_MQOFileIndex& file, std::size_t from, std::size_t to)
{
    const auto failure = std::lower_bound(file.failures.begin(), file.failures.end(), from,
                                          [](const qv_MQOFileIndex::Failure& f, std::size_t at) { return f.offset < at; });
    if (failure != file.failures.end() && failure->offset < to) return fail(failure->reason, failure->line);
    const auto& offsets = file.materialOffsets;
    const std::size_t first = static_cast<std::size_t>(std::lower_bound(offsets.begin(), offsets.end(), from) - offsets.begin());
    const std::size_t last = static_cast<std::size_t>(std::lower_bound(offsets.begin(), offsets.end(), to) - offsets.begin());
    materials.insert(materials.end(), file.materials.begin() + static_cast<std::ptrdiff_t>(first),
                     file.materials.begin() + static_cast<std::ptrdiff_t>(last));
    return true;
}

// ---- the object list ----

std::vector<std::string> qv_MQOParser::listObjects(std::string_view fileBytes)
{
    std::vector<std::string> names;
    try {
        std::unordered_set<std::string> seen;
        qv_TextLines lines = qv_TextLines::fileLinesToEnd(fileBytes, WHOLE_LINES);
        std::string_view line;
        while (lines.next(line)) {
            const std::size_t open = line.find('{');
            if (open == std::string_view::npos) continue;
            qv_Tokenizer tokens(qv_trim(line.substr(0, open)));
            if (tokens.next() != "Object") continue;
            std::string name = withoutQuotes(tokens.next());
            if (seen.insert(name).second) names.push_back(std::move(name));
        }
    } catch (const std::exception&) {  // out of memory: the names found so far
    }
    return names;
}
