/*
 * Checks how the setters of qv_Plane build its base point, its two directions and its normal, and
 * what the distance, orientation and crossing queries make of them. Each test sets up planes whose
 * answers can be worked out by hand and compares the results within a small tolerance. A setter or
 * a crossing query reports failure by returning false, and must then leave the plane or the
 * outputs as they were. In the checks, ^ is the cross product and * the dot product of two
 * vectors.
 */
#include "qvtoolkit/render/plane.h"

#include "tests/support/compare.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Leaves room for the rounding of square roots and divisions on values near 1, where a double is
// good to about 2e-16.
constexpr double kTol = 1e-12;

TEST(Plane, DefaultIsTheXYPlaneThroughTheOrigin)
{
    qv_Plane plane;
    EXPECT_EQ(plane.getObjectType(), QV_BASE_OBJECT);
    EXPECT_VECTOR_NEAR(plane.getBasePos(), qv_Vector(0, 0, 0), kTol);
    EXPECT_VECTOR_NEAR(plane.getU(), qv_Vector(1, 0, 0), kTol);
    EXPECT_VECTOR_NEAR(plane.getV(), qv_Vector(0, 1, 0), kTol);
    EXPECT_VECTOR_NEAR(plane.getNormal(), qv_Vector(0, 0, 1), kTol);
    EXPECT_EQ(plane.getOriginDistance(), 0.0);
}

// The general formula worked out in the next test takes u from n x (n.x, n.y, n.z + 1), which is
// zero for a normal along z. Fixed axes are expected instead, with v following the sign of z so
// that u x v is still the normal.
TEST(Plane, NormalAlongZSnapsToTheAxes)
{
    struct Case {
        qv_Vector normal;
        double vy, nz;
    };
    // The third normal is 1e-9 off the axis and must come back exactly on it: a tilt that was kept
    // would exceed the tolerance of 1e-12.
    const Case cases[] = {{{0, 0, -5}, -1, -1}, {{0, 0, 3}, 1, 1}, {{1e-9, 0, -1}, -1, -1}};
    for (const Case& c : cases) {
        qv_Plane plane;
        ASSERT_TRUE(plane.setPosNormal(qv_Vector(1, 2, 3), c.normal));
        EXPECT_VECTOR_NEAR(plane.getBasePos(), qv_Vector(1, 2, 3), kTol);
        EXPECT_VECTOR_NEAR(plane.getU(), qv_Vector(1, 0, 0), kTol);
        EXPECT_VECTOR_NEAR(plane.getV(), qv_Vector(0, c.vy, 0), kTol);
        EXPECT_VECTOR_NEAR(plane.getNormal(), qv_Vector(0, 0, c.nz), kTol);
    }
}

TEST(Plane, TiltedNormalGivesARightHandedUnitFrame)
{
    qv_Plane plane;
    ASSERT_TRUE(plane.setPosNormal(qv_Vector(0, 0, 0), qv_Vector(0, 2, 0)));
    const qv_Vector n = plane.getNormal(), u = plane.getU(), v = plane.getV();
    EXPECT_VECTOR_NEAR(n, qv_Vector(0, 1, 0), kTol);
    // u = normalised (n x (n.x, n.y, n.z + 1)) = normalised ((0,1,0) x (0,1,1)) = (1, 0, 0)
    EXPECT_VECTOR_NEAR(u, qv_Vector(1, 0, 0), kTol);
    // v = n x u = (0, 1, 0) x (1, 0, 0) = (0, 0, -1).
    EXPECT_VECTOR_NEAR(v, qv_Vector(0, 0, -1), kTol);
    EXPECT_VECTOR_NEAR(u ^ v, n, kTol);

    ASSERT_TRUE(plane.setPosNormal(qv_Vector(0, 0, 0), qv_Vector(1, -2, 0.5)));
    EXPECT_NEAR(plane.getU().length(), 1.0, 1e-12);
    EXPECT_NEAR(plane.getV().length(), 1.0, 1e-12);
    EXPECT_NEAR(plane.getU() * plane.getNormal(), 0.0, 1e-12);
    EXPECT_NEAR(plane.getV() * plane.getNormal(), 0.0, 1e-12);
    const qv_Vector cross = plane.getU() ^ plane.getV();
    EXPECT_VECTOR_NEAR(cross, qv_Vector(plane.getNormal().x, plane.getNormal().y, plane.getNormal().z), kTol);
}

