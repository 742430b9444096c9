/*
 * Builds, multiplies, compares and inverts 4 by 4 matrices. Matrix products run through
 * productInto, which needs an output separate from its operands. The rigid class inverts by
 * transposing its rotation; the general class hides that with an LU route, where decompose factors
 * a copy, solve turns each unit vector into one column of the inverse, and the matrix is
 * overwritten only on success. Neither invert is virtual, so the type of the variable or
 * reference, not of the object behind it, picks the route.
 */
#include "qvtoolkit/math/matrix.h"

#include "qvtoolkit/base/output.h"
#include "qvtoolkit/math/detail/euler_rotation.h"

#include <cmath>
#include <utility>

namespace {

using Elements = double[4][4];

// Row i of a times column j of b. out must be different storage from a and b, because elements are
// written while later ones still read both operands.
void productInto(const Elements& a, const Elements& b, Elements& out)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
}

template <class Result>
Result product(const qv_RigidMatrix& a, const qv_RigidMatrix& b)
{
    Result r;
    productInto(a.m, b.m, r.m);
    return r;
}

// Crout LU decomposition with implicit (row-scaled) partial pivoting. The rows are
// permuted in place; perm[j] is the row swapped with row j at step j.
struct LUDecomposition {
    // U lies on and above the diagonal, L below it; the unit diagonal of L is implied and not
    // stored.
    double a[4][4];
    int perm[4];
};

// False when the matrix counts as singular: a row without an element of at least the
// tolerance, or a diagonal element of U strictly within the tolerance.
bool decompose(const Elements& source, LUDecomposition& lu)
{
    double scale[4];
    for (int i = 0; i < 4; ++i) {
        double big = 0.0;
        for (int j = 0; j < 4; ++j) {
            lu.a[i][j] = source[i][j];
            const double e = std::fabs(source[i][j]);
            if (e > big) big = e;
        }
        // The negated test also rejects a row of NaNs, which leaves big at 0. The limit is
        // absolute: a row whose largest element is 1e-13 fails whatever the other rows hold.
        if (!(big >= QV_MATRIX_TOLERANCE)) return false;
        scale[i] = 1.0 / big;
    }
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < j; ++i) {
            double sum = lu.a[i][j];
            for (int k = 0; k < i; ++k) sum -= lu.a[i][k] * lu.a[k][j];
            lu.a[i][j] = sum;
        }
        double big = 0.0;
        int pivot = j;
        for (int i = j; i < 4; ++i) {
            double sum = lu.a[i][j];
            for (int k = 0; k < j; ++k) sum -= lu.a[i][k] * lu.a[k][j];
            lu.a[i][j] = sum;
            // Weighing by the row's largest source element keeps a row from winning by its
            // magnitude alone: with rows (1, 1000, 0, 0) and (0.5, 0.5, 0, 0), column 0 weighs
            // 0.001 against 1, so the second row becomes the pivot.
            const double weighted = scale[i] * std::fabs(sum);
            if (weighted >= big) {  // on a tie the later row wins
                big = weighted;
                pivot = i;
            }
        }
        if (pivot != j) {
            // The whole row moves, including the L factors left of column j, so solve can replay
            // the swaps on its right-hand side alone.
            for (int k = 0; k < 4; ++k) std::swap(lu.a[pivot][k], lu.a[j][k]);
            std::swap(scale[pivot], scale[j]);
        }
        lu.perm[j] = pivot;
        // Avoids a division by zero in the scaling below. 1e-16 is still under the tolerance, so
        // the final loop reports the matrix as singular and solve does not run on it.
        if (lu.a[j][j] > -QV_MATRIX_TOLERANCE && lu.a[j][j] < QV_MATRIX_TOLERANCE) lu.a[j][j] = 1e-16;
        if (j != 3) {
            const double inverse = 1.0 / lu.a[j][j];
            for (int i = j + 1; i < 4; ++i) lu.a[i][j] *= inverse;
        }
    }
    for (int i = 0; i < 4; ++i)
        if (!(std::fabs(lu.a[i][i]) >= QV_MATRIX_TOLERANCE)) return false;
    return true;
}

// Solves L·U·x = b in place (forward substitution through the permutation, then back).
void solve(const LUDecomposition& lu, double b[4])
{
    // Each step replays the swap of decompose before eliminating. perm[i] is at least i, so the
    // finished elements b[0] to b[i-1] are not disturbed.
    for (int i = 0; i < 4; ++i) {
        const int p = lu.perm[i];
        double sum = b[p];
        b[p] = b[i];
        for (int j = 0; j < i; ++j) sum -= lu.a[i][j] * b[j];
        b[i] = sum;
    }
    for (int i = 3; i >= 0; --i) {
        double sum = b[i];
        for (int j = i + 1; j < 4; ++j) sum -= lu.a[i][j] * b[j];
        b[i] = sum / lu.a[i][i];
    }
}

