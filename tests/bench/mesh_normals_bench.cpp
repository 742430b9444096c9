// Cost of keeping a 1,000,000-face mesh's normals current: moving k vertices and updating
// must cost in proportion to k, against a full recomputation of every normal.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "qvtoolkit/shape/index_face_set.h"

namespace {

// 500 x 1000 cells, two triangles each: 1,000,000 faces on 501,501 vertices.
constexpr int kCellsX = 500;
constexpr int kCellsY = 1000;

struct GridArrays {
    std::vector<qv_Vector> points;
    std::vector<int> indices;
    int faces = 0;
};

const GridArrays& grid() {
    static const GridArrays g = [] {
        GridArrays a;
        for (int j = 0; j <= kCellsY; ++j) {
            for (int i = 0; i <= kCellsX; ++i) {
                a.points.emplace_back(i, j, 0.01 * ((i * 7 + j * 13) % 11));
            }
        }
        const int row = kCellsX + 1;
        for (int j = 0; j < kCellsY; ++j) {
            for (int i = 0; i < kCellsX; ++i) {
                const int p = j * row + i;
                a.indices.insert(a.indices.end(), {p, p + 1, p + row + 1, p, p + row + 1, p + row});
                a.faces += 2;
            }
        }
        return a;
    }();
    return g;
}

bool build(qv_IndexFaceSet& mesh) {
    const GridArrays& g = grid();
    return mesh.buildMesh(g.faces, 3, g.indices.data(), static_cast<int>(g.points.size()),
                          g.points.data(), 0);
}

// Face and vertex normals of every face and vertex, from nothing.
void BM_FullRecompute(benchmark::State& state) {
    qv_IndexFaceSet mesh;
    for (auto _ : state) {
        state.PauseTiming();
        build(mesh);  // a fresh build leaves the normals for the first update
        state.ResumeTiming();
        mesh.updateVertexNormals();
        benchmark::DoNotOptimize(mesh.getVertexNormalArray().data());
    }
    state.counters["faces"] = mesh.getFaceCount();
}

// Move k random vertices, then bring face and vertex normals up to date.
void BM_MoveAndUpdate(benchmark::State& state) {
    const int k = static_cast<int>(state.range(0));
    qv_IndexFaceSet mesh;
    if (!build(mesh)) {
        state.SkipWithError("build failed");
        return;
    }
    mesh.updateVertexNormals();
    // The first incremental pass also builds the vertex-to-face table once.
    mesh.moveVertex(0, mesh.getVertexPosition(0));
    mesh.updateVertexNormals();

    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pick(0, mesh.getVertexCount() - 1);
    std::uniform_real_distribution<double> dz(-0.05, 0.05);
    for (auto _ : state) {
        for (int m = 0; m < k; ++m) {
            const int v = pick(rng);
            qv_Vector p = mesh.getVertexPosition(v);
            p.z += dz(rng);
            mesh.moveVertex(v, p);
        }
        mesh.updateVertexNormals();
        benchmark::DoNotOptimize(mesh.getVertexNormalArray().data());
    }
    state.counters["faces"] = mesh.getFaceCount();
    state.SetComplexityN(k);
}

}  // namespace

BENCHMARK(BM_FullRecompute)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveAndUpdate)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);
