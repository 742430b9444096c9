// DirectX entry points of the meshes. The .x reader is not part of this build yet: they
// fail and leave the mesh as it is.

#include "qvtoolkit/shape/index_face_set.h"
#include "qvtoolkit/shape/texture.h"

bool qv_IndexFaceSet::loadDirectX(const std::string& /*fileName*/,
                                  const std::string& /*objectName*/, std::int32_t /*materialId*/,
                                  std::int32_t /*buildArgument*/) {
    return false;
}

bool qv_IndexFaceSet::loadDirectX(const std::string& fileName, const std::string& objectName,
                                  std::int32_t buildArgument) {
    return loadDirectX(fileName, objectName, -1, buildArgument);
}

bool qv_IFSTexture::loadDirectX(const std::string& /*fileName*/,
                                const std::string& /*objectName*/, int /*materialId*/)
{
    return false;
}
