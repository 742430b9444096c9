// The BVH reader's load report: why a read failed and at which line, the reads answering as
// they do without a report.
#include "qvtoolkit/formats/bvh/bvh_motion.h"

#include "tests/formats/x/x_checks.h"
#include "tests/support/mesh_files.h"
#include "tests/support/report_cases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Lines 1 to 10: one root with three channels and an end site.
std::string hierarchy(const std::string& offset = "0 0 0")
{
    return "HIERARCHY\nROOT Hips\n{\nOFFSET " + offset +
           "\nCHANNELS 3 Xposition Yposition Zposition\nEnd Site\n{\nOFFSET 0 1 0\n}\n}\n";
}

// From line 11: the motion with its frame count (line 12), frame time (line 13) and frames.
std::string motion(const std::string& frames, const std::string& time, const std::string& frameLines)
{
    // The counts and times are text, so that a case can pass "-1" or "1e999" as a file would hold
    // them. The frame lines bring their own line breaks; with none, the motion is three lines long
    // and the text after it starts on its fourth.
    return "MOTION\nFrames: " + frames + "\nFrame Time: " + time + "\n" + frameLines;
}

const std::string TWO_FRAMES = "1 2 3\n4 5 6\n";

// The motion is read; the mesh plays no part.
bool read(const std::string& text, qv_IndexFaceSet&, qv_LoadReport* report)
{
    // The report belongs to the caller and is handed over before the read, since the reader fills
    // it while reading. The motion itself is dropped; only the answer and the report count here.
    qv_BVHMotion motion;
    motion.setReport(report);
    return motion.readBVHData(text);
}

const ReportCase CASES[] = {
    {"no motion", hierarchy(), 0, "the file ends inside the HIERARCHY (no MOTION follows)"},
    {"neither hierarchy nor motion", "ROOT Hips\n{\n}\n", 0, "the file has no MOTION"},
    {"no frame count", "MOTION\nFrame Time: 0.04\n", 1, "no \"Frames:\" line follows the MOTION"},
    {"no frame time", hierarchy() + "MOTION\nFrames: 2\n" + TWO_FRAMES, 12,
     "no \"Frame Time:\" line follows the \"Frames:\" line"},
    {"frame time out of range", hierarchy() + motion("2", "1e999", TWO_FRAMES), 13, "the frame time is out of range"},
    {"negative count", hierarchy() + motion("-1", "0.04", TWO_FRAMES), 12, "the count of frames is negative"},
    {"more frames counted than there are", hierarchy() + motion("3", "0.04", TWO_FRAMES), 12,
     "the count of frames is 3, but 2 lines follow the \"Frame Time:\" line"},
    {"short frame", hierarchy() + motion("2", "0.04", "1 2 3\n4 5\n"), 15,
     "a frame has fewer values than the 3 channels of the HIERARCHY"},
    {"frame value out of range", hierarchy() + motion("2", "0.04", "1 2 1e999\n4 5 6\n"), 14,
     "a value of a frame is out of range"},
    {"offset out of range", hierarchy("0 1e999 0") + motion("2", "0.04", TWO_FRAMES), 4,
     "a value of the OFFSET is out of range"},
    {"no offset", "HIERARCHY\nROOT Hips\n{\nCHANNELS 3 Xposition Yposition Zposition\n}\n" + motion("0", "0.04", ""),
     2, "no OFFSET follows the joint"},
    {"second motion", hierarchy() + motion("2", "0.04", TWO_FRAMES) + motion("2", "0.04", TWO_FRAMES), 16,
     "a second MOTION"},
    {"hierarchy after the motion", motion("0", "0.04", "") + hierarchy(), 4, "a HIERARCHY after the MOTION"},
    // A line longer than the reader's pieces: the lines after it are still counted right.
    {"after a long line", "HIERARCHY\n" + std::string(qv_BVHMotion::LINE_LIMIT + 10, ' ') + "\n" +
                              hierarchy("0 1e999 0").substr(10) + motion("2", "0.04", TWO_FRAMES),
     5, "a value of the OFFSET is out of range"},
};

class BVHReport : public testing::TestWithParam<ReportCase> {};

