#ifndef QVTOOLKIT_SHAPE_SKIN_ANIMATION_H
#define QVTOOLKIT_SHAPE_SKIN_ANIMATION_H

#include "qvtoolkit/math/vector.h"

class qv_BVHMotion;

// The animation object a mesh owns: it moves every vertex from its rest position for a
// given time. This one holds no skeleton yet (the skinned-mesh reader fills it), so it maps
// every vertex to the origin.
class qv_SkinAnimation {
public:
    qv_SkinAnimation() = default;
    qv_SkinAnimation(const qv_SkinAnimation&) = delete;
    qv_SkinAnimation& operator=(const qv_SkinAnimation&) = delete;
    ~qv_SkinAnimation() = default;

    // Poses the skeleton for time t.
    void setTime(double t);
    // Position of output vertex i, given its rest position, in the current pose.
    qv_Vector mapVertex(int i, const qv_Vector& restPosition) const;
    // Replaces the animations with those of a motion; a null motion changes nothing.
    void setBVHMotion(const qv_BVHMotion* motion);
};

#endif
