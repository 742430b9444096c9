/*
 * Draws small scenes with the render engine into the shared off-screen context and checks the
 * pixels, the GL state and the coordinate conversions that result. The fixture resets GL, then
 * initialises and sets up an engine of its own; a test binds a scene, draws a frame and looks at
 * the image read from the back buffer, whose row 0 is at the top. The engine counter belongs to
 * the whole process and decides whether an engine may keep its projection between frames. The
 * checks that it does keep it therefore run in a separate process.
 */
#include "qvtoolkit/render/render_engine.h"

#include "tests/render/gl_fixture.h"
#include "tests/render/scene_builders.h"
#include "tests/support/compare.h"

#include "qvtoolkit/render/plane.h"
#include "qvtoolkit/scene/light.h"
#include "qvtoolkit/scene/model.h"
#include "qvtoolkit/scene/projection.h"
#include "qvtoolkit/scene/scene.h"
#include "qvtoolkit/shape/texture.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>

namespace {

using namespace render_test;

constexpr double PI = 3.141592653589793;
constexpr int SIZE = GLTest::kSize;
// With 64 pixels the centre of the view is a pixel corner, at 32.0, so the centre of pixel MID
// lies half a pixel beside it.
constexpr int MID = SIZE / 2;

class RenderEngine : public GLTest {
protected:
    void SetUp() override
    {
        // The base call must come first: it makes the context current, and its neutral state would
        // otherwise undo part of setupGLState, such as back-face culling.
        GLTest::SetUp();
        engine.initialize(SIZE, SIZE);
        engine.setupGLState();
    }

    // Draws one frame and reads the back buffer.
    void frame()
    {
        engine.drawScene(false);
        ASSERT_TRUE(engine.readPixels(&image, true));
    }
    // Hides GLTest::pixel, which asks GL and counts rows from the bottom. This one looks in the
    // image of the last frame() and counts from the top, so drawing done since then does not show.
    Rgb pixel(int x, int y) const { return imagePixel(image, x, y); }

    qv_RenderEngine engine;
    qv_Image image;
};

void readProjection(double* m)
{
    glGetDoublev(GL_PROJECTION_MATRIX, m);
}

// Overwrites the projection matrix with values no projection of the engine produces.
const double sentinel[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 5};

// Plants a marker: if it is still there after a call on the engine, that call did not load a
// projection. The matrix mode goes back to model-view so that later matrix calls do not change the
// marker.
void loadSentinel()
{
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(sentinel);
    glMatrixMode(GL_MODELVIEW);
}

bool projectionIsSentinel()
{
    double m[16];
    readProjection(m);
    for (int i = 0; i < 16; ++i) {
        // Exact comparison works because small whole numbers survive GL's single-precision storage
        // unchanged.
        if (m[i] != sentinel[i]) {
            return false;
        }
    }
    return true;
}


// --- initial state, counter ---

TEST_F(RenderEngine, InitialGLStateFollowsTheSetupTable)
{
    // Three switches are set against the table first, so the second setup has to change them and
    // cannot pass on what the fixture left behind.
    glEnable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    engine.setupGLState();

    struct Switch {
        GLenum cap;
        bool on;
    };
    const Switch switches[] = {{GL_LIGHTING, false},    {GL_DEPTH_TEST, true},
                               {GL_ALPHA_TEST, true},   {GL_NORMALIZE, true},
                               {GL_POINT_SMOOTH, true}, {GL_LINE_SMOOTH, true},
                               {GL_CULL_FACE, true},    {GL_POLYGON_OFFSET_FILL, true},
                               {GL_BLEND, false}};
    for (const Switch& s : switches) {
        EXPECT_EQ(glIsEnabled(s.cap) == GL_TRUE, s.on) << "capability 0x" << std::hex << s.cap;
    }
    struct Value {
        GLenum name;
        GLint expected;
    };
    const Value values[] = {{GL_POINT_SMOOTH_HINT, GL_NICEST}, {GL_LINE_SMOOTH_HINT, GL_NICEST},
                            {GL_BLEND_SRC, GL_SRC_ALPHA},      {GL_BLEND_DST, GL_ONE_MINUS_SRC_ALPHA},
                            {GL_CULL_FACE_MODE, GL_BACK},      {GL_SHADE_MODEL, GL_FLAT},
                            {GL_UNPACK_ALIGNMENT, 1},          {GL_ALPHA_TEST_FUNC, GL_GREATER}};
    for (const Value& v : values) {
        GLint actual = 0;
        glGetIntegerv(v.name, &actual);
        EXPECT_EQ(actual, v.expected) << "state 0x" << std::hex << v.name;
    }
    // This query writes two values, one for front faces and one for back faces, so it cannot share
    // the single-integer loop above.
    GLint polygonMode[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    EXPECT_EQ(polygonMode[0], GL_FILL);
    GLfloat f = 0.0f;
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &f);
    EXPECT_FLOAT_EQ(f, 1.0f);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &f);
    EXPECT_FLOAT_EQ(f, 1.0f);
    glGetFloatv(GL_ALPHA_TEST_REF, &f);
    EXPECT_NEAR(f, 0.01f, 1e-6f);
}

