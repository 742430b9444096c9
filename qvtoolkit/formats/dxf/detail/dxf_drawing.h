#ifndef QVTOOLKIT_FORMATS_DXF_DXF_DRAWING_H
#define QVTOOLKIT_FORMATS_DXF_DXF_DRAWING_H

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qvtoolkit/formats/text/detail/mesh_reading.h"
#include "qvtoolkit/math/matrix.h"

// A DXF text read group by group: its sections, the blocks of BLOCKS with their base
// points, and the entities of ENTITIES (or of a text without sections). Faces come from
// 3DFACE, from the polyface meshes (flag 64) and polygon meshes (flag 16) of POLYLINE with
// their VERTEX records, and from the blocks INSERT places (scaled, rotated about z, moved;
// nested INSERTs too). Every other entity is skipped and counted. As in the line-by-line
// read, a 3DFACE corner value not given keeps its value from the face before.
class qv_DXFDrawing {
public:
    // `lines`: whether to count the line of each polygon (for a report). `census`: only
    // count what the text holds, and build no lists.
    qv_DXFDrawing(bool merge, std::size_t textBytes, bool lines, bool census = false);

    // Reads the text; false when a group code is no integer, when the vertices outgrow a
    // mesh or when the placed blocks add up to more than the corner limit (`failure` and
    // `failureLine` tell). A read that found no face succeeds with empty lists.
    bool read(std::string_view text);

    // Whether the text holds what only this read reads: a POLYLINE or INSERT entity, or the
    // subclass marker AcDbEntity in any record (of the groups read before a failure).
    bool needed() const { return neededSeen; }

    // What a successful read left out or placed, one line each ("12 LINE entities skipped").
    std::vector<std::string> notes() const;

    // At most this many corners placed by INSERT in all (each placement counts one too).
    std::size_t placementLimit() const { return placedLimit; }

    qv_MeshLists lists;
    std::vector<std::size_t> polygonLines;  // the entity line of each polygon, when counted
    std::string failure;
    std::size_t failureLine = 0;

private:
    // Faces over corners of their own: the corners, and each polygon's corner indices.
    struct Piece {
        std::vector<qv_Vector> corners;
        std::vector<std::size_t> indices;
        std::vector<std::size_t> ends;  // where each polygon's indices end
        std::size_t line = 0;           // of the entity
    };
    struct Insert {
        std::string block;  // lowered
        qv_Vector position{0, 0, 0};
        qv_Vector scale{1, 1, 1};
        double degrees = 0;  // about z
        std::size_t line = 0;
    };
    struct Item {
        bool isInsert = false;
        Piece piece;
        Insert insert;
    };
    struct Block {
        qv_Vector base{0, 0, 0};
        std::vector<Item> items;
        std::map<std::string, long> skipped;  // counted once the block is first placed
        bool placed = false;
        bool placing = false;  // an INSERT in it that places it again is skipped
    };
    // An entity or a section mark: the name of its group 0 and the groups up to the next.
    struct Record {
        std::string_view name;
        std::vector<std::pair<int, std::string_view>> groups;
        std::size_t line = 0;
        bool complete = false;  // another group 0 follows
        bool is(std::string_view upperName) const;
        std::string_view value(int code) const;  // trimmed; empty when not given
    };
    class Walk;

    bool entity(const Record& record, Block* block);
    void face(const Record& record, Piece& piece);
    void polyline(const Record& record, Block* block);
    void vertex(const Record& record);
    bool endPolyline();
    bool insert(const Record& record, Block* block);
    bool add(const Piece& piece, Block* block);
    bool place(const Piece& piece, const qv_Matrix* placement);
    bool placeBlock(const Insert& insert, const qv_Matrix* outer, int depth, bool& wasPlaced);
    bool fail(const std::string& why, std::size_t line);
    void skip(const std::string& name, Block* block);

    bool census;
    bool countLines;
    bool neededSeen = false;
    std::size_t placedLimit;
    std::size_t placedCorners = 0;

    // 3DFACE corners, kept from face to face.
    double corners[4][3] = {};

    // The POLYLINE whose VERTEX records are being read (none: kind NONE).
    enum class Mesh { NONE, SKIPPED, POLYFACE, GRID };
    Mesh mesh = Mesh::NONE;
    int meshFlags = 0;
    long meshRows = 0, meshColumns = 0;
    std::size_t meshLine = 0;
    std::vector<qv_Vector> meshVertices;
    std::vector<int> meshFaces;  // four vertex numbers per face record (0: none)
    Block* meshBlock = nullptr;

    std::map<std::string, std::unique_ptr<Block>> blocks;  // by lowered name
    std::map<std::string, long> skipped;                  // entity name, upper case
    long placedInserts = 0;
    long insertArrays = 0;
    long droppedFaces = 0;
    long droppedGrids = 0;
    std::string unfinishedSection;  // upper case; empty when the text ends outside a section
    std::string cutEntity;          // upper case: an entity the text ends in
    std::vector<std::int32_t> numbers;  // scratch: a piece's vertex numbers
    Piece scratch;
};

#endif
