/*
 * Draws small meshes and point sets with the face, point and line drawers, then checks the pixels,
 * the GL state left behind and the names recorded in selection passes. A test builds a shape,
 * hands it to a qv_Model that carries material, colours and modes, and passes that model to a
 * drawer. Unlit faces are expected in the ambient colour, lit ones in the value litChannel
 * computes. Frames accumulate until cleared, so clear() comes between draws that are checked
 * separately. The VertexArrays tests run one drawing in both submission modes and compare whole
 * frames.
 */
#include "qvtoolkit/render/shape_drawer.h"

#include "tests/render/gl_fixture.h"
#include "tests/render/mesh_builders.h"

#include "qvtoolkit/scene/model.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "qvtoolkit/shape/point.h"

#include <algorithm>
#include <cmath>

namespace {

using ShapeDrawing = GLTest;

// Fixed-function colour of a face lit by one white directional light with the default
// global ambient (0.2) and no specular light: emission + 0.2 ambient + diffuse * cos.
double litChannel(double emission, double ambient, double diffuse, double cosine)
{
    // A negative cosine means the light is behind the face and adds nothing; sums above 1 clamp as
    // they do in the frame buffer. For emission 0.05, ambient 0.5, diffuse 0.4 and cosine 0.6 the
    // result is 0.05 + 0.1 + 0.24 = 0.39.
    return std::min(1.0, emission + 0.2 * ambient + diffuse * std::max(cosine, 0.0));
}

// ---- faces: material, light, shading ----

TEST_F(ShapeDrawing, LitFaceTakesTheModelMaterialAndTheLight)
{
    qv_IndexFaceSet mesh;
    buildQuad(mesh, -1, -1, 1, 1);
    qv_Model model(&mesh);
    // The first three numbers are the ambient colour, the next three the diffuse one. All channels
    // differ, so a swapped channel or a mixed-up term shows in the result.
    qv_Material m = makeMaterial(0.5, 0.2, 0.1, 0.4, 0.6, 0.2);
    m.setEmission(0.05, 0.0, 0.1);
    m.setSpecular(0.9, 0.9, 0.9);  // the light has no specular part
    model.setMaterial(m);

    const double tilt = std::acos(0.6);  // light at cos 0.6 to the normal
    // The vector is the way the light travels: (-0.8, 0, -0.6). Reversed, it makes a cosine of 0.6
    // with the quad's +z normal.
    directionalLight(-std::sin(tilt), 0, -std::cos(tilt));
    qv_FaceDrawer drawer;
    drawer.draw(&model, true, QV_DRAW_FACES, false);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    expectColor(pixel(32, 32), litChannel(0.05, 0.5, 0.4, 0.6), litChannel(0, 0.2, 0.6, 0.6),
                litChannel(0.1, 0.1, 0.2, 0.6));

    // Unlit: the ambient colour, lighting switched off.
    clear();
    drawer.draw(&model, false, QV_DRAW_FACES, false);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    // Emission is left out as well when unlit: red is 0.5, not 0.55, and blue 0.1, not 0.2.
    expectColor(pixel(32, 32), 0.5, 0.2, 0.1);
}

TEST_F(ShapeDrawing, ChildWithoutMaterialDrawsWithItsParents)
{
    qv_IndexFaceSet mesh;
    buildQuad(mesh, -1, -1, 1, 1);
    qv_Model parent;
    qv_Model child(&mesh);
    // Only the parent has a material, so this colour can reach the child's pixels through the
    // parent link alone.
    parent.setMaterial(makeMaterial(0.1, 0.7, 0.3));
    ASSERT_TRUE(child.setParent(&parent, false));
    qv_FaceDrawer drawer;
    drawer.draw(&child, false, QV_DRAW_FACES, false);
    expectColor(pixel(10, 10), 0.1, 0.7, 0.3);
}

TEST_F(ShapeDrawing, FlatFacesAreEvenAndSmoothFacesBlendAtTheRidge)
{
    qv_IndexFaceSet mesh;
    buildRoof(mesh);
    qv_Model model(&mesh);
    // With black ambient and white diffuse, a pixel's brightness is simply the cosine between
    // normal and light.
    model.setMaterial(makeMaterial(0, 0, 0, 1, 1, 1));
    directionalLight(-1, 0, -1);  // from the upper right: the right face is brighter
    qv_FaceDrawer drawer;

    drawer.draw(&model, true, QV_DRAW_FACES, false);
    // Face normals (-0.5, 0, 1) and (0.5, 0, 1), normalised; light direction (1, 0, 1) / sqrt 2.
    const double left = 0.5 / std::sqrt(1.25 * 2.0);
    // The dot products are -0.5 + 1 = 0.5 and 0.5 + 1 = 1.5, each divided by both vector lengths,
    // which gives about 0.32 on the left and 0.95 on the right.
    const double right = 1.5 / std::sqrt(1.25 * 2.0);
    const int y = 32;
    // Two distant pixels on each face must match the same value, which shows that the shade
    // doesn't vary across it.
    expectColor(pixel(4, y), left, left, left);
    expectColor(pixel(28, y), left, left, left);
    expectColor(pixel(36, y), right, right, right);
    expectColor(pixel(60, y), right, right, right);

    clear();
    model.setSmoothMode(true);
    drawer.draw(&model, true, QV_DRAW_FACES, false);
    // The ridge's vertex normal is +z: both faces shade towards cos 45 there.
    const double ridge = 1.0 / std::sqrt(2.0);
    // Pixels 0 and 63 lie at the outer edges, where the face normals still apply; 31 and 32 touch
    // the ridge from either side. The tolerance of 6 covers the shade change between a pixel's
    // centre and the edge itself.
    EXPECT_NEAR(pixel(0, y)[0], left * 255, 6);
    EXPECT_NEAR(pixel(31, y)[0], ridge * 255, 6);
    EXPECT_NEAR(pixel(32, y)[0], ridge * 255, 6);
    EXPECT_NEAR(pixel(63, y)[0], right * 255, 6);
    // Shade climbs from about 81 at the left edge to 180 at the ridge, some 3 per pixel, so 24
    // pixels apart gives about 75. Flat shading would give 0.
    EXPECT_GT(pixel(28, y)[0] - pixel(4, y)[0], 40);
}

// ---- faces: sides ----

TEST_F(ShapeDrawing, DrawModeBitsChooseTheSidesDrawn)
{
    struct Case {
        std::int32_t bits;
        bool front, back;
        GLboolean culling;
        GLint cullFace;
    };
    // The both-faces bit wins over the back-faces bit, as the last row shows. With culling off,
    // the cull mode is expected to remain GL_BACK.
    const Case cases[] = {
        {QV_DRAW_FACES, true, false, GL_TRUE, GL_BACK},
        {QV_DRAW_FACES | QV_DRAW_BACK_FACES, false, true, GL_TRUE, GL_FRONT},
        {QV_DRAW_FACES | QV_DRAW_BOTH_FACES, true, true, GL_FALSE, GL_BACK},
        {QV_DRAW_FACES | QV_DRAW_BACK_FACES | QV_DRAW_BOTH_FACES, true, true, GL_FALSE, GL_BACK},
    };
    qv_IndexFaceSet facing, away;
    buildQuad(facing, -1, -1, 0, 1);
    // The right half is wound the other way, so the viewer sees its back; red on the left
    // therefore reports front faces and blue on the right back faces.
    buildQuad(away, 0, -1, 1, 1, 0, true);
    qv_Model front(&facing), back(&away);
    front.setMaterial(makeMaterial(1, 0, 0));
    back.setMaterial(makeMaterial(0, 0, 1));
    qv_FaceDrawer drawer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        clear();
        // The second case ends with GL_FRONT. Without this reset that mode could carry over into
        // the cases that expect GL_BACK.
        glCullFace(GL_BACK);
        drawer.draw(&front, false, c.bits, false);
        drawer.draw(&back, false, c.bits, false);
        EXPECT_EQ(pixel(16, 32)[0], c.front ? 255 : 0);
        EXPECT_EQ(pixel(48, 32)[2], c.back ? 255 : 0);
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE), c.culling);
        GLint cullFace = 0;
        glGetIntegerv(GL_CULL_FACE_MODE, &cullFace);
        EXPECT_EQ(cullFace, c.cullFace);
    }
}