TEST_F(RenderEngine, InitialisationAndReleaseCountEngines)
{
    // Earlier tests in the same process have already moved the counter, so the checks use
    // differences. The value before initialising becomes the new engine's ID.
    const std::uint32_t before = qv_RenderEngine::getEngineCounter();
    qv_RenderEngine other;
    other.initialize(10, 20);
    EXPECT_EQ(other.getEngineID(), static_cast<std::int32_t>(before));
    EXPECT_EQ(qv_RenderEngine::getEngineCounter(), before + 1);
    EXPECT_EQ(other.getWidth(), 10);
    EXPECT_EQ(other.getHeight(), 20);
    EXPECT_EQ(other.getScene(), nullptr);
    EXPECT_TRUE(other.getVertexArrayMode());
    EXPECT_TRUE(other.getTextureBindCache());

    other.setVertexArrayMode(false);
    other.setTextureBindCache(false);
    EXPECT_FALSE(other.getVertexArrayMode());
    EXPECT_FALSE(other.getTextureBindCache());

    other.releaseTextures();
    // A release counts up as well: the counter never goes back and is not the number of live
    // engines.
    EXPECT_EQ(qv_RenderEngine::getEngineCounter(), before + 2);
}

// --- background and lighting ---

TEST_F(RenderEngine, AFrameWithoutASceneClearsToBlack)
{
    // Red is put into the buffer first, so black can only come from the frame's own clear.
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    frame();
    EXPECT_TRUE(nearColor(pixel(0, 0), {0, 0, 0}, 0));
    EXPECT_TRUE(nearColor(pixel(MID, MID), {0, 0, 0}, 0));
}

TEST_F(RenderEngine, SceneBackgroundColourAndPlainDisplayList)
{
    qv_Scene scene;
    scene.setBackgroundColor(0.2, 0.4, 0.6);
    engine.bindScene(&scene);
    frame();
    // 0.2, 0.4 and 0.6 times 255 are 51, 102 and 153. The pixel has unequal coordinates near a
    // corner, where nothing is drawn.
    EXPECT_TRUE(nearColor(pixel(3, 5), {51, 102, 153}, 1));
    EXPECT_EQ(image.getAlpha(3, 5), 255);

    // A plain display list has no background of its own: black.
    qv_DisplayList list;
    engine.bindScene(&list);
    frame();
    EXPECT_TRUE(nearColor(pixel(3, 5), {0, 0, 0}, 0));
}

TEST_F(RenderEngine, AFaceIsLitByAParallelLightAlongItsDirection)
{
    qv_Scene scene;
    Square square(5.0);
    square.model.setMaterial(flatMaterial(0.8, 0.4, 0.2));
    scene.addModel(&square.model);

    qv_Light light(QV_LIGHT_PARALLEL);
    qv_Model lamp(&light);
    qv_Material lampColors;
    lampColors.setAmbient(0.0, 0.0, 0.0);
    lampColors.setDiffuse(0.5, 1.0, 1.0);
    lampColors.setSpecular(0.0, 0.0, 0.0);
    lamp.setMaterial(lampColors);
    scene.addModel(&lamp);
    engine.bindScene(&scene);

    // Shining straight at the front of the square: the full diffuse product. The light
    // model's global ambient (0.2) meets the square's ambient colour.
    const Rgb ambient{static_cast<int>(std::lround(0.2 * 0.8 * 255)),
                      static_cast<int>(std::lround(0.2 * 0.4 * 255)),
                      static_cast<int>(std::lround(0.2 * 0.2 * 255))};
    frame();
    // The lamp's diffuse (0.5, 1, 1) times the square's (0.8, 0.4, 0.2) is (0.4, 0.4, 0.2), or
    // 102, 102, 51. The ambient part adds 41, 20 and 10.
    EXPECT_TRUE(nearColor(pixel(MID, MID), {102 + ambient.r, 102 + ambient.g, 51 + ambient.b}));

    // Tilted by 60 degrees: half of it.
    lamp.glSetAngle(0.0, -PI / 3.0, 0.0);
    frame();
    // The cosine of 60 degrees is 0.5, which halves only the diffuse part; 25.5 rounds up to 26.
    EXPECT_TRUE(nearColor(pixel(MID, MID), {51 + ambient.r, 51 + ambient.g, 26 + ambient.b}));

    // From behind the square: only the ambient part.
    lamp.glSetAngle(PI, 0.0, 0.0);
    frame();
    EXPECT_TRUE(nearColor(pixel(MID, MID), ambient));
}

TEST_F(RenderEngine, WithoutLightsShapesAreDrawnInTheirAmbientColour)
{
    qv_Scene scene;
    Square square(5.0);
    square.model.setMaterial(flatMaterial(0.1, 0.7, 0.3));
    scene.addModel(&square.model);
    engine.bindScene(&scene);
    frame();
    // With lighting off the ambient colour is used as it stands, without the global factor of 0.2:
    // 0.1, 0.7 and 0.3 give 25.5, 178.5 and 76.5, rounded up.
    EXPECT_TRUE(nearColor(pixel(MID, MID), {26, 179, 77}));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
}

struct LightCase {
    const char* name;
    std::int32_t kind;
    double x, y, z;          // light model position
    double h, p;             // light model heading and pitch
    double cameraZ;          // camera position on the z axis
    GLfloat position[4];     // expected GL position in eye coordinates
    GLfloat cutoff;          // expected GL spot cut-off
};

