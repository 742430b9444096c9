/*
 * Draws a bound scene through fixed-function OpenGL and answers the reverse questions: which
 * elements lie under a pixel, and how window and world coordinates map to each other. The scene is
 * bound after initialisation, which drops any earlier one, and the GL state is set up with the
 * context current. Drawing and picking share one path: camera transform, lights, then the model
 * and overlay lists. Both leave the modelview matrix at identity, and the coordinate queries build
 * on that when they add the camera transform themselves.
 */
#include "qvtoolkit/render/render_engine.h"

// Sections: construction and settings; GL state and projection; transforms; one frame
// (lights, fog, model lists); picking; coordinate conversions; read-back.

#include "qvtoolkit/math/angle.h"
#include "qvtoolkit/render/detail/gl_helpers.h"
#include "qvtoolkit/render/pick_result.h"
#include "qvtoolkit/render/plane.h"
#include "qvtoolkit/render/shape_drawer.h"
#include "qvtoolkit/render/texture_drawer.h"
#include "qvtoolkit/scene/light.h"
#include "qvtoolkit/scene/model.h"
#include "qvtoolkit/scene/projection.h"
#include "qvtoolkit/scene/scene.h"
#include "qvtoolkit/shape/image.h"
#include "qvtoolkit/shape/material.h"
#include "qvtoolkit/shape/shape.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

constexpr double DEGREES_PER_RADIAN = 180.0 / QV_PI;
constexpr double UNPROJECT_TOLERANCE = 1e-8;
// Fixed-function GL guarantees at least eight light slots, so GL_LIGHT0 to GL_LIGHT7 can be used
// without asking the context.
constexpr int MAX_LIGHTS = 8;

// Shared by all engines; initialize and releaseTextures raise it and nothing here lowers it. The
// first initialize takes it from 1 to 2, and the next raise to 3 turns contextsShared on from then
// on.
std::uint32_t engineCounter = 1;

// More than one GL context may exist once a second engine was initialised or an engine
// released its textures: the projection then cannot be trusted between calls.
bool contextsShared()
{
    return engineCounter > 2;
}

bool isFullScene(const qv_DisplayList* scene)
{
    // This type check is what permits the casts to qv_Scene in drawScene and applyFog; a plain
    // display list has no fog, blending or background applied.
    return scene != nullptr && scene->getObjectType() == QV_SCENE;
}

bool isTexturedShape(std::int32_t type)
{
    return type == QV_RECT_TEXTURE || type == QV_TRI_TEXTURE || type == QV_MESH_TEXTURE ||
           type == QV_IFS_TEXTURE;
}

// GL matrices are column-major: the element at row i, column j is array[i + 4j].
qv_Matrix fromColumnMajor(const GLdouble* a)
{
    qv_Matrix m;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // The translation sits in elements 12 to 14 of the GL array, so a[12] lands in
            // m[0][3].
            m[i][j] = a[i + 4 * j];
        }
    }
    return m;
}

// x, y, z of M·(x, y, z, w) divided by its w; false when w is too close to 0.
bool transformPoint(const qv_Matrix& m, double x, double y, double z, qv_Vector& out)
{
    const qv_HVector r = m * qv_HVector(x, y, z, 1.0);
    if (std::fabs(r.w) < UNPROJECT_TOLERANCE) {
        return false;
    }
    out.set(r.x / r.w, r.y / r.w, r.z / r.w);
    return true;
}

}  // namespace

// --- construction and settings ---

qv_RenderEngine::qv_RenderEngine()
    : pointDrawer(std::make_unique<qv_PointDrawer>()),
      lineDrawer(std::make_unique<qv_LineDrawer>()),
      faceDrawer(std::make_unique<qv_FaceDrawer>()),
      textureDrawer(std::make_unique<qv_TextureDrawer>()),
      selectBuffer(SELECT_BUFFER_SIZE, 0u)
{
}

// Defaulted here, where the drawer headers are included, because unique_ptr needs the complete
// types to delete them.
qv_RenderEngine::~qv_RenderEngine() = default;

// Takes a new engine id on each call, so initialising the same engine twice also counts as a
// second engine. The impossible ids of -1 make the first drawn scene look new, which brings its
// projection and fog into GL.
void qv_RenderEngine::initialize(int newWidth, int newHeight)
{
    engineID = static_cast<std::int32_t>(engineCounter);
    ++engineCounter;
    lastProjectionCounter = -1;
    lastSceneID = -1;
    width = newWidth;
    height = newHeight;
    scene = nullptr;
    sizeChanged = false;
    setVertexArrayMode(true);
    textureActive = false;
    textureDrawer->setBindCache(true);
}

