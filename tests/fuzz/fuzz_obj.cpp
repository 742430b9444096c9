// Fuzz target of the OBJ reader: the input is read as a file's bytes into a mesh, which is
// then used as the renderer would.
// Read again with a load report, it answers alike and gives a reason exactly when it fails;
// read with the text cut in two parts on two threads, it gives the same to the bit.
#include "qvtoolkit/formats/obj/obj_parser.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "tests/fuzz/mesh_use.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    qv_IndexFaceSet mesh;
    if (qv_OBJParser(&mesh).readData(bytes)) qv_fuzz::useMesh(mesh);
    const auto readReported = [&](qv_IndexFaceSet& mesh, qv_LoadReport* report) {
        qv_OBJParser parser(&mesh);
        parser.setReport(report);
        return parser.readData(bytes);
    };
    // With a load report: the same answer and mesh, and a reason exactly when the read fails.
    qv_fuzz::checkReport(readReported);
    // Cut in two parts read on two threads (every text, however small): the same to the bit.
    qv_fuzz::checkSplit(readReported);
    return 0;
}
