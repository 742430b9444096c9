// Fuzz target of the BVH reader. The input is read as the bytes of a file; the motion is then
// played on its joint models (nextFrame past the wrap, setFrame out of range on both sides,
// world placements read), converted into the animations of a skeleton built from its own
// joints, and handed to a small skinned mesh whose bones carry the common joint names, which
// is posed at several key times with every vertex mapped. Read again with a load report, it
// answers alike and gives a reason exactly when it fails.
#include "qvtoolkit/formats/bvh/bvh_motion.h"
#include "qvtoolkit/formats/load_report.h"
#include "qvtoolkit/formats/x/directx_parser.h"
#include "qvtoolkit/scene/model.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "qvtoolkit/shape/skin_animation.h"

#include <cmath>
#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace {

volatile double sink = 0;  // keeps the computed values alive

void check(bool condition)
{
    if (!condition) __builtin_trap();
}

// Two bones, Hips and Chest, each moving two vertices of a quad.
const char* const SKINNED_QUAD =
    "xof 0302txt 0032\n"
    "Frame Hips {\n FrameTransformMatrix {\n 1,0,0,0,0,1,0,0,0,0,1,0,0,1,0,1;;\n }\n"
    " Frame Chest {\n  FrameTransformMatrix {\n  1,0,0,0,0,1,0,0,0,0,1,0,0,2,0,1;;\n  }\n }\n"
    " Mesh Quad {\n 4;\n 0;0;0;, 1;0;0;, 1;2;0;, 0;2;0;;\n 1;\n 4;0,1,2,3;;\n"
    "  SkinWeights {\n \"Hips\";\n 2;\n 0,1;\n 1.0,1.0;\n"
    "  1,0,0,0,0,1,0,0,0,0,1,0,0,-1,0,1;;\n  }\n"
    "  SkinWeights {\n \"Chest\";\n 2;\n 2,3;\n 1.0,1.0;\n"
    "  1,0,0,0,0,1,0,0,0,0,1,0,0,-3,0,1;;\n  }\n }\n}\n";

double keyTime(const qv_BVHMotion& motion, int frame)
{
    return (frame + 1) * std::trunc(motion.getFrameTime() * 1000.0);
}

void play(qv_BVHMotion& motion)
{
    double sum = 0;
    const int frames = motion.getFrameCount();
    for (int step = 0; step < 4; ++step) {
        const int next = motion.nextFrame();
        check(frames == 0 ? next == 0 : next >= 0 && next < frames);
    }
    motion.setFrame(-3);
    check(motion.getCurrentFrame() == 0);
    motion.setFrame(frames + 5);
    check(motion.getCurrentFrame() == (frames > 0 ? frames - 1 : 0));
    for (int j = 0; j < motion.getJointCount(); ++j) {
        qv_Model* model = motion.getJointModelAt(j);
        check(model != nullptr);
        sum += model->getWorldPosition().y + model->getWorldAngle().h;
        if (motion.getJointKind(j) != qv_BVHMotion::QV_BVH_END_SITE) {
            check(motion.getJointModel(motion.getJointName(j)) != nullptr);
        }
    }
    sink = sum;
}

void convert(const qv_BVHMotion& motion)
{
    // A skeleton of the motion's own joints, parents first as in the file.
    qv_SkinAnimation skeleton;
    std::unordered_map<const qv_Model*, const qv_SkinBone*> boneOf;
    for (int j = 0; j < motion.getJointCount(); ++j) {
        if (motion.getJointKind(j) == qv_BVHMotion::QV_BVH_END_SITE) continue;
        const qv_Model* model = motion.getJointModelAt(j);
        const auto parent = boneOf.find(model->getParent());
        boneOf[model] = skeleton.addBone(motion.getJointName(j), qv_Matrix(),
                                         parent == boneOf.end() ? nullptr : parent->second);
    }
    skeleton.linkBones();
    skeleton.setBVHMotion(&motion);
    double sum = 0;
    for (int frame : {-1, 0, 1, motion.getFrameCount() / 2, motion.getFrameCount()}) {
        skeleton.setTime(keyTime(motion, frame) + 0.5);
        for (std::size_t b = 0; b < skeleton.getBoneCount(); ++b) {
            sum += skeleton.getBone(b).getCombinedMatrix().m[1][3];
        }
    }

    qv_IndexFaceSet mesh;
    qv_DirectXParser parser(&mesh, mesh.getAnimationData());
    check(parser.readFileData(SKINNED_QUAD, "", -1, 1));
    mesh.setBVHMotion(&motion);
    for (int frame : {-1, 0, motion.getFrameCount() - 1}) {
        mesh.applyAnimationTime(keyTime(motion, frame));
        mesh.updateVertexNormals();
        sum += mesh.getVertexPosition(3).y + mesh.getVertexNormal(0).z;
    }
    sink = sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    qv_BVHMotion motion;
    const bool read = motion.readBVHData(bytes);
    // With a load report: the same answer and motion, and a reason exactly when the read fails.
    qv_LoadReport report;
    qv_BVHMotion reported;
    reported.setReport(&report);
    check(reported.readBVHData(bytes) == read && report.failed() == !read && report.line >= 0);
    check(reported.getJointCount() == motion.getJointCount() && reported.getFrameCount() == motion.getFrameCount());
    if (!read) {
        check(motion.getJointCount() == 0 && motion.getFrameCount() == 0);
        return 0;
    }
    play(motion);
    convert(motion);
    return 0;
}
