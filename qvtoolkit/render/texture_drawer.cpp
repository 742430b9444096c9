/*
 * Draws shapes that carry an image: rectangles, single triangles, triangle lists and indexed
 * meshes. A normal draw applies the material, makes sure the image has an up-to-date texture
 * object, binds it unless it is bound already, and then sends the geometry; a pick sends only
 * named geometry and touches no texture. The image keeps its texture name and an update flag,
 * which decide between creating, refreshing and reusing. The names are also recorded in one list
 * shared by the drawers, through which they can be released together. GL calls here need a current
 * context in which those names are valid.
 */
#include "qvtoolkit/render/texture_drawer.h"

#include "qvtoolkit/base/output.h"
#include "qvtoolkit/render/detail/gl_helpers.h"
#include "qvtoolkit/render/shape_drawer.h"
#include "qvtoolkit/scene/model.h"
#include "qvtoolkit/shape/image.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "qvtoolkit/shape/texture.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <vector>

// Sections: process-wide texture names; texture objects; geometry; names; draw.

namespace {

// Texture names made by any texture drawer, and the staging buffer of partial uploads.
std::vector<std::uint32_t>& textureNames()
{
    // A function-local static is built on the first call, so the list is ready whichever drawer
    // asks first.
    static std::vector<std::uint32_t> names;
    return names;
}

std::vector<unsigned char>& uploadBuffer()
{
    // Kept between uploads so that frequent small updates reuse the memory already allocated.
    static std::vector<unsigned char> buffer;
    return buffer;
}

// Smaller storages are not drawn (an empty image has storage 0).
constexpr int kMinimumStorage = 64;

bool drawableStorage(const qv_Image* image)
{
    // Both sides must reach the minimum. This also protects coordScale, which divides by the
    // storage size.
    return image->getStorageWidth() >= kMinimumStorage && image->getStorageHeight() >= kMinimumStorage;
}

// ---- texture objects ----

// Generates, binds and fills a new texture object from the whole storage.
GLuint makeTextureObject(const qv_Texture* shape, qv_Image* image)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    // The new object stays bound on return, and the parameter and image calls below act on
    // whatever is bound.
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    if (shape->getFilterMode() == 0) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // Only level 0 is loaded, so the minification filter must be one that needs no mipmaps.
        // GL's default filter needs them and would leave the texture incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    } else if (shape->getFilterMode() == 1) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image->getStorageWidth(), image->getStorageHeight(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image->getPixelData());
    return name;
}

void createTexture(const qv_Texture* shape, qv_Image* image)
{
    const GLuint name = makeTextureObject(shape, image);
    image->setTextureName(name);
    // The whole storage has just been sent, so pending changes are already in the texture and the
    // next draw need not upload again.
    image->setUpdateFlag(false);
    textureNames().push_back(name);
}

// Sends the image's changed rectangle, or the whole storage when the region says so.
void uploadRegion(qv_Image* image)
{
    const int storageWidth = image->getStorageWidth();
    const int width = image->getWidth();
    const int height = image->getHeight();
    int x, y, w, h;
    image->getUpdateRegion(x, y, w, h);
    // An empty region stands for "everything": the full storage is sent, including the part beyond
    // the picture.
    if (w < 1 || h < 1) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, storageWidth, image->getStorageHeight(), GL_RGBA, GL_UNSIGNED_BYTE,
                        image->getPixelData());
        return;
    }
    // A region reaching outside the picture is cut to it, so the copy stays in the storage.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, width), y1 = std::min(y + h, height);
    if (x1 <= x0 || y1 <= y0) return;
    x = x0;
    y = y0;
    w = x1 - x0;
    h = y1 - y0;
    std::vector<unsigned char>& buffer = uploadBuffer();
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
    buffer.resize(rowBytes * static_cast<std::size_t>(h));
    const unsigned char* pixels = image->getPixelData();
    for (int i = 0; i < h; ++i) {
        // The region counts rows from the top of the picture, while the storage holds the bottom
        // row first. With height 100, y = 10 and h = 20, region row 0 is storage row 89 and goes
        // to buffer row 19; region row 19 is storage row 70 and goes to buffer row 0.
        const std::size_t from = (static_cast<std::size_t>(height - y - i - 1) * storageWidth + x) * 4;
        std::memcpy(&buffer[static_cast<std::size_t>(h - i - 1) * rowBytes], pixels + from, rowBytes);
    }
    // The buffer's first row is the lowest of the region, so the target offset is measured from
    // the bottom: 100 - 10 - 20 = 70 in the same example.
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, height - y - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, buffer.data());
}