// Records the size without touching GL; the viewport and aspect ratio follow in the next
// drawScene, while pick uses the new values at once.
void qv_RenderEngine::setSize(int newWidth, int newHeight)
{
    width = newWidth;
    height = newHeight;
    sizeChanged = true;
}

void qv_RenderEngine::bindScene(qv_DisplayList* newScene)
{
    scene = newScene;
}

void qv_RenderEngine::setVertexArrayMode(bool on)
{
    pointDrawer->setVertexArrayMode(on);
    lineDrawer->setVertexArrayMode(on);
    faceDrawer->setVertexArrayMode(on);
    textureDrawer->setVertexArrayMode(on);
}

// One drawer can answer for all four, since setVertexArrayMode gives them the same value.
bool qv_RenderEngine::getVertexArrayMode() const { return faceDrawer->getVertexArrayMode(); }

void qv_RenderEngine::setTextureBindCache(bool on)
{
    textureDrawer->setBindCache(on);
}

bool qv_RenderEngine::getTextureBindCache() const
{
    return textureDrawer->getBindCache();
}

// Raising the counter has the projection applied again before each later frame and coordinate
// query, at the latest from the second raise on.
void qv_RenderEngine::releaseTextures()
{
    qv_TextureDrawer::releaseAll();
    ++engineCounter;
}

std::uint32_t qv_RenderEngine::getEngineCounter()
{
    return engineCounter;
}

// --- GL state and projection ---

void qv_RenderEngine::setupGLState()
{
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    // Together with the alpha function below, this drops fragments of alpha 0.01 or less, which
    // then leave no depth behind to hide what is drawn later.
    glEnable(GL_ALPHA_TEST);
    // Model scales also stretch the normals; GL has to bring them back to unit length or the
    // lighting would change with the scale.
    glEnable(GL_NORMALIZE);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    // Blending stays off until a scene turns it on.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glShadeModel(GL_FLAT);
    // Filled polygons are pushed back so that lines and points drawn over them stay visible.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 1.0f);
    // Texture rows are read as tightly packed bytes; the default alignment of 4 would expect
    // padding after a row of, say, 15 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPolygonMode(GL_FRONT, GL_FILL);
    glDisable(GL_BLEND);
    glAlphaFunc(GL_GREATER, 0.01f);

    // A new context has the default viewport, projection and fog: the next frame sets them
    // up again even though size, scene and projection are unchanged.
    sizeChanged = true;
    lastSceneID = -1;
    lastProjectionCounter = -1;
    textureActive = false;
}

// Multiplies onto the current matrix, so the caller must have selected GL_PROJECTION and loaded
// identity, or a pick matrix. Without a scene or projection object a 40 degree perspective from 1
// to 6000 is used.
void qv_RenderEngine::applyProjectionObject()
{
    const double aspect = static_cast<double>(width) / static_cast<double>(height);
    const qv_Projection* projection = scene != nullptr ? scene->getProjection() : nullptr;
    if (projection == nullptr) {
        gluPerspective(40.0, aspect, 1.0, 6000.0);
        return;
    }
    // The mode tells the class: only a perspective has mode 1 and only an orthographic
    // projection mode 2.
    if (projection->getProjectionMode() == QV_PROJECTION_PERSPECTIVE) {
        const auto* p = static_cast<const qv_Perspective*>(projection);
        // GLU takes the angle in degrees while the projection object holds radians.
        gluPerspective(p->getFovy() * DEGREES_PER_RADIAN, aspect, p->getNear(), p->getFar());
    } else if (projection->getProjectionMode() == QV_PROJECTION_ORTHOGRAPHIC) {
        const auto* o = static_cast<const qv_Orthographic*>(projection);
        glOrtho(o->getLeft(), o->getRight(), o->getBottom(), o->getTop(), o->getNear(),
                o->getFar());
    }
}

void qv_RenderEngine::applyProjection()
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    applyProjectionObject();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Looking from the origin down -z with +y up is the identity view. The real camera is added
    // later by applyCameraTransform, per frame or per query.
    gluLookAt(0.0, 0.0, 0.0, 0.0, 0.0, -1.0, 0.0, 1.0, 0.0);
}

