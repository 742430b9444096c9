/*
 * Keeps an object's position, orientation and scale and builds its matrix from them. The
 * orientation is held twice, as heading, pitch and bank in angle and as the directions vec and
 * upvec; a change to one side is carried over to the other, by setVectors or by refreshWithAngle.
 * placement holds rotation and position without scale and is brought up to date before a setter
 * returns, while getMatrix adds the scale on demand. The gl methods take their input in the frame
 * of position, the lo methods in the object's own axes. A setter that returns false has reported
 * an error and changed nothing.
 */
#include "qvtoolkit/scene/matrix_admin.h"

#include "qvtoolkit/base/output.h"
#include "qvtoolkit/math/angle.h"
#include "qvtoolkit/math/detail/euler_rotation.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kZeroScale = 1e-8;       // smallest accepted absolute scale factor
// Reached at an angle of about 1.4e-4 radians, since cos(x) is close to 1 - x*x/2.
constexpr double kParallel = 0.99999999;  // |cos| above which an up vector is parallel to vec
constexpr double kNearZero = 1e-8;        // near-vertical and bank tests of the angle code
// Factors this close to 1 count as 1, and getMatrix then leaves the scaling product out.
constexpr double kScaledTolerance = 1e-12;

const char* const kClass = "qv_MatrixAdmin";

qv_Matrix euler(const qv_Angle& a)
{
    qv_Matrix e;
    e.setEulerRotation(a);
    return e;
}

qv_Matrix translation(const qv_Vector& t)
{
    qv_Matrix m;
    m.setTranslation(t);
    return m;
}

// The sign does not matter, so a mirroring factor such as -2 is accepted, while 5e-9 and -5e-9 are
// refused.
bool tooSmall(double s) { return std::fabs(s) < kZeroScale; }

// Returns the address of the caller's own variable, so that setScale and prdScale can write the
// factor through it. Null for an axis other than 0, 1 or 2.
double* axisFactor(int axis, double& x, double& y, double& z)
{
    switch (axis) {
    case 0: return &x;
    case 1: return &y;
    case 2: return &z;
    default: return nullptr;
    }
}

}  // namespace

// w = 0 keeps the translation of m out of the result; applyPoint uses w = 1 to let it in.
qv_Vector qv_MatrixAdmin::applyDirection(const qv_RigidMatrix& m, const qv_Vector& d)
{
    return (m * qv_HVector(d, 0.0)).toVector();
}

qv_Vector qv_MatrixAdmin::applyPoint(const qv_RigidMatrix& m, const qv_Vector& p)
{
    return (m * qv_HVector(p, 1.0)).toVector();
}

qv_MatrixAdmin::qv_MatrixAdmin(std::int32_t objectType)
    : qv_BaseObject(objectType),
      position(0.0, 0.0, 0.0, 1.0),
      vec(0.0, 0.0, -1.0, 0.0),
      upvec(0.0, 1.0, 0.0, 0.0),
      angle(0.0, 0.0, 0.0),
      scale(1.0),
      xScale(1.0),
      yScale(1.0),
      zScale(1.0),
      scaled(false)
{
    // The values above already agree with each other: facing -z with y up is heading, pitch and
    // bank 0. Only placement is still to be filled.
    refresh();
}

// Gives the axis factor without the uniform scale: after setScale(2.0) and setScale(3.0, 0), axis
// 0 returns 3, while getMatrix scales x by 6.
double qv_MatrixAdmin::getScale(int axis) const
{
    switch (axis) {
    case 0: return xScale;
    case 1: return yScale;
    case 2: return zScale;
    default: return 0.0;
    }
}

qv_Matrix qv_MatrixAdmin::getMatrix() const
{
    qv_Matrix m(placement);
    if (scaled) {
        qv_Matrix s;
        s.setScaling(scale * xScale, scale * yScale, scale * zScale);
        // The scaling stands on the right, so it acts first, along the object's own axes, and
        // leaves the translation column as it is.
        m *= s;
    }
    return m;
}

qv_Matrix qv_MatrixAdmin::getInverseMatrix() const { return getMatrix().inverted(); }

// ---- refresh -------------------------------------------------------------------------

