// Derived data of the mesh: face and vertex normals (full and incremental), the unique
// edge list and the vertex-to-face table.
//
// Incremental update: moveVertex lists each moved vertex once; the next face normal update
// recomputes only the faces around those vertices (a face shared by several of them once,
// through its pending flag) and marks the vertices of every recomputed face dirty; the next
// vertex normal update recomputes only the dirty vertices. Outside an update pass every
// pending flag is 1.

#include <new>

#include "qvtoolkit/base/large_pages.h"
#include "qvtoolkit/shape/detail/two_threads.h"
#include "qvtoolkit/shape/index_face_set.h"

namespace {

template <typename T>
void release(std::vector<T>& v) {
    std::vector<T>().swap(v);
}

// Calls work(low, high) for the range [0, count): in two halves on two threads when `split`,
// else at once. The work on one part must not touch what the other part writes.
template <typename Work>
void overHalves(bool split, std::size_t count, const Work& work) {
    if (!split) {
        work(std::size_t(0), count);
        return;
    }
    const std::size_t half = count / 2;
    qv_runTwo([&] { work(std::size_t(0), half); }, [&] { work(half, count); });
}

// The edges of a mesh whose smaller vertex lies in [low, high), found in two steps so that
// the list can be allocated once at its size: face sides bucketed by their smaller vertex
// in the order met, then the first occurrence of each larger vertex within a bucket.
class EdgeRange {
public:
    EdgeRange(const std::vector<std::uint32_t>& faceIndices, std::size_t corners, std::size_t vertices,
              std::uint32_t low, std::uint32_t high)
        : indices(faceIndices), corners(corners), vertices(vertices), low(low), high(high) {}

    // Buckets the sides and counts the edges.
    void bucket() {
        const std::size_t span = high - low;
        const std::size_t faces = indices.size() / corners;
        qv_reserveLarge(end, span + 1);
        end.assign(span + 1, 0);
        for (std::size_t f = 0; f < faces; ++f) {
            for (std::size_t k = 0; k < corners; ++k) {
                std::uint32_t a = 0;
                std::uint32_t b = 0;
                if (sideOf(f, k, a, b)) {
                    ++end[a - low + 1];
                }
            }
        }
        for (std::size_t v = 0; v < span; ++v) {
            end[v + 1] += end[v];
        }
        // Filling moves each bucket's start to its end: bucket v is then [end[v - 1], end[v]).
        qv_reserveLarge(sides, end[span]);
        sides.resize(end[span]);
        for (std::size_t f = 0; f < faces; ++f) {
            for (std::size_t k = 0; k < corners; ++k) {
                std::uint32_t a = 0;
                std::uint32_t b = 0;
                if (sideOf(f, k, a, b)) {
                    sides[end[a - low]++] = b;
                }
            }
        }
        qv_reserveLarge(seen, vertices - low);
        seen.assign(vertices - low, 0);
        count = 0;
        unique([this](std::uint32_t, std::uint32_t) { ++count; }, 0);
    }

    std::size_t edgeCount() const { return count; }

    // Writes the edges, two indices each, from `out` on.
    void write(std::uint32_t* out) {
        // Marks above those of the counting pass, so the seen list needs no clearing.
        const std::uint32_t offset = high - low;
        unique([&out](std::uint32_t a, std::uint32_t b) {
            *out++ = a;
            *out++ = b;
        }, offset);
        release(end);
        release(sides);
        release(seen);
    }

private:
    bool sideOf(std::size_t f, std::size_t k, std::uint32_t& a, std::uint32_t& b) const {
        const std::uint32_t p = indices[f * corners + k];
        const std::uint32_t q = indices[f * corners + (k + 1) % corners];
        a = p < q ? p : q;
        b = p < q ? q : p;
        return a >= low && a < high;
    }

