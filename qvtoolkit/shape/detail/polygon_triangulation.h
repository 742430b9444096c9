#ifndef QVTOOLKIT_SHAPE_DETAIL_POLYGON_TRIANGULATION_H
#define QVTOOLKIT_SHAPE_DETAIL_POLYGON_TRIANGULATION_H

#include <vector>

#include "qvtoolkit/math/vector.h"

// Cuts a polygon, given by its corner positions in order, into (corners - 2) triangles that
// keep its winding, and appends them to `triangles` as corner numbers (0-based, three per
// triangle). Fewer than three corners give no triangle.
//
// The polygon is projected onto the coordinate plane its (Newell) normal faces most, and
// cut by ear clipping, so a simple outline, convex or not, is covered exactly: the
// triangles lie inside it and their areas add up to its area. A convex polygon becomes the
// fan around its first corner. An outline without area (all corners on one line) becomes
// that fan too; an outline that crosses itself still gives (corners - 2) triangles, which
// may then overlap. The work grows with the square of the corner count.
void qv_triangulatePolygon(const std::vector<qv_Vector>& corners, std::vector<int>& triangles);

#endif
