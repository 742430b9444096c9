// Fuzz target of the motion file reader. A small character (four objects in a chain) is
// loaded once; every input is read as a motion onto it and, when it loads, played: a pass
// and a wrap, switches to and from another motion with the character in a scene, and jumps
// near the motion's end. The character is loaded anew every few motions so that the motion
// list stays short.
#include "qvtoolkit/actor/actor.h"
#include "tests/fuzz/actor_fuzz_support.h"
#include "qvtoolkit/scene/scene.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

using actor_fuzz::check;
using actor_fuzz::sink;

struct Stage {
    qv_Scene scene;  // first: outlives the actor that refers to it
    Actor actor;
    bool ready = false;
};

bool loadCharacter(Stage& stage)
{
    const std::string dir = std::string(QV_FIXTURE_DIR) + "/qvm/";
    stage.ready = stage.actor.loadObject(dir + "stick.mqo") && stage.actor.loadJoint(dir + "stick.qvc") &&
                  stage.actor.loadMotion(dir + "swing.qvm");
    if (stage.ready) stage.actor.addToScene(stage.scene);
    return stage.ready;
}

void checkMotion(const Motion& motion, std::int32_t objectCount)
{
    check(motion.getTrackCount() == static_cast<std::size_t>(objectCount));
    for (std::size_t i = 0; i < motion.getTrackCount(); ++i) {
        const MotionTrack& track = motion.getTrack(i);
        const std::size_t keys = track.getKeyCount();
        check(track.getKeys().size() == keys && track.getPositions().size() == keys &&
              track.getFrames().size() == keys && track.getTypes().size() == keys);
    }
}

void play(Actor& actor, std::int32_t m, int calls)
{
    for (int call = 0; call < calls; ++call) {
        actor.playMotion(m);
        sink = sink + (actor.isMotionFinished(m) ? 1.0 : 0.0);
    }
    double sum = 0;
    for (std::int32_t i = 0; i < actor.getObjectCount(); ++i) {
        const qv_Model* joint = actor.getJointModel(i);
        sum += joint->getWorldPosition().x + joint->getAngle().h;
    }
    sink = sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Stage stage;
    actor_fuzz::silence();
    if (!stage.ready || stage.actor.getMotions().size() >= 8) {
        if (!loadCharacter(stage)) __builtin_trap();  // the fixture itself must load
    }
    Actor& actor = stage.actor;
    const std::size_t before = actor.getMotions().size();
    const bool loaded = actor.loadMotionData(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::size_t count = actor.getMotions().size();
    check(count == before + (loaded ? 1 : 0));
    check(actor.getMotionFrames().size() == count && actor.getMotionLengths().size() == count);
    if (!loaded) return 0;

    const auto m = static_cast<std::int32_t>(before);
    checkMotion(actor.getMotions()[before], actor.getObjectCount());
    const std::int32_t length = actor.getMotionLengths()[before];
    check(length >= 0);

    play(actor, m, 24);
    play(actor, 0, 2);
    play(actor, m, 3);
    actor.setNowFrame(m, length - 2);
    play(actor, m, 4);
    actor.setNowFrame(m, -3);
    play(actor, m, 2);
    return 0;
}
