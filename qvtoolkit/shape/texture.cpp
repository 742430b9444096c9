/*
 * Holds the image, mapping settings and corner data of textured shapes, ready for a renderer to
 * read back. The base class reaches its picture through one pointer, which is null, leads to the
 * shape's own image after a load, or leads to an image from the caller that the shape does not
 * free. The rectangle, triangle and triangle-list classes add geometry and coordinates and share
 * one coordinate range test. In the triangle list, two parallel arrays and a triangle count must
 * stay in step, so growth goes through setTriNum.
 */
#include "qvtoolkit/shape/texture.h"

#include <limits>
#include <new>

#include "qvtoolkit/base/output.h"
#include "qvtoolkit/shape/index_face_set.h"

// ---- qv_Texture ----

qv_Texture::qv_Texture(qv_Image* shared) : qv_Shape(QV_TEXTURE)
{
    setPalette(&ownPalette);
    // The call is qualified because init is pure virtual in this class: during base construction
    // an unqualified call would not reach a derived version and would have no valid target.
    qv_Texture::init();
    // Must follow init, which sets the pointer to null and would otherwise discard the caller's
    // image.
    image = shared;
}

qv_Texture::~qv_Texture() = default;

void qv_Texture::init()
{
    // Only the pointer is dropped. The pixels in ownImage are not touched here, and a shared image
    // stays with its owner.
    image = nullptr;
    clearMaterials();
    clearAttributes();
    textureMode = 1;
    setMaterialMode(QV_SHAPE_MATERIAL_LIST);
    filterMode = 0;
}

bool qv_Texture::loadBMP(const std::string& fileName)
{
    // The pointer moves to ownImage before the file is read, so even a failed load leaves the
    // shape detached from a shared image. To draw the shared one again, the caller has to pass it
    // to setImage. The other three loaders work the same way.
    image = &ownImage;
    return ownImage.loadBMP(fileName);
}

bool qv_Texture::loadPNG(const std::string& fileName)
{
    image = &ownImage;
    return ownImage.loadPNG(fileName);
}

bool qv_Texture::loadBMPData(const unsigned char* data, std::size_t size)
{
    image = &ownImage;
    return ownImage.loadBMPData(data, size) == QV_IMAGE_OK;
}

bool qv_Texture::loadPNGData(const unsigned char* data, std::size_t size)
{
    image = &ownImage;
    return ownImage.loadPNGData(data, size);
}

void qv_Texture::fillImage(int r, int g, int b, int a)
{
    // The fill goes to whichever image is current. If that one is shared, every other shape
    // pointing at it gets the new colour too.
    if (image) image->fill(r, g, b, a);
}

void qv_Texture::fillImage(const qv_Color& color)
{
    if (image) image->fill(color);
}

int qv_Texture::getImageWidth() const { return image ? image->getWidth() : 0; }
int qv_Texture::getImageHeight() const { return image ? image->getHeight() : 0; }
int qv_Texture::getStorageWidth() const { return image ? image->getStorageWidth() : 0; }
int qv_Texture::getStorageHeight() const { return image ? image->getStorageHeight() : 0; }
unsigned char* qv_Texture::getPixelData() const { return image ? image->getPixelData() : nullptr; }
bool qv_Texture::getUpdateFlag() const { return image ? image->getUpdateFlag() : false; }

void qv_Texture::setUpdateFlag(bool flag)
{
    // Without an image the flag has nowhere to live and is dropped; it is not kept for an image
    // set later.
    if (image) image->setUpdateFlag(flag);
}

unsigned int qv_Texture::getTextureName() const { return image ? image->getTextureName() : 0; }

void qv_Texture::setTextureName(unsigned int name)
{
    if (image) image->setTextureName(name);
}

// The small margin on both sides absorbs rounding in computed coordinates: 1.000000005 passes,
// 1.0001 does not. Values inside the margin are accepted as they are, not clamped to 0 or 1. NaN
// fails both comparisons and is therefore invalid.
bool qv_Texture::isValidCoord(double value) { return value >= -1e-8 && value <= 1.00000001; }

// ---- qv_RectTexture ----

namespace {
const char* const COORD_ERROR = "Texture Coord Error.";
}

