/*
 * Compiles the drawable models of a scene into display lists and replays them each frame under
 * freshly computed transforms. setUp() fixes the GL state, projection and light colours, then
 * hands the models to addPart(), which takes its texture from textureOf() and its faces from
 * meshTriangles() and appends to `parts`. drawFrame() rereads the camera, light direction and
 * model placements, so these may change between frames, while materials, meshes and images stay as
 * compiled. A frame needs a setUp() that returned true; release() deletes what `parts` and
 * `textures` hold, also after a failed setUp().
 */
#include "tests/app/raw_gl_character.h"

#include "qvtoolkit/scene/light.h"
#include "qvtoolkit/scene/model.h"
#include "qvtoolkit/scene/projection.h"
#include "qvtoolkit/scene/scene.h"
#include "qvtoolkit/shape/image.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "qvtoolkit/shape/material.h"
#include "qvtoolkit/shape/texture.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdint>

namespace {

// GL and GLU take degrees while the toolkit's angles are in radians: pi / 2 becomes 90.
constexpr double kDegreesPerRadian = 180.0 / 3.141592653589793;
constexpr int kDrawFaces = 4;         // the faces bit of a model's draw mode
constexpr int kMinimumStorage = 64;   // smaller texture storages are not drawn

void colorToFloats(const qv_Color& c, GLfloat rgba[4])
{
    rgba[0] = static_cast<GLfloat>(c.getRed());
    rgba[1] = static_cast<GLfloat>(c.getGreen());
    rgba[2] = static_cast<GLfloat>(c.getBlue());
    rgba[3] = static_cast<GLfloat>(c.getAlpha());
}

// Called while a display list is being compiled, so the settings are recorded in it. GL copies the
// values at each call, which lets one array serve all the colours. Front faces suffice because
// setUp() culls back faces.
void material(const qv_Material& m)
{
    GLfloat rgba[4];
    colorToFloats(m.getAmbient(), rgba);
    glMaterialfv(GL_FRONT, GL_AMBIENT, rgba);
    colorToFloats(m.getDiffuse(), rgba);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, rgba);
    colorToFloats(m.getSpecular(), rgba);
    glMaterialfv(GL_FRONT, GL_SPECULAR, rgba);
    colorToFloats(m.getEmission(), rgba);
    glMaterialfv(GL_FRONT, GL_EMISSION, rgba);
    glMaterialf(GL_FRONT, GL_SHININESS, static_cast<GLfloat>(m.getShininess()));
}

// The model's placement after its ancestors', as translations and rotations of its
// position and angle (the renderer's order), so that GL computes the very same matrices.
void transform(const qv_Model& model)
{
    // Ancestors go first because GL multiplies on the right: for root R and child C the matrix
    // becomes R * C, so a vertex passes through C before R.
    if (const qv_Model* parent = model.getParent()) transform(*parent);
    const qv_Angle a = model.getAngle();
    const qv_Vector p = model.getPosition();
    glTranslated(p.x, p.y, p.z);
    glRotated(-a.h * kDegreesPerRadian, 0.0, 1.0, 0.0);
    glRotated(a.p * kDegreesPerRadian, 1.0, 0.0, 0.0);
    glRotated(-a.b * kDegreesPerRadian, 0.0, 0.0, 1.0);
    if (model.isScaled()) {
        const double s = model.getScale();
        // The factor of each axis is multiplied by the overall one: 2 on an axis with an overall
        // 1.5 gives 3.
        glScaled(model.getScale(0) * s, model.getScale(1) * s, model.getScale(2) * s);
    }
}

// Builds the inverse of the camera model's placement. transform() multiplies translation, h, p and
// b in that order, so here they come reversed with opposite signs. The walk runs from the camera
// up to its root, since the inverse of P * C is the inverse of C times that of P.
void camera(const qv_Model& model)
{
    for (const qv_Model* m = &model; m != nullptr; m = m->getParent()) {
        const qv_Angle a = m->getAngle();
        const qv_Vector p = m->getPosition();
        glRotated(a.b * kDegreesPerRadian, 0.0, 0.0, 1.0);
        glRotated(-a.p * kDegreesPerRadian, 1.0, 0.0, 0.0);
        glRotated(a.h * kDegreesPerRadian, 0.0, 1.0, 0.0);
        glTranslated(-p.x, -p.y, -p.z);
    }
}

