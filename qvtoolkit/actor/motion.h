#ifndef QVTOOLKIT_ACTOR_MOTION_H
#define QVTOOLKIT_ACTOR_MOTION_H

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "qvtoolkit/math/quaternion.h"
#include "qvtoolkit/math/vector.h"

class qv_MatrixAdmin;

// How a key is blended toward from the key before it (the last field of a key line).
enum {
    INTERP_LINEAR = 0,  // normalised linear blend of orientations, linear positions
    INTERP_SMOOTH = 1,  // spherical orientations, positions eased in and out
    INTERP_ACCEL = 2,   // cubic ease-in, orientations not normalised
    INTERP_DECEL = 3,   // cubic ease-out, orientations not normalised
    INTERP_STEP = 4,    // jumps to the key
    INTERP_HIDE = 5     // jumps to the key; as a track's first type it hides the object
};

// The keys of one object in one motion. Key k is reached frames[k] frames after key k - 1
// (key 0: after the start of the pass) and blended toward with types[k]. The four lists
// always have the same length.
class MotionTrack {
public:
    // Empties the four lists.
    void clear();
    // Appends the key (index -1) or inserts it before key `index`; any other index does nothing.
    void addKey(const qv_Quaternion& key, const qv_Vector& position, std::int32_t frame,
                std::int32_t type, std::int32_t index);

    std::size_t getKeyCount() const { return keys.size(); }
    const std::vector<qv_Quaternion>& getKeys() const { return keys; }
    const std::vector<qv_Vector>& getPositions() const { return positions; }
    const std::vector<std::int32_t>& getFrames() const { return frames; }
    const std::vector<std::int32_t>& getTypes() const { return types; }

    // Sum of the spans, saturated to the 32-bit range.
    std::int32_t getTotalFrames() const;

    // The key whose span holds the frame and the frame's position inside that span (from 0).
    // False for frames at or past the total and for frames before the start (below 0).
    bool locate(std::int32_t frame, std::int32_t& key, std::int32_t& offset) const;

    // Poses the joint for the frame; a frame outside the track leaves the joint as it is.
    void play(std::int32_t frame, qv_MatrixAdmin& joint) const;

    // Blends from a to b at parameter t by the interpolation type; an unknown type gives the
    // zero quaternion, respectively the zero vector.
    static qv_Quaternion interpolateRotation(const qv_Quaternion& a, const qv_Quaternion& b,
                                             double t, std::int32_t type);
    static qv_Vector interpolatePosition(const qv_Vector& a, const qv_Vector& b, double t,
                                         std::int32_t type);

private:
    std::vector<qv_Quaternion> keys;
    std::vector<qv_Vector> positions;
    std::vector<std::int32_t> frames;
    std::vector<std::int32_t> types;
    // arcs[k]: the spherical arc from key k - 1 to key k (arcs[0] is unused), made when the
    // keys are, so that a smooth blend does not find the same angle again in every frame.
    std::vector<qv_QuatArc> arcs;
    qv_QuatArc arcTo(std::size_t k) const;
};

// One keyframe animation of a whole character: one track per object, indexed by object.
class Motion {
public:
    explicit Motion(std::size_t trackCount = 0) : tracks(trackCount) {}

    std::size_t getTrackCount() const { return tracks.size(); }
    MotionTrack& getTrack(std::size_t object) { return tracks[object]; }
    const MotionTrack& getTrack(std::size_t object) const { return tracks[object]; }

    // The longest track's total frames; 0 when no track has a positive total.
    std::int32_t getLength() const;

private:
    std::vector<MotionTrack> tracks;
};

#endif