qv_RectTexture::qv_RectTexture(qv_Image* shared) : qv_Texture(shared)
{
    // The base constructor has already registered the shape as QV_TEXTURE; this replaces it with
    // the specific kind. The triangle and triangle-list constructors do the same.
    setObjectType(QV_RECT_TEXTURE);
}

// Resets the base state alone. Size, repeat settings and the two corner coordinates keep their
// current values.
void qv_RectTexture::init() { qv_Texture::init(); }

bool qv_RectTexture::setTextureSize(double w, double h)
{
    // One bad size rejects both, so the old width and height stay together. A value such as -1e-9
    // passes and is stored with its sign.
    if (w < -1e-8 || h < -1e-8) return false;
    width = static_cast<float>(w);
    height = static_cast<float>(h);
    return true;
}

void qv_RectTexture::getTextureSize(float& w, float& h) const
{
    w = width;
    h = height;
}

void qv_RectTexture::setRepeatParam(double u, double v)
{
    repeatU = static_cast<float>(u);
    repeatV = static_cast<float>(v);
}

void qv_RectTexture::getRepeatParam(float& u, float& v) const
{
    u = repeatU;
    v = repeatV;
}

void qv_RectTexture::setTextureCoord(double startU, double startV, double endU, double endV)
{
    // All four components are tested before either corner is written, so a rejected call leaves
    // the old pair complete. The method returns nothing; the error report is the only sign of
    // failure.
    if (!isValidCoord(startU) || !isValidCoord(startV) || !isValidCoord(endU) ||
        !isValidCoord(endV)) {
        reportError("qv_RectTexture", "setTextureCoord", 1, COORD_ERROR);
        return;
    }
    start = qv_UVCoord(startU, startV);
    end = qv_UVCoord(endU, endV);
}

void qv_RectTexture::setTextureCoord(const qv_UVCoord& startCoord, const qv_UVCoord& endCoord)
{
    if (!isValidCoord(startCoord.x) || !isValidCoord(startCoord.y) ||
        !isValidCoord(endCoord.x) || !isValidCoord(endCoord.y)) {
        reportError("qv_RectTexture", "setTextureCoord", 2, COORD_ERROR);
        return;
    }
    start = startCoord;
    end = endCoord;
}

qv_UVCoord qv_RectTexture::getTextureCoord(int id) const
{
    if (id == 0) return start;
    if (id == 1) return end;
    // The fallback (0, 0) is also a legal coordinate, so a caller cannot recognise a bad id from
    // the result alone.
    reportError("qv_RectTexture", "getTextureCoord", 1, "ID Error");
    return qv_UVCoord(0.0, 0.0);
}

// ---- qv_TriTexture ----

namespace {
// Guards each access to the three-element corner arrays, and the corner part of the 3t + k index
// in the triangle list.
bool isCorner(int id) { return id >= 0 && id <= 2; }
}  // namespace

qv_TriTexture::qv_TriTexture(qv_Image* shared) : qv_Texture(shared)
{
    setObjectType(QV_TRI_TEXTURE);
}

// Corner positions and coordinates survive this reset, unlike in the triangle list, which empties
// its arrays.
void qv_TriTexture::init() { qv_Texture::init(); }

bool qv_TriTexture::setVertexPos(int id, double x, double y, double z)
{
    if (!isCorner(id)) {
        // The number passed to reportError tells apart the failure points that share a function
        // name: 1 here, 2 in the overload taking a vector.
        reportError("qv_TriTexture", "setVertexPos", 1, "ID Error.");
        return false;
    }
    positions[id].set(x, y, z);
    return true;
}

bool qv_TriTexture::setVertexPos(int id, const qv_Vector& position)
{
    if (!isCorner(id)) {
        reportError("qv_TriTexture", "setVertexPos", 2, "ID Error.");
        return false;
    }
    positions[id] = position;
    return true;
}

bool qv_TriTexture::setTextureCoord(int id, double u, double v)
{
    if (!isCorner(id)) {
        reportError("qv_TriTexture", "setTextureCoord", 1, "ID Error.");
        return false;
    }
    // Runs after the id test, so a call wrong in both respects reports only the id.
    if (!isValidCoord(u) || !isValidCoord(v)) {
        reportError("qv_TriTexture", "setTextureCoord", 2, COORD_ERROR);
        return false;
    }
    coords[id] = qv_UVCoord(u, v);
    return true;
}