TEST_F(ShapeDrawing, MaterialModeZeroDrawsNothingButSetsTheSides)
{
    qv_IndexFaceSet mesh;
    buildGrid(mesh);
    qv_Model model(&mesh);
    model.setMaterial(makeMaterial(1, 1, 1));
    model.setMaterialMode(0);
    model.setDrawMode(QV_DRAW_FACES | QV_DRAW_POINTS | QV_DRAW_LINES);
    model.setPointSize(5);
    // Culling starts enabled so that finding it disabled at the end proves the face drawer applied
    // the both-faces bit although it drew nothing.
    glEnable(GL_CULL_FACE);
    qv_FaceDrawer faces;
    qv_PointDrawer points;
    qv_LineDrawer lines;
    faces.draw(&model, false, QV_DRAW_FACES | QV_DRAW_BOTH_FACES, false);
    points.draw(&model, false);
    lines.draw(&model, false);
    const std::vector<unsigned char> image = frame();
    // A white element would also consist of 0 and 255 bytes, so this check alone can't rule one
    // out. The count below does: a cleared pixel has one 255 byte, its alpha, and a white one has
    // four.
    EXPECT_TRUE(std::all_of(image.begin(), image.end(), [](unsigned char b) { return b == 0 || b == 255; }));
    EXPECT_EQ(std::count(image.begin(), image.end(), 255), GLTest::kSize * GLTest::kSize);  // alpha only
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    // GL_POLYGON_MODE returns two values, front and back, so the array needs room for both.
    GLint modes[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_FILL);
    EXPECT_EQ(modes[1], GL_FILL);
}

