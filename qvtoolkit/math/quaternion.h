#ifndef QVTOOLKIT_MATH_QUATERNION_H
#define QVTOOLKIT_MATH_QUATERNION_H

#include "qvtoolkit/math/angle.h"
#include "qvtoolkit/math/matrix.h"
#include "qvtoolkit/math/vector.h"

#include <cmath>

// Quaternions for composing and interpolating orientations, and the conversions between
// direction vectors, angles, quaternions and matrices. The arithmetic is inline, as that of
// the vectors.

constexpr double QV_QUATERNION_TOLERANCE = 1e-12;  // zero tests, equality, bank test
constexpr double QV_VERTICAL_TOLERANCE = 1e-8;     // near-vertical test of VectorToHeadPitch

// Scalar part s and vector part v. The default value is all zero, not the identity rotation.
class qv_Quaternion {
public:
    double s;
    qv_Vector v;

    qv_Quaternion() : s(0.0), v() {}
    qv_Quaternion(double qs, double x, double y, double z) : s(qs), v(x, y, z) {}
    qv_Quaternion(double qs, const qv_Vector& qv) : s(qs), v(qv) {}

    void init() { set(0.0, 0.0, 0.0, 0.0); }
    void set(double qs, double x, double y, double z)
    {
        s = qs;
        v.set(x, y, z);
    }
    void set(double qs, const qv_Vector& qv) { set(qs, qv.x, qv.y, qv.z); }

    // Rotation by theta radians about the axis (right-handed); unchanged when the axis is
    // shorter than the tolerance.
    void setRotation(double theta, const qv_Vector& axis);
    void setRotation(double theta, double x, double y, double z);
    // Rotation of the angle: Qy(-h)·Qx(p)·Qz(-b).
    void setAngle(double h, double p, double b);
    void setAngle(const qv_Angle& angle);
    // The angle that turns the default facing and up directions as this rotation does.
    qv_Angle getAngle() const;
    // The rotation matrix, built through getAngle of the normalised quaternion.
    qv_Matrix getMatrix() const;

    double norm() const { return s * s + v * v; }  // s² + v·v
    double abs() const { return std::sqrt(norm()); }
    // Unit length; false and unchanged when the norm is below the tolerance.
    bool normalize()
    {
        const double n = norm();
        if (n < QV_QUATERNION_TOLERANCE) return false;
        const double length = std::sqrt(n);
        s /= length;
        v /= length;
        return true;
    }
    qv_Quaternion& conjugate();
    qv_Quaternion conjugated() const { return qv_Quaternion(s, -v); }
    // Multiplicative inverse in place; false and unchanged when the norm is below the tolerance.
    bool invert();
    // The inverse, or an unchanged copy when the norm is below the tolerance.
    qv_Quaternion inverted() const;

    qv_Quaternion& operator+=(const qv_Quaternion& q)
    {
        s += q.s;
        v += q.v;
        return *this;
    }
    qv_Quaternion& operator-=(const qv_Quaternion& q)
    {
        s -= q.s;
        v -= q.v;
        return *this;
    }
    qv_Quaternion& operator*=(double d)
    {
        s *= d;
        v *= d;
        return *this;
    }
    qv_Quaternion& operator/=(double d)
    {
        s /= d;
        v /= d;
        return *this;
    }
    qv_Quaternion& operator*=(const qv_Quaternion& q);  // this = this * q
};

inline qv_Quaternion operator-(const qv_Quaternion& q) { return qv_Quaternion(-q.s, -q.v); }
inline qv_Quaternion operator+(const qv_Quaternion& a, const qv_Quaternion& b)
{
    return qv_Quaternion(a.s + b.s, a.v + b.v);
}
inline qv_Quaternion operator-(const qv_Quaternion& a, const qv_Quaternion& b)
{
    return qv_Quaternion(a.s - b.s, a.v - b.v);
}
inline qv_Quaternion operator*(const qv_Quaternion& q, double d) { return qv_Quaternion(q.s * d, q.v * d); }
inline qv_Quaternion operator*(double d, const qv_Quaternion& q) { return q * d; }
inline qv_Quaternion operator/(const qv_Quaternion& q, double d) { return qv_Quaternion(q.s / d, q.v / d); }
// Hamilton product: the rotation of b followed by that of a.
inline qv_Quaternion operator*(const qv_Quaternion& a, const qv_Quaternion& b)
{
    return qv_Quaternion(a.s * b.s - a.v * b.v, a.s * b.v + b.s * a.v + (a.v ^ b.v));
}
// Rotates p: (s² - v·v)p + 2s(v × p) + 2(v·p)v, which also scales by the norm when q is not a unit.
inline qv_Vector operator*(const qv_Quaternion& q, const qv_Vector& p)
{
    return (q.s * q.s - q.v * q.v) * p + 2.0 * q.s * (q.v ^ p) + 2.0 * (q.v * p) * q.v;
}
// Equal when the scalar parts differ by less than the tolerance and the vector parts are equal vectors.
inline bool operator==(const qv_Quaternion& a, const qv_Quaternion& b)
{
    return std::fabs(a.s - b.s) < QV_QUATERNION_TOLERANCE && a.v == b.v;
}
inline bool operator!=(const qv_Quaternion& a, const qv_Quaternion& b) { return !(a == b); }

inline double qv_QuatDot(const qv_Quaternion& a, const qv_Quaternion& b) { return a.s * b.s + a.v * b.v; }
// (1 - t)·a + t·b, normalised unless it is a zero quaternion.
qv_Quaternion qv_QuatLerp(const qv_Quaternion& a, const qv_Quaternion& b, double t);
// Spherical interpolation along the shorter arc.
qv_Quaternion qv_QuatSlerp(const qv_Quaternion& a, const qv_Quaternion& b, double t);

// The arc of qv_QuatSlerp(q1, q2, t) made once for many t: what does not depend on t (the
// equality tests, the shorter arc, the normalised ends, the angle between them and its sine)
// is computed here; at(t) gives qv_QuatSlerp(q1, q2, t) bit for bit. The default arc is that
// of two zero quaternions.
class qv_QuatArc {
public:
    qv_QuatArc() = default;
    qv_QuatArc(const qv_Quaternion& q1, const qv_Quaternion& q2);
    qv_Quaternion at(double t) const;

private:
    enum Kind { START, LINEAR, SPHERICAL };
    Kind kind = START;
    qv_Quaternion from, to;  // START: q1; LINEAR: q1 and the nearer q2; SPHERICAL: normalised ends
    double theta = 0.0;
    double sinTheta = 0.0;
};

// The angle (h, p, 0) that faces along the vector; a zero vector reports an error and gives (0, 0, 0).
qv_Angle VectorToHeadPitch(const qv_Vector& direction);
// The angle that faces along direction with its up direction in the plane of up.
qv_Angle VectorsToAngle(const qv_Vector& direction, const qv_Vector& up);

#endif
