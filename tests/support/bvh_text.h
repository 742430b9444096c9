#ifndef QV_TESTS_SUPPORT_BVH_TEXT_H
#define QV_TESTS_SUPPORT_BVH_TEXT_H

#include <sstream>
#include <string>

#include "qvtoolkit/formats/bvh/bvh_motion.h"

// Everything a BVH read gave, as text to compare: the counts, the joint names and every
// joint's position and angle at every frame, to the last digit.
inline std::string bvhMotionText(const qv_BVHMotion& motion)
{
    std::ostringstream out;
    out.precision(17);
    out << motion.getJointCount() << " joints, " << motion.getChannelCount() << " channels, "
        << motion.getFrameCount() << " frames of " << motion.getFrameTime() << '\n';
    for (int j = 0; j < motion.getJointCount(); ++j) out << motion.getJointName(j) << '\n';
    for (int f = 0; f < motion.getFrameCount(); ++f) {
        for (int j = 0; j < motion.getJointCount(); ++j) {
            const qv_Vector p = motion.getPosition(j, f);
            const qv_Angle a = motion.getAngle(j, f);
            out << p.x << ' ' << p.y << ' ' << p.z << ' ' << a.h << ' ' << a.p << ' ' << a.b << '\n';
        }
    }
    return out.str();
}

#endif
