#ifndef QV_TESTS_FUZZ_ACTOR_SUPPORT_H
#define QV_TESTS_FUZZ_ACTOR_SUPPORT_H

// What the two actor fuzz targets share: silent output, and using a loaded character the
// way the program does (scene entry, world placement of every model, clearing).

#include <cstdint>

#include "qvtoolkit/actor/actor.h"
#include "qvtoolkit/base/output.h"
#include "qvtoolkit/scene/scene.h"

namespace actor_fuzz {

// Swallows alerts and window lines, so the targets print nothing per input.
class SilentSinks : public qv_OutputSinks {
public:
    void alert(const std::string&) override {}
    void addWindowLines(qv_OutputWindowKind, const std::vector<std::string>&) override {}
    void clearWindow(qv_OutputWindowKind) override {}
    void destroyWindow(qv_OutputWindowKind) override {}
};

inline void silence()
{
    static SilentSinks sinks;
    qv_setOutputSinks(&sinks);
    setErrorOutput(QV_ERROUT_NONE);
}

// Keeps computed values alive.
inline volatile double sink = 0;

inline void check(bool condition)
{
    if (!condition) __builtin_trap();
}

// Enters the character into a scene, composes every model's world placement, then clears
// the actor and checks that the scene lost every model it had from it.
inline void useCharacter(Actor& actor)
{
    qv_Scene scene;
    actor.addToScene(scene);
    const std::int32_t count = actor.getObjectCount();
    check(scene.getModelList().size() <= static_cast<std::size_t>(count));
    double sum = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        check(actor.getJointModel(i) != nullptr && actor.getObjectModel(i) != nullptr);
        sum += actor.getObjectModel(i)->getWorldPosition().y + actor.getJointModel(i)->getWorldPosition().x;
        if (i > 0) check(actor.getShape(i) == actor.getObjectModel(i)->getShape());
    }
    sink = sum;
    actor.clear();
    check(scene.getModelList().empty());
    check(actor.getObjectCount() == 0 && actor.getJointModel(0) == nullptr);
}

}  // namespace actor_fuzz

#endif
