// Fuzz target of the Metasequoia reader. One input is read three ways: as the bytes of a
// file into a textured indexed face set (header check, file lines, seams, copies), as a
// text buffer into a plain mesh with per-face materials, and as a text buffer into a
// triangle list with a material filter; every result is then used as the renderer would.
// The mesh read is also made with every run of lines and every build split over two
// threads, which must give the one-thread mesh to the bit. Objects read through the file's
// index must give what reads of the whole file give.
#include "qvtoolkit/formats/load_report.h"
#include "qvtoolkit/formats/mqo/mqo_parser.h"
#include "qvtoolkit/shape/detail/two_threads.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "qvtoolkit/shape/texture.h"
#include "tests/fuzz/mesh_use.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>
#include <string_view>

namespace {

const char* const OBJECT = "obj";

using qv_fuzz::check;
using qv_fuzz::useMesh;

void readTextured(std::string_view text)
{
    static qv_Image image(64, 64);
    qv_IFSTexture shape(&image);
    qv_MQOParser parser;
    parser.setTexturedMeshTarget(&shape);
    if (!parser.readFileData(text, OBJECT, -1, 1)) return;
    qv_IndexFaceSet& mesh = *shape.getMesh();
    const int vertices = mesh.getVertexCount();
    // Every vertex has a coordinate; every copy is a vertex of the mesh.
    check(mesh.getFaceCount() == 0 ||
          shape.getTextureCoordArray().size() == static_cast<std::size_t>(vertices));
    for (const auto& copies : shape.getVertexCopies()) {
        for (int copy : copies) check(copy >= 0 && copy < vertices);
    }
    for (int f = 0; f < mesh.getFaceCount(); ++f) {
        for (int k = 0; k < 3; ++k) shape.getTextureCoord(f, k);
    }
    const int movable = static_cast<int>(shape.getVertexCopies().size());
    for (int v = 0; v < movable && v < 4; ++v) check(shape.moveVertex(v, 0.5, 0.5, 0.5));
    useMesh(mesh);
}

bool readMeshWith(std::string_view text, const qv_SplitLimits& limits, qv_IndexFaceSet& mesh)
{
    qv_setSplitLimits(limits);
    qv_MQOParser parser;
    parser.setMeshTarget(&mesh);
    parser.setPerFaceMaterials(true);
    return parser.readBuffer(text, OBJECT, -1, 1);
}

void readMesh(std::string_view text)
{
    constexpr std::size_t NEVER = std::numeric_limits<std::size_t>::max();
    qv_IndexFaceSet mesh, split;
    const bool read = readMeshWith(text, {NEVER, NEVER}, mesh);
    check(readMeshWith(text, {0, 0}, split) == read);
    qv_setSplitLimits(qv_SplitLimits());
    check(qv_fuzz::sameMesh(mesh, split));
    if (read) useMesh(mesh);
}

void readTriangles(std::string_view text)
{
    qv_MeshTexture triangles;
    qv_MQOParser parser;
    parser.setTriangleListTarget(&triangles);
    parser.setSeamSplitting(false);
    if (!parser.readBuffer(text, OBJECT, 0, 1)) return;
    const int count = triangles.getTriNum();
    check(triangles.getPositionList().size() == 3 * static_cast<std::size_t>(count));
    if (count > 0) {
        qv_IndexFaceSet mesh;
        triangles.convertToMesh(&mesh);
        useMesh(mesh);
    }
}

// A few of the file's objects (and one it lacks), each read through the index and from the
// whole file: the same answer, mesh, palette and report.
void readIndexed(std::string_view text)
{
    std::vector<std::string> names = qv_MQOParser::listObjects(text);
    if (names.size() > 4) names.resize(4);
    names.push_back(OBJECT);
    const qv_MQOFileIndex index(text);
    for (const std::string& name : names) {
        qv_IndexFaceSet whole, indexed;
        qv_LoadReport wholeReport, indexedReport;
        qv_MQOParser wholeParser, indexedParser;
        wholeParser.setMeshTarget(&whole);
        wholeParser.setReport(&wholeReport);
        indexedParser.setMeshTarget(&indexed);
        indexedParser.setReport(&indexedReport);
        check(wholeParser.readFileData(text, name, -1, 1) == indexedParser.readIndexed(index, name, -1, 1));
        check(qv_fuzz::sameMesh(whole, indexed));
        check(whole.getMaterialList() == indexed.getMaterialList());
        check(wholeReport.reason == indexedReport.reason && wholeReport.line == indexedReport.line);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    readTextured(text);
    readMesh(text);
    readTriangles(text);
    readIndexed(text);
    return 0;
}