TEST(Plane, FailedSettersKeepThePlane)
{
    qv_Plane plane;
    ASSERT_TRUE(plane.setPosNormal(qv_Vector(0, 0, 4), qv_Vector(0, 1, 0)));
    // Three inputs that define no plane: a zero normal, three points on one line, and two
    // directions that are opposite and so parallel.
    EXPECT_FALSE(plane.setPosNormal(qv_Vector(9, 9, 9), qv_Vector(0, 0, 0)));
    EXPECT_FALSE(plane.set3Pos(qv_Vector(0, 0, 0), qv_Vector(1, 1, 1), qv_Vector(3, 3, 3)));
    EXPECT_FALSE(plane.setPosUV(qv_Vector(5, 5, 5), qv_Vector(1, 0, 0), qv_Vector(-2, 0, 0)));
    EXPECT_VECTOR_NEAR(plane.getBasePos(), qv_Vector(0, 0, 4), kTol);
    EXPECT_VECTOR_NEAR(plane.getNormal(), qv_Vector(0, 1, 0), kTol);
    EXPECT_VECTOR_NEAR(plane.getU(), qv_Vector(1, 0, 0), kTol);
}

TEST(Plane, ThreePointsKeepTheEdgeDirectionsAndAnUnnormalisedNormal)
{
    qv_Plane plane;
    // Edges 60 degrees apart: the normal's length is sin 60.
    ASSERT_TRUE(plane.set3Pos(qv_Vector(1, 1, 1), qv_Vector(3, 1, 1), qv_Vector(1.5, 1 + std::sqrt(0.75), 1)));
    // The edges from the first point are (2, 0, 0) and (0.5, 0.866, 0). Each is scaled to length
    // 1, but v is not made perpendicular to u, so their cross product has length 0.866.
    EXPECT_VECTOR_NEAR(plane.getBasePos(), qv_Vector(1, 1, 1), kTol);
    EXPECT_VECTOR_NEAR(plane.getU(), qv_Vector(1, 0, 0), kTol);
    EXPECT_VECTOR_NEAR(plane.getV(), qv_Vector(0.5, std::sqrt(0.75), 0), kTol);
    EXPECT_VECTOR_NEAR(plane.getNormal(), qv_Vector(0, 0, std::sqrt(0.75)), kTol);
}

TEST(Plane, PositionAndDirectionsMakeVPerpendicular)
{
    qv_Plane plane;
    // (3, 0, 0) scales to u = (1, 0, 0). Taking the part along u out of (1, 1, 0) leaves v = (0,
    // 1, 0).
    ASSERT_TRUE(plane.setPosUV(qv_Vector(0, 0, 2), qv_Vector(3, 0, 0), qv_Vector(1, 1, 0)));
    EXPECT_VECTOR_NEAR(plane.getU(), qv_Vector(1, 0, 0), kTol);
    EXPECT_VECTOR_NEAR(plane.getV(), qv_Vector(0, 1, 0), kTol);
    EXPECT_VECTOR_NEAR(plane.getNormal(), qv_Vector(0, 0, 1), kTol);
    EXPECT_VECTOR_NEAR(plane.getPos(2, -1), qv_Vector(2, -1, 2), kTol);
}

TEST(Plane, DistancesUseTheCurrentPlane)
{
    qv_Plane plane;
    ASSERT_TRUE(plane.setPosNormal(qv_Vector(0, 0, -3), qv_Vector(0, 0, 1)));
    EXPECT_DOUBLE_EQ(plane.getOriginDistance(), 3.0);
    // From z = -7 to the plane z = -3 is 4. The result is positive although this point and the
    // origin lie on opposite sides.
    EXPECT_DOUBLE_EQ(plane.getDistance(qv_Vector(5, 5, -7)), 4.0);
    // The cached origin distance follows a new plane.
    ASSERT_TRUE(plane.setPosNormal(qv_Vector(0, 2, 0), qv_Vector(0, 1, 0)));
    EXPECT_DOUBLE_EQ(plane.getOriginDistance(), 2.0);
    double t = 0;
    ASSERT_TRUE(plane.intersectParam(qv_Vector(0, 0, 0), qv_Vector(0, 4, 0), t));
    EXPECT_DOUBLE_EQ(t, 0.5);
}