// ---- faces: palette materials ----

TEST_F(ShapeDrawing, PerFacePaletteMaterials)
{
    qv_IndexFaceSet mesh;
    buildGrid(mesh);
    mesh.appendMaterial(makeMaterial(1, 0, 0, 0.5, 0, 0));
    mesh.appendMaterial(makeMaterial(0, 1, 0, 0, 0.5, 0));
    // Faces 0 to 3 fill the lower left, lower right, upper left and upper right quarters, sampled
    // at pixels 16 and 48. Index -1 means no material of its own, so face 2 falls back to the
    // model's.
    ASSERT_TRUE(mesh.setFaceMaterial(0, 0));
    ASSERT_TRUE(mesh.setFaceMaterial(1, 1));
    ASSERT_TRUE(mesh.setFaceMaterial(2, -1));
    ASSERT_TRUE(mesh.setFaceMaterial(3, 5));  // outside the palette: the model's material
    qv_Model model(&mesh);
    model.setMaterial(makeMaterial(0, 0, 1, 0, 0, 0.5));
    model.setMaterialMode(2);
    qv_FaceDrawer drawer;

    drawer.draw(&model, false, QV_DRAW_FACES, false);
    expectColor(pixel(16, 16), 1, 0, 0);
    expectColor(pixel(48, 16), 0, 1, 0);
    expectColor(pixel(16, 48), 0, 0, 1);
    expectColor(pixel(48, 48), 0, 0, 1);

    // Lit, with lighting off beforehand: the faces are lit all the same.
    clear();
    glDisable(GL_LIGHTING);
    directionalLight(0, 0, -1);
    drawer.draw(&model, true, QV_DRAW_FACES, false);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    // Light straight on gives 0.2 * 1 + 0.5 = 0.7 in the face's own channel and 0 in the others.
    expectColor(pixel(16, 16), litChannel(0, 1, 0.5, 1), 0, 0);
    expectColor(pixel(48, 16), 0, litChannel(0, 1, 0.5, 1), 0);
    expectColor(pixel(48, 48), 0, 0, litChannel(0, 1, 0.5, 1));

    // Without any face material the whole mesh takes the model's material.
    qv_IndexFaceSet plain;
    buildGrid(plain);
    // The palette isn't empty, but no face refers to it; red in the result would mean that an
    // entry was used without being assigned.
    plain.appendMaterial(makeMaterial(1, 0, 0));
    qv_Model plainModel(&plain);
    plainModel.setMaterial(makeMaterial(0.2, 0.4, 0.6));
    plainModel.setMaterialMode(2);
    clear();
    drawer.draw(&plainModel, false, QV_DRAW_FACES, false);
    expectColor(pixel(16, 16), 0.2, 0.4, 0.6);
    expectColor(pixel(48, 48), 0.2, 0.4, 0.6);
}

