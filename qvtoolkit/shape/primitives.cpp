// Parametric solids built as ordinary meshes, and their resizers. A resizer finds the
// primitive's parameters in its vertex layout and moves vertices with moveVertex, so the
// topology stays and the normals follow incrementally.

#include <cmath>
#include <cstdint>
#include <limits>
#include <new>

#include "qvtoolkit/math/angle.h"
#include "qvtoolkit/shape/index_face_set.h"

namespace {


using Polygons = qv_ParserData::PolygonList;

// Refuses counts the mesh cannot index with 32-bit signed ids.
bool fitsCount(std::int64_t n) { return n > 0 && n <= std::numeric_limits<std::int32_t>::max(); }

// Vertex k of a ring of m at radius r in the x-y plane at height z.
qv_Vector ringPoint(int k, int m, double r, double z) {
    // Vertex 0 of a ring is at angle 0, that is at (r, 0, z). The resizers and rebuilders count on
    // this when they read a radius from the x of a ring's first vertex.
    const double theta = 2.0 * QV_PI * k / m;
    return qv_Vector(r * std::cos(theta), r * std::sin(theta), z);
}

// The sign of x changes fastest, then y, then z. Entry 0 is the corner with three positive signs,
// from which boxSize reads the dimensions.
const double kBoxTemplate[8][3] = {
    {0.5, 0.5, 0.5},  {-0.5, 0.5, 0.5},  {0.5, -0.5, 0.5},  {-0.5, -0.5, 0.5},
    {0.5, 0.5, -0.5}, {-0.5, 0.5, -0.5}, {0.5, -0.5, -0.5}, {-0.5, -0.5, -0.5}};

// Six faces of four 1-based vertex numbers, in the order +z, -z, +x, -x, +y, -y. Each runs
// counter-clockwise seen from outside, so the normals of a box with positive sizes point outwards.
const int kBoxFaces[24] = {1, 2, 4, 3, 5, 7, 8, 6, 3, 7, 5, 1,
                           2, 6, 8, 4, 1, 5, 6, 2, 3, 4, 8, 7};

}  // namespace

// ---- box ----

bool qv_IndexFaceSet::buildBox(double x, double y, double z) {
    qv_Vector corners[8];
    for (int i = 0; i < 8; ++i) {
        corners[i] = qv_Vector(kBoxTemplate[i][0] * x, kBoxTemplate[i][1] * y,
                               kBoxTemplate[i][2] * z);
    }
    return buildMesh(6, 4, kBoxFaces, 8, corners, 1);
}

bool qv_IndexFaceSet::boxSize(qv_Vector& size) const {
    // Only the counts are tested, so the caller must know that the vertices are in the layout of
    // buildBox.
    if (vertexCount != 8 || faceCount != 6) {
        return false;
    }
    // Corner 0 lies at half the size in each direction: a 2 x 4 x 6 box has it at (1, 2, 3).
    size = getVertexPosition(0) * 2.0;
    return true;
}

bool qv_IndexFaceSet::resizeBox(double x, double y, double z) {
    if (vertexCount != 8 || faceCount != 6) {
        return false;
    }
    // Positions come from the template, not from the old vertices, so a box flattened to zero can
    // be opened again. The result is centred on the origin wherever the vertices were before.
    for (int i = 0; i < 8; ++i) {
        moveVertex(i, kBoxTemplate[i][0] * x, kBoxTemplate[i][1] * y, kBoxTemplate[i][2] * z, 0);
    }
    return true;
}

// Replaces one dimension and keeps the other two: length 10 on axis 1 turns 2 x 4 x 6 into 2 x 10
// x 6.
bool qv_IndexFaceSet::resizeBoxAxis(double length, int axis) {
    qv_Vector size;
    if (axis < 0 || axis > 2 || !boxSize(size)) {
        return false;
    }
    (axis == 0 ? size.x : axis == 1 ? size.y : size.z) = length;
    return resizeBox(size.x, size.y, size.z);
}

bool qv_IndexFaceSet::scaleBox(double s) { return scaleBox(s, s, s); }

bool qv_IndexFaceSet::scaleBox(double sx, double sy, double sz) {
    qv_Vector size;
    if (!boxSize(size)) {
        return false;
    }
    // A factor of 0 flattens the box, and no later factor brings the size back; resizeBox can.
    return resizeBox(size.x * sx, size.y * sy, size.z * sz);
}

