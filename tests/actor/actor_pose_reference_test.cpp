// The generated character's poses while it plays its three motions, frame by frame, against
// a reference playback written here from the general building blocks: the blends of the
// motion tracks, the blended orientation turned into an angle through quaternion rotations
// of the facing and up directions, every placement the product T(position)·Ry(-h)·Rx(p)·Rz(-b)
// of full matrices and every world matrix the product along the joint chain. The actor's
// playback takes shorter ways to the same poses; they must not move a joint.
#include "qvtoolkit/actor/actor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "qvtoolkit/math/matrix.h"
#include "qvtoolkit/math/quaternion.h"

namespace {

constexpr double kTolerance = 1e-12;

// The angle of a rotation: the facing and up directions turned by the normalised
// quaternion, heading and pitch from the facing, the bank from the up direction with
// heading and pitch undone.
qv_Angle referenceAngle(const qv_Quaternion& q)
{
    qv_Quaternion unit = q;
    unit.normalize();
    qv_Vector facing = unit * qv_Vector(0.0, 0.0, -1.0);
    const qv_Vector up = unit * qv_Vector(0.0, 1.0, 0.0);
    qv_Angle a(0.0, 0.0, 0.0);
    if (facing.normalize()) {
        a.p = std::asin(facing.y);
        if (std::fabs(facing.z) < 1e-8)
            a.h = std::fabs(facing.x) < 1e-8 ? 0.0 : (facing.x > 0.0 ? QV_PI / 2.0 : -QV_PI / 2.0);
        else
            a.h = std::atan2(facing.x, -facing.z);
    }
    qv_Quaternion unpitch, unhead;
    unpitch.setRotation(-a.p, qv_Vector(1.0, 0.0, 0.0));
    unhead.setRotation(a.h, qv_Vector(0.0, 1.0, 0.0));
    const qv_Vector u = (unpitch * unhead) * up;
    if (std::fabs(u.y) < 1e-12)
        a.b = std::fabs(u.x) < 1e-12 ? 0.0 : (u.x > 0.0 ? QV_PI / 2.0 : -QV_PI / 2.0);
    else
        a.b = std::atan2(u.x, u.y);
    return a;
}

qv_RigidMatrix referenceRotation(const qv_Angle& a)
{
    qv_RigidMatrix ry, rx, rz;
    ry.setRotation(-a.h, QV_Y_AXIS);
    rx.setRotation(a.p, QV_X_AXIS);
    rz.setRotation(-a.b, QV_Z_AXIS);
    return (ry * rx) * rz;
}

qv_RigidMatrix referencePlacement(const qv_Angle& a, const qv_Vector& position)
{
    qv_RigidMatrix t;
    t.setTranslation(position);
    return t * referenceRotation(a);
}

struct Pose {
    qv_Angle angle;
    qv_Vector position;
};

// Frame counting and track playing as the actor does them, on poses of its own.
class ReferencePlayer {
public:
    explicit ReferencePlayer(const Actor& actor) : actor(actor), frames(actor.getMotions().size(), 0)
    {
        for (std::int32_t i = 0; i < actor.getObjectCount(); ++i) {
            const qv_Model* joint = actor.getJointModel(i);
            poses.push_back({joint->getAngle(), joint->getPosition()});
            index[joint] = i;
        }
    }

    void play(std::int32_t m)
    {
        if (m != current) {
            frames[current] = 0;
            frames[m] = 0;
        }
        const std::int32_t length = actor.getMotionLengths()[m];
        if (length <= 0) return;
        if (frames[m] > length) frames[m] = 0;
        ++frames[m];
        const Motion& motion = actor.getMotions()[m];
        for (std::size_t i = 0; i < poses.size(); ++i) playTrack(motion.getTrack(i), frames[m], poses[i]);
        current = m;
    }

    const Pose& pose(std::int32_t i) const { return poses[i]; }

    // The joint's placement composed with those of its ancestors (the base model's own placement at the top).
    qv_RigidMatrix world(std::int32_t i) const
    {
        const Pose& p = poses[i];
        const qv_RigidMatrix local = referencePlacement(p.angle, p.position);
        const qv_Model* parent = actor.getJointModel(i)->getParent();
        const auto found = index.find(parent);
        if (found != index.end()) return world(found->second) * local;
        return referencePlacement(parent->getAngle(), parent->getPosition()) * local;
    }

private:
    static void playTrack(const MotionTrack& track, std::int32_t frame, Pose& pose)
    {
        std::int32_t k = 0, offset = 0;
        if (!track.locate(frame, k, offset)) return;
        const auto& keys = track.getKeys();
        const auto& positions = track.getPositions();
        if (k > 0 && offset == 0) {
            pose = {referenceAngle(keys[k - 1]), positions[k - 1]};
            return;
        }
        const double t = (offset + 1.0) / track.getFrames()[k];
        if (k > 0) {
            const std::int32_t type = track.getTypes()[k];
            pose = {referenceAngle(MotionTrack::interpolateRotation(keys[k - 1], keys[k], t, type)),
                    MotionTrack::interpolatePosition(positions[k - 1], positions[k], t, type)};
            return;
        }
        qv_Quaternion current;
        current.setAngle(pose.angle);
        pose = {referenceAngle(MotionTrack::interpolateRotation(current, keys[0], t, INTERP_LINEAR)),
                MotionTrack::interpolatePosition(pose.position, positions[0], t, INTERP_LINEAR)};
    }

