// The formats that move: a DirectX .x mesh with its skinned animation, and a BVH motion
// shown as a stick figure of its joints.

#include <algorithm>
#include <cmath>
#include <limits>

#include "qvtoolkit/formats/bvh/bvh_motion.h"
#include "qvtoolkit/formats/x/directx_parser.h"
#include "qvtoolkit/scene/model.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "qvtoolkit/shape/skin_animation.h"
#include "tools/common/formats.h"
#include "tools/common/readers.h"

namespace qvtools {

namespace {

std::string stemOf(const std::string& path)
{
    const std::string name = baseName(path);
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// ---- .x ----

// Frames of a skinned mesh's animation: frame 0 is the rest pose, frames 1 to
// kSkinFrames run in equal steps from the first key time to the last.
constexpr int kSkinFrames = 100;

class SkinAnimation : public Animation {
public:
    SkinAnimation(qv_IndexFaceSet& mesh, std::string name, double first, double last)
        : mesh(mesh), name(std::move(name)), first(first), last(last)
    {
    }
    int motionCount() const override { return 1; }
    std::string motionName(int) const override { return name; }
    int frameCount(int) const override { return kSkinFrames; }
    void showFrame(int, int f) override
    {
        frame = std::clamp(f, 0, kSkinFrames);
        mesh.applyAnimationTime(frame == 0 ? -1.0 : first + (last - first) * (frame - 1) / (kSkinFrames - 1));
    }
    void advance(int motion) override { showFrame(motion, frame >= kSkinFrames ? 1 : frame + 1); }
    int currentFrame() const override { return frame; }

private:
    qv_IndexFaceSet& mesh;
    std::string name;
    double first, last;
    int frame = 0;
};

template <class Keys>
void widen(const Keys& keys, double& first, double& last, long& count)
{
    for (std::size_t k = 0; k < keys.size(); ++k) {
        first = std::min(first, keys.time(k));
        last = std::max(last, keys.time(k));
    }
    count += static_cast<long>(keys.size());
}

// ---- BVH ----

class BVHAnimation : public Animation {
public:
    BVHAnimation(qv_BVHMotion& motion, std::string name) : motion(motion), name(std::move(name)) {}
    int motionCount() const override { return 1; }
    std::string motionName(int) const override { return name; }
    int frameCount(int) const override { return std::max(0, motion.getFrameCount() - 1); }
    void showFrame(int, int frame) override { motion.setFrame(frame); }
    void advance(int) override
    {
        const int next = motion.getCurrentFrame() + 1;
        motion.setFrame(next >= motion.getFrameCount() ? 0 : next);
    }
    int currentFrame() const override { return motion.getCurrentFrame(); }
    bool travels() const override { return true; }

private:
    qv_BVHMotion& motion;
    std::string name;
};

}  // namespace

bool readDirectX(const std::string& path, const ReadOptions&, FileContent& content)
{
    auto mesh = std::make_unique<qv_IndexFaceSet>();
    // The file's first mesh, with the skeleton and animations around it, shown in the rest
    // pose (as qv_IndexFaceSet::loadDirectX reads it, with the reason of a failure).
    qv_DirectXParser parser(mesh.get(), mesh->getAnimationData());
    parser.setReport(&content.report);
    const bool read = parser.readFile(path, "", -1, 1);
    mesh->applyAnimationTime(-1.0);
    if (!read) return false;
    qv_IndexFaceSet& shown = *mesh;
    if (!addMesh(std::move(mesh), path, content)) return false;
    const qv_SkinAnimation* skin = shown.getAnimationData();
    if (!skin) return true;
    content.report.bones = static_cast<long>(skin->getBoneCount());
    double first = std::numeric_limits<double>::infinity(), last = -first;
    long keys = 0;
    for (std::size_t a = 0; a < skin->getAnimationCount(); ++a) {
        const qv_BoneAnimation& bone = skin->getAnimation(a);
        widen(bone.rotationKeys, first, last, keys);
        widen(bone.scaleKeys, first, last, keys);
        widen(bone.positionKeys, first, last, keys);
    }
    content.report.keys = keys;
    if (keys > 0 && last > first) content.setAnimation(std::make_unique<SkinAnimation>(shown, stemOf(path), first, last));
    return true;
}

bool readBVH(const std::string& path, const ReadOptions&, FileContent& content)
{
    auto motion = std::make_shared<qv_BVHMotion>();
    motion->setReport(&content.report);
    const bool read = motion->readBVHFile(path);
    motion->setReport(nullptr);  // the report belongs to this read, not to the motion's life
    if (!read) return false;
    if (motion->getJointCount() == 0) {
        content.report.fail("the file has no joints");
        return false;
    }
    motion->setFrame(0);
    // The figure's size sets the thickness of its bones.
    double reach = 0;
    for (int j = 0; j < motion->getJointCount(); ++j) reach = std::max(reach, motion->getOffset(j).length());
    const double thickness = std::max(reach * 0.12, 1e-3);
    // A box from every joint to each of its children, hung on the joint's model, so the
    // figure follows the joints as they move.
    for (int j = 0; j < motion->getJointCount(); ++j) {
        qv_Model* joint = motion->getJointModelAt(j);
        qv_Model* parent = joint ? joint->getParent() : nullptr;
        const qv_Vector offset = motion->getOffset(j);
        if (!parent || offset.length() < 1e-9) continue;
        auto box = std::make_unique<qv_IndexFaceSet>();
        if (!box->buildBox(thickness, thickness, offset.length())) continue;
        const std::string parentName = motion->getJointName([&] {
            for (int p = 0; p < motion->getJointCount(); ++p)
                if (motion->getJointModelAt(p) == parent) return p;
            return -1;
        }());
        FileContent::Part& part = content.addShape(parentName + " to " + motion->getJointName(j), std::move(box));
        part.model->setParent(parent, false);
        part.model->glSetPosition(offset * 0.5);
        part.model->glFocus(offset);
    }
    if (content.isEmpty()) {
        content.report.fail("the joints have no length between them");
        return false;
    }
    content.report.bones = motion->getJointCount();
    content.report.keys = motion->getFrameCount();
    content.setAnimation(std::make_unique<BVHAnimation>(*motion, stemOf(path)));
    content.keep(motion);
    return true;
}

}  // namespace qvtools
