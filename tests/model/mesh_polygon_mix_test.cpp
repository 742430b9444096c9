// Polygon lists that are not all triangles or all quadrilaterals: the mesh cuts them into
// triangles that cover each polygon with its winding, skips polygons without three
// different corners, and tells for every face and corner where it came from.
#include "qvtoolkit/shape/index_face_set.h"

#include "tests/support/polygon_cover.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Polygons = qv_ParserData::PolygonList;

// The positions of a polygon's corners, a corner equal to the one before it (the last one
// before the first) left out.
std::vector<qv_Vector> outlineOf(const std::vector<qv_Vector>& points, const std::vector<std::int32_t>& polygon)
{
    std::vector<qv_Vector> out;
    const std::size_t n = polygon.size();
    for (std::size_t k = 0; k < n; ++k) {
        if (polygon[k] != polygon[(k + n - 1) % n]) out.push_back(points[static_cast<std::size_t>(polygon[k] - 1)]);
    }
    return out;
}

qv_Vector newellNormal(const std::vector<qv_Vector>& outline)
{
    qv_Vector normal(0, 0, 0);
    for (std::size_t i = 0; i < outline.size(); ++i) normal += outline[i] ^ outline[(i + 1) % outline.size()];
    return normal;
}

struct MixCase {
    const char* name;
    std::vector<qv_Vector> points;
    Polygons polygons;
    int faces;
    std::size_t skipped;
};

// A square, a point right of it and a point above it, in the x-y plane.
const std::vector<qv_Vector> PLANE = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0.5, 0}, {0.5, 2, 0}};

// An L of six corners, concave at its last corner, in a tilted plane (z = 0.5 x + 0.25 y).
std::vector<qv_Vector> tiltedL()
{
    std::vector<qv_Vector> out;
    for (const auto& p : std::vector<std::array<double, 2>>{{1, 2}, {0, 2}, {0, 0}, {2, 0}, {2, 1}, {1, 1}})
        out.emplace_back(p[0], p[1], 0.5 * p[0] + 0.25 * p[1]);
    return out;
}

// A regular pentagon facing +x, counter-clockwise seen from there.
std::vector<qv_Vector> pentagonFacingX()
{
    std::vector<qv_Vector> out;
    for (int k = 0; k < 5; ++k) {
        const double angle = 2 * 3.141592653589793 * k / 5;
        out.emplace_back(0.3, std::cos(angle), std::sin(angle));
    }
    return out;
}

const std::vector<MixCase> CASES = {
    {"triangle and quadrilateral", PLANE, {{1, 2, 3, 4}, {2, 5, 3}}, 3, 0},
    {"quadrilateral after triangles", PLANE, {{2, 5, 3}, {4, 3, 6}, {1, 2, 3, 4}}, 4, 0},
    {"one pentagon", pentagonFacingX(), {{1, 2, 3, 4, 5}}, 3, 0},
    {"pentagon turned the other way", pentagonFacingX(), {{5, 4, 3, 2, 1}}, 3, 0},
    {"concave hexagon", tiltedL(), {{1, 2, 3, 4, 5, 6}}, 4, 0},
    {"concave hexagon starting at its reflex corner", tiltedL(), {{6, 1, 2, 3, 4, 5}}, 4, 0},
    // A dart with its reflex corner (vertex 5) last: the fan around its first corner would
    // lie partly outside it.
    {"concave quadrilateral among triangles", {{0, 0, 0}, {4, 0, 0}, {2, 4, 0}, {0, 4, 0}, {2, 1, 0}},
     {{1, 2, 3}, {2, 3, 1, 5}, {1, 3, 4}}, 4, 0},
    {"repeated corners", PLANE,
     {{1, 2, 3}, {1, 1, 2}, {4, 4, 4, 4}, {1, 2, 1, 2}, {1, 2, 2, 3, 3, 4}, {}, {5}, {4, 1, 3, 3, 6, 4}},
     1 + 2 + 2, 5},
    {"collinear corners", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {0, 1, 0}}, {{1, 2, 3, 4}, {1, 2, 5}, {2, 3, 4, 3, 2}},
     2 + 1 + 2, 0},
};

class PolygonMix : public testing::TestWithParam<MixCase> {};