// T(position)·E(angle) has the elements of E(angle) with the position as its last column
// (a zero of either as +0, as the product gives them): written so, without the products.
void qv_MatrixAdmin::refresh()
{
    qv_writeEulerRotation(placement.m, angle.h, angle.p, angle.b);
    refreshPosition();
}

// Only the position changed: E(angle) is in place since the angle was last set, so the
// translation column alone changes. This spares the sines and cosines when a played motion
// sets every joint's position right after its angle.
void qv_MatrixAdmin::refreshPosition()
{
    placement.m[0][3] = position.x + 0.0;
    placement.m[1][3] = position.y + 0.0;
    placement.m[2][3] = position.z + 0.0;
}

// Heading and pitch come from v alone and u only decides the bank, so u need not be perpendicular
// to v. With a zero v the heading and pitch of start stay, and the bank is worked out against
// them.
qv_Angle qv_MatrixAdmin::anglesFromVectors(const qv_Vector& v, const qv_Vector& u,
                                           const qv_Angle& start)
{
    qv_Angle a = start;
    VectorToHeadPitch(a, v);

    // Undo heading and pitch: what is left of the up vector tilts only by the bank.
    qv_RigidMatrix rx;
    qv_RigidMatrix ry;
    // The signs are those that undo the heading and pitch of E(angle). ry stands on the right of
    // the product, so the heading is undone first.
    rx.setRotation(-a.p, QV_X_AXIS);
    ry.setRotation(a.h, QV_Y_AXIS);
    const qv_Vector w = applyDirection(rx * ry, u);

    // w.z is the part of u along the facing direction and has no say in the bank. When x and y are
    // both near 0, u is parallel to v and no bank is defined, so 0 is taken.
    if (std::fabs(w.y) < kNearZero) {
        if (std::fabs(w.x) < kNearZero) {
            a.b = 0.0;
        } else {
            a.b = w.x > 0.0 ? QV_PI / 2.0 : -QV_PI / 2.0;
        }
    } else {
        // Facing -z with u = (1, 1, 0) leaves w = (1, 1, 0), which gives a bank of pi/4.
        a.b = std::atan2(w.x, w.y);
    }
    return a;
}

// Used after vec or upvec changed. The vectors are only read here: upvec is not made perpendicular
// to vec, although the rotation in placement is built from the angles and has perpendicular axes.
void qv_MatrixAdmin::refreshWithAngle()
{
    angle = anglesFromVectors(vec.toVector(), upvec.toVector(), angle);
    refresh();
}

// Pass true when vec and upvec hold the new orientation, false when angle does. With false the
// vectors are not brought into line with the angle.
void qv_MatrixAdmin::updateMatrix(bool recomputeAngle)
{
    if (recomputeAngle) {
        refreshWithAngle();
    } else {
        refresh();
    }
}

// The counterpart of refreshWithAngle. placement is not touched, so a caller has to refresh it
// afterwards.
void qv_MatrixAdmin::updateVectorsFromAngle() { setVectors(euler(angle)); }

// The rotation applied to (0, 0, -1) and (0, 1, 0) is its third column negated and its
// second column; "+ 0.0" gives a zero as +0, as the matrix-vector product does.
void qv_MatrixAdmin::setVectors(const qv_RigidMatrix& rotation)
{
    const double (&m)[4][4] = rotation.m;
    vec.set(-m[0][2] + 0.0, -m[1][2] + 0.0, -m[2][2] + 0.0, 0.0);
    upvec.set(m[0][1] + 0.0, m[1][1] + 0.0, m[2][1] + 0.0, 0.0);
}

// Writes heading and pitch but not the bank, and leaves the angle untouched when it returns false.
// For example (1, 0, -1) normalizes to about (0.707, 0, -0.707), so the pitch is 0 and the heading
// atan2(0.707, 0.707) = pi/4.
bool qv_MatrixAdmin::VectorToHeadPitch(qv_Angle& a, const qv_Vector& v)
{
    qv_Vector n = v;
    if (!n.normalize()) {
        reportError(kClass, "VectorToHeadPitch", 1, "Zero Vector Error.");
        return false;
    }
    // A unit component can exceed 1 by rounding; asin would then give NaN.
    a.p = std::asin(std::clamp(n.y, -1.0, 1.0));
    if (std::fabs(n.z) < kNearZero) {
        // Straight up or down, any heading would fit; 0 is chosen.
        if (std::fabs(n.x) < kNearZero) {
            a.h = 0.0;
        } else {
            a.h = n.x > 0.0 ? QV_PI / 2.0 : -QV_PI / 2.0;
        }
    } else {
        a.h = std::atan2(n.x, -n.z);
    }
    return true;
}