// The mesh's faces as triangles or quads, with normals per vertex (smooth) or per face.
bool meshTriangles(qv_IndexFaceSet& mesh, const std::vector<qv_UVCoord>* coords, bool smooth)
{
    const int n = mesh.getCornerCount();
    if (n == 0) return true;
    if (smooth) {
        if (mesh.isModified() || mesh.getVertexNormalArray().size() < mesh.getVertexArray().size())
            mesh.updateVertexNormals();
    } else {
        mesh.updateFaceNormals();
    }
    const std::vector<qv_FloatVector>& positions = mesh.getVertexArray();
    const std::vector<qv_FloatVector>& normals = smooth ? mesh.getVertexNormalArray() : mesh.getFaceNormalArray();
    const std::vector<std::uint32_t>& indices = mesh.getFaceIndexArray();
    const std::size_t corners = static_cast<std::size_t>(n) * static_cast<std::size_t>(mesh.getFaceCount());
    // Ten quads need 40 indices. The test stands before glBegin so that a refusal leaves no
    // primitive open in the caller's list.
    if (indices.size() < corners) return false;
    static const qv_UVCoord none(0.0, 0.0);
    glBegin(n == 3 ? GL_TRIANGLES : GL_QUADS);
    for (std::size_t c = 0; c < corners; ++c) {
        const std::uint32_t v = indices[c];
        // A face normal is found from the corner's number: with quads, corner 6 belongs to face 6
        // / 4 = 1. Normal and texture coordinate must precede glVertex3fv, which emits the vertex
        // with the values current at that moment.
        glNormal3fv(&normals[smooth ? v : c / static_cast<std::size_t>(n)].x);
        if (coords) glTexCoord2fv(v < coords->size() ? &(*coords)[v].x : &none.x);
        glVertex3fv(&positions[v].x);
    }
    glEnd();
    return true;
}

}  // namespace

// Makes a texture at the first request for an image and returns the same name afterwards, so parts
// that share an image share one upload and release() deletes it once.
unsigned int RawGLCharacter::textureOf(const qv_Image* image, int filterMode)
{
    for (const auto& t : textures)
        if (t.first == image) return t.second;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    const GLint filter = filterMode == 0 ? GL_NEAREST : GL_LINEAR;
    if (filterMode == 0 || filterMode == 1) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image->getStorageWidth(), image->getStorageHeight(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image->getPixelData());
    textures.emplace_back(image, name);
    return name;
}

bool RawGLCharacter::addPart(const qv_Model* model)
{
    qv_Shape* shape = model->getShape();
    if (shape == nullptr) return true;
    const std::int32_t type = shape->getObjectType();
    if (type == QV_IFS_TEXTURE) {
        auto* textured = dynamic_cast<qv_IFSTexture*>(shape);
        const qv_Image* image = textured ? textured->getImage() : nullptr;
        if (!image) return true;  // the renderer draws nothing either
        const qv_Material* m = model->getEffectiveMaterial();
        if (textured->getMaterialMode() == 3) return true;
        if (textured->getMaterialMode() == 1 && textured->getColorIndex() != -1)
            m = &textured->getMaterialAt(textured->getColorIndex());
        // Done before glNewList, since binding and uploading inside the list would be recorded and
        // repeated at every glCallList.
        const GLuint texture = textureOf(image, textured->getFilterMode());
        const GLuint list = glGenLists(1);
        glNewList(list, GL_COMPILE);
        material(*m);
        glEnable(GL_TEXTURE_2D);
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE,
                  static_cast<GLfloat>(textured->getTextureMode() == 0 ? GL_REPLACE : GL_MODULATE));
        glBindTexture(GL_TEXTURE_2D, texture);
        glShadeModel(GL_SMOOTH);
        bool ok = true;
        // Both sides must reach the minimum: a storage of 128 x 32 gives a list that sets state
        // but draws nothing.
        if (image->getStorageWidth() >= kMinimumStorage && image->getStorageHeight() >= kMinimumStorage)
            ok = meshTriangles(*textured->getMesh(), &textured->getTextureCoordArray(), true);
        glEndList();
        if (!ok) why = "a textured mesh with too few indices";
        // The part is kept even when the mesh was refused, so that release() can delete its list.
        parts.push_back({model, list});
        return ok;
    }
    const int mode = model->getDrawMode();
    if (mode == 0) return true;
    auto* mesh = type == QV_INDEX_FACE_SET ? dynamic_cast<qv_IndexFaceSet*>(shape) : nullptr;
    if (!mesh || mode != kDrawFaces) {
        why = "a shape other than a mesh drawn with its faces";
        return false;
    }
    // Model mode 1 takes the model's effective material. Mode 2 defers to the shape, which must be
    // in mode 1 itself: its first listed material, or its default one when the list is empty.
    const qv_Material* m = nullptr;
    if (model->getMaterialMode() == 1) {
        m = model->getEffectiveMaterial();
    } else if (model->getMaterialMode() == 2 && shape->getMaterialMode() == 1) {
        m = shape->getMaterialList().empty() ? &shape->getDefaultMaterial() : &shape->getMaterialList().front();
    } else {
        why = "a mesh with per-face materials or none";
        return false;
    }
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    material(*m);
    // A list leaves its state behind for the next one, so this undoes the texturing an earlier
    // list turned on.
    glDisable(GL_TEXTURE_2D);
    glShadeModel(model->getSmoothMode() ? GL_SMOOTH : GL_FLAT);
    const bool ok = meshTriangles(*mesh, nullptr, model->getSmoothMode());
    glEndList();
    if (!ok) why = "a mesh with too few indices";
    parts.push_back({model, list});
    return ok;
}

