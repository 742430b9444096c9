/*
 * Turns the records of a DXF text into numbered vertices and polygons. Walk gathers groups into
 * records, read() tracks the section and the open block, and entity() sends each record on. The
 * resulting faces and INSERTs are either stored in the open block or, outside a block, go straight
 * to the mesh lists. A stored item reaches the lists when placeBlock() replays its block under a
 * matrix. An INSERT outside a block is resolved at once, so its block has to come earlier in the
 * text. A POLYLINE spans several records, so its state waits in the mesh members until
 * endPolyline() builds the faces.
 */
#include "qvtoolkit/formats/dxf/detail/dxf_drawing.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "qvtoolkit/formats/dxf/detail/dxf_groups.h"
#include "qvtoolkit/formats/text/detail/numbers.h"
#include "qvtoolkit/formats/text/detail/text_search.h"
#include "qvtoolkit/formats/text/detail/tokenizer.h"

namespace {

constexpr double PI = 3.141592653589793;
constexpr int DEEPEST_INSERT = 16;  // blocks placed inside placed blocks, at most this deep

// POLYLINE flags (group 70).
constexpr int CLOSED_ROWS = 1;      // polygon mesh closed in the row direction
constexpr int GRID_MESH = 16;       // a polygon mesh of rows × columns vertices
constexpr int CLOSED_COLUMNS = 32;  // polygon mesh closed in the column direction
constexpr int POLYFACE_MESH = 64;
// VERTEX flags (group 70).
constexpr int FRAME_POINT = 16;  // a spline frame control point, not a mesh vertex
constexpr int MESH_VERTEX = 64;
constexpr int POLYFACE_RECORD = 128;

std::string upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
    return out;
}

std::string lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out) c = qv_lowerByte(c);
    return out;
}

double realOf(std::string_view value) { return qv_lenientReal(qv_Tokenizer(value).next()); }

// The rest carries its own leading blank: a count of 1 gives "1 LINE entity skipped", a count of
// 12 "12 LINE entities skipped".
std::string counted(long count, const std::string& one, const std::string& many, const std::string& rest)
{
    return std::to_string(count) + " " + (count == 1 ? one : many) + rest;
}

}  // namespace

// Only the record's own name is folded to upper case, so the argument must already be upper case
// or nothing matches.
bool qv_DXFDrawing::Record::is(std::string_view upperName) const
{
    if (name.size() != upperName.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i] >= 'a' && name[i] <= 'z' ? static_cast<char>(name[i] - ('a' - 'A')) : name[i];
        if (c != upperName[i]) return false;
    }
    return true;
}

// The first group of the code wins when a code repeats. face() and insert() walk the groups
// themselves, and there the last one wins.
std::string_view qv_DXFDrawing::Record::value(int code) const
{
    for (const auto& group : groups) {
        if (group.first == code) return qv_trim(group.second);
    }
    return std::string_view();
}

// The records of a text, one after the other.
class qv_DXFDrawing::Walk {
public:
    Walk(std::string_view text, bool countLines) : groups(text), countLines(countLines) {}

    // The next record; false when there is none (the text ended, or a code was no integer).
    // A record the text ends in, or that a bad code cuts, is not complete.
    bool next(Record& record)
    {
        // Before the first record this passes over any groups ahead of the first group 0. Later
        // the group 0 that ended the previous record has already been read, so the loop is
        // skipped.
        while (!atZero) {
            if (!advance()) return false;
            atZero = groups.code == 0;
        }
        record.name = qv_trim(groups.value);
        // The line has to be taken here, while the group 0 is still the group read last; the loop
        // below moves past it.
        record.line = countLines ? groups.codeLineNumber() : 0;
        record.groups.clear();
        record.complete = false;
        atZero = false;
        while (advance()) {
            if (groups.code == 0) {
                atZero = true;
                record.complete = true;
                break;
            }
            record.groups.emplace_back(groups.code, groups.value);
        }
        // A lone final 0 still shows that the groups before it were all there, so the record
        // counts as complete although no further record can follow.
        if (groups.endsAfterCode() && groups.code == 0) record.complete = true;  // the next name is cut off
        return true;
    }

    bool badCode() const { return last == qv_DXFGroups::Next::BAD_CODE; }
    std::size_t badLine() const { return groups.codeLineNumber() + 1; }

private:
    // Once the text has ended or a code was bad, nothing more is read. That keeps the final state
    // and its line in place for badCode() and badLine() after the loop in read().
    bool advance()
    {
        if (last != qv_DXFGroups::Next::GROUP) return false;
        last = groups.next();
        return last == qv_DXFGroups::Next::GROUP;
    }

