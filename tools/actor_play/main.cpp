// qv_actor_play MODEL.mqo JOINTS.qvc MOTION.qvm [FRAMES]
//
// Loads a character and one motion, plays FRAMES frames (default: one pass, the motion's
// length + 1) with no display, and prints one line per joint and frame:
//
//   call frame joint name x y z h p b
//
// call counts the play calls from 1, frame is the motion's frame counter after the call,
// x y z the joint's world position and h p b its world heading, pitch and bank in radians.
// Load failures go to standard error and end the program with status 1.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "qvtoolkit/actor/actor.h"
#include "qvtoolkit/base/output.h"
#include "qvtoolkit/math/angle.h"
#include "qvtoolkit/math/vector.h"

namespace {

int usage()
{
    std::fprintf(stderr, "usage: qv_actor_play MODEL.mqo JOINTS.qvc MOTION.qvm [FRAMES]\n");
    return 2;
}

bool readFrames(const char* text, long& frames)
{
    char* end = nullptr;
    errno = 0;
    frames = std::strtol(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && frames >= 0 && frames <= 100000000L;
}

void printPoses(const Actor& actor, long call)
{
    const std::int32_t frame = actor.getMotionFrames().empty() ? 0 : actor.getMotionFrames()[0];
    for (std::int32_t i = 0; i < actor.getObjectCount(); ++i) {
        const qv_Model* joint = actor.getJointModel(i);
        if (!joint) continue;
        const qv_Vector p = joint->getWorldPosition();
        const qv_Angle a = joint->getWorldAngle();
        std::printf("%ld %d %d %s %.9f %.9f %.9f %.9f %.9f %.9f\n", call, frame, i,
                    actor.getObjectNames()[i].c_str(), p.x, p.y, p.z, a.h, a.p, a.b);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 5) return usage();
    long frames = -1;
    if (argc == 5 && !readFrames(argv[4], frames)) return usage();

    // Toolkit errors (a bad key, an unreadable mesh) are worth seeing when checking files.
    setErrorOutput(QV_ERROUT_STDERR);

    Actor actor;
    if (!actor.loadObject(argv[1])) {
        std::fprintf(stderr, "%s: Object Read Error.\n", argv[1]);
        return 1;
    }
    if (!actor.loadJoint(argv[2])) {
        std::fprintf(stderr, "%s: Joint Read Error.\n", argv[2]);
        return 1;
    }
    if (!actor.loadMotion(argv[3])) {
        std::fprintf(stderr, "%s: Motion Read Error.\n", argv[3]);
        return 1;
    }
    const std::int32_t length = actor.getMotionLengths()[0];
    if (frames < 0) frames = static_cast<long>(length) + 1;
    if (length == 0) std::fprintf(stderr, "%s: the motion has no frames\n", argv[3]);

    std::printf("# call frame joint name x y z h p b (length %d)\n", length);
    for (long call = 1; call <= frames; ++call) {
        actor.playMotion(0);
        printPoses(actor, call);
    }
    return 0;
}
