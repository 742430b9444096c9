#include "qvtoolkit/shape/detail/polygon_triangulation.h"

#include "tests/support/polygon_cover.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using Outline = std::vector<qv_Vector>;

std::vector<int> triangulate(const Outline& polygon)
{
    std::vector<int> triangles;
    qv_triangulatePolygon(polygon, triangles);
    return triangles;
}

std::vector<std::array<qv_Vector, 3>> positions(const Outline& polygon, const std::vector<int>& triangles)
{
    std::vector<std::array<qv_Vector, 3>> out;
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        out.push_back({polygon[triangles[t]], polygon[triangles[t + 1]], polygon[triangles[t + 2]]});
    }
    return out;
}

Outline flat(const std::vector<std::array<double, 2>>& points)
{
    Outline out;
    for (const auto& p : points) out.emplace_back(p[0], p[1], 0.0);
    return out;
}

// An L of area 3, counter-clockwise seen from +z, with its one reflex corner last.
const Outline L_SHAPE = flat({{1, 2}, {0, 2}, {0, 0}, {2, 0}, {2, 1}, {1, 1}});

// A right-pointing arrow: shaft from x = 0 to 2, head from x = 2 to 4.
const Outline ARROW = flat({{0, 1}, {2, 1}, {2, 0}, {4, 1.5}, {2, 3}, {2, 2}, {0, 2}});

// A comb with `teeth` teeth standing on a bar: many reflex corners in a row.
Outline comb(int teeth)
{
    std::vector<std::array<double, 2>> points = {{0, 0}, {2.0 * teeth - 1, 0}};
    for (int k = teeth - 1; k >= 0; --k) {
        const double right = 2.0 * k + 1, left = 2.0 * k;
        points.push_back({right, 3});
        points.push_back({left, 3});
        if (k > 0) {
            points.push_back({left, 1});
            points.push_back({left - 1, 1});
        }
    }
    return flat(points);
}

// A star with `points` spikes.
Outline star(int points, double inner, double outer)
{
    Outline out;
    for (int k = 0; k < 2 * points; ++k) {
        const double angle = 3.141592653589793 * k / points;
        const double r = k % 2 == 0 ? outer : inner;
        out.emplace_back(r * std::cos(angle), r * std::sin(angle), 0.0);
    }
    return out;
}

// A square spiral corridor: long reflex chains that wrap around each other.
Outline spiral()
{
    return flat({{0, 0}, {10, 0}, {10, 10}, {2, 10}, {2, 4}, {6, 4}, {6, 6}, {4, 6}, {4, 8},
                 {8, 8}, {8, 2}, {0, 2}});
}

// Turns a flat outline into the plane through `origin` spanned by u and v.
Outline placed(const Outline& outline, const qv_Vector& origin, const qv_Vector& u, const qv_Vector& v)
{
    Outline out;
    for (const qv_Vector& p : outline) out.push_back(origin + p.x * u + p.y * v);
    return out;
}

Outline reversed(Outline outline)
{
    return Outline(outline.rbegin(), outline.rend());
}

TEST(PolygonTriangulation, ConvexPolygonIsTheFanAroundItsFirstCorner)
{
    const Outline pentagon = flat({{0, 0}, {2, 0}, {3, 1}, {1, 3}, {-1, 1}});
    EXPECT_EQ(triangulate(pentagon), (std::vector<int>{0, 1, 2, 0, 2, 3, 0, 3, 4}));
    EXPECT_EQ(triangulate(flat({{0, 0}, {1, 0}, {0, 1}})), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(triangulate(flat({{0, 0}, {1, 0}})).empty());
    EXPECT_TRUE(triangulate(Outline()).empty());
}

TEST(PolygonTriangulation, LShapeIsCutAroundItsReflexCorner)
{
    // Worked by hand: corner 1 is the first ear; corner 0 is then blocked by the reflex
    // corner 5 ((1, 1) lies in the triangle of corners 5, 0, 2 ... 0, 2, 3), corner 3 is an
    // ear, then corner 4, and corners 2, 5, 0 remain.
    const std::vector<int> triangles = triangulate(L_SHAPE);
    EXPECT_EQ(triangles, (std::vector<int>{0, 1, 2, 2, 3, 4, 2, 4, 5, 2, 5, 0}));
    EXPECT_TRUE(coversPolygon(L_SHAPE, positions(L_SHAPE, triangles)));
    // The fan around corner 0 would reach outside: its second triangle holds (1.2, 1.5).
    const std::vector<int> fan = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5};
    EXPECT_FALSE(coversPolygon(L_SHAPE, positions(L_SHAPE, fan)));
}

