#ifndef QVTOOLKIT_RENDER_RENDER_ENGINE_H
#define QVTOOLKIT_RENDER_RENDER_ENGINE_H

// Turns a bound scene into OpenGL 1.1 calls: initial GL state, viewport and projection,
// camera and model transforms, up to eight lights, fog, blending, the model and overlay
// lists in list order, the selection pass of picking, conversions between window and world
// coordinates, and read-back of the frame. Every GL call goes to the context that is
// current when the engine is called; the engine never makes a context current.

#include "qvtoolkit/math/matrix.h"
#include "qvtoolkit/math/vector.h"

#include <cstdint>
#include <memory>
#include <vector>

class qv_DisplayList;
class qv_FaceDrawer;
class qv_Image;
class qv_LineDrawer;
class qv_Model;
class qv_PickResult;
class qv_Plane;
class qv_PointDrawer;
class qv_TextureDrawer;

class qv_RenderEngine {
public:
    // Size of the GL selection buffer in 32-bit words at the start, and the most it grows to
    // when a pick overflows it.
    static constexpr int SELECT_BUFFER_SIZE = 2560;
    static constexpr int MAX_SELECT_BUFFER_SIZE = 1 << 25;

    qv_RenderEngine();
    ~qv_RenderEngine();
    qv_RenderEngine(const qv_RenderEngine&) = delete;
    qv_RenderEngine& operator=(const qv_RenderEngine&) = delete;

    // Takes the next engine id, forgets the scene and everything seen of it, stores the
    // size, turns vertex arrays and the texture bind cache on.
    void initialize(int width, int height);
    // New viewport size; the next frame renews viewport and projection.
    void setSize(int width, int height);
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    std::int32_t getEngineID() const { return engineID; }

    // The scene to draw (not owned); null unbinds.
    void bindScene(qv_DisplayList* scene);
    qv_DisplayList* getScene() const { return scene; }

    // Whether the drawers may submit whole meshes from client vertex arrays.
    void setVertexArrayMode(bool on);
    bool getVertexArrayMode() const;
    // Whether the texture drawer skips binding the texture it bound last in a pass.
    void setTextureBindCache(bool on);
    bool getTextureBindCache() const;

    // Initial GL state of a new context. It also makes the next frame set up viewport,
    // projection and fog again, since a new context holds none of them.
    void setupGLState();
    // One frame: projection when due, background, fog and blending, camera, lights, the
    // model list and then the overlay list without depth test. The window passes false;
    // buffers are swapped by the caller.
    void drawScene(bool pickMode);
    // Viewport, the scene's projection (or a 40 degree perspective without a scene) and
    // the view looking down -z.
    void applyProjection();

    // Selection pass over the pickSize square centred at window point (x, y), y growing
    // downwards: every element of every pickable model drawn there, in drawing order.
    // A null result does nothing; a square smaller than one pixel finds nothing. When the
    // hits overflow the selection buffer, it grows and the pass runs again; only hits beyond
    // the largest buffer find nothing.
    void pick(qv_PickResult* result, int pickSize, int x, int y);

    // Point at `distance` from the camera along the ray through window point (x, y).
    // False without a scene, without out, or when the point cannot be unprojected.
    bool screenToWorld(double x, double y, double distance, qv_Vector* out);
    // Crossing of the ray through window point (x, y) with the plane. False without a
    // scene, without out, when the point cannot be unprojected or when the ray is
    // parallel to the plane.
    bool screenToPlane(double x, double y, const qv_Plane& plane, qv_Vector* out);
    // Window x, y (y growing downwards) and depth in [0, 1] of a world point. False
    // without out or for a point on the camera plane.
    bool worldToScreen(const qv_Vector& point, qv_Vector* out);

    // Copies the back or front buffer into the image, resizing it to the viewport size;
    // every pixel gets alpha 255. False for a null image, a size below one pixel or an
    // image that cannot take the size.
    bool readPixels(qv_Image* image, bool backBuffer);

    // Deletes every texture object the texture drawers made. Once this happened, or a
    // second engine was initialised, every engine renews its projection on every frame
    // and before every conversion, as more than one context may exist.
    void releaseTextures();

    // The process-wide engine counter: 1 at start, +1 for every initialisation and every
    // release of the textures.
    static std::uint32_t getEngineCounter();

    // Inverse placement of a camera model (and of its parents), scale never applied, on
    // the current GL matrix.
    static void applyCameraTransform(const qv_Model& camera);
    // Placement of a model, its parents' first, with its scale, on the current GL matrix.
    static void applyModelTransform(const qv_Model& model);

private:
    void applyProjectionObject();
    bool setupLights();
    void applyFog();
    void drawModelLists(bool pickMode);
    void drawModel(qv_Model* model, bool lightsOn, bool pickMode);
    // One selection pass into the select buffer; GL's hit count (negative on overflow).
    int selectionPass(int pickSize, int x, int y);
    // Projection × modelview with the scene camera applied; fills the viewport cache.
    qv_Matrix queryMatrix();
    // Near and far points of window point (x, y); false when either cannot be computed.
    bool unproject(double x, double y, qv_Vector& nearPoint, qv_Vector& farPoint);
    // The conversions' common start: renewal, then the near and far points under (x, y);
    // false without a scene or without out.
    bool rayThrough(double x, double y, const qv_Vector* out, qv_Vector& nearPoint, qv_Vector& farPoint);
    // Renews the projection when more than one context may exist.
    void renewIfShared();

    std::unique_ptr<qv_PointDrawer> pointDrawer;
    std::unique_ptr<qv_LineDrawer> lineDrawer;
    std::unique_ptr<qv_FaceDrawer> faceDrawer;
    std::unique_ptr<qv_TextureDrawer> textureDrawer;
    std::int32_t engineID = 0;
    qv_DisplayList* scene = nullptr;
    std::int32_t lastProjectionCounter = -1;
    std::int32_t lastSceneID = -1;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> selectBuffer;
    bool sizeChanged = false;
    bool textureActive = false;
    std::vector<qv_Model*> pickList;
    int viewport[4] = {0, 0, 0, 0};
    std::vector<unsigned char> pixelBuffer;
};

#endif
