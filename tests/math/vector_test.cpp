/*
 * Checks the vector types: double vectors, homogeneous vectors with a w, single-precision vectors
 * and texture coordinates. Most tests walk a table of inputs placed on either side of a tolerance,
 * because normalising, equality, ordering and projection each have their own limit. Several limits
 * apply to squared lengths, so 1e-12 there means a distance of 1e-6. Reports and printed texts are
 * captured and compared as whole strings.
 */
#include "qvtoolkit/math/vector.h"

#include "tests/support/captured_output.h"
#include "tests/support/compare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kTol = 1e-14;

TEST(Vector, NormalizeStopsBelowTheZeroTolerance)
{
    struct Case {
        qv_Vector v;
        bool normalized;
        qv_Vector result;
    };
    // The limit is a squared length of 1e-12: 1e-7 squares to 1e-14 and is refused, leaving the
    // vector as it was, while (0, -3, 4) is divided by its length 5.
    const Case cases[] = {
        {{0, 0, 0}, false, {0, 0, 0}},
        {{1e-7, 0, 0}, false, {1e-7, 0, 0}},
        {{1e-6, 0, 0}, true, {1, 0, 0}},  // squared length exactly the tolerance
        {{2e-6, 0, 0}, true, {1, 0, 0}},
        {{0, -3, 4}, true, {0, -0.6, 0.8}},
    };
    for (const Case& c : cases) {
        qv_Vector v = c.v;
        EXPECT_EQ(v.normalize(), c.normalized) << v.x;
        EXPECT_VECTOR_NEAR(v, c.result, kTol);
        // isZero and normalize must share one limit, so that a vector which is not zero can be
        // normalised.
        EXPECT_EQ(c.v.isZero(), !c.normalized);
    }
}

TEST(Vector, EqualityUsesTheSquaredDistance)
{
    struct Case {
        qv_Vector a, b;
        bool equal;
    };
    // A squared distance has to be below 1e-12 to count as equal, so a gap of 1e-6 already
    // separates. In the last row each axis adds 6.4e-13, which makes 1.28e-12 together.
    const Case cases[] = {
        {{0, 0, 0}, {1e-7, 0, 0}, true},
        {{0, 0, 0}, {1e-6, 0, 0}, false},
        {{0, 0, 0}, {2e-6, 0, 0}, false},
        {{1, 2, 3}, {1, 2, 3 + 5e-7}, true},
        {{1, 2, 3}, {1 + 8e-7, 2 + 8e-7, 3}, false},  // each axis close, the sum is not
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.b.x << " " << c.b.y << " " << c.b.z;
        EXPECT_EQ(c.a != c.b, !c.equal);
    }
}

TEST(Vector, OrderComparesComponentsWithTolerance)
{
    struct Case {
        qv_Vector a, b;
        bool lt, gt, le, ge;
    };
    // Components are compared in the order x, y, z, and the first pair that differs by 1e-12 or
    // more decides. This is finer than ==: a gap of 1e-7 on one axis is equal for == but still
    // ordered by <. In the fourth row y decides, so the larger z of b has no say.
    const Case cases[] = {
        {{1, 2, 3}, {1 + 1e-13, 2, 4}, true, false, true, false},  // x and y count equal, z decides
        {{1, 2, 3}, {1, 2, 3 + 1e-13}, false, false, true, true},  // equivalent
        {{1, 5, 0}, {2, 0, 0}, true, false, true, false},          // x decides before y
        {{1, 2 + 1e-12, 0}, {1, 2, 9}, false, true, false, true},  // a difference of 1e-12 counts
        {{-1, 0, 0}, {-2, 0, 0}, false, true, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a < c.b, c.lt);
        EXPECT_EQ(c.a > c.b, c.gt);
        EXPECT_EQ(c.a <= c.b, c.le);
        EXPECT_EQ(c.a >= c.b, c.ge);
    }
}

