// The load report of the Metasequoia reader: why a read failed and at which line, with the
// reads answering exactly as they do without a report.
#include "qvtoolkit/formats/load_report.h"
#include "qvtoolkit/formats/mqo/mqo_parser.h"
#include "tests/formats/mqo/mqo_checks.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

const std::string TRIANGLE_FACE = "face 1 {\n3 V(0 1 2)\n}\n";

struct ReportCase {
    // Also becomes the test's name, so it must be unique and, apart from spaces, hold only letters
    // and digits.
    const char* name;
    std::string text;
    int line;            // where the reader stopped (0: the object as a whole)
    const char* reason;  // a part of the reason
};

// Test names show a case by its name, not its bytes.
void PrintTo(const ReportCase& c, std::ostream* out) { *out << c.name; }

// Lines 1 and 2 are the header, line 3 opens the object (see model()).
const ReportCase CASES[] = {
    {"vertex coordinate", model("vertex 3 {\n0 0 0\n1 0 q\n0 1 0\n}\n" + TRIANGLE_FACE), 6, "not a number"},
    {"vertex count", model("vertex 4 {\n0 0 0\n1 0 0\n0 1 0\n}\n" + TRIANGLE_FACE), 8,
     "declares 4 vertices and holds 3"},
    {"negative vertex count", model("vertex -2 {\n}\n"), 4, "negative vertex count"},
    {"negative face count", model(TRIANGLE_VERTICES + "face -1 {\n}\n"), 9, "negative face count"},
    {"corner count", model(TRIANGLE_VERTICES + "face 1 {\n1025 V(0 1 2)\n}\n"), 10, "corner count"},
    {"no corner list", model(TRIANGLE_VERTICES + "face 1 {\n3 M(0)\n}\n"), 10, "without V(...)"},
    {"short corner list", model(TRIANGLE_VERTICES + "face 1 {\n3 V(0 1)\n}\n"), 10, "fewer whole numbers"},
    {"long corner list", model(TRIANGLE_VERTICES + "face 1 {\n3 V(0 1 2 0)\n}\n"), 10, "more numbers than corners"},
    {"second corner list", model(TRIANGLE_VERTICES + "face 1 {\n3 V(0 1 2) V(0 1 2)\n}\n"), 10, "second V(...)"},
    {"material id", model(TRIANGLE_VERTICES + "face 1 {\n3 V(0 1 2) M(x)\n}\n"), 10, "M(...)"},
    {"coordinates", model(TRIANGLE_VERTICES + "face 1 {\n3 V(0 1 2) UV(0 0 1 0 1)\n}\n"), 10, "UV(...)"},
    {"vertex past the object",
     model(TRIANGLE_VERTICES + "face 2 {\n3 V(0 1 2)\n3 V(0 1 7)\n}\n"), 11, "vertex the object"},
    {"material value", model(TRIANGLE_VERTICES + TRIANGLE_FACE, "Material 1 {\n\"m\" col(1 1 x 1)\n}\n"), 4,
     "material value"},
    {"header", "Metasequoia Document\nFormat Text Ver 2.0\nObject \"obj\" {\n}\n", 1, "Metasequoia Document"},
};

class MQOReport : public testing::TestWithParam<ReportCase> {};