    // seen[b - low] holds the mark of the last bucket that contained b.
    template <typename Edge>
    void unique(const Edge& edge, std::uint32_t offset) {
        std::size_t from = 0;
        for (std::uint32_t v = low; v < high; ++v) {
            const std::uint32_t mark = v - low + 1 + offset;
            const std::size_t to = end[v - low];
            for (std::size_t i = from; i < to; ++i) {
                const std::uint32_t other = sides[i];
                if (seen[other - low] != mark) {
                    seen[other - low] = mark;
                    edge(v, other);
                }
            }
            from = to;
        }
    }

    const std::vector<std::uint32_t>& indices;
    const std::size_t corners;
    const std::size_t vertices;
    const std::uint32_t low;
    const std::uint32_t high;
    std::vector<std::size_t> end;
    std::vector<std::uint32_t> sides;
    std::vector<std::uint32_t> seen;
    std::size_t count = 0;
};

}  // namespace

bool qv_IndexFaceSet::splitsWork() const {
    return static_cast<std::size_t>(faceCount) >= qv_splitLimits().meshFaces;
}

qv_Vector qv_IndexFaceSet::computeFaceNormal(int face) const {
    const int corners = getCornerCount();
    const std::uint32_t* idx = &faceIndices[static_cast<std::size_t>(face) * corners];
    qv_Vector n;
    if (corners == 3) {
        const qv_Vector p0(positions[idx[0]]);
        const qv_Vector p1(positions[idx[1]]);
        const qv_Vector p2(positions[idx[2]]);
        n = (p1 - p0) ^ (p2 - p1);
    } else {
        qv_Vector p[6];
        for (int k = 0; k < 6; ++k) {
            p[k] = qv_Vector(positions[idx[k % 4]]);
        }
        qv_Vector c[4];
        qv_Vector s(0.0, 0.0, 0.0);
        for (int e = 0; e < 4; ++e) {
            c[e] = (p[e + 1] - p[e]) ^ (p[e + 2] - p[e + 1]);
            s += c[e];
        }
        // Corner normals that point against the overall turn are flipped, so a folded
        // quadrilateral still gets one consistent direction.
        n = qv_Vector(0.0, 0.0, 0.0);
        for (int e = 0; e < 4; ++e) {
            n += (s * c[e] < 0.0) ? -c[e] : c[e];
        }
    }
    n.normalize();  // a degenerate face keeps its (near) zero normal
    return n;
}

void qv_IndexFaceSet::markVertexDirty(std::uint32_t vertex) {
    if (vertexDirty[vertex] == 0) {
        vertexDirty[vertex] = 1;
        dirtyVertices.push_back(vertex);
    }
}

void qv_IndexFaceSet::storeFaceNormal(int face) {
    faceNormals[static_cast<std::size_t>(face)] = qv_FloatVector(computeFaceNormal(face));
    facePending[static_cast<std::size_t>(face)] = 0;
    if (!vertexNormals.empty()) {
        const int corners = getCornerCount();
        const std::uint32_t* idx = &faceIndices[static_cast<std::size_t>(face) * corners];
        for (int k = 0; k < corners; ++k) {
            markVertexDirty(idx[k]);
        }
    }
}

void qv_IndexFaceSet::computeAllFaceNormals() {
    const std::size_t faces = static_cast<std::size_t>(faceCount);
    qv_reserveLarge(faceNormals, faces);
    faceNormals.resize(faces);
    if (vertexNormals.empty()) {
        // Nothing to mark dirty: every face's normal on its own, in halves when large.
        overHalves(splitsWork(), faces, [this](std::size_t from, std::size_t to) {
            for (std::size_t f = from; f < to; ++f) {
                faceNormals[f] = qv_FloatVector(computeFaceNormal(static_cast<int>(f)));
            }
        });
    } else {
        facePending.assign(faces, 1);
        for (int f = 0; f < faceCount; ++f) {
            if (facePending[static_cast<std::size_t>(f)] != 0) {
                storeFaceNormal(f);
            }
        }
    }
    // No pass is running any more: every face may be recomputed by the next one.
    facePending.assign(faces, 1);
    modified = false;
}