// Has to run after every change of a factor, because getMatrix skips the scaling while the flag is
// false. Each factor is tested by itself: a scale of 2 with axis factors of 0.5 still counts as
// scaled.
void qv_MatrixAdmin::recomputeScaled()
{
    auto nearOne = [](double s) { return std::fabs(s - 1.0) < kScaledTolerance; };
    scaled = !(nearOne(scale) && nearOne(xScale) && nearOne(yScale) && nearOne(zScale));
}

// ---- position ------------------------------------------------------------------------

bool qv_MatrixAdmin::glSetPosition(const qv_Vector& p)
{
    position.set(p, 1.0);
    refreshPosition();
    return true;
}

bool qv_MatrixAdmin::glSetPosition(double x, double y, double z)
{
    return glSetPosition(qv_Vector(x, y, z));
}

bool qv_MatrixAdmin::glShift(const qv_Vector& d)
{
    position.set(position.toVector() + d, 1.0);
    refreshPosition();
    return true;
}

bool qv_MatrixAdmin::glShift(double x, double y, double z) { return glShift(qv_Vector(x, y, z)); }

// The step is turned by the orientation but not scaled: at heading pi/2, a shift of (0, 0, -1)
// moves the position by (1, 0, 0).
bool qv_MatrixAdmin::loShift(const qv_Vector& d)
{
    position.set(position.toVector() + applyDirection(euler(angle), d), 1.0);
    refreshPosition();
    return true;
}

bool qv_MatrixAdmin::loShift(double x, double y, double z) { return loShift(qv_Vector(x, y, z)); }

// ---- orientation ---------------------------------------------------------------------

bool qv_MatrixAdmin::glSetAngle(const qv_Angle& a)
{
    // A joint held still by its motion gets the same angle every frame: E(angle) is then in
    // place already (angles that differ only in the sign of a zero give the same E).
    const bool same = a.h == angle.h && a.p == angle.p && a.b == angle.b;
    angle = a;
    if (same) return true;
    refresh();
    setVectors(placement);  // its rotation part is E(angle)
    return true;
}

bool qv_MatrixAdmin::glSetAngle(double h, double p, double b)
{
    return glSetAngle(qv_Angle(h, p, b));
}

// Turns on from the present orientation. Euler angles cannot simply be added, so the two axis
// vectors go through the relative rotation, then through the current one, and the angles are read
// back from the result. From heading pi/2, a further heading of pi/4 ends at 3*pi/4.
bool qv_MatrixAdmin::loSetAngle(const qv_Angle& a)
{
    const qv_Matrix relative = euler(a);
    const qv_Matrix current = euler(angle);
    const qv_Vector v0 = applyDirection(relative, qv_Vector(0.0, 0.0, -1.0));
    const qv_Vector u0 = applyDirection(relative, qv_Vector(0.0, 1.0, 0.0));
    vec.set(applyDirection(current, v0), 0.0);
    upvec.set(applyDirection(current, u0), 0.0);
    refreshWithAngle();
    return true;
}

bool qv_MatrixAdmin::loSetAngle(double h, double p, double b)
{
    return loSetAngle(qv_Angle(h, p, b));
}

bool qv_MatrixAdmin::glFocus(const qv_Vector& p)
{
    const qv_Vector d = p - position.toVector();
    if (d.isZero()) {
        reportError(kClass, "glFocus", 1, "Zero-Vector Defined.");
        return false;
    }
    // The bank stays as it was. The vectors must be renewed before refreshWithAngle, which reads
    // them and would otherwise bring back the old direction.
    VectorToHeadPitch(angle, d);
    updateVectorsFromAngle();
    refreshWithAngle();
    return true;
}

bool qv_MatrixAdmin::glFocus(double x, double y, double z) { return glFocus(qv_Vector(x, y, z)); }