bool qv_TriTexture::setTextureCoord(int id, const qv_UVCoord& coord)
{
    if (!isCorner(id)) {
        reportError("qv_TriTexture", "setTextureCoord", 3, "ID Error.");
        return false;
    }
    if (!isValidCoord(coord.x) || !isValidCoord(coord.y)) {
        reportError("qv_TriTexture", "setTextureCoord", 4, COORD_ERROR);
        return false;
    }
    coords[id] = coord;
    return true;
}

qv_Vector qv_TriTexture::getVertexPos(int id) const
{
    if (!isCorner(id)) {
        reportError("qv_TriTexture", "getVertexPos", 1, "ID Error.");
        return qv_Vector(0.0, 0.0, 0.0);
    }
    return positions[id];
}

qv_UVCoord qv_TriTexture::getTextureCoord(int id) const
{
    if (!isCorner(id)) {
        reportError("qv_TriTexture", "getTextureCoord", 1, "ID Error.");
        return qv_UVCoord(0.0, 0.0);
    }
    return coords[id];
}

// ---- qv_MeshTexture ----

qv_MeshTexture::qv_MeshTexture(qv_Image* shared) : qv_Texture(shared)
{
    setObjectType(QV_MESH_TEXTURE);
}

void qv_MeshTexture::init()
{
    qv_Texture::init();
    // The count and both arrays are reset together, since the getters test an index against the
    // count alone before reading the arrays.
    triangleCount = 0;
    positions.clear();
    coords.clear();
}

// Sets the exact length: existing triangles below the new count are kept, a smaller count drops
// the tail, and added corners start as zeros. Going from 2 to 4 triangles takes both arrays from 6
// to 12 entries, with entries 6 to 11 zero.
bool qv_MeshTexture::setTriNum(int count)
{
    if (count < 0) {
        reportError("qv_MeshTexture", "setTriNum", 1, "Triangle Number Error.");
        return false;
    }
    if (count == 0) {
        positions.clear();
        coords.clear();
    } else {
        // Widened before the multiplication, because 3 * count can exceed int: 800,000,000
        // triangles need 2,400,000,000 entries.
        const std::size_t size = 3 * static_cast<std::size_t>(count);
        try {
            positions.resize(size, qv_Vector(0.0, 0.0, 0.0));
            coords.resize(size, qv_UVCoord(0.0, 0.0));
        } catch (const std::bad_alloc&) {  // keep the list consistent with its count
            // The first resize may have succeeded before the second ran out of memory. Cutting
            // both arrays back to the old count, which is still unchanged here, restores equal
            // lengths.
            positions.resize(3 * static_cast<std::size_t>(triangleCount));
            coords.resize(3 * static_cast<std::size_t>(triangleCount));
            return false;
        }
    }
    triangleCount = count;
    return true;
}

// Gives setters room for triangle t without ever shrinking the list. With 2 triangles stored,
// reach(4) makes the count 5, so the skipped triangles 2 and 3 also exist, filled with zeros. The
// caller must have ruled out a negative t, which would pass the first test.
bool qv_MeshTexture::reach(int t)
{
    if (t < triangleCount) return true;
    if (t == std::numeric_limits<int>::max()) return false;  // t + 1 has no count
    return setTriNum(t + 1);
}

bool qv_MeshTexture::setVertexPos(int t, int k, double x, double y, double z)
{
    return setVertexPos(t, k, qv_Vector(x, y, z));
}

bool qv_MeshTexture::setVertexPos(int t, int k, const qv_Vector& position)
{
    if (t < 0) {
        reportError("qv_MeshTexture", "setVertexPos", 1, "ID Error.");
        return false;
    }
    if (!isCorner(k)) {
        reportError("qv_MeshTexture", "setVertexPos", 2, "ID Error.");
        return false;
    }
    // Growth comes after the id checks, so a rejected call does not lengthen the list.
    if (!reach(t)) return false;
    positions[3 * static_cast<std::size_t>(t) + k] = position;
    return true;
}

bool qv_MeshTexture::setTriPos(int t, const std::vector<qv_Vector>& corners)
{
    if (t < 0) {
        reportError("qv_MeshTexture", "setTriPos", 1, "ID Error.");
        return false;
    }
    if (corners.size() != 3) {
        reportError("qv_MeshTexture", "setTriPos", 2, "Vertex Number Error.");
        return false;
    }
    // The size test above is what makes the raw pointer valid for the three reads in the other
    // overload.
    return setTriPos(t, corners.data());
}

