/*
 * Checks the 4x4 matrix classes against hand-worked elements, the images of known vectors and
 * products built a second way. Small helpers build the inputs and compare element by element,
 * either within a tolerance or exactly. The tests share one convention: vectors are columns, the
 * right factor acts first, and a new matrix is the identity. Rigid and general matrices are both
 * covered, because inversion works differently for each. Error reports and printed text are
 * checked by capturing standard output.
 */
#include "qvtoolkit/math/matrix.h"

#include "tests/support/captured_output.h"
#include "tests/support/compare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <type_traits>
#include <vector>

namespace {

// The cosine of this kPi / 2 is about 6e-17 and not 0, so images under quarter turns are compared
// with a tolerance.
const double kPi = 3.141592653589793;
constexpr double kTol = 1e-15;  // vector results

// Takes the elements as written on paper: the first index is the row, the second the column.
qv_Matrix fromRows(const double (&rows)[4][4])
{
    qv_Matrix m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m.m[i][j] = rows[i][j];
    return m;
}

// Takes the rigid type, yet general matrices are passed as well, so one helper serves both
// classes.
void expectElements(const qv_RigidMatrix& a, const qv_RigidMatrix& b, double tolerance = 1e-14)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], tolerance) << i << "," << j;
}

// Compares with ==, for which 0 and -0 are equal. Where the sign of a zero counts, the Euler test
// below compares the bytes instead.
void expectSameBits(const qv_RigidMatrix& a, const qv_RigidMatrix& b)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(a.m[i][j], b.m[i][j]) << i << "," << j;
}

// A rotation about a slanted axis followed by a translation.
qv_Matrix rigidMotion()
{
    qv_Matrix a, b, t;
    a.setRotation(0.7, QV_X_AXIS);
    b.setRotation(-1.9, QV_Z_AXIS);
    t.setTranslation(3, -4, 12);
    // Read from the right: turn about z, turn about x, then move. With t leftmost the translation
    // column stays exactly (3, -4, 12).
    return t * a * b;
}

TEST(Matrix, SetChecksTheIndices)
{
    struct Case {
        unsigned row, column;
        bool accepted;
    };
    // The cast turns -1 into the largest unsigned value, so a negative index is caught by the same
    // upper limit as 4.
    const Case cases[] = {{3, 3, true}, {0, 2, true}, {4, 0, false}, {0, 4, false}, {static_cast<unsigned>(-1), 1, false}};
    for (const Case& c : cases) {
        qv_RigidMatrix m;
        const std::string text = capturedStdout([&] { m.set(c.row, c.column, 2.0); });
        // Starts as the identity and is changed only for accepted indices, so a refused set() must
        // leave the matrix as it was.
        qv_RigidMatrix expected;
        if (c.accepted) {
            expected.m[c.row][c.column] = 2.0;
            EXPECT_EQ(text, "");
        } else {
            EXPECT_EQ(text, "qv_UnitMatrix::set -- ErrorCode 1\nID Error\n");
        }
        expectSameBits(m, expected);
    }
    qv_RigidMatrix m;
    m[2][1] = 5.0;
    EXPECT_EQ(m.m[2][1], 5.0);
    m.init();
    expectSameBits(m, qv_RigidMatrix());
}

