// Motion tracks and the motion file's text: keys, sections, locating frames, the blends and
// posing one joint. Expected values are worked out here from the formulas, not by the code
// under test.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "qvtoolkit/actor/detail/motion_file.h"
#include "qvtoolkit/actor/motion.h"
#include "qvtoolkit/base/output.h"
#include "qvtoolkit/math/angle.h"
#include "qvtoolkit/math/quaternion.h"
#include "qvtoolkit/scene/model.h"
#include "tests/support/captured_output.h"
#include "tests/support/compare.h"

namespace {

constexpr double kPi = 3.141592653589793;
// Allows for rounding only. Where a value must come back untouched, the tests use exact comparison
// or a tolerance of 0.
constexpr double kTol = 1e-12;

std::vector<std::int32_t> spansOf(const MotionTrack& track) { return track.getFrames(); }

// ---------------------------------------------------------------------------------------
// Keys

TEST(MotionTrack, AddKeyAppendsInsertsOrIgnoresByIndex)
{
    // The last argument is the index to insert before, with -1 for appending. The spans go from
    // 10, 20 to 30, 10, 20 and then, with index 2, to 30, 10, 40, 20. Index 4 equals the key count
    // and is ignored, as is -2.
    MotionTrack track;
    const qv_Quaternion q(1, 0, 0, 0);
    track.addKey(q, qv_Vector(1, 0, 0), 10, 0, -1);
    track.addKey(q, qv_Vector(2, 0, 0), 20, 1, -1);
    track.addKey(q, qv_Vector(3, 0, 0), 30, 2, 0);   // before key 0
    track.addKey(q, qv_Vector(4, 0, 0), 40, 3, 2);   // before the last key
    track.addKey(q, qv_Vector(5, 0, 0), 50, 4, 4);   // one past the end: nothing
    track.addKey(q, qv_Vector(6, 0, 0), 60, 5, -2);  // nothing
    EXPECT_EQ(spansOf(track), (std::vector<std::int32_t>{30, 10, 40, 20}));
    EXPECT_EQ(track.getTypes(), (std::vector<std::int32_t>{2, 0, 3, 1}));
    ASSERT_EQ(track.getPositions().size(), 4u);
    ASSERT_EQ(track.getKeys().size(), 4u);
    // Positions must move along with spans and types: the key inserted before index 2 is found
    // whole at index 2.
    EXPECT_EQ(track.getPositions()[2].x, 4.0);
    EXPECT_EQ(track.getTotalFrames(), 100);

    track.clear();
    EXPECT_EQ(track.getKeyCount(), 0u);
    EXPECT_TRUE(track.getPositions().empty() && track.getFrames().empty() && track.getTypes().empty());
    EXPECT_EQ(track.getTotalFrames(), 0);
}

TEST(MotionTrack, TotalFramesSaturateInsteadOfOverflowing)
{
    // Two spans of 2147483647 add up to 4294967294, which 32 bits cannot hold, so the total stays
    // at the largest value.
    MotionTrack track;
    const std::int32_t big = std::numeric_limits<std::int32_t>::max();
    track.addKey(qv_Quaternion(), qv_Vector(), big, 0, -1);
    track.addKey(qv_Quaternion(), qv_Vector(), big, 0, -1);
    EXPECT_EQ(track.getTotalFrames(), big);

    Motion motion(2);
    motion.getTrack(1) = track;
    EXPECT_EQ(motion.getLength(), big);
}

TEST(Motion, LengthIsTheLongestTrackAndNeverNegative)
{
    // Track 0 has 4 frames, track 1 none and track 2 has 3 + 5 = 8, so the motion takes 8.
    Motion motion(3);
    EXPECT_EQ(motion.getLength(), 0);
    motion.getTrack(0).addKey(qv_Quaternion(), qv_Vector(), 4, 0, -1);
    motion.getTrack(2).addKey(qv_Quaternion(), qv_Vector(), 3, 0, -1);
    motion.getTrack(2).addKey(qv_Quaternion(), qv_Vector(), 5, 0, -1);
    EXPECT_EQ(motion.getLength(), 8);

    Motion backwards(1);
    backwards.getTrack(0).addKey(qv_Quaternion(), qv_Vector(), -6, 0, -1);
    EXPECT_EQ(backwards.getTrack(0).getTotalFrames(), -6);
    // The track keeps its sum of -6; only the motion's length is held at 0 or above.
    EXPECT_EQ(backwards.getLength(), 0);
}

// ---------------------------------------------------------------------------------------
// The motion file's text

const char* const kHeader = "QVM_HEADER_0.2\n";
// Gives object 0 two keys with the spans 1 and 2. A key line holds the quaternion as s, x, y, z,
// then the position, the span in frames and the blend type.
const char* const kParent =
    "[PARENT OBJECT KEYFRAME DATA BEGIN]\n"
    "1,0,0,0,0,0,0,1,0\n"
    "1,0,0,0,0,0,0,2,0\n"
    "[PARENT OBJECT KEYFRAME DATA END]\n";

// One motion text, the number of tracks it is read into and the outcome.
struct SectionCase {
    const char* name;
    std::string text;
    // Set before parsing: the parser fills the tracks it is given and does not add any.
    std::size_t objects;
    bool ok;
    // The spans serve as name tags: they differ from key to key, so they show which track a key
    // went to and in what order.
    std::vector<std::vector<std::int32_t>> spans;  // per track, when ok
};

// Puts the header, the parent section and the child section's opening marker in front. The caller
// adds the child section's end marker, or leaves it out to test its absence.
std::string file(const std::string& child)
{
    return std::string(kHeader) + kParent + "[CHILD OBJECT KEYFRAME DATA BEGIN]\n" + child;
}

// The tens digit of a span is the object it belongs to: 11 and 12 for object 1, 21 for object 2.
const std::string kBlocks =
    "[o1 BEGIN]\n1,0,0,0,0,0,0,11,0\n1,0,0,0,0,0,0,12,0\n[o1 END]\n"
    "[o2 BEGIN]\n1,0,0,0,0,0,0,21,0\n[o2 END]\n";
const std::string kChildEnd = "[CHILD OBJECT KEYFRAME DATA END]\n";

// Blocks go to objects by their order, starting with object 1. With two objects, a third block
// ends the reading, so neither its bad line nor the missing end marker spoils the load. Free text
// is accepted between sections, but inside one an empty line counts as a bad key line and fails
// the load.
std::vector<SectionCase> sectionCases()
{
    return {
        {"complete", file(kBlocks + kChildEnd), 3, true, {{1, 2}, {11, 12}, {21}}},
        {"crlf_line_ends_and_text_around_markers",
         "QVM_HEADER_0.2 written by hand\r\nfree text\r\n"
         "-- [PARENT OBJECT KEYFRAME DATA BEGIN] --\r\n1,0,0,0,0,0,0,1,0\r\n"
         "x[PARENT OBJECT KEYFRAME DATA END]x\r\nmore text\r\n"
         "[CHILD OBJECT KEYFRAME DATA BEGIN]\r\n[o1 BEGIN]\r\n1,0,0,0,0,0,0,11,0\r\n[o1 END]\r\n"
         "[CHILD OBJECT KEYFRAME DATA END]\r\nrest, ignored\r\n",
         2, true, {{1}, {11}}},
        {"end_marker_is_last_line_without_line_feed",
         file(kBlocks + "[CHILD OBJECT KEYFRAME DATA END]"), 3, true, {{1, 2}, {11, 12}, {21}}},
        {"child_keys_before_first_block_go_to_object_0",
         file("1,0,0,0,0,0,0,3,0\n" + kBlocks + kChildEnd), 3, true, {{1, 2, 3}, {11, 12}, {21}}},
        {"objects_without_block_keep_empty_tracks", file(kBlocks + kChildEnd), 5, true,
         {{1, 2}, {11, 12}, {21}, {}, {}}},
        {"more_blocks_than_objects_stop_reading",
         file(kBlocks + "[o3 BEGIN]\nnot a key line\n"), 2, true, {{1, 2}, {11, 12}}},
        {"end_comment_ignored_begin_and_end_on_one_line_opens_a_block",
         file("[o1 BEGIN]\n1,0,0,0,0,0,0,11,0\nfinal END of arm\n1,0,0,0,0,0,0,12,0\n"
              "[o2 BEGIN / END]\n1,0,0,0,0,0,0,21,0\n" + kChildEnd),
         3, true, {{1, 2}, {11, 12}, {21}}},
        {"all_tracks_empty",
         "QVM_HEADER_0.2\n[PARENT OBJECT KEYFRAME DATA BEGIN]\n[PARENT OBJECT KEYFRAME DATA END]\n"
         "[CHILD OBJECT KEYFRAME DATA BEGIN]\n[CHILD OBJECT KEYFRAME DATA END]\n",
         2, true, {{}, {}}},
        {"empty_text", "", 2, false, {}},
        {"header_missing", std::string("QVM_HEADER_0.1\n") + kParent, 2, false, {}},
        {"header_not_on_line_1", std::string("\nQVM_HEADER_0.2\n") + kParent, 2, false, {}},
        {"parent_section_missing", "QVM_HEADER_0.2\nno sections\n", 2, false, {}},
        {"parent_section_without_end",
         "QVM_HEADER_0.2\n[PARENT OBJECT KEYFRAME DATA BEGIN]\n1,0,0,0,0,0,0,1,0\n", 2, false, {}},
        {"empty_line_in_parent_section",
         "QVM_HEADER_0.2\n[PARENT OBJECT KEYFRAME DATA BEGIN]\n1,0,0,0,0,0,0,1,0\n\n"
         "[PARENT OBJECT KEYFRAME DATA END]\n[CHILD OBJECT KEYFRAME DATA BEGIN]\n"
         "[CHILD OBJECT KEYFRAME DATA END]\n",
         2, false, {}},
        {"key_line_with_eight_fields",
         "QVM_HEADER_0.2\n[PARENT OBJECT KEYFRAME DATA BEGIN]\n1,0,0,0,0,0,0,1\n"
         "[PARENT OBJECT KEYFRAME DATA END]\n",
         2, false, {}},
        {"child_section_missing", std::string(kHeader) + kParent, 2, false, {}},
        {"child_section_without_end", file(kBlocks), 3, false, {}},
        {"empty_line_inside_block", file("[o1 BEGIN]\n1,0,0,0,0,0,0,11,0\n\n[o1 END]\n" + kChildEnd),
         3, false, {}},
        {"key_line_separated_by_blanks", file("[o1 BEGIN]\n1 0 0 0 0 0 0 11 0\n" + kChildEnd), 3,
         false, {}},
        {"no_tracks", file(kBlocks + kChildEnd), 0, false, {}},
    };
}

// Lets the test framework show the case's name in its messages instead of the raw bytes. It has to
// stay in the same namespace as the type to be found.
void PrintTo(const SectionCase& c, std::ostream* os) { *os << c.name; }
class MotionSections : public testing::TestWithParam<SectionCase> {};

TEST_P(MotionSections, ReadTheKeysOfEachObject)
{
    const SectionCase& c = GetParam();
    // The track count must be right before the parse, since it also decides how many blocks are
    // read.
    Motion motion(c.objects);
    ASSERT_EQ(parseMotion(c.text, motion), c.ok);
    // After a failure the tracks' content is left unchecked.
    if (!c.ok) return;
    // Objects without a block still count; their expected spans are empty lists.
    ASSERT_EQ(motion.getTrackCount(), c.spans.size());
    for (std::size_t i = 0; i < c.spans.size(); ++i) {
        const MotionTrack& track = motion.getTrack(i);
        EXPECT_EQ(spansOf(track), c.spans[i]) << "track " << i;
        // Keys, positions, spans and types are parallel lists under one index, so a length that
        // differs would pair a key with the wrong data.
        EXPECT_EQ(track.getKeys().size(), track.getFrames().size());
        EXPECT_EQ(track.getPositions().size(), track.getFrames().size());
        EXPECT_EQ(track.getTypes().size(), track.getFrames().size());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, MotionSections, testing::ValuesIn(sectionCases()),
                         [](const testing::TestParamInfo<SectionCase>& info) {
                             // Becomes part of the test's name, so case names have to be unique
                             // and made of letters, digits and underscores.
                             return std::string(info.param.name);
                         });

// A field gives the number it starts with: " 2.5x" is 2.5, "0.25e1" is 2.5 and " 7 frames" is 7.
// The empty third field gives 0, and fields after the ninth are dropped.
TEST(MotionText, KeyFieldsAreReadLenientlyAndKeptAsRead)
{
    Motion motion(1);
    ASSERT_TRUE(parseMotion("QVM_HEADER_0.2\n[PARENT OBJECT KEYFRAME DATA BEGIN]\n"
                            " 2.5x, -0.5 ,,0.25e1, 1e1,2,3abc, 7 frames,4 ,surplus,fields\n"
                            "[PARENT OBJECT KEYFRAME DATA END]\n"
                            "[CHILD OBJECT KEYFRAME DATA BEGIN]\n[CHILD OBJECT KEYFRAME DATA END]\n",
                            motion));
    const MotionTrack& track = motion.getTrack(0);
    ASSERT_EQ(track.getKeyCount(), 1u);
    // Not normalised: the quaternion is stored exactly as written.
    EXPECT_QUATERNION_NEAR(track.getKeys()[0], qv_Quaternion(2.5, -0.5, 0.0, 2.5), 0.0);
    // A tolerance of 0 demands the exact values; 1e1 reads as 10.
    EXPECT_VECTOR_NEAR(track.getPositions()[0], qv_Vector(10.0, 2.0, 3.0), 0.0);
    EXPECT_EQ(track.getFrames()[0], 7);
    EXPECT_EQ(track.getTypes()[0], 4);
}

// Both tracks start with a key that must vanish: 99 gives way to the parent section's 1 and 2, and
// 98 to the child block's 11. Reading into a used motion therefore does not add to the old keys.
TEST(MotionText, ParentSectionReplacesWhatTheTrackHeld)
{
    Motion motion(2);
    motion.getTrack(0).addKey(qv_Quaternion(), qv_Vector(), 99, 0, -1);
    motion.getTrack(1).addKey(qv_Quaternion(), qv_Vector(), 98, 0, -1);
    ASSERT_TRUE(parseMotion(file("[o1 BEGIN]\n1,0,0,0,0,0,0,11,0\n" + kChildEnd), motion));
    EXPECT_EQ(spansOf(motion.getTrack(0)), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(spansOf(motion.getTrack(1)), (std::vector<std::int32_t>{11}));
}

// ---------------------------------------------------------------------------------------
// Locating a frame

struct LocateCase {
    // Only the spans matter for locating, so the test gives each key a default orientation and
    // position.
    std::vector<std::int32_t> spans;
    std::int32_t frame;
    bool found;
    // Expected key and the frame's distance from the start of that key's span; both are
    // disregarded when nothing is found.
    std::int32_t key;
    std::int32_t offset;
};

void PrintTo(const LocateCase& c, std::ostream* os) { *os << "frame " << c.frame << " over " << c.spans.size() << " spans"; }
class MotionLocate : public testing::TestWithParam<LocateCase> {};

TEST_P(MotionLocate, FindsTheKeyWhoseSpanHoldsTheFrame)
{
    const LocateCase& c = GetParam();
    MotionTrack track;
    for (std::int32_t span : c.spans) track.addKey(qv_Quaternion(), qv_Vector(), span, 0, -1);
    // Values that no valid result can have, so a locate that reports success without setting them
    // is noticed.
    std::int32_t key = -7;
    std::int32_t offset = -7;
    ASSERT_EQ(track.locate(c.frame, key, offset), c.found);
    if (!c.found) return;
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(offset, c.offset);
    // Whatever the spans, a found key lies in the track and its span exceeds the offset.
    ASSERT_LT(static_cast<std::size_t>(key), c.spans.size());
    // This keeps the blend parameter (offset + 1) / span within 0 to 1 and its divisor above 0.
    EXPECT_GT(c.spans[key], offset);
}

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// With spans 3, 1, 4 the keys hold frames 0 to 2, 3, and 4 to 7, so frame 8 is past the end. With
// 4, -2, 5 the last key starts at 4 - 2 = 2, which puts frame 4 at its offset 2 and ends the track
// after frame 6. With two spans of kMax, frame kMax is not found, in keeping with a total that
// saturates at kMax.
INSTANTIATE_TEST_SUITE_P(
    Table, MotionLocate,
    testing::Values(LocateCase{{3, 1, 4}, 0, true, 0, 0}, LocateCase{{3, 1, 4}, 2, true, 0, 2},
                    LocateCase{{3, 1, 4}, 3, true, 1, 0}, LocateCase{{3, 1, 4}, 4, true, 2, 0},
                    LocateCase{{3, 1, 4}, 7, true, 2, 3}, LocateCase{{3, 1, 4}, 8, false, 0, 0},
                    LocateCase{{3, 1, 4}, -1, false, 0, 0}, LocateCase{{}, 0, false, 0, 0},
                    // A span of 0 makes its key unreachable.
                    LocateCase{{2, 0, 3}, 2, true, 2, 0},
                    // Negative spans: keys are skipped, nothing is read outside the track.
                    LocateCase{{4, -2, 5}, 4, true, 2, 2}, LocateCase{{4, -2, 5}, 6, true, 2, 4},
                    LocateCase{{4, -2, 5}, 7, false, 0, 0}, LocateCase{{-5, 3}, 0, false, 0, 0},
                    LocateCase{{-5, 8}, 1, true, 1, 6}, LocateCase{{0, 0}, 0, false, 0, 0},
                    // Sums past the 32-bit range.
                    LocateCase{{kMax, kMax}, kMax - 1, true, 0, kMax - 1},
                    LocateCase{{kMax, kMax}, kMax, false, 0, 0}));

// ---------------------------------------------------------------------------------------
// Blends: A = identity, B = a quarter turn about y; positions P = (1, 2, 3), Q = (5, -2, 7).

struct BlendCase {
    // The blend types are plain integers, so the table can also hold values that name no blend.
    std::int32_t type;
    double t;
    qv_Quaternion rotation;  // expected
    qv_Vector position;      // expected
};

// A unit quaternion carries half the angle: a quarter turn has cos 45° in s and sin 45° in y.
qv_Quaternion aboutY(double angle) { return qv_Quaternion(std::cos(angle / 2), 0, std::sin(angle / 2), 0); }

// The two end positions differ by 4, -4 and 4, so a mixed-up component or sign shows in the
// result.
const qv_Vector kP(1, 2, 3);
const qv_Vector kQ(5, -2, 7);
qv_Vector along(double w) { return qv_Vector(1 + 4 * w, 2 - 4 * w, 3 + 4 * w); }  // P + w(Q - P)

// Expected results for each type, mostly at t = 0.25. At that point a blend that swaps its ends or
// uses a wrong curve gives another value; at 0.5 several curves would meet.
std::vector<BlendCase> blendCases()
{
    // Cosine and sine of 45° are equal, so this one number is both the s and the y part of B.
    const double c = std::cos(kPi / 4);
    const double t = 0.25;
    // Normalised linear blend of two rotations about one axis: the angle of the chord point.
    const double chordAngle = 2 * std::atan2(t * c, (1 - t) + t * c);
    // Squared below to give the position's weight, about 0.146 at t = 0.25. The smooth rotation
    // does not use it: it turns evenly, by 22.5° at the same t.
    const double easeSin = std::sin(t * kPi / 2);
    const double accel = 1.0 / 64;           // t³
    // 0.421875, which leaves B a weight of 0.578125.
    const double decel = 0.75 * 0.75 * 0.75;  // (1 - t)³, the weight of A
    // The accelerating and decelerating rotations are expected as plain weighted sums, not brought
    // back to unit length. Step and hide give the second key whatever t is. The types 6 and -1
    // give zeros for both rotation and position. At t = 1 linear and smooth must land on the
    // second key.
    return {
        {INTERP_LINEAR, t, aboutY(chordAngle), along(t)},
        {INTERP_SMOOTH, t, aboutY(t * kPi / 2), along(easeSin * easeSin)},
        {INTERP_ACCEL, t, qv_Quaternion(1 - accel + accel * c, 0, accel * c, 0), along(accel)},
        {INTERP_DECEL, t, qv_Quaternion(decel + (1 - decel) * c, 0, (1 - decel) * c, 0),
         along(1 - decel)},
        {INTERP_STEP, t, aboutY(kPi / 2), kQ},
        {INTERP_HIDE, t, aboutY(kPi / 2), kQ},
        {6, t, qv_Quaternion(0, 0, 0, 0), qv_Vector(0, 0, 0)},
        {-1, t, qv_Quaternion(0, 0, 0, 0), qv_Vector(0, 0, 0)},
        {INTERP_LINEAR, 1.0, aboutY(kPi / 2), kQ},
        {INTERP_SMOOTH, 1.0, aboutY(kPi / 2), kQ},
        {INTERP_SMOOTH, 0.5, aboutY(kPi / 4), along(0.5)},
    };
}

void PrintTo(const BlendCase& c, std::ostream* os) { *os << "type " << c.type << " at t = " << c.t; }
class MotionBlend : public testing::TestWithParam<BlendCase> {};

TEST_P(MotionBlend, FollowsTheTypesFormula)
{
    // Rotation and position go through separate functions, so each case checks that both follow
    // the same type.
    const BlendCase& c = GetParam();
    const qv_Quaternion a(1, 0, 0, 0);
    const qv_Quaternion b = aboutY(kPi / 2);
    const qv_Quaternion q = MotionTrack::interpolateRotation(a, b, c.t, c.type);
    EXPECT_QUATERNION_NEAR(q, c.rotation, kTol);
    const qv_Vector p = MotionTrack::interpolatePosition(kP, kQ, c.t, c.type);
    EXPECT_VECTOR_NEAR(p, c.position, kTol);
}

INSTANTIATE_TEST_SUITE_P(Table, MotionBlend, testing::ValuesIn(blendCases()));

TEST(MotionBlend, EqualOrientationsGiveTheFirstExactlyForLinearAndSmooth)
{
    // Not normalised, so a blend would change it; equal keys must come back as they are.
    const qv_Quaternion a(2, 0, 0, 0);
    // The tiny y part tells the two keys apart: a result with y exactly 0 can only be the first
    // one.
    const qv_Quaternion b(2, 0, 1e-7, 0);  // within the equality tolerance
    for (std::int32_t type : {INTERP_LINEAR, INTERP_SMOOTH}) {
        const qv_Quaternion q = MotionTrack::interpolateRotation(a, b, 0.5, type);
        // Normalising would turn the 2 into 1, so this also shows that the shortcut comes before
        // any scaling.
        EXPECT_EQ(q.s, 2.0);
        EXPECT_EQ(q.v.y, 0.0);
    }
    // Without the equality shortcut the accelerating blend keeps the scale.
    EXPECT_QUATERNION_NEAR(MotionTrack::interpolateRotation(a, a, 0.5, INTERP_ACCEL),
                           qv_Quaternion(2, 0, 0, 0), kTol);
}

// ---------------------------------------------------------------------------------------
// Posing one joint

class MotionPlay : public testing::Test {
protected:
    // The track has 2 + 4 = 6 frames: 0 and 1 lead to key 0, 2 to 5 belong to key 1. The span of a
    // key is the way towards it, not the time after it.
    void SetUp() override
    {
        // Key 0: identity at the origin, its own type ignored; key 1: a quarter turn of
        // heading at (4, 0, 0), reached in 4 frames.
        track.addKey(qv_Quaternion(1, 0, 0, 0), qv_Vector(0, 0, 0), 2, INTERP_STEP, -1);
        qv_Quaternion turned;
        turned.setAngle(kPi / 2, 0, 0);
        track.addKey(turned, qv_Vector(4, 0, 0), 4, INTERP_LINEAR, -1);
    }
    MotionTrack track;
    qv_Model joint;
};

TEST_F(MotionPlay, FirstKeyIsApproachedFromTheCurrentPose)
{
    // The start pose is away from key 0 in both heading and position, since from key 0's own pose
    // no approach would be visible.
    joint.glSetAngle(0.3, 0, 0);
    joint.glSetPosition(8, 8, 8);
    // Half of the way takes the heading from 0.3 to 0.15 and each coordinate from 8 to 4. At the
    // midpoint the chord gives exactly half the angle, so the tight tolerance holds. With the step
    // type of key 0 the joint would already be at the key.
    track.play(0, joint);  // t = 1/2 of the remaining way, linear whatever key 0's type
    EXPECT_NEAR(joint.getAngle().h, 0.15, kTol);
    EXPECT_VECTOR_NEAR(joint.getPosition(), qv_Vector(4, 4, 4), kTol);
    // This starts from the pose the call before left, but with a parameter of 1 that pose no
    // longer counts.
    track.play(1, joint);  // t = 2/2: the key itself
    EXPECT_NEAR(joint.getAngle().h, 0.0, kTol);
    EXPECT_VECTOR_NEAR(joint.getPosition(), qv_Vector(0, 0, 0), kTol);
}

TEST_F(MotionPlay, ParameterIsOffsetPlusOneOverSpan)
{
    // An arbitrary pose that has to be replaced completely: from key 1 on, the joint's current
    // pose plays no part.
    joint.glSetAngle(1, 1, 1);
    joint.glSetPosition(9, 9, 9);
    track.play(2, joint);  // offset 0 of key 1: key 0 exactly
    EXPECT_NEAR(joint.getAngle().h, 0.0, kTol);
    EXPECT_NEAR(joint.getAngle().p, 0.0, kTol);
    EXPECT_NEAR(joint.getAngle().b, 0.0, kTol);
    EXPECT_VECTOR_NEAR(joint.getPosition(), qv_Vector(0, 0, 0), kTol);

    // Offsets 1 to 3: t = 2/4, 3/4, 4/4 along the chord between the two orientations.
    for (std::int32_t offset = 1; offset <= 3; ++offset) {
        const double t = (offset + 1) / 4.0;
        // Frames 3, 4 and 5. The position runs evenly through x = 2, 3 and 4.
        track.play(2 + offset, joint);
        const double c = std::cos(kPi / 4);
        // Same chord formula as in the blend table, with a wider tolerance because the angle
        // passes through a quaternion and back.
        EXPECT_NEAR(joint.getAngle().h, 2 * std::atan2(t * c, (1 - t) + t * c), 1e-9) << offset;
        EXPECT_VECTOR_NEAR(joint.getPosition(), qv_Vector(4 * t, 0, 0), kTol);
    }

    // Past the track the joint keeps its pose.
    joint.glSetPosition(-1, -1, -1);
    // Frame 6 is the first one past the end. The position is set to a value outside the track
    // beforehand, so that any write would show.
    track.play(6, joint);
    EXPECT_VECTOR_NEAR(joint.getPosition(), qv_Vector(-1, -1, -1), kTol);
}

// Smooth blends are played from arcs the track makes once per key; keys inserted before
// others must leave those arcs matching the keys. Every frame must pose the joint exactly as
// the blend made anew from the two keys does.
TEST(MotionPlaySmooth, ArcsFollowAppendedAndInsertedKeys)
{
    // Builds a key's orientation from heading, pitch and bank.
    auto turn = [](double h, double p, double b) {
        qv_Quaternion q;
        q.setAngle(h, p, b);
        return q;
    };
    MotionTrack track;
    track.addKey(turn(0.1, 0.2, 0.3), qv_Vector(0, 0, 0), 2, INTERP_SMOOTH, -1);
    track.addKey(turn(1.0, -0.4, 0.2), qv_Vector(1, 0, 0), 3, INTERP_SMOOTH, -1);
    track.addKey(turn(-2.0, 0.5, 3.0), qv_Vector(1, 2, 0), 4, INTERP_SMOOTH, -1);
    // Inserting between existing keys changes two pairs at once: the one that ends at the new key
    // and the one that starts from it.
    track.addKey(turn(0.7, 0.7, -0.7), qv_Vector(0, 2, 5), 3, INTERP_SMOOTH, 1);
    // Doubling keeps the rotation but not the unit length. With the next insertion the track
    // begins with two keys of equal rotation and different scale, which the stored arcs must
    // handle as the direct blend does.
    track.addKey(turn(2.5, -1.2, 0.0) * 2.0, qv_Vector(3, 3, 3), 5, INTERP_SMOOTH, 0);
    track.addKey(turn(2.5, -1.2, 0.0), qv_Vector(3, 3, 3), 2, INTERP_SMOOTH, 1);  // the same rotation
    ASSERT_EQ(track.getKeyCount(), 6u);

    qv_Model joint;
    // The spans in final order are 5, 2, 2, 3, 3 and 4, so 19 frames are played, one after the
    // other on the same joint.
    for (std::int32_t frame = 0; frame < track.getTotalFrames(); ++frame) {
        std::int32_t k = 0, offset = 0;
        ASSERT_TRUE(track.locate(frame, k, offset));
        track.play(frame, joint);
        // These frames use no arc: key 0 is approached from the joint's pose, and offset 0 takes
        // the previous key as it is.
        if (k == 0 || offset == 0) continue;
        const double t = (offset + 1.0) / track.getFrames()[k];
        const qv_Angle expected =
            MotionTrack::interpolateRotation(track.getKeys()[k - 1], track.getKeys()[k], t, INTERP_SMOOTH).getAngle();
        const qv_Angle a = joint.getAngle();
        // Compared without tolerance: the stored arc has to give the very same bits of the angle,
        // not just a near value.
        EXPECT_EQ(a.h, expected.h) << "frame " << frame;
        EXPECT_EQ(a.p, expected.p) << "frame " << frame;
        EXPECT_EQ(a.b, expected.b) << "frame " << frame;
    }
}

TEST_F(MotionPlay, UnknownTypeBlendsToTheZeroPoseAndReportsTheAngle)
{
    // The two keys are equal, so every known blend would give (1, 1, 1). The zero position can
    // come only from the unknown type 9.
    MotionTrack bad;
    bad.addKey(qv_Quaternion(1, 0, 0, 0), qv_Vector(1, 1, 1), 1, 0, -1);
    bad.addKey(qv_Quaternion(1, 0, 0, 0), qv_Vector(1, 1, 1), 2, 9, -1);
    // Frame 2 is offset 1 of the second key. Frame 1 would be offset 0, which copies the first key
    // and does not reach the blend at all. The output is captured because the report is printed
    // and not returned.
    const std::string text = capturedStdout([&] { bad.play(2, joint); });
    EXPECT_VECTOR_NEAR(joint.getPosition(), qv_Vector(0, 0, 0), kTol);
    // The zero quaternion has no direction to take an angle from, and this is the message printed
    // for it.
    EXPECT_NE(text.find("Zero Vector Error."), std::string::npos) << text;
}

}  // namespace
