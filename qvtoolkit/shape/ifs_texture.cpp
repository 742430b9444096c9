/*
 * Maps an image onto an owned face set mesh, with one texture coordinate per mesh vertex in an
 * array that grows as vertices receive theirs. Coordinates are scaled to the image's padded
 * storage when set, so the image must be in place first. For each vertex, copies lists its
 * duplicates at texture seams; moves and normal smoothing are applied to the vertex and its
 * duplicates together.
 */
#include "qvtoolkit/shape/texture.h"

#include "qvtoolkit/base/output.h"
#include "qvtoolkit/shape/index_face_set.h"

qv_IFSTexture::qv_IFSTexture(qv_Image* shared)
    : qv_Texture(shared), mesh(std::make_unique<qv_IndexFaceSet>())
{
    setObjectType(QV_IFS_TEXTURE);
}

qv_IFSTexture::~qv_IFSTexture() = default;

void qv_IFSTexture::init()
{
    qv_Texture::init();
    coords.clear();
}

void qv_IFSTexture::setTextureCoord(int face, int corner, const qv_UVCoord& coord)
{
    // Corners that share a vertex share its coordinate, and the last one set wins.
    const int v = mesh->getFaceVertex(face, corner);
    if (v < 0 || image == nullptr) return;
    const int storageWidth = image->getStorageWidth();
    const int storageHeight = image->getStorageHeight();
    // Storage sides are at least 64 once an image has pixels and 0 when it is empty, so this also
    // keeps the divisors below from being zero.
    if (storageWidth < 64 || storageHeight < 64) return;
    const std::size_t index = static_cast<std::size_t>(v);
    if (coords.size() <= index) coords.resize(index + 1, qv_UVCoord(0.0, 0.0));
    // An image 100 wide is stored 128 wide, so x = 1.0 becomes 0.78125, the edge of the picture;
    // getTextureCoord returns this scaled value.
    coords[index] = qv_UVCoord(static_cast<double>(coord.x) * image->getWidth() / storageWidth,
                               static_cast<double>(coord.y) * image->getHeight() / storageHeight);
}

qv_UVCoord qv_IFSTexture::getTextureCoord(int face, int corner) const
{
    if (mesh->getFaceType() == 0) return qv_UVCoord(0.0, 0.0);
    const int v = mesh->getFaceVertex(face, corner);
    if (v < 0) {
        reportError("qv_IFSTexture", "getTextureCoord", 1, "Face ID Error.");
        return qv_UVCoord(0.0, 0.0);
    }
    // A vertex that never received a coordinate has none stored.
    if (static_cast<std::size_t>(v) >= coords.size()) return qv_UVCoord(0.0, 0.0);
    return coords[static_cast<std::size_t>(v)];
}

bool qv_IFSTexture::moveVertex(int id, const qv_Vector& position, int order)
{
    // Widened so that a very negative id minus order cannot overflow.
    const long long i = static_cast<long long>(id) - order;
    if (i < 0 || i >= static_cast<long long>(copies.size())) return false;
    if (!mesh->moveVertex(static_cast<int>(i), position, 0)) return false;
    for (int copy : copies[static_cast<std::size_t>(i)]) {
        if (!mesh->moveVertex(copy, position, 0)) return false;
    }
    return true;
}

bool qv_IFSTexture::moveVertex(int id, double x, double y, double z, int order)
{
    return moveVertex(id, qv_Vector(x, y, z), order);
}

bool qv_IFSTexture::moveVertex(int id, const double* xyz, int order)
{
    if (xyz == nullptr) return false;
    return moveVertex(id, qv_Vector(xyz[0], xyz[1], xyz[2]), order);
}

void qv_IFSTexture::applyAnimationTime(double time) { mesh->applyAnimationTime(time); }

void qv_IFSTexture::setBVHMotion(const qv_BVHMotion* motion) { mesh->setBVHMotion(motion); }

bool qv_IFSTexture::finishRead(bool read)
{
    if (read && connectNormals) connectSeamNormals();
    return read;
}

void qv_IFSTexture::connectSeamNormals()
{
    // A seam's vertices are duplicated only for texturing: shade them as one vertex.
    for (std::size_t i = 0; i < copies.size(); ++i) {
        const std::vector<int>& made = copies[i];
        if (made.empty()) continue;
        const int vertex = static_cast<int>(i);
        // The sum is complete before a normal is written; (1, 0, 0) and (0, 1, 0) both become
        // about (0.707, 0.707, 0).
        qv_Vector sum = mesh->getVertexNormal(vertex, 0);
        for (int copy : made) sum += mesh->getVertexNormal(copy, 0);
        sum.normalize();
        mesh->setVertexNormal(vertex, sum, 0);
        for (int copy : made) mesh->setVertexNormal(copy, sum, 0);
    }
}