TEST(Matrix, ElementaryRotationsAreRightHanded)
{
    struct Case {
        int axis;
        qv_Vector from, to;  // image under a quarter turn
    };
    // Right-handed quarter turns run y to z about x, z to x about y and x to y about z. The axis
    // numbers 3 and -1 are unknown and must leave the vector alone.
    const Case cases[] = {
        {QV_X_AXIS, {0, 1, 0}, {0, 0, 1}}, {QV_X_AXIS, {0, 0, 1}, {0, -1, 0}},
        {QV_Y_AXIS, {0, 0, 1}, {1, 0, 0}}, {QV_Y_AXIS, {1, 0, 0}, {0, 0, -1}},
        {QV_Z_AXIS, {1, 0, 0}, {0, 1, 0}}, {QV_Z_AXIS, {0, 1, 0}, {-1, 0, 0}},
        {3, {1, 2, 3}, {1, 2, 3}},         {-1, {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        qv_RigidMatrix r;
        r.setTranslation(5, 5, 5);  // overwritten: every builder starts from the identity
        r.setRotation(kPi / 2, c.axis);
        qv_Vector v = c.from;
        v *= r;
        EXPECT_VECTOR_NEAR(v, c.to, kTol);
    }
    qv_RigidMatrix r;
    // An unknown axis ignores the angle and gives the exact identity.
    r.setRotation(0.3, 7);
    expectSameBits(r, qv_RigidMatrix());
}

TEST(Matrix, VectorsAreColumnsAndTheRightFactorActsFirst)
{
    qv_Matrix t, r, s;
    t.setTranslation(qv_Vector(10, 20, 30));
    r.setRotation(kPi / 2, QV_Z_AXIS);
    s.setScaling(qv_Vector(2, 3, 4));
    EXPECT_EQ(t.m[0][3], 10.0);
    EXPECT_EQ(t.m[2][3], 30.0);
    EXPECT_EQ(s.m[1][1], 3.0);
    EXPECT_EQ(s.m[3][3], 1.0);

    // (t·r·s)·v scales, then rotates, then translates.
    qv_Vector v(1, 1, 1);
    // In numbers: (1, 1, 1) is scaled to (2, 3, 4), turned to (-3, 2, 4) and moved to (7, 22, 34).
    v *= t * r * s;
    EXPECT_VECTOR_NEAR(v, qv_Vector(10 - 3, 20 + 2, 30 + 4), kTol);

    // A direction ignores the translation column; a point and a plain vector do not.
    const qv_HVector direction = t * qv_HVector(1, 2, 3, 0);
    EXPECT_VECTOR_NEAR(direction, qv_Vector(1, 2, 3), kTol);
    EXPECT_EQ(direction.w, 0.0);
    const qv_HVector point = t * qv_HVector(1, 2, 3, 1);
    EXPECT_VECTOR_NEAR(point, qv_Vector(11, 22, 33), kTol);
    qv_HVector h(1, 2, 3, 0);
    h *= t;
    EXPECT_VECTOR_NEAR(h, qv_Vector(1, 2, 3), kTol);
    qv_Vector plain(1, 2, 3);
    // A vector without w is treated as a point with w = 1, so it picks up the translation.
    plain *= t;
    EXPECT_VECTOR_NEAR(plain, qv_Vector(11, 22, 33), kTol);

    // The result is not divided by w.
    qv_Matrix p;
    // Only w is affected by this element. A division by w would have given (0.5, 1, 1.5) instead.
    p.m[3][3] = 2.0;
    const qv_HVector scaled = p * qv_HVector(1, 2, 3, 1);
    EXPECT_VECTOR_NEAR(scaled, qv_Vector(1, 2, 3), kTol);
    EXPECT_EQ(scaled.w, 2.0);

    // a *= b multiplies b on the right.
    qv_Matrix a = t;
    // Also checks that the operator returns the matrix itself, so that calls can be chained.
    EXPECT_EQ(&(a *= r), &a);
    expectSameBits(a, t * r);
    qv_RigidMatrix rigid = t;
    rigid *= r;
    expectSameBits(rigid, t * r);
}

TEST(Matrix, MixedOperationsYieldGeneralMatrices)
{
    const qv_RigidMatrix rigid;
    const qv_Matrix general = rigidMotion();
    // Settled at compile time. A product of rigid matrices is rigid again, but a sum is not:
    // identity plus identity already has 2 on its diagonal.
    static_assert(std::is_same<decltype(rigid * rigid), qv_RigidMatrix>::value, "");
    static_assert(std::is_same<decltype(rigid * general), qv_Matrix>::value, "");
    static_assert(std::is_same<decltype(general * rigid), qv_Matrix>::value, "");
    static_assert(std::is_same<decltype(general * general), qv_Matrix>::value, "");
    static_assert(std::is_same<decltype(rigid + rigid), qv_Matrix>::value, "");
    static_assert(std::is_same<decltype(general - rigid), qv_Matrix>::value, "");

    const qv_Matrix sum = general + rigid;
    const qv_Matrix difference = rigid - general;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const double identity = i == j ? 1.0 : 0.0;
            // Exact comparison works because the expected side performs the same single addition.
            EXPECT_EQ(sum.m[i][j], general.m[i][j] + identity);
            EXPECT_EQ(difference.m[i][j], identity - general.m[i][j]);
        }
    qv_Matrix m = general;
    EXPECT_EQ(&(m += rigid), &m);
    expectSameBits(m, sum);
    EXPECT_EQ(&(m -= rigid), &m);
    // Adding the identity and taking it away again may round, so the original comes back only
    // within a tolerance.
    expectElements(m, general);
    m = rigid;
    expectSameBits(m, rigid);
}

TEST(Matrix, EqualityHasAStrictElementTolerance)
{
    struct Case {
        int row, column;
        double value;  // replaces that element of the identity
        bool equal;
    };
    // The limit itself counts as different: an offset of 1e-12 from 0 is unequal. On the diagonal
    // the cases stay clear of the limit, since 1 + 1e-12 is rounded when stored.
    const Case cases[] = {
        {0, 1, 1e-13, true},  {0, 1, -1e-13, true},     {2, 3, 1e-12, false},
        {3, 0, -1e-12, false}, {1, 1, 1 + 1e-13, true}, {1, 1, 1 + 1e-11, false},
        {3, 3, 1 - 1e-11, false},
    };
    for (const Case& c : cases) {
        const qv_RigidMatrix a;
        qv_RigidMatrix b;
        b.m[c.row][c.column] = c.value;
        EXPECT_EQ(a == b, c.equal) << c.row << "," << c.column << " " << c.value;
        // The comparison must not depend on the order of the operands, and != must be its exact
        // opposite.
        EXPECT_EQ(b == a, c.equal);
        EXPECT_EQ(a != b, !c.equal);
    }
}

TEST(Matrix, TransposeSwapsAcrossTheDiagonal)
{
    // Sixteen different values, so that any element left in the wrong place shows up.
    const qv_Matrix a = fromRows({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}});
    qv_Matrix t = a;
    t.transpose();
    expectSameBits(t, fromRows({{1, 5, 9, 13}, {2, 6, 10, 14}, {3, 7, 11, 15}, {4, 8, 12, 16}}));
}

