#ifndef QVTOOLKIT_FORMATS_VRML_VRML_PRIMITIVES_H
#define QVTOOLKIT_FORMATS_VRML_VRML_PRIMITIVES_H

#include <array>
#include <vector>

#include "qvtoolkit/math/vector.h"

// The VRML 2.0 primitives as triangles, in their own frame (centred on the origin, the axis
// of the round ones along y), each triangle counter-clockwise seen from outside. Round
// outlines have SEGMENTS corners, the sphere SPHERE_STACKS bands from pole to pole. Every
// flat part has its own corners, so that an unmerged mesh keeps its edges sharp.
struct qv_VrmlPrimitive {
    static constexpr int SEGMENTS = 24;
    static constexpr int SPHERE_STACKS = 12;

    std::vector<qv_Vector> points;
    std::vector<std::array<int, 3>> triangles;  // 0-based numbers of the points

    // 12 triangles on 24 corners.
    static qv_VrmlPrimitive box(double sizeX, double sizeY, double sizeZ);
    // 2 * SEGMENTS * (SPHERE_STACKS - 1) triangles on 2 + SEGMENTS * (SPHERE_STACKS - 1) corners.
    static qv_VrmlPrimitive sphere(double radius);
    // 2 * SEGMENTS side triangles and SEGMENTS per cap, for the parts asked for.
    static qv_VrmlPrimitive cylinder(double radius, double height, bool side, bool top, bool bottom);
    // SEGMENTS side triangles around one apex and SEGMENTS for the base.
    static qv_VrmlPrimitive cone(double bottomRadius, double height, bool side, bool bottom);

private:
    int add(const qv_Vector& p);
    // A ring of SEGMENTS points at height y; the number of its first point.
    int ring(double radius, double y);
    // The band between two rings, the upper one given first, facing outwards.
    void band(int upper, int lower);
    // A fan from a centre to a ring: facing up (+y) or down.
    void fan(int centre, int ring, bool up);
};

#endif
