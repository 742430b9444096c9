// File entry points of the mesh that belong to the further formats. Each creates that
// format's reader or writer for one call with this mesh as its target; this build has
// neither, so they fail and leave the mesh as it is.

#include "shape/index_face_set.h"

bool qv_IndexFaceSet::saveMetasequoia(const std::string& /*fileName*/) { return false; }

bool qv_IndexFaceSet::loadDirectX(const std::string& /*fileName*/,
                                  const std::string& /*objectName*/, std::int32_t /*materialId*/,
                                  std::int32_t /*buildArgument*/) {
    return false;
}

bool qv_IndexFaceSet::loadDirectX(const std::string& fileName, const std::string& objectName,
                                  std::int32_t buildArgument) {
    return loadDirectX(fileName, objectName, -1, buildArgument);
}
