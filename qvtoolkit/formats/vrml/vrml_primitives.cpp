/*
 * Builds closed or partly open solids around the origin as points plus triangles that index them
 * from 0, wound counter-clockwise seen from outside. A shape first appends its points, keeping the
 * index of the first one, and then joins them by bands between two rings or fans around a centre.
 * The indices hold only as long as points are appended and none removed or reordered.
 */
#include "qvtoolkit/formats/vrml/detail/vrml_primitives.h"

#include <cmath>

namespace {

constexpr double PI = 3.141592653589793;

// The remainder closes the ring: after the last segment the next point is the ring's first again,
// so no duplicate seam point is needed.
int nextInRing(int ring, int k) { return ring + (k + 1) % qv_VrmlPrimitive::SEGMENTS; }

}  // namespace

int qv_VrmlPrimitive::add(const qv_Vector& p)
{
    points.push_back(p);
    return static_cast<int>(points.size()) - 1;
}

// Starts on the positive z axis and turns towards positive x, which is counter-clockwise seen from
// above. The windings in band and fan depend on this direction.
int qv_VrmlPrimitive::ring(double radius, double y)
{
    const int first = static_cast<int>(points.size());
    for (int k = 0; k < SEGMENTS; ++k) {
        const double angle = 2.0 * PI * k / SEGMENTS;
        add(qv_Vector(radius * std::sin(angle), y, radius * std::cos(angle)));
    }
    return first;
}

// Splits each quad between the rings into two triangles that face away from the axis. Swapping
// upper and lower would turn them inwards.
void qv_VrmlPrimitive::band(int upper, int lower)
{
    for (int k = 0; k < SEGMENTS; ++k) {
        triangles.push_back({upper + k, lower + k, nextInRing(lower, k)});
        triangles.push_back({upper + k, nextInRing(lower, k), nextInRing(upper, k)});
    }
}

// Ring order faces the triangles towards positive y; a fan that closes a shape from below needs
// the opposite order to face outwards.
void qv_VrmlPrimitive::fan(int centre, int ringStart, bool up)
{
    for (int k = 0; k < SEGMENTS; ++k) {
        if (up)
            triangles.push_back({centre, ringStart + k, nextInRing(ringStart, k)});
        else
            triangles.push_back({centre, nextInRing(ringStart, k), ringStart + k});
    }
}

qv_VrmlPrimitive qv_VrmlPrimitive::box(double sizeX, double sizeY, double sizeZ)
{
    // Corner c has x, y, z from its bits 0, 1, 2 (set: the positive side).
    static constexpr int FACES[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3},
                                        {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}};
    qv_VrmlPrimitive box;
    // Faces share no points, so the box has 24 points and 12 triangles. With all sizes 2, corner 5
    // (bits 0 and 2) lies at (1, -1, 1).
    for (const auto& face : FACES) {
        const int first = static_cast<int>(box.points.size());
        for (int c : face) {
            box.add(qv_Vector((c & 1 ? 0.5 : -0.5) * sizeX, (c & 2 ? 0.5 : -0.5) * sizeY,
                              (c & 4 ? 0.5 : -0.5) * sizeZ));
        }
        box.triangles.push_back({first, first + 1, first + 2});
        box.triangles.push_back({first, first + 2, first + 3});
    }
    return box;
}

qv_VrmlPrimitive qv_VrmlPrimitive::sphere(double radius)
{
    qv_VrmlPrimitive sphere;
    const int top = sphere.add(qv_Vector(0.0, radius, 0.0));
    int above = -1;
    // Rings lie only between the poles, which are single points. The first ring has none above it
    // (-1) and is joined to the top pole instead.
    for (int stack = 1; stack < SPHERE_STACKS; ++stack) {
        const double polar = PI * stack / SPHERE_STACKS;
        const int here = sphere.ring(radius * std::sin(polar), radius * std::cos(polar));
        if (above < 0)
            sphere.fan(top, here, true);
        else
            sphere.band(above, here);
        above = here;
    }
    const int bottom = sphere.add(qv_Vector(0.0, -radius, 0.0));
    sphere.fan(bottom, above, false);
    return sphere;
}

qv_VrmlPrimitive qv_VrmlPrimitive::cylinder(double radius, double height, bool side, bool top, bool bottom)
{
    qv_VrmlPrimitive cylinder;
    const double half = height / 2.0;
    // The side and the caps get rings of their own even where they coincide, so any part can be
    // left out without shifting another's indices.
    if (side) {
        const int upper = cylinder.ring(radius, half);
        cylinder.band(upper, cylinder.ring(radius, -half));
    }
    if (top) {
        const int centre = cylinder.add(qv_Vector(0.0, half, 0.0));
        cylinder.fan(centre, cylinder.ring(radius, half), true);
    }
    if (bottom) {
        const int centre = cylinder.add(qv_Vector(0.0, -half, 0.0));
        cylinder.fan(centre, cylinder.ring(radius, -half), false);
    }
    return cylinder;
}

qv_VrmlPrimitive qv_VrmlPrimitive::cone(double bottomRadius, double height, bool side, bool bottom)
{
    qv_VrmlPrimitive cone;
    const double half = height / 2.0;
    if (side) {
        const int apex = cone.add(qv_Vector(0.0, half, 0.0));
        // The upward order also suits the slanted side: seen from outside, apex, point and next
        // point run counter-clockwise.
        cone.fan(apex, cone.ring(bottomRadius, -half), true);
    }
    if (bottom) {
        const int centre = cone.add(qv_Vector(0.0, -half, 0.0));
        cone.fan(centre, cone.ring(bottomRadius, -half), false);
    }
    return cone;
}
