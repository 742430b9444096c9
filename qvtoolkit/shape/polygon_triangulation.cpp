#include "qvtoolkit/shape/detail/polygon_triangulation.h"

#include <cmath>
#include <cstddef>
#include <utility>

namespace {

struct Point2 {
    double x, y;
};

// Twice the signed area of the triangle (a, b, c): positive when it turns left.
double turn(const Point2& a, const Point2& b, const Point2& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Whether p lies inside the left-turning triangle (a, b, c) or on its border.
bool inTriangle(const Point2& p, const Point2& a, const Point2& b, const Point2& c)
{
    return turn(a, b, p) >= 0 && turn(b, c, p) >= 0 && turn(c, a, p) >= 0;
}

// Ear clipping over a doubly linked ring of the corners. Only reflex corners can keep a
// convex corner from being an ear, so the reflex corners are kept in a list of their own;
// clipping an ear changes the convexity of its two neighbours only, so an ear flag is
// computed once per corner and again for the two neighbours of each clipped ear.
class EarClipper {
public:
    EarClipper(std::vector<Point2> points, std::vector<int>& out)
        : points(std::move(points)), out(out)
    {
        const int n = static_cast<int>(this->points.size());
        prev.resize(n);
        next.resize(n);
        convex.assign(n, 1);
        ear.resize(n);
        reflexPrev.assign(n, -1);
        reflexNext.assign(n, -1);
        for (int i = 0; i < n; ++i) {
            prev[i] = (i + n - 1) % n;
            next[i] = (i + 1) % n;
        }
        remaining = n;
        for (int i = 0; i < n; ++i) setConvex(i, isConvex(i));
        for (int i = 0; i < n; ++i) ear[i] = isEar(i);
    }

    void run()
    {
        // Starting at the second corner makes a convex polygon the fan around the first.
        int corner = 1;
        int steps = 0;
        while (remaining > 3) {
            if (ear[corner]) {
                corner = clip(corner);
                steps = 0;
                continue;
            }
            corner = next[corner];
            if (++steps < remaining) continue;
            // Round the whole ring without an ear: the outline crosses itself (or lost its
            // ears to rounding). Clip a convex corner all the same.
            int convexCorner = corner;
            while (!convex[convexCorner]) {
                convexCorner = next[convexCorner];
                if (convexCorner == corner) break;
            }
            if (!convex[convexCorner]) break;  // nothing turns left any more: fan the rest
            corner = clip(convexCorner);
            steps = 0;
        }
        fan(prev[corner]);
    }

private:
    bool isConvex(int i) const { return turn(points[prev[i]], points[i], points[next[i]]) > 0; }

    // Keeps the reflex list in step with the convexity flag.
    void setConvex(int i, bool value)
    {
        if (static_cast<bool>(convex[i]) == value) return;
        convex[i] = value;
        if (!value) {
            reflexPrev[i] = -1;
            reflexNext[i] = reflexHead;
            if (reflexHead >= 0) reflexPrev[reflexHead] = i;
            reflexHead = i;
        } else {
            if (reflexPrev[i] >= 0) reflexNext[reflexPrev[i]] = reflexNext[i];
            else reflexHead = reflexNext[i];
            if (reflexNext[i] >= 0) reflexPrev[reflexNext[i]] = reflexPrev[i];
        }
    }

    bool isEar(int i) const
    {
        if (!convex[i]) return false;
        const int a = prev[i], c = next[i];
        for (int j = reflexHead; j >= 0; j = reflexNext[j]) {
            if (j != a && j != c && inTriangle(points[j], points[a], points[i], points[c])) return false;
        }
        return true;
    }

    void emit(int a, int b, int c)
    {
        out.push_back(a);
        out.push_back(b);
        out.push_back(c);
    }

    // Cuts off corner i; gives the corner after it.
    int clip(int i)
    {
        const int a = prev[i], c = next[i];
        emit(a, i, c);
        next[a] = c;
        prev[c] = a;
        --remaining;
        setConvex(a, isConvex(a));
        setConvex(c, isConvex(c));
        ear[a] = isEar(a);
        ear[c] = isEar(c);
        return c;
    }

    void fan(int first)
    {
        for (int k = next[first]; next[k] != first; k = next[k]) emit(first, k, next[k]);
    }

    std::vector<Point2> points;
    std::vector<int>& out;
    std::vector<int> prev, next;
    std::vector<char> convex, ear;
    std::vector<int> reflexPrev, reflexNext;  // the reflex corners, from reflexHead
    int reflexHead = -1;
    int remaining = 0;
};

}  // namespace

void qv_triangulatePolygon(const std::vector<qv_Vector>& corners, std::vector<int>& triangles)
{
    const std::size_t n = corners.size();
    if (n < 3) return;

    // Newell's normal, taken relative to the first corner for precision: each component is
    // twice the signed area of the outline projected onto the plane across that axis.
    const qv_Vector origin = corners[0];
    double normal[3] = {0, 0, 0};
    for (std::size_t i = 0; i < n; ++i) {
        const qv_Vector a = corners[i] - origin;
        const qv_Vector b = corners[(i + 1) % n] - origin;
        normal[0] += (a.y - b.y) * (a.z + b.z);
        normal[1] += (a.z - b.z) * (a.x + b.x);
        normal[2] += (a.x - b.x) * (a.y + b.y);
    }
    int axis = 0;
    for (int k = 1; k < 3; ++k) {
        if (std::fabs(normal[k]) > std::fabs(normal[axis])) axis = k;
    }
    if (!(std::fabs(normal[axis]) > 0) || !std::isfinite(normal[axis])) {
        for (std::size_t k = 1; k + 1 < n; ++k) {
            triangles.push_back(0);
            triangles.push_back(static_cast<int>(k));
            triangles.push_back(static_cast<int>(k + 1));
        }
        return;
    }

    // Project across the chosen axis, keeping the two others in the order that makes the
    // outline turn left (counter-clockwise) in the plane.
    std::vector<Point2> points(n);
    for (std::size_t i = 0; i < n; ++i) {
        const qv_Vector p = corners[i] - origin;
        double u = 0, v = 0;
        switch (axis) {
        case 0: u = p.y; v = p.z; break;
        case 1: u = p.z; v = p.x; break;
        default: u = p.x; v = p.y; break;
        }
        points[i] = normal[axis] > 0 ? Point2{u, v} : Point2{v, u};
    }
    EarClipper(std::move(points), triangles).run();
}
