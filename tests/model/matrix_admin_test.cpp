/*
 * Tests an object that holds a position, a heading-pitch-bank angle, facing and up vectors and
 * scale factors, and gives matrices for them. The earlier tests try operations on simple numbers,
 * and check that refused calls report an error and change nothing. The last two run long series of
 * inputs and compare the placement with rotations built separately, once within a tolerance and
 * once bit by bit. An unrotated object faces (0, 0, -1) with up (0, 1, 0), positive heading turns
 * it towards +x, and scale enters the full matrix but not the placement.
 */
#include "qvtoolkit/scene/matrix_admin.h"

#include "qvtoolkit/math/quaternion.h"
#include "tests/support/captured_output.h"
#include "tests/support/compare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kEps = 1e-9;

// Builds the whole expected text, so wording, code and line break all have to match: for glVec
// with code 1 it gives "qv_MatrixAdmin::glVec -- ErrorCode 1", a newline and the message.
std::string report(const std::string& function, int code, const std::string& message)
{
    return "qv_MatrixAdmin::" + function + " -- ErrorCode " + std::to_string(code) + "\n" + message;
}

// Everything a failed call must leave as it was.
struct State {
    qv_RigidMatrix placement;
    qv_Matrix matrix;
    qv_Vector position, vec, upvec;
    qv_Angle angle;
    // Index 0 holds the overall factor, 1 to 3 the factors of the x, y and z axes.
    double scales[4];

    explicit State(const qv_MatrixAdmin& m)
        : placement(m.getPlacementMatrix()), matrix(m.getMatrix()), position(m.getPosition()),
          vec(m.getVec()), upvec(m.getUpvec()), angle(m.getAngle()),
          scales{m.getScale(), m.getScale(0), m.getScale(1), m.getScale(2)}
    {
    }
    // The angle and the scales are compared with plain == and no tolerance: a refused call must
    // not change them even by rounding.
    bool operator==(const State& o) const
    {
        return placement == o.placement && matrix == o.matrix && position == o.position &&
               vec == o.vec && upvec == o.upvec && angle.h == o.angle.h && angle.p == o.angle.p &&
               angle.b == o.angle.b && scales[0] == o.scales[0] && scales[1] == o.scales[1] &&
               scales[2] == o.scales[2] && scales[3] == o.scales[3];
    }
};

// Ry(-h)·Rx(p)·Rz(-b) written out from the elementary rotations, independent of the matrix
// builders under test; out[i][j] of the 3 by 3 rotation.
void eulerByHand(const qv_Angle& a, double out[3][3])
{
    // Heading and bank enter with their sign reversed, pitch does not. For h = pi / 2 this gives
    // ch = 0 and sh = -1, so column 2 of ry is (-1, 0, 0) and the facing direction, its negative,
    // is +x.
    const double ch = std::cos(-a.h), sh = std::sin(-a.h);
    const double cp = std::cos(a.p), sp = std::sin(a.p);
    const double cb = std::cos(-a.b), sb = std::sin(-a.b);
    const double ry[3][3] = {{ch, 0, sh}, {0, 1, 0}, {-sh, 0, ch}};
    const double rx[3][3] = {{1, 0, 0}, {0, cp, -sp}, {0, sp, cp}};
    const double rz[3][3] = {{cb, -sb, 0}, {sb, cb, 0}, {0, 0, 1}};
    double yx[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            yx[i][j] = 0;
            for (int k = 0; k < 3; ++k) yx[i][j] += ry[i][k] * rx[k][j];
        }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            out[i][j] = 0;
            for (int k = 0; k < 3; ++k) out[i][j] += yx[i][k] * rz[k][j];
        }
}

// The right-handed rotation of p by theta about the line through p1 along p2 - p1, by quaternion.
qv_Vector rotateAboutLine(const qv_Vector& p, const qv_Vector& p1, const qv_Vector& p2, double theta)
{
    // Moves p1 to the origin, turns there and moves back. p1 and p2 must differ, since their
    // difference is the axis. With p1 at the origin and p2 a direction, the same code turns a
    // direction vector.
    qv_Quaternion q;
    const qv_Vector axis = p2 - p1;
    q.setRotation(theta, axis.x, axis.y, axis.z);
    return q * (p - p1) + p1;
}

}  // namespace