TEST_P(PolygonMix, CutsEveryPolygonIntoTrianglesThatCoverIt)
{
    const MixCase& c = GetParam();
    std::vector<std::int32_t> materials;
    for (std::size_t p = 0; p < c.polygons.size(); ++p) materials.push_back(10 + static_cast<std::int32_t>(p));

    qv_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.buildMesh(c.points, c.polygons, &materials, 0));
    ASSERT_EQ(mesh.getFaceCount(), c.faces);
    EXPECT_EQ(mesh.getFaceType(), 1);
    EXPECT_EQ(mesh.getSkippedPolygonCount(), c.skipped);
    EXPECT_EQ(mesh.getVertexCount(), static_cast<int>(c.points.size()));
    EXPECT_TRUE(mesh.hasFaceMaterial());

    // Every face names its polygon and, per corner, the polygon corner it stands for; the
    // faces of one polygon come together and polygons keep their order.
    std::vector<std::vector<std::array<qv_Vector, 3>>> cut(c.polygons.size());
    int lastPolygon = -1;
    for (int f = 0; f < mesh.getFaceCount(); ++f) {
        SCOPED_TRACE("face " + std::to_string(f));
        const int p = mesh.getSourcePolygon(f);
        ASSERT_GE(p, lastPolygon);
        ASSERT_LT(p, static_cast<int>(c.polygons.size()));
        lastPolygon = p;
        EXPECT_EQ(mesh.getFaceMaterial(f), materials[static_cast<std::size_t>(p)]);
        const std::vector<std::int32_t>& polygon = c.polygons[static_cast<std::size_t>(p)];
        std::array<qv_Vector, 3> triangle;
        for (int k = 0; k < 3; ++k) {
            const int corner = mesh.getSourceCorner(f, k);
            ASSERT_GE(corner, 0);
            ASSERT_LT(corner, static_cast<int>(polygon.size()));
            EXPECT_EQ(mesh.getFaceVertex(f, k), polygon[static_cast<std::size_t>(corner)] - 1);
            triangle[static_cast<std::size_t>(k)] = c.points[static_cast<std::size_t>(polygon[static_cast<std::size_t>(corner)] - 1)];
        }
        EXPECT_EQ(mesh.getSourceCorner(f, 3), -1);
        cut[static_cast<std::size_t>(p)].push_back(triangle);
    }
    EXPECT_EQ(mesh.getSourcePolygon(mesh.getFaceCount()), -1);

    std::size_t skipped = 0;
    for (std::size_t p = 0; p < c.polygons.size(); ++p) {
        SCOPED_TRACE("polygon " + std::to_string(p));
        const std::vector<qv_Vector> outline = outlineOf(c.points, c.polygons[p]);
        if (cut[p].empty()) {
            ++skipped;
            continue;
        }
        ASSERT_EQ(cut[p].size(), outline.size() - 2);
        const qv_Vector facing = newellNormal(outline);
        if (facing.length() > 0) {
            EXPECT_TRUE(coversPolygon(outline, cut[p]));
            // In space too, every triangle faces the way the polygon does.
            for (const auto& t : cut[p]) EXPECT_GT(((t[1] - t[0]) ^ (t[2] - t[1])) * facing, 0.0);
        } else {
            // All corners on a line: triangles without area.
            for (const auto& t : cut[p]) EXPECT_EQ(((t[1] - t[0]) ^ (t[2] - t[1])).length(), 0.0);
        }
    }
    EXPECT_EQ(skipped, c.skipped);
}

INSTANTIATE_TEST_SUITE_P(Cases, PolygonMix, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<MixCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

}  // namespace

TEST(PolygonMixBuild, ListsOfOneKindAreStoredAsTheyAre)
{
    const Polygons quads = {{1, 2, 3, 4}, {2, 5, 3, 3}};  // the second has a repeated corner
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.buildMesh(PLANE, {{1, 2, 3}, {1, 1, 2}, {4, 3, 6, 1, 1}}, nullptr, 0));
    EXPECT_EQ(mesh.getSkippedPolygonCount(), 1u);
    ASSERT_TRUE(mesh.buildMesh(PLANE, quads, nullptr, 0));
    EXPECT_EQ(mesh.getFaceType(), 2);
    EXPECT_EQ(mesh.getFaceCount(), 2);
    EXPECT_EQ(mesh.getSkippedPolygonCount(), 0u);
    EXPECT_EQ(mesh.getFaceVertex(1, 3), 2);
    EXPECT_EQ(mesh.getSourcePolygon(1), 1);
    EXPECT_EQ(mesh.getSourceCorner(1, 3), 3);
    EXPECT_EQ(mesh.getSourceCorner(1, 4), -1);

    // A triangle without three different corners stays in a list of triangles.
    ASSERT_TRUE(mesh.buildMesh(PLANE, {{1, 2, 3}, {1, 1, 2}}, nullptr, 0));
    EXPECT_EQ(mesh.getFaceCount(), 2);
    EXPECT_EQ(mesh.getSkippedPolygonCount(), 0u);
    EXPECT_EQ(mesh.getFaceVertex(1, 1), 0);
}

