#include "qvtoolkit/shape/skin_animation.h"

void qv_SkinAnimation::setTime(double /*t*/) {}

qv_Vector qv_SkinAnimation::mapVertex(int /*i*/, const qv_Vector& /*restPosition*/) const {
    // No bone influences any vertex, so every weighted sum is empty.
    return qv_Vector(0.0, 0.0, 0.0);
}

void qv_SkinAnimation::setBVHMotion(const qv_BVHMotion* /*motion*/) {}