// GoogleTest calls this overload when it prints a parameter; without it a failure would show the
// raw bytes of the struct.
void PrintTo(const LightCase& c, std::ostream* os)
{
    *os << c.name;
}

class RenderEngineLights : public RenderEngine, public testing::WithParamInterface<LightCase> {};

TEST_P(RenderEngineLights, LightModelsBecomeGLLightsInWorldCoordinates)
{
    const LightCase& c = GetParam();
    qv_Scene scene;
    qv_Model camera;
    camera.glSetPosition(0.0, 0.0, c.cameraZ);
    scene.setCamera(&camera);

    qv_Light light(c.kind);
    light.setAttenuation(0.5, 0.25);
    light.setSpotExponent(4.0);
    // The light takes radians while GL wants degrees, so the spot case expects 30.
    light.setSpotCutOff(PI / 6.0);
    qv_Model lamp(&light);
    lamp.glSetPosition(c.x, c.y, c.z);
    lamp.glSetAngle(c.h, c.p, 0.0);
    qv_Material colors;
    colors.setAmbient(0.1, 0.2, 0.3);
    colors.setDiffuse(0.4, 0.5, 0.6);
    colors.setSpecular(0.7, 0.8, 0.9);
    lamp.setMaterial(colors);
    scene.addModel(&lamp);
    engine.bindScene(&scene);
    frame();

    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    GLfloat v[4];
    // GL hands back the position as transformed by the model-view matrix in force when the light
    // was set, that is in eye coordinates. A lamp at z = 3 seen from a camera at z = 5 therefore
    // reads -2.
    glGetLightfv(GL_LIGHT0, GL_POSITION, v);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(v[i], c.position[i], 1e-5) << "position " << i;
    }
    glGetLightfv(GL_LIGHT0, GL_SPOT_CUTOFF, v);
    EXPECT_NEAR(v[0], c.cutoff, 1e-4);
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, v);
    EXPECT_NEAR(v[0], 0.4f, 1e-6);
    EXPECT_NEAR(v[2], 0.6f, 1e-6);
    glGetLightfv(GL_LIGHT0, GL_AMBIENT, v);
    EXPECT_NEAR(v[1], 0.2f, 1e-6);
    glGetLightfv(GL_LIGHT0, GL_SPECULAR, v);
    EXPECT_NEAR(v[2], 0.9f, 1e-6);
    // GL does not attenuate a light whose position has w = 0, so these two values matter only for
    // point and spot lights.
    if (c.kind != QV_LIGHT_PARALLEL) {
        glGetLightfv(GL_LIGHT0, GL_LINEAR_ATTENUATION, v);
        EXPECT_FLOAT_EQ(v[0], 0.5f);
        glGetLightfv(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, v);
        EXPECT_FLOAT_EQ(v[0], 0.25f);
    }
    if (c.kind == QV_LIGHT_SPOT) {
        glGetLightfv(GL_LIGHT0, GL_SPOT_EXPONENT, v);
        EXPECT_FLOAT_EQ(v[0], 4.0f);
        // The spot direction is kept in eye coordinates too. The camera is not turned in the spot
        // case, so a pitch of -PI / 2 still reads as straight down.
        glGetLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, v);
        EXPECT_NEAR(v[0], 0.0f, 1e-6);
        EXPECT_NEAR(v[1], -1.0f, 1e-6);
        EXPECT_NEAR(v[2], 0.0f, 1e-6);
    }
}

// The last argument turns each case's name into part of the test name, so the names must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RenderEngineLights,
    testing::Values(
        // Facing straight down: the light comes from above.
        LightCase{"parallel", QV_LIGHT_PARALLEL, 1, 2, 3, 0.0, -PI / 2, 0.0, {0, 1, 0, 0}, 180},
        LightCase{"point", QV_LIGHT_POINT, 1, 2, 3, 0.0, 0.0, 0.0, {1, 2, 3, 1}, 180},
        LightCase{"pointSeenFromAMovedCamera", QV_LIGHT_POINT, 1, 2, 3, 0.0, 0.0, 5.0,
                  {1, 2, -2, 1}, 180},
        LightCase{"spot", QV_LIGHT_SPOT, 1, 2, 3, 0.0, -PI / 2, 0.0, {1, 2, 3, 1}, 30}),
    [](const testing::TestParamInfo<LightCase>& info) { return std::string(info.param.name); });

TEST_F(RenderEngine, ASpotLightSlotTurnedParallelLosesItsCone)
{
    qv_Scene scene;
    qv_Light light(QV_LIGHT_SPOT);
    qv_Model lamp(&light);
    scene.addModel(&lamp);
    engine.bindScene(&scene);
    frame();
    GLfloat cutoff = 0.0f;
    glGetLightfv(GL_LIGHT0, GL_SPOT_CUTOFF, &cutoff);
    // The cut-off was never set on this light: its starting value is expected to be PI / 16, or
    // 11.25 degrees.
    EXPECT_NEAR(cutoff, 180.0 / 16.0, 1e-4);

    // GL keeps a slot's cut-off until it is set again. The slot used for the spot must be put back
    // to 180, GL's value for no cone, or the parallel light would inherit the narrow one.
    light.setLightType(QV_LIGHT_PARALLEL);
    frame();
    glGetLightfv(GL_LIGHT0, GL_SPOT_CUTOFF, &cutoff);
    EXPECT_FLOAT_EQ(cutoff, 180.0f);
}

