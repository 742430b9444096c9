/*
 * Holds the values of two kinds of projection: the perspective checks each value before storing
 * it, while the orthographic box stores its six values as given. Each kind fixes its mode through
 * the base constructor, so copying and assigning carry over the numbers and leave the mode as
 * constructed.
 */
#include "qvtoolkit/scene/projection.h"

#include "qvtoolkit/base/output.h"
#include "qvtoolkit/math/angle.h"

// The member defaults are in place before setAll runs, so a rejected argument still leaves a
// usable value: (4.0, 2.0, 50.0) keeps the default 40 degrees, because 4.0 exceeds pi, and takes
// 2.0 and 50.0.
qv_Perspective::qv_Perspective(double f, double n, double fa)
    : qv_Projection(QV_PROJECTION_PERSPECTIVE, QV_PERSPECTIVE)
{
    setAll(f, n, fa);
}

qv_Perspective::qv_Perspective(const qv_Perspective& other)
    : qv_Projection(QV_PROJECTION_PERSPECTIVE, QV_PERSPECTIVE)
{
    setAll(other.fovy, other.nearDistance, other.farDistance);
}

qv_Perspective& qv_Perspective::operator=(const qv_Perspective& other)
{
    setObjectType(QV_PERSPECTIVE);
    setAll(other.fovy, other.nearDistance, other.farDistance);
    return *this;
}

bool qv_Perspective::setFovy(double f)
{
    // The negated test also rejects NaN, for which both comparisons are false; setNear and setFar
    // use the same form.
    if (!(f > 0.0 && f <= QV_PI)) {
        reportError("qv_Perspective", "setFovy", 1, "Fovy Angle Error.");
        return false;
    }
    fovy = f;
    return true;
}

bool qv_Perspective::setNear(double n)
{
    if (!(n > 0.0)) {
        reportError("qv_Perspective", "setNear", 1, "Near Plane Distance Error.");
        return false;
    }
    nearDistance = n;
    return true;
}

bool qv_Perspective::setFar(double f)
{
    if (!(f > 0.0)) {
        reportError("qv_Perspective", "setFar", 1, "Far Plane Distance Error.");
        return false;
    }
    farDistance = f;
    return true;
}

// The values are checked one by one: a rejected one neither stops nor undoes the others, and the
// caller gets no result back.
void qv_Perspective::setAll(double f, double n, double fa)
{
    setFovy(f);
    setNear(n);
    setFar(fa);
}

qv_Orthographic::qv_Orthographic(double l, double r, double b, double t, double n, double f)
    : qv_Projection(QV_PROJECTION_ORTHOGRAPHIC, QV_ORTHOGRAPHIC), left(l), right(r), bottom(b),
      top(t), nearDistance(n), farDistance(f)
{
}

qv_Orthographic::qv_Orthographic(const qv_Orthographic& other)
    : qv_Projection(QV_PROJECTION_ORTHOGRAPHIC, QV_ORTHOGRAPHIC), left(other.left),
      right(other.right), bottom(other.bottom), top(other.top), nearDistance(other.nearDistance),
      farDistance(other.farDistance)
{
}

qv_Orthographic& qv_Orthographic::operator=(const qv_Orthographic& other)
{
    setObjectType(QV_ORTHOGRAPHIC);
    setAll(other.left, other.right, other.bottom, other.top, other.nearDistance, other.farDistance);
    return *this;
}

void qv_Orthographic::setAll(double l, double r, double b, double t, double n, double f)
{
    left = l;
    right = r;
    bottom = b;
    top = t;
    nearDistance = n;
    farDistance = f;
}