// p is seen from the object's position along its own axes, so only the rotation is applied to it,
// neither position nor scale. From the initial orientation, (1, 0, 0) turns the heading to pi/2.
bool qv_MatrixAdmin::loFocus(const qv_Vector& p)
{
    if (p.isZero()) {
        reportError(kClass, "loFocus", 1, "Zero-Vector Defined.");
        return false;
    }
    qv_Vector d = applyDirection(euler(angle), p);
    if (!d.normalize()) {
        reportError(kClass, "loFocus", 2, "Vector Undefined Error.");
        return false;
    }
    VectorToHeadPitch(angle, d);
    updateVectorsFromAngle();
    refreshWithAngle();
    return true;
}

bool qv_MatrixAdmin::loFocus(double x, double y, double z) { return loFocus(qv_Vector(x, y, z)); }

// upvec stays as it is, and the bank is worked out anew against the new direction. If the two are
// parallel, as for (0, 1, 0) in the initial state, the bank becomes 0.
bool qv_MatrixAdmin::glVec(const qv_Vector& v)
{
    qv_Vector n = v;
    if (!n.normalize()) {
        reportError(kClass, "glVec", 1, "Zero-Vector Defined.");
        return false;
    }
    vec.set(n, 0.0);
    refreshWithAngle();
    return true;
}

bool qv_MatrixAdmin::glVec(double x, double y, double z) { return glVec(qv_Vector(x, y, z)); }

bool qv_MatrixAdmin::glUpvec(const qv_Vector& u)
{
    qv_Vector n = u;
    if (!n.normalize()) {
        reportError(kClass, "glUpvec", 1, "Zero-Vector Defined.");
        return false;
    }
    // Both vectors have unit length, so their product is the cosine of the angle between them; the
    // absolute value also catches opposite directions. An up vector along vec would leave the bank
    // undefined.
    if (std::fabs(n * vec.toVector()) > kParallel) {
        reportError(kClass, "glUpvec", 2, "Up Vector Parallel Error.");
        return false;
    }
    upvec.set(n, 0.0);
    refreshWithAngle();
    return true;
}

bool qv_MatrixAdmin::glUpvec(double x, double y, double z) { return glUpvec(qv_Vector(x, y, z)); }

bool qv_MatrixAdmin::loUpvec(const qv_Vector& u)
{
    // Taken into the frame of vec first, because the parallel test and upvec both work there.
    qv_Vector n = applyDirection(euler(angle), u);
    if (!n.normalize()) {
        reportError(kClass, "loUpvec", 1, "UpVector Undefined Error.");
        return false;
    }
    if (std::fabs(n * vec.toVector()) > kParallel) {
        reportError(kClass, "loUpvec", 2, "Up Vector Parallel Error.");
        return false;
    }
    upvec.set(n, 0.0);
    refreshWithAngle();
    return true;
}

bool qv_MatrixAdmin::loUpvec(double x, double y, double z) { return loUpvec(qv_Vector(x, y, z)); }

// ---- scale ---------------------------------------------------------------------------

// Scale is applied by getMatrix on top of placement, which it leaves as it is.
bool qv_MatrixAdmin::setScale(double s)
{
    if (tooSmall(s)) {
        reportError(kClass, "setScale", 1, "Zero Scale Error.");
        return false;
    }
    scale = s;
    recomputeScaled();
    return true;
}

// s is tested before the axis, so a factor near 0 is refused for any axis. An axis other than 0, 1
// or 2 changes nothing and still returns true.
bool qv_MatrixAdmin::setScale(double s, int axis)
{
    if (tooSmall(s)) {
        reportError(kClass, "setScale", 2, "Zero Scale Error.");
        return false;
    }
    if (double* factor = axisFactor(axis, xScale, yScale, zScale)) {
        *factor = s;
    }
    recomputeScaled();
    return true;
}

bool qv_MatrixAdmin::setScale(double x, double y, double z)
{
    if (tooSmall(x) || tooSmall(y) || tooSmall(z)) {
        reportError(kClass, "setScale", 3, "Zero Scale Error.");
        return false;
    }
    xScale = x;
    yScale = y;
    zScale = z;
    recomputeScaled();
    return true;
}

// The product is tested, not s: with a scale of 1e-5, a factor of 1e-4 would give 1e-9 and is
// refused.
bool qv_MatrixAdmin::prdScale(double s)
{
    if (tooSmall(s * scale)) {
        reportError(kClass, "prdScale", 1, "Zero Scale Error.");
        return false;
    }
    scale = s * scale;
    recomputeScaled();
    return true;
}