TEST_F(RenderEngine, AtMostEightLightsAndStaleOnesAreSwitchedOff)
{
    qv_Scene scene;
    qv_Light light(QV_LIGHT_POINT);
    // Nine models share one light shape, one more than the eight slots that GL guarantees. An
    // attempt to use a slot GL does not have would leave an error for TearDown to find.
    qv_Model lamps[9];
    for (qv_Model& lamp : lamps) {
        lamp.setShape(&light);
        scene.addModel(&lamp);
    }
    engine.bindScene(&scene);
    frame();
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(glIsEnabled(static_cast<GLenum>(GL_LIGHT0 + i))) << "light " << i;
    }

    // Slots 2 to 7 are still on from the last frame, so the next one has to switch them off and
    // not merely leave them unset.
    for (int i = 2; i < 9; ++i) {
        scene.removeModel(&lamps[i]);
    }
    frame();
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    for (int i = 2; i < 8; ++i) {
        EXPECT_FALSE(glIsEnabled(static_cast<GLenum>(GL_LIGHT0 + i))) << "light " << i;
    }
}

TEST_F(RenderEngine, DrawModeZeroLeavesTheLightingSwitchAlone)
{
    qv_Scene scene;
    qv_Light light(QV_LIGHT_PARALLEL);
    qv_Model lamp(&light);
    scene.addModel(&lamp);
    Square square(5.0);
    scene.addModel(&square.model);
    engine.bindScene(&scene);

    square.model.setDrawMode(0);
    // Turned off by hand so that a change made by the frame would show. The scene has a light, but
    // its only other model draws nothing, so no shape asks for lighting.
    glDisable(GL_LIGHTING);
    frame();
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(nearColor(pixel(MID, MID), {0, 0, 0}, 0));

    // The same model drawn with faces leaves lighting on, as the scene has a light.
    square.model.setDrawMode(4);
    frame();
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
}

TEST_F(RenderEngine, APlainShapeAfterATexturedOneIsDrawnWithoutTheTexture)
{
    qv_Image picture(4, 4);
    picture.fill(255, 128, 0, 255);
    qv_RectTexture rect(&picture);
    rect.setTextureMode(0);
    qv_Model textured(&rect);
    textured.glSetPosition(1.2, 0.0, -5.0);
    Square plain(5.0, 0.5);
    plain.model.glSetPosition(-1.2, 0.0, -5.0);
    plain.model.setMaterial(flatMaterial(0.0, 0.0, 1.0));

    // The textured shape comes last, so every frame starts with texturing left on.
    qv_Scene scene;
    scene.addModel(&plain.model);
    scene.addModel(&textured);
    engine.bindScene(&scene);
    qv_Vector left;
    qv_Vector right;
    // The second round starts in the state the first one left, with texturing on, and so shows
    // whether the plain shape turns it off for itself.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        frame();
        ASSERT_TRUE(engine.worldToScreen(qv_Vector(-1.2, 0.0, -5.0), &left));
        ASSERT_TRUE(engine.worldToScreen(qv_Vector(1.2, 0.0, -5.0), &right));
        EXPECT_TRUE(nearColor(pixel(static_cast<int>(left.x), static_cast<int>(left.y)), {0, 0, 255}));
        EXPECT_TRUE(nearColor(pixel(static_cast<int>(right.x), static_cast<int>(right.y)), {255, 128, 0}));
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    }

    // Adding the plain shape again puts it at the end of the drawing order, so this frame must
    // finish with texturing off.
    scene.addModel(&plain.model);  // now last
    frame();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(nearColor(pixel(static_cast<int>(left.x), static_cast<int>(left.y)), {0, 0, 255}));
}

// --- transforms ---

TEST_F(RenderEngine, ModelsAreDrawnThroughTheirParentsAndWithTheirScale)
{
    qv_Scene scene;
    qv_Model rig;
    rig.glSetPosition(0.0, 0.0, -10.0);
    Square square(0.0, 0.25);
    square.model.glSetPosition(2.0, 0.0, 0.0);
    // The position set before stays relative to the new parent: (2, 0, 0) under a rig at (0, 0,
    // -10) puts the square at (2, 0, -10) in the world.
    ASSERT_TRUE(square.model.setParent(&rig, false));
    square.model.setMaterial(flatMaterial(1.0, 1.0, 1.0));
    scene.addModel(&square.model);
    engine.bindScene(&scene);
    frame();

    qv_Vector at;
    ASSERT_TRUE(engine.worldToScreen(qv_Vector(2.0, 0.0, -10.0), &at));
    EXPECT_GT(at.x, MID + 4);
    EXPECT_TRUE(nearColor(pixel(static_cast<int>(at.x), static_cast<int>(at.y)), {255, 255, 255}));
    // The mirrored column must stay black, which rules out a flipped x axis and a square that
    // covers both places.
    EXPECT_TRUE(nearColor(pixel(SIZE - 1 - static_cast<int>(at.x), static_cast<int>(at.y)), {0, 0, 0}));

    // An edge point of a square four times the size lies outside until the scale applies.
    ASSERT_TRUE(engine.worldToScreen(qv_Vector(2.8, 0.0, -10.0), &at));
    const int x = static_cast<int>(at.x);
    const int y = static_cast<int>(at.y);
    EXPECT_TRUE(nearColor(pixel(x, y), {0, 0, 0}, 0));
    ASSERT_TRUE(square.model.setScale(2.0, 2.0, 1.0));
    // The scales multiply: half a side of 0.25 becomes 0.5 and then 1.0. The tested point is 0.8
    // from the centre, so one of the two calls alone would not reach it.
    ASSERT_TRUE(square.model.setScale(2.0));
    frame();
    EXPECT_TRUE(nearColor(pixel(x, y), {255, 255, 255}));
}

