#ifndef QVTOOLKIT_SCENE_SCENE_H
#define QVTOOLKIT_SCENE_SCENE_H

#include "qvtoolkit/scene/model.h"
#include "qvtoolkit/scene/projection.h"
#include "qvtoolkit/shape/base_object.h"
#include "qvtoolkit/shape/color.h"

#include <cstdint>
#include <vector>

class qv_IDPool;

// The process-wide pool of scene ids (lowest id 1, last freed first).
qv_IDPool& qv_SceneIDPool();

// What a render window draws: ordered lists of models, overlay models and light models (none
// of them owned), the camera model and the projection. Each list holds a model at most once;
// entering a model again moves it to the end. A model destroyed while listed, or while it is
// the camera, leaves the lists (the camera falls back to the default camera) at once.
// Not copyable: a scene's id is its own.
class qv_DisplayList : public qv_BaseObject {
public:
    qv_DisplayList();
    ~qv_DisplayList();
    qv_DisplayList(const qv_DisplayList&) = delete;
    qv_DisplayList& operator=(const qv_DisplayList&) = delete;

    // A model showing a light goes to the light list, any other to the model list. Null: nothing.
    void addModel(qv_Model* model);
    // Removes the model from the light list and the model list.
    void removeModel(qv_Model* model);
    // Null or a model showing a light: nothing.
    void addOverlayModel(qv_Model* model);
    void removeOverlayModel(qv_Model* model);
    // Empties the three lists and restores the default camera and the own perspective.
    void clearModels();

    // Null restores the default camera.
    void setCamera(qv_Model* model);
    qv_Model* getCamera() const { return camera; }

    // Copies a perspective or orthographic projection into the scene's own object of that
    // kind and makes it current; any other projection (or null) is ignored.
    void setProjection(const qv_Projection* newProjection);
    // The scene's own perspective or orthographic object; change it through setProjection.
    const qv_Projection* getProjection() const { return projection; }
    // Changes whenever the projection is replaced or the lists are cleared.
    std::int32_t getProjectionCounter() const { return projectionCounter; }
    std::int32_t getSceneID() const { return sceneID; }

    const std::vector<qv_Model*>& getModelList() const { return modelList; }
    const std::vector<qv_Model*>& getLightList() const { return lightList; }
    const std::vector<qv_Model*>& getOverlayList() const { return overlayList; }

private:
    // Drops a destroyed model from the scene that listed it.
    class Watcher : public qv_ModelObserver {
    public:
        explicit Watcher(qv_DisplayList& list) : owner(list) {}
        void modelDestroyed(qv_Model* model) override;

    private:
        qv_DisplayList& owner;
    };

    // Whether any list or the camera still refers to the model.
    bool refersTo(const qv_Model* model) const;
    // Starts, respectively stops (when nothing refers to it any more), watching a model.
    void watch(qv_Model* model);
    void unwatchIfUnused(qv_Model* model);
    void bumpProjectionCounter();

    std::vector<qv_Model*> modelList;
    std::vector<qv_Model*> lightList;
    std::vector<qv_Model*> overlayList;
    std::int32_t sceneID;
    qv_Model defaultCamera;
    qv_Model* camera;
    const qv_Projection* projection;
    qv_Perspective perspective;
    qv_Orthographic orthographic;
    std::int32_t projectionCounter = 0;
    Watcher watcher;
};

// Fog modes of a scene; the renderer decides the equation of the third kind.
enum qv_FogMode : std::int32_t {
    QV_FOG_LINEAR = 0,
    QV_FOG_EXP = 1,
    QV_FOG_EXTRA = 2,
    QV_FOG_NONE = 3
};

// Fog quality hints: fastest, nicest, don't care.
enum qv_FogQuality : std::int32_t { QV_FOG_FASTEST = 0, QV_FOG_NICEST = 1, QV_FOG_DONT_CARE = 2 };

// A display list with a background colour, fog settings and a blend switch. Every fog setter
// raises a flag that the renderer takes (and clears) to know it must apply the fog again.
class qv_Scene : public qv_DisplayList {
public:
    qv_Scene();

    // (r, g, b, 1), respectively the colour's four components; out-of-range values are
    // reported by the colour and change nothing.
    void setBackgroundColor(double r, double g, double b);
    void setBackgroundColor(const qv_Color& color);
    qv_Color getBackgroundColor() const { return backgroundColor; }

    void setBlendMode(bool flag) { blendMode = flag; }
    bool getBlendMode() const { return blendMode; }

    void setFogMode(std::int32_t mode);
    void setFogQuality(std::int32_t quality);
    void setFogDensity(double density);
    void setFogRange(double start, double end);
    void setFogColor(const qv_Color& color);
    void setFogColor(double r, double g, double b, double a);

    std::int32_t getFogMode() const { return fogMode; }
    std::int32_t getFogQuality() const { return fogQuality; }
    double getFogDensity() const { return fogDensity; }
    double getFogStart() const { return fogStart; }
    double getFogEnd() const { return fogEnd; }
    qv_Color getFogColor() const { return fogColor; }

    // Whether a fog setting changed since the last call (true once for a new scene).
    bool takeFogChanged();

private:
    std::int32_t fogMode = QV_FOG_NONE;
    std::int32_t fogQuality = QV_FOG_DONT_CARE;
    double fogStart = 1.0;
    double fogEnd = 5.0;
    double fogDensity = 0.35;
    bool fogChanged = true;
    qv_Color fogColor{0.5, 0.5, 0.5};
    qv_Color backgroundColor{0.0, 0.0, 0.0};
    bool blendMode = false;
};

#endif
