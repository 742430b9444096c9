// Joint setup and motion loads with a load report: the reason and line of a failure, and
// the same load as without a report.
#include "qvtoolkit/actor/actor.h"
#include "qvtoolkit/formats/load_report.h"
#include "tests/actor/actor_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One faulty text with the place and part of the reason its report must give.
struct Case {
    const char* name;
    const char* text;
    // Counted from 1. When a section is not ended, it is the last line of the text: the three-line
    // table without its end marker reports 3.
    int line;
    const char* reason;  // a part of it
};

// For the three-object character of the fixtures (base, body, head).
const Case JOINT_CASES[] = {
    {"header", "QVC_HEADER_0.1\n[ENUM PARENT TABLE BEGIN]\n", 1, "QVC_HEADER_0.2"},
    {"no table", "QVC_HEADER_0.2\nx\ny\n", 3, "[ENUM PARENT TABLE BEGIN]"},
    {"short row", "QVC_HEADER_0.2\n[ENUM PARENT TABLE BEGIN]\n1,0\n2 1\n", 4, "two comma-separated"},
    {"table not ended", "QVC_HEADER_0.2\n[ENUM PARENT TABLE BEGIN]\n1,0\n", 3, "ends before [ENUM PARENT TABLE END]"},
    {"no pivots", "QVC_HEADER_0.2\n[ENUM PARENT TABLE BEGIN]\n1,0\n[ENUM PARENT TABLE END]\n", 4,
     "[ENUM JOINT POSITION BEGIN]"},
    {"short pivot",
     "QVC_HEADER_0.2\n[ENUM PARENT TABLE BEGIN]\n1,0\n[ENUM PARENT TABLE END]\n[ENUM JOINT POSITION BEGIN]\n0,0,0\n1,2\n",
     7, "three comma-separated"},
};

const Case MOTION_CASES[] = {
    {"header", "QVM\n", 1, "QVM_HEADER_0.2"},
    {"short key", "QVM_HEADER_0.2\n[PARENT OBJECT KEYFRAME DATA BEGIN]\n1,0,0,0,0,0,0,5,0\n1,0,0,0\n", 4, "9 comma-separated"},
    {"parent not ended", "QVM_HEADER_0.2\n[PARENT OBJECT KEYFRAME DATA BEGIN]\n1,0,0,0,0,0,0,5,0\n", 3,
     "ends before [PARENT OBJECT KEYFRAME DATA END]"},
    {"children not ended",
     "QVM_HEADER_0.2\n[PARENT OBJECT KEYFRAME DATA BEGIN]\n[PARENT OBJECT KEYFRAME DATA END]\n"
     "[CHILD OBJECT KEYFRAME DATA BEGIN]\n[a BEGIN]\n1,0,0,0,0,0,0,5,0\n",
     6, "ends before [CHILD OBJECT KEYFRAME DATA END]"},
};

class ActorLoadReport : public testing::Test {
protected:
    // The loads under test need an object model first. A fatal failure here keeps the test body
    // from running.
    void SetUp() override { ASSERT_TRUE(actor.loadObject(actorFixture("character.mqo"))); }
    Actor actor;
};

// All cases run on one actor, although a failed setup can leave rows behind; the reported line and
// reason must not depend on them.
TEST_F(ActorLoadReport, JointSetupFailuresTellWhyAndWhere)
{
    for (const Case& c : JOINT_CASES) {
        // Made anew for each case, so that the reason of the case before cannot satisfy the
        // checks.
        qv_LoadReport report;
        EXPECT_FALSE(actor.loadJointData(c.text, &report)) << c.name;
        EXPECT_EQ(report.format, "joint setup file");
        EXPECT_EQ(report.line, c.line) << c.name << ": " << report.reason;
        EXPECT_NE(report.reason.find(c.reason), std::string::npos) << c.name << ": " << report.reason;
    }
}

TEST_F(ActorLoadReport, MotionFailuresTellWhyAndWhere)
{
    for (const Case& c : MOTION_CASES) {
        qv_LoadReport report;
        EXPECT_FALSE(actor.loadMotionData(c.text, &report)) << c.name;
        EXPECT_EQ(report.format, "motion file");
        EXPECT_EQ(report.line, c.line) << c.name << ": " << report.reason;
        EXPECT_NE(report.reason.find(c.reason), std::string::npos) << c.name << ": " << report.reason;
    }
    // Unlike a joint setup, a motion that fails leaves nothing on the actor, not even the keys
    // read before the fault.
    EXPECT_TRUE(actor.getMotions().empty());
}

TEST_F(ActorLoadReport, AFailedSetupWithAReportAppliesWhatItReadAsWithout)
{
    // The rows and pivots read before the fault stay applied, with or without a report.
    const char* text = "QVC_HEADER_0.2\n[ENUM PARENT TABLE BEGIN]\n2,1\n[ENUM PARENT TABLE END]\n"
                       "[ENUM JOINT POSITION BEGIN]\n0,1,0\n0,2,0\nbad\n";
    // A second actor with the same model takes the text without a report and serves as the measure
    // for the first.
    Actor plain;
    ASSERT_TRUE(plain.loadObject(actorFixture("character.mqo")));
    qv_LoadReport report;
    EXPECT_FALSE(actor.loadJointData(text, &report));
    EXPECT_FALSE(plain.loadJointData(text));
    EXPECT_EQ(actor.getParentTable(), plain.getParentTable());
    for (std::int32_t i = 0; i < actor.getObjectCount(); ++i)
        EXPECT_EQ(actor.getJointModel(i)->getPosition(), plain.getJointModel(i)->getPosition()) << i;
    // The line "bad" is the eighth: header, three table lines, the pivot marker and two good
    // pivots come before it.
    EXPECT_EQ(report.line, 8);
}

TEST(ActorLoadReportWithoutCharacter, SaysThereIsNothingToLoadOnto)
{
    Actor empty;
    qv_LoadReport joint, motion;
    EXPECT_FALSE(empty.loadJoint(actorFixture("character.qvc"), &joint));
    // The path names a joint setup file, yet the reason is still the absent character: that check
    // comes before the content is judged.
    EXPECT_FALSE(empty.loadMotion(actorFixture("character.qvc"), &motion));
    EXPECT_EQ(joint.reason, "no character is loaded for it");
    EXPECT_EQ(motion.reason, "no character is loaded for it");
}

TEST(ActorLoadReportWithoutCharacter, AMissingFileCannotBeOpened)
{
    Actor actor;
    // With a character loaded, the check for one passes and the load gets as far as opening the
    // file.
    ASSERT_TRUE(actor.loadObject(actorFixture("character.mqo")));
    qv_LoadReport report;
    EXPECT_FALSE(actor.loadMotion(actorFixture("no-such.qvm"), &report));
    EXPECT_EQ(report.reason, "cannot open the file");
    // No line was read, so there is none to name.
    EXPECT_EQ(report.line, 0);
}

}  // namespace
