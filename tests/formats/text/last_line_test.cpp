// Every text reader reads a last line that has no line break like any other: a file that
// loads with its final line break loads the same without it (and with a final CR LF).
#include "qvtoolkit/formats/3dc/3dc_parser.h"
#include "qvtoolkit/formats/bvh/bvh_motion.h"
#include "qvtoolkit/formats/dxf/dxf_parser.h"
#include "qvtoolkit/formats/hrc/hrc_parser.h"
#include "qvtoolkit/formats/obj/obj_parser.h"
#include "qvtoolkit/formats/smf/smf_parser.h"
#include "qvtoolkit/formats/stl/stl_parser.h"
#include "qvtoolkit/formats/vrml/vrml_parser.h"
#include "qvtoolkit/formats/x/directx_parser.h"
#include "qvtoolkit/shape/skin_animation.h"
#include "qvtoolkit/shape/index_face_set.h"

#include "tests/support/bvh_text.h"
#include "tests/support/mesh_files.h"
#include "tests/support/recording_mesh.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <sstream>
#include <string>

namespace {

// What a read gave, as text: "failed", or everything it handed over.
using Load = std::function<std::string(const std::string& bytes)>;

// Puts everything the reader handed to the mesh into one string, in order, so that two reads
// compare with a single string comparison and a mismatch prints readably.
std::string describe(const RecordingMesh& mesh)
{
    std::ostringstream out;
    // 17 significant digits tell any two different doubles apart, so even a change in the last bit
    // shows.
    out.precision(17);
    for (const qv_Vector& p : mesh.builtPositions) out << "v " << p.x << ' ' << p.y << ' ' << p.z << '\n';
    for (const auto& polygon : mesh.builtPolygons) {
        out << 'f';
        for (std::int32_t n : polygon) out << ' ' << n;
        out << '\n';
    }
    return out.str();
}

// Turns a call of one reader into a Load. Each call starts with a fresh mesh, so nothing of an
// earlier read can leak into the next. A failed read gives "failed", which cannot be mistaken for
// a description: those are empty or start with v or f.
template <typename Read>
Load meshReader(Read read)
{
    return [read](const std::string& bytes) {
        RecordingMesh mesh;
        return read(mesh, bytes) ? describe(mesh) : std::string("failed");
    };
}

const Load SMF = meshReader([](RecordingMesh& mesh, const std::string& bytes) { return qv_SMFParser(&mesh).readData(bytes); });
const Load STL = meshReader([](RecordingMesh& mesh, const std::string& bytes) { return qv_STLParser(&mesh).readData(bytes, 1); });
const Load HRC = meshReader([](RecordingMesh& mesh, const std::string& bytes) { return qv_HRCParser(&mesh).readData(bytes); });
const Load THREE_DC = meshReader([](RecordingMesh& mesh, const std::string& bytes) { return qv_3DCParser(&mesh).readData(bytes, 1); });
const Load DXF = meshReader([](RecordingMesh& mesh, const std::string& bytes) { return qv_DXFParser(&mesh).readData(bytes, 1); });
const Load VRML = meshReader([](RecordingMesh& mesh, const std::string& bytes) { return qv_VRMLParser(&mesh).readData(bytes, 1, 1); });
const Load OBJ = meshReader([](RecordingMesh& mesh, const std::string& bytes) { return qv_OBJParser(&mesh).readData(bytes); });
// This reader also takes an animation to fill, but only the mesh enters the comparison.
const Load X = meshReader([](RecordingMesh& mesh, const std::string& bytes) {
    qv_SkinAnimation animation;
    return qv_DirectXParser(&mesh, &animation).readFileData(bytes, "", -1, 1);
});

// A motion has no mesh to describe, so its own text form is compared.
const Load BVH = [](const std::string& bytes) {
    qv_BVHMotion motion;
    return motion.readBVHData(bytes) ? bvhMotionText(motion) : std::string("failed");
};

// A Metasequoia file (its reader reads files from their bytes as they lie on disk).
const Load MQO = [](const std::string& bytes) {
    qv_IndexFaceSet mesh;
    // Goes through a file on disk and into a real mesh, so the result is read back from the mesh's
    // vertices and faces instead of from recorded build data.
    if (!mesh.loadMetasequoia(writeTestFile("last-line.mqo", bytes), "obj", 1, 1, 0)) return std::string("failed");
    std::ostringstream out;
    for (int v = 0; v < mesh.getVertexCount(); ++v) {
        const qv_Vector p = mesh.getVertexPosition(v);
        out << "v " << p.x << ' ' << p.y << ' ' << p.z << '\n';
    }
    for (int f = 0; f < mesh.getFaceCount(); ++f) {
        out << 'f';
        for (int corner : faceVertices(mesh, f)) out << ' ' << corner;
        out << '\n';
    }
    return out.str();
};

// One text and the reader it is meant for. The text has to load successfully as it stands, and its
// last character must be a line feed, because the test cuts off exactly one character.
struct Case {
    const char* name;
    Load load;
    std::string text;  // ends with its last line's line break
    bool lastLineCounts;  // without the last line the read differs (else the line is a closing one)
};

const std::string STL_FACET = "facet normal 0 0 1\n outer loop\n  vertex 0 0 0\n  vertex 1 0 0\n  vertex 0 1 0\n endloop\nendfacet\n";
// Stops after the brace that closes the only polygon, with the outer blocks still open. One case
// uses it as it is, so that this brace is the last line; the other adds the closing braces.
const std::string HRC_MODEL =
    "HRCH: Softimage 4D Creative Environment v3.00\nmodel\n{\n  mesh\n  {\n    vertices   3\n    {\n"
    "      [0] position   0.0  0.0  0.0\n      [1] position   1.0  0.0  0.0\n      [2] position   0.0  1.0  0.0\n"
    "    }\n    polygons   1\n    {\n      [0] nodes  3\n      {\n"
    "        [0] vertex  0\n        [1] vertex  1\n        [2] vertex  2\n      }\n";
// Leaves the polygon block open after its first polygon. The fourth vertex is there for the second
// polygon, 1,3,2, which the cases append.
const std::string THREE_DC_MODEL = "3DC test\nVrts {\n VerS {\n  Posn 0 0 0\n  Posn 1 0 0\n  Posn 0 1 0\n  Posn 1 1 0\n }\n}\n"
                                   "Pgns {\n PgSz 3\n Pgon 0,1,2\n";
// DXF alternates a group code line with a value line; codes 10, 20, 30 carry x, y, z of the first
// corner, 11 to 31 the second and 12 to 32 the third. The text ends on a code 0 without its value,
// which is what ends the face.
const std::string DXF_FACE = "  0\nSECTION\n  2\nENTITIES\n  0\n3DFACE\n 10\n0\n 20\n0\n 30\n0\n 11\n1\n 21\n0\n 31\n0\n"
                             " 12\n0\n 22\n1\n 32\n0\n  0\n";
// The last line holds the whole index list and the closing braces, so dropping it takes the face
// away. The -1 ends the face's list of corners.
const std::string VRML_SHAPE = "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet {\n coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] }\n"
                               " coordIndex [ 0, 1, 2, -1 ] } }\n";
const std::string X_MESH = "xof 0303txt 0032\nMesh {\n3;\n0.0;0.0;0.0;,\n1.0;0.0;0.0;,\n0.0;1.0;0.0;;\n1;\n3;0,1,2;;\n";
// Announces two faces and gives both, but closes neither the face block nor the object, so the
// second face can be the last line of the file.
const std::string MQO_MODEL = "Metasequoia Document\nFormat Text Ver 1.0\n\nObject \"obj\" {\n"
                              "vertex 4 {\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n}\nface 2 {\n3 V(0 1 2)\n3 V(0 2 3)\n";

// Each frame line has six values, one for each channel of the root. The header announces two
// frames, so without the last line one is missing.
std::string bvh()
{
    return "HIERARCHY\nROOT Hips\n{\n\tOFFSET 0 0 0\n\tCHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
           "\tEnd Site\n\t{\n\t\tOFFSET 0 1 0\n\t}\n}\nMOTION\nFrames: 2\nFrame Time: 0.04\n"
           "0 1 2 0 0 0\n3 4 5 10 20 30\n";
}

// The strings and loads used here must be defined above this table: objects at namespace scope in
// one file are initialized in the order of their definitions. Where the last line only closes the
// file, as "endsolid part" does, the flag is false, since the data is complete without it.
const Case CASES[] = {
    {"SMF, a face line last", SMF, "#$vertices 4\n#$faces 2\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3\nf 1 3 4\n", true},
    {"SMF without counts, a face line last", SMF, "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3\nt 1 3 4\n", true},
    {"SMF, a vertex line last", SMF, "#$vertices 3\n#$faces 1\nf 1 2 3\nv 0 0 0\nv 1 0 0\nv 0 1 0\n", true},
    {"STL, the endsolid line last", STL, "solid part\n" + STL_FACET + STL_FACET + "endsolid part\n", false},
    {"STL, the last facet's endloop last", STL, "solid\n" + STL_FACET + "facet normal 0 0 1\n outer loop\n  vertex 0 0 0\n"
                                                "  vertex 1 0 0\n  vertex 0 1 1\n endloop\n", true},
    {"HRC, the closing braces last", HRC, HRC_MODEL + "    }\n  }\n}\n", false},
    {"HRC, the last polygon's brace last", HRC, HRC_MODEL, true},
    {"3DC, the closing brace last", THREE_DC, THREE_DC_MODEL + " Pgon 1,3,2\n}\n", false},
    {"3DC, a polygon line last", THREE_DC, THREE_DC_MODEL + " Pgon 1,3,2\n", true},
    {"BVH, a frame line last", BVH, bvh(), true},
    {"DXF, EOF last", DXF, DXF_FACE + "ENDSEC\n  0\nEOF\n", false},
    {"DXF, the code ending the face last", DXF, DXF_FACE, true},
    {"VRML, the coordIndex line last", VRML, VRML_SHAPE, true},
    {"OBJ, a face line last", OBJ, "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 3\nf 2 4 3\n", true},
    {"DirectX, the closing brace last", X, X_MESH + "}\n", true},
    {"Metasequoia, Eof last", MQO, MQO_MODEL + "}\n}\nEof\n", false},
    {"Metasequoia, a face line last", MQO, MQO_MODEL, true},
};

class LastLine : public testing::TestWithParam<Case> {};

TEST_P(LastLine, LoadsTheSameWithoutItsLineBreak)
{
    const Case& c = GetParam();
    const std::string withBreak = c.load(c.text);
    // Without this check a text that never loads would pass, as "failed" equals "failed".
    ASSERT_NE(withBreak, "failed");
    const std::string bare = c.text.substr(0, c.text.size() - 1);
    EXPECT_EQ(c.load(bare), withBreak);
    // Only the last line gets a CR LF; the lines before it keep their plain line feeds, so the
    // reader meets both endings in one text.
    std::string crlf = bare + "\r\n";
    EXPECT_EQ(c.load(crlf), withBreak);
    // Without the last line at all the read differs or fails: the last line counts.
    const std::string shorter = bare.substr(0, bare.rfind('\n') + 1);
    // The shorter text ends with the line feed of the line before the last: "f 1 2 3\nf 1 3 4"
    // becomes "f 1 2 3\n". This shows that the comparisons above could notice a lost line. For
    // closing lines nothing is asked, as the result may be the same.
    if (c.lastLineCounts) {
        EXPECT_NE(c.load(shorter), withBreak);
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, LastLine, testing::ValuesIn(CASES), [](const testing::TestParamInfo<Case>& info) {
    std::string name;
    // GoogleTest accepts only letters, digits and underscores in a test name, so "SMF, a face line
    // last" becomes "SMF__a_face_line_last". Names must still differ after this replacement. The
    // cast is needed because isalnum is undefined for negative char values.
    for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

}  // namespace