// Sine and cosine of one angle in one library call where the compiler offers it (it does not
// always pair std::sin and std::cos by itself; clang has no such built-in); the values are
// those of the two functions.
void sinCos(double angle, double& s, double& c)
{
#if defined(__GNUC__) && !defined(__clang__)
    __builtin_sincos(angle, &s, &c);
#else
    s = std::sin(angle);
    c = std::cos(angle);
#endif
}

void printMatrix(const Elements& m, const std::string& head)
{
    putMessage(head);
    for (int i = 0; i < 4; ++i)
        putMessagef("\t| %10.6f %10.6f %10.6f %10.6f |", m[i][0], m[i][1], m[i][2], m[i][3]);
}

}  // namespace

// qv_RigidMatrix

void qv_RigidMatrix::init()
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] = i == j ? 1.0 : 0.0;
}

void qv_RigidMatrix::set(unsigned row, unsigned column, double value)
{
    // A negative argument converts to a large unsigned value, so the upper bound alone catches it.
    if (row > 3 || column > 3) {
        reportError("qv_UnitMatrix", "set", 1, "ID Error");
        return;
    }
    m[row][column] = value;
}

void qv_RigidMatrix::setRotation(double angle, int axis)
{
    // Earlier contents are dropped, so rotations are combined by multiplying matrices, not by
    // repeated calls.
    init();
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    switch (axis) {
    case QV_X_AXIS:
        m[1][1] = c;
        m[1][2] = -s;
        m[2][1] = s;
        m[2][2] = c;
        break;
    case QV_Y_AXIS:
        m[0][0] = c;
        m[0][2] = s;
        m[2][0] = -s;
        m[2][2] = c;
        break;
    case QV_Z_AXIS:
        m[0][0] = c;
        m[0][1] = -s;
        m[1][0] = s;
        m[1][1] = c;
        break;
    default:
        break;
    }
}

void qv_RigidMatrix::setTranslation(double x, double y, double z)
{
    init();
    m[0][3] = x;
    m[1][3] = y;
    m[2][3] = z;
}

void qv_RigidMatrix::setTranslation(const qv_Vector& v) { setTranslation(v.x, v.y, v.z); }

void qv_RigidMatrix::transpose()
{
    // Only pairs above the diagonal are visited; a full double loop would swap each pair back. All
    // four rows take part, so a translation column ends up in the bottom row.
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) std::swap(m[i][j], m[j][i]);
}

bool qv_RigidMatrix::invert()
{
    const double t[3] = {m[0][3], m[1][3], m[2][3]};
    // Runs before the transposition, while m[0][i], m[1][i], m[2][i] is still column i of R, and
    // reads the copy t because m[i][3] is being overwritten. A quarter turn about z with t = (1,
    // 2, 0) gives (-2, 1, 0).
    for (int i = 0; i < 3; ++i) m[i][3] = -(t[0] * m[0][i] + t[1] * m[1][i] + t[2] * m[2][i]);
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j) std::swap(m[i][j], m[j][i]);
    return true;
}

qv_RigidMatrix qv_RigidMatrix::inverted() const
{
    qv_RigidMatrix r(*this);
    r.invert();
    return r;
}

qv_RigidMatrix& qv_RigidMatrix::operator*=(const qv_RigidMatrix& b)
{
    const qv_RigidMatrix a(*this);
    productInto(a.m, b.m, m);
    return *this;
}

qv_HVector qv_RigidMatrix::operator*(const qv_HVector& v) const
{
    double r[4];
    for (int i = 0; i < 4; ++i) r[i] = m[i][0] * v.x + m[i][1] * v.y + m[i][2] * v.z + m[i][3] * v.w;
    return qv_HVector(r[0], r[1], r[2], r[3]);
}

void qv_RigidMatrix::Print() const { printMatrix(m, "Matrix = "); }
void qv_RigidMatrix::Print(const std::string& tag) const { printMatrix(m, "Matrix[" + tag + "] = "); }

bool operator==(const qv_RigidMatrix& a, const qv_RigidMatrix& b)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const double d = a.m[i][j] - b.m[i][j];
            // Written negated so that a NaN difference counts as unequal.
            if (!(d > -QV_MATRIX_TOLERANCE && d < QV_MATRIX_TOLERANCE)) return false;
        }
    return true;
}

bool operator!=(const qv_RigidMatrix& a, const qv_RigidMatrix& b) { return !(a == b); }

qv_RigidMatrix operator*(const qv_RigidMatrix& a, const qv_RigidMatrix& b)
{
    return product<qv_RigidMatrix>(a, b);
}

