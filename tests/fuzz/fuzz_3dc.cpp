// Fuzz target of the 3DC reader: the input is read as a file's bytes into a mesh with and
// without merging; both meshes are then used as the renderer would.
#include "qvtoolkit/formats/3dc/3dc_parser.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "tests/fuzz/mesh_use.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    qv_fuzz::readBothWays([&](qv_IndexFaceSet& mesh, int merge) { return qv_3DCParser(&mesh).readData(bytes, merge); });
    return 0;
}
