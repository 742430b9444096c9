#include "qvtoolkit/formats/mqo/mqo_writer.h"

#include "qvtoolkit/formats/text/detail/number_text.h"
#include "qvtoolkit/formats/text/detail/safe_file.h"
#include "qvtoolkit/shape/index_face_set.h"

namespace {

// A chunk's lines, counted for its header.
struct Lines {
    std::string text;
    long long count = 0;
};

Lines vertexLines(const qv_IndexFaceSet& mesh)
{
    Lines lines;
    for (int id = 0; id < mesh.getVertexCount(); ++id) {
        const qv_Vector p = mesh.getVertexPosition(id);
        lines.text += "\t\t";
        qv_appendFixed(lines.text, p.x, 4);
        lines.text += ' ';
        qv_appendFixed(lines.text, p.y, 4);
        lines.text += ' ';
        qv_appendFixed(lines.text, p.z, 4);
        lines.text += '\n';
        ++lines.count;
    }
    return lines;
}

// Corners in reverse order; only triangles and quadrilaterals have a line.
Lines faceLines(const qv_IndexFaceSet& mesh)
{
    Lines lines;
    const int corners = mesh.getCornerCount();
    if (corners != 3 && corners != 4) return lines;
    for (int face = 0; face < mesh.getFaceCount(); ++face) {
        lines.text += "\t\t";
        qv_appendInteger(lines.text, corners);
        lines.text += " V(";
        for (int k = corners - 1; k >= 0; --k) {
            qv_appendInteger(lines.text, mesh.getFaceVertex(face, k));
            if (k > 0) lines.text += ' ';
        }
        lines.text += ") M(-1)\n";
        ++lines.count;
    }
    return lines;
}

std::string chunkHeader(const char* name, long long count)
{
    std::string text = "\t";
    text += name;
    text += ' ';
    qv_appendInteger(text, count);
    text += " {\n";
    return text;
}

}  // namespace

bool qv_MQOWriter::write(const std::string& fileName) const
{
    if (!source) return false;
    const qv_IndexFaceSet& mesh = *source;
    return qv_writeFileSafely(fileName, [&](qv_SafeFile& file) {
        // The counts head their chunks, so both chunks are made before anything is written.
        const Lines vertices = vertexLines(mesh);
        const Lines faces = faceLines(mesh);
        return file.write("Metasequoia Document\nFormat Text Ver 1.0\n\nObject \"obj1\" {\n") &&
               file.write(chunkHeader("vertex", vertices.count)) && file.write(vertices.text) &&
               file.write("\t}\n") && file.write(chunkHeader("face", faces.count)) &&
               file.write(faces.text) && file.write("\t}\n}\nEof\n");
    });
}
