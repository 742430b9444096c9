// Times a mesh reader on one file, the way the reader benchmark kit (bench/run_anchors.sh)
// runs a reader under test:
//
//     qv_mesh_read_timing [--runs N] [--merge 0|1] [--lists] FORMAT FILE
//
// FORMAT is stl, dxf, smf, vrml, hrc or 3dc. Every run reads the file into a fresh mesh
// through the mesh's entry point: loading the bytes, parsing, merging (with --merge 1), and
// building the mesh with its edges and normals. With --lists the reader hands its lists to a
// mesh class that only keeps their sizes, which shows what the mesh's build costs on top.
// Prints one line: ok=1 median_ms=... min_ms=... cpu_median_ms=... runs=... vertices=...
// faces=... (the kit reads median_ms, the wall time; cpu_median_ms is the process's user and
// system time per run, which a loaded machine inflates far less), or ok=0 with the reason.
#include "qvtoolkit/formats/3dc/3dc_parser.h"
#include "qvtoolkit/formats/dxf/dxf_parser.h"
#include "qvtoolkit/formats/hrc/hrc_parser.h"
#include "qvtoolkit/formats/smf/smf_parser.h"
#include "qvtoolkit/formats/stl/stl_parser.h"
#include "qvtoolkit/formats/vrml/vrml_parser.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "qvtoolkit/shape/palette.h"
#include "tests/bench/mesh_read_entry.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/bench/cpu_time.h"

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// Keeps the sizes of what a reader delivers, and builds nothing.
class ListsOnly : public qv_ParserData {
public:
    ListsOnly() { setPalette(&ownPalette); }
    bool buildMesh(const std::vector<qv_Vector>& positions, const PolygonList& polygons,
                   const std::vector<std::int32_t>*, std::int32_t) override
    {
        vertices = static_cast<int>(positions.size());
        faces = static_cast<int>(polygons.size());
        return true;
    }
    qv_Palette ownPalette;
    int vertices = 0;
    int faces = 0;
};

bool readLists(const std::string& format, const std::string& file, int merge, ListsOnly& lists)
{
    if (format == "stl") return qv_STLParser(&lists).read(file, merge);
    if (format == "dxf") return qv_DXFParser(&lists).read(file, merge);
    if (format == "smf") return qv_SMFParser(&lists).read(file);
    if (format == "vrml") return qv_VRMLParser(&lists).read(file, 1, merge);
    if (format == "hrc") return qv_HRCParser(&lists).read(file);
    if (format == "3dc") return qv_3DCParser(&lists).read(file, merge);
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = 5;
    int merge = 0;
    bool listsOnly = false;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (!std::strcmp(argv[i], "--merge") && i + 1 < argc) {
            merge = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--lists")) {
            listsOnly = true;
        } else {
            rest.push_back(argv[i]);
        }
    }
    if (rest.size() != 2) {
        std::fprintf(stderr, "usage: %s [--runs N] [--merge 0|1] [--lists] FORMAT FILE\n", argv[0]);
        return 2;
    }
    const std::string& format = rest[0];
    const std::string& file = rest[1];
    std::vector<double> times;
    std::vector<double> cpuTimes;
    int vertices = 0;
    int faces = 0;
    for (int r = 0; r < runs; ++r) {
        // The clock stops before the mesh is destroyed (the kit's assimp figures leave the
        // scene's release out as well).
        auto lists = std::make_unique<ListsOnly>();
        auto mesh = std::make_unique<qv_IndexFaceSet>();
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = cpuMilliseconds();
        const bool ok = listsOnly ? readLists(format, file, merge, *lists) : readMeshFile(format, file, merge, *mesh);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        cpuTimes.push_back(cpuMilliseconds() - cpuStart);
        vertices = listsOnly ? lists->vertices : mesh->getVertexCount();
        faces = listsOnly ? lists->faces : mesh->getFaceCount();
        if (!ok) {
            std::printf("ok=0 error=read-failed format=%s\n", format.c_str());
            return 1;
        }
    }
    std::printf("ok=1 median_ms=%.1f min_ms=%.1f cpu_median_ms=%.1f runs=%zu merge=%d lists_only=%d vertices=%d "
                "faces=%d\n",
                median(times), *std::min_element(times.begin(), times.end()), median(cpuTimes), times.size(), merge,
                listsOnly ? 1 : 0, vertices, faces);
    return 0;
}
