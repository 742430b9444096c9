/*
 * Represents a plane by a base point, two in-plane directions and their cross product, and derives
 * distances, orientation tests and line crossings from them. The setters check their input before
 * they write, so a refused call leaves the plane as it was. A successful one marks the cached
 * origin distance stale, and the next query that needs it computes it again. The line queries
 * treat p1 and p2 as two points of an endless line, not as the ends of a segment.
 */
#include "qvtoolkit/render/plane.h"

#include "qvtoolkit/math/matrix.h"

#include <cmath>

namespace {
constexpr double kTolerance = 1e-8;
}

qv_Plane::qv_Plane()
    : qv_BaseObject(QV_BASE_OBJECT), base(0, 0, 0), u(1, 0, 0), v(0, 1, 0), normal(0, 0, 1)
{
}

bool qv_Plane::setPosNormal(const qv_Vector& pos, const qv_Vector& n)
{
    qv_Vector unit = n;
    if (!unit.normalize()) return false;
    base = pos;
    normal = unit;
    // Close to the z axis the cross product below would shrink towards zero, so fixed axes are
    // used. For -z, v is flipped so that u x v still gives the normal.
    if (std::fabs(normal.z) > 1.0 - kTolerance) {
        u.set(1, 0, 0);
        if (normal.z > 0) {
            v.set(0, 1, 0);
            normal.set(0, 0, 1);
        } else {
            v.set(0, -1, 0);
            normal.set(0, 0, -1);
        }
    } else {
        // Equals normal x (0, 0, 1), so u has no z part. For normal (1, 0, 0), u is (0, -1, 0) and
        // v is (0, 0, -1), and u x v is the normal again.
        u = normal ^ qv_Vector(normal.x, normal.y, normal.z + 1.0);
        u.normalize();
        v = normal ^ u;
        v.normalize();
    }
    cacheValid = false;
    return true;
}

bool qv_Plane::set3Pos(const qv_Vector& p1, const qv_Vector& p2, const qv_Vector& p3)
{
    qv_Vector a = p2 - p1;
    qv_Vector b = p3 - p1;
    if ((a ^ b).length() < kTolerance) return false;
    a.normalize();
    b.normalize();
    u = a;
    v = b;
    base = p1;
    normal = u ^ v;
    cacheValid = false;
    return true;
}

bool qv_Plane::setPosUV(const qv_Vector& pos, const qv_Vector& a, const qv_Vector& b)
{
    if ((a ^ b).length() < kTolerance) return false;
    base = pos;
    u = a;
    u.normalize();
    // Removing the part of b along u leaves the perpendicular remainder, which the test above
    // keeps from being zero.
    v = b - b.projectOn(u);
    v.normalize();
    normal = u ^ v;
    cacheValid = false;
    return true;
}

double qv_Plane::signedOriginDistance() const
{
    if (!cacheValid) {
        originDistance = base * normal;
        cacheValid = true;
    }
    return originDistance;
}

double qv_Plane::getOriginDistance() const { return std::fabs(signedOriginDistance()); }

double qv_Plane::getDistance(const qv_Vector& p) const { return std::fabs((p - base) * normal); }

qv_Vector qv_Plane::getPos(double s, double t) const { return base + s * u + t * v; }

bool qv_Plane::isParallelVector(const qv_Vector& d) const { return std::fabs(normal * d) < kTolerance; }

bool qv_Plane::isPerpendicularVector(const qv_Vector& d) const { return (normal ^ d).length() < kTolerance; }

bool qv_Plane::isParallelPlane(const qv_Plane& other) const
{
    return (normal ^ other.normal).length() < kTolerance;
}

bool qv_Plane::isPerpendicularPlane(const qv_Plane& other) const
{
    return std::fabs(normal * other.normal) < kTolerance;
}

bool qv_Plane::intersectParam(const qv_Vector& p1, const qv_Vector& p2, double& t) const
{
    const qv_Vector d = p2 - p1;
    const double denominator = normal * d;
    if (std::fabs(denominator) < kTolerance) return false;
    // The normal's length cancels out of this quotient. With base (0, 0, 2), normal +z and a line
    // from z = 5 to z = 1, t is (2 - 5) / -4 = 0.75.
    t = (signedOriginDistance() - normal * p1) / denominator;
    return true;
}

bool qv_Plane::intersectPoint(const qv_Vector& p1, const qv_Vector& p2, qv_Vector* out) const
{
    double t = 0.0;
    if (!intersectParam(p1, p2, t)) return false;
    if (out) *out = (1.0 - t) * p1 + t * p2;
    return true;
}

bool qv_Plane::intersectUV(const qv_Vector& p1, const qv_Vector& p2, double& s, double& t) const
{
    return intersectUV(p1, p2, s, t, nullptr, nullptr);
}

bool qv_Plane::intersectUV(const qv_Vector& p1, const qv_Vector& p2, double& s, double& t,
                           qv_Vector* point, double* k) const
{
    const qv_Vector e = p1 - p2;
    if (std::fabs(normal * e) < kTolerance) return false;
    // Columns u, v, e solve s u + t v + k e = p1 - base.
    qv_Matrix m;
    const qv_Vector* columns[3] = {&u, &v, &e};
    for (unsigned c = 0; c < 3; ++c) {
        m.set(0, c, columns[c]->x);
        m.set(1, c, columns[c]->y);
        m.set(2, c, columns[c]->z);
    }
    // A plane from nearly parallel directions can still leave the system singular.
    if (!m.invert()) return false;
    // With w at 0 the fourth column adds nothing, so x, y and z of the product are s, t and k.
    const qv_HVector solution = m * qv_HVector(p1 - base, 0.0);
    s = solution.x;
    t = solution.y;
    const double lineParam = solution.z;
    if (point) *point = lineParam * p2 + (1.0 - lineParam) * p1;
    if (k) *k = lineParam;
    return true;
}