TEST(Matrix, RigidInverseUndoesARigidMotion)
{
    // Stored as the rigid type on purpose, so that the calls below use the rigid inverse and not
    // the LU decomposition.
    const qv_RigidMatrix a = rigidMotion();
    const qv_RigidMatrix inverse = a.inverted();
    // The product carries rounding errors; == absorbs them with its element tolerance of 1e-12.
    // Both orders are checked.
    EXPECT_TRUE(a * inverse == qv_RigidMatrix());
    EXPECT_TRUE(inverse * a == qv_RigidMatrix());
    expectSameBits(a, rigidMotion());  // inverted() leaves the original
    qv_RigidMatrix b = a;
    EXPECT_TRUE(b.invert());
    expectSameBits(b, inverse);
    EXPECT_EQ(b.m[3][3], 1.0);

    // Only the rotation is transposed; scaling is not undone, and the call still succeeds.
    qv_Matrix s;
    s.setScaling(2, 2, 2);
    // A true inverse would have 0.5 on the diagonal. Transposing a diagonal matrix changes
    // nothing, so the scaling comes back as it was.
    qv_RigidMatrix rigidView = s;
    EXPECT_TRUE(rigidView.invert());
    expectSameBits(rigidView, s);
}

TEST(Matrix, GeneralInverseByLUDecomposition)
{
    struct Case {
        const char* what;
        qv_Matrix m;
    };
    // Each entry strains one part of the elimination: zeros on the diagonal, rows of very
    // different size, and a last pivot of 1e-12, which is still accepted.
    const Case regular[] = {
        {"rigid motion", rigidMotion()},
        {"dense", fromRows({{2, -1, 0, 3}, {1, 5, -2, 0}, {0, 3, 4, -1}, {7, 0, 1, 2}})},
        {"needs row exchanges", fromRows({{0, 0, 0, 1}, {0, 0, 2, 0}, {0, 3, 0, 0}, {4, 0, 0, 0}})},
        {"wildly scaled rows", fromRows({{1e-6, 2e-6, 0, 0}, {0, 1e6, 3e6, 0}, {5, 0, 1, 0}, {0, 0, 0, 1e-11}})},
        {"last pivot exactly the tolerance", fromRows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1e-12}})},
    };
    for (const Case& c : regular) {
        const qv_Matrix& a = c.m;
        EXPECT_FALSE(a.isSingular()) << c.what;
        EXPECT_TRUE(a.isRegular()) << c.what;
        qv_Matrix inverse = a;
        ASSERT_TRUE(inverse.invert()) << c.what;
        // Compare with a tolerance relative to the inverse's own size.
        double largest = 0;
        for (auto& row : inverse.m)
            for (double e : row) largest = std::fmax(largest, std::fabs(e));
        // Rounding errors grow with the inverse's elements, so the tolerance grows with the
        // largest one but does not drop below 1e-13.
        expectElements(a * inverse, qv_Matrix(), 1e-13 * std::fmax(1.0, largest));
        expectSameBits(a.inverted(), inverse);
    }

    // In "dependent rows" the third row is the sum of the first two: (1, 2, 3, 4) + (2, 0, 1, 1) =
    // (3, 2, 4, 5).
    const Case singular[] = {
        {"zero", qv_Matrix() - qv_Matrix()},
        // Elimination would grow this row's pivot to -1.8e-12; the row test refuses it first.
        {"row of tiny elements", fromRows({{9e-13, -9e-13, 0, 0}, {1, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}})},
        {"two equal rows", fromRows({{1, 2, 3, 4}, {0, 1, 0, 7}, {1, 2, 3, 4}, {0, 0, 1, 0}})},
        {"dependent rows", fromRows({{1, 2, 3, 4}, {2, 0, 1, 1}, {3, 2, 4, 5}, {0, 0, 1, 0}})},
        {"last pivot below the tolerance", fromRows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 9e-13}})},
    };
    for (const Case& c : singular) {
        const qv_Matrix& a = c.m;
        EXPECT_TRUE(a.isSingular()) << c.what;
        EXPECT_FALSE(a.isRegular()) << c.what;
        qv_Matrix m = a;
        EXPECT_FALSE(m.invert()) << c.what;
        // A failed invert() leaves the matrix untouched, and inverted() then returns a plain copy.
        // Its caller gets no error and has to ask isSingular().
        expectSameBits(m, a);
        expectSameBits(a.inverted(), a);
    }
}