void updateTexture(const qv_Texture* shape, qv_Image* image)
{
    GLuint name = image->getTextureName();
    // Both the size queries and the partial upload work on the bound texture, so the bind has to
    // come first.
    glBindTexture(GL_TEXTURE_2D, name);
    GLint textureWidth = 0, textureHeight = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &textureWidth);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &textureHeight);
    // A partial upload cannot resize a texture. The comparison uses the storage size, so a picture
    // that changes size within the same storage keeps its texture object.
    if (textureWidth == image->getStorageWidth() && textureHeight == image->getStorageHeight()) {
        uploadRegion(image);
        image->setUpdateFlag(false);
        return;
    }
    // The size changed: a new texture object replaces the old one.
    std::vector<std::uint32_t>& names = textureNames();
    const auto found = std::find(names.begin(), names.end(), name);
    // The name leaves the list before it is deleted because GL may hand the same number out again;
    // a stale entry would then stand beside the new one.
    if (found != names.end()) names.erase(found);
    glDeleteTextures(1, &name);
    createTexture(shape, image);
}

// ---- geometry ----

struct Scale {
    double rx, ry;
};

Scale coordScale(const qv_Image* image)
{
    // Turns picture coordinates into storage coordinates. A 100 x 50 picture in a 128 x 64 storage
    // gives 0.78125 for both factors, so u = 1 lands on the picture's right edge and not in the
    // unused part of the storage.
    return {static_cast<double>(image->getWidth()) / image->getStorageWidth(),
            static_cast<double>(image->getHeight()) / image->getStorageHeight()};
}

void rectCorners(const qv_RectTexture* rect, float& hw, float& hh)
{
    float w, h;
    rect->getTextureSize(w, h);
    // Half sizes, because the rectangle is centred on the model's origin: a 4 x 2 texture spans -2
    // to 2 and -1 to 1.
    hw = w / 2;
    hh = h / 2;
}

void drawRect(const qv_RectTexture* rect, const Scale& scale)
{
    double su, sv, eu, ev;
    if (rect->getRepeatMode()) {
        float u, v;
        rect->getRepeatParam(u, v);
        su = 0;
        sv = 0;
        // Coordinates beyond 1 wrap around under GL_REPEAT, so u = 3 and v = 2 show three copies
        // across and two up. The scale is left out because wrapping happens at the edge of the
        // storage, not of the picture.
        eu = u;
        ev = v;
    } else {
        // Two coordinates are enough: the first belongs to the lower left corner and the second to
        // the upper right, and the other two corners mix them.
        const qv_UVCoord start = rect->getTextureCoord(0);
        const qv_UVCoord end = rect->getTextureCoord(1);
        su = scale.rx * start.x;
        sv = scale.ry * start.y;
        eu = scale.rx * end.x;
        ev = scale.ry * end.y;
    }
    float hw, hh;
    rectCorners(rect, hw, hh);
    glNormal3d(0, 0, 1);
    glBegin(GL_QUADS);
    // The corners run counter-clockwise seen from +z, which agrees with the normal and makes this
    // the front side under GL's default winding.
    glTexCoord2d(su, sv);
    glVertex3f(-hw, -hh, 0);
    glTexCoord2d(eu, sv);
    glVertex3f(hw, -hh, 0);
    glTexCoord2d(eu, ev);
    glVertex3f(hw, hh, 0);
    glTexCoord2d(su, ev);
    glVertex3f(-hw, hh, 0);
    glEnd();
}

bool triangleNormal(const qv_Vector& p0, const qv_Vector& p1, const qv_Vector& p2, qv_Vector& normal)
{
    // The cross product of two edges follows the corner order: (0,0,0), (1,0,0), (0,1,0) give
    // (0,0,1). The result is false when the normal cannot be normalised, and callers then leave
    // the triangle out.
    normal = (p1 - p0) ^ (p2 - p0);
    return normal.normalize();
}

void triangleCorners(const qv_Vector* p, const qv_UVCoord* uv, const Scale& scale)
{
    for (int i = 0; i < 3; ++i) {
        // The coordinate must come before its vertex, since glVertex takes the values current at
        // that moment. Callers open and close the primitive.
        glTexCoord2f(static_cast<GLfloat>(uv[i].x * scale.rx), static_cast<GLfloat>(uv[i].y * scale.ry));
        glVertex3d(p[i].x, p[i].y, p[i].z);
    }
}

