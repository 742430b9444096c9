// The DirectX reader's load report: why a read failed and at the line of the value where it
// stopped, the reads answering as they do without a report.
#include "qvtoolkit/formats/x/directx_parser.h"
#include "qvtoolkit/shape/skin_animation.h"

#include "tests/formats/x/x_checks.h"
#include "tests/support/mesh_files.h"
#include "tests/support/report_cases.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Line 1 the header, line 2 the mesh's opening line; the data starts on line 3.
std::string meshFile(const std::string& data) { return "xof 0303txt 0032\nMesh Body {\n" + data + "}\n"; }

// Lines 3 to 7: three vertices, then the count of faces on line 7.
const std::string VERTICES = "3;\n0;0;0;,\n1;0;0;,\n1;1;0;;\n1;\n";

// Reads the text with no mesh name and material -1, so neither choice narrows what is read. The
// signature is what expectReason and expectSameWithReport take as their reader; `report` may be
// null, which is the plain read the others are compared with.
bool read(const std::string& text, qv_IndexFaceSet& mesh, qv_LoadReport* report)
{
    qv_DirectXParser parser(&mesh, mesh.getAnimationData());
    // The report has to be set before the read, since it is the read that fills it in.
    parser.setReport(report);
    return parser.readFileData(text, "", -1, 1);
}

// The fixture's first `lines` lines, and `more` after them (a line cut short).
std::string cutFixture(int lines, const std::string& more = "")
{
    const std::string text = fileText(xFixture("two-bones.x"));
    std::size_t end = 0;
    // Each round steps past one line end, so `end` finishes at the start of line `lines` + 1.
    // `lines` must not exceed the line ends in the fixture: find would then give npos, npos + 1
    // wraps to 0, and the count would begin again at the top.
    for (int i = 0; i < lines; ++i) end = text.find('\n', end) + 1;
    return text.substr(0, end) + more;
}

const ReportCase CASES[] = {
    {"empty", "", 0, "the file is empty"},
    {"not a DirectX file", "solid x\n", 1, "the first line does not start with \"xof\" (not a DirectX file)"},
    {"binary form", "xof 0303bin 0032\n", 1, "a file in the form \"bin\": only text files (\"txt\") are read"},
    {"compressed binary form", "xof 0303bzip0032\n", 1, "compressed .x is not read (the form \"bzip\"); only text files (\"txt\") are read"},
    {"compressed text form", "xof 0303tzip0064\n", 1, "compressed .x is not read (the form \"tzip\"); only text files (\"txt\") are read"},
    {"float size", "xof 0303txt 0016\n", 1, "the first line does not end in the float size 32 or 64"},
    {"no mesh", "xof 0303txt 0032\nFrame Root {\n}\n", 0, "the file has no Mesh"},
    {"brace too many", "xof 0303txt 0032\nFrame Root {\n}\n}\n", 4, "a \"}\" that closes no block"},
    {"vertex not a number", meshFile("3;\n0;0;0;,\n1;x;0;,\n1;1;0;;\n"), 5, "a vertex of the Mesh is not three numbers"},
    {"two corners", meshFile(VERTICES + "2;0,1;;\n"), 8, "a face of 2 corners (3 to 1024 are read)"},
    {"too many corners", meshFile(VERTICES + "1025;0,1,2;;\n"), 8, "a face of 1025 corners (3 to 1024 are read)"},
    {"vertex out of range", meshFile(VERTICES + "3;0,1,\n3;;\n"), 9,
     "a face names vertex 3, but the Mesh has 3 vertices (0 to 2)"},
    // The third vertex, one more than counted, is read as the count of faces and a face.
    {"more vertices than counted", meshFile("2;\n0;0;0;,\n1;0;0;,\n1;1;0;;\n1;\n3;0,1,2;;\n"), 6,
     "a face of 1 corners (3 to 1024 are read)"},
    {"file ends in the mesh", "xof 0303txt 0032\nMesh Body {\n3;\n0;0;0;,\n1;0;0;,\n", 5,
     "the file ends inside the Mesh"},
    {"material out of range", meshFile(VERTICES + "3;0,1,2;;\nMeshMaterialList {\n1;\n1;\n2;;\n}\n"), 12,
     "a face has material 2, but the list has 1 materials (0 to 0)"},
    {"short frame matrix", "xof 0303txt 0032\nFrame Root {\nFrameTransformMatrix {\n1,0,0,0,0,1,0,0;;\n}\n}\n", 5,
     "a FrameTransformMatrix is not 16 numbers"},
    {"key of wrong size",
     meshFile(VERTICES + "3;0,1,2;;\n") + "AnimationSet Walk {\nAnimation {\n{ Root }\nAnimationKey {\n2;\n1;\n"
                                          "0;4;0,0,0,0;;;\n}\n}\n}\n",
     16, "a key of 4 values, its type needs 3"},
    // A file cut short inside a block the reader skips, or between the blocks of one it reads.
    {"cut in the normals", cutFixture(42), 42, "the file ends inside the MeshNormals block opened at line 37"},
    {"cut in a material", cutFixture(65), 65, "the file ends inside the TextureFilename block opened at line 64"},
    {"cut after the mesh", cutFixture(108), 108, "the file ends inside the Frame block opened at line 21"},
    {"cut in the last brace's line", cutFixture(109, " "), 110, "the file ends inside the Frame block opened at line 7"},
    {"cut between two key blocks", cutFixture(120), 120, "the file ends inside the Animation block opened at line 113"},
    {"cut before the last brace", cutFixture(127), 127, "the file ends inside the AnimationSet block opened at line 112"},
    {"cut in the keys", cutFixture(118), 118, "the file ends inside an AnimationKey"},
};