    qv_DXFGroups groups;
    bool countLines;
    bool atZero = false;
    qv_DXFGroups::Next last = qv_DXFGroups::Next::GROUP;
};

// The limit is 16 corners per byte of text but at least 262144, the larger value taking over above
// 16384 bytes. It bounds nested INSERTs, whose corners can multiply at every level of a small
// text.
qv_DXFDrawing::qv_DXFDrawing(bool merge, std::size_t textBytes, bool lines, bool census)
    : lists(merge), census(census), countLines(lines),
      placedLimit(std::max<std::size_t>(std::size_t(1) << 18, 16 * textBytes))
{
}

bool qv_DXFDrawing::read(std::string_view text)
{
    Walk walk(text, countLines);
    Record record;
    std::string section;  // upper case; empty outside a section
    Block* block = nullptr;
    bool ended = false;  // by EOF
    bool cut = false;    // the text ends inside a record
    while (walk.next(record)) {
        // A cut record may lack groups that change its meaning, so it is not interpreted. A record
        // cut by a bad code stops here too, and the check after the loop turns that into a
        // failure.
        if (!record.complete && !record.is("ENDSEC") && !record.is("EOF")) {  // marks that need no groups
            cut = true;
            break;
        }
        // The marker counts in any section, also in records that are otherwise ignored.
        for (const auto& group : record.groups) {
            if (group.first == 100 && lower(qv_trim(group.second)) == "acdbentity") neededSeen = true;
        }
        const bool structure = record.is("SECTION") || record.is("ENDSEC") || record.is("EOF") ||
                               (section == "BLOCKS" && (record.is("BLOCK") || record.is("ENDBLK")));
        // An open POLYLINE is closed before the section or block changes, even without its SEQEND.
        // meshBlock may point to a block that a later BLOCK of the same name destroys, so the
        // faces must be stored first.
        if (structure && mesh != Mesh::NONE && !endPolyline()) return false;
        if (record.is("EOF")) {
            ended = true;
            break;
        }
        if (record.is("SECTION")) {
            section = upper(record.value(2));
            block = nullptr;
        } else if (record.is("ENDSEC")) {
            section.clear();
            block = nullptr;
        } else if (section == "BLOCKS") {
            if (record.is("BLOCK")) {
                std::unique_ptr<Block>& slot = blocks[lower(record.value(2))];
                slot = std::make_unique<Block>();  // a later block of the name replaces it
                block = slot.get();
                block->base = qv_Vector(realOf(record.value(10)), realOf(record.value(20)), realOf(record.value(30)));
            } else if (record.is("ENDBLK")) {
                block = nullptr;
            } else if (block != nullptr && !entity(record, block)) {
                return false;
            }
        } else if ((section.empty() || section == "ENTITIES") && !entity(record, nullptr)) {
            return false;
        }
    }
    if (walk.badCode()) return fail("a group code is not a number", walk.badLine());
    // Reaching EOF suppresses this note even when the last section was never closed; after an
    // ENDSEC the name is empty anyway.
    if (!ended) unfinishedSection = section;
    // A POLYLINE adds its faces only once a later record closes it, so one still open here has
    // added nothing. The note names it rather than the VERTEX the text may have stopped in.
    if (mesh != Mesh::NONE) {
        cutEntity = "POLYLINE";
    } else if (cut && (section.empty() || section == "ENTITIES") && !record.is("SECTION")) {
        cutEntity = upper(record.name);
    }
    return true;
}

// While a POLYLINE is open, VERTEX records belong to it. Anything else closes it, and apart from
// SEQEND that record is then handled as an entity of its own. The result is false only when a
// limit was exceeded and fail() has recorded why.
bool qv_DXFDrawing::entity(const Record& record, Block* block)
{
    if (mesh != Mesh::NONE) {
        if (record.is("VERTEX")) {
            vertex(record);
            return true;
        }
        if (!endPolyline()) return false;
        if (record.is("SEQEND")) return true;
    }
    if (record.is("3DFACE")) {
        if (census) return true;  // nothing to count
        face(record, scratch);
        return add(scratch, block);
    }
    if (record.is("POLYLINE")) {
        neededSeen = true;
        polyline(record, block);
        return true;
    }
    if (record.is("INSERT")) {
        neededSeen = true;
        return insert(record, block);
    }
    if (record.is("SEQEND")) return true;  // the end of an INSERT's attributes
    skip(upper(record.name), block);
    return true;
}

