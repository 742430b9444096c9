// The readers' common build step: a plain mesh takes the flat polygon arrays (as they are, or
// cut into triangles) with the mesh its polygon-list build gives, and the load report tells
// how many polygons were skipped.
#include "qvtoolkit/formats/3dc/3dc_parser.h"
#include "qvtoolkit/formats/load_report.h"
#include "qvtoolkit/formats/text/detail/polygon_array.h"
#include "qvtoolkit/shape/index_face_set.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// A mesh class of its own: the build step hands it lists, as to any class derived from the mesh.
class DerivedMesh : public qv_IndexFaceSet {};

// Puts the corners of the polygons one after another into one number array and closes each with
// endPolygon. An empty polygon is closed too, so it keeps its place: {1,2,3}, {}, {4,5,6} give six
// numbers and three closings.
qv_PolygonArray arrayOf(const qv_ParserData::PolygonList& polygons)
{
    qv_PolygonArray array;
    for (const auto& polygon : polygons) {
        array.numbers.insert(array.numbers.end(), polygon.begin(), polygon.end());
        array.endPolygon();
    }
    return array;
}

template <typename T>
bool sameBits(const std::vector<T>& a, const std::vector<T>& b)
{
    // Equal bits are stricter than ==: 0.0 and -0.0 count as different, while a NaN equals a NaN
    // of the same bits. The empty test comes first because data() of an empty vector may be null,
    // which memcmp must not be given.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// Brings the vertex normals of both meshes up to date first, so the arrays are compared in the
// same state; that is why the meshes are not const. The face count is an ASSERT since the loop at
// the end uses a's count to ask b. A failed ASSERT leaves only this helper, and the calling test
// goes on.
void expectSameMesh(qv_IndexFaceSet& a, qv_IndexFaceSet& b)
{
    a.updateVertexNormals();
    b.updateVertexNormals();
    ASSERT_EQ(a.getFaceCount(), b.getFaceCount());
    EXPECT_EQ(a.getFaceType(), b.getFaceType());
    EXPECT_EQ(a.getSkippedPolygonCount(), b.getSkippedPolygonCount());
    EXPECT_EQ(a.hasFaceMaterial(), b.hasFaceMaterial());
    EXPECT_TRUE(sameBits(a.getVertexArray(), b.getVertexArray()));
    EXPECT_TRUE(sameBits(a.getFaceIndexArray(), b.getFaceIndexArray()));
    EXPECT_TRUE(sameBits(a.getFaceMaterialArray(), b.getFaceMaterialArray()));
    EXPECT_TRUE(sameBits(a.getEdgeList(), b.getEdgeList()));
    EXPECT_TRUE(sameBits(a.getFaceNormalArray(), b.getFaceNormalArray()));
    EXPECT_TRUE(sameBits(a.getVertexNormalArray(), b.getVertexNormalArray()));
    // Equal index arrays are not enough: each face and corner must also lead back to the same
    // polygon and corner of the input.
    for (int f = 0; f < a.getFaceCount(); ++f) {
        EXPECT_EQ(a.getSourcePolygon(f), b.getSourcePolygon(f)) << f;
        for (int k = 0; k < a.getCornerCount(); ++k) EXPECT_EQ(a.getSourceCorner(f, k), b.getSourceCorner(f, k)) << f;
    }
}

// Points on a bumpy grid and polygons of 0 to 9 corners, repeats included: some degenerate,
// some crossing themselves.
struct RandomMix {
    std::vector<qv_Vector> points;
    qv_ParserData::PolygonList polygons;
    std::vector<std::int32_t> materials;
};

// The mix depends on the seed alone, so a failure can be repeated from the seed in the trace. With
// oneKind every polygon has 4 corners, though these may still repeat.
RandomMix randomMix(unsigned seed, bool oneKind)
{
    std::mt19937 random(seed);
    RandomMix mix;
    // The 36 points are stored row by row, so corner number j * 6 + i + 1 is point (i, j). The
    // height takes five steps: i = 1, j = 0 gives 7 % 5 = 2 and so 0.2.
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 6; ++i) mix.points.emplace_back(i, j, 0.1 * ((i * 7 + j * 3) % 5));
    // Corner numbers count from 1, so the range 1 to 36 names just the points made above.
    std::uniform_int_distribution<int> corners(0, 9), vertex(1, 36), material(0, 3);
    for (int p = 0; p < 200; ++p) {
        const int n = oneKind ? 4 : corners(random);
        std::vector<std::int32_t> polygon;
        // A first draw divisible by 5 (7 of the 36 numbers) repeats the previous corner; otherwise
        // a second draw picks the corner. The k > 0 test keeps back() away from an empty polygon.
        for (int k = 0; k < n; ++k) polygon.push_back(vertex(random) % 5 == 0 && k > 0 ? polygon.back() : vertex(random));
        mix.polygons.push_back(polygon);
        mix.materials.push_back(material(random));
    }
    return mix;
}

}  // namespace

