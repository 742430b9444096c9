#ifndef QVTOOLKIT_RENDER_PLANE_H
#define QVTOOLKIT_RENDER_PLANE_H

#include "qvtoolkit/math/vector.h"
#include "qvtoolkit/shape/base_object.h"

// Infinite plane: a base point, two unit in-plane directions u and v, and a normal
// (u x v). Used to turn a window pixel into a point on a plane, and for distance and
// orientation tests. Every tolerance test uses 1e-8.
class qv_Plane : public qv_BaseObject {
public:
    qv_Plane();  // the x-y plane through the origin, normal +z

    // False, plane unchanged, for a zero normal. A normal within 1e-8 of +z or -z gives
    // u = (1, 0, 0) and v = (0, +-1, 0); otherwise u and v are derived from the normal.
    bool setPosNormal(const qv_Vector& pos, const qv_Vector& normal);
    // Through three points: u along p2 - p1, v along p3 - p1, normal u x v (its length is
    // the sine of the angle between the edges). False, unchanged, for collinear points.
    bool set3Pos(const qv_Vector& p1, const qv_Vector& p2, const qv_Vector& p3);
    // Base and two in-plane directions; v is made perpendicular to u. False, unchanged,
    // for parallel directions.
    bool setPosUV(const qv_Vector& pos, const qv_Vector& a, const qv_Vector& b);

    qv_Vector getBasePos() const { return base; }
    qv_Vector getU() const { return u; }
    qv_Vector getV() const { return v; }
    qv_Vector getNormal() const { return normal; }

    // |base . normal|
    double getOriginDistance() const;
    // |(p - base) . normal|
    double getDistance(const qv_Vector& p) const;
    // base + s u + t v
    qv_Vector getPos(double s, double t) const;

    bool isParallelVector(const qv_Vector& d) const;
    bool isPerpendicularVector(const qv_Vector& d) const;
    bool isParallelPlane(const qv_Plane& other) const;
    bool isPerpendicularPlane(const qv_Plane& other) const;

    // Crossing of the line p1 + t (p2 - p1) with the plane; false when the line is parallel.
    bool intersectParam(const qv_Vector& p1, const qv_Vector& p2, double& t) const;
    // The crossing point; a null out only tells whether there is one.
    bool intersectPoint(const qv_Vector& p1, const qv_Vector& p2, qv_Vector* out) const;
    // In-plane coordinates (s, t) of the crossing: base + s u + t v. The full form also gives
    // the crossing point and the line parameter k (p1 at 0, p2 at 1); either may be null.
    bool intersectUV(const qv_Vector& p1, const qv_Vector& p2, double& s, double& t) const;
    bool intersectUV(const qv_Vector& p1, const qv_Vector& p2, double& s, double& t,
                     qv_Vector* point, double* k) const;

private:
    // base . normal, signed, computed when the cache is stale.
    double signedOriginDistance() const;

    qv_Vector base;
    qv_Vector u;
    qv_Vector v;
    qv_Vector normal;
    mutable double originDistance = 0.0;
    mutable bool cacheValid = false;
};

#endif
