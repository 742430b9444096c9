// VRML 2.0 read entry point of the mesh.

#include "qvtoolkit/formats/vrml/vrml_parser.h"
#include "qvtoolkit/shape/index_face_set.h"

bool qv_IndexFaceSet::loadVRML(const std::string& fileName, std::int32_t materialFlag, std::int32_t mergeFlag)
{
    return qv_VRMLParser(this).read(fileName, materialFlag, mergeFlag);
}
