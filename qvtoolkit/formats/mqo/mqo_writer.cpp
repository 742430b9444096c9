#include "qvtoolkit/formats/mqo/mqo_writer.h"

#include "qvtoolkit/formats/text/detail/number_text.h"
#include "qvtoolkit/formats/text/detail/safe_file.h"
#include "qvtoolkit/shape/index_face_set.h"

namespace {

bool writeVertexChunk(qv_SafeFile& file, const qv_IndexFaceSet& mesh)
{
    std::string line = "\tvertex ";
    qv_appendInteger(line, mesh.getVertexCount());
    line += " {\n";
    if (!file.write(line)) return false;
    for (int id = 0; id < mesh.getVertexCount(); ++id) {
        const qv_Vector p = mesh.getVertexPosition(id);
        line = "\t\t";
        qv_appendFixed3(line, p.x, p.y, p.z, 4);
        line += '\n';
        if (!file.write(line)) return false;
    }
    return file.write("\t}\n");
}

// Corners in reverse order; only triangles and quadrilaterals are written.
bool writeFaceChunk(qv_SafeFile& file, const qv_IndexFaceSet& mesh)
{
    const int corners = mesh.getCornerCount();
    const int faces = corners == 3 || corners == 4 ? mesh.getFaceCount() : 0;
    std::string line = "\tface ";
    qv_appendInteger(line, faces);
    line += " {\n";
    if (!file.write(line)) return false;
    for (int face = 0; face < faces; ++face) {
        line = "\t\t";
        qv_appendInteger(line, corners);
        line += " V(";
        for (int k = corners - 1; k >= 0; --k) {
            qv_appendInteger(line, mesh.getFaceVertex(face, k));
            if (k > 0) line += ' ';
        }
        line += ") M(-1)\n";
        if (!file.write(line)) return false;
    }
    return file.write("\t}\n");
}

}  // namespace

bool qv_MQOWriter::write(const std::string& fileName) const
{
    if (!source) return false;
    const qv_IndexFaceSet& mesh = *source;
    // The chunk counts are known before the lines, so the text streams to the file.
    return qv_writeFileSafely(fileName, [&](qv_SafeFile& file) {
        return file.write("Metasequoia Document\nFormat Text Ver 1.0\n\nObject \"obj1\" {\n") &&
               writeVertexChunk(file, mesh) && writeFaceChunk(file, mesh) && file.write("}\nEof\n");
    });
}
