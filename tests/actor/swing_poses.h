#ifndef QV_TESTS_ACTOR_SWING_POSES_H
#define QV_TESTS_ACTOR_SWING_POSES_H

// World poses of the stick character's four joints (base, body, arm, hand, in a chain) while
// the fixture motion swing.qvm plays from the rest pose, worked out by hand:
//   base: key 0 at z = -2 approached from z = 0 in 4 frames, then linear to z = 6 in 4;
//   body: a quarter turn of heading, spherical, frames 3 to 5;
//   arm:  60 degrees of pitch, normalised linear, frames 3 to 5; then back, decelerating,
//         while it moves from y = 10 to y = 12, frames 7 and 8;
//   hand: accelerating from x = 5 to x = 7, frames 3 to 5; stepping back to 5 at frame 7.
// The motion's length is 9: calls 1 to 10 play frames 1 to 10, call 11 wraps to frame 1.

#include <cmath>
#include <cstdint>
#include <vector>

struct JointPose {
    double x, y, z, h, p, b;
};

constexpr std::int32_t kSwingCalls = 12;

// Entry (call - 1) * 4 + joint.
inline std::vector<JointPose> swingPoses()
{
    const double deg = 3.141592653589793 / 180;
    // Angle of the normalised chord point at t between no turn and a turn by theta.
    auto chord = [](double t, double theta) {
        return 2 * std::atan2(t * std::sin(theta / 2), (1 - t) + t * std::cos(theta / 2));
    };
    const double decelWeight = 1.0 / 27;  // (1 - 2/3)³, the weight of the 60 degree key
    const double decelPitch = 2 * std::atan2(decelWeight * std::sin(30 * deg),
                                             decelWeight * std::cos(30 * deg) + 1 - decelWeight);
    struct Row {
        double baseZ, bodyH, armP, armY, handX;
    };
    const Row rows[kSwingCalls] = {
        {-1, 0, 0, 10, 5},
        {-1.75, 0, 0, 10, 5},
        {-2, 45 * deg, 30 * deg, 10, 5 + 2.0 / 8},
        {-2, 67.5 * deg, chord(0.75, 60 * deg), 10, 5 + 2 * 27.0 / 64},
        {2, 90 * deg, 60 * deg, 10, 7},
        {4, 90 * deg, 60 * deg, 10, 7},
        {6, 90 * deg, decelPitch, 10 * decelWeight + 12 * (1 - decelWeight), 5},
        {6, 90 * deg, 0, 12, 5},
        {6, 90 * deg, 0, 12, 5},
        {6, 90 * deg, 0, 12, 5},
        {2, 0, 0, 10, 5},
        {-1, 0, 0, 10, 5},
    };
    std::vector<JointPose> poses;
    for (const Row& r : rows) {
        poses.push_back({0, 0, r.baseZ, 0, 0, 0});
        poses.push_back({0, 0, r.baseZ, r.bodyH, 0, 0});
        poses.push_back({0, r.armY, r.baseZ, r.bodyH, r.armP, 0});
        // The hand joint lies handX along the arm's x axis, which the pitch leaves alone.
        poses.push_back({r.handX * std::cos(r.bodyH), r.armY, r.baseZ + r.handX * std::sin(r.bodyH),
                         r.bodyH, r.armP, 0});
    }
    return poses;
}

#endif
