// Reading a large Metasequoia file end to end, against two references measured in the same
// run: loading the file's bytes, and converting every number in them with std::from_chars.
// Loading is measured both ways: copying the file into a fresh buffer (the floor's own
// definition) and mapping it (qv_FileBytes, what the readers use).
// The file (one object, 500,000 vertices, 1,000,000 textured triangles on a torus whose
// texture wraps, so the reader also splits seams) is written at the first use.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "qvtoolkit/formats/mqo/mqo_parser.h"
#include "qvtoolkit/formats/text/detail/file_bytes.h"
#include "qvtoolkit/shape/image.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "qvtoolkit/shape/parser_data.h"
#include "qvtoolkit/shape/texture.h"

namespace {

constexpr int kAround = 1000;  // vertices around the tube's path
constexpr int kTube = 500;     // vertices around the tube
constexpr double kPi = 3.141592653589793;

std::string writeModel()
{
    const std::string path =
        (std::filesystem::temp_directory_path() / "qv_bench_torus.mqo").string();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return std::string();
    std::fprintf(file, "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\n");
    std::fprintf(file, "Material 1 {\r\n\t\"skin\" shader(3) col(1.000 0.800 0.600 1.000) "
                       "dif(0.800) amb(0.600) emi(0.000) spc(0.100) power(5.00) tex(\"t.png\")\r\n}\r\n");
    std::fprintf(file, "Object \"torus\" {\r\n\tdepth 0\r\n\tvertex %d {\r\n", kAround * kTube);
    for (int i = 0; i < kAround; ++i) {
        const double a = 2 * kPi * i / kAround;
        for (int j = 0; j < kTube; ++j) {
            const double b = 2 * kPi * j / kTube;
            const double r = 100.0 + 30.0 * std::cos(b);
            std::fprintf(file, "\t\t%.4f %.4f %.4f\r\n", r * std::cos(a), 30.0 * std::sin(b),
                         r * std::sin(a));
        }
    }
    std::fprintf(file, "\t}\r\n\tface %d {\r\n", 2 * kAround * kTube);
    auto id = [](int i, int j) { return (i % kAround) * kTube + (j % kTube); };
    for (int i = 0; i < kAround; ++i) {
        for (int j = 0; j < kTube; ++j) {
            // The coordinates run to 1 at the wrap, where the vertices start again at 0.
            const double u0 = double(i) / kAround, u1 = double(i + 1) / kAround;
            const double v0 = double(j) / kTube, v1 = double(j + 1) / kTube;
            std::fprintf(file, "\t\t3 V(%d %d %d) M(0) UV(%.5f %.5f %.5f %.5f %.5f %.5f)\r\n",
                         id(i, j), id(i + 1, j), id(i + 1, j + 1), u0, v0, u1, v0, u1, v1);
            std::fprintf(file, "\t\t3 V(%d %d %d) M(0) UV(%.5f %.5f %.5f %.5f %.5f %.5f)\r\n",
                         id(i, j), id(i + 1, j + 1), id(i, j + 1), u0, v0, u1, v1, u0, v1);
        }
    }
    std::fprintf(file, "\t}\r\n}\r\nEof\r\n");
    std::fclose(file);
    return path;
}

const std::string& modelPath()
{
    static const std::string path = writeModel();
    return path;
}

std::size_t modelSize()
{
    static const std::size_t size = std::filesystem::file_size(modelPath());
    return size;
}

// Loading the bytes into a fresh buffer (the copying form of the loader).
void BM_ReadFileBytes(benchmark::State& state)
{
    modelSize();  // writes the model before the clock runs
    for (auto _ : state) {
        std::vector<unsigned char> bytes;
        if (!qv_readFileBytes(modelPath(), bytes)) state.SkipWithError("cannot read the model");
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * modelSize()));
}

// Mapping the file, as every reader's file entry point does.
void BM_MapFileBytes(benchmark::State& state)
{
    modelSize();
    for (auto _ : state) {
        qv_FileBytes bytes;
        if (!bytes.load(modelPath())) state.SkipWithError("cannot map the model");
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * modelSize()));
}

// Every run of number characters converted with std::from_chars: the floor for any reader
// of this text.
double scanNumbers(std::string_view bytes, std::size_t& count)
{
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    double sum = 0;
    count = 0;
    while (p < end) {
        const char c = *p;
        if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
            double value = 0;
            const auto result = std::from_chars(p, end, value);
            if (result.ptr == p) {
                ++p;
                continue;
            }
            sum += value;
            ++count;
            p = result.ptr;
        } else {
            ++p;
        }
    }
    return sum;
}

