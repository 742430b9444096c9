// The character's own files read a last line that has no line break like any other: a model,
// joint setup or motion file that loads with its final line break loads the same without it
// (and with a final CR LF).
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>

#include "qvtoolkit/actor/actor.h"
#include "qvtoolkit/scene/model.h"
#include "tests/actor/actor_test_support.h"

namespace {

// Binary mode keeps the line ends as they are stored, which the tests here depend on when they cut
// off or replace the last one.
std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void describeJoints(const Actor& actor, std::ostream& out)
{
    // 17 significant digits tell any two different doubles apart, so equal texts mean equal
    // positions and not merely similar ones.
    out.precision(17);
    for (const auto& link : actor.getParentTable()) out << "parent " << link.first << ' ' << link.second << '\n';
    for (std::int32_t i = 0; i < actor.getObjectCount(); ++i) {
        const qv_Vector p = actor.getJointModel(i)->getWorldPosition();
        out << "joint " << p.x << ' ' << p.y << ' ' << p.z << '\n';
    }
}

// What a load gave, as text: "failed", or the actor's state it sets.
using Load = std::function<std::string(const std::string& text)>;

// Each loader makes its own actor, so nothing a former load left behind can hide a difference
// between two texts.
const Load OBJECT = [](const std::string& text) {
    Actor actor;
    if (!actor.loadObjectData(text, qvmFixture("stick.mqo"))) return std::string("failed");
    std::ostringstream out;
    for (const std::string& name : actor.getObjectNames()) out << name << '\n';
    out << actor.getMaterials().size() << " materials\n";
    return out.str();
};

// A joint setup needs a loaded model. Its failure gets a word of its own, so that a bad fixture is
// not taken for a rejected text.
const Load JOINT = [](const std::string& text) {
    Actor actor;
    if (!actor.loadObject(qvmFixture("stick.mqo"))) return std::string("no model");
    if (!actor.loadJointData(text)) return std::string("failed");
    std::ostringstream out;
    describeJoints(actor, out);
    return out.str();
};

const Load MOTION = [](const std::string& text) {
    Actor actor;
    if (!actor.loadObject(qvmFixture("stick.mqo")) || !actor.loadJoint(qvmFixture("stick.qvc"))) return std::string("no model");
    if (!actor.loadMotionData(text)) return std::string("failed");
    std::ostringstream out;
    out.precision(17);
    // Every key is written with its rotation, position, span and type, so a last key that is lost
    // or read differently changes the text.
    for (const Motion& motion : actor.getMotions()) {
        for (std::size_t t = 0; t < motion.getTrackCount(); ++t) {
            const MotionTrack& track = motion.getTrack(t);
            for (std::size_t k = 0; k < track.getKeyCount(); ++k) {
                const qv_Quaternion& q = track.getKeys()[k];
                const qv_Vector& p = track.getPositions()[k];
                out << t << ": " << q.s << ' ' << q.v.x << ' ' << q.v.y << ' ' << q.v.z << ' ' << p.x << ' ' << p.y << ' ' << p.z
                    << ' ' << track.getFrames()[k] << ' ' << track.getTypes()[k] << '\n';
            }
        }
    }
    for (std::int32_t length : actor.getMotionLengths()) out << "length " << length << '\n';
    return out.str();
};

struct Case {
    const char* name;
    Load load;
    std::string text;  // ends with its last line's line break
};

// Cuts the file just before its end marker, leaving the last position line and its line break as
// the end of the text. If the marker were absent, find would give npos and the whole file would
// come back.
std::string jointWithoutEnd()
{
    const std::string text = fileText(qvmFixture("stick.qvc"));
    return text.substr(0, text.find("[ENUM JOINT POSITION END]"));
}

class ActorLastLine : public testing::TestWithParam<Case> {};

TEST_P(ActorLastLine, LoadsTheSameWithoutItsLineBreak)
{
    const Case& c = GetParam();
    // The cut below takes off one character, which has to be the line break and not part of the
    // line.
    ASSERT_EQ(c.text.back(), '\n');
    const std::string withBreak = c.load(c.text);
    // Without these two checks a loader that rejects all three texts would pass, since "failed"
    // equals "failed".
    ASSERT_NE(withBreak, "failed");
    ASSERT_NE(withBreak, "no model");
    const std::string bare = c.text.substr(0, c.text.size() - 1);
    EXPECT_EQ(c.load(bare), withBreak);
    EXPECT_EQ(c.load(bare + "\r\n"), withBreak);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ActorLastLine,
    testing::Values(Case{"model_file", OBJECT, fileText(qvmFixture("stick.mqo"))},
                    Case{"joint_file", JOINT, fileText(qvmFixture("stick.qvc"))},
                    Case{"joint_file_ending_with_a_position_line", JOINT, jointWithoutEnd()},
                    Case{"motion_file", MOTION, fileText(qvmFixture("swing.qvm"))}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A joint setup file whose last position line lacks its line break still places that joint.
TEST(ActorLastLine, TheLastPositionLineCounts)
{
    // For a text ending in "a\nb\n" this gives "a\nb", and the next line reduces it to "a\n". If
    // the unfinished line were dropped while reading, both would place the joints alike.
    const std::string bare = jointWithoutEnd().substr(0, jointWithoutEnd().size() - 1);
    const std::string shorter = bare.substr(0, bare.rfind('\n') + 1);
    EXPECT_NE(JOINT(bare), JOINT(shorter));
}

}  // namespace
