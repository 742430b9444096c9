/*
 * Checks how a light stores its settings and turns them into the values OpenGL takes. The setters
 * get values on both sides of their limits, and the getters show what was kept. Position and
 * direction depend on both the light and the qv_Model that carries it, so those cases build the
 * two together and move the model. The last test covers copying, where the contents of the palette
 * travel but the palette object does not.
 */
#include "qvtoolkit/scene/light.h"

#include "qvtoolkit/scene/model.h"
#include "tests/support/compare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;
// Positions: x, y and z within the tolerance, w (point or direction) exactly.
constexpr double kTol = 1e-12;

}  // namespace

TEST(Light, NewLightDefaults)
{
    for (std::int32_t kind : {QV_LIGHT_PARALLEL, QV_LIGHT_POINT, QV_LIGHT_SPOT}) {
        SCOPED_TRACE(kind);
        const qv_Light light(kind);
        EXPECT_EQ(light.getObjectType(), QV_LIGHT);
        EXPECT_EQ(light.getLightType(), kind);
        EXPECT_EQ(light.getSpotCutOff(), 0.19634954084936207);
        EXPECT_EQ(light.getSpotExponent(), 0.0);
        EXPECT_EQ(light.getAttenuation(0), 0.0);
        EXPECT_EQ(light.getAttenuation(1), 0.0);
        EXPECT_EQ(light.getMaterialMode(), QV_SHAPE_MATERIAL_UNSET);
        EXPECT_NE(light.getPalette(), nullptr);
    }
}

TEST(Light, KindIsAnyInteger)
{
    qv_Light light(QV_LIGHT_SPOT);
    light.setLightType(7);
    EXPECT_EQ(light.getLightType(), 7);
    light.setLightType(-2);
    EXPECT_EQ(light.getLightType(), -2);
}

TEST(Light, SmallValuesAreStoredAsZero)
{
    qv_Light light(QV_LIGHT_POINT);
    light.setAttenuation(-1, 0.5);
    // The two arguments are clamped separately: -1 becomes 0 while 0.5 is kept. The indices 2 and
    // -1 read as 0.
    EXPECT_EQ(light.getAttenuation(0), 0.0);
    EXPECT_EQ(light.getAttenuation(1), 0.5);
    EXPECT_EQ(light.getAttenuation(2), 0.0);
    EXPECT_EQ(light.getAttenuation(-1), 0.0);
    // The limit itself is kept: 1e-8 survives, while 9e-9 just below it becomes 0.
    light.setAttenuation(1e-8, 9e-9);
    EXPECT_EQ(light.getAttenuation(0), 1e-8);
    EXPECT_EQ(light.getAttenuation(1), 0.0);

    light.setSpotExponent(-3);
    EXPECT_EQ(light.getSpotExponent(), 0.0);
    light.setSpotExponent(12.5);
    EXPECT_EQ(light.getSpotExponent(), 12.5);
}

TEST(Light, SpotCutOffRanges)
{
    struct Case {
        double given;
        double stored;
    };
    // Three ranges: below 1e-8 gives 0, from 1e-8 to pi / 2 is kept, and above pi / 2 drops to
    // 1e-8 and not to the upper limit, so 2.0 is stored as 1e-8.
    const std::vector<Case> cases = {
        {kPi / 2, kPi / 2}, {2.0, 1e-8}, {kPi, 1e-8}, {-0.1, 0.0}, {5e-9, 0.0}, {0.5, 0.5}, {1e-8, 1e-8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        qv_Light light(QV_LIGHT_SPOT);
        light.setSpotCutOff(c.given);
        EXPECT_EQ(light.getSpotCutOff(), c.stored);
    }
}

TEST(Light, PositionAndCutOffForOpenGL)
{
    qv_Light sun(QV_LIGHT_PARALLEL);
    qv_Model sunModel(&sun);
    qv_HVector position;
    // A parallel light reports the reverse of the direction its model faces: a new model faces (0,
    // 0, -1), so the result is (0, 0, 1), with w = 0 for a direction.
    ASSERT_TRUE(sun.getGLPosition(sunModel, position));
    EXPECT_VECTOR_NEAR(position, qv_Vector(0, 0, 1), kTol);
    EXPECT_EQ(position.w, 0.0);
    ASSERT_TRUE(sunModel.glVec(1, -1, 0));
    ASSERT_TRUE(sun.getGLPosition(sunModel, position));
    const double h = 1 / std::sqrt(2.0);
    EXPECT_VECTOR_NEAR(position, qv_Vector(-h, h, 0), kTol);
    EXPECT_EQ(position.w, 0.0);
    double degrees = -1;
    EXPECT_FALSE(sun.getGLCutOff(degrees));

    // Point and spot lights stand where their model stands in the world.
    qv_Model parent;
    parent.glSetPosition(10, 0, 0);
    for (std::int32_t kind : {QV_LIGHT_POINT, QV_LIGHT_SPOT}) {
        SCOPED_TRACE(kind);
        qv_Light lamp(kind);
        qv_Model lampModel(&lamp);
        lampModel.glSetPosition(1, 2, 3);
        // With false, the child's (1, 2, 3) counts as relative to the parent, so the world x is 10
        // + 1 = 11.
        ASSERT_TRUE(lampModel.setParent(&parent, false));
        ASSERT_TRUE(lamp.getGLPosition(lampModel, position));
        EXPECT_VECTOR_NEAR(position, qv_Vector(11, 2, 3), kTol);
        EXPECT_EQ(position.w, 1.0);
    }

    qv_Light point(QV_LIGHT_POINT);
    ASSERT_TRUE(point.getGLCutOff(degrees));
    EXPECT_EQ(degrees, 180.0);
    qv_Light spot(QV_LIGHT_SPOT);
    spot.setSpotCutOff(kPi / 4);
    ASSERT_TRUE(spot.getGLCutOff(degrees));
    EXPECT_DOUBLE_EQ(degrees, 45.0);

    qv_Light odd(5);
    // The 7s show that a refused call leaves the output argument untouched.
    position = qv_HVector(7, 7, 7, 7);
    EXPECT_FALSE(odd.getGLPosition(sunModel, position));
    EXPECT_VECTOR_NEAR(position, qv_Vector(7, 7, 7), kTol);
    EXPECT_EQ(position.w, 7.0);
}

TEST(Light, CopyHasItsOwnPalette)
{
    qv_Light original(QV_LIGHT_SPOT);
    original.setSpotCutOff(0.3);
    qv_Material red;
    red.setDiffuse(1, 0, 0);
    original.appendMaterial(red);

    qv_Light copy(original);
    EXPECT_EQ(copy.getSpotCutOff(), 0.3);
    EXPECT_EQ(copy.getLightType(), QV_LIGHT_SPOT);
    EXPECT_NE(copy.getPalette(), original.getPalette());
    EXPECT_EQ(copy.getMaterialCount(), 1);
    copy.appendMaterial(red);
    EXPECT_EQ(original.getMaterialCount(), 1);

    qv_Light assigned(QV_LIGHT_PARALLEL);
    const qv_Palette* own = assigned.getPalette();
    // Assignment fills the palette the target already has: both materials arrive, but the
    // palette's address stays the same.
    assigned = copy;
    EXPECT_EQ(assigned.getPalette(), own);
    EXPECT_EQ(assigned.getMaterialCount(), 2);
    EXPECT_EQ(assigned.getLightType(), QV_LIGHT_SPOT);
}