void qv_RenderEngine::renewIfShared()
{
    if (contextsShared()) {
        applyProjection();
    }
}

// --- transforms ---

void qv_RenderEngine::applyCameraTransform(const qv_Model& camera)
{
    // Builds the inverse of applyModelTransform from positions and angles: opposite signs,
    // opposite order, and from the camera up to its root. GL applies the last call to a vertex
    // first, so a world point is taken into the root's frame first and into the camera's own frame
    // last.
    for (const qv_Model* m = &camera; m != nullptr; m = m->getParent()) {
        const qv_Angle a = m->getAngle();
        const qv_Vector p = m->getPosition();
        glRotated(a.b * DEGREES_PER_RADIAN, 0.0, 0.0, 1.0);
        glRotated(-a.p * DEGREES_PER_RADIAN, 1.0, 0.0, 0.0);
        glRotated(a.h * DEGREES_PER_RADIAN, 0.0, 1.0, 0.0);
        glTranslated(-p.x, -p.y, -p.z);
    }
}

void qv_RenderEngine::applyModelTransform(const qv_Model& model)
{
    // Ancestors go first so that this model's transform is expressed in its parent's frame, and a
    // parent's scale also stretches the child's offset.
    if (const qv_Model* parent = model.getParent()) {
        applyModelTransform(*parent);
    }
    const qv_Angle a = model.getAngle();
    const qv_Vector p = model.getPosition();
    glTranslated(p.x, p.y, p.z);
    glRotated(-a.h * DEGREES_PER_RADIAN, 0.0, 1.0, 0.0);
    glRotated(a.p * DEGREES_PER_RADIAN, 1.0, 0.0, 0.0);
    glRotated(-a.b * DEGREES_PER_RADIAN, 0.0, 0.0, 1.0);
    if (model.isScaled()) {
        const double s = model.getScale();
        // The overall scale multiplies each axis scale: 2 overall and 3 on x stretch x by 6. Being
        // the last call, it acts on the vertices before the rotations and the translation.
        glScaled(model.getScale(0) * s, model.getScale(1) * s, model.getScale(2) * s);
    }
}

// --- one frame ---

