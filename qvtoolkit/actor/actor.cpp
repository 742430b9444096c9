// Actor: construction, clearing, scene entry and read access. Loading is in
// actor_object.cpp and actor_joint.cpp; motions and playback live with the motion code.

#include "qvtoolkit/actor/actor.h"

#include "qvtoolkit/scene/scene.h"
#include "qvtoolkit/shape/image.h"
#include "qvtoolkit/shape/shape.h"

Actor::Actor()
{
    clear();
}

Actor::~Actor()
{
    clear();
}

void Actor::clear()
{
    for (auto& shape : shapes) shape.reset();
    for (auto& model : objectModels) {
        // The scene was given raw pointers, so each model is taken out of it before being deleted.
        if (scene != nullptr && model) scene->removeModel(model.get());
        model.reset();
    }
    for (auto& model : jointModels) model.reset();
    for (auto& image : textures) image.reset();

    shapes.clear();
    objectModels.clear();
    jointModels.clear();
    textures.clear();
    objectNames.clear();
    textureNames.clear();
    materialTextureIndex.clear();
    objectMaterialIndex.clear();
    materials.clear();
    parentTable.clear();
    motions.clear();
    fileName.clear();

    objectCount = 0;
    treeBuilt = false;
    motionFrames.clear();
    motionLengths.clear();
    currentMotion = 0;
    loopCount = 0;
    // Forgetting the scene keeps a later clear, such as the destructor's, from touching one that
    // may be gone by then.
    scene = nullptr;
}

void Actor::addToScene(qv_Scene& target)
{
    // Enters the object models that exist at this call, so it has to follow loading; with no
    // character loaded it only remembers the scene.
    for (std::int32_t i = 0; i < objectCount; ++i) target.addModel(objectModels[i].get());
    scene = &target;
}

qv_Model* Actor::getJointModel(std::int32_t i) const
{
    if (i < 0 || static_cast<std::size_t>(i) >= jointModels.size()) return nullptr;
    return jointModels[i].get();
}

qv_Model* Actor::getObjectModel(std::int32_t i) const
{
    if (i < 0 || static_cast<std::size_t>(i) >= objectModels.size()) return nullptr;
    return objectModels[i].get();
}

qv_Shape* Actor::getShape(std::int32_t i) const
{
    // Object 0 has no mesh, so object i keeps its shape at index i - 1: with three shapes, 1 to 3
    // are valid and 3 reads shapes[2].
    if (i < 1 || static_cast<std::size_t>(i) > shapes.size()) return nullptr;
    return shapes[i - 1].get();
}

qv_Image* Actor::getTexture(std::int32_t k) const
{
    if (k < 0 || static_cast<std::size_t>(k) >= textures.size()) return nullptr;
    return textures[k].get();
}