class DirectXReport : public testing::TestWithParam<ReportCase> {};

// Checks the format name, line and reason of a failed read.
TEST_P(DirectXReport, TellsWhyAndWhere) { expectReason(GetParam(), "DirectX", read); }
// Takes only the text: the expected line and reason play no part here.
TEST_P(DirectXReport, TheReadAnswersAsWithoutAReport) { expectSameWithReport(GetParam().text, read); }

// caseName supplies the suffix of each test's name, which gtest requires to be unique, so no two
// cases may end up with the same one.
INSTANTIATE_TEST_SUITE_P(Cases, DirectXReport, testing::ValuesIn(CASES), caseName);

// The table holds only reads that fail; these two succeed, one a bare triangle and one with bones,
// weights and keys.
TEST(DirectXReportWhole, GoodReadsAreTheSameWithAReport)
{
    expectSameWithReport(meshFile(VERTICES + "3;0,1,2;;\n"), read);
    expectSameWithReport(fileText(xFixture("two-bones.x")), read);
}

TEST(DirectXReportWhole, TheSkinIsTheSameWithAReport)
{
    const std::string text = fileText(xFixture("two-bones.x"));
    // Two separate meshes, so that the second read cannot pass on data left by the first.
    qv_IndexFaceSet plain, reported;
    qv_LoadReport report;
    ASSERT_TRUE(read(text, plain, nullptr));
    ASSERT_TRUE(read(text, reported, &report));
    ASSERT_NE(plain.getAnimationData(), nullptr);
    ASSERT_NE(reported.getAnimationData(), nullptr);
    EXPECT_EQ(plain.getAnimationData()->getBoneCount(), reported.getAnimationData()->getBoneCount());
    EXPECT_EQ(plain.getAnimationData()->getAnimationCount(), reported.getAnimationData()->getAnimationCount());
    // A successful read must leave the report without a failure.
    EXPECT_FALSE(report.failed()) << report.reason;
}

TEST(DirectXReportWhole, ANamedMeshThatIsMissingIsNamed)
{
    qv_IndexFaceSet mesh;
    qv_LoadReport report;
    // Built here rather than through read(), which passes no mesh name. The mesh is called Body
    // and lies in no Frame, so "Head" matches neither way.
    qv_DirectXParser parser(&mesh, nullptr);
    parser.setReport(&report);
    EXPECT_FALSE(parser.readFileData(meshFile(VERTICES + "3;0,1,2;;\n"), "Head", -1, 1));
    EXPECT_EQ(report.reason, "there is no Mesh named \"Head\" nor one inside a Frame of that name");
    // Something absent has no line to point at, as in the "no mesh" case.
    EXPECT_EQ(report.line, 0);
}

TEST(DirectXReportWhole, AMissingFileHasNoLine)
{
    qv_IndexFaceSet mesh;
    qv_LoadReport report;
    qv_DirectXParser parser(&mesh, nullptr);
    parser.setReport(&report);
    // Goes through readFile, because the failure comes before there is any text to hand to
    // readFileData; the format is still expected to be filled in.
    EXPECT_FALSE(parser.readFile(missingTestFile(), "", -1, 1));
    EXPECT_EQ(report.format, "DirectX");
    EXPECT_EQ(report.reason, "cannot open the file");
    EXPECT_EQ(report.line, 0);
}

}  // namespace