void qv_RenderEngine::drawScene(bool pickMode)
{
    // With several contexts around, the recorded size and scene say nothing about what the current
    // context holds, so the projection is set on every frame.
    if (sizeChanged || contextsShared()) {
        applyProjection();
        sizeChanged = false;
    }

    GLfloat clear[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (scene != nullptr) {
        const bool full = isFullScene(scene);
        auto* fullScene = full ? static_cast<qv_Scene*>(scene) : nullptr;
        bool fogDue = false;
        // The projection is set again only when another scene is bound or this scene's projection
        // counter has moved; otherwise fog is the one setting that may still need an update.
        if (scene->getSceneID() == lastSceneID &&
            scene->getProjectionCounter() == lastProjectionCounter) {
            fogDue = full && fullScene->takeFogChanged();
        } else {
            lastSceneID = scene->getSceneID();
            lastProjectionCounter = scene->getProjectionCounter();
            applyProjection();
            if (full) {
                // The result is dropped because a newly seen scene, or one with a new projection,
                // gets its fog applied in either case.
                fullScene->takeFogChanged();
                fogDue = true;
            }
        }
        if (full) {
            if (fullScene->getBlendMode()) {
                glEnable(GL_BLEND);
            } else {
                glDisable(GL_BLEND);
            }
            if (fogDue) {
                applyFog();
            }
            const qv_Color background = fullScene->getBackgroundColor();
            clear[0] = static_cast<GLfloat>(background.getRed());
            clear[1] = static_cast<GLfloat>(background.getGreen());
            clear[2] = static_cast<GLfloat>(background.getBlue());
        }
    }
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // The camera transform must not outlive the frame: queryMatrix multiplies it onto the current
    // modelview and would apply it twice.
    glPushMatrix();
    if (scene != nullptr) {
        applyCameraTransform(*scene->getCamera());
    }
    drawModelLists(pickMode);
    glPopMatrix();
    glFlush();
}

bool qv_RenderEngine::setupLights()
{
    // Slots lit by an earlier frame or scene would otherwise keep shining when this one has fewer
    // lights.
    for (int i = 0; i < MAX_LIGHTS; ++i) {
        glDisable(static_cast<GLenum>(GL_LIGHT0 + i));
    }
    // GL transforms light positions and spot directions by the modelview matrix current at the
    // call. The callers have applied the camera transform by now, so world coordinates can be
    // passed as they are.
    const std::vector<qv_Model*>& lights = scene->getLightList();
    if (lights.empty()) {
        return false;
    }
    int index = 0;
    for (qv_Model* model : lights) {
        // Lights beyond the eighth in the list are ignored.
        if (index == MAX_LIGHTS) {
            break;
        }
        const GLenum light = static_cast<GLenum>(GL_LIGHT0 + index);
        ++index;

        GLfloat v[4];
        const qv_Material* material = model->getEffectiveMaterial();
        qv_colorToFloats(material->getAmbient(), v);
        glLightfv(light, GL_AMBIENT, v);
        qv_colorToFloats(material->getDiffuse(), v);
        glLightfv(light, GL_DIFFUSE, v);
        qv_colorToFloats(material->getSpecular(), v);
        glLightfv(light, GL_SPECULAR, v);

        // The light list holds only models that show a light.
        const qv_Shape* shape = model->getShape();
        if (shape != nullptr && shape->getObjectType() == QV_LIGHT) {
            const auto* source = static_cast<const qv_Light*>(shape);
            const std::int32_t kind = source->getLightType();
            if (kind == QV_LIGHT_PARALLEL) {
                const qv_Vector d = model->getWorldVec();
                // A w of 0 makes the light directional, and GL wants the vector towards the light:
                // a light shining along (0, 0, -1) is passed as (0, 0, 1, 0).
                const GLfloat position[4] = {static_cast<GLfloat>(-d.x), static_cast<GLfloat>(-d.y),
                                             static_cast<GLfloat>(-d.z), 0.0f};
                glLightfv(light, GL_POSITION, position);
                // A slot that carried a spot light before must not keep its cone.
                glLightf(light, GL_SPOT_CUTOFF, 180.0f);
            } else if (kind == QV_LIGHT_POINT || kind == QV_LIGHT_SPOT) {
                const qv_Vector p = model->getWorldPosition();
                // A w of 1 makes this a real position, so the attenuation factors set below take
                // effect.
                const GLfloat position[4] = {static_cast<GLfloat>(p.x), static_cast<GLfloat>(p.y),
                                             static_cast<GLfloat>(p.z), 1.0f};
                glLightfv(light, GL_POSITION, position);
                glLightf(light, GL_LINEAR_ATTENUATION,
                         static_cast<GLfloat>(source->getAttenuation(0)));
                glLightf(light, GL_QUADRATIC_ATTENUATION,
                         static_cast<GLfloat>(source->getAttenuation(1)));
                if (kind == QV_LIGHT_POINT) {
                    // A cutoff of 180 is GL's value for light in all directions and undoes a cone
                    // left in this slot.
                    glLightf(light, GL_SPOT_CUTOFF, 180.0f);
                } else {
                    const qv_Vector d = model->getWorldVec();
                    const GLfloat direction[3] = {static_cast<GLfloat>(d.x),
                                                  static_cast<GLfloat>(d.y),
                                                  static_cast<GLfloat>(d.z)};
                    glLightfv(light, GL_SPOT_DIRECTION, direction);
                    glLightf(light, GL_SPOT_EXPONENT,
                             static_cast<GLfloat>(source->getSpotExponent()));
                    glLightf(light, GL_SPOT_CUTOFF,
                             static_cast<GLfloat>(source->getSpotCutOff() * DEGREES_PER_RADIAN));
                }
            }
        }
        glEnable(light);
    }
    return true;
}

// Requires the bound scene to be a full qv_Scene; drawScene checks that before calling.
void qv_RenderEngine::applyFog()
{
    const auto* s = static_cast<const qv_Scene*>(scene);
    const std::int32_t mode = s->getFogMode();
    if (mode == QV_FOG_NONE) {
        glDisable(GL_FOG);
        return;
    }
    glEnable(GL_FOG);
    if (mode == QV_FOG_LINEAR) {
        glFogi(GL_FOG_MODE, GL_LINEAR);
    } else if (mode == QV_FOG_EXP) {
        glFogi(GL_FOG_MODE, GL_EXP);
    } else if (mode == QV_FOG_EXTRA) {
        // The third kind of fog thickens with the square of the distance.
        glFogi(GL_FOG_MODE, GL_EXP2);
    }
    switch (s->getFogQuality()) {
    case QV_FOG_FASTEST:
        glHint(GL_FOG_HINT, GL_FASTEST);
        break;
    case QV_FOG_NICEST:
        glHint(GL_FOG_HINT, GL_NICEST);
        break;
    case QV_FOG_DONT_CARE:
        glHint(GL_FOG_HINT, GL_DONT_CARE);
        break;
    default:
        break;
    }
    // GL uses the density for the exponential modes and start and end for the linear one; all
    // three are set, whichever mode is active.
    glFogf(GL_FOG_DENSITY, static_cast<GLfloat>(s->getFogDensity()));
    glFogf(GL_FOG_START, static_cast<GLfloat>(s->getFogStart()));
    glFogf(GL_FOG_END, static_cast<GLfloat>(s->getFogEnd()));
    GLfloat color[4];
    qv_colorToFloats(s->getFogColor(), color);
    glFogfv(GL_FOG_COLOR, color);
}

void qv_RenderEngine::drawModelLists(bool pickMode)
{
    if (scene == nullptr) {
        return;
    }
    // Lights are set up in a selection pass too, since both kinds of pass share this path.
    const bool lightsOn = setupLights();
    if (pickMode) {
        // Selection names are indices into this list, so it must be rebuilt from empty on every
        // pass, including the repeated passes in pick.
        pickList.clear();
    }
    textureDrawer->beginPass();
    for (qv_Model* model : scene->getModelList()) {
        drawModel(model, lightsOn, pickMode);
    }
    const std::vector<qv_Model*>& overlays = scene->getOverlayList();
    if (!overlays.empty()) {
        // Overlays cover whatever was drawn before them, in list order, at any depth.
        glDisable(GL_DEPTH_TEST);
        for (qv_Model* model : overlays) {
            drawModel(model, lightsOn, pickMode);
        }
        glEnable(GL_DEPTH_TEST);
    }
}

void qv_RenderEngine::drawModel(qv_Model* model, bool lightsOn, bool pickMode)
{
    if (pickMode) {
        // Leaving before a name is taken keeps names and list positions in step.
        if (!model->getPickMode()) {
            return;
        }
        // The size before the append is the index the model is about to get: the first pickable
        // model is named 0. A model without a shape still takes an index, though it draws nothing.
        glLoadName(static_cast<GLuint>(pickList.size()));
        pickList.push_back(model);
    }
    qv_Shape* shape = model->getShape();
    if (shape == nullptr) {
        return;
    }
    glPushMatrix();
    applyModelTransform(*model);
    // Both hooks run inside the pushed matrix, so GL calls made in them work in the model's own
    // coordinates.
    model->preDraw();
    if (isTexturedShape(shape->getObjectType())) {
        textureDrawer->draw(model, lightsOn, pickMode);
        // Remembered across models and frames, so that texturing is switched off just once, when
        // the next untextured model is drawn.
        textureActive = true;
    } else {
        const std::int32_t mode = model->getDrawMode();
        if (mode != 0) {
            if (textureActive) {
                glDisable(GL_TEXTURE_2D);
                textureActive = false;
            }
            // Faces go first; their polygon offset then lets points and lines at the same depth
            // pass the depth test.
            if ((mode & QV_DRAW_FACES) != 0) {
                faceDrawer->draw(model, lightsOn, mode, pickMode);
            }
            if ((mode & QV_DRAW_POINTS) != 0) {
                pointDrawer->draw(model, pickMode);
            }
            if ((mode & QV_DRAW_LINES) != 0) {
                lineDrawer->draw(model, pickMode);
            }
            // Drawing with an unlit material turns lighting off, so the pass's setting is put back
            // for the next model.
            qv_setLighting(lightsOn);
        }
    }
    model->postDraw();
    glPopMatrix();
}

// --- picking ---

void qv_RenderEngine::pick(qv_PickResult* result, int pickSize, int x, int y)
{
    if (result == nullptr) {
        return;
    }
    if (pickSize < 1) {
        // GLU ignores an empty square and would select the whole window.
        result->clear();
        return;
    }
    GLint hits = selectionPass(pickSize, x, y);
    // A dense mesh fills the buffer with the elements under a few pixels: grow it and pick
    // again rather than lose every hit. The grown buffer is kept for the next picks.
    const std::size_t largest = MAX_SELECT_BUFFER_SIZE;
    // GL returns a negative count on overflow. Each retry quadruples the buffer, capped at the
    // largest size, so 1000 entries would become 4000 and then 16000; reaching the cap exactly
    // ends the loop.
    while (hits < 0 && selectBuffer.size() < largest) {
        selectBuffer.assign(std::min(selectBuffer.size() * 4, largest), 0u);
        hits = selectionPass(pickSize, x, y);
    }
    result->clear();
    // Each record: name count, minimum and maximum depth, then the names (the model's
    // index in the pick list and the element name). Records are walked by their own name
    // count and checked against the buffer and the pick list; a negative count means the
    // largest buffer overflowed and nothing is reported.
    std::size_t at = 0;
    const std::size_t end = selectBuffer.size();
    for (GLint h = 0; h < hits; ++h) {
        // Each advance of the position is checked first, so it cannot pass the end and this
        // unsigned subtraction cannot wrap.
        if (end - at < 3) {
            break;
        }
        const std::size_t names = selectBuffer[at];
        at += 3;
        if (names > end - at) {
            break;
        }
        // A record with a single name holds just the model's index and no element, so it is
        // skipped.
        if (names >= 2) {
            const std::size_t modelIndex = selectBuffer[at];
            const std::uint32_t element = selectBuffer[at + 1];
            if (modelIndex < pickList.size()) {
                // The remainder by 3 gives the kind and the quotient the id: 21 is face 7, 22 is
                // edge 7 and 23 is vertex 7.
                std::int32_t kind = QV_PICKED_FACE;
                if (element % 3 == 1) {
                    kind = QV_PICKED_EDGE;
                } else if (element % 3 == 2) {
                    kind = QV_PICKED_VERTEX;
                }
                result->append(pickList[modelIndex], static_cast<std::int32_t>(element / 3), kind);
            }
        }
        at += names;
    }

    // The selection pass leaves the projection narrowed to the pick square and the camera in the
    // modelview matrix; this restores both for later queries.
    applyProjection();
}

int qv_RenderEngine::selectionPass(int pickSize, int x, int y)
{
    glViewport(0, 0, width, height);
    GLint pickViewport[4];
    glGetIntegerv(GL_VIEWPORT, pickViewport);
    // GL must be given the buffer before it enters selection mode, and writes to it until the mode
    // is left. The vector may therefore be resized between passes but not during one.
    glSelectBuffer(static_cast<GLsizei>(selectBuffer.size()), selectBuffer.data());
    glRenderMode(GL_SELECT);
    glInitNames();
    // Reserves the stack entry that glLoadName replaces for each model; on an empty stack that
    // call is an error.
    glPushName(0);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Must come before the projection, so that it enlarges the pick square to fill the already
    // projected view. GL counts y from the bottom, hence height - y.
    gluPickMatrix(static_cast<GLdouble>(x), static_cast<GLdouble>(height - y),
                  static_cast<GLdouble>(pickSize), static_cast<GLdouble>(pickSize), pickViewport);
    applyProjectionObject();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0.0, 0.0, 0.0, 0.0, 0.0, -1.0, 0.0, 1.0, 0.0);

    if (scene != nullptr) {
        applyCameraTransform(*scene->getCamera());
        drawModelLists(true);
    }
    // Leaving selection mode returns the number of hit records, or a negative number when the
    // buffer was too small.
    return glRenderMode(GL_RENDER);
}

