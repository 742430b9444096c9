#include "app/demo.h"

#include "qvtoolkit/actor/actor.h"
#include "qvtoolkit/base/output.h"
#include "qvtoolkit/scene/light.h"
#include "qvtoolkit/scene/model.h"
#include "qvtoolkit/scene/scene.h"
#include "qvtoolkit/shape/preset_material.h"

namespace {

// Preset with diffuse 0.8 grey and a faint specular: the light's colour.
constexpr int LIGHT_PRESET = 35;
// Character's vertical movement per frame while an arrow key is held, in world units.
constexpr double ARROW_STEP = 0.5;

}  // namespace

Demo::Demo() = default;

Demo::~Demo()
{
    destroyActor();
    destroySceneObjects();
}

void Demo::buildSceneObjects()
{
    light = std::make_unique<qv_Light>(0);  // parallel light, aimed by its model
    cameraModel = std::make_unique<qv_Model>();
    lightModel = std::make_unique<qv_Model>();
    scene = std::make_unique<qv_Scene>();
    window = std::make_unique<qv_Window>(0, 0, 512, 512, "QV Window");
}

void Demo::buildActor()
{
    actor = std::make_unique<Actor>();
}

void Demo::configure()
{
    if (!scene || !window) return;
    qv_InitPresetMaterials();

    cameraModel->glSetPosition(0, 30, 100);
    cameraModel->glFocus(0, 30, 0);

    lightModel->setShape(light.get());
    lightModel->setMaterial(qv_PresetMaterial[LIGHT_PRESET]);
    lightModel->glFocus(-1, -1, -1);

    scene->addModel(lightModel.get());
    scene->setCamera(cameraModel.get());
    scene->setBackgroundColor(1, 1, 1);

    window->bindScene(scene.get());
}

void Demo::load()
{
    if (!actor || !scene) return;
    if (!actor->loadObject("girl/girl.mqo")) qv_alert("Object Read Error.");
    if (!actor->loadJoint("girl/girl_setup.qvc")) qv_alert("Joint Read Error.");
    // Motions 0, 1 and 2 in this order; a failed file adds no motion.
    for (const char* path : {"girl/walk.qvm", "girl/punch2.qvm", "girl/kick2.qvm"})
        if (!actor->loadMotion(path)) qv_alert("Motion Read Error.");
    // The character faces -z; turned to -x it is seen from the side, facing left.
    actor->getBaseModel().glFocus(-1, 0, 0);
    actor->addToScene(*scene);
    motion = -1;
}

void Demo::preEventStep(bool drawFlag)
{
    if (drawFlag && window) window->drawFrame(true);
}

void Demo::postEventStep()
{
    // Keys pressed before the first frame are ignored: nothing is on screen yet.
    if (!window || !window->hasBeenDrawn()) return;
    keyStep();
}

void Demo::destroyActor()
{
    actor.reset();
}

void Demo::destroySceneObjects()
{
    window.reset();
    scene.reset();
    lightModel.reset();
    cameraModel.reset();
    light.reset();
}

bool Demo::numberKeyHeld(char key)
{
    return window->getKeyState(key, true);
}

bool Demo::arrowKeyHeld(qv_SpecialKeyID key)
{
    return window->getSpecialKeyState(key, false);
}

void Demo::keyStep()
{
    if (!actor) return;
    // First key held wins, in the order 1, 2, 3, 0. A motion that failed to load is simply
    // not there: the actor plays nothing for it and reports it finished.
    if (numberKeyHeld('1'))
        motion = 0;
    else if (numberKeyHeld('2'))
        motion = 1;
    else if (numberKeyHeld('3'))
        motion = 2;
    else if (numberKeyHeld('0'))
        motion = -1;
    // The walk loops; the punch and the kick play once and then hold their last pose.
    if (motion == 0)
        actor->playMotion(motion);
    else if (motion == 1 || motion == 2)
        finishOrPlay();

    // Both apply when both are held.
    qv_Model& base = actor->getBaseModel();
    if (arrowKeyHeld(QV_KEY_UP)) base.glShift(0, ARROW_STEP, 0);
    if (arrowKeyHeld(QV_KEY_DOWN)) base.glShift(0, -ARROW_STEP, 0);
}

void Demo::finishOrPlay()
{
    if (actor->isMotionFinished(motion)) {
        actor->setNowFrame(motion, 0);
        motion = -1;
        return;
    }
    actor->playMotion(motion);
}