void qv_DXFDrawing::face(const Record& record, Piece& piece)
{
    bool fourthGiven = false;
    for (const auto& [code, value] : record.groups) {
        // The tens digit selects the axis and the last digit the corner: code 21 gives axis 1,
        // corner 1, the y of the second corner. Codes below 10, negative ones included, give a
        // negative axis and are passed over before they could index the array.
        const int axis = code / 10 - 1;
        const int corner = code % 10;
        if (axis < 0 || axis > 2 || corner > 3) continue;
        corners[corner][axis] = realOf(value);
        if (corner == 3) fourthGiven = true;
    }
    const qv_Vector third(corners[2][0], corners[2][1], corners[2][2]);
    const qv_Vector fourth(corners[3][0], corners[3][1], corners[3][2]);
    // The fourth corner counts only when this record gives part of it; otherwise the value kept
    // from an earlier face would turn a triangle into a quad. A fourth corner equal to the third
    // also means a triangle.
    const std::size_t count = fourthGiven && fourth != third ? 4 : 3;
    piece.corners.clear();
    piece.indices.clear();
    piece.ends.clear();
    for (std::size_t k = 0; k < count; ++k) {
        piece.corners.emplace_back(corners[k][0], corners[k][1], corners[k][2]);
        piece.indices.push_back(k);
    }
    piece.ends.push_back(count);
    piece.line = record.line;
}

void qv_DXFDrawing::polyline(const Record& record, Block* block)
{
    meshFlags = qv_lenientInteger(record.value(70));
    // The polyface flag is tested first and wins when both are set. Flags of 17 (16 + 1) make a
    // grid closed in the row direction, while 1 alone is a plain polyline, which is skipped.
    mesh = meshFlags & POLYFACE_MESH ? Mesh::POLYFACE : meshFlags & GRID_MESH ? Mesh::GRID : Mesh::SKIPPED;
    meshRows = qv_lenientInteger(record.value(71));
    meshColumns = qv_lenientInteger(record.value(72));
    meshLine = record.line;
    meshBlock = block;
    meshVertices.clear();
    meshFaces.clear();
}

void qv_DXFDrawing::vertex(const Record& record)
{
    const int flags = qv_lenientInteger(record.value(70));
    // Flag 128 without 64 marks a face record; 192 (128 + 64) is a vertex position. Four numbers
    // are stored for each face record, because endPolyline() steps through them in fours.
    if (mesh == Mesh::POLYFACE && (flags & POLYFACE_RECORD) && !(flags & MESH_VERTEX)) {
        for (int code = 71; code <= 74; ++code) meshFaces.push_back(qv_lenientInteger(record.value(code)));
        return;
    }
    // Control points would upset the rows x columns count that endPolyline() checks.
    if (mesh == Mesh::GRID && (flags & FRAME_POINT)) return;
    if (mesh == Mesh::SKIPPED) return;
    meshVertices.emplace_back(realOf(record.value(10)), realOf(record.value(20)), realOf(record.value(30)));
}