TEST(PolygonBuild, ArraysAndListsGiveTheSameMesh)
{
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const RandomMix mix = randomMix(seed, seed % 5 == 0);
        const qv_ReadReport report(nullptr, "test");
        qv_IndexFaceSet fromArrays;
        DerivedMesh fromLists;
        ASSERT_TRUE(qv_buildFromPolygons(&fromArrays, mix.points, arrayOf(mix.polygons), &mix.materials, 0, report, {}));
        ASSERT_TRUE(qv_buildFromPolygons(&fromLists, mix.points, arrayOf(mix.polygons), &mix.materials, 0, report, {}));
        // The reference: built by the mesh itself, without the common build step.
        qv_IndexFaceSet direct;
        ASSERT_TRUE(direct.buildMesh(mix.points, mix.polygons, &mix.materials, 0));
        // In the mixed seeds about 3 polygons in 10 have fewer than 3 corners, so some must be
        // skipped. The seeds 5, 10, 15 and 20 have only quads, where that depends on repeated
        // corners.
        if (seed % 5 != 0) {
            EXPECT_GT(fromArrays.getSkippedPolygonCount(), 0u);
        }
        expectSameMesh(fromArrays, fromLists);
        expectSameMesh(fromArrays, direct);
    }
}

TEST(PolygonBuild, TheReportNotesTheSkippedPolygons)
{
    const std::vector<qv_Vector> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}};
    struct Case {
        qv_ParserData::PolygonList polygons;
        std::vector<std::string> notes;
    };
    // Different corners are counted, not corners: {2, 2, 3} has two and {4, 4, 4} has one, so both
    // are skipped. Each case keeps at least one good polygon, or the build would fail instead of
    // leaving a note.
    const std::vector<Case> cases = {
        {{{1, 2, 3, 4}, {2, 5, 3}}, {}},
        {{{1, 2, 3, 4}, {2, 2, 3}}, {"1 polygon of fewer than 3 different corners skipped"}},
        {{{1, 2, 3, 4, 5}, {2, 2}, {}, {4, 4, 4}}, {"3 polygons of fewer than 3 different corners skipped"}},
    };
    for (const Case& c : cases) {
        qv_IndexFaceSet plain;
        DerivedMesh derived;
        for (qv_IndexFaceSet* mesh : {&plain, static_cast<qv_IndexFaceSet*>(&derived)}) {
            // A new report for each mesh, so notes of the first build cannot show up in the
            // second.
            qv_LoadReport loadReport;
            const qv_ReadReport report(&loadReport, "test");
            ASSERT_TRUE(qv_buildFromPolygons(mesh, points, arrayOf(c.polygons), nullptr, 0, report, {}));
            EXPECT_EQ(loadReport.notes, c.notes);
        }
    }
}

TEST(PolygonBuild, PolygonsWithoutASurfaceFailTheBuildWithTheirLine)
{
    const std::vector<qv_Vector> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    for (bool plain : {true, false}) {
        qv_IndexFaceSet plainMesh;
        DerivedMesh derived;
        qv_LoadReport loadReport;
        const qv_ReadReport report(&loadReport, "test");
        // {1, 2, 1} has two different corners and {3, 3, 3, 3} has one, so no face is left. Of the
        // numbers 7 and 8 the report must carry the first.
        EXPECT_FALSE(qv_buildFromPolygons(plain ? &plainMesh : static_cast<qv_IndexFaceSet*>(&derived), points,
                                          arrayOf({{1, 2, 1}, {3, 3, 3, 3}}), nullptr, 0, report, {7, 8}));
        EXPECT_EQ(loadReport.reason, "no face has 3 different corners");
        EXPECT_EQ(loadReport.line, 7);
    }
}

// The readers that build from lists note the skipped polygons too.
TEST(PolygonBuild, AListReaderNotesTheSkippedPolygons)
{
    const std::string text = "3DC test\nVrts {\n VerS {\n  Posn 0 0 0\n  Posn 1 0 0\n  Posn 1 1 0\n  Posn 0 1 0\n }\n}\n"
                             "Pgns {\n PgSz 4\n Pgon 0,1,2,3\n PgSz 3\n Pgon 0,2,2\n Pgon 1,2,3\n}\n";
    qv_IndexFaceSet mesh;
    qv_LoadReport loadReport;
    qv_3DCParser parser(&mesh);
    parser.setReport(&loadReport);
    ASSERT_TRUE(parser.readData(text, 0));
    // The quad gives two triangles, {0,2,2} none and {1,2,3} one. Face 2 therefore comes from
    // polygon 2: a skipped polygon still counts in the numbering of the sources.
    EXPECT_EQ(mesh.getFaceCount(), 3);
    EXPECT_EQ(mesh.getSourcePolygon(2), 2);
    EXPECT_EQ(loadReport.notes, std::vector<std::string>{"1 polygon of fewer than 3 different corners skipped"});
}
