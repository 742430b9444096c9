/*
 * Checks a triangulation in the plane: the polygon and its triangles go through one projection,
 * and the tests then run on 2D points and stop at the first failure, whose message names the
 * cause. The 2D tests build on one signed-area function, so areas stay doubled until they are
 * printed. They share a tolerance scaled by the polygon's area, which must be computed from the
 * projected outline before any triangle is examined.
 */
#ifndef QV_TESTS_SUPPORT_POLYGON_COVER_H
#define QV_TESTS_SUPPORT_POLYGON_COVER_H

// Whether triangles cut from a flat polygon cover exactly that polygon: corners - 2
// triangles, none turned against the polygon, each inside it (its centre inside, no corner
// of the polygon inside the triangle, no triangle edge crossing a polygon edge), and their
// areas adding up to the polygon's area. Triangles without area are only counted.
#include "qvtoolkit/math/vector.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace polygon_cover {

struct Flat {
    double x, y;
};

// Twice the signed area of (o, a, b).
inline double turn(const Flat& o, const Flat& a, const Flat& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The turn is zero along the whole infinite line through a and b, so the bounding box limits the
// match to the segment itself. Note that eps bounds a doubled area, not a distance.
inline bool onSegment(const Flat& p, const Flat& a, const Flat& b, double eps)
{
    return std::fabs(turn(a, b, p)) <= eps && p.x >= std::fmin(a.x, b.x) - 1e-12 &&
           p.x <= std::fmax(a.x, b.x) + 1e-12 && p.y >= std::fmin(a.y, b.y) - 1e-12 &&
           p.y <= std::fmax(a.y, b.y) + 1e-12;
}

// Inside and not on the border.
inline bool strictlyInside(const Flat& p, const std::vector<Flat>& polygon, double eps)
{
    bool inside = false;
    // Even-odd count of the edges crossed by a ray towards +x, with j trailing i by one so that
    // the closing edge comes first.
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Flat& a = polygon[i];
        const Flat& b = polygon[j];
        if (onSegment(p, a, b, eps)) return false;
        // Comparing both ends with the same strict > counts a corner at the ray's height once
        // where the outline passes through it, and skips horizontal edges, which would divide by
        // zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

// Each segment must have its ends clearly on opposite sides of the other, so shared corners,
// touching ends and collinear overlap don't count. Triangle edges that run along the outline
// depend on this.
inline bool crossProperly(const Flat& a, const Flat& b, const Flat& c, const Flat& d, double eps)
{
    const double o1 = turn(a, b, c), o2 = turn(a, b, d), o3 = turn(c, d, a), o4 = turn(c, d, b);
    return ((o1 > eps && o2 < -eps) || (o1 < -eps && o2 > eps)) &&
           ((o3 > eps && o4 < -eps) || (o3 < -eps && o4 > eps));
}

}  // namespace polygon_cover

inline ::testing::AssertionResult coversPolygon(const std::vector<qv_Vector>& polygon,
                                                const std::vector<std::array<qv_Vector, 3>>& triangles)
{
    using namespace polygon_cover;
    const std::size_t n = polygon.size();
    // Must precede the count test: n is unsigned, so n - 2 would wrap for one corner.
    if (n < 3) return ::testing::AssertionFailure() << "fewer than three corners";
    if (triangles.size() != n - 2) {
        return ::testing::AssertionFailure() << triangles.size() << " triangles for " << n << " corners";
    }
    // Project across the axis the polygon faces most, turning it counter-clockwise.
    qv_Vector normal(0, 0, 0);
    for (std::size_t i = 0; i < n; ++i) normal += polygon[i] ^ polygon[(i + 1) % n];
    const double size[3] = {std::fabs(normal.x), std::fabs(normal.y), std::fabs(normal.z)};
    // Dropping the largest normal component keeps the projection from collapsing to a line; ties
    // go to x, then y.
    const int axis = size[0] >= size[1] && size[0] >= size[2] ? 0 : (size[1] >= size[2] ? 1 : 2);
    const double facing = axis == 0 ? normal.x : (axis == 1 ? normal.y : normal.z);
    if (facing == 0) return ::testing::AssertionFailure() << "the polygon has no area";
    auto flat = [&](const qv_Vector& p) {
        // The pairs are in cyclic order to keep orientation, and swapping them mirrors a polygon
        // facing the negative axis. The square (0,0), (0,1), (1,1), (1,0) at z = 0 has normal z =
        // -2; swapped, its doubled area is +2.
        const Flat f = axis == 0 ? Flat{p.y, p.z} : (axis == 1 ? Flat{p.z, p.x} : Flat{p.x, p.y});
        return facing > 0 ? f : Flat{f.y, f.x};
    };
    std::vector<Flat> outline;
    for (const qv_Vector& p : polygon) outline.push_back(flat(p));
    double area = 0;
    for (std::size_t i = 0; i < n; ++i) area += turn(Flat{0, 0}, outline[i], outline[(i + 1) % n]);
    const double eps = 1e-9 * std::fabs(area);

    double sum = 0;
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        const Flat a = flat(triangles[t][0]), b = flat(triangles[t][1]), c = flat(triangles[t][2]);
        const double twice = turn(a, b, c);
        if (twice < -eps) return ::testing::AssertionFailure() << "triangle " << t << " is turned over";
        sum += twice;
        // A sliver has no reliable inside, so it skips the position tests, though it still counts
        // towards n - 2.
        if (twice <= eps) continue;
        const Flat centre{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3};
        if (!strictlyInside(centre, outline, eps)) {
            return ::testing::AssertionFailure() << "triangle " << t << " has its centre outside";
        }
        for (std::size_t i = 0; i < n; ++i) {
            const Flat& p = outline[i];
            // The triangle's own corners give a zero turn on two sides, so they never count as
            // inside.
            if (turn(a, b, p) > eps && turn(b, c, p) > eps && turn(c, a, p) > eps) {
                return ::testing::AssertionFailure() << "corner " << i << " lies inside triangle " << t;
            }
            const Flat& q = outline[(i + 1) % n];
            const Flat edges[3][2] = {{a, b}, {b, c}, {c, a}};
            for (const auto& edge : edges) {
                if (crossProperly(edge[0], edge[1], p, q, eps)) {
                    return ::testing::AssertionFailure() << "triangle " << t << " crosses edge " << i;
                }
            }
        }
    }
    if (std::fabs(sum - area) > eps) {
        return ::testing::AssertionFailure() << "areas add up to " << sum / 2 << ", the polygon has " << area / 2;
    }
    return ::testing::AssertionSuccess();
}

#endif