bool qv_DXFDrawing::endPolyline()
{
    const Mesh kind = mesh;
    // Cleared before anything else so that every way out leaves no POLYLINE open.
    mesh = Mesh::NONE;
    if (kind == Mesh::SKIPPED) {
        skip("POLYLINE", meshBlock);
        return true;
    }
    Piece piece;
    piece.line = meshLine;
    piece.corners.swap(meshVertices);
    const std::size_t vertices = piece.corners.size();
    if (kind == Mesh::POLYFACE) {
        // Each face record names up to four vertices (1-based; negative: an invisible edge).
        for (std::size_t f = 0; f + 4 <= meshFaces.size(); f += 4) {
            const std::size_t start = piece.indices.size();
            bool named = true;
            for (std::size_t k = f; k < f + 4; ++k) {
                // Widened before negating, since the smallest int has no positive counterpart.
                const long long number = meshFaces[k] < 0 ? -static_cast<long long>(meshFaces[k]) : meshFaces[k];
                if (number == 0) continue;
                if (number > static_cast<long long>(vertices)) named = false;
                const std::size_t index = static_cast<std::size_t>(number - 1);
                // A number repeated in a row adds no corner. An index past the vertices may be
                // pushed here, but the face is then dropped below, so it never reaches place().
                if (piece.indices.size() == start || piece.indices.back() != index) piece.indices.push_back(index);
            }
            // The outline closes by itself, so a last corner equal to the first is removed: 1, 2,
            // 3, 1 becomes the indices 0, 1, 2.
            if (piece.indices.size() - start > 1 && piece.indices[start] == piece.indices.back()) piece.indices.pop_back();
            if (!named || piece.indices.size() - start < 3) {
                // Cutting back to the start of the face keeps the indices in step with the ends,
                // which get no entry for a dropped face.
                piece.indices.resize(start);
                ++droppedFaces;
                continue;
            }
            piece.ends.push_back(piece.indices.size());
        }
    } else {
        const long long rows = meshRows, columns = meshColumns;
        // Both sizes must be at least 1 because the index function below divides by them. A
        // mismatch drops the mesh and is noted, but the read goes on.
        if (rows < 1 || columns < 1 || rows * columns != static_cast<long long>(vertices)) {
            ++droppedGrids;
            return true;
        }
        // An open direction has one strip of faces fewer than lines of vertices; a closed one has
        // as many, the last joining back to the start through the remainders in `at`. With 3 rows
        // and 4 columns closed in the column direction that makes 2 x 4 = 8 quads.
        const long long rowFaces = meshFlags & CLOSED_ROWS ? rows : rows - 1;
        const long long columnFaces = meshFlags & CLOSED_COLUMNS ? columns : columns - 1;
        const auto at = [&](long long row, long long column) {
            return static_cast<std::size_t>((row % rows) * columns + column % columns);
        };
        // A single row or column spans no surface; without this test, a closed flag would join it
        // to itself.
        for (long long m = 0; rows > 1 && columns > 1 && m < rowFaces; ++m) {
            for (long long n = 0; n < columnFaces; ++n) {
                for (std::size_t index : {at(m, n), at(m + 1, n), at(m + 1, n + 1), at(m, n + 1)})
                    piece.indices.push_back(index);
                piece.ends.push_back(piece.indices.size());
            }
        }
    }
    meshFaces.clear();
    return add(piece, meshBlock);
}

bool qv_DXFDrawing::insert(const Record& record, Block* block)
{
    Item item;
    item.isInsert = true;
    Insert& placed = item.insert;
    placed.block = lower(record.value(2));
    placed.line = record.line;
    // Groups that are not given leave the defaults of Insert alone, which matters for the scale of
    // 1.
    for (const auto& [code, value] : record.groups) {
        switch (code) {
        case 10: placed.position.x = realOf(value); break;
        case 20: placed.position.y = realOf(value); break;
        case 30: placed.position.z = realOf(value); break;
        case 41: placed.scale.x = realOf(value); break;
        case 42: placed.scale.y = realOf(value); break;
        case 43: placed.scale.z = realOf(value); break;
        case 50: placed.degrees = realOf(value); break;
        default: break;
        }
    }
    if (qv_lenientInteger(record.value(70)) > 1 || qv_lenientInteger(record.value(71)) > 1) ++insertArrays;
    // Inside a block only the name is kept and looked up at placement, so blocks may refer to ones
    // defined after them in BLOCKS.
    if (block != nullptr) {
        block->items.push_back(std::move(item));
        return true;
    }
    bool wasPlaced = false;
    if (!placeBlock(placed, nullptr, 0, wasPlaced)) return false;
    if (wasPlaced) ++placedInserts;
    return true;
}

bool qv_DXFDrawing::add(const Piece& piece, Block* block)
{
    if (block == nullptr) return place(piece, nullptr);
    Item item;
    // Copied because the caller may pass the scratch piece, which the next 3DFACE overwrites.
    item.piece = piece;
    block->items.push_back(std::move(item));
    return true;
}

bool qv_DXFDrawing::place(const Piece& piece, const qv_Matrix* placement)
{
    if (census) return true;
    numbers.clear();
    // Each corner is taken by value: a stored piece may be placed again under another matrix and
    // must keep its block coordinates.
    for (qv_Vector corner : piece.corners) {
        if (placement != nullptr) corner *= *placement;
        const std::int32_t number = lists.add(corner);
        if (number == 0) return fail("more vertices than a mesh can hold", piece.line);
        numbers.push_back(number);
    }
    std::size_t start = 0;
    for (std::size_t end : piece.ends) {
        // Turns the piece's own corner index into the number the lists gave that corner; `numbers`
        // runs parallel to the piece's corners.
        for (std::size_t k = start; k < end; ++k) lists.polygons.numbers.push_back(numbers[piece.indices[k]]);
        lists.polygons.endPolygon();
        // One entry per polygon, so this list stays parallel to the polygons.
        if (countLines) polygonLines.push_back(piece.line);
        start = end;
    }
    return true;
}