void drawTri(const qv_TriTexture* tri, const Scale& scale)
{
    const qv_Vector p[3] = {tri->getVertexPos(0), tri->getVertexPos(1), tri->getVertexPos(2)};
    const qv_UVCoord uv[3] = {tri->getTextureCoord(0), tri->getTextureCoord(1), tri->getTextureCoord(2)};
    qv_Vector normal;
    // Tested before glBegin, so the early return leaves no primitive open.
    if (!triangleNormal(p[0], p[1], p[2], normal)) {
        reportError("qv_Window", "DrawTriTextureObj", 1, "Triangle Normal Vector Error.");
        return;
    }
    glBegin(GL_TRIANGLES);
    glNormal3d(normal.x, normal.y, normal.z);
    triangleCorners(p, uv, scale);
    glEnd();
}

// Triangles the lists can hold (the count and the two arrays agree unless misused).
int meshTriangles(const qv_MeshTexture* mesh)
{
    // The shorter list sets the limit: 12 positions and 15 coordinates hold 4 triangles, so a
    // stated count of 5 is cut to 4 and a negative one to 0. Drawing and picking both use this
    // count.
    const std::size_t held = std::min(mesh->getPositionList().size(), mesh->getTextureCoordList().size()) / 3;
    return static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(std::max(mesh->getTriNum(), 0)), held));
}

void drawMeshTexture(const qv_MeshTexture* mesh, const Scale& scale)
{
    const int count = meshTriangles(mesh);
    if (count <= 0) return;
    const std::vector<qv_Vector>& positions = mesh->getPositionList();
    const std::vector<qv_UVCoord>& coords = mesh->getTextureCoordList();
    glBegin(GL_TRIANGLES);
    for (int t = 0; t < count; ++t) {
        const qv_Vector* p = &positions[static_cast<std::size_t>(3 * t)];
        qv_Vector normal;
        if (!triangleNormal(p[0], p[1], p[2], normal)) {
            reportError("qv_Window", "DrawMeshTextureObj", 1, "Normal Vector Error.");
            // Only this triangle is dropped. Later ones keep their index t, so their selection
            // names still match what is drawn.
            continue;
        }
        glNormal3d(normal.x, normal.y, normal.z);
        triangleCorners(p, &coords[static_cast<std::size_t>(3 * t)], scale);
    }
    glEnd();
}

void drawIFSTexture(const qv_IFSTexture* shape, bool vertexArray)
{
    qv_IndexFaceSet* mesh = shape->getMesh();
    const std::vector<qv_FloatVector>& positions = mesh->getVertexArray();
    const std::vector<qv_FloatVector>& normals = mesh->getVertexNormalArray();
    // A mesh built from arrays has no normals until its first update, modified or not.
    if (mesh->isModified() || normals.size() < positions.size()) mesh->updateVertexNormals();
    GLenum primitive;
    int n;
    if (!qv_facePrimitive(mesh, primitive, n)) return;
    // Tested again after the update, because both paths below read a normal for each vertex index.
    if (normals.size() < positions.size()) return;
    glShadeModel(GL_SMOOTH);
    const std::vector<std::uint32_t>& indices = mesh->getFaceIndexArray();
    const std::vector<qv_UVCoord>& coords = shape->getTextureCoordArray();
    // Vertices past the end of the coordinate array (none were given for them) take
    // (0, 0); the client array is used only when every vertex has one.
    const bool allCoords = coords.size() >= positions.size();
    if (vertexArray && allCoords) {
        qv_useClientArrays(true, true, true);
        glVertexPointer(3, GL_FLOAT, 0, positions.data());
        glNormalPointer(GL_FLOAT, 0, normals.data());
        glTexCoordPointer(2, GL_FLOAT, 0, coords.data());
        glDrawElements(primitive, n * mesh->getFaceCount(), GL_UNSIGNED_INT, indices.data());
        return;
    }
    static const qv_UVCoord none(0.0, 0.0);
    glBegin(primitive);
    for (std::uint32_t v : indices) {
        glNormal3fv(&normals[v].x);
        glTexCoord2fv(v < coords.size() ? &coords[v].x : &none.x);
        glVertex3fv(&positions[v].x);
    }
    glEnd();
}

// ---- names ----

void rectNames(const qv_RectTexture* rect)
{
    float hw, hh;
    rectCorners(rect, hw, hh);
    // A rectangle is a single element, so it is named as face 0. It uses the same corners as
    // drawRect, which keeps the pickable area equal to the visible one.
    glPushName(QV_PICK_FACE);
    glBegin(GL_QUADS);
    glVertex3f(-hw, -hh, 0);
    glVertex3f(hw, -hh, 0);
    glVertex3f(hw, hh, 0);
    glVertex3f(-hw, hh, 0);
    glEnd();
    glPopName();
}

void triNames(const qv_TriTexture* tri)
{
    glPushName(QV_PICK_FACE);
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < 3; ++i) {
        const qv_Vector p = tri->getVertexPos(i);
        glVertex3d(p.x, p.y, p.z);
    }
    glEnd();
    glPopName();
}