TEST(Vector, ProjectionIgnoresNearZeroTargets)
{
    struct Case {
        qv_Vector v, onto, projection;
    };
    // The projection is onto * (v.onto / onto.onto), so the target's length drops out: for (0, 2,
    // 0) that is 8 / 4 * 2 = 4. Targets with a squared length below 1e-8 give zero, a coarser
    // limit than the 1e-12 of isZero.
    const Case cases[] = {
        {{3, 4, 5}, {1e-5, 0, 0}, {0, 0, 0}},  // squared length 1e-10
        {{3, 4, 5}, {9e-5, 0, 0}, {0, 0, 0}},
        {{3, 4, 5}, {1e-4, 0, 0}, {3, 0, 0}},  // squared length exactly 1e-8
        {{3, 4, 5}, {0, 2, 0}, {0, 4, 0}},
        {{1, 1, 0}, {1, -1, 0}, {0, 0, 0}},
        {{2, 0, 0}, {1, 1, 0}, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        const qv_Vector p = c.v.projectOn(c.onto);
        EXPECT_VECTOR_NEAR(p, c.projection, kTol);
        const qv_Vector q = c.v.perpendicularTo(c.onto);
        // The two parts must add up to v, so with an ignored target the perpendicular part is the
        // whole vector.
        EXPECT_VECTOR_NEAR(q, c.v - c.projection, kTol);
    }
}

TEST(Vector, Arithmetic)
{
    const qv_Vector a(1, 2, 3), b(-4, 5, 0.5);
    EXPECT_VECTOR_NEAR(a + b, qv_Vector(-3, 7, 3.5), kTol);
    EXPECT_VECTOR_NEAR(a - b, qv_Vector(5, -3, 2.5), kTol);
    EXPECT_VECTOR_NEAR(a * 2.0, qv_Vector(2, 4, 6), kTol);
    EXPECT_VECTOR_NEAR(2.0 * a, qv_Vector(2, 4, 6), kTol);
    EXPECT_VECTOR_NEAR(a / 4.0, qv_Vector(0.25, 0.5, 0.75), kTol);
    // Between two vectors * is the dot product, here 7.5, and ^ is the cross product. In C++ ^
    // binds more loosely than + and ==, so it needs parentheses inside larger expressions.
    EXPECT_DOUBLE_EQ(a * b, -4 + 10 + 1.5);
    EXPECT_VECTOR_NEAR(qv_Vector(1, 0, 0) ^ qv_Vector(0, 1, 0), qv_Vector(0, 0, 1), kTol);  // right-handed
    EXPECT_VECTOR_NEAR(a ^ b, qv_Vector(2 * 0.5 - 3 * 5, 3 * -4 - 1 * 0.5, 1 * 5 - 2 * -4), kTol);
    EXPECT_DOUBLE_EQ(qv_Vector(2, 3, 6).length(), 7.0);
    EXPECT_DOUBLE_EQ(a.lengthSquared(), 14.0);

    // Two negations in one expression are independent values.
    EXPECT_VECTOR_NEAR(-a - -b, qv_Vector(-5, 3, -2.5), kTol);

    qv_Vector v = a;
    EXPECT_EQ(&(v += b), &v);
    EXPECT_VECTOR_NEAR(v, qv_Vector(-3, 7, 3.5), kTol);
    EXPECT_EQ(&(v -= b), &v);
    EXPECT_EQ(&(v *= 3.0), &v);
    // The subtraction has undone the addition, so this is 3 * a.
    EXPECT_VECTOR_NEAR(v, qv_Vector(3, 6, 9), kTol);
    EXPECT_EQ(&(v /= 3.0), &v);
    EXPECT_VECTOR_NEAR(v, qv_Vector(1, 2, 3), kTol);

    // Division by zero is not guarded.
    const qv_Vector d = qv_Vector(1, -1, 0) / 0.0;
    // IEEE division gives an infinity with the sign of the numerator, and 0 / 0 gives NaN, which
    // needs isnan because it equals nothing, not even itself.
    EXPECT_EQ(d.x, std::numeric_limits<double>::infinity());
    EXPECT_EQ(d.y, -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(d.z));

    v.set(7, 8, 9);
    EXPECT_VECTOR_NEAR(v, qv_Vector(7, 8, 9), kTol);
    v.init();
    EXPECT_VECTOR_NEAR(v, qv_Vector(0, 0, 0), kTol);
    EXPECT_VECTOR_NEAR(qv_Vector(), qv_Vector(0, 0, 0), kTol);
}

TEST(HVector, WBecomesOneWhereverXYZAreSetAlone)
{
    qv_HVector h;
    EXPECT_EQ(h.w, 1.0);
    EXPECT_VECTOR_NEAR(h, qv_Vector(0, 0, 0), kTol);

    // w is moved away from 1 before each step that should restore it; otherwise the checks for 1
    // would pass without the step doing anything.
    h.set(1, 2, 3, 0);
    EXPECT_EQ(h.w, 0.0);
    // Assigning a plain vector counts as setting x, y and z alone, so the 0 from the line before
    // must not survive.
    h = qv_Vector(4, 5, 6);
    EXPECT_VECTOR_NEAR(h, qv_Vector(4, 5, 6), kTol);
    EXPECT_EQ(h.w, 1.0);

    h.makeDirection();
    EXPECT_EQ(h.getW(), 0.0);
    h.set(7, 8, 9);
    EXPECT_EQ(h.w, 1.0);

    // The virtual set reaches the override through a base reference.
    h.setW(0.0);
    qv_Vector& base = h;
    base.set(1, 1, 1);
    EXPECT_EQ(h.w, 1.0);
    h.setW(0.0);
    base.init();
    EXPECT_VECTOR_NEAR(h, qv_Vector(0, 0, 0), kTol);
    EXPECT_EQ(h.w, 1.0);

    h.set(qv_Vector(1, 2, 3), 0.5);
    EXPECT_EQ(h.w, 0.5);
    h.makePoint();
    EXPECT_EQ(h.w, 1.0);

    const qv_HVector copy = qv_HVector(qv_Vector(2, 4, 6), 2.0);
    qv_HVector assigned;
    assigned = copy;  // a full copy keeps w
    EXPECT_EQ(assigned.w, 2.0);
    EXPECT_VECTOR_NEAR(assigned.toVector(), qv_Vector(2, 4, 6), kTol);  // no division by w

    // The homogeneous dot product includes w: 4 * 8 = 32 is the last term of 70.
    EXPECT_DOUBLE_EQ(qv_HVector(1, 2, 3, 4) * qv_HVector(5, 6, 7, 8), 5 + 12 + 21 + 32);
}

TEST(HVector, EqualityChecksWStrictly)
{
    struct Case {
        qv_HVector a, b;
        bool equal;
    };
    // x, y and z use the squared distance, so 1e-7 passes, but w is compared by its absolute
    // difference and 1e-12 is already too much. The third row swaps the operands, so a signed
    // difference would fail one of the two.
    const Case cases[] = {
        {{1, 2, 3, 0}, {1, 2, 3, 1e-12}, false},
        {{1, 2, 3, 0}, {1, 2, 3, 1e-13}, true},
        {{1, 2, 3, 1e-13}, {1, 2, 3, 0}, true},
        {{1, 2, 3, 1}, {1, 2, 3 + 1e-7, 1}, true},
        {{1, 2, 3, 1}, {1, 2, 3 + 1e-6, 1}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.b.w;
        EXPECT_EQ(c.a != c.b, !c.equal);
    }
}

TEST(FloatVector, ConvertsToAndFromDoubles)
{
    const qv_Vector v(0.1, -2.5, 1e40);
    const qv_FloatVector f(v);
    EXPECT_EQ(f.x, 0.1f);
    EXPECT_EQ(f.y, -2.5f);
    // 1e40 is beyond the largest float, about 3.4e38, and becomes infinity instead of being
    // clamped.
    EXPECT_TRUE(std::isinf(f.z));

    qv_FloatVector g;
    g = qv_Vector(1, 2, 3);
    const qv_Vector back(g);
    EXPECT_VECTOR_NEAR(back, qv_Vector(1, 2, 3), kTol);
    qv_Vector assigned;
    assigned = qv_FloatVector(0.1f, 0, 0);
    // Widening keeps the rounded float, so the result is not the double 0.1.
    EXPECT_EQ(assigned.x, static_cast<double>(0.1f));
}

TEST(UVCoord, EqualityUsesTheSinglePrecisionTolerance)
{
    EXPECT_EQ(qv_UVCoord().x, 0.0f);
    EXPECT_EQ(qv_UVCoord(0.1, 0.2).y, 0.2f);
    struct Case {
        qv_UVCoord a, b;
        bool equal;
    };
    // The values are floats before they are compared. Near 0.5 floats are about 6e-8 apart, so 0.5
    // + 1e-7 is stored as roughly 0.5 + 1.2e-7.
    const Case cases[] = {
        {{0, 0}, {1e-7, 0}, true},
        {{0, 0}, {2e-6, 0}, false},
        {{0.5, 0.5}, {0.5, 0.5 + 1e-7}, true},
        {{0.5, 0.5}, {0.5 + 8e-7, 0.5 + 8e-7}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.b.x << " " << c.b.y;
        EXPECT_EQ(c.a != c.b, !c.equal);
    }
}

TEST(CalcCosine, ZeroVectorsReportAndGiveZero)
{
    struct Case {
        qv_Vector a, b;
        double cosine;
        const char* output;
    };
    const char* const zeroError = "Function::qv_CalcCosine -- ErrorCode 1\nZero Vector Error\n";
    // A cosine of 0 is also the proper answer for perpendicular vectors, so only the report tells
    // the zero-vector rows from the third one.
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, 0.0, zeroError},
        {{1, 0, 0}, {1e-7, 0, 0}, 0.0, zeroError},
        {{2, 0, 0}, {0, 3, 0}, 0.0, ""},
        {{1, 1, 0}, {2, 2, 0}, 1.0, ""},
        {{1, 0, 0}, {-5, 0, 0}, -1.0, ""},
        {{1, 0, 0}, {1, 1, 0}, std::sqrt(0.5), ""},
    };
    for (const Case& c : cases) {
        // Lies outside the range of a cosine, so a result that was never assigned is noticed.
        double cosine = -2.0;
        EXPECT_EQ(capturedStdout([&] { cosine = qv_CalcCosine(c.a, c.b); }), c.output);
        EXPECT_NEAR(cosine, c.cosine, 1e-15);
    }
}

TEST(VectorPrint, SendsTheTextsToTheMessageChannel)
{
    const qv_Vector v(1.5, -2, 1e-7);
    // Chosen to show the six significant digits: 100000 is printed in full, while 1234567 is
    // rounded to 1.23457e+06. The label stands in square brackets for a plain vector and in round
    // ones for a homogeneous one.
    const qv_HVector h(0.25, 100000, 1234567, 0);
    EXPECT_EQ(capturedStdout([&] { v.Print(); }), "Vector = (1.5, -2, 1e-07)\n");
    EXPECT_EQ(capturedStdout([&] { v.Print("pos"); }), "Vector[pos] = (1.5, -2, 1e-07)\n");
    EXPECT_EQ(capturedStdout([&] { h.Print(); }), "HVector = (0.25, 100000, 1.23457e+06, 0)\n");
    EXPECT_EQ(capturedStdout([&] { h.Print("dir"); }), "HVector(dir) = (0.25, 100000, 1.23457e+06, 0)\n");
    // Through the base class the override prints w too.
    const qv_Vector& base = h;
    EXPECT_EQ(capturedStdout([&] { base.Print(); }), "HVector = (0.25, 100000, 1.23457e+06, 0)\n");
}

}  // namespace
