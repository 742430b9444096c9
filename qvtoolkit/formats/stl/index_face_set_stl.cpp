// STL read entry point of the mesh.

#include "qvtoolkit/formats/stl/stl_parser.h"
#include "qvtoolkit/shape/index_face_set.h"

bool qv_IndexFaceSet::loadSTL(const std::string& fileName, std::int32_t mergeFlag, double /*unused*/)
{
    return qv_STLParser(this).read(fileName, mergeFlag);
}