TEST_F(ShapeDrawing, ModelAndShapeMaterialModesSelectTheMaterial)
{
    struct Case {
        int modelMode;
        int shapeMode;
        bool listEntry;  // whether the palette list holds a material
        double r, g, b;  // expected ambient colour; negative: nothing drawn
    };
    // Model mode 1 ignores the shape's mode. Model mode 2 defers to the shape: its mode 1 draws
    // with a palette or default material, its mode 3 draws nothing. Model mode 3 draws nothing
    // here even with shape mode 1.
    const Case cases[] = {
        {1, 1, true, 0.3, 0.3, 0.9},   // the model's material
        {1, 3, true, 0.3, 0.3, 0.9},
        {2, 1, true, 0.9, 0.1, 0.1},   // the first palette material
        {2, 1, false, 0.1, 0.8, 0.1},  // empty list: the shape's default material
        {2, 3, true, -1, 0, 0},
        {3, 1, true, -1, 0, 0},
    };
    qv_FaceDrawer drawer;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.modelMode << " " << c.shapeMode << " " << c.listEntry);
        // A new mesh for each case keeps palette entries and modes from leaking into the next one.
        qv_IndexFaceSet mesh;
        buildQuad(mesh, -1, -1, 1, 1);
        mesh.setDefaultMaterial(makeMaterial(0.1, 0.8, 0.1));
        if (c.listEntry) {
            mesh.appendMaterial(makeMaterial(0.9, 0.1, 0.1));
            // The second entry is there to show that the first one is chosen, not the last.
            mesh.appendMaterial(makeMaterial(0.5, 0.5, 0.5));
        }
        mesh.setMaterialMode(static_cast<std::uint8_t>(c.shapeMode));
        qv_Model model(&mesh);
        model.setMaterial(makeMaterial(0.3, 0.3, 0.9));
        model.setMaterialMode(static_cast<std::uint8_t>(c.modelMode));
        clear();
        drawer.draw(&model, false, QV_DRAW_FACES, false);
        if (c.r < 0)
            expectBytes(pixel(32, 32), 0, 0, 0);
        else
            expectColor(pixel(32, 32), c.r, c.g, c.b);
    }
}

TEST_F(ShapeDrawing, FaceTypeZeroDrawsNoFaces)
{
    qv_IndexFaceSet empty;  // never built
    qv_Model model(&empty);
    model.setMaterial(makeMaterial(1, 1, 1));
    model.setSmoothMode(true);
    qv_FaceDrawer drawer;
    // Smooth shading with vertex arrays is tried first, then flat shading, so a mesh without faces
    // goes through both settings.
    drawer.setVertexArrayMode(true);
    drawer.draw(&model, false, QV_DRAW_FACES, false);
    model.setSmoothMode(false);
    drawer.draw(&model, false, QV_DRAW_FACES, false);
    expectBytes(pixel(32, 32), 0, 0, 0);
    // The selection pass must record no hit either, even with a region larger than the view.
    EXPECT_TRUE(pick(32, 32, 80, [&] { drawer.draw(&model, false, QV_DRAW_FACES, true); }).empty());
}

// ---- points and lines ----

TEST_F(ShapeDrawing, PointColourFromTheModelItsParentOrItsMaterial)
{
    qv_IndexFaceSet mesh;
    // centre() puts the corners on the middles of pixels 16 and 48, so points and edges land on
    // known pixels.
    buildQuad(mesh, centre(16), centre(16), centre(48), centre(48));
    qv_Model parent;
    qv_Model model(&mesh);
    model.setMaterial(makeMaterial(0.4, 0.4, 0.0));
    model.setPointSize(5);
    qv_PointDrawer drawer;
    const int x = 16, y = 16;

    drawer.draw(&model, false);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    expectColor(pixel(x, y), 0.4, 0.4, 0.0);
    // Size 5 reaches two pixels to each side of 16, that is 14 to 18; pixel 20 must stay black.
    expectColor(pixel(x + 2, y - 2), 0.4, 0.4, 0.0);  // five pixels wide
    expectBytes(pixel(x + 4, y), 0, 0, 0);

    ASSERT_TRUE(model.setParent(&parent, false));
    // The model has no point colour yet, so its parent's comes before its own material. The colour
    // set on the model further down then overrides the parent's.
    parent.setPointColor(0.0f, 0.6f, 1.0f);
    clear();
    drawer.draw(&model, false);
    expectColor(pixel(x, y), 0.0, 0.6, 1.0);

    model.setPointColor(1.0f, 0.2f, 0.2f);
    clear();
    drawer.draw(&model, false);
    expectColor(pixel(x, y), 1.0, 0.2, 0.2);
}

