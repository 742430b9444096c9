/*
 * Implements the vector operations kept out of line: conversion between double, float and
 * homogeneous forms, printing, projection, tolerant comparison and the cosine of an angle. The
 * four ordering operators share compareTolerant, and the three-component setters of the
 * homogeneous vector go through its four-component set with w = 1.
 */
#include "qvtoolkit/math/vector.h"

#include "qvtoolkit/base/output.h"

#include <cmath>

// qv_FloatVector

qv_FloatVector::qv_FloatVector(const qv_Vector& v)
    : x(static_cast<float>(v.x)), y(static_cast<float>(v.y)), z(static_cast<float>(v.z))
{
}

qv_FloatVector& qv_FloatVector::operator=(const qv_Vector& v)
{
    x = static_cast<float>(v.x);
    y = static_cast<float>(v.y);
    z = static_cast<float>(v.z);
    return *this;
}

// qv_Vector

qv_Vector& qv_Vector::operator=(const qv_FloatVector& f)
{
    // Widening is exact, but precision lost when the value was narrowed to float does not come
    // back.
    x = f.x;
    y = f.y;
    z = f.z;
    return *this;
}

void qv_Vector::set(double vx, double vy, double vz)
{
    x = vx;
    y = vy;
    z = vz;
}

void qv_Vector::init() { x = y = z = 0.0; }

void qv_Vector::Print(const std::string& tag) const
{
    putMessage(formatString("Vector[%s] = (%g, %g, %g)", tag.c_str(), x, y, z));
}

void qv_Vector::Print() const { putMessage(formatString("Vector = (%g, %g, %g)", x, y, z)); }

qv_Vector qv_Vector::projectOn(const qv_Vector& b) const
{
    const double t = b.lengthSquared();
    if (t < QV_PROJECTION_TOLERANCE) return qv_Vector();
    // Dividing by the squared length means b need not be a unit vector: (3, 4, 0) on (2, 0, 0)
    // gives 6 / 4 = 1.5 and so (3, 0, 0).
    return b * ((*this * b) / t);
}

qv_Vector qv_Vector::perpendicularTo(const qv_Vector& b) const { return *this - projectOn(b); }

namespace {

// -1, 0 or 1 by the tolerant lexicographic order.
int compareTolerant(const qv_Vector& a, const qv_Vector& b)
{
    const double pairs[3][2] = {{a.x, b.x}, {a.y, b.y}, {a.z, b.z}};
    for (const auto& p : pairs) {
        // This tolerance applies per component, while operator== compares the squared distance:
        // (0, 0, 0) and (1e-7, 0, 0) are equal there, yet the first is less here.
        if (std::fabs(p[0] - p[1]) < QV_VECTOR_TOLERANCE) continue;
        return p[0] < p[1] ? -1 : 1;
    }
    return 0;
}

}  // namespace

bool operator<(const qv_Vector& a, const qv_Vector& b) { return compareTolerant(a, b) < 0; }
bool operator>(const qv_Vector& a, const qv_Vector& b) { return compareTolerant(a, b) > 0; }
bool operator<=(const qv_Vector& a, const qv_Vector& b) { return compareTolerant(a, b) <= 0; }
bool operator>=(const qv_Vector& a, const qv_Vector& b) { return compareTolerant(a, b) >= 0; }

// qv_HVector

qv_HVector& qv_HVector::operator=(const qv_Vector& v)
{
    x = v.x;
    y = v.y;
    z = v.z;
    // Overwrites an earlier w of 0, so assigning a plain vector to a direction makes it a point.
    w = 1.0;
    return *this;
}

void qv_HVector::set(double vx, double vy, double vz) { set(vx, vy, vz, 1.0); }

void qv_HVector::init() { set(0.0, 0.0, 0.0, 1.0); }

void qv_HVector::Print(const std::string& tag) const
{
    putMessage(formatString("HVector(%s) = (%g, %g, %g, %g)", tag.c_str(), x, y, z, w));
}

void qv_HVector::Print() const { putMessage(formatString("HVector = (%g, %g, %g, %g)", x, y, z, w)); }

double operator*(const qv_HVector& a, const qv_HVector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

bool operator==(const qv_HVector& a, const qv_HVector& b)
{
    const double dw = a.w - b.w;
    // The casts select the qv_Vector comparison; without them this operator would call itself.
    return static_cast<const qv_Vector&>(a) == static_cast<const qv_Vector&>(b) &&
           dw > -QV_VECTOR_TOLERANCE && dw < QV_VECTOR_TOLERANCE;
}

bool operator!=(const qv_HVector& a, const qv_HVector& b) { return !(a == b); }

// qv_UVCoord

bool operator==(const qv_UVCoord& a, const qv_UVCoord& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    // The limit is on the square, so points closer than about 1e-6 are equal.
    return dx * dx + dy * dy < QV_TEXTURE_TOLERANCE;
}

bool operator!=(const qv_UVCoord& a, const qv_UVCoord& b) { return !(a == b); }

double qv_CalcCosine(qv_Vector a, qv_Vector b)
{
    // a and b are copies, so the caller's vectors keep their lengths. Vectors shorter than 1e-6
    // count as zero.
    if (!a.normalize() || !b.normalize()) {
        reportError("Function", "qv_CalcCosine", 1, "Zero Vector Error");
        return 0.0;
    }
    return a * b;
}