// The test needs the old factor, so for an axis other than 0, 1 or 2 nothing is tested or changed,
// and the result is true.
bool qv_MatrixAdmin::prdScale(double s, int axis)
{
    if (double* factor = axisFactor(axis, xScale, yScale, zScale)) {
        if (tooSmall(s * *factor)) {
            reportError(kClass, "prdScale", 2, "Zero Scale Error.");
            return false;
        }
        *factor = s * *factor;
    }
    recomputeScaled();
    return true;
}

bool qv_MatrixAdmin::prdScale(double x, double y, double z)
{
    if (tooSmall(x * xScale) || tooSmall(y * yScale) || tooSmall(z * zScale)) {
        reportError(kClass, "prdScale", 3, "Zero Scale Error.");
        return false;
    }
    xScale = x * xScale;
    yScale = y * yScale;
    zScale = z * zScale;
    recomputeScaled();
    return true;
}

// ---- rotations -----------------------------------------------------------------------

qv_Matrix qv_MatrixAdmin::axisRotation(const qv_Vector& o, int axis, double theta)
{
    qv_Matrix r;
    r.setRotation(theta, axis);
    // Read from the right: move o to the origin, turn, move back. A half turn about the y axis
    // through (1, 0, 0) takes (2, 0, 0) to (1, 0, 0), then to (-1, 0, 0), then to the origin.
    return translation(o) * r * translation(-o);
}

// Uses the bank as the turn about the line: back takes the line's direction to -z, and turned
// brings it back with theta as bank. The order of the points matters, as swapping them reverses
// the turn. They must differ, which the callers check.
qv_Matrix qv_MatrixAdmin::lineRotation(const qv_Vector& p1, const qv_Vector& p2, double theta)
{
    qv_Angle hp(0.0, 0.0, 0.0);
    VectorToHeadPitch(hp, p2 - p1);
    const qv_Matrix turned = euler(qv_Angle(hp.h, hp.p, theta));
    // The qualified call picks the rigid inverse, which is enough for a pure rotation.
    const qv_RigidMatrix back = euler(qv_Angle(hp.h, hp.p, 0.0)).qv_RigidMatrix::inverted();
    return translation(p1) * turned * back * translation(-p1);
}

// Moves the position and turns both vectors by the same matrix, then derives angle and placement
// from them. n must be free of scale, or vec and upvec would lose their unit length or their angle
// to each other.
void qv_MatrixAdmin::transformWithVec(const qv_Matrix& n)
{
    position = n * position;
    position.w = 1.0;
    vec.set(applyDirection(n, vec.toVector()), 0.0);
    upvec.set(applyDirection(n, upvec.toVector()), 0.0);
    refreshWithAngle();
}

// Moves only the position around the line; the orientation stays. code and function serve the
// error report alone: the overloads with two points pass 1, those with six coordinates 2.
bool qv_MatrixAdmin::rotateAboutLine(const qv_Vector& p1, const qv_Vector& p2, double theta,
                                     int code, const char* function, bool local)
{
    if (p1 == p2) {
        reportError(kClass, function, code, "Zero-Vector Defined.");
        return false;
    }
    qv_Matrix n = lineRotation(p1, p2, theta);
    if (local) {
        // The inverse of placement takes the position to the local origin, where scale has no
        // effect, so it needs no scaled inverse. getMatrix then brings the turned point back with
        // the scale applied.
        n = getMatrix() * n * placement.inverted();
    }
    position.set(applyPoint(n, position.toVector()), 1.0);
    refreshPosition();
    return true;
}

bool qv_MatrixAdmin::rotateWithVecAboutLine(const qv_Vector& p1, const qv_Vector& p2,
                                            double theta, int code, const char* function,
                                            bool local)
{
    if (p1 == p2) {
        reportError(kClass, function, code, "Zero-Vector Defined.");
        return false;
    }
    qv_Matrix n = lineRotation(p1, p2, theta);
    if (local) {
        // placement is used on both sides to keep n rigid, as transformWithVec needs; the two
        // points therefore count in unscaled local units.
        n = placement * n * placement.inverted();
    }
    transformWithVec(n);
    return true;
}