TEST_F(ShapeDrawing, LineColourAndWidth)
{
    qv_IndexFaceSet mesh;
    buildQuad(mesh, centre(16), centre(16), centre(48), centre(48));
    qv_Model model(&mesh);
    model.setMaterial(makeMaterial(0.9, 0.1, 0.5));
    model.setLineWidth(3);
    qv_LineDrawer drawer;
    drawer.draw(&model, false);
    const int edge = 16;
    // Width 3 centred on row 16 covers rows 15 to 17. The black middle checked below shows that
    // the quad isn't filled.
    expectColor(pixel(32, edge), 0.9, 0.1, 0.5);
    expectColor(pixel(32, edge + 1), 0.9, 0.1, 0.5);
    expectColor(pixel(32, edge - 1), 0.9, 0.1, 0.5);
    expectBytes(pixel(32, 32), 0, 0, 0);

    model.setLineColor(0.0f, 1.0f, 0.0f);
    clear();
    drawer.draw(&model, false);
    expectColor(pixel(edge, 32), 0, 1, 0);

    // A point set has no edges.
    qv_Point points;
    points.appendPoint(qv_Vector(0, 0, 0));
    qv_Model pointModel(&points);
    clear();
    drawer.draw(&pointModel, false);
    expectBytes(pixel(32, 32), 0, 0, 0);
}

TEST_F(ShapeDrawing, PointSetColoursPerPoint)
{
    qv_Point points;
    const double xs[4] = {centre(8), centre(24), centre(40), centre(56)};
    for (double x : xs) points.appendPoint(qv_Vector(x, centre(32), 0));
    points.appendMaterial(makeMaterial(1, 0, 0));
    points.appendMaterial(makeMaterial(0, 1, 0));
    // The first argument is the point, the second the palette index. The indices are crossed,
    // point 0 to green and point 1 to red, so using the point's number as index would fail. Point
    // 3 gets no index and takes the model's colour.
    points.setColorID(0, 1);
    points.setColorID(1, 0);
    points.setColorID(2, 9);  // outside the palette: the model's colour
    qv_Model model(&points);
    model.setPointColor(0.0f, 0.0f, 1.0f);
    model.setMaterialMode(2);
    model.setPointSize(3);
    qv_PointDrawer drawer;
    drawer.draw(&model, false);
    expectColor(pixel(8, 32), 0, 1, 0);
    expectColor(pixel(24, 32), 1, 0, 0);
    expectColor(pixel(40, 32), 0, 0, 1);
    expectColor(pixel(56, 32), 0, 0, 1);

    // With the model's colour only: every point alike; hidden points are left out.
    points.setDrawFlag(3, false);
    model.setMaterialMode(1);
    clear();
    drawer.draw(&model, false);
    expectColor(pixel(8, 32), 0, 0, 1);
    expectColor(pixel(24, 32), 0, 0, 1);
    expectBytes(pixel(56, 32), 0, 0, 0);
}

// ---- vertex arrays ----

class VertexArrays : public GLTest {
protected:
    // The same frame with and without client arrays, and something drawn in it.
    void expectSameFrames(const std::function<void(bool)>& draw)
    {
        // The array pass runs last, so GL state checked after this helper returns is what the
        // array path left.
        clear();
        draw(false);
        const std::vector<unsigned char> immediate = frame();
        clear();
        draw(true);
        const std::vector<unsigned char> arrays = frame();
        EXPECT_TRUE(immediate == arrays);
        // Two blank frames would be equal too, so at least one pixel must have colour. The loop
        // steps over four bytes per pixel and ignores alpha, which is 255 even in a cleared frame.
        int drawn = 0;
        for (std::size_t i = 0; i < arrays.size(); i += 4)
            if (arrays[i] || arrays[i + 1] || arrays[i + 2]) ++drawn;
        EXPECT_GT(drawn, 0) << "nothing was drawn";
    }
};

TEST_F(VertexArrays, SmoothFacesPointsAndEdgesMatchImmediateMode)
{
    qv_IndexFaceSet sphere;
    ASSERT_TRUE(sphere.buildSphere(8, 0.8));
    qv_Model model(&sphere);
    model.setMaterial(makeMaterial(0.2, 0.1, 0.1, 0.7, 0.5, 0.3));
    model.setSmoothMode(true);
    model.setPointColor(1.0f, 1.0f, 0.0f);
    model.setLineColor(0.0f, 1.0f, 1.0f);
    model.setPointSize(3);
    // The light is oblique, so shades vary over the sphere and a wrong normal in the array path
    // would change the frame.
    directionalLight(-0.3, -0.5, -1);
    qv_FaceDrawer faces;
    qv_PointDrawer points;
    qv_LineDrawer lines;
    expectSameFrames([&](bool arrays) {
        faces.setVertexArrayMode(arrays);
        faces.draw(&model, true, QV_DRAW_FACES, false);
    });
    expectSameFrames([&](bool arrays) {
        points.setVertexArrayMode(arrays);
        points.draw(&model, false);
        lines.setVertexArrayMode(arrays);
        lines.draw(&model, false);
    });
    // The array paths leave only the vertex array enabled behind them.
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
}