// The scan of a reader that loads the file and converts its numbers: the end-to-end floor
// (file copied into a fresh buffer, then scanned).
void BM_ScanNumbers(benchmark::State& state)
{
    std::size_t count = 0;
    modelSize();
    for (auto _ : state) {
        std::vector<unsigned char> bytes;
        qv_readFileBytes(modelPath(), bytes);
        benchmark::DoNotOptimize(
            scanNumbers(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), count));
    }
    state.counters["numbers"] = static_cast<double>(count);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * modelSize()));
}

// The same with the file mapped, as the readers load it.
void BM_ScanNumbersMapped(benchmark::State& state)
{
    std::size_t count = 0;
    modelSize();
    for (auto _ : state) {
        qv_FileBytes bytes;
        bytes.load(modelPath());
        benchmark::DoNotOptimize(scanNumbers(bytes.view(), count));
    }
    state.counters["numbers"] = static_cast<double>(count);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * modelSize()));
}

// The same scan over bytes already in memory.
void BM_ScanNumbersInMemory(benchmark::State& state)
{
    qv_FileBytes bytes;
    bytes.load(modelPath());
    std::size_t count = 0;
    for (auto _ : state) benchmark::DoNotOptimize(scanNumbers(bytes.view(), count));
    state.counters["numbers"] = static_cast<double>(count);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// The reader over bytes already in memory: parse, seams and mesh build, no file.
void BM_ParseInMemory(benchmark::State& state)
{
    qv_FileBytes bytes;
    bytes.load(modelPath());
    const std::string_view text = bytes.view();
    for (auto _ : state) {
        qv_IndexFaceSet mesh;
        qv_MQOParser parser;
        parser.setMeshTarget(&mesh);
        if (!parser.readFileData(text, "torus", -1, 1)) {
            state.SkipWithError("read failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// A mesh that only takes the reader's lists, to tell the reader's share from the build's.
class ListsOnly : public qv_ParserData {
public:
    bool buildMesh(const std::vector<qv_Vector>& positions, const PolygonList& polygons,
                   const std::vector<std::int32_t>*, std::int32_t) override
    {
        vertices = positions.size();
        faces = polygons.size();
        return true;
    }
    std::size_t vertices = 0, faces = 0;
};

// The reader over bytes in memory without the mesh build: parse, seams, polygon lists.
void BM_ParseInMemoryWithoutBuild(benchmark::State& state)
{
    qv_FileBytes bytes;
    bytes.load(modelPath());
    const std::string_view text = bytes.view();
    for (auto _ : state) {
        ListsOnly lists;
        qv_MQOParser parser;
        parser.setMeshTarget(&lists);
        if (!parser.readFileData(text, "torus", -1, 1) || lists.faces != 1000000) {
            state.SkipWithError("read failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// The mesh path: file, parse, seams, build with edges and normals.
void BM_LoadMetasequoiaMesh(benchmark::State& state)
{
    modelSize();
    for (auto _ : state) {
        qv_IndexFaceSet mesh;
        if (!mesh.loadMetasequoia(modelPath(), "torus", 1, 1, 0)) {
            state.SkipWithError("read failed");
            break;
        }
        state.counters["vertices"] = mesh.getVertexCount();
        state.counters["faces"] = mesh.getFaceCount();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * modelSize()));
}

// The character's path: a textured mesh with its image, seam copies and connected normals.
void BM_LoadMetasequoiaTextured(benchmark::State& state)
{
    qv_Image image(256, 256);
    modelSize();
    for (auto _ : state) {
        qv_IFSTexture shape(&image);
        if (!shape.loadMetasequoia(modelPath(), "torus", -1, true)) {
            state.SkipWithError("read failed");
            break;
        }
        state.counters["vertices"] = shape.getMesh()->getVertexCount();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * modelSize()));
}

BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_MapFileBytes)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ScanNumbers)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ScanNumbersMapped)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ScanNumbersInMemory)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ParseInMemoryWithoutBuild)->Unit(benchmark::kMillisecond)->MinTime(4.0);
BENCHMARK(BM_ParseInMemory)->Unit(benchmark::kMillisecond)->MinTime(4.0);
BENCHMARK(BM_LoadMetasequoiaMesh)->Unit(benchmark::kMillisecond)->MinTime(4.0);
BENCHMARK(BM_LoadMetasequoiaTextured)->Unit(benchmark::kMillisecond)->MinTime(4.0);

}  // namespace