TEST_F(RenderEngine, TheCameraSeesAlongItsOwnDirectionThroughItsParent)
{
    qv_Scene scene;
    // A square at (2, 0, -5) facing -x would be seen edge-on from the default camera.
    Square square(0.0);
    square.model.glSetPosition(7.0, 0.0, 1.0);
    square.model.glSetAngle(PI / 2.0, 0.0, 0.0);  // faces +x, so its front looks at -x
    square.model.setMaterial(flatMaterial(0.0, 1.0, 0.0));
    scene.addModel(&square.model);

    qv_Model rig;
    // The camera keeps its own position at the origin of the rig, so it stands at (2, 0, 1). The
    // square at (7, 0, 1) is then five units straight ahead.
    rig.glSetPosition(2.0, 0.0, 1.0);
    qv_Model camera;
    ASSERT_TRUE(camera.setParent(&rig, false));
    camera.glSetAngle(PI / 2.0, 0.0, 0.0);  // looks along +x
    scene.setCamera(&camera);
    engine.bindScene(&scene);
    frame();
    EXPECT_TRUE(nearColor(pixel(MID, MID), {0, 255, 0}));

    // Without the rig's offset the square is out of the middle.
    rig.glSetPosition(2.0, 0.0, -3.0);
    // The camera now stands at z = -3 while the square spans z from 0 to 2, so the ray through the
    // middle passes beside it.
    frame();
    EXPECT_TRUE(nearColor(pixel(MID, MID), {0, 0, 0}, 0));
}

// --- fog, overlays, blending ---

struct FogCase {
    const char* name;
    std::int32_t mode;
    double nearFactor;  // fog factor at distance 6
    double farFactor;   // fog factor at distance 16
};

void PrintTo(const FogCase& c, std::ostream* os)
{
    *os << c.name;
}

class RenderEngineFog : public RenderEngine, public testing::WithParamInterface<FogCase> {};

TEST_P(RenderEngineFog, FogDarkensWithDistance)
{
    const FogCase& c = GetParam();
    qv_Scene scene;
    scene.setFogMode(c.mode);
    scene.setFogQuality(QV_FOG_NICEST);
    // Linear fog lets through (end - distance) / (end - start): (21 - 6) / 20 = 0.75 near and (21
    // - 16) / 20 = 0.25 far.
    scene.setFogRange(1.0, 21.0);
    scene.setFogDensity(0.1);
    // Black fog over a white square leaves just the fog factor in the pixel: 0.75 gives 191 and
    // 0.25 gives 64.
    scene.setFogColor(0.0, 0.0, 0.0, 1.0);
    Square square(6.0);
    square.model.setMaterial(flatMaterial(1.0, 1.0, 1.0));
    scene.addModel(&square.model);
    engine.bindScene(&scene);

    frame();
    const int nearValue = static_cast<int>(std::lround(255 * c.nearFactor));
    EXPECT_TRUE(nearColor(pixel(MID, MID), {nearValue, nearValue, nearValue}, 3));
    square.model.glSetPosition(0.0, 0.0, -16.0);
    frame();
    const int farValue = static_cast<int>(std::lround(255 * c.farFactor));
    EXPECT_TRUE(nearColor(pixel(MID, MID), {farValue, farValue, farValue}, 3));
}

// With density 0.1 the exponents are 0.1 * 6 = 0.6 and 0.1 * 16 = 1.6. The squared kind uses their
// squares, 0.36 and 2.56, so it is thinner than the plain one near the camera and denser far away.
INSTANTIATE_TEST_SUITE_P(
    Modes, RenderEngineFog,
    testing::Values(FogCase{"linear", QV_FOG_LINEAR, 15.0 / 20.0, 5.0 / 20.0},
                    FogCase{"exponential", QV_FOG_EXP, std::exp(-0.6), std::exp(-1.6)},
                    // The third kind: exponential in the square of the distance.
                    FogCase{"squared", QV_FOG_EXTRA, std::exp(-0.36), std::exp(-2.56)},
                    FogCase{"none", QV_FOG_NONE, 1.0, 1.0}),
    [](const testing::TestParamInfo<FogCase>& info) { return std::string(info.param.name); });

