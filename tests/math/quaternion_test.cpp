/*
 * Checks quaternion rotation: building from an axis or from Euler angles, products, rotating
 * vectors, and the way back to angles and matrices. Later tests cover blending with qv_QuatLerp,
 * qv_QuatSlerp and qv_QuatArc, where a separately written slerp serves as the reference for a
 * bitwise comparison. Expected values are worked out by hand or reached by a second route such as
 * the Euler matrix. Calls whose error report matters run inside capturedStdout, so the value and
 * the printed text are both compared, and an empty string means nothing was reported.
 */
#include "qvtoolkit/math/quaternion.h"

#include "tests/support/captured_output.h"
#include "tests/support/compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

namespace {

const double kPi = 3.141592653589793;
// About four and a half times the double epsilon of 2.2e-16, which leaves room for a few roundings
// on values near 1. A tolerance of 0 is passed instead where a value has to come through
// untouched.
constexpr double kTol = 1e-15;

// The axis need not have unit length, but it must not be zero: setRotation would then leave the
// default-constructed q as it is, and the caller would go on with something that is no rotation.
qv_Quaternion rotation(double theta, const qv_Vector& axis)
{
    qv_Quaternion q;
    q.setRotation(theta, axis);
    return q;
}

// getAngle, getMatrix and VectorsToAngle are expected to print this same text, since the zero
// direction is detected in VectorToHeadPitch whichever of them was called.
const char* const kZeroVectorReport = "qv_Quaternion::VectorToHeadPitch -- ErrorCode 1\nZero Vector Error.\n";

TEST(Angle, PrintGoesThroughTheErrorChannel)
{
    qv_Angle a;
    EXPECT_ANGLE_NEAR(a, qv_Angle(0, 0, 0), 0);
    a.set(0.5, -1, 2);
    const qv_Angle copy = a;
    EXPECT_ANGLE_NEAR(copy, qv_Angle(0.5, -1, 2), 0);
    // The unnamed form carries code 1 and short numbers, the named form code 2, six decimals and
    // an extra blank line. The whole text is compared, so a change of number format fails here.
    EXPECT_EQ(capturedStdout([&] { a.Print(); }), "qv_Angle::Print -- ErrorCode 1\nAngle = (0.5, -1, 2)\n");
    EXPECT_EQ(capturedStdout([&] { a.Print("head"); }),
              "qv_Angle::Print -- ErrorCode 2\nAngle(head) = (0.500000, -1.000000, 2.000000)\n\n");
    // Error output switched off: nothing at all.
    setErrorOutput(QV_ERROUT_NONE);
    testing::internal::CaptureStdout();
    a.Print();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(Quaternion, SetRotationNeedsANonZeroAxis)
{
    qv_Quaternion q(0.5, 1, 2, 3);
    // A rejected axis keeps the old rotation instead of resetting it, which is why q starts with
    // recognisable values. The cut-off lies between the axis lengths 1e-13 and 1e-11, far below
    // the 1e-6 at which normalize starts to work.
    q.setRotation(1.0, qv_Vector(0, 0, 0));
    EXPECT_QUATERNION_NEAR(q, qv_Quaternion(0.5, 1, 2, 3), 0);
    q.setRotation(1.0, 1e-13, 0, 0);
    EXPECT_QUATERNION_NEAR(q, qv_Quaternion(0.5, 1, 2, 3), 0);
    // The axis is scaled to unit length and the angle halved: a turn by pi about (0, 2, 0) gives
    // cos(pi/2) and 1 * (0, 1, 0).
    q.setRotation(kPi, qv_Vector(0, 2, 0));
    EXPECT_QUATERNION_NEAR(q, qv_Quaternion(std::cos(kPi / 2), 0, 1, 0), kTol);
    q.setRotation(kPi / 3, 0, 0, 1e-11);  // a short axis still counts
    EXPECT_QUATERNION_NEAR(q, qv_Quaternion(std::cos(kPi / 6), 0, 0, 0.5), kTol);

    // Right-handed: a quarter turn about z takes x to y.
    EXPECT_VECTOR_NEAR(rotation(kPi / 2, {0, 0, 1}) * qv_Vector(1, 0, 0), qv_Vector(0, 1, 0), kTol);
    EXPECT_VECTOR_NEAR(rotation(kPi / 2, {1, 0, 0}) * qv_Vector(0, 1, 0), qv_Vector(0, 0, 1), kTol);
}

TEST(Quaternion, Arithmetic)
{
    // The three imaginary units fix the multiplication table: i * j = k but j * i = -k, so swapped
    // operands or a wrong cross product sign cannot pass.
    const qv_Quaternion i(0, 1, 0, 0), j(0, 0, 1, 0), k(0, 0, 0, 1);
    EXPECT_QUATERNION_NEAR(i * j, qv_Quaternion(0, 0, 0, 1), kTol);
    EXPECT_QUATERNION_NEAR(j * i, qv_Quaternion(0, 0, 0, -1), kTol);
    EXPECT_QUATERNION_NEAR(i * i, qv_Quaternion(-1, 0, 0, 0), kTol);
    EXPECT_QUATERNION_NEAR(j * k, qv_Quaternion(0, 1, 0, 0), kTol);

    const qv_Quaternion a(1, 2, 3, 4), b(-2, 0.5, 1, 0);
    // Scalar part s1 * s2 - v1.v2, vector part s1 * v2 + s2 * v1 + v1 x v2, spelled out per
    // component. The result is (-6, -7.5, -3, -7.5).
    EXPECT_QUATERNION_NEAR(a * b,
                           qv_Quaternion(-2 - 1 - 3, 1 * 0.5 - 2 * 2 + (3 * 0 - 4 * 1),
                                         1 * 1 - 2 * 3 + (4 * 0.5 - 2 * 0), -2 * 4 + (2 * 1 - 3 * 0.5)),
                           kTol);
    EXPECT_QUATERNION_NEAR(a + b, qv_Quaternion(-1, 2.5, 4, 4), kTol);
    EXPECT_QUATERNION_NEAR(a - b, qv_Quaternion(3, 1.5, 2, 4), kTol);
    EXPECT_QUATERNION_NEAR(a * 2.0, qv_Quaternion(2, 4, 6, 8), kTol);
    EXPECT_QUATERNION_NEAR(2.0 * a, qv_Quaternion(2, 4, 6, 8), kTol);
    EXPECT_QUATERNION_NEAR(a / 2.0, qv_Quaternion(0.5, 1, 1.5, 2), kTol);
    EXPECT_QUATERNION_NEAR(-a, qv_Quaternion(-1, -2, -3, -4), kTol);
    EXPECT_QUATERNION_NEAR(-a + -b, qv_Quaternion(-(1 - 2), -2.5, -4, -4), kTol);  // two independent negations
    // norm() is the squared length, 1 + 4 + 9 + 16 = 30; abs() is its root. Limits on norm() are
    // therefore limits on a square.
    EXPECT_DOUBLE_EQ(a.norm(), 30.0);
    EXPECT_DOUBLE_EQ(a.abs(), std::sqrt(30.0));
    EXPECT_DOUBLE_EQ(qv_QuatDot(a, b), -2 + 1 + 3);
    EXPECT_QUATERNION_NEAR(a.conjugated(), qv_Quaternion(1, -2, -3, -4), kTol);

    qv_Quaternion q = a;
    EXPECT_EQ(&(q += b), &q);
    EXPECT_EQ(&(q -= b), &q);
    EXPECT_EQ(&(q *= 4.0), &q);
    EXPECT_EQ(&(q /= 2.0), &q);
    // Adding and subtracting b cancels out, and 4 / 2 leaves a factor of 2, so one comparison
    // covers all four compound operators.
    EXPECT_QUATERNION_NEAR(q, qv_Quaternion(2, 4, 6, 8), kTol);
    q = a;
    EXPECT_EQ(&(q *= b), &q);
    // The compound product multiplies on the right, giving a * b and not b * a. The next step
    // conjugates q in place, so this check has to come before it.
    EXPECT_TRUE(q == a * b);
    EXPECT_EQ(&(q.conjugate()), &q);
    EXPECT_TRUE(q == (a * b).conjugated());

    q = a;
    EXPECT_TRUE(q.normalize());
    EXPECT_NEAR(q.norm(), 1.0, 1e-15);
    EXPECT_TRUE(a * a.inverted() == qv_Quaternion(1, 0, 0, 0));
    q = a;
    EXPECT_TRUE(q.invert());
    // The inverse is the conjugate divided by norm(), here 30, and not by the length. For a unit
    // quaternion the two would coincide, so a non-unit one is needed to tell them apart.
    EXPECT_QUATERNION_NEAR(q, qv_Quaternion(1.0 / 30, -2.0 / 30, -3.0 / 30, -4.0 / 30), kTol);

    q.init();
    // init() clears all four components; it does not produce the identity rotation, whose scalar
    // part is 1.
    EXPECT_QUATERNION_NEAR(q, qv_Quaternion(0, 0, 0, 0), 0);
    q.set(1, qv_Vector(2, 3, 4));
    EXPECT_QUATERNION_NEAR(q, qv_Quaternion(1, 2, 3, 4), 0);
}

TEST(Quaternion, NearZeroQuaternionsAreNotNormalisedOrInverted)
{
    // The squared lengths are 0, 1e-14 and 8.1e-13, all below the limit of 1e-12. normalize and
    // invert then return false and change nothing, and inverted hands back the input.
    for (const qv_Quaternion& zeroish : {qv_Quaternion(), qv_Quaternion(1e-7, 0, 0, 0), qv_Quaternion(0, 0, 9e-7, 0)}) {
        qv_Quaternion q = zeroish;
        EXPECT_FALSE(q.normalize());
        EXPECT_TRUE(q == zeroish);
        // Exact checks on single components are needed besides ==, because == would also accept a
        // result of zero for (0, 0, 9e-7, 0): the squared distance is only 8.1e-13.
        EXPECT_EQ(q.s, zeroish.s);
        EXPECT_FALSE(q.invert());
        EXPECT_EQ(q.v.y, zeroish.v.y);
        const qv_Quaternion inverse = zeroish.inverted();
        EXPECT_EQ(inverse.s, zeroish.s);
        EXPECT_EQ(inverse.v.y, zeroish.v.y);
    }
    qv_Quaternion boundary(1e-6, 0, 0, 0);  // norm exactly the tolerance
    EXPECT_TRUE(boundary.normalize());
    EXPECT_QUATERNION_NEAR(boundary, qv_Quaternion(1, 0, 0, 0), kTol);
}

TEST(Quaternion, EqualityTolerances)
{
    struct Case {
        qv_Quaternion a, b;
        bool equal;
    };
    // The scalar part is compared by plain difference and the vector part by squared distance,
    // both around 1e-12. So 2e-12 is too much for s, while 5e-7 still passes for x, its square
    // being 2.5e-13. The last row shows that q and -q are unequal although they stand for the same
    // rotation.
    const Case cases[] = {
        {{1, 0, 0, 0}, {1 + 1e-13, 0, 0, 0}, true},
        {{1, 0, 0, 0}, {1 + 2e-12, 0, 0, 0}, false},
        {{1, 0, 0, 0}, {1, 5e-7, 0, 0}, true},  // the vector part compares by squared distance
        {{1, 0, 0, 0}, {1, 2e-6, 0, 0}, false},
        {{0, 1, 2, 3}, {0, -1, -2, -3}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.a != c.b, !c.equal);
    }
}

TEST(Quaternion, RotatingANonUnitQuaternionAlsoScales)
{
    // Rotation multiplies by the quaternion and its conjugate, so the length enters twice: a
    // factor of 2 stretches the vector by 4.
    const qv_Quaternion q = rotation(kPi / 2, {0, 0, 1}) * 2.0;
    EXPECT_VECTOR_NEAR(q * qv_Vector(1, 0, 0), qv_Vector(0, 4, 0), 1e-14);
    // A product rotates by the right factor first.
    const qv_Quaternion a = rotation(kPi / 2, {0, 0, 1}), b = rotation(kPi / 2, {1, 0, 0});
    // b takes y to z, and a leaves z alone, giving (0, 0, 1). In the other order a would first
    // take y to -x, which b leaves alone, so the two orders cannot be confused.
    const qv_Vector stepwise = a * (b * qv_Vector(0, 1, 0));
    EXPECT_VECTOR_NEAR(stepwise, qv_Vector(0, 0, 1), kTol);
    EXPECT_VECTOR_NEAR((a * b) * qv_Vector(0, 1, 0), stepwise, kTol);
}

TEST(Quaternion, SetAngleFollowsTheEulerConvention)
{
    qv_Quaternion q;
    q.setAngle(0, 0, 0);
    EXPECT_QUATERNION_NEAR(q, qv_Quaternion(1, 0, 0, 0), 0);

    struct Case {
        qv_Angle angle;
        qv_Vector from, to;
    };
    // With zero angles the view runs along -z with y up. Heading turns -z to x, pitch lifts -z to
    // y, and bank tips y to x. The last two rows fix the order, bank first: in the fourth, bank
    // takes y to x and heading then takes x to z, whereas heading first would leave y alone and
    // end at x.
    const Case cases[] = {
        {{kPi / 2, 0, 0}, {0, 0, -1}, {1, 0, 0}},
        {{0, kPi / 2, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 0, kPi / 2}, {0, 1, 0}, {1, 0, 0}},
        {{kPi / 2, 0, kPi / 2}, {0, 1, 0}, {0, 0, 1}},
        {{0, kPi / 2, kPi / 2}, {0, 1, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        q.setAngle(c.angle);
        EXPECT_VECTOR_NEAR(q * c.from, c.to, kTol);
    }

    // The quaternion and the Euler matrix are built independently and must agree.
    for (const qv_Angle& a : {qv_Angle(0.3, -0.4, 1.1), qv_Angle(-2.5, 1.2, -3.0), qv_Angle(3.1, 0.01, 0.2)}) {
        q.setAngle(a.h, a.p, a.b);
        qv_Matrix m;
        m.setEulerRotation(a);
        for (const qv_Vector& v : {qv_Vector(1, 0, 0), qv_Vector(0, 1, 0), qv_Vector(0.3, -2, 5)}) {
            qv_Vector byMatrix = v;
            byMatrix *= m;
            const qv_Vector byQuaternion = q * v;
            EXPECT_VECTOR_NEAR(byQuaternion, byMatrix, 1e-14);
        }
    }
}

TEST(Quaternion, AnglesSurviveTheRoundTrip)
{
    const qv_Angle angles[] = {
        {0, 0, 0},        {0.3, -0.4, 1.1},   {-2.5, 1.2, -3.0},    {kPi, 0.5, kPi},
        {1, 1.5, -1},     {-0.1, -1.5, 0.1},  {3.0, 0.0, -kPi / 2}, {-kPi / 2, 0.7, kPi / 2},
    };
    for (const qv_Angle& a : angles) {
        qv_Quaternion q;
        q.setAngle(a);
        const std::string output = capturedStdout([&] {
            EXPECT_ANGLE_NEAR(q.getAngle(), a, 1e-12);
            EXPECT_ANGLE_NEAR((q * 3.0).getAngle(), a, 1e-12);  // works on a normalised copy
            qv_Matrix expected;
            expected.setEulerRotation(a);
            // getMatrix disregards the length as well: half the quaternion must still give the
            // pure rotation matrix, without any scaling.
            EXPECT_TRUE((q * 0.5).getMatrix() == expected);
        });
        EXPECT_EQ(output, "");
    }
}

TEST(Quaternion, ZeroQuaternionHasNoAngle)
{
    // The angle starts at ones and the matrix below with a translation, so the expected results
    // cannot be leftovers from before the call.
    qv_Angle angle(1, 1, 1);
    EXPECT_EQ(capturedStdout([&] { angle = qv_Quaternion().getAngle(); }), kZeroVectorReport);
    EXPECT_ANGLE_NEAR(angle, qv_Angle(0, 0, 0), 0);
    qv_Matrix m;
    m.setTranslation(1, 2, 3);
    EXPECT_EQ(capturedStdout([&] { m = qv_Quaternion().getMatrix(); }), kZeroVectorReport);
    EXPECT_TRUE(m == qv_Matrix());
}

TEST(Quaternion, VectorToHeadPitch)
{
    struct Case {
        qv_Vector direction;
        qv_Angle angle;
        const char* output;
        double tolerance;  // asin near 1 amplifies rounding of the unit vector
    };
    // Heading comes from x and -z, pitch from asin of the unit vector's y. A z below 1e-8 counts
    // as zero, and heading is then plus or minus pi/2 by the sign of x, or 0 if x is that small
    // too. For (-2e-8, 1, 5e-9) a plain atan2 would give about -1.816 instead of -pi/2. The last
    // row is zero by squared length, 1e-14.
    const Case cases[] = {
        {{0, 0, -1}, {0, 0, 0}, "", 1e-15},
        {{1, 0, 0}, {kPi / 2, 0, 0}, "", 1e-15},
        {{-3, 0, 0}, {-kPi / 2, 0, 0}, "", 1e-15},
        {{0, 0, 5}, {kPi, 0, 0}, "", 1e-15},
        {{1, 0, -1}, {kPi / 4, 0, 0}, "", 1e-15},
        {{0, 1, -1}, {0, kPi / 4, 0}, "", 1e-15},
        {{0, 1, 0}, {0, kPi / 2, 0}, "", 1e-15},  // z and x both below 1e-8
        {{0, -2, 0}, {0, -kPi / 2, 0}, "", 1e-15},
        {{5e-9, 1, 0}, {0, kPi / 2, 0}, "", 1e-7},  // still vertical
        {{2e-8, 1, 0}, {kPi / 2, kPi / 2, 0}, "", 1e-7},  // x no longer below 1e-8
        {{-2e-8, 1, 5e-9}, {-kPi / 2, kPi / 2, 0}, "", 1e-7},
        {{0, 1, -2e-8}, {0, kPi / 2, 0}, "", 1e-7},  // z decides through atan2
        {{0, 1, 2e-8}, {kPi, kPi / 2, 0}, "", 1e-7},
        {{0, 0, 0}, {0, 0, 0}, kZeroVectorReport, 0},
        {{1e-7, 0, 0}, {0, 0, 0}, kZeroVectorReport, 0},
    };
    for (const Case& c : cases) {
        qv_Angle angle(9, 9, 9);
        EXPECT_EQ(capturedStdout([&] { angle = VectorToHeadPitch(c.direction); }), c.output);
        EXPECT_ANGLE_NEAR(angle, c.angle, c.tolerance);
    }
}

TEST(Quaternion, VectorsToAngle)
{
    struct Case {
        qv_Vector direction, up;
        qv_Angle angle;
    };
    // Heading and pitch come from the direction alone; bank is how far up leans from the unbanked
    // up vector towards the right-hand side. Facing x, the right-hand side is z, so an up of z
    // means a bank of pi/2. An up pointing straight down gives pi.
    const Case cases[] = {
        {{0, 0, -1}, {1, 0, 0}, {0, 0, kPi / 2}},
        {{0, 0, -1}, {0, 1, 0}, {0, 0, 0}},
        {{0, 0, -1}, {-1, 0, 0}, {0, 0, -kPi / 2}},
        {{0, 0, -1}, {0, -1, 0}, {0, 0, kPi}},
        {{0, 0, -1}, {1, 1, 0}, {0, 0, kPi / 4}},
        {{0, 0, -1}, {0, 0, 1}, {0, 0, 0}},    // up along the facing: no bank
        {{1, 0, 0}, {0, 0, 1}, {kPi / 2, 0, kPi / 2}},
        {{0, 1, 0}, {0, 0, 1}, {0, kPi / 2, 0}},  // looking up, up towards the back
        {{0, 1, 0}, {1, 0, 0}, {0, kPi / 2, kPi / 2}},
    };
    for (const Case& c : cases) {
        const std::string output = capturedStdout([&] {
            const qv_Angle angle = VectorsToAngle(c.direction, c.up);
            EXPECT_ANGLE_NEAR(angle, c.angle, 1e-15);
        });
        EXPECT_EQ(output, "");
    }
    qv_Angle angle;
    // The zero direction is reported once and yields heading and pitch 0, but the call does not
    // stop there.
    EXPECT_EQ(capturedStdout([&] { angle = VectorsToAngle(qv_Vector(), qv_Vector(1, 0, 0)); }), kZeroVectorReport);
    EXPECT_ANGLE_NEAR(angle, qv_Angle(0, 0, kPi / 2), 1e-15);  // the bank still comes from up
}

TEST(Quaternion, LerpNormalisesWithoutSignCorrection)
{
    const qv_Quaternion a = rotation(0.0, {0, 0, 1}), b = rotation(kPi / 2, {0, 0, 1});
    EXPECT_QUATERNION_NEAR(qv_QuatLerp(a, b, 0.0), qv_Quaternion(1, 0, 0, 0), kTol);
    EXPECT_QUATERNION_NEAR(qv_QuatLerp(a * 3.0, b, 0.0), qv_Quaternion(1, 0, 0, 0), kTol);
    EXPECT_QUATERNION_NEAR(qv_QuatLerp(a, b * 2.0, 1.0), qv_Quaternion(b.s, 0, 0, b.v.z), kTol);
    // Halfway between two unit quaternions the weighted sum is shorter than 1, and normalising it
    // gives the 45 degree turn, with half-angle pi/8.
    const qv_Quaternion half = qv_QuatLerp(a, b, 0.5);
    EXPECT_QUATERNION_NEAR(half, qv_Quaternion(std::cos(kPi / 8), 0, 0, std::sin(kPi / 8)), kTol);
    // Opposite signs are blended as they are, through zero.
    EXPECT_QUATERNION_NEAR(qv_QuatLerp(a, -a, 0.25), qv_Quaternion(1, 0, 0, 0), kTol);
    // 0.25 * a - 0.75 * a is -0.5 * a, which normalises to -a. At t = 0.5 the sum is zero, which
    // normalize refuses to touch.
    EXPECT_QUATERNION_NEAR(qv_QuatLerp(a, -a, 0.75), qv_Quaternion(-1, 0, 0, 0), kTol);
    EXPECT_QUATERNION_NEAR(qv_QuatLerp(a * 2.0, -a * 2.0, 0.5), qv_Quaternion(0, 0, 0, 0), 0);  // left as it is
}

TEST(Quaternion, SlerpEndsAndShortArc)
{
    const qv_Quaternion a = rotation(0.4, {1, 2, 3}), b = rotation(1.9, {-1, 0, 2});
    const qv_Quaternion unnormalised = a * 3.0;
    // 1.7 lies outside the blend range on purpose: for equal inputs the parameter must have no
    // influence at all.
    const double ts[] = {0.0, 0.3, 1.0, 1.7};
    for (double t : ts) {
        // Equal inputs, and inputs equal up to sign, return the first one as it is.
        EXPECT_QUATERNION_NEAR(qv_QuatSlerp(unnormalised, unnormalised, t), unnormalised, 0);
        EXPECT_QUATERNION_NEAR(qv_QuatSlerp(unnormalised, -unnormalised, t), unnormalised, 0);
    }
    EXPECT_QUATERNION_NEAR(qv_QuatSlerp(a * 2.0, b, 0.0), a, kTol);
    EXPECT_QUATERNION_NEAR(qv_QuatSlerp(a, b * 0.5, 1.0), b, kTol);
    // q2 on the far side is negated: the path is the short one and ends at -q2.
    EXPECT_QUATERNION_NEAR(qv_QuatSlerp(a, -b, 1.0), b, kTol);
    // The dot product of a and b is about 0.67, so a to b is already the short way, and -b has to
    // be flipped back onto that path.
    const qv_Quaternion shortWay = qv_QuatSlerp(a, -b, 0.4);
    const qv_Quaternion direct = qv_QuatSlerp(a, b, 0.4);
    EXPECT_QUATERNION_NEAR(shortWay, direct, kTol);

    // Constant angular speed: a third of the way round z from 0 to 90 degrees is 30 degrees.
    const qv_Quaternion third = qv_QuatSlerp(rotation(0, {0, 0, 1}), rotation(kPi / 2, {0, 0, 1}), 1.0 / 3);
    EXPECT_QUATERNION_NEAR(third, qv_Quaternion(std::cos(kPi / 12), 0, 0, std::sin(kPi / 12)), kTol);
    // The result is not normalised again (both ends already unit length here).
    EXPECT_NEAR(third.norm(), 1.0, 1e-15);
}

// The spherical blend written out once more here, step by step: an arc made once must give
// its results bit for bit for every parameter.
qv_Quaternion slerpStepByStep(const qv_Quaternion& q1, const qv_Quaternion& q2, double t)
{
    // Tested on the raw inputs with the tolerant ==, so q1 comes back with its own length and not
    // normalised.
    if (q1 == q2 || q1 == -q2) return q1;
    const qv_Quaternion near2 = qv_QuatDot(q1, q2) < 0.0 ? -q2 : q2;
    // Only the copies are normalised. q1 and near2 stay as given because the fallback below blends
    // the raw inputs.
    qv_Quaternion a = q1, b = near2;
    a.normalize();
    b.normalize();
    // Rounding can push the dot product of two unit quaternions just above 1, where acos would
    // return NaN.
    const double theta = std::acos(std::clamp(qv_QuatDot(a, b), -1.0, 1.0));
    const double sinTheta = std::sin(theta);
    // A vanishing sine would make both weights below a division by nearly zero. Passing near2
    // rather than q2 keeps opposite inputs from cancelling each other.
    if (std::fabs(sinTheta) < 1e-12) return qv_QuatLerp(q1, near2, t);
    // The grouping matters: each weight is divided first and then multiplied in. A rearranged
    // formula could differ in the last bit and fail the bitwise test.
    return a * (std::sin((1.0 - t) * theta) / sinTheta) + b * (std::sin(t * theta) / sinTheta);
}

TEST(Quaternion, ArcGivesTheSlerpOfEveryParameter)
{
    const qv_Quaternion a = rotation(0.3, {1, 2, 3}), b = rotation(-2.0, {0, 1, -1});
    const qv_Quaternion tiny(1.0, 1e-15, 0.0, 0.0);  // parallel to the identity within rounding
    // Besides ordinary and flipped pairs this holds equal and opposite inputs, parallel ones of
    // different length, and zero quaternions. tiny equals the identity under ==, so the first
    // input is returned. From zero to a the angle counts as pi/2 and only the second term remains:
    // at t = 1/3 the result has length sin(pi/6) = 0.5.
    const std::pair<qv_Quaternion, qv_Quaternion> pairs[] = {
        {a, b}, {a, -b}, {a * 3.0, b * 0.5}, {a, a}, {a, -a}, {a, a * 2.0},
        {qv_Quaternion(1, 0, 0, 0), tiny}, {qv_Quaternion(), a}, {qv_Quaternion(), qv_Quaternion()},
    };
    // Compares bit patterns, so 0.0 and -0.0 differ where == would accept them. Two NaNs match
    // whatever their bits.
    auto same = [](double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0 || (x != x && y != y); };
    for (std::size_t i = 0; i < std::size(pairs); ++i) {
        // Built once per pair and asked for every t, so a call to at() that altered the arc would
        // show up in the later parameters.
        const qv_QuatArc arc(pairs[i].first, pairs[i].second);
        for (double t : {0.0, 0.125, 1.0 / 3.0, 0.5, 0.9, 1.0}) {
            const qv_Quaternion got = arc.at(t);
            const qv_Quaternion expected = slerpStepByStep(pairs[i].first, pairs[i].second, t);
            EXPECT_TRUE(same(got.s, expected.s) && same(got.v.x, expected.v.x) && same(got.v.y, expected.v.y) &&
                        same(got.v.z, expected.v.z))
                << "pair " << i << ", t " << t;
            const qv_Quaternion slerp = qv_QuatSlerp(pairs[i].first, pairs[i].second, t);
            EXPECT_TRUE(same(slerp.s, got.s) && same(slerp.v.x, got.v.x)) << "pair " << i << ", t " << t;
        }
    }
}

TEST(Quaternion, SlerpOfParallelInputsFallsBackToLerp)
{
    // Normalised, this one's dot product with itself rounds to just above 1.
    const qv_Quaternion q = rotation(1.4, {1, 1, 1});
    // Not equal within the tolerance, yet the same direction: sin of the angle is 0.
    const qv_Quaternion scaled = q * (1 + 1e-5);
    // The fallback normalises its result, so even t = 1 gives q and not the slightly longer second
    // input.
    for (double t : {0.0, 0.5, 1.0}) {
        const qv_Quaternion r = qv_QuatSlerp(q, scaled, t);
        EXPECT_QUATERNION_NEAR(r, q, kTol);
    }
    // Parallel with opposite signs: the blend keeps to one hemisphere instead of passing
    // through zero, so every t gives the rotation itself.
    const qv_Quaternion opposite = q * -2.0;
    // The length of 2 keeps this pair away from the early return for opposite inputs. t = 1/3 is
    // the critical value: without the sign flip, 2/3 * q - 1/3 * 2q would be exactly the zero
    // blend.
    for (double t : {0.0, 1.0 / 3, 0.5, 1.0}) {
        const qv_Quaternion r = qv_QuatSlerp(q, opposite, t);
        EXPECT_QUATERNION_NEAR(r, q, kTol);
    }
}

}  // namespace
