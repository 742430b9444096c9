#ifndef QVTOOLKIT_SCENE_MATRIX_ADMIN_H
#define QVTOOLKIT_SCENE_MATRIX_ADMIN_H

#include "qvtoolkit/math/angle.h"
#include "qvtoolkit/math/matrix.h"
#include "qvtoolkit/math/vector.h"
#include "qvtoolkit/shape/base_object.h"

#include <cstdint>

// Placement of anything that stands in a scene: position, orientation (held both as the
// facing and up vectors and as the equivalent angle), scale, and the rigid matrix
// T(position)·E(angle) rebuilt after every change. Operations prefixed gl take world (parent)
// coordinates, those prefixed lo the object's own frame. A failing operation reports through
// the error channel, returns false and changes nothing.
//
// Axis arguments are plain integers (qv_Axis values 0, 1, 2); any other value selects no axis.
class qv_MatrixAdmin : public qv_BaseObject {
public:
    explicit qv_MatrixAdmin(std::int32_t objectType = QV_BASE_OBJECT);

    // Reads (all copies).
    qv_Vector getPosition() const { return position.toVector(); }
    qv_Vector getVec() const { return vec.toVector(); }
    qv_Vector getUpvec() const { return upvec.toVector(); }
    qv_Angle getAngle() const { return angle; }
    double getScale() const { return scale; }
    // xScale, yScale or zScale for axis 0, 1, 2; 0 for any other axis.
    double getScale(int axis) const;
    bool isScaled() const { return scaled; }
    qv_RigidMatrix getPlacementMatrix() const { return placement; }
    // placement·S(scale·xScale, scale·yScale, scale·zScale) when scaled, placement otherwise.
    qv_Matrix getMatrix() const;
    // General inverse of getMatrix().
    qv_Matrix getInverseMatrix() const;

    // Position.
    bool glSetPosition(const qv_Vector& p);
    bool glSetPosition(double x, double y, double z);
    bool glShift(const qv_Vector& d);
    bool glShift(double x, double y, double z);
    // Moves by d given in the object's own (unscaled) axes.
    bool loShift(const qv_Vector& d);
    bool loShift(double x, double y, double z);

    // Orientation.
    bool glSetAngle(const qv_Angle& a);
    bool glSetAngle(double h, double p, double b);
    // Turns by a relative to the current orientation.
    bool loSetAngle(const qv_Angle& a);
    bool loSetAngle(double h, double p, double b);
    // Faces the point p (heading and pitch change, bank is kept).
    bool glFocus(const qv_Vector& p);
    bool glFocus(double x, double y, double z);
    // Faces the direction p given in the object's own frame.
    bool loFocus(const qv_Vector& p);
    bool loFocus(double x, double y, double z);
    bool glVec(const qv_Vector& v);
    bool glVec(double x, double y, double z);
    bool glUpvec(const qv_Vector& u);
    bool glUpvec(double x, double y, double z);
    bool loUpvec(const qv_Vector& u);
    bool loUpvec(double x, double y, double z);

    // Scale: factors below 1e-8 in absolute value are refused.
    bool setScale(double s);
    bool setScale(double s, int axis);
    bool setScale(double x, double y, double z);
    bool prdScale(double s);
    bool prdScale(double s, int axis);
    bool prdScale(double x, double y, double z);

    // Rotations of the position about an axis through o, or about the line p1 -> p2
    // (right-handed about p2 - p1); the orientation is kept.
    bool glRotate(const qv_Vector& o, int axis, double theta);
    bool glRotate(double ox, double oy, double oz, int axis, double theta);
    bool glRotate(const qv_Vector& p1, const qv_Vector& p2, double theta);
    bool glRotate(double x1, double y1, double z1, double x2, double y2, double z2, double theta);
    // The same with o, p1, p2 in the object's scaled frame (getMatrix()).
    bool loRotate(const qv_Vector& o, int axis, double theta);
    bool loRotate(double ox, double oy, double oz, int axis, double theta);
    bool loRotate(const qv_Vector& p1, const qv_Vector& p2, double theta);
    bool loRotate(double x1, double y1, double z1, double x2, double y2, double z2, double theta);
    // Rotations that turn the orientation with the position.
    bool glRotateWithVec(const qv_Vector& o, int axis, double theta);
    bool glRotateWithVec(double ox, double oy, double oz, int axis, double theta);
    bool glRotateWithVec(const qv_Vector& p1, const qv_Vector& p2, double theta);
    bool glRotateWithVec(double x1, double y1, double z1, double x2, double y2, double z2,
                         double theta);
    // The same with o, p1, p2 in the object's unscaled frame (placement).
    bool loRotateWithVec(const qv_Vector& o, int axis, double theta);
    bool loRotateWithVec(double ox, double oy, double oz, int axis, double theta);
    bool loRotateWithVec(const qv_Vector& p1, const qv_Vector& p2, double theta);
    bool loRotateWithVec(double x1, double y1, double z1, double x2, double y2, double z2,
                         double theta);

    // Rebuilds placement; with recomputeAngle the angle is first derived from vec and upvec.
    void updateMatrix(bool recomputeAngle);
    // vec = E(angle)·(0, 0, -1), upvec = E(angle)·(0, 1, 0).
    void updateVectorsFromAngle();

    // Writes heading and pitch of the direction v into a (bank untouched). A zero v reports
    // "Zero Vector Error." and leaves a unchanged; the result tells which happened.
    static bool VectorToHeadPitch(qv_Angle& a, const qv_Vector& v);

protected:
    // The angle that faces along v with its up direction derived from u (the computation of
    // the refresh with angle); h and p stay as in start when v is zero.
    static qv_Angle anglesFromVectors(const qv_Vector& v, const qv_Vector& u, const qv_Angle& start);
    // m applied to a point (w = 1) and to a direction (w = 0).
    static qv_Vector applyPoint(const qv_RigidMatrix& m, const qv_Vector& p);
    static qv_Vector applyDirection(const qv_RigidMatrix& m, const qv_Vector& d);

private:
    // placement = T(position)·E(angle).
    void refresh();
    // The same when only the position changed since the last refresh.
    void refreshPosition();
    // vec and upvec from the rotation E(angle) (the rotation part of the matrix).
    void setVectors(const qv_RigidMatrix& rotation);
    void refreshWithAngle();
    void recomputeScaled();
    // Rotation by theta about the line through p1 towards p2.
    static qv_Matrix lineRotation(const qv_Vector& p1, const qv_Vector& p2, double theta);
    // T(o)·R(theta, axis)·T(-o).
    static qv_Matrix axisRotation(const qv_Vector& o, int axis, double theta);
    // Applies n to the position and, as directions, to vec and upvec; then refresh with angle.
    void transformWithVec(const qv_Matrix& n);

    bool rotateAboutLine(const qv_Vector& p1, const qv_Vector& p2, double theta, int code,
                         const char* function, bool local);
    bool rotateWithVecAboutLine(const qv_Vector& p1, const qv_Vector& p2, double theta,
                                int code, const char* function, bool local);

    qv_RigidMatrix placement;
    qv_HVector position;
    qv_HVector vec;
    qv_HVector upvec;
    qv_Angle angle;
    double scale;
    double xScale;
    double yScale;
    double zScale;
    bool scaled;
};

#endif