bool RawGLCharacter::setUp(int width, int height)
{
    // The state the renderer gives a new context.
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_ALPHA_TEST);
    // Scaled models change the length of their normals; without this, lighting would vary with the
    // scale.
    glEnable(GL_NORMALIZE);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glShadeModel(GL_FLAT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 1.0f);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPolygonMode(GL_FRONT, GL_FILL);
    glDisable(GL_BLEND);
    glAlphaFunc(GL_GREATER, 0.01f);
    glDisable(GL_FOG);

    const qv_Projection* projection = scene.getProjection();
    if (projection == nullptr || projection->getProjectionMode() != QV_PROJECTION_PERSPECTIVE ||
        scene.getBlendMode() || scene.getFogMode() != QV_FOG_NONE) {
        why = "a projection other than a perspective, or blending, or fog";
        return false;
    }
    const auto* perspective = static_cast<const qv_Perspective*>(projection);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(perspective->getFovy() * kDegreesPerRadian, static_cast<double>(width) / height,
                   perspective->getNear(), perspective->getFar());
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0.0, 0.0, 0.0, 0.0, 0.0, -1.0, 0.0, 1.0, 0.0);

    // The light's colours do not change: set once; its direction follows the camera.
    for (int i = 0; i < 8; ++i) glDisable(static_cast<GLenum>(GL_LIGHT0 + i));
    // drawFrame() dereferences the camera without a test of its own and relies on this one.
    if (scene.getLightList().size() != 1 || scene.getCamera() == nullptr) {
        why = "a scene without a camera or without exactly one light";
        return false;
    }
    for (const qv_Model* light : scene.getLightList()) {
        const auto* source = static_cast<const qv_Light*>(light->getShape());
        if (source->getLightType() != QV_LIGHT_PARALLEL) {
            why = "a light other than a parallel one";
            return false;
        }
        GLfloat v[4];
        colorToFloats(light->getEffectiveMaterial()->getAmbient(), v);
        glLightfv(GL_LIGHT0, GL_AMBIENT, v);
        colorToFloats(light->getEffectiveMaterial()->getDiffuse(), v);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, v);
        colorToFloats(light->getEffectiveMaterial()->getSpecular(), v);
        glLightfv(GL_LIGHT0, GL_SPECULAR, v);
        glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 180.0f);
    }
    for (const qv_Model* model : scene.getModelList())
        if (!addPart(model)) return false;
    return true;
}

void RawGLCharacter::drawFrame()
{
    GLfloat clear[4];
    colorToFloats(scene.getBackgroundColor(), clear);
    glClearColor(clear[0], clear[1], clear[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Saves the matrix setUp() left, so that the camera's transforms do not pile up from frame to
    // frame.
    glPushMatrix();
    camera(*scene.getCamera());
    const bool lit = !scene.getLightList().empty();
    if (lit) {
        // GL wants the direction towards the light, hence the minus signs: light travelling along
        // (0, -1, 0) becomes (0, 1, 0, 0), where the final 0 marks it as directional. It is set
        // after camera() because GL transforms it by the modelview matrix current at the call.
        const qv_Vector d = scene.getLightList().front()->getWorldVec();
        const GLfloat position[4] = {static_cast<GLfloat>(-d.x), static_cast<GLfloat>(-d.y),
                                     static_cast<GLfloat>(-d.z), 0.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, position);
        glEnable(GL_LIGHT0);
        glEnable(GL_LIGHTING);
    } else {
        glDisable(GL_LIGHTING);
    }
    for (const Part& part : parts) {
        glPushMatrix();
        transform(*part.model);
        glCallList(part.list);
        glPopMatrix();
    }
    glPopMatrix();
    // Left as the renderer expects to find it.
    glDisable(GL_TEXTURE_2D);
    glFlush();
}

void RawGLCharacter::release()
{
    // Both vectors are emptied after deletion, so a second call has nothing left to delete.
    for (const Part& part : parts) glDeleteLists(part.list, 1);
    parts.clear();
    for (const auto& t : textures) glDeleteTextures(1, &t.second);
    textures.clear();
}
