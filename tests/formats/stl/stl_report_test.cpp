// The STL reader's load report: why a read failed and at which line (a binary file: at which
// facet and byte), the reads answering as they do without a report.
#include "qvtoolkit/formats/stl/stl_parser.h"

#include "tests/support/mesh_files.h"
#include "tests/support/report_cases.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Lines 2 to 8.
std::string facet(const std::string& vertices)
{
    return "facet normal 0 0 1\nouter loop\n" + vertices + "endloop\nendfacet\n";
}

const std::string TRIANGLE = "vertex 0 0 0\nvertex 1 0 0\nvertex 1 1 0\n";

bool read(const std::string& text, qv_IndexFaceSet& mesh, qv_LoadReport* report)
{
    qv_STLParser parser(&mesh);
    parser.setReport(report);
    return parser.readData(text, 1);
}

// An 80-byte header and a count of `count` facets, then `bytes` bytes of facets.
std::string binaryStart(unsigned count, std::size_t bytes)
{
    std::string data(80, ' ');
    for (int i = 0; i < 4; ++i) data.push_back(static_cast<char>((count >> (8 * i)) & 0xff));
    return data + std::string(bytes, '\0');
}

const ReportCase CASES[] = {
    {"no solid", "facets\nouter loop\nendloop\n", 1, "the first line has no \"solid\""},
    {"loop in a loop", "solid s\nouter loop\n" + TRIANGLE + facet(TRIANGLE), 7,
     "\"outer loop\" inside a loop: the \"endloop\" before it is missing"},
    {"endloop alone", "solid s\n" + facet(TRIANGLE) + "endloop\n", 9, "\"endloop\" without \"outer loop\""},
    {"open at the end", "solid s\n" + facet(TRIANGLE) + "outer loop\n" + TRIANGLE, 9,
     "the file ends inside the loop opened here (no \"endloop\")"},
    {"four corners after three, none with three different corners",
     "solid s\n" + facet("vertex 0 0 0\nvertex 0 0 0\nvertex 0 0 0\n") +
         facet("vertex 0 0 0\nvertex 1 0 0\nvertex 0 0 0\nvertex 1 0 0\n"),
     3, "no face has 3 different corners"},
    {"two corners", "solid s\n" + facet("vertex 0 0 0\nvertex 1 0 0\n"), 3, "no face has 3 different corners"},
    // A long first line arrives in pieces: the lines after it are still counted right.
    {"after a long first line", "solid " + std::string(600, 'x') + "\nendloop\n", 2,
     "\"endloop\" without \"outer loop\""},
    {"binary cut short", binaryStart(3, 120), 1,
     "the first line has no \"solid\", and as a binary file its count of 3 facets needs 234 bytes, not 204: "
     "it ends inside facet 3 (byte 184)"},
};

class STLReport : public testing::TestWithParam<ReportCase> {};

TEST_P(STLReport, TellsWhyAndWhere) { expectReason(GetParam(), "STL", read); }
TEST_P(STLReport, TheReadAnswersAsWithoutAReport) { expectSameWithReport(GetParam().text, read); }

INSTANTIATE_TEST_SUITE_P(Cases, STLReport, testing::ValuesIn(CASES), caseName);

TEST(STLReportWhole, GoodReadsAreTheSameWithAReport)
{
    expectSameWithReport("solid s\n" + facet(TRIANGLE) + facet("vertex 0 0 0\nvertex 1 1 0\nvertex 0 1 0\n"), read);
    expectSameWithReport(binaryStart(2, 100), read);
}

TEST(STLReportWhole, AMissingFileHasNoLine)
{
    qv_IndexFaceSet mesh;
    qv_LoadReport report;
    qv_STLParser parser(&mesh);
    parser.setReport(&report);
    EXPECT_FALSE(parser.read(missingTestFile(), 1));
    EXPECT_EQ(report.format, "STL");
    EXPECT_EQ(report.reason, "cannot open the file");
    EXPECT_EQ(report.line, 0);
}

}  // namespace
