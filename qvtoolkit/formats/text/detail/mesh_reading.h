#ifndef QVTOOLKIT_FORMATS_TEXT_DETAIL_MESH_READING_H
#define QVTOOLKIT_FORMATS_TEXT_DETAIL_MESH_READING_H

#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "qvtoolkit/base/large_pages.h"
#include "qvtoolkit/formats/text/detail/file_bytes.h"
#include "qvtoolkit/formats/text/detail/merge_table.h"
#include "qvtoolkit/formats/text/detail/polygon_array.h"
#include "qvtoolkit/formats/text/detail/read_report.h"
#include "qvtoolkit/math/vector.h"
#include "qvtoolkit/shape/parser_data.h"

// The common course of the mesh readers' entry points.

// Runs a read; running out of memory (or a size no container can hold) fails the read
// instead of leaving the toolkit.
template <typename Read>
bool qv_guardedRead(const qv_ReadReport& report, Read&& read)
{
    try {
        return read();
    } catch (const std::bad_alloc&) {
        return report.fail("out of memory");
    } catch (const std::length_error&) {
        return report.fail("out of memory");
    }
}

// When a reader calls its target's build hook: before anything is read (SMF, STL), or
// once the file is read, just before the build (the others; their parse calls it).
enum class qv_BuildHook { FIRST, BEFORE_BUILD };

// A reader's entry point from a file: without a target, false; the hook when it comes
// first; then the file's bytes handed to `parse`, false when the file cannot be read.
template <typename Parse>
bool qv_readMeshFile(qv_ParserData* target, qv_BuildHook hook, const std::string& fileName,
                     const qv_ReadReport& report, Parse&& parse)
{
    if (target == nullptr) return false;
    if (hook == qv_BuildHook::FIRST) target->prepareBuild();
    return qv_guardedRead(report, [&] {
        qv_FileBytes bytes;
        if (!bytes.load(fileName)) return report.fail("cannot open the file");
        return parse(bytes.view());
    });
}

// The same from a file's bytes in memory.
template <typename Parse>
bool qv_readMeshBytes(qv_ParserData* target, qv_BuildHook hook, std::string_view bytes,
                      const qv_ReadReport& report, Parse&& parse)
{
    if (target == nullptr) return false;
    if (hook == qv_BuildHook::FIRST) target->prepareBuild();
    return qv_guardedRead(report, [&] { return parse(bytes); });
}

// The positions and polygons a read builds, with the merging of its vertices.
struct qv_MeshLists {
    explicit qv_MeshLists(bool merge) : merge(merge) {}

    // Adds a vertex (merged or appended); its 1-based number, 0 when there is no room.
    std::int32_t add(const qv_Vector& p) { return qv_addVertex(positions, table, merge, p); }

    // Room for what a text of this size typically holds, given the bytes a polygon and a
    // vertex usually take in it (merged, there are about half as many vertices as
    // polygons), so that the lists are not copied over and over while they grow. Estimated
    // from the text's size, never from a count the text declares.
    void reserveFor(std::size_t textBytes, std::size_t bytesPerPolygon, std::size_t bytesPerVertex)
    {
        const std::size_t polygonEstimate = textBytes / bytesPerPolygon;
        polygons.reserve(polygonEstimate);
        qv_reserveLarge(positions, merge ? polygonEstimate / 2 : textBytes / bytesPerVertex);
    }

    // Appends the lists of a later stretch of the same text that were read on their own
    // (`later` not merging: each of its vertices appended and numbered from 1 in it), as if
    // these lists had gone on to read that stretch: its vertices merged or appended here in
    // the order they came, its polygons renumbered and moved here. False when the vertices
    // outgrow a mesh; these lists are then spoilt, and the caller reads the whole text again
    // in order, to fail where one read fails.
    bool appendLater(qv_MeshLists& later)
    {
        std::vector<std::int32_t> numbers(later.positions.size());
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            numbers[i] = add(later.positions[i]);
            if (numbers[i] == 0) return false;
        }
        for (std::int32_t& number : later.polygons.numbers) number = numbers[static_cast<std::size_t>(number) - 1];
        polygons.append(later.polygons, later.polygons.size());
        return true;
    }

    // Empty again, with the next vertex numbered 1.
    void clear()
    {
        table.clear();
        positions.clear();
        polygons.numbers.clear();
        polygons.ends.clear();
    }

    bool merge;
    qv_MergeTable table;
    std::vector<qv_Vector> positions;
    qv_PolygonArray polygons;
};

#endif