TEST_F(RenderEngine, OverlaysCoverNearerModelsWithoutDepthTest)
{
    qv_Scene scene;
    Square nearSquare(3.0);
    nearSquare.model.setMaterial(flatMaterial(1.0, 0.0, 0.0));
    Square farSquare(10.0);
    farSquare.model.setMaterial(flatMaterial(0.0, 1.0, 0.0));
    scene.addModel(&nearSquare.model);
    scene.addOverlayModel(&farSquare.model);
    engine.bindScene(&scene);
    frame();
    // A depth test would reject the square at 10 behind the one at 3. Green shows that overlays
    // are drawn after the models and without that test.
    EXPECT_TRUE(nearColor(pixel(MID, MID), {0, 255, 0}));
    // The overlay pass has to switch depth testing on again, or the models of the next frame would
    // no longer hide each other.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));

    // As an ordinary model the farther square is hidden.
    scene.removeOverlayModel(&farSquare.model);
    scene.addModel(&farSquare.model);
    frame();
    EXPECT_TRUE(nearColor(pixel(MID, MID), {255, 0, 0}));
}

struct BlendCase {
    const char* name;
    bool blend;
    bool nearFirst;  // the half-transparent near square comes first in the list
    double alpha;    // of the near square
    Rgb expected;
};

void PrintTo(const BlendCase& c, std::ostream* os)
{
    *os << c.name;
}

class RenderEngineBlend : public RenderEngine, public testing::WithParamInterface<BlendCase> {};

TEST_P(RenderEngineBlend, BlendingFollowsListOrderWithoutSorting)
{
    const BlendCase& c = GetParam();
    qv_Scene scene;
    scene.setBlendMode(c.blend);
    Square nearSquare(4.0);
    nearSquare.model.setMaterial(flatMaterial(1.0, 0.0, 0.0, c.alpha));
    Square farSquare(8.0, 2.0);
    farSquare.model.setMaterial(flatMaterial(0.0, 0.0, 1.0));
    // Only the list order differs between the two branches; the engine is expected to draw in that
    // order and not to sort by distance.
    if (c.nearFirst) {
        scene.addModel(&nearSquare.model);
        scene.addModel(&farSquare.model);
    } else {
        scene.addModel(&farSquare.model);
        scene.addModel(&nearSquare.model);
    }
    engine.bindScene(&scene);
    frame();
    EXPECT_TRUE(nearColor(pixel(MID, MID), c.expected));
    EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, c.blend);
}

// Half red over blue gives (128, 0, 128). Drawn first, the near square mixes with the black
// background to (128, 0, 0) and its depth then rejects the blue one. An alpha of 0.005 is below
// the test's limit of 0.01, so nothing of the red square is written.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderEngineBlend,
    testing::Values(BlendCase{"blendedOverTheFarSquare", true, false, 0.5, {128, 0, 128}},
                    BlendCase{"opaqueWithoutBlending", false, false, 0.5, {255, 0, 0}},
                    // Drawn first, it blends with the background and hides the far square.
                    BlendCase{"blendedBeforeTheFarSquare", true, true, 0.5, {128, 0, 0}},
                    // The alpha test drops almost invisible fragments.
                    BlendCase{"droppedByTheAlphaTest", false, false, 0.005, {0, 0, 255}}),
    [](const testing::TestParamInfo<BlendCase>& info) { return std::string(info.param.name); });

// --- read-back ---

TEST_F(RenderEngine, ReadPixelsResizesTheImageAndTurnsRowsTopDown)
{
    // Smaller than the pbuffer and not square, so that mixing up width and height would show.
    engine.setSize(48, 40);
    qv_Scene scene;
    qv_Orthographic box(-1.0, 1.0, -1.0, 1.0, 0.0, 10.0);
    scene.setProjection(&box);
    // Covers the upper half of the view.
    Square square(1.0, 0.5);
    square.model.glSetPosition(0.0, 0.5, -1.0);
    square.model.setMaterial(flatMaterial(1.0, 1.0, 0.0));
    scene.addModel(&square.model);
    engine.bindScene(&scene);

    // The image starts with the wrong size, so 48 x 40 can only come from readPixels.
    image.allocate(5, 5, true);
    frame();
    ASSERT_EQ(image.getWidth(), 48);
    ASSERT_EQ(image.getHeight(), 40);
    // Row 5 of 40 lies at y = 1 - 5.5 / 20 = 0.725, inside the square, which spans y from 0 to 1.
    // Row 34 lies at -0.725, below it. An image left bottom-up would swap the two.
    EXPECT_TRUE(nearColor(pixel(24, 5), {255, 255, 0}));
    EXPECT_TRUE(nearColor(pixel(24, 34), {0, 0, 0}, 0));
    EXPECT_EQ(image.getAlpha(24, 34), 255);

    EXPECT_FALSE(engine.readPixels(nullptr, true));
    engine.setSize(0, 40);
    EXPECT_FALSE(engine.readPixels(&image, true));
}

// --- coordinate conversions ---

