#ifndef QVTOOLKIT_MATH_MATRIX_H
#define QVTOOLKIT_MATH_MATRIX_H

#include "qvtoolkit/math/angle.h"
#include "qvtoolkit/math/vector.h"

#include <string>

// 4 by 4 double matrices, m[row][column], applied to column vectors (M·v). A translation
// lies in the last column; A·B applies B first. Rotations are right-handed.

constexpr double QV_MATRIX_TOLERANCE = 1e-12;  // equality, empty rows and singular pivots

// Axis selector of the rotation builders.
enum qv_Axis { QV_X_AXIS = 0, QV_Y_AXIS = 1, QV_Z_AXIS = 2 };

// Storage, builders and products; its inverse assumes a rotation plus a translation.
class qv_RigidMatrix {
public:
    double m[4][4];

    qv_RigidMatrix() { init(); }
    qv_RigidMatrix(const qv_RigidMatrix&) = default;
    qv_RigidMatrix& operator=(const qv_RigidMatrix&) = default;

    // Identity.
    void init();
    // Sets one element; row or column above 3 reports "ID Error" and changes nothing.
    void set(unsigned row, unsigned column, double value);
    // The four elements of a row; the index is not validated.
    double* operator[](unsigned row) { return m[row]; }
    const double* operator[](unsigned row) const { return m[row]; }

    // Identity, then the rotation by angle (radians) about the axis; another axis value leaves the identity.
    void setRotation(double angle, int axis);
    // Identity with the translation column set.
    void setTranslation(double x, double y, double z);
    void setTranslation(const qv_Vector& v);

    void transpose();
    // Rigid inverse in place (transposed rotation, translation -R^T·t); correct only for an
    // orthonormal rotation part, which is not checked. Always true.
    bool invert();
    qv_RigidMatrix inverted() const;

    qv_RigidMatrix& operator*=(const qv_RigidMatrix& b);  // this = this·b
    // M·v; the result is not divided by w.
    qv_HVector operator*(const qv_HVector& v) const;

    // "Matrix = " (or "Matrix[tag] = ") and one line per row, through the message output.
    void Print() const;
    void Print(const std::string& tag) const;
};

// Every element difference strictly within the matrix tolerance.
bool operator==(const qv_RigidMatrix& a, const qv_RigidMatrix& b);
bool operator!=(const qv_RigidMatrix& a, const qv_RigidMatrix& b);
qv_RigidMatrix operator*(const qv_RigidMatrix& a, const qv_RigidMatrix& b);

// The vector becomes the x, y, z of M·(x, y, z, 1): the translation always applies.
qv_Vector& operator*=(qv_Vector& v, const qv_RigidMatrix& m);
// The homogeneous vector becomes M·v.
qv_HVector& operator*=(qv_HVector& v, const qv_RigidMatrix& m);

// General matrix: scaling and Euler builders, sums, and an inverse by LU decomposition.
class qv_Matrix : public qv_RigidMatrix {
public:
    qv_Matrix() = default;
    qv_Matrix(const qv_RigidMatrix& other) : qv_RigidMatrix(other) {}
    qv_Matrix& operator=(const qv_RigidMatrix& other)
    {
        qv_RigidMatrix::operator=(other);
        return *this;
    }

    // Identity with the diagonal (x, y, z, 1).
    void setScaling(double x, double y, double z);
    void setScaling(const qv_Vector& v);
    // Ry(-heading)·Rx(pitch)·Rz(-bank): bank acts first, then pitch, then heading.
    void setEulerRotation(double heading, double pitch, double bank);
    void setEulerRotation(const qv_Angle& angle);

    // General inverse in place; false and unchanged when the matrix is singular.
    bool invert();
    // The inverse, or an unchanged copy when singular.
    qv_Matrix inverted() const;
    bool isSingular() const;
    bool isRegular() const { return !isSingular(); }

    qv_Matrix& operator+=(const qv_RigidMatrix& b);
    qv_Matrix& operator-=(const qv_RigidMatrix& b);
    qv_Matrix& operator*=(const qv_RigidMatrix& b);  // this = this·b
};

// Elementwise, for any mix of the two classes.
qv_Matrix operator+(const qv_RigidMatrix& a, const qv_RigidMatrix& b);
qv_Matrix operator-(const qv_RigidMatrix& a, const qv_RigidMatrix& b);
// Products with a general matrix on either side are general matrices.
qv_Matrix operator*(const qv_Matrix& a, const qv_Matrix& b);
qv_Matrix operator*(const qv_Matrix& a, const qv_RigidMatrix& b);
qv_Matrix operator*(const qv_RigidMatrix& a, const qv_Matrix& b);

#endif
