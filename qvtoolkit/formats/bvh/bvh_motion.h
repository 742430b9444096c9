#ifndef QVTOOLKIT_FORMATS_BVH_BVH_MOTION_H
#define QVTOOLKIT_FORMATS_BVH_BVH_MOTION_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qvtoolkit/math/angle.h"
#include "qvtoolkit/math/vector.h"
#include "qvtoolkit/scene/model.h"
#include "qvtoolkit/shape/skin_animation.h"

class qv_ReadReport;
struct qv_LoadReport;

// A BVH motion-capture file: the joint hierarchy as a tree of joint models (one per ROOT,
// JOINT and End Site, without shapes) with offsets and channels, and the channel values of
// every frame. Playing moves and turns the joint models frame by frame; the motion can also
// become the keyframe animations of a skinned mesh (qv_SkinAnimation::setBVHMotion).
//
// The pose of a joint in a frame: its position is its offset with the frame's position
// channels put in place of x, y or z; its orientation is the product of its rotation
// channels in file order (R(first) x R(second) x R(third), degrees), as the angle of the
// placement that faces R x (0, 0, -1) with up R x (0, 1, 0). Poses are computed from the
// stored channel values when a frame is applied or converted.
class qv_BVHMotion {
public:
    // Joint kinds.
    enum : std::int32_t { QV_BVH_ROOT = 0, QV_BVH_JOINT = 1, QV_BVH_END_SITE = 2 };
    // Channel types.
    enum : std::int32_t {
        QV_BVH_XPOSITION = 0,
        QV_BVH_YPOSITION = 1,
        QV_BVH_ZPOSITION = 2,
        QV_BVH_XROTATION = 3,
        QV_BVH_YROTATION = 4,
        QV_BVH_ZROTATION = 5
    };

    // More joints, or deeper nesting, than these make the read fail (motion-capture
    // skeletons have well under two hundred joints).
    static constexpr std::size_t MAX_JOINTS = 1024;
    static constexpr std::size_t MAX_DEPTH = 256;
    // Lines longer than this are read in pieces of this many characters.
    static constexpr std::size_t LINE_LIMIT = 65535;

    qv_BVHMotion();
    ~qv_BVHMotion();
    qv_BVHMotion(const qv_BVHMotion&) = delete;
    qv_BVHMotion& operator=(const qv_BVHMotion&) = delete;

    // Where a failed read tells why and at which line it stopped (not owned; null for
    // none). The reads give the same results with or without one.
    void setReport(qv_LoadReport* report) { loadReport = report; }

    // Reads a file; false (and the object reset) when it cannot be read or does not hold a
    // hierarchy followed by a complete motion.
    bool readBVHFile(const std::string& fileName);
    // The same from the bytes of a file already in memory.
    bool readBVHData(std::string_view fileBytes);
    // Deletes the joint models and empties everything; frame time 0.033, frame 0, no frames.
    void reset();

    // The joint model of that name (ROOT or JOINT); null when there is none.
    qv_Model* getJointModel(const std::string& name) const;
    // Applies the current frame to every joint model, then advances (wrapping to 0 after the
    // last frame); returns the new current frame. Without frames nothing happens.
    int nextFrame();
    // Applies the frame, clamped to the frames there are, and makes it current.
    void setFrame(int frame);

    int getFrameCount() const { return frameCount; }
    double getFrameTime() const { return frameTime; }
    int getCurrentFrame() const { return currentFrame; }

    // Joints in file order.
    int getJointCount() const { return static_cast<int>(joints.size()); }
    qv_Model* getJointModelAt(int joint) const;
    // "End Site" for end sites; empty for a joint that is not there.
    std::string getJointName(int joint) const;
    // QV_BVH_ROOT, QV_BVH_JOINT or QV_BVH_END_SITE; -1 for a joint that is not there.
    int getJointKind(int joint) const;
    qv_Vector getOffset(int joint) const;
    // Channels in file order: the joint each belongs to and its type.
    int getChannelCount() const { return static_cast<int>(channels.size()); }
    int getChannelJoint(int channel) const;
    int getChannelType(int channel) const;
    // The pose of a joint in a frame; the offset and (0, 0, 0) outside the frames.
    qv_Vector getPosition(int joint, int frame) const;
    qv_Angle getAngle(int joint, int frame) const;

    // The motion as keyframe animations, one per joint that is not an end site, named after
    // it: frame f gives keys at (f + 1) x k, k the frame time in whole milliseconds, with
    // the joint's position, the quaternion of its angle and the scale (1, 1, 1). A joint
    // without channels, the same in every frame, gets one key of each kind.
    std::vector<std::unique_ptr<qv_BoneAnimation>> makeBoneAnimations() const;

private:
    struct Joint {
        std::unique_ptr<qv_Model> model;
        std::string name;
        qv_Vector offset;
        std::int32_t kind;
        std::vector<int> channels;  // indices into `channels`, in file order
    };
    struct Channel {
        int joint;
        std::int32_t type;
    };

    // Records why the read stops, at the line of lines[at] (none past the last); false.
    bool fail(const std::string& why, const std::vector<std::string_view>& lines, std::size_t at) const;
    // The same for a part of the file: 0, the lines a part that cannot be read consumes.
    std::size_t stop(const std::string& why, const std::vector<std::string_view>& lines, std::size_t at) const
    {
        return fail(why, lines, at) ? 1 : 0;
    }
    bool read(const std::vector<std::string_view>& lines);
    std::size_t parseHierarchy(const std::vector<std::string_view>& lines, std::size_t start);
    std::size_t parseMotion(const std::vector<std::string_view>& lines, std::size_t start);
    bool addJoint(std::string name, std::int32_t kind, qv_Model* parent);
    bool readOffset(const std::vector<std::string_view>& lines, std::size_t& at);
    bool readChannels(const std::vector<std::string_view>& lines, std::size_t& at);
    void applyFrame(int frame);

    std::vector<Joint> joints;
    std::vector<Channel> channels;
    std::map<std::string, qv_Model*> nameMap;
    // Channel values, one row of getChannelCount() values per frame.
    std::vector<double> values;
    int currentFrame = 0;
    int frameCount = 0;
    double frameTime = 0.033;

    qv_LoadReport* loadReport = nullptr;
    // During a read: its report and the text its lines come from.
    const qv_ReadReport* report = nullptr;
    std::string_view readText;
};

#endif