TEST_P(BVHReport, TellsWhyAndWhere) { expectReason(GetParam(), "BVH", read); }

// This instantiates the whole suite, so TheReadAnswersAsWithoutAReport below runs over the same
// rows. A row added to CASES is therefore tested both ways.
INSTANTIATE_TEST_SUITE_P(Cases, BVHReport, testing::ValuesIn(CASES), caseName);

// The read answers and keeps the same motion with a report as without one; a good read
// leaves the report without a reason.
void expectSameMotion(const std::string& text)
{
    qv_BVHMotion plain, reported;
    qv_LoadReport report;
    reported.setReport(&report);
    // The read without a report sets the expected answer, so the same check serves good and bad
    // texts.
    const bool plainRead = plain.readBVHData(text);
    EXPECT_EQ(reported.readBVHData(text), plainRead);
    EXPECT_EQ(report.failed(), !plainRead) << report.reason;
    // The counts are asserted first because the loops below index both motions by the counts of
    // the plain one. They are compared after a failed read too: what such a read leaves behind
    // must not depend on the report.
    ASSERT_EQ(plain.getJointCount(), reported.getJointCount());
    ASSERT_EQ(plain.getChannelCount(), reported.getChannelCount());
    ASSERT_EQ(plain.getFrameCount(), reported.getFrameCount());
    // Exact equality is meant, without a tolerance: both motions come from the same text.
    EXPECT_EQ(plain.getFrameTime(), reported.getFrameTime());
    for (int j = 0; j < plain.getJointCount(); ++j) {
        EXPECT_EQ(plain.getJointName(j), reported.getJointName(j));
        EXPECT_EQ(plain.getJointKind(j), reported.getJointKind(j));
        for (int f = 0; f < plain.getFrameCount(); ++f) EXPECT_EQ(plain.getPosition(j, f), reported.getPosition(j, f));
    }
    for (int c = 0; c < plain.getChannelCount(); ++c) EXPECT_EQ(plain.getChannelType(c), reported.getChannelType(c));
}

TEST_P(BVHReport, TheReadAnswersAsWithoutAReport) { expectSameMotion(GetParam().text); }

TEST(BVHReportWhole, GoodReadsAreTheSameWithAReport)
{
    expectSameMotion(hierarchy() + motion("2", "0.04", TWO_FRAMES));
    expectSameMotion(fileText(bvhFixture("three-joints.bvh")));
}

TEST(BVHReportWhole, LinesAfterTheLastFrameAreNoted)
{
    struct Case {
        const char* name;
        std::string after;
        std::vector<std::string> notes;
    };
    // Blank lines, even with spaces, tabs or a carriage return, give no note. Other lines are
    // counted whatever they hold, and a last line without a line break counts as well.
    const Case cases[] = {
        {"nothing after", "", {}},
        {"blank lines after", "\n  \r\n\t\n", {}},
        {"a frame line past the count, as exporters write them", "0 0 0 0 0 0 0 0 0\n",
         {"1 lines after the last frame skipped"}},
        {"two lines, the last without a line break", "1 2 3\nsome text", {"2 lines after the last frame skipped"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qv_BVHMotion bvh;
        qv_LoadReport report;
        bvh.setReport(&report);
        ASSERT_TRUE(bvh.readBVHData(hierarchy() + motion("2", "0.04", TWO_FRAMES) + c.after));
        // The count in the file rules: "1 2 3" after the second frame has the shape of a frame but
        // adds none.
        EXPECT_EQ(bvh.getFrameCount(), 2);
        EXPECT_EQ(report.notes, c.notes);
    }
}

TEST(BVHReportWhole, AMissingFileHasNoLine)
{
    qv_BVHMotion motion;
    qv_LoadReport report;
    motion.setReport(&report);
    EXPECT_FALSE(motion.readBVHFile(missingTestFile()));
    EXPECT_EQ(report.format, "BVH");
    EXPECT_EQ(report.reason, "cannot open the file");
    // No text was read, so there is no line to blame and the line stays 0.
    EXPECT_EQ(report.line, 0);
}

}  // namespace