TEST_F(RenderEngine, WorldToScreenAndBackToTheWorld)
{
    qv_Scene scene;
    qv_Model camera;
    camera.glSetPosition(1.0, 2.0, 10.0);
    // All three angles are turned, so that a wrong order or sign of the rotations cannot cancel
    // out.
    camera.glSetAngle(0.3, -0.1, 0.2);
    scene.setCamera(&camera);
    engine.bindScene(&scene);
    frame();

    const qv_Vector points[] = {qv_Vector(0.0, 0.0, 0.0), qv_Vector(2.5, 1.0, -3.0),
                                qv_Vector(-1.0, 3.0, 4.0)};
    for (const qv_Vector& p : points) {
        qv_Vector screen;
        ASSERT_TRUE(engine.worldToScreen(p, &screen));
        EXPECT_GT(screen.z, 0.0);
        EXPECT_LT(screen.z, 1.0);
        // screenToWorld expects the straight-line distance from the camera to the point, not the
        // depth along the viewing direction.
        const double distance = (p - camera.getWorldPosition()).length();
        qv_Vector back;
        ASSERT_TRUE(engine.screenToWorld(screen.x, screen.y, distance, &back));
        // GL keeps its matrices in single precision.
        EXPECT_VECTOR_NEAR(back, p, 1e-4);
    }

    // A point straight ahead lands in the middle.
    qv_Vector screen;
    ASSERT_TRUE(engine.worldToScreen(camera.getWorldPosition() + camera.getWorldVec() * 7.0, &screen));
    EXPECT_NEAR(screen.x, MID, 1e-4);
    // GL's window y of 32, counted from the bottom, becomes 64 - 1 - 32 = 31 when rows are counted
    // from the top; x needs no such turn.
    EXPECT_NEAR(screen.y, MID - 1, 1e-4);

    // A point on the camera plane has no place on the screen.
    camera.glSetAngle(0.0, 0.0, 0.0);
    // At z = 10 the point is level with the camera, so its depth is 0 and the perspective division
    // is impossible. No frame was drawn after the turn: the conversion must take the camera as it
    // is now.
    EXPECT_FALSE(engine.worldToScreen(qv_Vector(5.0, -3.0, 10.0), &screen));
    EXPECT_TRUE(engine.worldToScreen(qv_Vector(5.0, -3.0, 9.0), &screen));
}

TEST_F(RenderEngine, ScreenToPlaneMeetsTheGround)
{
    qv_Scene scene;
    qv_Model camera;
    camera.glSetPosition(0.0, 5.0, 10.0);
    ASSERT_TRUE(camera.glFocus(qv_Vector(0.0, 0.0, 0.0)));
    scene.setCamera(&camera);
    engine.bindScene(&scene);
    frame();

    qv_Plane ground;
    ASSERT_TRUE(ground.setPosNormal(qv_Vector(0.0, 0.0, 0.0), qv_Vector(0.0, 1.0, 0.0)));
    const qv_Vector target(1.0, 0.0, -2.0);
    qv_Vector screen;
    // Projecting a point of the ground and sending the ray back must return the same point, so the
    // test needs no knowledge of the field of view.
    ASSERT_TRUE(engine.worldToScreen(target, &screen));
    qv_Vector hit;
    ASSERT_TRUE(engine.screenToPlane(screen.x, screen.y, ground, &hit));
    EXPECT_VECTOR_NEAR(hit, qv_Vector(1.0, 0.0, -2.0), 1e-4);

    // Looking level from the ground's height, the ray through the middle runs parallel to it.
    camera.glSetPosition(0.0, 0.0, 10.0);
    camera.glSetAngle(0.0, 0.0, 0.0);
    frame();
    // The middle of the view is at (MID, MID - 1), as the conversion test above shows. That ray
    // lies within the ground plane and so has no single crossing.
    EXPECT_FALSE(engine.screenToPlane(MID, MID - 1, ground, &hit));
}

TEST_F(RenderEngine, ConversionsNeedASceneAndAnOutput)
{
    qv_Plane ground;
    qv_Vector out(9.0, 9.0, 9.0);
    // The fixture binds no scene, so both calls must fail and leave the output alone.
    EXPECT_FALSE(engine.screenToWorld(1.0, 1.0, 5.0, &out));
    EXPECT_FALSE(engine.screenToPlane(1.0, 1.0, ground, &out));
    EXPECT_EQ(out, qv_Vector(9.0, 9.0, 9.0));

    qv_Scene scene;
    engine.bindScene(&scene);
    frame();
    EXPECT_FALSE(engine.screenToWorld(1.0, 1.0, 5.0, nullptr));
    EXPECT_FALSE(engine.screenToPlane(1.0, 1.0, ground, nullptr));
    EXPECT_FALSE(engine.worldToScreen(qv_Vector(0.0, 0.0, -5.0), nullptr));
}

// --- projection renewal ---

TEST_F(RenderEngine, OnceTwoEnginesExistEveryFrameAndConversionRenewsTheProjection)
{
    qv_RenderEngine second;
    second.initialize(SIZE, SIZE);
    // The counter starts at 1, and the fixture's engine and this one have each added one. From 3
    // on, another engine may have loaded its own projection into the shared context, so none can
    // rely on what it loaded last.
    ASSERT_GT(qv_RenderEngine::getEngineCounter(), 2u);
    qv_Scene scene;
    engine.bindScene(&scene);
    frame();

    // Nothing about the scene or the size has changed since the last frame, so only the number of
    // engines can cause the renewal checked here.
    loadSentinel();
    frame();
    EXPECT_FALSE(projectionIsSentinel());

    loadSentinel();
    qv_Vector out;
    EXPECT_TRUE(engine.worldToScreen(qv_Vector(0.0, 0.0, -5.0), &out));
    EXPECT_FALSE(projectionIsSentinel());
}

