#ifndef QV_TOOLS_CHARACTER_MOTIONS_H
#define QV_TOOLS_CHARACTER_MOTIONS_H

// Key poses of the walk, the punch and the kick, and the posing the preview shares.

#include "tools/character/body.h"

#include <string>
#include <vector>

namespace character {

// Blend types of the motion file.
enum Interpolation { kLinear = 0, kSmooth = 1, kAccel = 2, kDecel = 3, kStep = 4, kHide = 5 };

struct Key {
    Quat rotation;
    Vec3 position;  // joint position in its parent's frame
    int span = 1;   // frames from the previous key
    int type = kLinear;
};

struct Motion {
    std::string fileName;  // e.g. "walk.qvm"
    std::vector<std::vector<Key>> tracks;  // one per joint, joint 0 first
    int length() const;    // frames of the longest track
};

// Orientation and position of every joint in its parent's frame.
struct JointPose {
    Quat rotation;
    Vec3 position;
};
using Pose = std::vector<JointPose>;

// A joint's placement in the model's frame: p -> rotation * p + translation.
struct Placement {
    Quat rotation;
    Vec3 translation;
    Vec3 apply(const Vec3& p) const { return rotation.rotate(p) + translation; }
};

Pose restPose(const Character& c);
// Placements of all joints; a part's vertex v lands at placement[joint].apply(v - pivot).
std::vector<Placement> placeJoints(const Character& c, const Pose& pose);

// The pose shown at frame `frame` of a motion, playing the keys as the player does, starting
// from `start` (the pose the joints had when the motion began).
Pose evaluateMotion(const Motion& m, const Pose& start, int frame);

std::vector<Motion> buildMotions(const Character& c);

}  // namespace character

#endif