void qv_IndexFaceSet::faceNormalPass() {
    if (faceNormals.empty()) {
        computeAllFaceNormals();
        return;
    }
    if (!modified) {
        return;
    }
    if (vertexFaces.empty()) {
        buildVertexFaceTable();
    }
    for (std::int32_t v : movedVertices) {
        for (std::int32_t f : vertexFaces[static_cast<std::size_t>(v)]) {
            if (facePending[static_cast<std::size_t>(f)] != 0) {
                storeFaceNormal(f);
            }
        }
    }
    // Only the faces of this pass lost their pending flag.
    for (std::int32_t v : movedVertices) {
        for (std::int32_t f : vertexFaces[static_cast<std::size_t>(v)]) {
            facePending[static_cast<std::size_t>(f)] = 1;
        }
        vertexMoved[static_cast<std::size_t>(v)] = 0;
    }
    movedVertices.clear();
    modified = false;
}

void qv_IndexFaceSet::dropNormals() {
    // The next update starts again from scratch.
    release(faceNormals);
    release(vertexNormals);
    release(facePending);
    release(vertexDirty);
    release(dirtyVertices);
    release(vertexFaces);
    modified = true;
}

void qv_IndexFaceSet::updateFaceNormals() {
    if (faceCount < 0) {
        return;
    }
    try {
        faceNormalPass();
    } catch (const std::bad_alloc&) {
        dropNormals();
    }
}

void qv_IndexFaceSet::computeAllVertexNormals() {
    if (faceCount < 0 || faceType == 0) {
        return;
    }
    if (faceNormals.empty()) {
        computeAllFaceNormals();
    } else if (modified) {
        // Sum face normals that are current, not the ones from before the last moves.
        faceNormalPass();
    }
    const std::size_t vertices = static_cast<std::size_t>(vertexCount);
    const std::size_t faces = static_cast<std::size_t>(faceCount);
    const std::size_t corners = static_cast<std::size_t>(getCornerCount());
    std::vector<double> sum;
    qv_reserveLarge(sum, vertices * 3);
    sum.assign(vertices * 3, 0.0);
    qv_reserveLarge(vertexNormals, vertices);
    vertexNormals.resize(vertices);
    // Each vertex sums its faces' normals in face order, whichever half of the vertices it
    // is in, so that both ways give the same bits.
    overHalves(splitsWork(), vertices, [&](std::size_t low, std::size_t high) {
        for (std::size_t f = 0; f < faces; ++f) {
            const std::uint32_t* idx = &faceIndices[f * corners];
            for (std::size_t k = 0; k < corners; ++k) {
                if (idx[k] < low || idx[k] >= high) {
                    continue;
                }
                const qv_Vector n(faceNormals[f]);
                double* a = &sum[static_cast<std::size_t>(idx[k]) * 3];
                a[0] += n.x;
                a[1] += n.y;
                a[2] += n.z;
            }
        }
        for (std::size_t v = low; v < high; ++v) {
            qv_Vector n(sum[v * 3], sum[v * 3 + 1], sum[v * 3 + 2]);
            n.normalize();
            vertexNormals[v] = qv_FloatVector(n);
        }
    });
    qv_reserveLarge(vertexDirty, vertices);
    vertexDirty.assign(vertices, 0);
    dirtyVertices.clear();
    qv_reserveLarge(dirtyVertices, vertices);
}

