// Motion tracks: keys, locating a frame, posing a joint and the blends.

#include "qvtoolkit/actor/motion.h"

#include <cmath>
#include <limits>
#include <string>

#include "qvtoolkit/math/angle.h"
#include "qvtoolkit/scene/matrix_admin.h"

// ---------------------------------------------------------------------------------------
// Keys

void MotionTrack::clear()
{
    keys.clear();
    positions.clear();
    frames.clear();
    types.clear();
    arcs.clear();
}

qv_QuatArc MotionTrack::arcTo(std::size_t k) const
{
    return k > 0 && k < keys.size() ? qv_QuatArc(keys[k - 1], keys[k]) : qv_QuatArc();
}

void MotionTrack::addKey(const qv_Quaternion& key, const qv_Vector& position, std::int32_t frame,
                         std::int32_t type, std::int32_t index)
{
    if (index == -1) {
        keys.push_back(key);
        positions.push_back(position);
        frames.push_back(frame);
        types.push_back(type);
        arcs.push_back(arcTo(keys.size() - 1));
        return;
    }
    if (index < 0 || static_cast<std::size_t>(index) >= keys.size()) return;
    keys.insert(keys.begin() + index, key);
    positions.insert(positions.begin() + index, position);
    frames.insert(frames.begin() + index, frame);
    types.insert(types.begin() + index, type);
    // The new key ends one arc and starts the next.
    const std::size_t k = static_cast<std::size_t>(index);
    arcs.insert(arcs.begin() + index, arcTo(k));
    arcs[k + 1] = arcTo(k + 1);
}

namespace {

std::int32_t saturate(std::int64_t value)
{
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

}  // namespace

std::int32_t MotionTrack::getTotalFrames() const
{
    // Summed in 64 bits: spans come from files and may add up past the 32-bit range.
    std::int64_t total = 0;
    for (std::int32_t span : frames) total += span;
    return saturate(total);
}

// ---------------------------------------------------------------------------------------
// Playback of one track

bool MotionTrack::locate(std::int32_t frame, std::int32_t& key, std::int32_t& offset) const
{
    // A negative frame lies before key 0's span. Without this test a negative frame would
    // give a negative offset, and with a span of 0 or less on key 0 a parameter of ±inf.
    if (frame < 0 || frame >= getTotalFrames()) return false;
    // Spans of 0 or less are kept as read; the first key whose running sum passes the
    // frame then always has a span larger than the offset, so the parameter stays in (0, 1].
    std::int64_t before = 0;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        const std::int64_t through = before + frames[k];
        if (frame < through) {
            key = static_cast<std::int32_t>(k);
            offset = static_cast<std::int32_t>(frame - before);
            return true;
        }
        before = through;
    }
    return false;  // unreachable while the sum fits in 32 bits; kept for saturated sums
}

void MotionTrack::play(std::int32_t frame, qv_MatrixAdmin& joint) const
{
    std::int32_t k = 0;
    std::int32_t offset = 0;
    if (!locate(frame, k, offset)) return;

    if (k > 0 && offset == 0) {
        joint.glSetAngle(keys[k - 1].getAngle());
        joint.glSetPosition(positions[k - 1]);
        return;
    }
    const double t = (static_cast<double>(offset) + 1.0) / static_cast<double>(frames[k]);
    if (k > 0) {
        // A smooth blend is the arc's (interpolateRotation gives the same, finding the arc anew).
        const qv_Quaternion rotation = types[k] == INTERP_SMOOTH
                                           ? arcs[k].at(t)
                                           : interpolateRotation(keys[k - 1], keys[k], t, types[k]);
        joint.glSetAngle(rotation.getAngle());
        joint.glSetPosition(interpolatePosition(positions[k - 1], positions[k], t, types[k]));
        return;
    }
    // The first key is approached from the joint's pose as it is now, always linearly, so a
    // pass starts smoothly from wherever the previous motion or pass left the joint.
    qv_Quaternion current;
    current.setAngle(joint.getAngle());
    const qv_Vector position = joint.getPosition();
    joint.glSetAngle(interpolateRotation(current, keys[0], t, INTERP_LINEAR).getAngle());
    joint.glSetPosition(interpolatePosition(position, positions[0], t, INTERP_LINEAR));
}

// ---------------------------------------------------------------------------------------
// Blends

namespace {

// The ease-in and ease-out blends of orientations and positions: accelerating gives the
// second key the weight t³, decelerating gives the first key the weight (1 - t)³.
template <class T>
T cubicEase(const T& a, const T& b, double t, bool accelerating)
{
    if (accelerating) {
        const double w = t * t * t;
        return (1.0 - w) * a + w * b;
    }
    const double u = 1.0 - t;
    const double w = u * u * u;
    return w * a + (1.0 - w) * b;
}

}  // namespace

qv_Quaternion MotionTrack::interpolateRotation(const qv_Quaternion& a, const qv_Quaternion& b,
                                               double t, std::int32_t type)
{
    switch (type) {
    case INTERP_LINEAR:
        return a == b ? a : qv_QuatLerp(a, b, t);
    case INTERP_SMOOTH:
        return a == b ? a : qv_QuatSlerp(a, b, t);
    case INTERP_ACCEL:
    case INTERP_DECEL:
        return cubicEase(a, b, t, type == INTERP_ACCEL);
    case INTERP_STEP:
    case INTERP_HIDE:
        return b;
    default:
        return qv_Quaternion();
    }
}

qv_Vector MotionTrack::interpolatePosition(const qv_Vector& a, const qv_Vector& b, double t,
                                           std::int32_t type)
{
    switch (type) {
    case INTERP_LINEAR:
        return (1.0 - t) * a + t * b;
    case INTERP_SMOOTH: {
        const double angle = t * QV_PI * 0.5;
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        return (c * c) * a + (s * s) * b;
    }
    case INTERP_ACCEL:
    case INTERP_DECEL:
        return cubicEase(a, b, t, type == INTERP_ACCEL);
    case INTERP_STEP:
    case INTERP_HIDE:
        return b;
    default:
        return qv_Vector();
    }
}

// ---------------------------------------------------------------------------------------
// Motions

std::int32_t Motion::getLength() const
{
    // Starts at 0: a motion whose spans add up to nothing positive has nothing to play.
    std::int32_t length = 0;
    for (const MotionTrack& track : tracks) {
        const std::int32_t total = track.getTotalFrames();
        if (total > length) length = total;
    }
    return length;
}