bool qv_MeshTexture::setTriPos(int t, const qv_Vector corners[3])
{
    if (t < 0) {
        reportError("qv_MeshTexture", "setTriPos", 3, "Triangle ID Error.");
        return false;
    }
    // A null array is refused before reach, so it cannot add an empty triangle. This failure
    // returns false without a report.
    if (corners == nullptr || !reach(t)) return false;
    for (int k = 0; k < 3; ++k) positions[3 * static_cast<std::size_t>(t) + k] = corners[k];
    return true;
}

bool qv_MeshTexture::setTextureCoord(int t, int k, double u, double v)
{
    if (t < 0 || !isCorner(k)) {
        reportError("qv_MeshTexture", "setTextureCoord", 1, "Triangle ID Error.");
        return false;
    }
    if (!isValidCoord(u) || !isValidCoord(v)) {
        reportError("qv_MeshTexture", "setTextureCoord", 2, COORD_ERROR);
        return false;
    }
    // The range test comes first, so a bad coordinate neither grows the list nor overwrites a
    // stored one.
    if (!reach(t)) return false;
    coords[3 * static_cast<std::size_t>(t) + k] = qv_UVCoord(u, v);
    return true;
}

bool qv_MeshTexture::setTextureCoord(int t, int k, const qv_UVCoord& coord)
{
    if (t < 0 || !isCorner(k)) {
        reportError("qv_MeshTexture", "setTextureCoord", 3, "Triangle ID Error.");
        return false;
    }
    if (!isValidCoord(coord.x) || !isValidCoord(coord.y)) {
        reportError("qv_MeshTexture", "setTextureCoord", 4, COORD_ERROR);
        return false;
    }
    if (!reach(t)) return false;
    coords[3 * static_cast<std::size_t>(t) + k] = coord;
    return true;
}

bool qv_MeshTexture::setTriTextureCoord(int t, const std::vector<qv_UVCoord>& corners)
{
    if (t < 0) {
        reportError("qv_MeshTexture", "setTriTextureCoord", 1, "Triangle ID Error.");
        return false;
    }
    if (corners.size() != 3) {
        reportError("qv_MeshTexture", "setTriTextureCoord", 2, "Vertex Number Error.");
        return false;
    }
    return setTriTextureCoord(t, corners.data());
}

bool qv_MeshTexture::setTriTextureCoord(int t, const qv_UVCoord corners[3])
{
    if (t < 0) {
        reportError("qv_MeshTexture", "setTriTextureCoord", 3, "Triangle ID Error.");
        return false;
    }
    // As in setTriPos, null is tested before the list may grow. Growth here also lengthens the
    // position array, leaving zero positions until they are set.
    if (corners == nullptr || !reach(t)) return false;
    for (int k = 0; k < 3; ++k) coords[3 * static_cast<std::size_t>(t) + k] = corners[k];
    return true;
}

qv_Vector qv_MeshTexture::getVertexPos(int t, int k) const
{
    // Reading never extends the list, so an index past the end is an error here although the
    // setters accept it.
    if (t < 0 || t >= triangleCount || !isCorner(k)) {
        reportError("qv_MeshTexture", "getVertexPos", 1, "Triangle ID Error.");
        return qv_Vector(0.0, 0.0, 0.0);
    }
    return positions[3 * static_cast<std::size_t>(t) + k];
}

qv_UVCoord qv_MeshTexture::getTextureCoord(int t, int k) const
{
    if (t < 0 || t >= triangleCount || !isCorner(k)) {
        reportError("qv_MeshTexture", "getTextureCoord", 1, "Triangle ID Error.");
        return qv_UVCoord(0.0, 0.0);
    }
    return coords[3 * static_cast<std::size_t>(t) + k];
}

void qv_MeshTexture::convertToMesh(qv_IndexFaceSet* mesh) const
{
    if (mesh == nullptr) return;
    std::vector<int> indices(3 * static_cast<std::size_t>(triangleCount));
    // Corners are numbered in storage order, so no two triangles share a vertex even where their
    // positions coincide: two triangles give indices 0 to 5 and six vertices. Texture coordinates
    // are not handed to the mesh.
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<int>(i);
    mesh->buildMesh(triangleCount, 3, indices.data(), 3 * triangleCount, positions.data(), 0);
}