TEST(PolygonTriangulation, ConcaveOutlinesAreCoveredExactly)
{
    const qv_Vector u(0.6, 0.0, 0.8), v(0.0, 1.0, 0.0);  // a tilted plane, facing (-0.8, 0, 0.6)
    struct Case {
        std::string name;
        Outline outline;
    };
    const Case cases[] = {
        {"L", L_SHAPE},
        {"arrow", ARROW},
        {"comb", comb(6)},
        {"star", star(7, 0.4, 2.0)},
        {"spiral", spiral()},
        {"clockwise L", reversed(L_SHAPE)},
        {"clockwise arrow", reversed(ARROW)},
        {"tilted arrow", placed(ARROW, qv_Vector(5, -3, 2), u, v)},
        {"arrow facing -x", placed(ARROW, qv_Vector(1, 1, 1), qv_Vector(0, 0, 1), qv_Vector(0, 1, 0))},
        {"comb facing +y", placed(comb(4), qv_Vector(0, 7, 0), qv_Vector(0, 0, 1), qv_Vector(1, 0, 0))},
        {"far from the origin", placed(spiral(), qv_Vector(1e6, -2e6, 5e5), u, v)},
        {"collinear corners on the edges", flat({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {1, 1}, {0, 1}})},
        {"large star", star(100, 1.0, 1.5)},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(coversPolygon(c.outline, positions(c.outline, triangulate(c.outline)))) << c.name;
    }
}

TEST(PolygonTriangulation, RandomStarShapedOutlinesAreCoveredExactly)
{
    // Corners at increasing angles around the origin with random radii: simple outlines
    // with reflex corners anywhere.
    // The plane is tilted: z = x / 4.
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> radius(0.2, 2.0), shift(0.0, 0.9);
    for (int round = 0; round < 200; ++round) {
        const int n = 5 + round % 40;
        Outline outline;
        for (int k = 0; k < n; ++k) {
            const double angle = 2 * 3.141592653589793 * (k + shift(random)) / n;
            const double r = radius(random);
            const double x = r * std::cos(angle);
            outline.emplace_back(x, r * std::sin(angle), 0.25 * x);
        }
        EXPECT_TRUE(coversPolygon(outline, positions(outline, triangulate(outline)))) << "round " << round;
    }
}

TEST(PolygonTriangulation, OutlinesWithoutAreaOrCrossingThemselvesStillGiveEveryTriangle)
{
    const Outline cases[] = {
        flat({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}),                 // all on one line
        Outline(6, qv_Vector(1, 2, 3)),                                // one point
        flat({{0, 0}, {2, 2}, {2, 0}, {0, 2}, {1, 3}}),                 // crossing itself
        star(5, 2.0, 1.0),                                             // inner and outer swapped
        flat({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {4, 0}, {0, 0}, {0, 4}}), // corners repeated
    };
    for (const Outline& outline : cases) {
        const std::vector<int> triangles = triangulate(outline);
        ASSERT_EQ(triangles.size(), 3 * (outline.size() - 2));
        for (int corner : triangles) {
            EXPECT_GE(corner, 0);
            EXPECT_LT(corner, static_cast<int>(outline.size()));
        }
    }
}

}  // namespace
