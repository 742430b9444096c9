/*
 * Builds polygon surfaces from rings of points. addTube() turns path sections into oriented rings,
 * adds rounded caps and texture coordinates, and passes the result as a RingGrid to addRingGrid(),
 * which creates the vertices and joins them into faces. Mesh::addFace() settles the winding of
 * each face from a point inside the shape, so the builders may list corners in either direction
 * but must supply a sensible inside point. Neighbouring faces share vertices, while texture
 * coordinates belong to face corners. resampleSections() can smooth a coarse list of sections
 * before it goes to addTube().
 */
#include "tools/character/mesh.h"

#include <algorithm>
#include <cmath>

namespace character {

int Mesh::addVertex(const Vec3& p)
{
    positions.push_back(p);
    return static_cast<int>(positions.size()) - 1;
}

// The vertices must already be in the mesh, and count must be 3 or 4, the room a Face has. A face
// without area gives a dot product of 0 and counts as outward.
void Mesh::addFace(int count, const int* vertices, const UV* uvs, const Vec3& inside, bool facesInside)
{
    Face f;
    f.count = count;
    Vec3 normal, centroid;
    for (int k = 0; k < count; ++k) {
        const Vec3& a = positions[vertices[k]];
        const Vec3& b = positions[vertices[(k + 1) % count]];
        // Summed around the closed polygon, these products give the normal with twice the area as
        // its length, wherever the origin lies. The unit square (0,0,0), (1,0,0), (1,1,0), (0,1,0)
        // gives (0,0,2); with inside at (0.5,0.5,-1) the dot product is 2, so its order is kept.
        normal += cross(a, b);
        centroid += a / count;
    }
    bool outward = dot(normal, centroid - inside) >= 0.0;
    bool reverse = facesInside ? outward : !outward;
    for (int k = 0; k < count; ++k) {
        // Vertex and texture coordinate move together, so reversing the winding does not mirror
        // the picture.
        int src = reverse ? count - 1 - k : k;
        f.vertex[k] = vertices[src];
        f.uv[k] = uvs[src];
    }
    faces.push_back(f);
}

void Mesh::append(const Mesh& other)
{
    // Taken before the insert, because the appended vertices start here: with 10 vertices present,
    // index 3 of the other mesh becomes 13.
    int base = static_cast<int>(positions.size());
    positions.insert(positions.end(), other.positions.begin(), other.positions.end());
    for (Face f : other.faces) {
        for (int k = 0; k < f.count; ++k) f.vertex[k] += base;
        faces.push_back(f);
    }
}

int Mesh::triangleCount() const
{
    int n = 0;
    // A polygon with n corners splits into n - 2 triangles, so a quad counts as two.
    for (const Face& f : faces) n += f.count - 2;
    return n;
}

void addRingGrid(Mesh& mesh, const RingGrid& grid)
{
    const int rings = static_cast<int>(grid.rings.size());
    if (rings == 0) return;
    // The first ring sets the column count for all; the others need as many points, and centers
    // and v need one entry per ring.
    const int columns = static_cast<int>(grid.rings[0].size());
    std::vector<std::vector<int>> ids(rings);
    for (int i = 0; i < rings; ++i)
        for (const Vec3& p : grid.rings[i]) ids[i].push_back(mesh.addVertex(p));
    auto u = [&](int j) { return grid.u0 + (grid.u1 - grid.u0) * j / columns; };

    for (int i = 0; i + 1 < rings; ++i) {
        Vec3 inside = (grid.centers[i] + grid.centers[i + 1]) * 0.5;
        for (int j = 0; j < columns; ++j) {
            // The vertex index wraps to 0 but u(j + 1) does not. With 16 columns and u from 0 to
            // 1, the last column runs from 15/16 to 1 instead of back across the whole picture.
            int jn = (j + 1) % columns;
            int v[4] = {ids[i][j], ids[i][jn], ids[i + 1][jn], ids[i + 1][j]};
            UV t[4] = {{u(j), grid.v[i]}, {u(j + 1), grid.v[i]}, {u(j + 1), grid.v[i + 1]},
                       {u(j), grid.v[i + 1]}};
            mesh.addFace(4, v, t, inside, grid.facesInside);
        }
    }
    auto addPole = [&](int ring, const Vec3& pole, double poleV, const Vec3& inside) {
        // All triangles of the cap share this vertex, but each gives it the u at the middle of its
        // own column, so the picture is not skewed towards one side.
        int p = mesh.addVertex(pole);
        for (int j = 0; j < columns; ++j) {
            int jn = (j + 1) % columns;
            int v[3] = {p, ids[ring][j], ids[ring][jn]};
            UV t[3] = {{(u(j) + u(j + 1)) * 0.5, poleV}, {u(j), grid.v[ring]}, {u(j + 1), grid.v[ring]}};
            mesh.addFace(3, v, t, inside, grid.facesInside);
        }
    };
    if (grid.startPole) addPole(0, grid.startPoint, grid.startV, grid.centers[0]);
    if (grid.endPole) addPole(rings - 1, grid.endPoint, grid.endV, grid.centers[rings - 1]);
}

namespace {

// Signed power keeps the superellipse in the right quadrant.
double signedPow(double value, double exponent)
{
    // std::pow returns NaN for a negative base with a fractional exponent, so the sign is taken
    // off and put back.
    return value < 0 ? -std::pow(-value, exponent) : std::pow(value, exponent);
}

std::vector<Vec3> ringPoints(const Vec3& c, const Vec3& side, const Vec3& back, double rs, double rb,
                             double squareness, int columns)
{
    std::vector<Vec3> points;
    // Squareness 2 gives exponent 1, a plain ellipse. Squareness 4 gives 0.5, which moves the
    // point at 45 degrees from 0.707 to 0.841 of each radius. It must be above zero.
    double e = 2.0 / squareness;
    for (int j = 0; j < columns; ++j) {
        double a = 2.0 * kPi * j / columns;
        points.push_back(c + side * (rs * signedPow(std::sin(a), e)) + back * (rb * signedPow(std::cos(a), e)));
    }
    return points;
}

}  // namespace

void addTube(Mesh& mesh, const std::vector<TubeSection>& sections, const TubeOptions& o)
{
    const int n = static_cast<int>(sections.size());
    if (n < 2) return;
    // Frames: the tangent along the path, "back" the hint made perpendicular to it.
    std::vector<Vec3> tangent(n), side(n), back(n);
    for (int i = 0; i < n; ++i) {
        // Inner sections take the direction between their two neighbours, the end sections that to
        // their only one. Coinciding points give a zero tangent and collapse the ring.
        Vec3 a = sections[std::max(i - 1, 0)].center, b = sections[std::min(i + 1, n - 1)].center;
        tangent[i] = normalized(b - a);
        // The hint must not run parallel to the path, or nothing is left of it here and the ring
        // loses its width. For a path going down with the hint at +z, side comes out as +x.
        back[i] = normalized(o.backHint - tangent[i] * dot(o.backHint, tangent[i]));
        side[i] = cross(back[i], tangent[i]);
    }

    struct RingSpec {
        Vec3 c, side, back;
        double rs, rb, sq;
    };
    std::vector<RingSpec> specs;
    auto capRings = [&](int i, double capShare, double direction, bool before) {
        std::vector<RingSpec> cap;
        const TubeSection& s = sections[i];
        double r = std::max(s.side, s.back);
        for (int k = o.capRings; k >= 1; --k) {
            // Steps along a quarter circle, leaving out 0 degrees, the section itself, and 90
            // degrees, the pole. Four cap rings lie at 72, 54, 36 and 18 degrees; the one at 72
            // has 0.309 of the section's radii.
            double a = 0.5 * kPi * k / (o.capRings + 1);
            RingSpec spec{s.center + tangent[i] * (direction * r * capShare * std::sin(a)), side[i], back[i],
                          s.side * std::cos(a), s.back * std::cos(a), s.squareness};
            cap.push_back(spec);
        }
        // The loop runs from the pole inwards, which suits the start. The end cap is turned round
        // because addRingGrid() joins rings in list order.
        if (!before) std::reverse(cap.begin(), cap.end());
        return cap;
    };
    std::vector<RingSpec> start = capRings(0, o.startCap, -1.0, true);
    specs.insert(specs.end(), start.begin(), start.end());
    for (int i = 0; i < n; ++i)
        specs.push_back({sections[i].center, side[i], back[i], sections[i].side, sections[i].back,
                         sections[i].squareness});
    std::vector<RingSpec> end = capRings(n - 1, o.endCap, 1.0, false);
    specs.insert(specs.end(), end.begin(), end.end());

    double r0 = std::max(sections[0].side, sections[0].back);
    double rn = std::max(sections[n - 1].side, sections[n - 1].back);
    Vec3 startPole = sections[0].center - tangent[0] * (r0 * o.startCap);
    Vec3 endPole = sections[n - 1].center + tangent[n - 1] * (rn * o.endCap);

    RingGrid grid;
    grid.u0 = o.u0;
    grid.u1 = o.u1;
    grid.startPole = grid.endPole = true;
    grid.startPoint = startPole;
    grid.endPoint = endPole;
    for (const RingSpec& s : specs) {
        grid.rings.push_back(ringPoints(s.c, s.side, s.back, s.rs, s.rb, s.sq, o.columns));
        grid.centers.push_back(s.c);
    }
    if (o.flatBottom) {
        // Only the points are lifted; centers and radii stay, so v is still measured on the rings
        // before flattening.
        for (auto& ring : grid.rings)
            for (Vec3& p : ring) p.y = std::max(p.y, 0.0);
        startPole.y = std::max(startPole.y, 0.0);
        endPole.y = std::max(endPole.y, 0.0);
        grid.startPoint = startPole;
        grid.endPoint = endPole;
    }
    // v by the length along the surface, measured on the ring's mean radius.
    std::vector<double> dist{0.0};
    Vec3 prev = startPole;
    double prevR = 0.0;
    for (const RingSpec& s : specs) {
        double r = 0.5 * (s.rs + s.rb);
        // Slant length between two rings: centers 3 apart with mean radii differing by 4 give 5.
        // The poles count as rings of radius 0.
        double d = std::hypot(length(s.c - prev), r - prevR);
        dist.push_back(dist.back() + d);
        prev = s.c;
        prevR = r;
    }
    dist.push_back(dist.back() + std::hypot(length(endPole - prev), prevR));
    double total = dist.back() > 0 ? dist.back() : 1.0;
    auto vAt = [&](double d) { return o.v0 + (o.v1 - o.v0) * d / total; };
    grid.startV = vAt(dist.front());
    // dist has the start pole at index 0, hence the shift by one for ring i.
    for (std::size_t i = 0; i < specs.size(); ++i) grid.v.push_back(vAt(dist[i + 1]));
    grid.endV = vAt(dist.back());
    addRingGrid(mesh, grid);
}

std::vector<TubeSection> resampleSections(const std::vector<TubeSection>& controls, int count)
{
    std::vector<TubeSection> out;
    const int n = static_cast<int>(controls.size());
    if (n < 2 || count < 2) return controls;
    // Catmull-Rom through the controls, evenly in the control index.
    auto at = [&](int i) { return controls[std::clamp(i, 0, n - 1)]; };
    for (int k = 0; k < count; ++k) {
        double t = static_cast<double>(k) * (n - 1) / (count - 1);
        // The cap at n - 2 lets the last sample end its segment with f = 1. For 4 controls and
        // count 7, t goes up in halves to 3, where i = 2 and f = 1 give exactly the last control.
        int i = std::min(static_cast<int>(t), n - 2);
        double f = t - i;
        // Beyond the ends, at() repeats the end control, so the first and last segments need no
        // special case.
        TubeSection p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        auto cr = [f](double a, double b, double c, double d) {
            return 0.5 * ((2 * b) + (-a + c) * f + (2 * a - 5 * b + 4 * c - d) * f * f +
                          (-a + 3 * b - 3 * c + d) * f * f * f);
        };
        TubeSection s;
        s.center = Vec3(cr(p0.center.x, p1.center.x, p2.center.x, p3.center.x),
                        cr(p0.center.y, p1.center.y, p2.center.y, p3.center.y),
                        cr(p0.center.z, p1.center.z, p2.center.z, p3.center.z));
        // The curve can overshoot: radii 5, 0.1, 0.1, 0.1 give about -0.21 halfway through the
        // middle segment, which would turn the ring inside out. Squareness is blended linearly and
        // stays between its two controls.
        s.side = std::max(0.05, cr(p0.side, p1.side, p2.side, p3.side));
        s.back = std::max(0.05, cr(p0.back, p1.back, p2.back, p3.back));
        s.squareness = p1.squareness + (p2.squareness - p1.squareness) * f;
        out.push_back(s);
    }
    return out;
}

}  // namespace character
