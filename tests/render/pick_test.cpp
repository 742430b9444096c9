#include "qvtoolkit/render/pick_result.h"
#include "qvtoolkit/render/render_engine.h"

#include "tests/render/gl_fixture.h"
#include "tests/render/scene_builders.h"

#include "qvtoolkit/scene/scene.h"

#include <GL/gl.h>

#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace render_test;

constexpr int SIZE = GLTest::kSize;

TEST(PickResult, EntriesBelongTogetherAndOutOfRangeIsNeutral)
{
    qv_PickResult result;
    EXPECT_EQ(result.getObjectType(), QV_PICK_RESULT);
    EXPECT_EQ(result.size(), 0);

    qv_Model a;
    qv_Model b;
    result.append(&a, 3, QV_PICKED_FACE);
    result.append(&b, 7, QV_PICKED_VERTEX);
    ASSERT_EQ(result.size(), 2);
    EXPECT_EQ(result.getModel(1), &b);
    EXPECT_EQ(result.getElementID(1), 7);
    EXPECT_EQ(result.getElementKind(1), QV_PICKED_VERTEX);
    for (int i : {-1, 2}) {
        EXPECT_EQ(result.getModel(i), nullptr) << i;
        EXPECT_EQ(result.getElementID(i), -1) << i;
        EXPECT_EQ(result.getElementKind(i), 0) << i;
    }

    qv_PickResult copy(result);
    result.clear();
    EXPECT_EQ(result.size(), 0);
    ASSERT_EQ(copy.size(), 2);
    EXPECT_EQ(copy.getModel(0), &a);
    EXPECT_EQ(copy.getElementID(0), 3);
    result = copy;
    EXPECT_EQ(result.size(), 2);
    EXPECT_EQ(result.getElementKind(0), QV_PICKED_FACE);
}

class Picking : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        engine.initialize(SIZE, SIZE);
        engine.setupGLState();
        camera.glSetPosition(0.5, 0.0, 0.0);
        scene.setCamera(&camera);
        engine.bindScene(&scene);
    }

    // Window position of a world point, rounded to the pixel.
    std::pair<int, int> screenOf(const qv_Vector& p)
    {
        qv_Vector s;
        EXPECT_TRUE(engine.worldToScreen(p, &s));
        return {static_cast<int>(std::lround(s.x)), static_cast<int>(std::lround(s.y))};
    }

    using Hit = std::pair<std::int32_t, std::int32_t>;  // kind, id
    static std::vector<Hit> hitsOf(const qv_PickResult& r)
    {
        std::vector<Hit> hits;
        for (int i = 0; i < r.size(); ++i) {
            hits.emplace_back(r.getElementKind(i), r.getElementID(i));
        }
        return hits;
    }

    qv_RenderEngine engine;
    qv_Scene scene;
    qv_Model camera;
};

TEST_F(Picking, OneClickOnACornerFindsTheFaceTheVertexAndItsEdges)
{
    Square square(5.0);
    square.model.setDrawMode(1 | 2 | 4);
    square.model.setPickMode(true);
    scene.addModel(&square.model);
    engine.drawScene(false);

    // Corner 2 of the square, in world coordinates.
    const auto [x, y] = screenOf(qv_Vector(1.0, 1.0, -5.0));
    qv_PickResult result;
    engine.pick(&result, 5, x, y);

    // Faces are drawn first, then points, then edges: the hits come in that order. The
    // square's edges are (0,1) (0,3) (1,2) (2,3): corner 2 ends edges 2 and 3. Kinds are
    // 52 for a face, 49 for a vertex and 51 for an edge.
    const std::vector<Hit> expected = {{52, 0}, {49, 2}, {51, 2}, {51, 3}};
    EXPECT_EQ(hitsOf(result), expected);
    for (int i = 0; i < result.size(); ++i) {
        EXPECT_EQ(result.getModel(i), &square.model);
    }

    // The middle of the square is the face alone.
    const auto [cx, cy] = screenOf(qv_Vector(0.0, 0.0, -5.0));
    engine.pick(&result, 3, cx, cy);
    EXPECT_EQ(hitsOf(result), (std::vector<Hit>{{QV_PICKED_FACE, 0}}));
}

