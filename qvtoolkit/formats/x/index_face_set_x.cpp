// DirectX entry points of the meshes: each reads one mesh through the DirectX reader with
// the mesh (and the textured shape's coordinates) as target and the mesh's animation object
// as the skeleton's home, then shows the mesh in the pose of time -1: before any animation
// starts, every bone in its rest pose.

#include "qvtoolkit/formats/x/directx_parser.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "qvtoolkit/shape/texture.h"

bool qv_IndexFaceSet::loadDirectX(const std::string& fileName, const std::string& objectName,
                                  std::int32_t materialId, std::int32_t buildArgument)
{
    qv_DirectXParser parser(this, animation.get());
    const bool read = parser.readFile(fileName, objectName, materialId, buildArgument);
    applyAnimationTime(-1.0);
    return read;
}

bool qv_IndexFaceSet::loadDirectX(const std::string& fileName, const std::string& objectName,
                                  std::int32_t buildArgument)
{
    return loadDirectX(fileName, objectName, -1, buildArgument);
}

bool qv_IFSTexture::loadDirectX(const std::string& fileName, const std::string& objectName,
                                int materialId)
{
    qv_DirectXParser parser(mesh.get(), mesh->getAnimationData(), this);
    const bool read = parser.readFile(fileName, objectName, materialId, 1);
    mesh->applyAnimationTime(-1.0);
    return read;
}