qv_Vector& operator*=(qv_Vector& v, const qv_RigidMatrix& m)
{
    const qv_HVector r = m * qv_HVector(v, 1.0);
    v.x = r.x;
    v.y = r.y;
    v.z = r.z;
    return v;
}

qv_HVector& operator*=(qv_HVector& v, const qv_RigidMatrix& m)
{
    v = m * v;
    return v;
}

// qv_Matrix

void qv_Matrix::setScaling(double x, double y, double z)
{
    init();
    m[0][0] = x;
    m[1][1] = y;
    m[2][2] = z;
}

void qv_Matrix::setScaling(const qv_Vector& v) { setScaling(v.x, v.y, v.z); }

void qv_writeEulerRotation(double (&m)[4][4], double heading, double pitch, double bank)
{
    // The entries of Ry(-h), Rx(p) and Rz(-b), computed as their builders compute them.
    double ch, sh, cp, sp, cb, sb;
    // Heading and bank go in negated, so sh is -sin(heading). A heading of pi/2 gives sh = -1 and,
    // at zero pitch, m[0][2] = -1, which turns the facing (0, 0, -1) into (1, 0, 0).
    sinCos(-heading, sh, ch);
    sinCos(pitch, sp, cp);
    sinCos(-bank, sb, cb);
    // Ry·Rx has the non-zero elements ch, sh·sp, sh·cp / cp, -sp / -sh, ch·sp, ch·cp; its
    // product with Rz mixes the first two columns. In the full product every element ends
    // with a +0 term, which turns a zero result into +0: the "+ 0.0" below does the same.
    const double shsp = sh * sp, chsp = ch * sp;
    m[0][0] = ch * cb + shsp * sb + 0.0;
    m[0][1] = shsp * cb - ch * sb + 0.0;
    m[0][2] = sh * cp + 0.0;
    m[1][0] = cp * sb + 0.0;
    m[1][1] = cp * cb + 0.0;
    m[1][2] = -sp + 0.0;
    m[2][0] = chsp * sb - sh * cb + 0.0;
    m[2][1] = sh * sb + chsp * cb + 0.0;
    m[2][2] = ch * cp + 0.0;
    m[0][3] = m[1][3] = m[2][3] = 0.0;
    m[3][0] = m[3][1] = m[3][2] = 0.0;
    m[3][3] = 1.0;
}

void qv_Matrix::setEulerRotation(double heading, double pitch, double bank)
{
    qv_writeEulerRotation(m, heading, pitch, bank);
}

void qv_Matrix::setEulerRotation(const qv_Angle& angle) { setEulerRotation(angle.h, angle.p, angle.b); }

bool qv_Matrix::invert()
{
    LUDecomposition lu;
    if (!decompose(m, lu)) return false;
    double result[4][4];
    for (int j = 0; j < 4; ++j) {
        double column[4] = {0.0, 0.0, 0.0, 0.0};
        column[j] = 1.0;
        solve(lu, column);
        for (int i = 0; i < 4; ++i) result[i][j] = column[i];
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] = result[i][j];
    return true;
}

qv_Matrix qv_Matrix::inverted() const
{
    qv_Matrix r(*this);
    r.invert();
    return r;
}

bool qv_Matrix::isSingular() const
{
    LUDecomposition lu;
    return !decompose(m, lu);
}

qv_Matrix& qv_Matrix::operator+=(const qv_RigidMatrix& b)
{
    // The bottom row is added too: identity plus identity has m[3][3] = 2, and its product with a
    // point then has w = 2.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] += b.m[i][j];
    return *this;
}

qv_Matrix& qv_Matrix::operator-=(const qv_RigidMatrix& b)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] -= b.m[i][j];
    return *this;
}

// Redeclared so that chained calls keep the general type and its LU invert.
qv_Matrix& qv_Matrix::operator*=(const qv_RigidMatrix& b)
{
    qv_RigidMatrix::operator*=(b);
    return *this;
}

qv_Matrix operator+(const qv_RigidMatrix& a, const qv_RigidMatrix& b)
{
    qv_Matrix r(a);
    r += b;
    return r;
}

qv_Matrix operator-(const qv_RigidMatrix& a, const qv_RigidMatrix& b)
{
    qv_Matrix r(a);
    r -= b;
    return r;
}

// Without these overloads a general operand would bind to the rigid product and the result would
// carry the rigid invert. This first one is needed as well, since the two mixed forms alone would
// be ambiguous for two general matrices.
qv_Matrix operator*(const qv_Matrix& a, const qv_Matrix& b) { return product<qv_Matrix>(a, b); }
qv_Matrix operator*(const qv_Matrix& a, const qv_RigidMatrix& b) { return product<qv_Matrix>(a, b); }
qv_Matrix operator*(const qv_RigidMatrix& a, const qv_Matrix& b) { return product<qv_Matrix>(a, b); }
