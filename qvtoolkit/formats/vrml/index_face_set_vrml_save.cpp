// The mesh's VRML write entry point.

#include "qvtoolkit/shape/index_face_set.h"
#include "qvtoolkit/formats/vrml/vrml_writer.h"

bool qv_IndexFaceSet::saveVRML(const std::string& fileName, const qv_Material* material, std::int32_t /*flag*/)
{
    return qv_VRMLWriter(this).write(fileName, material);
}
