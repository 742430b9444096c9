// A BVH motion handed to a skinned mesh: the motion's joints become the animations of the
// bones named after them.

#include <new>

#include "qvtoolkit/formats/bvh/bvh_motion.h"
#include "qvtoolkit/shape/skin_animation.h"

void qv_SkinAnimation::setBVHMotion(const qv_BVHMotion* motion)
{
    if (!motion) return;
    try {
        replaceAnimations(motion->makeBoneAnimations());
    } catch (const std::bad_alloc&) {  // the animations cannot be held: keep the old ones
    }
}
