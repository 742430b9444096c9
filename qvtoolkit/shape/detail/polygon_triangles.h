#ifndef QVTOOLKIT_SHAPE_DETAIL_POLYGON_TRIANGLES_H
#define QVTOOLKIT_SHAPE_DETAIL_POLYGON_TRIANGLES_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "qvtoolkit/math/vector.h"

// Polygons of any corner counts cut into the triangles of a mesh, with the polygon and the
// corner each triangle corner came from, so that what a reader keeps per corner (texture
// coordinates) follows the cut. Both the mesh's polygon-list build and the readers' flat
// polygon arrays cut their polygons here.
//
// A polygon keeps its winding. Corners repeated one after the other (the last and the first
// too) make no edge and are dropped; a polygon left with fewer than 3 different corners has
// no surface and is skipped (counted). A triangle stays as it is; any other polygon is cut
// by ear clipping in the plane it faces most (qv_triangulatePolygon), so a concave outline
// is covered exactly.
class qv_PolygonTriangles {
public:
    // Room for this many polygons holding this many corners in all.
    void reserve(std::size_t polygonCount, std::size_t cornerCount);

    // Cuts the next polygon, given by its 1-based vertex numbers, each naming one of
    // `positions` (the caller has checked them).
    void add(const std::vector<qv_Vector>& positions, const std::int32_t* numbers, std::size_t count);

    std::size_t triangleCount() const { return indices.size() / 3; }

    std::vector<std::uint32_t> indices;        // 0-based vertices, three per triangle
    std::vector<std::int32_t> sourcePolygons;  // per triangle: its polygon, 0-based in the order added
    std::vector<std::int32_t> sourceCorners;   // per triangle corner: that polygon's corner, 0-based
    std::size_t polygons = 0;                  // polygons added
    std::size_t skipped = 0;                   // of them, those with fewer than 3 different corners

private:
    void emit(std::int32_t polygon, const std::int32_t* numbers, std::size_t corner);

    // Scratch, kept between polygons so that a long list is cut without an allocation each.
    std::vector<std::size_t> kept;  // the corners left after repeats are dropped
    std::vector<qv_Vector> outline;
    std::vector<int> cut;
};

// Whether the corners name at least 3 different vertices, the least a surface needs.
bool qv_hasThreeCorners(const std::int32_t* numbers, std::size_t count);

#endif