// Reads each broken text twice, with "\n" and with "\r\n" line ends, using a fresh mesh, report
// and parser each time so that nothing carries over from the first read.
TEST_P(MQOReport, TellsWhyAndWhere)
{
    const ReportCase& c = GetParam();
    qv_IndexFaceSet mesh;
    qv_LoadReport report;
    qv_MQOParser parser;
    parser.setMeshTarget(&mesh);
    parser.setReport(&report);
    // The -1 lets faces of every material through, so no fault is filtered away before it is met.
    EXPECT_FALSE(parser.readFileData(c.text, "obj", -1, 1));
    EXPECT_EQ(report.format, "Metasequoia");
    EXPECT_EQ(report.line, c.line) << report.reason;
    // Only a part of the reason is compared, so its wording may change around that part; the line
    // above must match exactly.
    EXPECT_NE(report.reason.find(c.reason), std::string::npos) << report.reason;

    // Windows line ends change nothing.
    std::string crlf;
    // The case texts hold no "\r" of their own, so this adds one before each "\n" and leaves the
    // number of lines as it was.
    for (char ch : c.text) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    qv_LoadReport crlfReport;
    qv_IndexFaceSet crlfMesh;
    qv_MQOParser crlfParser;
    crlfParser.setMeshTarget(&crlfMesh);
    crlfParser.setReport(&crlfReport);
    EXPECT_FALSE(crlfParser.readFileData(crlf, "obj", -1, 1));
    EXPECT_EQ(crlfReport.line, c.line);
    // The whole reason is compared here, so a "\r" that slipped into a quoted piece of the input
    // would show.
    EXPECT_EQ(crlfReport.reason, report.reason);
}

// Setting a report must not change the result: both parsers get the same text but their own
// meshes, and must agree on the answer and on what the meshes hold afterwards.
TEST_P(MQOReport, TheReadAnswersAsWithoutAReport)
{
    const ReportCase& c = GetParam();
    qv_IndexFaceSet plain, reported;
    qv_MQOParser plainParser, reportedParser;
    plainParser.setMeshTarget(&plain);
    reportedParser.setMeshTarget(&reported);
    qv_LoadReport report;
    reportedParser.setReport(&report);
    EXPECT_EQ(plainParser.readFileData(c.text, "obj", -1, 1), reportedParser.readFileData(c.text, "obj", -1, 1));
    EXPECT_EQ(plain.getVertexCount(), reported.getVertexCount());
    EXPECT_EQ(plain.getFaceCount(), reported.getFaceCount());
}

INSTANTIATE_TEST_SUITE_P(Cases, MQOReport, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<ReportCase>& info) {
                             std::string name = info.param.name;
                             // GoogleTest takes only letters, digits and underscores in parameter
                             // names: "vertex count" becomes "vertex_count".
                             for (char& ch : name)
                                 if (ch == ' ') ch = '_';
                             return name;
                         });

TEST(MQOReportWhole, AGoodReadLeavesNoReason)
{
    qv_IndexFaceSet mesh;
    qv_LoadReport report;
    qv_MQOParser parser;
    parser.setMeshTarget(&mesh);
    parser.setReport(&report);
    ASSERT_TRUE(parser.readFileData(model(TRIANGLE_VERTICES + TRIANGLE_FACE), "obj", -1, 1));
    EXPECT_FALSE(report.failed());
    EXPECT_EQ(report.line, 0);
}

TEST(MQOReportWhole, AMissingFileHasNoLine)
{
    qv_IndexFaceSet mesh;
    qv_LoadReport report;
    qv_MQOParser parser;
    parser.setMeshTarget(&mesh);
    parser.setReport(&report);
    EXPECT_FALSE(parser.readFile(mqoFixture("no-such-file.mqo"), "obj", -1, 1));
    EXPECT_EQ(report.format, "Metasequoia");
    EXPECT_EQ(report.reason, "cannot open the file");
    EXPECT_EQ(report.line, 0);
}

TEST(MQOReportWhole, TheFixtureWithTooFewVerticesStopsAtItsVertexChunk)
{
    const std::string text = fileText(mqoFixture("vertex-count-mismatch.mqo"));
    qv_IndexFaceSet mesh;
    qv_LoadReport report;
    qv_MQOParser parser;
    parser.setMeshTarget(&mesh);
    parser.setReport(&report);
    EXPECT_FALSE(parser.readFileData(text, "box", -1, 1));
    EXPECT_NE(report.reason.find("declares"), std::string::npos) << report.reason;
    // The line that closes the vertex chunk.
    ASSERT_GT(report.line, 0);
    std::size_t start = 0;
    for (int l = 1; l < report.line; ++l) start = text.find('\n', start) + 1;
    EXPECT_EQ(text.substr(start, text.find('\n', start) - start).find('}') != std::string::npos, true);
}

}  // namespace