// The object circles around o without turning itself; glRotateWithVec turns it as well.
bool qv_MatrixAdmin::glRotate(const qv_Vector& o, int axis, double theta)
{
    position.set(applyPoint(axisRotation(o, axis, theta), position.toVector()), 1.0);
    refreshPosition();
    return true;
}

bool qv_MatrixAdmin::glRotate(double ox, double oy, double oz, int axis, double theta)
{
    return glRotate(qv_Vector(ox, oy, oz), axis, theta);
}

bool qv_MatrixAdmin::glRotate(const qv_Vector& p1, const qv_Vector& p2, double theta)
{
    return rotateAboutLine(p1, p2, theta, 1, "glRotate", false);
}

bool qv_MatrixAdmin::glRotate(double x1, double y1, double z1, double x2, double y2, double z2,
                              double theta)
{
    return rotateAboutLine(qv_Vector(x1, y1, z1), qv_Vector(x2, y2, z2), theta, 2, "glRotate",
                           false);
}

bool qv_MatrixAdmin::loRotate(const qv_Vector& o, int axis, double theta)
{
    // The position is the local origin, so the result depends on o and on the scale. At the origin
    // with angle 0 and scale 2, a half turn about y through (1, 0, 0) gives the local point (2, 0,
    // 0) and so the position (4, 0, 0).
    const qv_Matrix n = getMatrix() * axisRotation(o, axis, theta) * getInverseMatrix();
    position.set(applyPoint(n, position.toVector()), 1.0);
    refreshPosition();
    return true;
}

bool qv_MatrixAdmin::loRotate(double ox, double oy, double oz, int axis, double theta)
{
    return loRotate(qv_Vector(ox, oy, oz), axis, theta);
}

bool qv_MatrixAdmin::loRotate(const qv_Vector& p1, const qv_Vector& p2, double theta)
{
    return rotateAboutLine(p1, p2, theta, 1, "loRotate", true);
}

bool qv_MatrixAdmin::loRotate(double x1, double y1, double z1, double x2, double y2, double z2,
                              double theta)
{
    return rotateAboutLine(qv_Vector(x1, y1, z1), qv_Vector(x2, y2, z2), theta, 2, "loRotate",
                           true);
}

bool qv_MatrixAdmin::glRotateWithVec(const qv_Vector& o, int axis, double theta)
{
    transformWithVec(axisRotation(o, axis, theta));
    return true;
}

bool qv_MatrixAdmin::glRotateWithVec(double ox, double oy, double oz, int axis, double theta)
{
    return glRotateWithVec(qv_Vector(ox, oy, oz), axis, theta);
}

bool qv_MatrixAdmin::glRotateWithVec(const qv_Vector& p1, const qv_Vector& p2, double theta)
{
    return rotateWithVecAboutLine(p1, p2, theta, 1, "glRotateWithVec", false);
}

bool qv_MatrixAdmin::glRotateWithVec(double x1, double y1, double z1, double x2, double y2,
                                     double z2, double theta)
{
    return rotateWithVecAboutLine(qv_Vector(x1, y1, z1), qv_Vector(x2, y2, z2), theta, 2,
                                  "glRotateWithVec", false);
}

bool qv_MatrixAdmin::loRotateWithVec(const qv_Vector& o, int axis, double theta)
{
    // Unlike loRotate, this leaves the scale out: in the same example the position becomes (2, 0,
    // 0), and the object also turns by half a turn.
    transformWithVec(placement * axisRotation(o, axis, theta) * placement.inverted());
    return true;
}

bool qv_MatrixAdmin::loRotateWithVec(double ox, double oy, double oz, int axis, double theta)
{
    return loRotateWithVec(qv_Vector(ox, oy, oz), axis, theta);
}

bool qv_MatrixAdmin::loRotateWithVec(const qv_Vector& p1, const qv_Vector& p2, double theta)
{
    return rotateWithVecAboutLine(p1, p2, theta, 1, "loRotateWithVec", true);
}

bool qv_MatrixAdmin::loRotateWithVec(double x1, double y1, double z1, double x2, double y2,
                                     double z2, double theta)
{
    return rotateWithVecAboutLine(qv_Vector(x1, y1, z1), qv_Vector(x2, y2, z2), theta, 2,
                                  "loRotateWithVec", true);
}