void meshTextureNames(const qv_MeshTexture* mesh)
{
    const int count = meshTriangles(mesh);
    const std::vector<qv_Vector>& positions = mesh->getPositionList();
    for (int t = 0; t < count; ++t) {
        glPushName(static_cast<GLuint>(t * 3 + QV_PICK_FACE));
        glBegin(GL_TRIANGLES);
        for (int k = 0; k < 3; ++k) {
            const qv_Vector& p = positions[static_cast<std::size_t>(3 * t + k)];
            glVertex3d(p.x, p.y, p.z);
        }
        glEnd();
        glPopName();
    }
}

}  // namespace

// ---- draw ----

void qv_TextureDrawer::draw(qv_Model* model, bool lightsOn, bool pickMode)
{
    if (!model) return;
    // The cast of a null shape is null as well, so the next test covers both a missing shape and
    // one without a texture.
    qv_Texture* shape = dynamic_cast<qv_Texture*>(model->getShape());
    if (!shape) return;
    qv_Image* image = shape->getImage();
    if (!image) return;
    const auto* rect = dynamic_cast<const qv_RectTexture*>(shape);
    const auto* tri = dynamic_cast<const qv_TriTexture*>(shape);
    const auto* list = dynamic_cast<const qv_MeshTexture*>(shape);
    const auto* ifs = dynamic_cast<const qv_IFSTexture*>(shape);
    const bool drawable = drawableStorage(image);

    // Picking ends before any material or texture call, so it neither creates nor refreshes
    // texture objects.
    if (pickMode) {
        if (ifs) qv_drawFaceNames(ifs->getMesh());
        if (!drawable) return;
        if (rect) rectNames(rect);
        if (tri) triNames(tri);
        if (list) meshTextureNames(list);
        return;
    }

    switch (shape->getMaterialMode()) {
    case 1: {
        // Colour index -1 means the model's material; other values select from the shape's
        // palette.
        const int id = shape->getColorIndex();
        qv_applyMaterial(id == -1 ? *model->getEffectiveMaterial() : shape->getMaterialAt(id), lightsOn);
        break;
    }
    case 3:
        return;
    default:
        qv_applyMaterial(*model->getEffectiveMaterial(), lightsOn);
        break;
    }

    // A name that GL does not know as a texture, such as 0 or one deleted by releaseAll, leads to
    // a new object. That is how images recover after a release even though they still hold the old
    // name. A new object already has the latest pixels, so the update flag matters only for an
    // existing one.
    if (!glIsTexture(image->getTextureName()))
        createTexture(shape, image);
    else if (image->getUpdateFlag())
        updateTexture(shape, image);

    // Bind, skipped for the texture bound last in this pass. Texturing may have been
    // switched off by a plain shape drawn in between, and a shape sharing the image may
    // want the other environment mode: both are restored even when the bind is skipped.
    const GLint mode = shape->getTextureMode() == 0 ? GL_REPLACE : GL_MODULATE;
    const std::int32_t name = static_cast<std::int32_t>(image->getTextureName());
    glEnable(GL_TEXTURE_2D);
    if (!bindCache || name != lastBound) {
        // The environment mode belongs to the context and not to the texture, so it is remembered
        // separately from the name. GL_REPLACE shows the image's own colour, while GL_MODULATE
        // multiplies it with the colour from material and lighting.
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLfloat>(mode));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(name));
    } else if (mode != lastMode) {
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLfloat>(mode));
    }
    // Recorded even while the cache is off, so the values are right if it is switched on later.
    lastBound = name;
    lastMode = mode;

    // The hook runs with the texture bound and before any geometry is sent, so GL state it changes
    // affects this shape.
    model->textureBindHook(image->getTextureName());

    if (drawable) {
        const Scale scale = coordScale(image);
        if (rect) drawRect(rect, scale);
        if (tri) drawTri(tri, scale);
        if (list) drawMeshTexture(list, scale);
        if (ifs) drawIFSTexture(ifs, vertexArray);
    }

    qv_setLighting(lightsOn);
}

void qv_TextureDrawer::releaseAll()
{
    std::vector<std::uint32_t>& names = textureNames();
    // With no names there is no GL call at all. The images are not told about a release; the
    // glIsTexture test in draw notices it.
    if (names.empty()) return;
    glDeleteTextures(static_cast<GLsizei>(names.size()), names.data());
    names.clear();
}

// Hands out the live list, not a copy, so its contents change as textures are created, replaced or
// released.
const std::vector<std::uint32_t>& qv_TextureDrawer::getTextureNames() { return textureNames(); }