// --- coordinate conversions ---

qv_Matrix qv_RenderEngine::queryMatrix()
{
    // Produces the matrix from world to clip coordinates, with the camera applied as in drawScene.
    // It also refreshes the viewport member, which unproject and worldToScreen read afterwards.
    GLdouble projection[16];
    GLdouble modelview[16];
    glPushMatrix();
    if (scene != nullptr) {
        applyCameraTransform(*scene->getCamera());
    }
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glPopMatrix();
    return fromColumnMajor(projection) * fromColumnMajor(modelview);
}

bool qv_RenderEngine::unproject(double x, double y, qv_Vector& nearPoint, qv_Vector& farPoint)
{
    // Has to run before the viewport is tested, because queryMatrix fills it in.
    qv_Matrix a = queryMatrix();
    if (!a.invert() || viewport[2] == 0 || viewport[3] == 0) {
        return false;
    }
    // Maps pixels to GL's range of -1 to 1: in a viewport 800 wide starting at 0, x = 400 gives 0.
    const double nx = (x - viewport[0]) * 2.0 / viewport[2] - 1.0;
    // Window y runs downwards and GL's upwards. With a height of 600, row 599 becomes 0 and so -1,
    // and row 299 becomes 300 and so 0.
    const double ny = ((height - y - 1.0) - viewport[1]) * 2.0 / viewport[3] - 1.0;
    // Depth -1 lies on the near plane and 1 on the far plane, so the two points span the line of
    // sight through the pixel.
    return transformPoint(a, nx, ny, -1.0, nearPoint) && transformPoint(a, nx, ny, 1.0, farPoint);
}

