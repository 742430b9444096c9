// Fuzz target of the SMF reader: the input is read as a file's bytes into a mesh, which is
// then used as the renderer would.
#include "qvtoolkit/formats/smf/smf_parser.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "tests/fuzz/mesh_use.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    qv_IndexFaceSet mesh;
    if (qv_SMFParser(&mesh).readData(bytes)) qv_fuzz::useMesh(mesh);
    return 0;
}