TEST(MatrixAdmin, NewObjectIsIdentityFacingMinusZ)
{
    qv_MatrixAdmin m;
    EXPECT_EQ(m.getMatrix(), qv_Matrix());
    EXPECT_EQ(m.getPlacementMatrix(), qv_RigidMatrix());
    EXPECT_VECTOR_NEAR(m.getVec(), qv_Vector(0, 0, -1), kEps);
    EXPECT_VECTOR_NEAR(m.getUpvec(), qv_Vector(0, 1, 0), kEps);
    EXPECT_FALSE(m.isScaled());
    EXPECT_EQ(m.getScale(), 1.0);
}

// Every refused call reports its own text and code and leaves the object as it was.
TEST(MatrixAdmin, RefusedCallsReportAndChangeNothing)
{
    struct Case {
        const char* name;
        std::function<bool(qv_MatrixAdmin&)> call;
        std::string expected;
    };
    // Where a method has several overloads, the code tells which one refused: setScale gives 1 for
    // a single factor, 2 for a factor and an axis, 3 for three factors. For glUpvec and loUpvec it
    // tells the cause instead, 1 for a zero vector and 2 for a parallel one. Inputs need not be
    // exactly zero: two points 1e-7 apart are already refused as a line.
    const std::vector<Case> cases = {
        {"focus on own position", [](qv_MatrixAdmin& m) { return m.glFocus(1, 2, 3); },
         report("glFocus", 1, "Zero-Vector Defined.")},
        {"local focus on zero", [](qv_MatrixAdmin& m) { return m.loFocus(0, 0, 0); },
         report("loFocus", 1, "Zero-Vector Defined.")},
        {"zero facing vector", [](qv_MatrixAdmin& m) { return m.glVec(0, 0, 0); },
         report("glVec", 1, "Zero-Vector Defined.")},
        {"zero up vector", [](qv_MatrixAdmin& m) { return m.glUpvec(0, 0, 0); },
         report("glUpvec", 1, "Zero-Vector Defined.")},
        {"up parallel to vec", [](qv_MatrixAdmin& m) { return m.glUpvec(0, -1, 0); },
         report("glUpvec", 2, "Up Vector Parallel Error.")},
        {"up antiparallel to vec", [](qv_MatrixAdmin& m) { return m.glUpvec(0, 3, 0); },
         report("glUpvec", 2, "Up Vector Parallel Error.")},
        {"local zero up vector", [](qv_MatrixAdmin& m) { return m.loUpvec(0, 0, 0); },
         report("loUpvec", 1, "UpVector Undefined Error.")},
        {"local up along local forward", [](qv_MatrixAdmin& m) { return m.loUpvec(0, 0, -2); },
         report("loUpvec", 2, "Up Vector Parallel Error.")},
        {"tiny scale", [](qv_MatrixAdmin& m) { return m.setScale(1e-9); },
         report("setScale", 1, "Zero Scale Error.")},
        {"tiny axis scale", [](qv_MatrixAdmin& m) { return m.setScale(-1e-9, 0); },
         report("setScale", 2, "Zero Scale Error.")},
        {"tiny third scale", [](qv_MatrixAdmin& m) { return m.setScale(1, 1, 1e-9); },
         report("setScale", 3, "Zero Scale Error.")},
        {"tiny scale product", [](qv_MatrixAdmin& m) { return m.prdScale(1e-9); },
         report("prdScale", 1, "Zero Scale Error.")},
        {"tiny axis product", [](qv_MatrixAdmin& m) { return m.prdScale(1e-9, 2); },
         report("prdScale", 2, "Zero Scale Error.")},
        {"tiny second product", [](qv_MatrixAdmin& m) { return m.prdScale(1, 0, 1); },
         report("prdScale", 3, "Zero Scale Error.")},
        {"line of one point", [](qv_MatrixAdmin& m) { return m.glRotate(qv_Vector(1, 1, 1), qv_Vector(1, 1, 1), 1.0); },
         report("glRotate", 1, "Zero-Vector Defined.")},
        {"line of one point, seven doubles", [](qv_MatrixAdmin& m) { return m.glRotate(1, 1, 1, 1, 1, 1 + 1e-7, 1.0); },
         report("glRotate", 2, "Zero-Vector Defined.")},
        {"local line of one point", [](qv_MatrixAdmin& m) { return m.loRotate(qv_Vector(), qv_Vector(), 1.0); },
         report("loRotate", 1, "Zero-Vector Defined.")},
        {"local line, seven doubles", [](qv_MatrixAdmin& m) { return m.loRotate(0, 0, 0, 0, 0, 0, 1.0); },
         report("loRotate", 2, "Zero-Vector Defined.")},
        {"turning line of one point", [](qv_MatrixAdmin& m) { return m.glRotateWithVec(qv_Vector(), qv_Vector(), 1.0); },
         report("glRotateWithVec", 1, "Zero-Vector Defined.")},
        {"turning line, seven doubles", [](qv_MatrixAdmin& m) { return m.glRotateWithVec(0, 0, 0, 0, 0, 0, 1.0); },
         report("glRotateWithVec", 2, "Zero-Vector Defined.")},
        {"local turning line", [](qv_MatrixAdmin& m) { return m.loRotateWithVec(qv_Vector(), qv_Vector(), 1.0); },
         report("loRotateWithVec", 1, "Zero-Vector Defined.")},
        {"local turning line, seven doubles", [](qv_MatrixAdmin& m) { return m.loRotateWithVec(0, 0, 0, 0, 0, 0, 1.0); },
         report("loRotateWithVec", 2, "Zero-Vector Defined.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Created before the object is prepared, so that a message from the preparing calls would
        // also spoil the comparison with exactly one expected text.
        CapturedOutput out;
        // Facing straight down, so that up (0, 1, 0) would be parallel.
        qv_MatrixAdmin m;
        ASSERT_TRUE(m.glSetPosition(1, 2, 3));
        // glVec has to come before glUpvec: a new object faces (0, 0, -1), and an up vector along
        // that line would be refused.
        ASSERT_TRUE(m.glVec(0, -1, 0));
        ASSERT_TRUE(m.glUpvec(0, 0, -1));
        ASSERT_TRUE(m.setScale(2, 1, 1));
        const State before(m);
        EXPECT_FALSE(c.call(m));
        EXPECT_EQ(out.takeErrors(), std::vector<std::string>{c.expected});
        EXPECT_TRUE(State(m) == before);
    }
}

TEST(MatrixAdmin, FocusTurnsHeadingAndPitchAndKeepsBank)
{
    qv_MatrixAdmin m;
    m.glSetAngle(0, 0, 0.3);
    // Seen from the origin, (1, 0, 0) lies level and a quarter turn to the right, so heading
    // becomes pi / 2 and pitch 0, while the bank of 0.3 stays.
    ASSERT_TRUE(m.glFocus(1, 0, 0));
    EXPECT_ANGLE_NEAR(m.getAngle(), qv_Angle(kPi / 2, 0, 0.3), kEps);
    EXPECT_VECTOR_NEAR(m.getVec(), qv_Vector(1, 0, 0), kEps);

    // From elsewhere: towards a point straight above.
    m.glSetPosition(5, 5, 5);
    // Focus counts from the object's position: the difference is (0, sqrt(3), -1), whose slope
    // sqrt(3) / 1 gives a pitch of pi / 3 at heading 0.
    ASSERT_TRUE(m.glFocus(5, 5 + std::sqrt(3.0), 4));
    EXPECT_ANGLE_NEAR(m.getAngle(), qv_Angle(0, kPi / 3, 0.3), kEps);

    // A local direction: straight to the object's right.
    qv_MatrixAdmin n;
    n.glSetAngle(kPi / 2, 0, 0);
    // Facing +x with up +y, the object has +z on its right, so local (1, 0, 0) becomes world (0,
    // 0, 1).
    ASSERT_TRUE(n.loFocus(1, 0, 0));
    EXPECT_VECTOR_NEAR(n.getVec(), qv_Vector(0, 0, 1), kEps);
}

TEST(MatrixAdmin, UpVectorSetsTheBank)
{
    qv_MatrixAdmin m;
    ASSERT_TRUE(m.glUpvec(1, 1, 0));
    // Positive bank leans the up vector towards +x: (sin b, cos b, 0) points along (1, 1, 0) at b
    // = pi / 4.
    EXPECT_ANGLE_NEAR(m.getAngle(), qv_Angle(0, 0, kPi / 4), kEps);
    // Up need not be perpendicular: only its part across vec counts.
    ASSERT_TRUE(m.glUpvec(1, 0, -5));
    // Facing is still (0, 0, -1), so the -5 drops out and (1, 0, 0) is left, a bank of a quarter
    // turn.
    EXPECT_ANGLE_NEAR(m.getAngle(), qv_Angle(0, 0, kPi / 2), kEps);
    // Local up "to the left" of an object turned by the bank above.
    ASSERT_TRUE(m.loUpvec(-1, 0, 0));
    // With bank pi / 2 the local -x axis points along world +y, which brings the object upright
    // again.
    EXPECT_ANGLE_NEAR(m.getAngle(), qv_Angle(0, 0, 0), kEps);
}

TEST(MatrixAdmin, ScaleAppliesToTheMatrixOnly)
{
    CapturedOutput out;
    qv_MatrixAdmin m;
    m.glSetPosition(1, 2, 3);
    ASSERT_TRUE(m.setScale(0.5));
    EXPECT_TRUE(m.isScaled());
    qv_Matrix expected;
    expected.setTranslation(1, 2, 3);
    qv_Matrix half;
    half.setScaling(0.5, 0.5, 0.5);
    // Translation times scaling: the scale acts on points first, so the position (1, 2, 3) is not
    // itself halved.
    EXPECT_EQ(m.getMatrix(), expected * half);
    EXPECT_EQ(m.getPlacementMatrix(), expected);
    EXPECT_EQ(m.getInverseMatrix() * m.getMatrix(), qv_Matrix());

    ASSERT_TRUE(m.setScale(1));
    EXPECT_FALSE(m.isScaled());
    EXPECT_EQ(m.getMatrix(), expected);

    ASSERT_TRUE(m.setScale(1e-8));
    EXPECT_EQ(m.getScale(), 1e-8);
    ASSERT_TRUE(m.setScale(1));

    // An unknown axis changes nothing and still succeeds.
    EXPECT_TRUE(m.setScale(2, 5));
    EXPECT_TRUE(m.prdScale(2, -1));
    EXPECT_FALSE(m.isScaled());
    EXPECT_EQ(m.getScale(5), 0.0);

    // The overall factor and the three axis factors are kept apart. y goes to 3, then 3 * 2 = 6,
    // then 6 * 3 = 18; the overall factor becomes -1 and leaves the axis factors alone. The matrix
    // multiplies the two kinds, so its y factor is -1 * 18.
    ASSERT_TRUE(m.setScale(3, QV_Y_AXIS));
    ASSERT_TRUE(m.prdScale(2, QV_Y_AXIS));
    ASSERT_TRUE(m.prdScale(-1));
    ASSERT_TRUE(m.prdScale(2, 3, 4));
    EXPECT_EQ(m.getScale(), -1.0);
    EXPECT_EQ(m.getScale(0), 2.0);
    EXPECT_EQ(m.getScale(1), 18.0);
    EXPECT_EQ(m.getScale(2), 4.0);
    qv_Matrix s;
    s.setScaling(-2, -18, -4);
    EXPECT_EQ(m.getMatrix(), expected * s);

    // Exactly back to one on every factor: unscaled again.
    ASSERT_TRUE(m.setScale(1));
    ASSERT_TRUE(m.setScale(1, 1, 1));
    EXPECT_FALSE(m.isScaled());
    EXPECT_TRUE(out.takeErrors().empty());
}

TEST(MatrixAdmin, RotationsAboutAnAxisMoveThePosition)
{
    qv_MatrixAdmin m;
    m.glSetPosition(2, 0, 0);
    // The offset from the centre is (1, 0, 0), and a right-handed quarter turn about y takes it to
    // (0, 0, -1). The position moves, while facing and angle must stay.
    ASSERT_TRUE(m.glRotate(qv_Vector(1, 0, 0), QV_Y_AXIS, kPi / 2));
    EXPECT_VECTOR_NEAR(m.getPosition(), qv_Vector(1, 0, -1), kEps);
    EXPECT_VECTOR_NEAR(m.getVec(), qv_Vector(0, 0, -1), kEps);
    EXPECT_ANGLE_NEAR(m.getAngle(), qv_Angle(0, 0, 0), kEps);

    qv_MatrixAdmin t;
    t.glSetPosition(2, 0, 0);
    // The same turn now also carries the facing vector from (0, 0, -1) to (-1, 0, 0); the up
    // vector lies along the axis and stays.
    ASSERT_TRUE(t.glRotateWithVec(1, 0, 0, QV_Y_AXIS, kPi / 2));
    EXPECT_VECTOR_NEAR(t.getPosition(), qv_Vector(1, 0, -1), kEps);
    EXPECT_VECTOR_NEAR(t.getVec(), qv_Vector(-1, 0, 0), kEps);
    EXPECT_VECTOR_NEAR(t.getUpvec(), qv_Vector(0, 1, 0), kEps);

    // An unknown axis rotates nothing.
    ASSERT_TRUE(t.glRotate(0, 0, 0, 7, 1.0));
    EXPECT_VECTOR_NEAR(t.getPosition(), qv_Vector(1, 0, -1), kEps);
}

TEST(MatrixAdmin, RotationsAboutALineAreRightHanded)
{
    const qv_Vector p1(1, -2, 0.5);
    const qv_Vector p2(2, 1, 3);
    const qv_Vector start(4, 0, -1);
    const double theta = 0.7;
    const qv_Vector expected = rotateAboutLine(start, p1, p2, theta);

    qv_MatrixAdmin m;
    m.glSetPosition(start);
    m.glSetAngle(0.2, 0.1, -0.3);
    const qv_Angle angle = m.getAngle();
    ASSERT_TRUE(m.glRotate(p1, p2, theta));
    EXPECT_VECTOR_NEAR(m.getPosition(), expected, kEps);
    EXPECT_ANGLE_NEAR(m.getAngle(), angle, kEps);

    qv_MatrixAdmin seven;
    seven.glSetPosition(start);
    ASSERT_TRUE(seven.glRotate(p1.x, p1.y, p1.z, p2.x, p2.y, p2.z, theta));
    EXPECT_VECTOR_NEAR(seven.getPosition(), expected, kEps);

    // Turning with the position also turns both direction vectors.
    qv_MatrixAdmin t;
    t.glSetPosition(start);
    ASSERT_TRUE(t.glRotateWithVec(p1, p2, theta));
    EXPECT_VECTOR_NEAR(t.getPosition(), expected, kEps);
    // Directions have no place, so the line is moved to the origin by passing (0, 0, 0) and p2 -
    // p1; only its direction matters.
    const qv_Vector vec = rotateAboutLine(qv_Vector(0, 0, -1), qv_Vector(), p2 - p1, theta);
    const qv_Vector up = rotateAboutLine(qv_Vector(0, 1, 0), qv_Vector(), p2 - p1, theta);
    EXPECT_VECTOR_NEAR(t.getVec(), vec, kEps);
    EXPECT_VECTOR_NEAR(t.getUpvec(), up, kEps);

    // About the y axis as a line: (2, 0, 0) goes to (0, 0, -2).
    qv_MatrixAdmin y;
    y.glSetPosition(2, 0, 0);
    ASSERT_TRUE(y.glRotate(qv_Vector(0, 0, 0), qv_Vector(0, 5, 0), kPi / 2));
    EXPECT_VECTOR_NEAR(y.getPosition(), qv_Vector(0, 0, -2), kEps);
}

// Local rotations take their centre in the object's frame: the scaled one for loRotate,
// the unscaled one for loRotateWithVec.
TEST(MatrixAdmin, LocalRotationsUseTheObjectFrame)
{
    auto make = [] {
        auto m = std::make_unique<qv_MatrixAdmin>();
        m->glSetPosition(0, 0, 5);
        m->glSetAngle(kPi / 2, 0, 0);  // facing +x
        return m;
    };

    // Half a turn about the local vertical through a point one unit ahead.
    auto a = make();
    // Local (0, 0, -1) is one unit along +x here, so the centre is (1, 0, 5) in the world and half
    // a turn takes (0, 0, 5) to (2, 0, 5). Facing is kept.
    ASSERT_TRUE(a->loRotate(qv_Vector(0, 0, -1), QV_Y_AXIS, kPi));
    EXPECT_VECTOR_NEAR(a->getPosition(), qv_Vector(2, 0, 5), kEps);
    EXPECT_VECTOR_NEAR(a->getVec(), qv_Vector(1, 0, 0), kEps);

    auto b = make();
    ASSERT_TRUE(b->loRotateWithVec(0, 0, -1, QV_Y_AXIS, kPi));
    EXPECT_VECTOR_NEAR(b->getPosition(), qv_Vector(2, 0, 5), kEps);
    EXPECT_VECTOR_NEAR(b->getVec(), qv_Vector(-1, 0, 0), kEps);

    auto c = make();
    // The points (0, 0, -1) and (0, 1, -1) span the local vertical through that centre, so the
    // line form must agree with the axis form.
    ASSERT_TRUE(c->loRotate(0, 0, -1, 0, 1, -1, kPi));
    EXPECT_VECTOR_NEAR(c->getPosition(), qv_Vector(2, 0, 5), kEps);

    auto d = make();
    ASSERT_TRUE(d->loRotateWithVec(qv_Vector(0, 0, -1), qv_Vector(0, 1, -1), kPi));
    EXPECT_VECTOR_NEAR(d->getPosition(), qv_Vector(2, 0, 5), kEps);
    EXPECT_VECTOR_NEAR(d->getVec(), qv_Vector(-1, 0, 0), kEps);

    // Scaled by 2: the scaled frame puts the centre two units ahead, the unscaled one, one.
    auto e = make();
    e->setScale(2);
    // The centre now lies at (2, 0, 5), so the half turn ends at x = 4.
    ASSERT_TRUE(e->loRotate(qv_Vector(0, 0, -1), QV_Y_AXIS, kPi));
    EXPECT_VECTOR_NEAR(e->getPosition(), qv_Vector(4, 0, 5), kEps);
    auto f = make();
    f->setScale(2);
    ASSERT_TRUE(f->loRotateWithVec(qv_Vector(0, 0, -1), QV_Y_AXIS, kPi));
    EXPECT_VECTOR_NEAR(f->getPosition(), qv_Vector(2, 0, 5), kEps);
    auto g = make();
    g->setScale(2);
    ASSERT_TRUE(g->loRotate(0, 0, -1, 0, 1, -1, kPi));
    EXPECT_VECTOR_NEAR(g->getPosition(), qv_Vector(4, 0, 5), kEps);
}

TEST(MatrixAdmin, LocalShiftAndAngleFollowTheOrientation)
{
    qv_MatrixAdmin m;
    m.glSetAngle(kPi / 2, 0, 0);
    ASSERT_TRUE(m.loShift(0, 0, -1));
    EXPECT_VECTOR_NEAR(m.getPosition(), qv_Vector(1, 0, 0), kEps);
    ASSERT_TRUE(m.glShift(qv_Vector(0, 2, 0)));
    EXPECT_VECTOR_NEAR(m.getPosition(), qv_Vector(1, 2, 0), kEps);

    // A further quarter turn in the object's own frame.
    ASSERT_TRUE(m.loSetAngle(kPi / 2, 0, 0));
    EXPECT_VECTOR_NEAR(m.getVec(), qv_Vector(0, 0, 1), kEps);
    // Half a turn can be reported as pi or -pi, so only the size of the heading is compared.
    EXPECT_NEAR(std::fabs(m.getAngle().h), kPi, kEps);
    // Pitching up in the own frame of an object facing +z.
    ASSERT_TRUE(m.loSetAngle(qv_Angle(0, kPi / 4, 0)));
    EXPECT_VECTOR_NEAR(m.getVec(), qv_Vector(0, std::sqrt(0.5), std::sqrt(0.5)), kEps);
}

// After any sequence of operations the placement is T(position)·E(angle), and the angle
// faces along vec, checked against a rotation written out by hand.
TEST(MatrixAdmin, PlacementAlwaysMatchesPositionAndAngle)
{
    // The fixed seed makes a failing step repeatable with the same build and library.
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<double> coord(-3.0, 3.0);
    std::uniform_real_distribution<double> turn(-kPi, kPi);
    std::uniform_real_distribution<double> factor(0.5, 2.0);
    auto v = [&] { return qv_Vector(coord(rng), coord(rng), coord(rng)); };

    // Return values are dropped: a random call may be refused, and the checks must then still
    // hold. Pitch is halved to stay within -pi / 2 to pi / 2. setScale draws its axis from 0 to 3,
    // one more than the three axes, while the rotations draw from 0 to 2.
    const std::vector<std::function<void(qv_MatrixAdmin&)>> ops = {
        [&](qv_MatrixAdmin& m) { m.glSetPosition(v()); },
        [&](qv_MatrixAdmin& m) { m.glShift(v()); },
        [&](qv_MatrixAdmin& m) { m.loShift(v()); },
        [&](qv_MatrixAdmin& m) { m.glSetAngle(turn(rng), turn(rng) / 2, turn(rng)); },
        [&](qv_MatrixAdmin& m) { m.loSetAngle(turn(rng), turn(rng) / 2, turn(rng)); },
        [&](qv_MatrixAdmin& m) { m.glFocus(v()); },
        [&](qv_MatrixAdmin& m) { m.loFocus(v()); },
        [&](qv_MatrixAdmin& m) { m.glVec(v()); },
        [&](qv_MatrixAdmin& m) { m.glUpvec(v()); },
        [&](qv_MatrixAdmin& m) { m.loUpvec(v()); },
        [&](qv_MatrixAdmin& m) { m.setScale(factor(rng)); },
        [&](qv_MatrixAdmin& m) { m.setScale(factor(rng), static_cast<int>(rng() % 4)); },
        [&](qv_MatrixAdmin& m) { m.prdScale(factor(rng), factor(rng), factor(rng)); },
        [&](qv_MatrixAdmin& m) { m.glRotate(v(), static_cast<int>(rng() % 3), turn(rng)); },
        [&](qv_MatrixAdmin& m) { m.glRotate(v(), v(), turn(rng)); },
        [&](qv_MatrixAdmin& m) { m.loRotate(v(), static_cast<int>(rng() % 3), turn(rng)); },
        [&](qv_MatrixAdmin& m) { m.loRotate(v(), v(), turn(rng)); },
        [&](qv_MatrixAdmin& m) { m.glRotateWithVec(v(), static_cast<int>(rng() % 3), turn(rng)); },
        [&](qv_MatrixAdmin& m) { m.glRotateWithVec(v(), v(), turn(rng)); },
        [&](qv_MatrixAdmin& m) { m.loRotateWithVec(v(), static_cast<int>(rng() % 3), turn(rng)); },
        [&](qv_MatrixAdmin& m) { m.loRotateWithVec(v(), v(), turn(rng)); },
    };

    // One object goes through all the steps, so rounding errors and leftovers from earlier
    // operations can add up and show.
    qv_MatrixAdmin m;
    for (int step = 0; step < 2000; ++step) {
        const std::size_t op = rng() % ops.size();
        ops[op](m);
        SCOPED_TRACE("step " + std::to_string(step) + ", operation " + std::to_string(op));

        double e[3][3];
        eulerByHand(m.getAngle(), e);
        // The scale operations in the list must leave this matrix a pure rotation and translation,
        // hence the exact last row below and the comparison with e.
        const qv_RigidMatrix p = m.getPlacementMatrix();
        const qv_Vector pos = m.getPosition();
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) ASSERT_NEAR(p.m[i][j], e[i][j], 1e-12);
        ASSERT_NEAR(p.m[0][3], pos.x, 1e-12);
        ASSERT_NEAR(p.m[1][3], pos.y, 1e-12);
        ASSERT_NEAR(p.m[2][3], pos.z, 1e-12);
        for (int j = 0; j < 4; ++j) ASSERT_EQ(p.m[3][j], j == 3 ? 1.0 : 0.0);

        // The angle faces along vec (E(angle) maps (0, 0, -1) to column 2 negated).
        const qv_Vector vec = m.getVec();
        ASSERT_NEAR(vec.length(), 1.0, 1e-9);
        // vec may stray from the angle by 1e-7, far more than the 1e-12 allowed between angle and
        // placement. At heading pi / 2, e[0][2] is -1 and vec.x is 1.
        ASSERT_NEAR(-e[0][2], vec.x, 1e-7);
        ASSERT_NEAR(-e[1][2], vec.y, 1e-7);
        ASSERT_NEAR(-e[2][2], vec.z, 1e-7);
    }
}

// A played joint gets glSetAngle and then glSetPosition every frame: the placement, vec and
// upvec must have the bits of T(position)·Ry(-h)·Rx(p)·Rz(-b) built from full matrices and of
// that rotation applied to the facing and up directions (zero signs included: they decide
// atan2 results of later operations).
TEST(MatrixAdmin, AngleThenPositionGivesTheBitsOfTheMatrixProducts)
{
    // Unlike ==, this tells 0.0 from -0.0.
    auto sameBits = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> turn(-kPi, kPi);
    std::uniform_real_distribution<double> coord(-3.0, 3.0);
    // Plain and negative zeros, a half turn, pitch straight up and straight down, and a pitch of
    // pi come before the random angles, since signs of zero and exact quarter turns matter there.
    std::vector<qv_Angle> angles = {{0, 0, 0}, {-0.0, -0.0, -0.0}, {kPi, 0, 0}, {0, kPi / 2, 0},
                                    {0, -kPi / 2, kPi}, {kPi / 2, kPi, -kPi / 2}};
    std::vector<qv_Vector> positions = {{0, 0, 0}, {-0.0, -0.0, -0.0}, {-1, 0, 2}};
    for (int i = 0; i < 50; ++i) {
        angles.emplace_back(turn(rng), turn(rng) / 2, turn(rng));
        positions.emplace_back(coord(rng), coord(rng), coord(rng));
    }
    qv_MatrixAdmin m;
    for (std::size_t i = 0; i < angles.size(); ++i) {
        const qv_Angle& a = angles[i];
        // There are 56 angles and 53 positions, so the index wraps and the last three angles reuse
        // the three fixed positions.
        const qv_Vector& p = positions[i % positions.size()];
        m.glSetAngle(a);
        m.glSetPosition(p);
        qv_RigidMatrix ry, rx, rz, t;
        ry.setRotation(-a.h, QV_Y_AXIS);
        rx.setRotation(a.p, QV_X_AXIS);
        rz.setRotation(-a.b, QV_Z_AXIS);
        // The grouping is part of the expected value: floating-point products are not associative,
        // and ry * (rx * rz) could differ in the last bits.
        const qv_RigidMatrix rotation = (ry * rx) * rz;
        t.setTranslation(p);
        const qv_RigidMatrix expected = t * rotation;
        const qv_RigidMatrix placement = m.getPlacementMatrix();
        SCOPED_TRACE("case " + std::to_string(i));
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) ASSERT_TRUE(sameBits(placement.m[r][c], expected.m[r][c])) << r << "," << c;
        // w = 0 marks a direction. The product is compared as it comes: scaling the object's
        // vectors to length 1 could change their last bits and fail the test.
        const qv_HVector vec = rotation * qv_HVector(0.0, 0.0, -1.0, 0.0);
        const qv_HVector up = rotation * qv_HVector(0.0, 1.0, 0.0, 0.0);
        const qv_Vector gotVec = m.getVec(), gotUp = m.getUpvec();
        ASSERT_TRUE(sameBits(gotVec.x, vec.x) && sameBits(gotVec.y, vec.y) && sameBits(gotVec.z, vec.z));
        ASSERT_TRUE(sameBits(gotUp.x, up.x) && sameBits(gotUp.y, up.y) && sameBits(gotUp.z, up.z));
    }
}
