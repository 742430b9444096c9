/*
 * Keeps what one scene draws: models it does not own, sorted into model, light and overlay lists,
 * a camera, and a projection copied into the scene's own objects. Listing a model or making it the
 * camera attaches the scene's watcher to it; dropping the last reference detaches the watcher, and
 * a model destroyed earlier is forgotten through the watcher's callback. Lists and camera are
 * changed first, and only then is the model checked for remaining uses. A projection counter and a
 * fog flag tell the renderer what to apply again.
 */
#include "qvtoolkit/scene/scene.h"

#include "qvtoolkit/scene/id_pool.h"
#include "qvtoolkit/shape/shape.h"

#include <algorithm>

namespace {

// A model without a shape counts as no light, so addModel puts it in the model list.
bool showsLight(const qv_Model* model)
{
    const qv_Shape* shape = model->getShape();
    return shape && shape->getObjectType() == QV_LIGHT;
}

void removeAll(std::vector<qv_Model*>& list, const qv_Model* model)
{
    list.erase(std::remove(list.begin(), list.end(), model), list.end());
}

bool contains(const std::vector<qv_Model*>& list, const qv_Model* model)
{
    return std::find(list.begin(), list.end(), model) != list.end();
}

}  // namespace

qv_IDPool& qv_SceneIDPool()
{
    // Made on first use, so that it outlives every scene, static ones included.
    static qv_IDPool pool(1);
    return pool;
}

// ---------------------------------------------------------------------------------------------
// Display list

qv_DisplayList::qv_DisplayList()
    : qv_BaseObject(QV_DISPLAY_LIST), sceneID(qv_SceneIDPool().take()), camera(&defaultCamera),
      projection(&perspective), watcher(*this)
{
}

qv_DisplayList::~qv_DisplayList()
{
    // Listed models outlive the scene: they must not call back into it later.
    for (const std::vector<qv_Model*>* list : {&modelList, &lightList, &overlayList}) {
        for (qv_Model* model : *list) model->removeObserver(&watcher);
    }
    if (camera != &defaultCamera) camera->removeObserver(&watcher);
    modelList.clear();
    lightList.clear();
    overlayList.clear();
    qv_SceneIDPool().release(sceneID);
}

void qv_DisplayList::addModel(qv_Model* model)
{
    if (!model) return;
    std::vector<qv_Model*>& list = showsLight(model) ? lightList : modelList;
    // Taking the model out before appending keeps it unique and moves it to the end: adding A to
    // A, B, C gives B, C, A.
    removeAll(list, model);
    list.push_back(model);
    watch(model);
}

void qv_DisplayList::removeModel(qv_Model* model)
{
    if (!model) return;
    // The list was chosen by the shape the model had when it was added, which may have changed
    // since, so both lists are searched.
    removeAll(lightList, model);
    removeAll(modelList, model);
    unwatchIfUnused(model);
}

void qv_DisplayList::addOverlayModel(qv_Model* model)
{
    if (!model || showsLight(model)) return;
    removeAll(overlayList, model);
    overlayList.push_back(model);
    watch(model);
}

void qv_DisplayList::removeOverlayModel(qv_Model* model)
{
    if (!model) return;
    removeAll(overlayList, model);
    unwatchIfUnused(model);
}

void qv_DisplayList::clearModels()
{
    std::vector<qv_Model*> dropped;
    dropped.swap(modelList);
    dropped.insert(dropped.end(), lightList.begin(), lightList.end());
    dropped.insert(dropped.end(), overlayList.begin(), overlayList.end());
    lightList.clear();
    overlayList.clear();
    // The old camera may be referred to by no list, so it joins the models to be released. If it
    // is the default camera, unwatchIfUnused skips it.
    dropped.push_back(camera);
    camera = &defaultCamera;
    // This must follow the emptying of the lists and the camera reset; otherwise refersTo would
    // still find the models and they would stay watched.
    for (qv_Model* model : dropped) unwatchIfUnused(model);
    // Only the pointer is reset: the perspective keeps the values last copied into it.
    projection = &perspective;
    bumpProjectionCounter();
}

void qv_DisplayList::setCamera(qv_Model* model)
{
    qv_Model* previous = camera;
    camera = model ? model : &defaultCamera;
    // The new camera is in place and watched before the previous one is checked, so setting the
    // same model again finds it still in use and keeps it watched.
    watch(camera);
    unwatchIfUnused(previous);
}