TEST_F(VertexArrays, PointSetsMatchImmediateModeWithGapsAndHiddenPoints)
{
    qv_Point points;
    // Point i sits at pixel (4 + 8i, 20 + 3i): point 2 at (20, 26), point 5 at (44, 35) and point
    // 6 at (52, 38), the pixels checked below.
    for (int i = 0; i < 8; ++i) points.appendPoint(qv_Vector(centre(4 + 8 * i), centre(20 + 3 * i), 0));
    qv_Model model(&points);
    model.setPointColor(1.0f, 0.5f, 0.0f);
    model.setPointSize(2);
    qv_PointDrawer drawer;
    const auto draw = [&](bool arrays) {
        drawer.setVertexArrayMode(arrays);
        drawer.draw(&model, false);
    };
    expectSameFrames(draw);
    points.setDrawFlag(2, false);  // the array would still hold it
    expectSameFrames(draw);
    expectBytes(pixel(20, 26), 0, 0, 0);
    points.setDrawFlag(2, true);
    points.removePoint(5);  // a gap in the ids
    expectSameFrames(draw);
    expectBytes(pixel(44, 35), 0, 0, 0);
    // Point 6 follows the gap and must still be drawn in its place; an array path that stopped or
    // shifted at the missing id would lose it.
    expectColor(pixel(52, 38), 1, 0.5, 0);
}

// ---- selection names ----

TEST_F(ShapeDrawing, EveryElementIsNamedInTheSelectionPass)
{
    qv_IndexFaceSet mesh;
    buildGrid(mesh);
    qv_Model model(&mesh);
    model.setMaterialMode(0);  // names do not depend on the material
    qv_FaceDrawer faces;
    qv_PointDrawer points;
    qv_LineDrawer lines;
    using Stacks = std::vector<std::vector<std::uint32_t>>;

    // Around the centre of face 3 only; then a region beyond the view, every face in order.
    EXPECT_EQ(pick(48, 48, 3, [&] { faces.draw(&model, false, QV_DRAW_FACES, true); }), (Stacks{{7, 9}}));
    // An element's name is its index times 3 plus its kind: 0 for faces, 1 for edges, 2 for
    // points. Faces 0 to 3 are thus 0, 3, 6 and 9, and the kind can be read back as the remainder.
    EXPECT_EQ(pick(32, 32, 80, [&] { faces.draw(&model, false, QV_DRAW_FACES, true); }),
              (Stacks{{7, 0}, {7, 3}, {7, 6}, {7, 9}}));
    // Vertex 4 is the centre.
    EXPECT_EQ(pick(32, 32, 3, [&] { points.draw(&model, true); }), (Stacks{{7, 4 * 3 + 2}}));
    // The edge from vertex 1 to 4 (the lower half of x = 0); edges are grouped by lower
    // vertex in the order the faces meet them: (0,1) (0,3) (1,4) (1,2) ..., so it is
    // edge 2, named 2 * 3 + 1.
    const std::vector<std::uint32_t>& edges = mesh.getEdgeList();
    EXPECT_EQ(pick(32, 16, 3, [&] { lines.draw(&model, true); }), (Stacks{{7, 7}}));
    // The edge list stores two vertex indices per edge, so half its size is the number of hits.
    EXPECT_EQ(pick(32, 32, 80, [&] { lines.draw(&model, true); }).size(), edges.size() / 2);
}

TEST_F(ShapeDrawing, PointSetNamesSkipHiddenPoints)
{
    qv_Point points;
    for (int i = 0; i < 4; ++i) points.appendPoint(qv_Vector(centre(8 + 16 * i), 0, 0));
    points.setDrawFlag(1, false);
    points.removePoint(2);
    qv_Model model(&points);
    qv_PointDrawer drawer;
    using Stacks = std::vector<std::vector<std::uint32_t>>;
    // Names come from the point's id, not its position among the visible ones: points 0 and 3
    // remain and give 0 * 3 + 2 = 2 and 3 * 3 + 2 = 11.
    EXPECT_EQ(pick(32, 32, 80, [&] { drawer.draw(&model, true); }), (Stacks{{7, 2}, {7, 11}}));
}

}  // namespace
