/*
 * Writes a mesh as text, one face at a time: each face is assembled in a string that is reused
 * from face to face, then handed to the file. The section's opening and closing lines surround the
 * faces, and the first write that fails ends the chain and makes the whole save report false.
 */
#include "qvtoolkit/formats/dxf/dxf_writer.h"

#include "qvtoolkit/formats/text/detail/number_text.h"
#include "qvtoolkit/formats/text/detail/safe_file.h"
#include "qvtoolkit/shape/index_face_set.h"

namespace {

// The group codes 1k, 2k, 3k of corner k, each followed by its coordinate.
void appendCorner(std::string& text, int k, const qv_Vector& p)
{
    const double values[3] = {p.x, p.y, p.z};
    for (int axis = 0; axis < 3; ++axis) {
        text += ' ';
        // Axis digit then corner digit: the y of corner 2 gives axis + 1 = 2 and k = 2, so code
        // 22.
        qv_appendInteger(text, axis + 1);
        qv_appendInteger(text, k);
        text += '\n';
        qv_appendFixed(text, values[axis], 6);
        text += '\n';
    }
}

bool writeFaces(qv_SafeFile& file, const qv_IndexFaceSet& mesh, std::int32_t triangleFlag)
{
    const int corners = mesh.getCornerCount();
    std::string text;
    for (int face = 0; face < mesh.getFaceCount(); ++face) {
        text = " 0\n3DFACE\n 8\nlayer1\n";
        qv_Vector last;
        for (int k = 0; k < corners; ++k) {
            last = mesh.getVertexPosition(mesh.getFaceVertex(face, k));
            appendCorner(text, k, last);
        }
        // Here last still holds corner 2, so codes 13, 23 and 33 repeat it.
        if (corners == 3 && triangleFlag == 0) appendCorner(text, 3, last);
        if (!file.write(text)) return false;
    }
    return true;
}

}  // namespace

bool qv_DXFWriter::write(const std::string& fileName, std::int32_t triangleFlag) const
{
    if (!source) return false;
    const qv_IndexFaceSet& mesh = *source;
    return qv_writeFileSafely(fileName, [&](qv_SafeFile& file) {
        return file.write(" 0\nSECTION\n 2\nENTITIES\n 999\nCreated By Orbisant ToolKit\n") &&
               writeFaces(file, mesh, triangleFlag) && file.write(" 0\nENDSEC\n 0\nEOF\n");
    });
}
