#ifndef QVTOOLKIT_FORMATS_TEXT_DETAIL_POLYGON_ARRAY_H
#define QVTOOLKIT_FORMATS_TEXT_DETAIL_POLYGON_ARRAY_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "qvtoolkit/formats/text/detail/read_report.h"
#include "qvtoolkit/math/vector.h"
#include "qvtoolkit/shape/parser_data.h"

// The polygons a reader reads, without a list each (a million small lists cost more to
// allocate than the numbers cost to read): every polygon's 1-based vertex numbers one after
// the other, and where each polygon ends.
struct qv_PolygonArray {
    std::vector<std::int32_t> numbers;
    std::vector<std::size_t> ends;

    std::size_t size() const { return ends.size(); }

    // Room for about this many polygons of three corners.
    void reserve(std::size_t polygons);

    // Where the numbers added since the last polygon ended begin.
    std::size_t openStart() const { return ends.empty() ? 0 : ends.back(); }
    // The numbers added since the last polygon ended make one.
    void endPolygon() { ends.push_back(numbers.size()); }
    // Drops the numbers added since the last polygon ended.
    void dropOpenPolygon() { numbers.resize(openStart()); }

    // Appends the first `count` polygons of another array.
    void append(const qv_PolygonArray& later, std::size_t count);

    // The corner count every polygon has (0 when they differ or there are none).
    std::size_t sameCorners() const;

    // A list per polygon, as a mesh's build takes them.
    qv_ParserData::PolygonList lists() const;
};

// Builds the target's mesh from what a reader read (material ids: null, or one per polygon);
// false, with the first polygon the mesh refuses and why in the report, when it refuses them;
// after a build, the polygons it skipped are noted in the report. A plain indexed face set
// takes the arrays at once, as they are when they hold one kind of face (3 or 4 corners),
// cut into triangles otherwise: the mesh the lists would give, without a list per polygon.
// Any other target (a class derived from it may build its own way), and polygons a mesh
// refuses, go through the target's buildMesh with a list per polygon.
bool qv_buildFromPolygons(qv_ParserData* target, const std::vector<qv_Vector>& positions,
                          const qv_PolygonArray& polygons, const std::vector<std::int32_t>* materialIds,
                          std::int32_t buildArgument, const qv_ReadReport& report,
                          const std::vector<std::size_t>& polygonLines);

#endif
