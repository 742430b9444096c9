// The DXF reader's load report: why a read failed and at which line, the reads answering as
// they do without a report.
#include "qvtoolkit/formats/dxf/dxf_parser.h"

#include "tests/support/mesh_files.h"
#include "tests/support/report_cases.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// 22 lines, "3DFACE" the second: corners (x y z digits each) 0, 1 and 2 by codes 10 to 32.
std::string triangle(const std::string& a, const std::string& b, const std::string& c)
{
    std::string text = "  0\n3DFACE\n  8\nlayer\n";
    const std::string corners[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
        for (int axis = 0; axis < 3; ++axis)
            text += " " + std::to_string(10 * (axis + 1) + k) + "\n" + corners[k].substr(axis, 1) + "\n";
    }
    return text;
}

// 28 lines: a fourth corner by codes 13 to 33.
std::string quadrilateral(const std::string& a, const std::string& b, const std::string& c, const std::string& d)
{
    return triangle(a, b, c) + " 13\n" + d.substr(0, 1) + "\n 23\n" + d.substr(1, 1) + "\n 33\n" + d.substr(2, 1) + "\n";
}

// Four lines before the faces: the first face's "3DFACE" is line 6.
std::string entities(const std::string& faces) { return "  0\nSECTION\n  2\nENTITIES\n" + faces + "  0\nENDSEC\n  0\nEOF\n"; }

bool read(const std::string& text, qv_IndexFaceSet& mesh, qv_LoadReport* report)
{
    qv_DXFParser parser(&mesh);
    parser.setReport(report);
    return parser.readData(text, 1);
}

const ReportCase CASES[] = {
    {"no face", entities(""), 0, "no 3DFACE entity"},
    {"no x code", "  0\n3DFACE\n  8\nlayer\n  0\nEOF\n", 0, "the first 3DFACE has no group code 10"},
    {"y code misplaced", "  0\n3DFACE\n 10\n0\n 21\n0\n 30\n0\n", 5,
     "group code 20 of the first 3DFACE is not two lines after the one before"},
    {"z code misplaced", "  0\n3DFACE\n 10\n0\n 20\n0\n 0\n0\n", 7,
     "group code 30 of the first 3DFACE is not two lines after the one before"},
    {"ends before y", "  0\n3DFACE\n 10\n0\n", 4, "the file ends before group code 20 of the first 3DFACE"},
    {"mixed faces, none with three different corners",
     entities(triangle("000", "000", "100") + quadrilateral("000", "100", "000", "100")), 6,
     "no face has 3 different corners"},
};

class DXFReport : public testing::TestWithParam<ReportCase> {};

TEST_P(DXFReport, TellsWhyAndWhere) { expectReason(GetParam(), "DXF", read); }
TEST_P(DXFReport, TheReadAnswersAsWithoutAReport) { expectSameWithReport(GetParam().text, read); }

INSTANTIATE_TEST_SUITE_P(Cases, DXFReport, testing::ValuesIn(CASES), caseName);

TEST(DXFReportWhole, AGoodReadIsTheSameWithAReport)
{
    expectSameWithReport(entities(triangle("000", "100", "110") + triangle("000", "110", "010")), read);
}

TEST(DXFReportWhole, AMissingFileHasNoLine)
{
    qv_IndexFaceSet mesh;
    qv_LoadReport report;
    qv_DXFParser parser(&mesh);
    parser.setReport(&report);
    EXPECT_FALSE(parser.read(missingTestFile(), 1));
    EXPECT_EQ(report.reason, "cannot open the file");
    EXPECT_EQ(report.line, 0);
}

}  // namespace
