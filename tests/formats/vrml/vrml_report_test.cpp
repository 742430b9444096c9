// The VRML reader's load report: why a read failed and at which line of the file, the reads
// answering as they do without a report.
#include "qvtoolkit/formats/vrml/vrml_parser.h"

#include "tests/support/mesh_files.h"
#include "tests/support/report_cases.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string HEADER = "#VRML V2.0 utf8\n";

// A Shape of three points over six lines; its coordIndex list is its fourth line.
std::string shape(const std::string& indices)
{
    return "Shape {\n geometry IndexedFaceSet {\n  coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0 ] }\n"
           "  coordIndex [ " + indices + " ]\n }\n}\n";
}

bool read(const std::string& text, qv_IndexFaceSet& mesh, qv_LoadReport* report)
{
    qv_VRMLParser parser(&mesh);
    parser.setReport(report);
    return parser.readData(text, 1, 1);
}

const ReportCase CASES[] = {
    {"header", "#VRML V1.0 ascii\n" + shape("0, 1, 2, -1"), 1, "the first line does not begin with \"#VRML V2.0\""},
    {"point past the shape", HEADER + shape("0, 1, 5, -1"), 5,
     "a coordIndex entry names point 5, its Shape has 3 (counted from 0)"},
    {"negative point", HEADER + shape("0, -2, 1, -1"), 5,
     "a coordIndex entry names point -2, its Shape has 3 (counted from 0)"},
    // Lines between the Shapes (and comments) leave lines out of the Shapes' text: the
    // place is still told as a line of the file.
    {"second shape", HEADER + shape("0, 1, 2, -1") + "# a comment\nTransform { }\n" + shape("0, 1, 7, -1"), 13,
     "a coordIndex entry names point 7, its Shape has 3 (counted from 0)"},
    {"five corners, two different", HEADER + shape("0, 1, 0, 1, 0, -1"), 5, "no face has 3 different corners"},
    {"mixed faces, none with three different corners", HEADER + shape("\n 0, 1, 1, -1,\n 0, 1, 0, 1, -1\n"), 6,
     "no face has 3 different corners"},
};

class VRMLReport : public testing::TestWithParam<ReportCase> {};

TEST_P(VRMLReport, TellsWhyAndWhere) { expectReason(GetParam(), "VRML 2.0", read); }
TEST_P(VRMLReport, TheReadAnswersAsWithoutAReport) { expectSameWithReport(GetParam().text, read); }

INSTANTIATE_TEST_SUITE_P(Cases, VRMLReport, testing::ValuesIn(CASES), caseName);

TEST(VRMLReportWhole, AGoodReadIsTheSameWithAReport)
{
    expectSameWithReport(HEADER + shape("0, 1, 2, -1") + "Transform { }\n" + shape("2, 1, 0, -1"), read);
}

TEST(VRMLReportWhole, AMissingFileHasNoLine)
{
    qv_IndexFaceSet mesh;
    qv_LoadReport report;
    qv_VRMLParser parser(&mesh);
    parser.setReport(&report);
    EXPECT_FALSE(parser.read(missingTestFile(), 1, 1));
    EXPECT_EQ(report.reason, "cannot open the file");
    EXPECT_EQ(report.line, 0);
}

}  // namespace