TEST_F(Picking, OnlyPickableModelsAreNamedAndReported)
{
    Square front(4.0);
    Square back(6.0);
    scene.addModel(&front.model);
    scene.addModel(&back.model);
    front.model.setPickMode(true);
    back.model.setPickMode(true);
    engine.drawScene(false);
    const auto [x, y] = screenOf(qv_Vector(0.0, 0.0, -5.0));

    // Both pickable: the hidden one is found too, after the front one; depth plays no part.
    qv_PickResult result;
    engine.pick(&result, 3, x, y);
    ASSERT_EQ(result.size(), 2);
    EXPECT_EQ(result.getModel(0), &front.model);
    EXPECT_EQ(result.getModel(1), &back.model);

    front.model.setPickMode(false);
    engine.pick(&result, 3, x, y);
    ASSERT_EQ(result.size(), 1);
    EXPECT_EQ(result.getModel(0), &back.model);
    EXPECT_EQ(result.getElementKind(0), QV_PICKED_FACE);

    back.model.setPickMode(false);
    engine.pick(&result, 3, x, y);
    EXPECT_EQ(result.size(), 0);
}

TEST_F(Picking, EmptyBackgroundAndEmptySquaresFindNothing)
{
    Square square(5.0);
    square.model.setPickMode(true);
    scene.addModel(&square.model);
    engine.drawScene(false);
    const auto [x, y] = screenOf(qv_Vector(0.0, 0.0, -5.0));

    qv_PickResult result;
    result.append(&square.model, 1, QV_PICKED_EDGE);
    engine.pick(&result, 3, 1, 1);
    EXPECT_EQ(result.size(), 0);

    // A square of no pixels covers nothing, even over the model.
    result.append(&square.model, 1, QV_PICKED_EDGE);
    engine.pick(&result, 0, x, y);
    EXPECT_EQ(result.size(), 0);

    // Without a result nothing happens, and GL stays in render mode.
    engine.pick(nullptr, 3, x, y);
    GLint mode = 0;
    glGetIntegerv(GL_RENDER_MODE, &mode);
    EXPECT_EQ(mode, GL_RENDER);
}

TEST_F(Picking, ThePickRestoresTheViewForTheNextFrame)
{
    Square square(5.0);
    square.model.setPickMode(true);
    square.model.setMaterial(flatMaterial(1.0, 0.0, 1.0));
    scene.addModel(&square.model);
    engine.drawScene(false);
    qv_Vector before;
    ASSERT_TRUE(engine.worldToScreen(qv_Vector(0.3, 0.2, -5.0), &before));

    qv_PickResult result;
    engine.pick(&result, 3, 40, 30);
    qv_Vector after;
    ASSERT_TRUE(engine.worldToScreen(qv_Vector(0.3, 0.2, -5.0), &after));
    EXPECT_EQ(after, before);

    engine.drawScene(false);
    qv_Image image;
    ASSERT_TRUE(engine.readPixels(&image, true));
    const auto [x, y] = screenOf(qv_Vector(0.0, 0.0, -5.0));
    EXPECT_TRUE(nearColor(imagePixel(image, x, y), {255, 0, 255}));
}

struct OverflowCase {
    const char* name;
    int faces;
};

void PrintTo(const OverflowCase& c, std::ostream* os)
{
    *os << c.name;
}

class PickingOverflow : public Picking, public testing::WithParamInterface<OverflowCase> {};

