// The mesh's DXF write entry point.

#include "qvtoolkit/shape/index_face_set.h"
#include "qvtoolkit/formats/dxf/dxf_writer.h"

bool qv_IndexFaceSet::saveDXF(const std::string& fileName, std::int32_t triangleFlag)
{
    return qv_DXFWriter(this).write(fileName, triangleFlag);
}
