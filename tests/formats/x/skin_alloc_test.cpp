// Playing a skinned mesh or a motion allocates nothing per frame: every allocation of this
// test program is counted (tests/support/allocation_counter.h).

#include <gtest/gtest.h>

#include "qvtoolkit/formats/bvh/bvh_motion.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "qvtoolkit/shape/skin_animation.h"
#include "tests/formats/x/x_checks.h"
#include "tests/support/allocation_counter.h"

namespace {

TEST(SkinPlayback, PosingAndMappingAllocateNothing)
{
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.loadDirectX(xFixture("two-bones.x"), "", -1, 1));
    qv_SkinAnimation& animation = *mesh.getAnimationData();
    const std::vector<qv_FloatVector>& rest = mesh.getRestPositionArray();
    ASSERT_EQ(rest.size(), 6u);
    // The mesh builds its table of faces around each vertex at the first update after a
    // move, once.
    mesh.applyAnimationTime(10.0);
    mesh.updateVertexNormals();

    const long before = allocationCount.load();
    double sum = 0;
    for (double t : {-1.0, 0.0, 25.0, 50.0, 99.0, 100.0, 250.0}) {
        animation.setTime(t);
        for (std::size_t v = 0; v < rest.size(); ++v) sum += animation.mapVertex(static_cast<int>(v), qv_Vector(rest[v])).x;
        mesh.applyAnimationTime(t);
        mesh.updateVertexNormals();
    }
    EXPECT_EQ(allocationCount.load() - before, 0);
    EXPECT_NE(sum, 0.0);
}

TEST(SkinPlayback, AConvertedMotionAndItsJointModelsPlayWithoutAllocating)
{
    qv_BVHMotion motion;
    ASSERT_TRUE(motion.readBVHFile(bvhFixture("three-joints.bvh")));
    qv_SkinAnimation skeleton;
    const qv_SkinBone* hips = skeleton.addBone("Hips", qv_Matrix(), nullptr);
    skeleton.addBone("Chest", translation(0, 5, 0), hips);
    skeleton.setBVHMotion(&motion);

    const long before = allocationCount.load();
    for (double t : {0.0, 33.0, 50.0, 99.0, 1000.0}) skeleton.setTime(t);
    for (int frame = 0; frame < 7; ++frame) motion.nextFrame();
    motion.setFrame(1);
    EXPECT_EQ(allocationCount.load() - before, 0);

    // The counter does count: a conversion allocates.
    skeleton.setBVHMotion(&motion);
    EXPECT_GT(allocationCount.load() - before, 0);
}

// A file may split one bone's keys into many blocks of one key each: making room block by
// block must grow the lists geometrically, or every block copies all the keys before it.
TEST(SkinKeys, RoomMadeBlockByBlockGrowsGeometrically)
{
    qv_BoneAnimation animation;
    const long before = allocationCount.load();
    constexpr int blocks = 4096;
    for (int k = 0; k < blocks; ++k) {
        animation.positionKeys.reserveMore(1);
        animation.positionKeys.add(k, qv_Vector(k, 0, 0));
    }
    // Two lists (times and values), each reallocated about log2(4096) = 12 times.
    EXPECT_LE(allocationCount.load() - before, 2 * 14);
    ASSERT_EQ(animation.positionKeys.size(), static_cast<std::size_t>(blocks));
    EXPECT_EQ(animation.positionKeys.value(blocks - 1).x, blocks - 1);
    EXPECT_EQ(animation.positionKeys.time(100), 100);
}

}  // namespace