TEST(PolygonMixBuild, AMaterialListOfAnotherLengthIsIgnored)
{
    qv_IndexFaceSet mesh;
    const std::vector<std::int32_t> one = {7};
    ASSERT_TRUE(mesh.buildMesh(PLANE, {{1, 2, 3, 4}, {2, 5, 3}}, &one, 0));
    EXPECT_EQ(mesh.getFaceCount(), 3);
    EXPECT_FALSE(mesh.hasFaceMaterial());
    for (int f = 0; f < 3; ++f) EXPECT_EQ(mesh.getFaceMaterial(f), -1);
}

TEST(PolygonMixBuild, NormalsAreThoseOfTheTriangles)
{
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.buildMesh(pentagonFacingX(), {{1, 2, 3, 4, 5}}, nullptr, 0));
    ASSERT_EQ(mesh.getFaceNormalArray().size(), 3u);
    for (int f = 0; f < 3; ++f) {
        const qv_Vector n = mesh.getFaceNormal(f);
        EXPECT_NEAR(n.x, 1.0, 1e-6);
        EXPECT_NEAR(n.y, 0.0, 1e-6);
        EXPECT_NEAR(n.z, 0.0, 1e-6);
    }
    EXPECT_EQ(mesh.getEdgeList().size(), 2u * 7u);  // five sides and two cuts
}

// What the mesh refuses, with why and the first polygon concerned; the mesh before stays.
TEST(PolygonMixBuild, RefusesWhatItCannotBuildAndKeepsTheMeshBefore)
{
    struct Case {
        const char* name;
        Polygons polygons;
        const char* why;
        std::size_t polygon;
    };
    const std::vector<int> big = [] {
        std::vector<int> corners;
        for (int k = 0; k <= static_cast<int>(qv_IndexFaceSet::MAX_POLYGON_CORNERS); ++k) corners.push_back(1 + k % 6);
        return corners;
    }();
    const std::vector<Case> cases = {
        {"only degenerate polygons", {{1, 2}, {3, 3, 4, 4}, {5, 5, 5}}, "no face has 3 different corners", 0},
        {"nothing but empty polygons", {{}, {}}, "no face has 3 different corners", 0},
        {"a vertex out of range in a mix", {{1, 2, 3}, {1, 2, 3, 4, 5}, {1, 2, 7, 4}},
         "a face names a vertex the file does not have", 2},
        {"a vertex out of range in a skipped polygon", {{1, 2, 3}, {0, 0}}, "a face names a vertex the file does not have", 1},
        {"a polygon of too many corners", {{1, 2, 3}, Polygons::value_type(big.begin(), big.end())},
         "a face of more than 4096 corners", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t polygon = 99;
        const char* why = qv_IndexFaceSet::polygonRefusal(PLANE.size(), c.polygons, polygon);
        ASSERT_NE(why, nullptr);
        EXPECT_STREQ(why, c.why);
        EXPECT_EQ(polygon, c.polygon);

        qv_IndexFaceSet mesh;
        ASSERT_TRUE(mesh.buildMesh(PLANE, {{1, 2, 3, 4}, {2, 5, 3}, {1, 1}}, nullptr, 0));
        EXPECT_FALSE(mesh.buildMesh(PLANE, c.polygons, nullptr, 0));
        EXPECT_EQ(mesh.getFaceCount(), 3);
        EXPECT_EQ(mesh.getSkippedPolygonCount(), 1u);
        EXPECT_EQ(mesh.getSourcePolygon(2), 1);
    }
}

TEST(PolygonMixBuild, TheSkippedCountIsTheLastBuilds)
{
    qv_IndexFaceSet mesh;
    EXPECT_EQ(mesh.getSkippedPolygonCount(), 0u);
    ASSERT_TRUE(mesh.buildMesh(PLANE, {{1, 2, 3, 4}, {1, 1, 2}, {2, 2}}, nullptr, 0));
    EXPECT_EQ(mesh.getSkippedPolygonCount(), 2u);
    // An empty list leaves the mesh, but skipped nothing.
    ASSERT_TRUE(mesh.buildMesh(PLANE, Polygons(), nullptr, 0));
    EXPECT_EQ(mesh.getFaceCount(), 2);
    EXPECT_EQ(mesh.getSkippedPolygonCount(), 0u);
    ASSERT_TRUE(mesh.buildMesh(PLANE, {{1, 2, 3, 4}, {1, 1, 2}, {2, 2}}, nullptr, 0));
    const qv_Vector points[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const int corners[3] = {0, 1, 2};
    ASSERT_TRUE(mesh.buildMesh(1, 3, corners, 3, points, 0));
    EXPECT_EQ(mesh.getSkippedPolygonCount(), 0u);
    EXPECT_EQ(mesh.getSourcePolygon(0), 0);
    EXPECT_EQ(mesh.getSourceCorner(0, 2), 2);
}
