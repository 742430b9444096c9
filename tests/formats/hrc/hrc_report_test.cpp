// The HRC reader's load report: why a read failed and at which line, the reads answering as
// they do without a report.
#include "qvtoolkit/formats/hrc/hrc_parser.h"

#include "tests/support/mesh_files.h"
#include "tests/support/report_cases.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Lines 1 and 2.
const std::string HEADER = "HRCH: Softimage 4D Creative Environment v3.00\nmesh\n";
// Lines 3 to 8.
std::string vertices(const std::string& count)
{
    // Always three positions, whatever count is declared, so "4" or "-1" gives a mismatch without
    // moving any later line.
    return "vertices " + count + "\n{\nposition 0 0 0\nposition 1 0 0\nposition 1 1 0\n}\n";
}
const std::string VERTICES = vertices("3");
// Indices 0 to 2, the whole range of the three positions; a 3 would already be out of range.
const std::string CORNERS = "vertex 0\nvertex 1\nvertex 2\n";

// A polygon's "nodes" line, then its block.
std::string polygon(const std::string& nodes, const std::string& vertexLines)
{
    // With CORNERS this makes six lines, so a second polygon's "nodes" line is 11 + 6 = 17.
    return "nodes " + nodes + "\n{\n" + vertexLines + "}\n";
}
// From line 9 on: the first "nodes" line is line 11.
std::string polygons(const std::string& count, const std::string& list) { return "polygons " + count + "\n{\n" + list + "}\n"; }

bool read(const std::string& text, qv_IndexFaceSet& mesh, qv_LoadReport* report)
{
    // The report is set before readData, which is the call that fills it.
    qv_HRCParser parser(&mesh);
    parser.setReport(report);
    return parser.readData(text);
}

const ReportCase CASES[] = {
    {"header", "HRCH: something else\n" + VERTICES, 1,
     "the first line does not begin with \"HRCH: Softimage 4D Creative Environment\""},
    {"no vertices", HEADER + polygons("1", polygon("3", CORNERS)), 0, "no \"vertices\" line"},
    {"vertex count", HEADER + vertices("4") + polygons("1", polygon("3", CORNERS)), 3,
     "the \"vertices\" line declares 4, the section holds 3"},
    // A long first line arrives in pieces: the lines after it are still counted right.
    {"after a long header", "HRCH: Softimage 4D Creative Environment" + std::string(600, ' ') + "\nmesh\n" +
                                vertices("-1"),
     3, "the \"vertices\" line declares -1, the section holds 3"},
    {"no polygons", HEADER + VERTICES, 0, "no \"polygons\" line"},
    {"polygon count", HEADER + VERTICES + polygons("2", polygon("3", CORNERS)), 9,
     "the \"polygons\" line declares 2, the section holds 1"},
    {"nodes count", HEADER + VERTICES + polygons("1", polygon("4", CORNERS)), 11,
     "the \"nodes\" line declares 4 vertices, the polygon has 3"},
    {"open polygon", HEADER + VERTICES + "polygons 1\n{\nnodes 3\n{\n" + CORNERS, 11,
     "the file ends inside the polygon whose \"nodes\" line is here"},
    {"vertex not in the file",
     HEADER + VERTICES + polygons("2", polygon("3", CORNERS) + polygon("3", "vertex 0\nvertex 1\nvertex 3\n")), 17,
     "a face names a vertex the file does not have"},
};

// Each entry of CASES runs through both tests below, once for the reason and line and once for the
// answer of the read.
class HRCReport : public testing::TestWithParam<ReportCase> {};

TEST_P(HRCReport, TellsWhyAndWhere) { expectReason(GetParam(), "Softimage HRC", read); }
TEST_P(HRCReport, TheReadAnswersAsWithoutAReport) { expectSameWithReport(GetParam().text, read); }

INSTANTIATE_TEST_SUITE_P(Cases, HRCReport, testing::ValuesIn(CASES), caseName);

TEST(HRCReportWhole, AGoodReadIsTheSameWithAReport)
{
    // All three declared counts agree with their sections here, so this covers the successful
    // read, which CASES does not.
    expectSameWithReport(HEADER + VERTICES + polygons("1", polygon("3", CORNERS)), read);
}

TEST(HRCReportWhole, AMissingFileHasNoLine)
{
    qv_IndexFaceSet mesh;
    qv_LoadReport report;
    qv_HRCParser parser(&mesh);
    parser.setReport(&report);
    EXPECT_FALSE(parser.read(missingTestFile()));
    EXPECT_EQ(report.reason, "cannot open the file");
    // Nothing was read, so the line is 0, as for an absent section.
    EXPECT_EQ(report.line, 0);
}

}  // namespace
