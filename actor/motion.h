#ifndef QV_ACTOR_MOTION_H
#define QV_ACTOR_MOTION_H

#include <cstdint>
#include <vector>

#include "math/quaternion.h"
#include "math/vector.h"

// The keys of one object in one motion: four lists of equal length, in key order.
class MotionTrack {
public:
    std::vector<qv_Quaternion> keys;
    std::vector<qv_Vector> positions;
    std::vector<std::int32_t> frames;  // frames from the previous key to this one
    std::vector<std::int32_t> types;   // how to blend toward this key
};

// One keyframe animation of the whole character: one track per object, index = object.
class Motion {
public:
    std::vector<MotionTrack> tracks;
};

#endif