TEST(Plane, OrientationTests)
{
    qv_Plane xy;
    qv_Plane xz;
    ASSERT_TRUE(xz.setPosNormal(qv_Vector(0, 0, 0), qv_Vector(0, 1, 0)));
    qv_Plane lifted;
    // The normal points the other way and the plane is shifted; neither may keep it from counting
    // as parallel to the xy plane.
    ASSERT_TRUE(lifted.setPosNormal(qv_Vector(0, 0, 5), qv_Vector(0, 0, -2)));

    EXPECT_TRUE(xy.isParallelVector(qv_Vector(1, 1, 0)));
    // A vector along the normal is not parallel to the plane, even when it is only 1e-7 long.
    EXPECT_FALSE(xy.isParallelVector(qv_Vector(0, 0, 1e-7)));
    EXPECT_TRUE(xy.isPerpendicularVector(qv_Vector(0, 0, -3)));
    EXPECT_FALSE(xy.isPerpendicularVector(qv_Vector(0, 1e-7, 1)));
    EXPECT_TRUE(xy.isParallelPlane(lifted));
    EXPECT_FALSE(xy.isParallelPlane(xz));
    EXPECT_TRUE(xy.isPerpendicularPlane(xz));
    EXPECT_FALSE(xy.isPerpendicularPlane(lifted));
}

TEST(Plane, LineCrossings)
{
    qv_Plane plane;
    double t = 0;
    ASSERT_TRUE(plane.intersectParam(qv_Vector(0, 0, 10), qv_Vector(0, 0, 9), t));
    // The parameter is 0 at the first point and 1 at the second, so z = 10 - t reaches 0 at t =
    // 10. Crossings beyond the two points count: this is a line, not a segment.
    EXPECT_DOUBLE_EQ(t, 10.0);
    qv_Vector crossing(9, 9, 9);
    ASSERT_TRUE(plane.intersectPoint(qv_Vector(0, 0, 10), qv_Vector(0, 0, 9), &crossing));
    EXPECT_VECTOR_NEAR(crossing, qv_Vector(0, 0, 0), kTol);
    EXPECT_TRUE(plane.intersectPoint(qv_Vector(1, 2, 1), qv_Vector(1, 2, -1), nullptr));

    // Parallel lines: nothing found, outputs untouched.
    t = 42;
    EXPECT_FALSE(plane.intersectParam(qv_Vector(0, 0, 1), qv_Vector(5, 3, 1), t));
    EXPECT_EQ(t, 42);
    EXPECT_FALSE(plane.intersectPoint(qv_Vector(0, 0, 1), qv_Vector(5, 3, 1), &crossing));
    EXPECT_VECTOR_NEAR(crossing, qv_Vector(0, 0, 0), kTol);
}

TEST(Plane, CrossingInPlaneCoordinates)
{
    qv_Plane plane;
    ASSERT_TRUE(plane.setPosUV(qv_Vector(1, 1, 1), qv_Vector(0, 1, 0), qv_Vector(0, 0, 1)));  // x = 1
    double s = 0, t = 0, k = 0;
    qv_Vector point;
    // x runs from -1 to 3 and meets x = 1 halfway, so k = 0.5. The crossing (1, 3, 4) is (0, 2, 3)
    // from the base point, which gives s = 2 along y and t = 3 along z.
    ASSERT_TRUE(plane.intersectUV(qv_Vector(-1, 3, 4), qv_Vector(3, 3, 4), s, t, &point, &k));
    EXPECT_NEAR(s, 2.0, 1e-12);
    EXPECT_NEAR(t, 3.0, 1e-12);
    EXPECT_NEAR(k, 0.5, 1e-12);
    EXPECT_VECTOR_NEAR(point, qv_Vector(1, 3, 4), kTol);
    EXPECT_VECTOR_NEAR(plane.getPos(s, t), point, kTol);

    double s2 = 0, t2 = 0;
    ASSERT_TRUE(plane.intersectUV(qv_Vector(-1, 3, 4), qv_Vector(3, 3, 4), s2, t2));
    EXPECT_EQ(s2, s);
    EXPECT_EQ(t2, t);
    EXPECT_FALSE(plane.intersectUV(qv_Vector(0, 0, 0), qv_Vector(0, 5, 5), s, t));
}

}  // namespace