// Checks made in a fresh process of this test program, where the engine under test is the
// only one ever initialised; prints what failed and exits with 0 when everything held.
class RenderEngineAlone : public GLTest {
protected:
    void SetUp() override
    {
        // In this style GoogleTest runs the program anew for the death test instead of only
        // forking, so the engine counter starts from its first value. The class derives from
        // GLTest, not from RenderEngine, whose SetUp would already count an engine.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        GLTest::SetUp();
    }
};


// Collects failures and goes on, so one run reports all of them. The child process is judged by
// its exit status, which holds the count; there are far fewer than 256 checks, so a failure cannot
// wrap round to 0.
struct Checks {
    int failed = 0;
    void operator()(bool ok, const char* what)
    {
        if (!ok) {
            std::fprintf(stderr, "failed: %s\n", what);
            ++failed;
        }
    }
};

// Takes a single engine through the events that must renew the projection and those that must not.
// The order matters: each step starts from the state the one before it left, and the release comes
// last because it ends the keeping of the projection for good.
int projectionRenewalChecks()
{
    Checks check;
    check(qv_RenderEngine::getEngineCounter() == 1, "no engine before");
    qv_RenderEngine engine;
    engine.initialize(SIZE, SIZE);
    engine.setupGLState();

    // Without a scene a frame leaves the model-view matrix as it was.
    engine.drawScene(false);
    // GL stores matrices by column, so 7, 8, 9 is a translation. The frame drawn just before makes
    // sure that this is not the engine's first one.
    const double view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1};
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(view);
    engine.drawScene(false);
    double after[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, after);
    bool kept = true;
    for (int i = 0; i < 16; ++i) {
        kept = kept && after[i] == view[i];
    }
    check(kept, "frame without a scene keeps the model-view matrix");

    qv_Scene scene;
    engine.bindScene(&scene);
    engine.drawScene(false);
    double first[16];
    readProjection(first);

    // The engine is not told about the marker. If it survives, the engine took its projection as
    // still loaded and did not send it again.
    loadSentinel();
    engine.drawScene(false);
    check(projectionIsSentinel(), "unchanged frame keeps the projection");
    qv_Vector out;
    engine.worldToScreen(qv_Vector(0.0, 0.0, -5.0), &out);
    check(projectionIsSentinel(), "conversion keeps the projection");

    // The size is the same as before, yet setting it must still renew the projection, with the
    // same values as in the first frame.
    engine.setSize(SIZE, SIZE);
    engine.drawScene(false);
    double renewed[16];
    readProjection(renewed);
    bool same = true;
    for (int i = 0; i < 16; ++i) {
        same = same && std::fabs(renewed[i] - first[i]) < 1e-9;
    }
    check(same, "size change renews the projection");

    loadSentinel();
    qv_Perspective narrow(0.5, 1.0, 100.0);
    scene.setProjection(&narrow);
    engine.drawScene(false);
    check(!projectionIsSentinel(), "projection change renews the projection");

    loadSentinel();
    // This scene brings its own projection, so the one loaded for the first scene must not be
    // kept, although the engine and the size are the same.
    qv_Scene other;
    engine.bindScene(&other);
    engine.drawScene(false);
    check(!projectionIsSentinel(), "other scene renews the projection");

    // Fog alone: applied again, projection kept.
    loadSentinel();
    glDisable(GL_FOG);
    other.setFogMode(QV_FOG_LINEAR);
    engine.drawScene(false);
    check(projectionIsSentinel(), "fog change keeps the projection");
    GLint mode = 0;
    glGetIntegerv(GL_FOG_MODE, &mode);
    check(glIsEnabled(GL_FOG) && mode == GL_LINEAR, "fog change applies the fog");
    // Fog is switched off behind the engine's back. It must stay off, as the scene's fog settings
    // have not changed since they were applied.
    glDisable(GL_FOG);
    engine.drawScene(false);
    check(!glIsEnabled(GL_FOG), "unchanged fog is not applied again");

    // A new context has neither projection nor fog: set them up on the next frame.
    loadSentinel();
    // The setup call makes the engine forget what it has applied. Fog is still off from the step
    // above and its settings are unchanged, so only this call can bring it back.
    engine.setupGLState();
    engine.drawScene(false);
    check(!projectionIsSentinel(), "new context renews the projection");
    check(glIsEnabled(GL_FOG), "new context applies the fog");

    check(qv_RenderEngine::getEngineCounter() == 2, "one engine");
    // The release raises the counter to 3, the same value as with a second engine, and from then
    // on each frame loads the projection.
    engine.releaseTextures();
    loadSentinel();
    engine.drawScene(false);
    check(!projectionIsSentinel(), "after a release every frame renews the projection");
    return check.failed;
}


TEST_F(RenderEngineAlone, TheProjectionIsRenewedOnlyWhenSomethingChanged)
{
    // The checks run only in the child process, and std::exit ends it with their failure count;
    // the parent's engine counter is not touched.
    EXPECT_EXIT(std::exit(projectionRenewalChecks()), testing::ExitedWithCode(0), "");
}

}  // namespace