bool qv_RenderEngine::rayThrough(double x, double y, const qv_Vector* out, qv_Vector& nearPoint,
                                 qv_Vector& farPoint)
{
    renewIfShared();
    // The null tests come first, so the matrix is neither queried nor inverted when there is no
    // scene or nowhere to put the result.
    return scene != nullptr && out != nullptr && unproject(x, y, nearPoint, farPoint);
}

bool qv_RenderEngine::screenToWorld(double x, double y, double distance, qv_Vector* out)
{
    qv_Vector nearPoint;
    qv_Vector farPoint;
    if (!rayThrough(x, y, out, nearPoint, farPoint)) {
        return false;
    }
    // Gives just the direction; the distance is counted from the camera's position, not from the
    // near plane. A camera at (0, 0, 10) looking along -z with distance 4 yields (0, 0, 6).
    qv_Vector direction = farPoint - nearPoint;
    if (!direction.normalize()) {
        return false;
    }
    *out = scene->getCamera()->getWorldPosition() + direction * distance;
    return true;
}

bool qv_RenderEngine::screenToPlane(double x, double y, const qv_Plane& plane, qv_Vector* out)
{
    qv_Vector nearPoint;
    qv_Vector farPoint;
    // The crossing is not limited to the stretch between the near and far points, so a plane in
    // front of the near plane or past the far one still gives a point.
    return rayThrough(x, y, out, nearPoint, farPoint) && plane.intersectPoint(nearPoint, farPoint, out);
}