// Gives false only when a limit is exceeded. A block that cannot be placed is counted as a skipped
// INSERT and gives true with wasPlaced false, so the rest of the drawing is still read.
bool qv_DXFDrawing::placeBlock(const Insert& insert, const qv_Matrix* outer, int depth, bool& wasPlaced)
{
    const auto found = blocks.find(insert.block);
    wasPlaced = found != blocks.end() && !found->second->placing && depth < DEEPEST_INSERT;
    if (!wasPlaced) {
        ++skipped["INSERT"];  // no such block, a block placing itself, or nested too deep
        return true;
    }
    Block& block = *found->second;
    // What the block skipped is added to the totals once, however often the block is placed, and
    // not at all when it never is.
    if (!block.placed) {
        block.placed = true;
        for (const auto& [name, count] : block.skipped) skipped[name] += count;
    }
    // The placement itself counts as one corner, so blocks that hold nothing but further INSERTs
    // also run into the limit.
    if (++placedCorners > placedLimit) {
        return fail("the INSERT entities place more than " + std::to_string(placedLimit) + " corners", insert.line);
    }
    // Block coordinates from its base point, scaled, rotated about z, moved to the position.
    qv_Matrix move, rotate, scale, base;
    move.setTranslation(insert.position);
    rotate.setRotation(insert.degrees * PI / 180.0, QV_Z_AXIS);
    scale.setScaling(insert.scale);
    base.setTranslation(-block.base.x, -block.base.y, -block.base.z);
    // The rightmost matrix acts first. With base (1, 0, 0), scale 2, 180 degrees and position (10,
    // 0, 0), the corner (2, 0, 0) goes to (1, 0, 0), (2, 0, 0), (-2, 0, 0) and finally (8, 0, 0).
    qv_Matrix placement = move * rotate * scale * base;
    // A nested block lands in the coordinates of the block around it first, so the outer placement
    // goes on the left.
    if (outer != nullptr) placement = *outer * placement;
    block.placing = true;
    bool placed = true;
    for (const Item& item : block.items) {
        if (item.isInsert) {
            bool nestedPlaced = false;
            placed = placeBlock(item.insert, &placement, depth + 1, nestedPlaced);
        } else {
            // Counted before placing, so a piece that would pass the limit adds nothing to the
            // lists.
            placedCorners += item.piece.corners.size();
            placed = placedCorners <= placedLimit
                         ? place(item.piece, &placement)
                         : fail("the INSERT entities place more than " + std::to_string(placedLimit) + " corners",
                                insert.line);
        }
        if (!placed) break;
    }
    // Reached after a failure too, because the loop breaks instead of returning. Left set, the
    // flag would make every later INSERT of this block count as skipped.
    block.placing = false;
    return placed;
}

// Returns false so that callers can record the reason and stop in one statement.
bool qv_DXFDrawing::fail(const std::string& why, std::size_t line)
{
    failure = why;
    failureLine = line;
    return false;
}

// Inside a block the count is held by the block until placeBlock() first places it.
void qv_DXFDrawing::skip(const std::string& name, Block* block)
{
    ++(block != nullptr ? block->skipped : skipped)[name];
}

std::vector<std::string> qv_DXFDrawing::notes() const
{
    std::vector<std::string> out;
    if (placedInserts > 0) out.push_back(counted(placedInserts, "INSERT entity", "INSERT entities", " placed"));
    if (insertArrays > 0) {
        out.push_back(counted(insertArrays, "INSERT entity", "INSERT entities", " with rows and columns placed once"));
    }
    // The map is ordered, so these lines come sorted by entity name. INSERT can appear here as
    // well as among the placed ones above.
    for (const auto& [name, count] : skipped) {
        out.push_back(counted(count, name + " entity", name + " entities", " skipped"));
    }
    if (droppedFaces > 0) {
        out.push_back(counted(droppedFaces, "polyface face", "polyface faces",
                              " dropped (a corner that is no vertex, or fewer than 3 corners)"));
    }
    if (droppedGrids > 0) {
        out.push_back(counted(droppedGrids, "polygon mesh", "polygon meshes", " dropped (vertices not rows x columns)"));
    }
    if (!unfinishedSection.empty()) out.push_back("file ends before the end of " + unfinishedSection);
    if (!cutEntity.empty()) out.push_back("the " + cutEntity + " entity the file ends in dropped");
    return out;
}
