// The SMF reader's load report: why a read failed and at which line, the reads answering as
// they do without a report.
#include "qvtoolkit/formats/smf/smf_parser.h"

#include "tests/support/mesh_files.h"
#include "tests/support/report_cases.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// CASES below is built from this string during static initialization, which follows the order of
// definition within a file, so it has to stand above it.
const std::string VERTICES = "v 0 0 0\nv 1 0 0\nv 1 1 0\n";

// Counts on lines 2 and 3, the vertices from line 4 on.
std::string smf(const std::string& vertexCount, const std::string& faceCount, const std::string& body)
{
    return "#$SMF 1.0\n#$vertices " + vertexCount + "\n#$faces " + faceCount + "\n" + body;
}

bool read(const std::string& text, qv_IndexFaceSet& mesh, qv_LoadReport* report)
{
    qv_SMFParser parser(&mesh);
    // The report must be attached before readData, because it is that call which fills it.
    parser.setReport(report);
    return parser.readData(text);
}

const ReportCase CASES[] = {
    {"no markers and no vertices", "f 1 2 3\n", 0, "the file has no \"v\" lines (and no \"#$vertices\" and \"#$faces\" lines)"},
    {"no face marker and no faces", "#$vertices 3\n" + VERTICES, 0, "the file has no face lines (\"f\" or \"t\")"},
    {"vertex count", smf("0", "1", VERTICES + "f 1 2 3\n"), 2, "the \"#$vertices\" count is not a whole number above 0"},
    {"face count", smf("3", "x", VERTICES + "f 1 2 3\n"), 3, "the \"#$faces\" count is not a whole number above 0"},
    {"too few vertices", smf("4", "1", VERTICES + "f 1 2 3\n"), 2,
     "\"#$vertices\" declares 4 vertices, the file has 3 \"v\" lines"},
    {"too few faces", smf("3", "2", VERTICES + "f 1 2 3\n"), 3,
     "\"#$faces\" declares 2 faces, the file has fewer \"f\" lines"},
    {"vertex not in the file", smf("3", "2", VERTICES + "f 1 2 3\nf 1 2 9\n"), 8,
     "a face names a vertex the file does not have"},
    {"five corners, two different", smf("3", "1", VERTICES + "f 1 2 1 2 1\n"), 7, "no face has 3 different corners"},
    {"mixed faces, none with three different corners", smf("4", "2", VERTICES + "v 0 1 0\nf 1 2 2\nf 1 1 1 2\n"), 8,
     "no face has 3 different corners"},
};

class SMFReport : public testing::TestWithParam<ReportCase> {};

TEST_P(SMFReport, TellsWhyAndWhere) { expectReason(GetParam(), "SMF", read); }
// Attaching a report must not change the outcome, so the failing texts run through this comparison
// too.
TEST_P(SMFReport, TheReadAnswersAsWithoutAReport) { expectSameWithReport(GetParam().text, read); }

INSTANTIATE_TEST_SUITE_P(Cases, SMFReport, testing::ValuesIn(CASES), caseName);

TEST(SMFReportWhole, AGoodReadIsTheSameWithAReport)
{
    expectSameWithReport(smf("4", "2", VERTICES + "v 0 1 0\nf 1 2 3\nf 1 3 4\n"), read);
}

TEST(SMFReportWhole, AMissingFileHasNoLine)
{
    qv_IndexFaceSet mesh;
    qv_LoadReport report;
    qv_SMFParser parser(&mesh);
    parser.setReport(&report);
    EXPECT_FALSE(parser.read(missingTestFile()));
    EXPECT_EQ(report.format, "SMF");
    EXPECT_EQ(report.reason, "cannot open the file");
    // The file was not opened, so there is no line to point to.
    EXPECT_EQ(report.line, 0);
}

}  // namespace