bool qv_RenderEngine::worldToScreen(const qv_Vector& point, qv_Vector* out)
{
    renewIfShared();
    if (out == nullptr) {
        return false;
    }
    qv_Vector r;
    if (!transformPoint(queryMatrix(), point.x, point.y, point.z, r)) {
        return false;
    }
    // Reverses the mapping in unproject: in an 800 by 600 window the centre gives (400, 299), and
    // z becomes a depth from 0 at the near plane to 1 at the far plane. Points outside the window
    // get coordinates outside it and still return true.
    out->set(viewport[2] * (r.x + 1.0) * 0.5 + viewport[0],
             viewport[1] + height - 1.0 - viewport[3] * (r.y + 1.0) * 0.5, (r.z + 1.0) * 0.5);
    return true;
}

// --- read-back ---

bool qv_RenderEngine::readPixels(qv_Image* image, bool backBuffer)
{
    if (image == nullptr || width < 1 || height < 1) {
        return false;
    }
    if (image->getWidth() != width || image->getHeight() != height) {
        image->allocate(width, height, true);
        // The size is read back because allocate may leave it unchanged, and the copy below writes
        // width by height pixels.
        if (image->getWidth() != width || image->getHeight() != height) {
            return false;  // the image refused the size
        }
    }
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t h = static_cast<std::size_t>(height);
    pixelBuffer.resize(w * h * 3);
    glReadBuffer(backBuffer ? GL_BACK : GL_FRONT);
    // Rows must be packed without padding to match the buffer: at width 5 a row takes 15 bytes,
    // and the default alignment of 4 would make GL step 16 and write past the end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixelBuffer.data());
    for (std::size_t i = 0; i < h; ++i) {
        // GL delivers the bottom row first, while row 0 of the image is the top: at height 3 the
        // rows go to 2, 1 and 0.
        const int row = height - 1 - static_cast<int>(i);
        for (std::size_t j = 0; j < w; ++j) {
            const unsigned char* p = &pixelBuffer[(i * w + j) * 3];
            image->putPixel(static_cast<int>(j), row, p[0], p[1], p[2]);
        }
    }
    return true;
}
