/*
 * Converts between axis rotations, angles, direction vectors and quaternions, and blends
 * orientations. getMatrix goes through getAngle, which rotates the default facing and up vectors
 * and passes them to VectorsToAngle; that takes heading and pitch from VectorToHeadPitch and reads
 * the bank from what remains of up. Slerp builds a qv_QuatArc and evaluates it once.
 */
#include "qvtoolkit/math/quaternion.h"

#include "qvtoolkit/base/output.h"
#include "qvtoolkit/math/angle.h"

#include <algorithm>
#include <cmath>

namespace {

const double kHalfPi = QV_PI / 2.0;

bool withinTolerance(double d) { return d > -QV_QUATERNION_TOLERANCE && d < QV_QUATERNION_TOLERANCE; }

}  // namespace

void qv_Quaternion::setRotation(double theta, const qv_Vector& axis)
{
    const double length = axis.length();
    if (length < QV_QUATERNION_TOLERANCE) return;
    s = std::cos(theta / 2.0);
    // Dividing by the length lets the axis have any usable size: theta = pi about (0, 0, 2) gives
    // the factor 1/2 and v = (0, 0, 1).
    v = axis * (std::sin(theta / 2.0) / length);
}

void qv_Quaternion::setRotation(double theta, double x, double y, double z)
{
    setRotation(theta, qv_Vector(x, y, z));
}

void qv_Quaternion::setAngle(double h, double p, double b)
{
    qv_Quaternion qy, qx, qz;
    qy.setRotation(-h, qv_Vector(0.0, 1.0, 0.0));
    qx.setRotation(p, qv_Vector(1.0, 0.0, 0.0));
    qz.setRotation(-b, qv_Vector(0.0, 0.0, 1.0));
    *this = qy * qx * qz;
}

void qv_Quaternion::setAngle(const qv_Angle& angle) { setAngle(angle.h, angle.p, angle.b); }

qv_Angle qv_Quaternion::getAngle() const
{
    qv_Quaternion unit(*this);
    // A zero quaternion stays zero here; its facing is then a zero vector, so VectorToHeadPitch
    // reports an error and the angle is (0, 0, 0).
    unit.normalize();
    return VectorsToAngle(unit * qv_Vector(0.0, 0.0, -1.0), unit * qv_Vector(0.0, 1.0, 0.0));
}

qv_Matrix qv_Quaternion::getMatrix() const
{
    qv_Quaternion unit(*this);
    unit.normalize();
    qv_Matrix m;
    m.setEulerRotation(unit.getAngle());
    return m;
}

qv_Quaternion& qv_Quaternion::conjugate()
{
    v = -v;
    return *this;
}

bool qv_Quaternion::invert()
{
    const double n = norm();
    if (n < QV_QUATERNION_TOLERANCE) return false;
    // Conjugate over norm: (2, 0, 0, 0) has norm 4 and becomes (0.5, 0, 0, 0).
    s = s / n;
    v = -v / n;
    return true;
}

qv_Quaternion qv_Quaternion::inverted() const
{
    qv_Quaternion q(*this);
    q.invert();
    return q;
}

qv_Quaternion& qv_Quaternion::operator*=(const qv_Quaternion& q)
{
    *this = *this * q;
    return *this;
}

qv_Quaternion qv_QuatLerp(const qv_Quaternion& a, const qv_Quaternion& b, double t)
{
    qv_Quaternion q = (1.0 - t) * a + t * b;
    q.normalize();
    return q;
}

qv_Quaternion qv_QuatSlerp(const qv_Quaternion& q1, const qv_Quaternion& q2, double t)
{
    return qv_QuatArc(q1, q2).at(t);
}

qv_QuatArc::qv_QuatArc(const qv_Quaternion& q1, const qv_Quaternion& q2)
{
    from = q1;
    if (q1 == q2 || q1 == -q2) return;  // START: the blend is q1 for every t
    // The shorter arc: q2 and -q2 are the same rotation.
    const qv_Quaternion near2 = qv_QuatDot(q1, q2) < 0.0 ? -q2 : q2;
    qv_Quaternion a = q1;
    qv_Quaternion b = near2;
    a.normalize();
    b.normalize();
    // Rounding can push the dot product just above 1, where acos would return NaN.
    const double d = std::clamp(qv_QuatDot(a, b), -1.0, 1.0);
    theta = std::acos(d);
    sinTheta = std::sin(theta);
    // Parallel inputs: blend linearly, towards the same hemisphere so that opposite
    // inputs cannot cancel out to a zero quaternion.
    if (std::fabs(sinTheta) < QV_QUATERNION_TOLERANCE) {
        kind = LINEAR;
        to = near2;
        return;
    }
    kind = SPHERICAL;
    from = a;
    to = b;
}

qv_Quaternion qv_QuatArc::at(double t) const
{
    switch (kind) {
    case START: return from;
    case LINEAR: return qv_QuatLerp(from, to, t);
    // The weights are sines of the partial angles: with theta = pi/2 and t = 0.5 both are about
    // 0.707.
    default: return from * (std::sin((1.0 - t) * theta) / sinTheta) + to * (std::sin(t * theta) / sinTheta);
    }
}

qv_Angle VectorToHeadPitch(const qv_Vector& direction)
{
    qv_Vector u(direction);
    if (!u.normalize()) {
        reportError("qv_Quaternion", "VectorToHeadPitch", 1, "Zero Vector Error.");
        return qv_Angle(0.0, 0.0, 0.0);
    }
    const double p = std::asin(u.y);
    double h;
    // With both x and z near zero the facing is vertical and has no heading, so 0 is chosen.
    if (std::fabs(u.z) < QV_VERTICAL_TOLERANCE) {
        if (std::fabs(u.x) < QV_VERTICAL_TOLERANCE)
            h = 0.0;
        else
            h = u.x > 0.0 ? kHalfPi : -kHalfPi;
    } else {
        h = std::atan2(u.x, -u.z);
    }
    return qv_Angle(h, p, 0.0);
}

qv_Angle VectorsToAngle(const qv_Vector& direction, const qv_Vector& up)
{
    qv_Angle angle = VectorToHeadPitch(direction);
    qv_Quaternion unpitch, unhead;
    unpitch.setRotation(-angle.p, qv_Vector(1.0, 0.0, 0.0));
    unhead.setRotation(angle.h, qv_Vector(0.0, 1.0, 0.0));
    // Undoes heading first, then pitch, which leaves up as (sin b, cos b, 0) when it is a unit
    // vector perpendicular to direction. An up of +x with the default facing gives a bank of pi/2.
    const qv_Vector u = (unpitch * unhead) * up;
    if (withinTolerance(u.y)) {
        if (withinTolerance(u.x))
            angle.b = 0.0;
        else
            angle.b = u.x > 0.0 ? kHalfPi : -kHalfPi;
    } else {
        angle.b = std::atan2(u.x, u.y);
    }
    return angle;
}
