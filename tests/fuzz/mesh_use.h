#ifndef QV_FUZZ_MESH_USE_H
#define QV_FUZZ_MESH_USE_H

// What the mesh fuzz targets do with a read mesh: every face corner names a vertex, the
// normals are computed, read and updated after a move, the materials are read.
#include "qvtoolkit/formats/load_report.h"
#include "qvtoolkit/shape/detail/two_threads.h"
#include "qvtoolkit/shape/index_face_set.h"

#include <cstring>
#include <limits>
#include <vector>

namespace qv_fuzz {

inline void check(bool condition)
{
    if (!condition) __builtin_trap();
}

inline volatile double meshSink = 0;  // keeps the computed values alive

inline void useMesh(qv_IndexFaceSet& mesh)
{
    const int vertices = mesh.getVertexCount();
    const int faces = mesh.getFaceCount();
    const int corners = mesh.getFaceType() == 2 ? 4 : 3;
    mesh.updateNormals();
    mesh.updateVertexNormals();
    double sum = 0;
    for (int f = 0; f < faces; ++f) {
        for (int k = 0; k < corners; ++k) {
            const int v = mesh.getFaceVertex(f, k);
            check(v >= 0 && v < vertices);
            sum += mesh.getVertexPosition(v).x + mesh.getVertexNormal(v).y;
        }
        sum += mesh.getFaceNormal(f).z + mesh.getFaceMaterial(f);
    }
    for (int m = 0; m < mesh.getMaterialCount(); ++m) sum += mesh.getMaterialAt(m).getShininess();
    meshSink = sum;
    if (vertices > 0) {
        mesh.moveVertex(0, 1.0, 2.0, 3.0);
        mesh.updateVertexNormals();
    }
}

// A read with merging gives the faces of the read without, on fewer vertices; where corners
// merge, a polygon cut into triangles may give fewer of them (a repeated corner is dropped,
// a polygon of fewer than 3 different corners skipped), never more.
inline void checkMerged(const qv_IndexFaceSet& merged, const qv_IndexFaceSet& plain)
{
    check(merged.getFaceCount() <= plain.getFaceCount());
    check(merged.getFaceType() == plain.getFaceType());
    check(merged.getVertexCount() <= plain.getVertexCount());
}

// Reads the input into a fresh mesh with merging off and on (read(mesh, mergeFlag) -> bool)
// and uses what was read.
template <typename Read>
void readBothWays(Read read)
{
    qv_IndexFaceSet plain;
    qv_IndexFaceSet merged;
    const bool plainRead = read(plain, 0);
    const bool mergedRead = read(merged, 1);
    if (plainRead && mergedRead) checkMerged(merged, plain);
    if (plainRead) useMesh(plain);
    if (mergedRead) useMesh(merged);
}

// The same values, to the bit.
template <typename T>
bool sameBytes(const std::vector<T>& a, const std::vector<T>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// The mesh's arrays are the other's, to the bit.
inline bool sameMesh(const qv_IndexFaceSet& a, const qv_IndexFaceSet& b)
{
    return sameBytes(a.getVertexArray(), b.getVertexArray()) && sameBytes(a.getFaceIndexArray(), b.getFaceIndexArray()) &&
           sameBytes(a.getFaceMaterialArray(), b.getFaceMaterialArray()) && sameBytes(a.getEdgeList(), b.getEdgeList()) &&
           sameBytes(a.getVertexNormalArray(), b.getVertexNormalArray()) &&
           sameBytes(a.getFaceNormalArray(), b.getFaceNormalArray());
}

// A read with every text cut in two parts read on two threads (read(mesh, report) -> bool)
// gives what the read on one thread gives: the answer, the mesh to the bit, the report.
template <typename Read>
void checkSplit(Read read)
{
    constexpr std::size_t NEVER = std::numeric_limits<std::size_t>::max();
    qv_IndexFaceSet single;
    qv_IndexFaceSet split;
    qv_LoadReport singleReport;
    qv_LoadReport splitReport;
    qv_setSplitLimits({NEVER, NEVER});
    const bool singleRead = read(single, &singleReport);
    qv_setSplitLimits({0, NEVER});
    const bool splitRead = read(split, &splitReport);
    qv_setSplitLimits(qv_SplitLimits());
    check(singleRead == splitRead);
    check(singleReport.reason == splitReport.reason && singleReport.line == splitReport.line);
    check(sameMesh(single, split));
}

// A read given a load report (read(mesh, report or null) -> bool) answers and builds as the
// read without one, and gives a reason exactly when it fails.
template <typename Read>
void checkReport(Read read)
{
    qv_IndexFaceSet plain;
    qv_IndexFaceSet reported;
    qv_LoadReport report;
    const bool answer = read(plain, nullptr);
    check(read(reported, &report) == answer);
    check(report.failed() == !answer);
    check(report.line >= 0);
    check(reported.getFaceCount() == plain.getFaceCount());
    check(reported.getVertexCount() == plain.getVertexCount());
}

}  // namespace qv_fuzz

#endif
