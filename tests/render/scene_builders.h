#ifndef QV_TESTS_RENDER_SCENE_BUILDERS_H
#define QV_TESTS_RENDER_SCENE_BUILDERS_H

// Small meshes, materials and pixel checks shared by the engine and picking tests.

#include "qvtoolkit/scene/model.h"
#include "qvtoolkit/shape/image.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "qvtoolkit/shape/material.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace render_test {

// A square of side 2 × half in the x-y plane, centred on the origin, corners counter-clockwise
// seen from +z (its front side): 0 (-h, -h), 1 (h, -h), 2 (h, h), 3 (-h, h).
inline void buildSquare(qv_IndexFaceSet& mesh, double half)
{
    const qv_Vector corners[4] = {qv_Vector(-half, -half, 0.0), qv_Vector(half, -half, 0.0),
                                  qv_Vector(half, half, 0.0), qv_Vector(-half, half, 0.0)};
    const int indices[4] = {0, 1, 2, 3};
    ASSERT_TRUE(mesh.buildMesh(1, 4, indices, 4, corners, 0));
}

// A square model facing the default camera at distance `distance`, straight ahead.
struct Square {
    explicit Square(double distance, double half = 1.0) : model(nullptr)
    {
        buildSquare(mesh, half);
        model.setShape(&mesh);
        model.glSetPosition(0.0, 0.0, -distance);
    }
    qv_IndexFaceSet mesh;
    qv_Model model;
};

// A material that draws the colour (r, g, b, alpha) when unlit (its ambient colour) and
// the diffuse colour (r, g, b) times the light when lit, without specular highlights.
inline qv_Material flatMaterial(double r, double g, double b, double alpha = 1.0)
{
    qv_Material m;
    m.setAlpha(alpha);
    m.setAmbient(r, g, b);
    m.setDiffuse(r, g, b);
    m.setSpecular(0.0, 0.0, 0.0);
    m.setEmission(0.0, 0.0, 0.0);
    return m;
}

struct Rgb {
    int r, g, b;
};

inline Rgb imagePixel(const qv_Image& image, int x, int y)
{
    return Rgb{image.getRed(x, y), image.getGreen(x, y), image.getBlue(x, y)};
}

// Each channel within `tolerance` of the expected byte.
inline testing::AssertionResult nearColor(const Rgb& actual, const Rgb& expected, int tolerance = 2)
{
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "pixel (" << actual.r << ", " << actual.g << ", "
                                       << actual.b << "), expected (" << expected.r << ", "
                                       << expected.g << ", " << expected.b << ") within "
                                       << tolerance;
}

}  // namespace render_test

#endif