    const Actor& actor;
    std::vector<Pose> poses;
    std::vector<std::int32_t> frames;
    std::int32_t current = 0;
    std::map<const qv_Model*, std::int32_t> index;
};

// The largest element difference of two matrices.
double matrixDistance(const qv_RigidMatrix& a, const qv_RigidMatrix& b)
{
    double worst = 0.0;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) worst = std::fmax(worst, std::fabs(a.m[r][c] - b.m[r][c]));
    return worst;
}

double vectorDistance(const qv_Vector& a, const qv_Vector& b)
{
    return std::fmax(std::fabs(a.x - b.x), std::fmax(std::fabs(a.y - b.y), std::fabs(a.z - b.z)));
}

TEST(ActorPoseReference, EveryJointOfTheCharacterStaysOnTheReferencePoses)
{
    const std::string dir = std::string(QV_CHARACTER_DIR) + "/";
    Actor actor;
    ASSERT_TRUE(actor.loadObject(dir + "girl.mqo"));
    ASSERT_TRUE(actor.loadJoint(dir + "girl_setup.qvc"));
    for (const char* motion : {"walk.qvm", "punch2.qvm", "kick2.qvm"}) ASSERT_TRUE(actor.loadMotion(dir + motion));
    ASSERT_EQ(actor.getMotions().size(), 3u);
    ReferencePlayer reference(actor);

    // Whole passes with their wraps, motion switches at the end and in the middle of a
    // pass (the first key is then approached from the pose the other motion left).
    std::vector<std::int32_t> script;
    const auto& lengths = actor.getMotionLengths();
    const auto add = [&](std::int32_t m, std::int32_t calls) { script.insert(script.end(), calls, m); };
    add(0, 2 * (lengths[0] + 1) + 3);
    add(1, lengths[1] + 2);
    add(2, lengths[2] + 1);
    add(0, lengths[0] / 2);
    add(2, lengths[2] / 3);
    add(1, lengths[1] / 2);
    add(0, lengths[0] + 1);

    double worstWorld = 0.0, worstAngle = 0.0, worstVectors = 0.0;
    std::vector<qv_RigidMatrix> previous(static_cast<std::size_t>(actor.getObjectCount()));
    int moves = 0;  // joint frames that differ visibly from the joint's frame before
    for (std::size_t call = 0; call < script.size(); ++call) {
        const std::int32_t m = script[call];
        ASSERT_TRUE(actor.playMotion(m));
        reference.play(m);
        for (std::int32_t i = 0; i < actor.getObjectCount(); ++i) {
            const qv_Model* joint = actor.getJointModel(i);
            const Pose& pose = reference.pose(i);
            const qv_RigidMatrix rotation = referenceRotation(pose.angle);
            const qv_RigidMatrix actual = joint->getWorldMatrix();
            const double world = matrixDistance(actual, reference.world(i));
            if (call > 0 && matrixDistance(actual, previous[i]) > 1e-3) ++moves;
            previous[i] = actual;
            const qv_Angle a = joint->getAngle();
            const double angle = std::fmax(std::fabs(a.h - pose.angle.h),
                                           std::fmax(std::fabs(a.p - pose.angle.p), std::fabs(a.b - pose.angle.b)));
            const double vectors =
                std::fmax(vectorDistance(joint->getVec(), (rotation * qv_HVector(0.0, 0.0, -1.0, 0.0)).toVector()),
                          vectorDistance(joint->getUpvec(), (rotation * qv_HVector(0.0, 1.0, 0.0, 0.0)).toVector()));
            worstWorld = std::fmax(worstWorld, world);
            worstAngle = std::fmax(worstAngle, angle);
            worstVectors = std::fmax(worstVectors, vectors);
            ASSERT_LE(world, kTolerance) << "call " << call << ", motion " << m << ", joint " << i;
            ASSERT_LE(angle, kTolerance) << "call " << call << ", motion " << m << ", joint " << i;
            ASSERT_LE(vectors, kTolerance) << "call " << call << ", motion " << m << ", joint " << i;
        }
    }
    // The comparison means something only if the joints do move.
    EXPECT_GT(moves, static_cast<int>(script.size()));
    std::printf("worst differences: world %g, angle %g, vectors %g over %zu frames\n", worstWorld, worstAngle,
                worstVectors, script.size());
}

}  // namespace