// Coincident triangles under one pixel: one hit record each. Beyond 512 records the
// selection buffer overflows, grows and the pass runs again: every triangle is still found,
// in drawing order.
TEST_P(PickingOverflow, EveryHitIsReportedHoweverManyLieUnderThePixel)
{
    const OverflowCase& c = GetParam();
    const qv_Vector corners[3] = {qv_Vector(-1.0, -1.0, -5.0), qv_Vector(1.0, -1.0, -5.0),
                                  qv_Vector(0.0, 1.0, -5.0)};
    std::vector<int> indices;
    for (int i = 0; i < c.faces; ++i) {
        indices.insert(indices.end(), {0, 1, 2});
    }
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.buildMesh(c.faces, 3, indices.data(), 3, corners, 0));
    qv_Model model(&mesh);
    model.setPickMode(true);
    scene.addModel(&model);
    engine.drawScene(false);
    const auto [x, y] = screenOf(qv_Vector(0.0, -0.5, -5.0));

    qv_PickResult result;
    for (int round = 0; round < 2; ++round) {  // the second pick runs in the grown buffer
        engine.pick(&result, 1, x, y);
        ASSERT_EQ(result.size(), c.faces) << "round " << round;
        for (int i = 0; i < result.size(); ++i) {
            ASSERT_EQ(result.getElementID(i), i) << "round " << round;
            ASSERT_EQ(result.getElementKind(i), QV_PICKED_FACE);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PickingOverflow,
                         testing::Values(OverflowCase{"fits", 512}, OverflowCase{"overflows", 513},
                                         OverflowCase{"overflowsTwice", 2 * 512 * 4 + 1}),
                         [](const testing::TestParamInfo<OverflowCase>& info) {
                             return std::string(info.param.name);
                         });

// A fine grid of triangles in front of the camera: a few pixels hold more than a thousand of
// them, far more than the first selection buffer takes. The pick still finds the triangle
// under the click, and only triangles near it.
TEST_F(Picking, ADenseMeshIsPickedAtAnyPoint)
{
    constexpr int cells = 200;  // per side, over [-1, 1]^2; two triangles per cell
    constexpr double step = 2.0 / cells;
    std::vector<qv_Vector> points;
    for (int j = 0; j <= cells; ++j) {
        for (int i = 0; i <= cells; ++i) {
            points.emplace_back(-1.0 + i * step, -1.0 + j * step, -5.0);
        }
    }
    // Cell (i, j) holds face 2 (j cells + i), below its rising diagonal, and the next one above it.
    std::vector<int> indices;
    for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
            const int corner = j * (cells + 1) + i;
            indices.insert(indices.end(), {corner, corner + 1, corner + cells + 2});
            indices.insert(indices.end(), {corner, corner + cells + 2, corner + cells + 1});
        }
    }
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.buildMesh(2 * cells * cells, 3, indices.data(), static_cast<int>(points.size()),
                               points.data(), 0));
    qv_Model model(&mesh);
    model.setPickMode(true);
    scene.addModel(&model);
    engine.drawScene(false);

    // Inside cell (113, 104), below its diagonal.
    const int cellX = 113;
    const int cellY = 104;
    const qv_Vector target(-1.0 + (cellX + 0.7) * step, -1.0 + (cellY + 0.3) * step, -5.0);
    const int targetFace = 2 * (cellY * cells + cellX);
    const auto [x, y] = screenOf(target);

    qv_PickResult result;
    engine.pick(&result, 5, x, y);
    EXPECT_GT(result.size(), 512);
    bool found = false;
    for (int i = 0; i < result.size(); ++i) {
        EXPECT_EQ(result.getModel(i), &model);
        EXPECT_EQ(result.getElementKind(i), QV_PICKED_FACE);
        // The centre of the triangle's cell lies near the picked square: within half its side,
        // plus a cell (a fifth of a pixel), plus the pixel by which counting rows from the
        // top may differ between picking and the conversion.
        const int cell = result.getElementID(i) / 2;
        const qv_Vector centre(-1.0 + (cell % cells + 0.5) * step, -1.0 + (cell / cells + 0.5) * step, -5.0);
        qv_Vector s;
        ASSERT_TRUE(engine.worldToScreen(centre, &s));
        EXPECT_LE(std::fabs(s.x - x), 4.0) << result.getElementID(i);
        EXPECT_LE(std::fabs(s.y - y), 4.0) << result.getElementID(i);
        found = found || result.getElementID(i) == targetFace;
    }
    EXPECT_TRUE(found);
}

}  // namespace