bool qv_IndexFaceSet::scaleBoxAxis(double s, int axis) {
    qv_Vector size;
    if (axis < 0 || axis > 2 || !boxSize(size)) {
        return false;
    }
    (axis == 0 ? size.x : axis == 1 ? size.y : size.z) *= s;
    return resizeBox(size.x, size.y, size.z);
}

// ---- shared by the curved primitives ----

bool qv_IndexFaceSet::moveRing(int first, int count, double radius, double z) {
    // The sum is formed in 64 bits, so large arguments cannot wrap round and pass the test.
    if (first < 0 || count < 1 || static_cast<std::int64_t>(first) + count > vertexCount) {
        return false;
    }
    // Each vertex is placed anew by its angle, so count must be the whole ring. Since the old
    // radius is not used, a ring shrunk to 0 can be widened again.
    for (int k = 0; k < count; ++k) {
        moveVertex(first + k, ringPoint(k, count, radius, z), 0);
    }
    return true;
}

namespace {

// The curved primitives go through the list builder, which computes all normals at once.
template <typename Fill>
bool buildFromLists(qv_IndexFaceSet& mesh, Fill fill) {
    std::vector<qv_Vector> points;
    Polygons polygons;
    // Both lists are complete before the mesh is touched, so running out of memory here leaves the
    // old mesh as it was.
    try {
        fill(points, polygons);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return mesh.buildMesh(points, polygons, nullptr, 1);
}

// Scale factor from a current radius to a new one; refused (false) when either is zero,
// since a zero radius can neither be divided by nor be read back by the next resize.
bool radiusRatio(double radius, double current, double& factor) {
    if (radius == 0.0 || current == 0.0) {
        return false;
    }
    factor = radius / current;
    // The quotient of two finite radii can still overflow: 1e300 over 1e-300 is infinite and is
    // refused.
    return std::isfinite(factor);
}

}  // namespace

// ---- disc ----

bool qv_IndexFaceSet::buildDisc(int divisions, double radius) {
    // Counts 4 rim vertices per division plus the centre, so 2 divisions give 9 vertices and 8
    // triangles. The test also makes the int product below fit.
    if (divisions < 1 || !fitsCount(4 * static_cast<std::int64_t>(divisions) + 1)) {
        return false;
    }
    const int m = 4 * divisions;
    return buildFromLists(*this, [&](std::vector<qv_Vector>& points, Polygons& polygons) {
        points.reserve(static_cast<std::size_t>(m) + 1);
        points.emplace_back(0.0, 0.0, 0.0);
        for (int k = 0; k < m; ++k) {
            points.push_back(ringPoint(k, m, radius, 0.0));
        }
        polygons.reserve(static_cast<std::size_t>(m));
        for (int k = 0; k < m; ++k) {
            // The centre is number 1 and the rim starts at 2; the last triangle closes the ring.
            // With m = 4 they are 1 2 3, 1 3 4, 1 4 5 and 1 5 2.
            polygons.push_back({1, 2 + k, k + 1 < m ? 3 + k : 2});
        }
    });
}

bool qv_IndexFaceSet::resizeDisc(double radius) {
    double f = 0.0;
    // Vertex 1 is the first rim vertex, whose x is the radius.
    if (vertexCount < 2 || !radiusRatio(radius, getVertexPosition(1).x, f)) {
        return false;
    }
    return scaleDisc(f);
}

bool qv_IndexFaceSet::scaleDisc(double s) {
    if (vertexCount < 2) {
        return false;
    }
    // Starts at 1 because vertex 0 is the centre, which stays in place.
    for (int i = 1; i < vertexCount; ++i) {
        const qv_Vector p = getVertexPosition(i);
        moveVertex(i, p.x * s, p.y * s, 0.0, 0);
    }
    return true;
}

bool qv_IndexFaceSet::rebuildDisc(int divisions) {
    // The old radius is read before the build replaces the vertices, so just the rim count
    // changes.
    return buildDisc(divisions, getVertexPosition(1).x);
}

// ---- sphere ----

bool qv_IndexFaceSet::buildSphere(int divisions, double radius) {
    if (divisions < 1) {
        return false;
    }
    // Each ring has 4 vertices per division, and 2 * divisions - 1 rings lie between the poles.
    // For 2 divisions that is 3 rings of 8, with the poles 26 vertices.
    const std::int64_t m64 = 4 * static_cast<std::int64_t>(divisions);
    const std::int64_t rings64 = 2 * static_cast<std::int64_t>(divisions) - 1;
    if (!fitsCount(2 + rings64 * m64) || !fitsCount(2 * m64 * (rings64 + 1))) {
        return false;
    }
    const int m = static_cast<int>(m64);
    const int rings = static_cast<int>(rings64);
    return buildFromLists(*this, [&](std::vector<qv_Vector>& points, Polygons& polygons) {
        points.reserve(static_cast<std::size_t>(2 + rings * m));
        points.emplace_back(0.0, radius, 0.0);
        for (int i = 0; i < rings; ++i) {
            // The angle is measured from the pole on +y: 2 divisions put the rings at 45, 90 and
            // 135 degrees. The poles get single vertices instead of rings of radius 0.
            const double theta = QV_PI * (i + 1) / (2.0 * divisions);
            const double ringRadius = radius * std::sin(theta);
            const double y = radius * std::cos(theta);
            for (int k = 0; k < m; ++k) {
                const double phi = 2.0 * QV_PI * k / m;
                points.emplace_back(ringRadius * std::cos(phi), y, ringRadius * std::sin(phi));
            }
        }
        points.emplace_back(0.0, -radius, 0.0);

        // Vertex numbers (1-based) of ring i.
        auto at = [m](int ring, int k) { return 2 + ring * m + k; };
        // Gives the neighbour of vertex k, going back to the ring's start after the last: with m =
        // 8, ring 1 has numbers 10 to 17 and next(1, 7) is 10.
        auto next = [m](int ring, int k) { return 2 + ring * m + (k + 1 < m ? k + 1 : 0); };
        const int pole = 2 + rings * m;
        const int last = rings - 1;
        // An upper bound: 2 divisions reserve 64 triangles and use 48, as each cap takes one
        // triangle per ring vertex and not two.
        polygons.reserve(static_cast<std::size_t>(2 * m * (rings + 1)));
        for (int k = 0; k < m; ++k) {
            polygons.push_back({1, next(0, k), at(0, k)});
        }
        for (int k = 0; k < m; ++k) {
            polygons.push_back({pole, at(last, k), next(last, k)});
        }
        // Joins neighbouring rings with two triangles per step. With 1 division there is a single
        // ring, so this loop does nothing and the two caps alone form an octahedron.
        for (int i = 0; i + 1 < rings; ++i) {
            for (int k = 0; k < m; ++k) {
                const int p = at(i, k);
                const int q = next(i, k);
                const int w = next(i + 1, k);
                const int e = at(i + 1, k);
                polygons.push_back({p, q, w});
                polygons.push_back({p, w, e});
            }
        }
    });
}

bool qv_IndexFaceSet::resizeSphere(double radius) {
    double f = 0.0;
    // Vertex 0 is the pole at (0, radius, 0), so its y is the radius.
    if (vertexCount < 1 || !radiusRatio(radius, getVertexPosition(0).y, f)) {
        return false;
    }
    return scaleSphere(f);
}

bool qv_IndexFaceSet::scaleSphere(double s) {
    if (vertexCount < 1) {
        return false;
    }
    // Scales about the origin, which is the centre buildSphere uses.
    for (int i = 0; i < vertexCount; ++i) {
        moveVertex(i, getVertexPosition(i) * s, 0);
    }
    return true;
}

bool qv_IndexFaceSet::rebuildSphere(int divisions) {
    return buildSphere(divisions, getVertexPosition(0).y);
}

// ---- prism ----
// Layout (0-based ids) for d divisions: 0 bottom centre, 1 ... d bottom ring, d + 1 top
// centre, d + 2 ... 2d + 1 top ring; so d is half the vertex count minus one.

bool qv_IndexFaceSet::buildPrism(int divisions, double topRadius, double bottomRadius,
                                 double height) {
    // Each step round the ring takes two vertices and four triangles: 6 divisions give 14 vertices
    // and 24 triangles.
    if (divisions < 1 || !fitsCount(2 * static_cast<std::int64_t>(divisions) + 2) ||
        !fitsCount(4 * static_cast<std::int64_t>(divisions))) {
        return false;
    }
    const int d = divisions;
    return buildFromLists(*this, [&](std::vector<qv_Vector>& points, Polygons& polygons) {
        points.reserve(2 * static_cast<std::size_t>(d) + 2);
        points.emplace_back(0.0, 0.0, 0.0);
        for (int k = 0; k < d; ++k) {
            points.push_back(ringPoint(k, d, bottomRadius, 0.0));
        }
        // The body extends from z = 0 towards negative z, so the top lies at -height and reading
        // the height back needs a change of sign.
        points.emplace_back(0.0, 0.0, -height);
        for (int k = 0; k < d; ++k) {
            points.push_back(ringPoint(k, d, topRadius, -height));
        }
        polygons.reserve(4 * static_cast<std::size_t>(d));
        for (int k = 0; k < d; ++k) {
            // Wraps the last step to the start. With d = 3 and k = 2 the numbers below are b = 4,
            // bn = 2, u = 8 and un = 6.
            const int kn = k + 1 < d ? k + 1 : 0;
            const int b = 2 + k;
            const int bn = 2 + kn;
            const int u = d + 3 + k;
            const int un = d + 3 + kn;
            // One triangle for each end, wound in opposite directions so that they face away from
            // each other, then the side quad split along the edge from u to bn.
            polygons.push_back({1, b, bn});
            polygons.push_back({d + 2, un, u});
            polygons.push_back({b, u, bn});
            polygons.push_back({u, un, bn});
        }
    });
}

namespace {

// Division count of the prism layout, or 0 when the mesh cannot be one.
int prismDivisions(int vertexCount) { return vertexCount >= 4 ? vertexCount / 2 - 1 : 0; }

}  // namespace

bool qv_IndexFaceSet::resizePrismTop(double radius) {
    const int d = prismDivisions(vertexCount);
    if (d < 1) {
        return false;
    }
    // The height is taken from the ring itself, so changing the radius keeps it.
    return moveRing(d + 2, d, radius, getVertexPosition(d + 2).z);
}

bool qv_IndexFaceSet::resizePrismBottom(double radius) {
    const int d = prismDivisions(vertexCount);
    if (d < 1) {
        return false;
    }
    return moveRing(1, d, radius, 0.0);
}

bool qv_IndexFaceSet::resizePrismHeight(double height) {
    const int d = prismDivisions(vertexCount);
    if (d < 1) {
        return false;
    }
    // The top centre and the top ring have consecutive ids, so one loop moves both; for d = 3
    // these are 4 to 7.
    for (int i = d + 1; i <= 2 * d + 1; ++i) {
        const qv_Vector p = getVertexPosition(i);
        moveVertex(i, p.x, p.y, -height, 0);
    }
    return true;
}

bool qv_IndexFaceSet::rebuildPrism(int divisions) {
    if (vertexCount < 8) {
        return false;
    }
    // The old division count, needed to find the old radii and height; the argument is the new
    // one. All three values are read before the build replaces the mesh.
    const int d = prismDivisions(vertexCount);
    return buildPrism(divisions, getVertexPosition(d + 2).x, getVertexPosition(1).x,
                      -getVertexPosition(d + 1).z);
}

// ---- cone ----
// Layout (0-based ids): 0 base centre, 1 apex, 2 ... d + 1 base ring.

bool qv_IndexFaceSet::buildCone(int divisions, double radius, double height) {
    if (divisions < 1 || !fitsCount(static_cast<std::int64_t>(divisions) + 2) ||
        !fitsCount(2 * static_cast<std::int64_t>(divisions))) {
        return false;
    }
    const int d = divisions;
    return buildFromLists(*this, [&](std::vector<qv_Vector>& points, Polygons& polygons) {
        points.reserve(static_cast<std::size_t>(d) + 2);
        points.emplace_back(0.0, 0.0, 0.0);
        // The apex comes before the ring, so its id is 1 for any division count and
        // resizeConeHeight can move it directly.
        points.emplace_back(0.0, 0.0, -height);
        for (int k = 0; k < d; ++k) {
            points.push_back(ringPoint(k, d, radius, 0.0));
        }
        polygons.reserve(2 * static_cast<std::size_t>(d));
        for (int k = 0; k < d; ++k) {
            // Ring numbers start at 3, after the centre and the apex. For d = 4 the last step
            // joins 6 to 3.
            const int b = 3 + k;
            const int bn = k + 1 < d ? 4 + k : 3;
            polygons.push_back({1, b, bn});
            // Runs along the shared base edge in the opposite direction to the base triangle,
            // which keeps the two facing consistently.
            polygons.push_back({2, bn, b});
        }
    });
}

bool qv_IndexFaceSet::resizeConeRadius(double radius) {
    if (vertexCount < 3) {
        return false;
    }
    // Everything after the first two vertices is the base ring; the apex is not moved, so the
    // height stays.
    return moveRing(2, vertexCount - 2, radius, 0.0);
}

bool qv_IndexFaceSet::resizeConeHeight(double height) {
    return moveVertex(1, 0.0, 0.0, -height, 0);
}

bool qv_IndexFaceSet::rebuildCone(int divisions) {
    // Takes the radius from the first ring vertex and the height from the apex, whose z is
    // -height.
    return buildCone(divisions, getVertexPosition(2).x, -getVertexPosition(1).z);
}
