// DXF read entry point of the mesh.

#include "qvtoolkit/formats/dxf/dxf_parser.h"
#include "qvtoolkit/shape/index_face_set.h"

bool qv_IndexFaceSet::loadDXF(const std::string& fileName, std::int32_t mergeFlag)
{
    return qv_DXFParser(this).read(fileName, mergeFlag);
}
