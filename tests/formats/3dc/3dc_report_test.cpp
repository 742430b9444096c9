// The 3DC reader's load report: why a read failed and at which line, the reads answering as
// they do without a report.
#include "qvtoolkit/formats/3dc/3dc_parser.h"

#include "tests/support/mesh_files.h"
#include "tests/support/report_cases.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Lines 1 to 8: three vertex entries.
const std::string VERTICES = "3DC test\nVrts {\n VerS {\n  Posn 0 0 0\n  Posn 1 0 0\n  Posn 0 1 0\n }\n}\n";

// From line 9 on: the first line of the list is line 10.
std::string polygons(const std::string& list) { return "Pgns {\n" + list + "}\n"; }

// The report is attached before readData runs. Argument 1 merges equal positions, which changes
// nothing here because the three vertices differ.
bool read(const std::string& text, qv_IndexFaceSet& mesh, qv_LoadReport* report)
{
    qv_3DCParser parser(&mesh);
    parser.setReport(report);
    return parser.readData(text, 1);
}

const ReportCase CASES[] = {
    {"header", "3D test\n" + polygons(" PgSz 3\n Pgon 0,1,2\n"), 1, "the first line does not begin with \"3DC\""},
    {"entry past the vertices", VERTICES + polygons(" PgSz 3\n Pgon 0,1,3\n"), 11,
     "a \"Pgon\" entry names vertex entry 3, the file has 3 (counted from 0)"},
    {"negative entry", VERTICES + polygons(" PgSz 3\n Pgon 0,-1,2\n"), 11,
     "a \"Pgon\" entry names vertex entry -1, the file has 3 (counted from 0)"},
    {"entry count", VERTICES + polygons(" PgSz 4\n Pgon 0,1,2\n"), 11,
     "the \"Pgon\" line has 3 entries, the \"PgSz\" line before it says 4"},
    {"no corner count", VERTICES + polygons(" Pgon 0,1,2\n"), 10,
     "a \"Pgon\" line before any \"PgSz\" line gives its corner count"},
    {"five corners, two different", VERTICES + polygons(" PgSz 5\n Pgon 0,1,0,1,0\n"), 11,
     "no face has 3 different corners"},
    {"mixed faces, none with three different corners",
     VERTICES + polygons(" PgSz 3\n Pgon 0,1,1\n PgSz 4\n Pgon 0,1,0,1\n"), 11, "no face has 3 different corners"},
};

// Each case runs through both tests below, once for the reason and its line and once for the
// unchanged answer.
class ThreeDCReport : public testing::TestWithParam<ReportCase> {};

TEST_P(ThreeDCReport, TellsWhyAndWhere) { expectReason(GetParam(), "3DC", read); }
TEST_P(ThreeDCReport, TheReadAnswersAsWithoutAReport) { expectSameWithReport(GetParam().text, read); }

INSTANTIATE_TEST_SUITE_P(Cases, ThreeDCReport, testing::ValuesIn(CASES), caseName);

TEST(ThreeDCReportWhole, AGoodReadIsTheSameWithAReport)
{
    // The second face is the first with its corners reversed; both have three different corners.
    expectSameWithReport(VERTICES + polygons(" PgSz 3\n Pgon 0,1,2\n Pgon 2,1,0\n"), read);
}

TEST(ThreeDCReportWhole, AMissingFileHasNoLine)
{
    qv_IndexFaceSet mesh;
    qv_LoadReport report;
    qv_3DCParser parser(&mesh);
    parser.setReport(&report);
    EXPECT_FALSE(parser.read(missingTestFile(), 1));
    EXPECT_EQ(report.reason, "cannot open the file");
    // Lines count from 1, so 0 stands for no line at all.
    EXPECT_EQ(report.line, 0);
}

}  // namespace