void qv_IndexFaceSet::refreshDirtyVertexNormals() {
    if (dirtyVertices.empty()) {
        return;
    }
    if (vertexFaces.empty()) {
        buildVertexFaceTable();
    }
    for (std::uint32_t v : dirtyVertices) {
        // Same order of summation as the full computation, so both give the same result.
        qv_Vector n(0.0, 0.0, 0.0);
        for (std::int32_t f : vertexFaces[v]) {
            n += qv_Vector(faceNormals[static_cast<std::size_t>(f)]);
        }
        n.normalize();
        vertexNormals[v] = qv_FloatVector(n);
        vertexDirty[v] = 0;
    }
    dirtyVertices.clear();
}

void qv_IndexFaceSet::updateVertexNormals() {
    if (faceCount < 0) {
        return;
    }
    try {
        if (vertexNormals.empty()) {
            computeAllVertexNormals();
            return;
        }
        if (modified) {
            faceNormalPass();
        }
        // Also after a face normal update on its own (flat drawing), which leaves the
        // vertices of the recomputed faces dirty while clearing the modified flag.
        if (faceType != 0 && !vertexNormals.empty()) {
            refreshDirtyVertexNormals();
        }
    } catch (const std::bad_alloc&) {
        dropNormals();
    }
}

void qv_IndexFaceSet::updateNormals() {
    if (!faceNormals.empty()) {
        updateVertexNormals();
    } else {
        updateFaceNormals();
    }
}

void qv_IndexFaceSet::buildVertexFaceTable() {
    release(vertexFaces);
    if (vertexCount < 0) {
        return;
    }
    const std::size_t vertices = static_cast<std::size_t>(vertexCount);
    const int corners = getCornerCount();
    std::vector<std::uint32_t> uses(vertices, 0);
    for (std::uint32_t v : faceIndices) {
        ++uses[v];
    }
    std::vector<std::vector<std::int32_t>> table(vertices);
    for (std::size_t v = 0; v < vertices; ++v) {
        table[v].reserve(uses[v]);
    }
    for (int f = 0; f < faceCount; ++f) {
        const std::uint32_t* idx = &faceIndices[static_cast<std::size_t>(f) * corners];
        for (int k = 0; k < corners; ++k) {
            table[idx[k]].push_back(f);
        }
    }
    vertexFaces.swap(table);
}

const std::vector<std::vector<std::int32_t>>& qv_IndexFaceSet::getVertexFaceTable() {
    if (vertexFaces.empty() && vertexCount > 0) {
        try {
            buildVertexFaceTable();
        } catch (const std::bad_alloc&) {
            release(vertexFaces);
        }
    }
    return vertexFaces;
}

void qv_IndexFaceSet::buildEdgeList() {
    release(edges);
    if (vertexCount < 0 || faceType == 0) {
        return;
    }
    try {
        // Edges come ordered by their smaller vertex: on two threads, each half of the
        // vertices gives its part of the list, written in place.
        const std::size_t vertices = static_cast<std::size_t>(vertexCount);
        const std::size_t corners = static_cast<std::size_t>(getCornerCount());
        const std::uint32_t all = static_cast<std::uint32_t>(vertices);
        std::vector<std::uint32_t> list;
        if (splitsWork()) {
            const std::uint32_t middle = all / 2;
            EdgeRange first(faceIndices, corners, vertices, 0, middle);
            EdgeRange second(faceIndices, corners, vertices, middle, all);
            qv_runTwo([&] { first.bucket(); }, [&] { second.bucket(); });
            qv_reserveLarge(list, 2 * (first.edgeCount() + second.edgeCount()));
            list.resize(2 * (first.edgeCount() + second.edgeCount()));
            std::uint32_t* const out = list.data();
            qv_runTwo([&] { first.write(out); }, [&] { second.write(out + 2 * first.edgeCount()); });
        } else {
            EdgeRange whole(faceIndices, corners, vertices, 0, all);
            whole.bucket();
            qv_reserveLarge(list, 2 * whole.edgeCount());
            list.resize(2 * whole.edgeCount());
            whole.write(list.data());
        }
        edges.swap(list);
    } catch (const std::bad_alloc&) {
        release(edges);
    }
}
