/*
 * Checks how an actor turns joint text into a model tree. The text has a parent table followed by
 * joint positions; a successful first read links joints to their parents and object models to
 * their joints, while a failed one keeps the values read so far and links nothing. The tests go
 * through the fixture file, accepted variants, failures, a read without a character, a second read
 * and unusable parent entries. World positions serve as the main measure, because a correctly
 * linked mesh has its model at the origin whatever its pivot is.
 */
#include "qvtoolkit/actor/actor.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/actor/actor_test_support.h"
#include "tests/support/captured_output.h"
#include "tests/support/compare.h"

namespace {

constexpr double PI = 3.141592653589793;
constexpr double kTol = 1e-12;

// The file pivots of the fixture character's joints.
const qv_Vector PIVOTS[5] = {{0, 0, 0}, {0, 10.5, 0}, {0, 18.25, 0.5}, {3, 15, 0}, {1, 5, 0}};

// The w of 1 makes the matrix's translation count; the result is not divided by w, which suffices
// for the shifts and turns used here.
qv_Vector transformPoint(const qv_Matrix& m, const qv_Vector& p)
{
    const qv_HVector h = m * qv_HVector(p.x, p.y, p.z, 1.0);
    return qv_Vector(h.x, h.y, h.z);
}

// The head and the parent section of a joint file; positions follow.
std::string jointText(const std::string& parents, const std::string& positions)
{
    // The end marker of the position section is not added, so a case can leave it out or put it in
    // through positions.
    return "QVC_HEADER_0.2\n[ENUM PARENT TABLE BEGIN]\n" + parents + "[ENUM PARENT TABLE END]\n" +
           "[ENUM JOINT POSITION BEGIN]\n" + positions;
}

// Gives each test its own actor with the five-object character loaded but no joints read yet.
class ActorJoint : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(actor.loadObject(actorFixture("character.mqo"))); }
    Actor actor;
};

}  // namespace

TEST_F(ActorJoint, TreeHangsJointsAtTheirPivotsAndKeepsMeshesInPlace)
{
    ASSERT_TRUE(actor.loadJoint(actorFixture("character.qvc")));
    EXPECT_TRUE(actor.isTreeBuilt());
    EXPECT_EQ(actor.getParentTable(), (std::map<std::int32_t, std::int32_t>{{1, 0}, {2, 1}, {3, 1}, {4, 1}}));

    EXPECT_EQ(actor.getBaseModel().getParent(), nullptr);
    // Joint 0 hangs under the base model although the parent table has no entry for it.
    EXPECT_EQ(actor.getJointModel(0)->getParent(), &actor.getBaseModel());
    EXPECT_EQ(actor.getJointModel(1)->getParent(), actor.getJointModel(0));
    for (std::int32_t i = 2; i < 5; ++i) EXPECT_EQ(actor.getJointModel(i)->getParent(), actor.getJointModel(1));
    for (std::int32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actor.getObjectModel(i)->getParent(), actor.getJointModel(i));
        EXPECT_VECTOR_NEAR(actor.getJointModel(i)->getWorldPosition(), PIVOTS[i], kTol);
        // Each object model sits at minus its pivot, so the mesh stays where the file puts it.
        EXPECT_VECTOR_NEAR(actor.getObjectModel(i)->getPosition(), -PIVOTS[i], kTol);
        EXPECT_VECTOR_NEAR(actor.getObjectModel(i)->getWorldPosition(), qv_Vector(0, 0, 0), kTol);
    }
    // Local joint position: pivot minus the parent's pivot.
    EXPECT_VECTOR_NEAR(actor.getJointModel(0)->getPosition(), PIVOTS[0], kTol);
    EXPECT_VECTOR_NEAR(actor.getJointModel(1)->getPosition(), PIVOTS[1] - PIVOTS[0], kTol);
    // Joint 2, for example, gets (0, 18.25, 0.5) - (0, 10.5, 0) = (0, 7.75, 0.5).
    for (std::int32_t i = 2; i < 5; ++i)
        EXPECT_VECTOR_NEAR(actor.getJointModel(i)->getPosition(), PIVOTS[i] - PIVOTS[1], kTol);

    // The character follows its base model, and a joint turns its mesh about its pivot.
    actor.getBaseModel().glShift(0, 5, 0);
    EXPECT_VECTOR_NEAR(actor.getObjectModel(3)->getWorldPosition(), qv_Vector(0, 5, 0), kTol);
    // The turn takes the x direction to z. With the base shifted by 5, the pivot (3, 15, 0) lands
    // on (3, 20, 0) and the point (4, 15, 0) beside it on (3, 20, 1).
    actor.getJointModel(3)->glSetAngle(PI / 2, 0, 0);
    const qv_Matrix arm = actor.getObjectModel(3)->getWorldMatrix();
    EXPECT_VECTOR_NEAR(transformPoint(arm, PIVOTS[3]), PIVOTS[3] + qv_Vector(0, 5, 0), kTol);
    EXPECT_VECTOR_NEAR(transformPoint(arm, PIVOTS[3] + qv_Vector(1, 0, 0)), PIVOTS[3] + qv_Vector(0, 5, 1),
                       kTol);
}