TEST(Matrix, PivotTiesGoToTheLaterRow)
{
    // Column 0 ties rows 1 and 3 (both weigh 1 after row scaling); taking row 3 keeps every
    // step exact, so the inverse comes out bit for bit. Row 1 would leave a rounding error.
    const qv_Matrix a = fromRows({{-2, 1, 3, 1}, {2, 2, 0, 0}, {0, 0, -2, 0}, {1, 0, 0, 1}});
    // The weights are each row's column 0 element over its largest element: 2/3, 1, 0 and 1. The
    // expected elements are all multiples of 1/8, which a double holds exactly.
    qv_Matrix inverse = a;
    ASSERT_TRUE(inverse.invert());
    expectSameBits(inverse, fromRows({{-0.25, 0.125, -0.375, 0.25},
                                      {0.25, 0.375, 0.375, -0.25},
                                      {0, 0, -0.5, 0},
                                      {0.25, -0.125, 0.375, 0.75}}));
}

TEST(Matrix, EulerRotationTurnsHeadingPitchAndBank)
{
    struct Case {
        double h, p, b;
        qv_Vector from, to;
    };
    // The facing direction is -z and up is +y. Bank leaves the facing alone, so the cases that
    // test it follow the up vector.
    const Case cases[] = {
        {kPi / 2, 0, 0, {0, 0, -1}, {1, 0, 0}},   // heading turns the facing towards +x
        {0, kPi / 2, 0, {0, 0, -1}, {0, 1, 0}},   // pitch raises it
        {0, 0, kPi / 2, {0, 1, 0}, {1, 0, 0}},    // bank tilts up towards +x
        {kPi / 2, kPi / 2, 0, {0, 0, -1}, {0, 1, 0}},
        {kPi / 2, 0, kPi / 2, {0, 1, 0}, {0, 0, 1}},  // bank first, then heading
        {0, kPi / 2, kPi / 2, {0, 1, 0}, {1, 0, 0}},  // bank first, then pitch
        {kPi / 2, kPi / 2, kPi / 2, {0, 0, -1}, {0, 1, 0}},
        {kPi / 2, kPi / 2, kPi / 2, {0, 1, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        qv_Matrix m;
        m.setEulerRotation(c.h, c.p, c.b);
        qv_Vector v = c.from;
        v *= m;
        EXPECT_VECTOR_NEAR(v, c.to, kTol);
        // The overload taking a qv_Angle must give the same elements as the three separate angles.
        qv_Matrix fromAngle;
        fromAngle.setEulerRotation(qv_Angle(c.h, c.p, c.b));
        expectSameBits(fromAngle, m);
    }
}

// The Euler builder writes its elements directly. They must be those of the product of the
// three elementary rotations bit for bit, the sign of a zero included: a -0 where the product
// has +0 can turn a later atan2 by a whole turn.
TEST(Matrix, EulerRotationHasTheBitsOfTheProductOfItsRotations)
{
    // Signed zeros and quarter turns produce zeros whose sign may differ between two ways of
    // computing. The rest covers a tiny angle and many whole turns.
    std::vector<double> angles = {0.0, -0.0, kPi / 2, -kPi / 2, kPi, -kPi, 2 * kPi, 1e-300, 3e5, -7.25};
    // The fixed seed repeats the same angles on every run, so a failure can be reproduced.
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> turn(-4.0, 4.0);
    for (int i = 0; i < 30; ++i) angles.push_back(turn(rng));
    // 40 headings, 40 pitches and 6 banks make 9600 combinations; the two random banks are drawn
    // anew for each pair.
    for (double h : angles)
        for (double p : angles)
            for (double b : {0.0, -0.0, kPi / 2, -kPi, turn(rng), turn(rng)}) {
                qv_RigidMatrix ry, rx, rz;
                // Heading and bank are negated because the elementary rotations are right-handed:
                // a positive quarter turn about y takes -z to -x, while heading has to take it to
                // +x.
                ry.setRotation(-h, QV_Y_AXIS);
                rx.setRotation(p, QV_X_AXIS);
                rz.setRotation(-b, QV_Z_AXIS);
                // The grouping is part of the expectation, since floating-point products can round
                // differently when grouped another way.
                const qv_RigidMatrix product = (ry * rx) * rz;
                qv_Matrix m;
                m.setEulerRotation(h, p, b);
                for (int r = 0; r < 4; ++r)
                    for (int c = 0; c < 4; ++c)
                        ASSERT_EQ(std::memcmp(&m.m[r][c], &product.m[r][c], sizeof(double)), 0)
                            << "h " << h << " p " << p << " b " << b << " at " << r << "," << c << ": "
                            << m.m[r][c] << " against " << product.m[r][c];
            }
}

TEST(MatrixPrint, SendsAHeadAndFourRowsToTheMessageChannel)
{
    // The last element of the third row needs rounding at six decimals and is wider than its
    // column, so it pushes the closing bar one place to the right.
    const qv_Matrix a = fromRows({{1, -0.5, 0, 12.25}, {0, 1, 0, -3}, {0, 0, 1, 1234.5678915}, {0, 0, 0, 1}});
    const std::string rows =
        "\t|   1.000000  -0.500000   0.000000  12.250000 |\n"
        "\t|   0.000000   1.000000   0.000000  -3.000000 |\n"
        "\t|   0.000000   0.000000   1.000000 1234.567892 |\n"
        "\t|   0.000000   0.000000   0.000000   1.000000 |\n";
    EXPECT_EQ(capturedStdout([&] { a.Print(); }), "Matrix = \n" + rows);
    // A name passed to Print appears in brackets in the head; the rows stay the same.
    EXPECT_EQ(capturedStdout([&] { a.Print("world"); }), "Matrix[world] = \n" + rows);
}

}  // namespace
