#ifndef QV_TOOLS_CHARACTER_MESH_H
#define QV_TOOLS_CHARACTER_MESH_H

// Polygon meshes of the character's parts and the builders that make them: rings of points
// joined into closed tubes with rounded ends, and open shells.

#include "tools/character/character_math.h"

#include <vector>

namespace character {

struct UV {
    double u = 0, v = 0;  // picture coordinates, v = 0 at the top of the picture
};

// A triangle or quadrilateral, counter-clockwise seen from outside.
struct Face {
    int count = 3;
    int vertex[4] = {0, 0, 0, 0};
    UV uv[4];
};

struct Mesh {
    std::vector<Vec3> positions;
    std::vector<Face> faces;

    int addVertex(const Vec3& p);
    // Adds the polygon turned so that its normal points away from `inside` (or towards it
    // when `facesInside` is true).
    void addFace(int count, const int* vertices, const UV* uvs, const Vec3& inside,
                 bool facesInside = false);
    void append(const Mesh& other);
    int triangleCount() const;
};

// Rings of equal point count joined in order; the grid closes around each ring (the last
// column meets the first at u = u1). Optional poles close the first and last ring.
struct RingGrid {
    std::vector<std::vector<Vec3>> rings;
    std::vector<Vec3> centers;  // a point inside each ring, used to turn faces outwards
    std::vector<double> v;      // picture v of each ring
    double u0 = 0.0, u1 = 1.0;
    bool startPole = false, endPole = false;
    Vec3 startPoint, endPoint;
    double startV = 0.0, endV = 1.0;
    bool facesInside = false;
};

void addRingGrid(Mesh& mesh, const RingGrid& grid);

// One cross-section of a tube: radii across (side) and front-to-back, at a point of its path.
struct TubeSection {
    Vec3 center;
    double side = 1.0;
    double back = 1.0;
    double squareness = 2.0;  // superellipse exponent: 2 round, larger boxier
};

struct TubeOptions {
    int columns = 16;
    int capRings = 4;          // rings that round each end
    double startCap = 1.0;     // length of the rounded start as a share of its radius
    double endCap = 1.0;
    Vec3 backHint{0, 0, 1};    // u = 0 lies on this side of the path
    double u0 = 0.0, u1 = 1.0, v0 = 0.0, v1 = 1.0;
    bool flatBottom = false;   // keep every point at y >= 0 (shoe soles)
};

// A closed tube through the sections (at least two), rounded at both ends. u runs around
// the path from its back (u = 0) over its side (u = 0.25) to its front (u = 0.5); v runs
// along the path by surface length.
void addTube(Mesh& mesh, const std::vector<TubeSection>& sections, const TubeOptions& options);

// Sections at `count` even steps along a polyline of control sections, with smooth radii.
std::vector<TubeSection> resampleSections(const std::vector<TubeSection>& controls, int count);

}  // namespace character

#endif
