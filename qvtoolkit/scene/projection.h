#ifndef QVTOOLKIT_SCENE_PROJECTION_H
#define QVTOOLKIT_SCENE_PROJECTION_H

#include "qvtoolkit/shape/base_object.h"

#include <cstdint>

// Projection modes; each tells which class a projection object is.
enum qv_ProjectionMode : std::int32_t {
    QV_PROJECTION_NONE = 0,
    QV_PROJECTION_PERSPECTIVE = 1,
    QV_PROJECTION_ORTHOGRAPHIC = 2
};

// Base of the projections. The mode says which kind an object is, so a reader may cast by
// it: only qv_Perspective can have mode 1 and only qv_Orthographic mode 2 (the mode-setting
// constructor is theirs alone, and a slicing copy through the base is not allowed).
class qv_Projection : public qv_BaseObject {
public:
    qv_Projection() : qv_BaseObject(QV_PROJECTION), mode(QV_PROJECTION_NONE) {}
    std::int32_t getProjectionMode() const { return mode; }

protected:
    qv_Projection(const qv_Projection&) = default;
    qv_Projection& operator=(const qv_Projection&) = default;

private:
    friend class qv_Perspective;
    friend class qv_Orthographic;
    qv_Projection(std::int32_t kind, std::int32_t type) : qv_BaseObject(type), mode(kind) {}

    std::int32_t mode;
};

// Perspective projection: full vertical field of view in radians and the two clipping
// distances. Setters reject values out of range (reported) and keep the old value.
class qv_Perspective : public qv_Projection {
public:
    // Values the setters reject leave the defaults in place.
    explicit qv_Perspective(double fovy = 0.6981317007977318, double near = 1.0, double far = 6000.0);
    qv_Perspective(const qv_Perspective& other);
    qv_Perspective& operator=(const qv_Perspective& other);

    bool setFovy(double f);  // 0 < f <= pi
    bool setNear(double n);  // n > 0
    bool setFar(double f);   // f > 0; not compared with near
    void setAll(double fovy, double near, double far);

    double getFovy() const { return fovy; }
    double getNear() const { return nearDistance; }
    double getFar() const { return farDistance; }

private:
    double fovy = 0.6981317007977318;  // 40 degrees
    double nearDistance = 1.0;
    double farDistance = 6000.0;
};

// Orthographic projection box, handed to OpenGL as left, right, bottom, top, near, far.
// Any values are stored.
class qv_Orthographic : public qv_Projection {
public:
    explicit qv_Orthographic(double left = -500.0, double right = 500.0, double bottom = -500.0,
                             double top = 500.0, double near = 0.0, double far = 10000.0);
    qv_Orthographic(const qv_Orthographic& other);
    qv_Orthographic& operator=(const qv_Orthographic& other);

    void setLeft(double v) { left = v; }
    void setRight(double v) { right = v; }
    void setBottom(double v) { bottom = v; }
    void setTop(double v) { top = v; }
    void setNear(double v) { nearDistance = v; }
    void setFar(double v) { farDistance = v; }
    void setAll(double left, double right, double bottom, double top, double near, double far);

    double getLeft() const { return left; }
    double getRight() const { return right; }
    double getBottom() const { return bottom; }
    double getTop() const { return top; }
    double getNear() const { return nearDistance; }
    double getFar() const { return farDistance; }

private:
    double left;
    double right;
    double bottom;
    double top;
    double nearDistance;
    double farDistance;
};

#endif