// Texts that depart from the fixture file's form but still have to read successfully and build the
// tree.
TEST_F(ActorJoint, FileVariantsThatRead)
{
    const std::string allPositions = "0,0,0\n0,10.5,0\n0,18.25,0.5\n3,15,0\n1,5,0\n";
    struct Case {
        const char* what;
        std::string text;
        std::map<std::int32_t, std::int32_t> parents;
        std::vector<qv_Vector> worldPivots;  // joints 0 ... 4
    };
    const std::vector<qv_Vector> pivots(PIVOTS, PIVOTS + 5);
    // The numbers are read leniently: "1x,0y" gives the entry 1 to 0, and "+0,1.05e1,0 " gives (0,
    // 10.5, 0). The end marker may be missing only when all five joints have a position, and
    // reading stops after the fifth, so the surplus "x" does no harm. With fewer lines the marker
    // is needed, and the remaining joints stay at the origin.
    const Case cases[] = {
        {"complete file", jointText("1,0\n2,1\n3,1\n4,1\n", allPositions + "[ENUM JOINT POSITION END]\n"),
         {{1, 0}, {2, 1}, {3, 1}, {4, 1}}, pivots},
        {"no end marker once every joint is placed", jointText("1,0\n", allPositions), {{1, 0}}, pivots},
        {"surplus position lines are not read", jointText("1,0\n", allPositions + "x\n"), {{1, 0}}, pivots},
        {"fewer position lines leave joints at the origin",
         jointText("", "0,1,0\n0,10.5,0\n[ENUM JOINT POSITION END]\n"), {},
         {{0, 1, 0}, {0, 10.5, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"markers amid other text, CR line ends, blanks after commas",
         "model QVC_HEADER_0.2 v\r\nnotes\r\n-- [ENUM PARENT TABLE BEGIN] --\r\n1, 0\r\n 2 ,1\r\n"
         "[ENUM PARENT TABLE END]x\r\nmore notes\r\n[ENUM JOINT POSITION BEGIN]:\r\n"
         "0,0,0\r\n0, 10.5, 0\r\n 0,18.25,0.5,extra\r\n3,15,0\r\n1,5,0\r\n",
         {{1, 0}, {2, 1}}, pivots},
        {"a later line for the same child wins", jointText("1,0\n1,2\n1,0\n", allPositions), {{1, 0}}, pivots},
        {"lenient numbers", jointText("1x,0y\n", "0,0,0\n+0,1.05e1,0 \n[ENUM JOINT POSITION END]\n"), {{1, 0}},
         {{0, 0, 0}, {0, 10.5, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh actor per case, because a tree that is already built would not be linked again.
        Actor fresh;
        ASSERT_TRUE(fresh.loadObject(actorFixture("character.mqo")));
        ASSERT_TRUE(fresh.loadJointData(c.text));
        EXPECT_TRUE(fresh.isTreeBuilt());
        EXPECT_EQ(fresh.getParentTable(), c.parents);
        // World positions have to match whether a joint has a parent or not, so the same pivots
        // serve for complete and partial parent tables.
        for (std::int32_t i = 0; i < 5; ++i) {
            EXPECT_VECTOR_NEAR(fresh.getJointModel(i)->getWorldPosition(), c.worldPivots[i], kTol);
            EXPECT_VECTOR_NEAR(fresh.getObjectModel(i)->getWorldPosition(), qv_Vector(0, 0, 0), kTol);
        }
    }
}

// Joint 0 is attached to the base model even with an empty table, while joints 1 to 4 get no
// parent. Shifting the base therefore moves object 0 to (0, 5, 0) and leaves object 1 where it
// was.
TEST_F(ActorJoint, EmptyParentSectionLeavesJointsAsRoots)
{
    ASSERT_TRUE(actor.loadJointData(jointText("", "0,0,0\n0,10.5,0\n[ENUM JOINT POSITION END]\n")));
    EXPECT_TRUE(actor.getParentTable().empty());
    EXPECT_EQ(actor.getJointModel(0)->getParent(), &actor.getBaseModel());
    for (std::int32_t i = 1; i < 5; ++i) EXPECT_EQ(actor.getJointModel(i)->getParent(), nullptr);
    actor.getBaseModel().glShift(0, 5, 0);
    EXPECT_VECTOR_NEAR(actor.getObjectModel(0)->getWorldPosition(), qv_Vector(0, 5, 0), kTol);
    EXPECT_VECTOR_NEAR(actor.getObjectModel(1)->getWorldPosition(), qv_Vector(0, 0, 0), kTol);
}

// A failed read is not rolled back: the parent entries and positions read before the fault stay,
// but no model gets a parent.
TEST_F(ActorJoint, FailuresKeepWhatWasReadAndLinkNothing)
{
    struct Case {
        const char* what;
        std::string text;
        std::map<std::int32_t, std::int32_t> parents;  // the table afterwards
        qv_Vector joint1;                              // joint 1's position afterwards
    };
    const qv_Vector origin(0, 0, 0);
    // Until a parent section begins, the table holds the entries set with the character, joints 1
    // to 4 under 0. The section's start empties it, so a fault inside leaves just the lines read
    // before, including a last line without a line end. In the last two cases the position (0, 4,
    // 0) has already reached joint 1 when the read fails.
    const Case cases[] = {
        {"empty text", "", {{1, 0}, {2, 0}, {3, 0}, {4, 0}}, origin},
        {"no header on line 1", "\nQVC_HEADER_0.2\n[ENUM PARENT TABLE BEGIN]\n[ENUM PARENT TABLE END]\n",
         {{1, 0}, {2, 0}, {3, 0}, {4, 0}}, origin},
        {"older header", "QVC_HEADER_0.1\n[ENUM PARENT TABLE BEGIN]\n", {{1, 0}, {2, 0}, {3, 0}, {4, 0}}, origin},
        {"no parent section", "QVC_HEADER_0.2\n[ENUM JOINT POSITION BEGIN]\n0,0,0\n",
         {{1, 0}, {2, 0}, {3, 0}, {4, 0}}, origin},
        {"file ends inside the parent section", "QVC_HEADER_0.2\n[ENUM PARENT TABLE BEGIN]\n2,1\n3,1",
         {{2, 1}, {3, 1}}, origin},
        {"numbers not separated by a comma", "QVC_HEADER_0.2\n[ENUM PARENT TABLE BEGIN]\n2,1\n3 1\n", {{2, 1}},
         origin},
        {"empty line in the parent section", "QVC_HEADER_0.2\n[ENUM PARENT TABLE BEGIN]\n2,1\n\n", {{2, 1}}, origin},
        {"no position section", "QVC_HEADER_0.2\n[ENUM PARENT TABLE BEGIN]\n2,1\n[ENUM PARENT TABLE END]\n",
         {{2, 1}}, origin},
        {"file ends inside the position section", jointText("2,1\n", "0,0,0\n0,4,0\n"), {{2, 1}}, {0, 4, 0}},
        {"position line with two fields", jointText("2,1\n", "0,0,0\n0,4,0\n1,2\n"), {{2, 1}}, {0, 4, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A malformed text is reported through the return value alone; neither alerts nor errors
        // may appear.
        CapturedOutput output(ErrorCapture::WINDOW_LINES);
        Actor fresh;
        ASSERT_TRUE(fresh.loadObject(actorFixture("character.mqo")));
        EXPECT_FALSE(fresh.loadJointData(c.text));
        EXPECT_TRUE(output.alerts.empty());
        EXPECT_TRUE(output.errors.empty());
        EXPECT_FALSE(fresh.isTreeBuilt());
        EXPECT_EQ(fresh.getParentTable(), c.parents);
        EXPECT_VECTOR_NEAR(fresh.getJointModel(1)->getPosition(), c.joint1, kTol);
        // Covers joint 0 too, which a successful read would have put under the base model.
        for (std::int32_t i = 0; i < 5; ++i) {
            EXPECT_EQ(fresh.getJointModel(i)->getParent(), nullptr);
            EXPECT_EQ(fresh.getObjectModel(i)->getParent(), nullptr);
        }
    }
    Actor actor2;
    ASSERT_TRUE(actor2.loadObject(actorFixture("character.mqo")));
    EXPECT_FALSE(actor2.loadJoint(actorFixture("no-such-file.qvc")));
}

// Both texts are refused for want of loaded objects, so the table stays empty and the base model
// gets no child.
TEST(ActorJointWithoutCharacter, ReadsNothing)
{
    Actor actor;
    EXPECT_FALSE(actor.loadJoint(actorFixture("character.qvc")));
    EXPECT_FALSE(actor.loadJointData(jointText("1,0\n", "0,0,0\n")));
    EXPECT_TRUE(actor.getParentTable().empty());
    EXPECT_FALSE(actor.isTreeBuilt());
    EXPECT_EQ(actor.getBaseModel().getChild(), nullptr);
}

// The second read replaces the parent table but not the links: the table now says 2 for joint 1,
// yet its model stays under joint 0.
TEST_F(ActorJoint, SecondReadMovesJointsWithoutLinkingAgain)
{
    ASSERT_TRUE(actor.loadJoint(actorFixture("character.qvc")));
    ASSERT_TRUE(actor.loadJointData(jointText("1,2\n", "0,0,0\n0,20,0\n[ENUM JOINT POSITION END]\n")));
    EXPECT_EQ(actor.getParentTable(), (std::map<std::int32_t, std::int32_t>{{1, 2}}));
    EXPECT_EQ(actor.getJointModel(1)->getParent(), actor.getJointModel(0));
    // Positions are now set in the parent's frame.
    EXPECT_VECTOR_NEAR(actor.getJointModel(1)->getPosition(), qv_Vector(0, 20, 0), kTol);
    // The object's offset still belongs to the first pivot, so mesh 1 no longer cancels out: 20 -
    // 10.5 leaves it 9.5 up.
    EXPECT_VECTOR_NEAR(actor.getObjectModel(1)->getPosition(), -PIVOTS[1], kTol);
}

// A parent table can name joints that do not exist or form loops; the read still succeeds and
// places all five joints.
TEST_F(ActorJoint, ParentEntriesOutsideTheJointsAndCyclesAreLeftOut)
{
    const std::string positions = "0,0,0\n0,10.5,0\n0,18.25,0.5\n3,15,0\n1,5,0\n";
    ASSERT_TRUE(actor.loadJointData(jointText("1,7\n-1,0\n5,0\n2,2\n3,4\n4,3\n", positions)));
    // The table keeps what the file says; only links between existing joints are made,
    // and a link that would close a cycle is refused.
    EXPECT_EQ(actor.getParentTable(),
              (std::map<std::int32_t, std::int32_t>{{-1, 0}, {1, 7}, {2, 2}, {3, 4}, {4, 3}, {5, 0}}));
    // Parent 7 does not exist, so joint 1 stays a root; joint 2 names itself, which would be a
    // cycle of one.
    EXPECT_EQ(actor.getJointModel(1)->getParent(), nullptr);
    EXPECT_EQ(actor.getJointModel(2)->getParent(), nullptr);
    // The link from 3 to 4 is made first, so the entry 4 to 3 would close the loop and is dropped.
    EXPECT_EQ(actor.getJointModel(3)->getParent(), actor.getJointModel(4));
    EXPECT_EQ(actor.getJointModel(4)->getParent(), nullptr);
    EXPECT_EQ(actor.getBaseModel().getParent(), nullptr);
    // Dropped links must not disturb the placement: joint 3 sits under joint 4 at (3, 15, 0) - (1,
    // 5, 0) = (2, 10, 0) and still ends up at its file pivot.
    for (std::int32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_VECTOR_NEAR(actor.getJointModel(i)->getWorldPosition(), PIVOTS[i], kTol);
        EXPECT_VECTOR_NEAR(actor.getObjectModel(i)->getWorldPosition(), qv_Vector(0, 0, 0), kTol);
    }
}