void qv_DisplayList::setProjection(const qv_Projection* newProjection)
{
    if (!newProjection) return;
    switch (newProjection->getProjectionMode()) {
    case QV_PROJECTION_PERSPECTIVE: {
        // Only a qv_Perspective can carry this mode.
        const auto* source = static_cast<const qv_Perspective*>(newProjection);
        // The source's values have passed these same setters, so none is rejected here and the
        // copy is complete. The caller's object is not referred to afterwards.
        perspective.setAll(source->getFovy(), source->getNear(), source->getFar());
        projection = &perspective;
        break;
    }
    case QV_PROJECTION_ORTHOGRAPHIC: {
        const auto* source = static_cast<const qv_Orthographic*>(newProjection);
        orthographic.setAll(source->getLeft(), source->getRight(), source->getBottom(),
                            source->getTop(), source->getNear(), source->getFar());
        projection = &orthographic;
        break;
    }
    default:
        // Returns before the counter moves, so an ignored projection does not look like a change.
        return;
    }
    bumpProjectionCounter();
}

bool qv_DisplayList::refersTo(const qv_Model* model) const
{
    return camera == model || contains(modelList, model) || contains(lightList, model) ||
           contains(overlayList, model);
}

void qv_DisplayList::watch(qv_Model* model)
{
    // The own default camera ends with the scene; there is nothing to watch.
    if (model != &defaultCamera) model->addObserver(&watcher);
}

// One watcher serves all uses of a model. If a model is both in the overlay list and the camera,
// removing it from the overlays leaves it watched, and its destruction still resets the camera.
void qv_DisplayList::unwatchIfUnused(qv_Model* model)
{
    if (model != &defaultCamera && !refersTo(model)) model->removeObserver(&watcher);
}

// The addition is done unsigned because signed overflow is undefined; 2147483647 is followed by
// -2147483648.
void qv_DisplayList::bumpProjectionCounter()
{
    // Wraps instead of overflowing: the renderer only compares it for change.
    projectionCounter = static_cast<std::int32_t>(static_cast<std::uint32_t>(projectionCounter) + 1u);
}

void qv_DisplayList::Watcher::modelDestroyed(qv_Model* model)
{
    // The model is being destroyed and has already dropped this observer: only forget it.
    removeAll(owner.modelList, model);
    removeAll(owner.lightList, model);
    removeAll(owner.overlayList, model);
    // Only addresses are compared here, so nothing is read from the dying model.
    if (owner.camera == model) owner.camera = &owner.defaultCamera;
}

// ---------------------------------------------------------------------------------------------
// Scene

qv_Scene::qv_Scene()
{
    // Replaces the display list type that the base constructor has already set.
    setObjectType(QV_SCENE);
}

void qv_Scene::setBackgroundColor(double r, double g, double b)
{
    backgroundColor.init(r, g, b, 1.0);
}

void qv_Scene::setBackgroundColor(const qv_Color& color)
{
    backgroundColor.init(color.getRed(), color.getGreen(), color.getBlue(), color.getAlpha());
}

void qv_Scene::setFogMode(std::int32_t mode)
{
    fogMode = mode;
    fogChanged = true;
}

void qv_Scene::setFogQuality(std::int32_t quality)
{
    fogQuality = quality;
    fogChanged = true;
}

void qv_Scene::setFogDensity(double density)
{
    fogDensity = density;
    fogChanged = true;
}

void qv_Scene::setFogRange(double start, double end)
{
    fogStart = start;
    fogEnd = end;
    fogChanged = true;
}

void qv_Scene::setFogColor(const qv_Color& color)
{
    fogColor.init(color.getRed(), color.getGreen(), color.getBlue(), color.getAlpha());
    fogChanged = true;
}

void qv_Scene::setFogColor(double r, double g, double b, double a)
{
    fogColor.init(r, g, b, a);
    fogChanged = true;
}

// Reading clears the flag, so one change is seen by one caller only; a second call without a
// setter in between returns false.
bool qv_Scene::takeFogChanged()
{
    const bool changed = fogChanged;
    fogChanged = false;
    return changed;
}
