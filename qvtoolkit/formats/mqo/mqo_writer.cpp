#include "qvtoolkit/formats/mqo/mqo_writer.h"

#include "qvtoolkit/formats/text/detail/number_text.h"
#include "qvtoolkit/formats/text/detail/safe_file.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "qvtoolkit/shape/material.h"

#include <algorithm>
#include <array>

namespace {

using Rgb = std::array<double, 3>;

Rgb rgbOf(const qv_Color& c) { return {c.getRed(), c.getGreen(), c.getBlue()}; }

double largestOf(const Rgb& c) { return std::max({c[0], c[1], c[2]}); }

// The format gives a material one colour and a factor for each of its four colours. The
// colour is the diffuse one (the first of the others when it is black) scaled to a largest
// component of 1; each factor is the one that brings the colour nearest to the material's.
void appendMaterialLine(std::string& line, const qv_Material& m, int index)
{
    const Rgb colours[4] = {rgbOf(m.getDiffuse()), rgbOf(m.getAmbient()), rgbOf(m.getEmission()),
                            rgbOf(m.getSpecular())};
    Rgb base = {1.0, 1.0, 1.0};
    for (const Rgb& c : colours) {
        const double largest = largestOf(c);
        if (largest > 0.0) {
            base = {c[0] / largest, c[1] / largest, c[2] / largest};
            break;
        }
    }
    const double baseSquared = base[0] * base[0] + base[1] * base[1] + base[2] * base[2];
    auto factor = [&](const Rgb& c) {
        return std::clamp((c[0] * base[0] + c[1] * base[1] + c[2] * base[2]) / baseSquared, 0.0, 1.0);
    };
    line = "\t\"mat";
    qv_appendInteger(line, index);
    line += "\" col(";
    qv_appendFixed3(line, base[0], base[1], base[2], 3);
    line += ' ';
    qv_appendFixed(line, m.getAlpha(), 3);
    const char* const names[4] = {") dif(", ") amb(", ") emi(", ") spc("};
    for (int k = 0; k < 4; ++k) {
        line += names[k];
        qv_appendFixed(line, factor(colours[k]), 3);
    }
    line += ") power(";
    qv_appendFixed(line, m.getShininess(), 2);
    line += ")\n";
}

// The mesh's palette, so that a written file keeps its colours; none without a palette.
bool writeMaterialChunk(qv_SafeFile& file, const qv_IndexFaceSet& mesh)
{
    const int count = mesh.getMaterialCount();
    if (count <= 0) return true;
    std::string line = "Material ";
    qv_appendInteger(line, count);
    line += " {\n";
    if (!file.write(line)) return false;
    for (int id = 0; id < count; ++id) {
        appendMaterialLine(line, mesh.getMaterialAt(id), id);
        if (!file.write(line)) return false;
    }
    return file.write("}\n");
}

// A face's material number: -1 without a palette; with one, the face's own palette entry
// (-1 for a number outside it), or the first entry, which the shape draws with, when the
// mesh has no per-face materials.
int faceMaterial(const qv_IndexFaceSet& mesh, int face)
{
    const int count = mesh.getMaterialCount();
    if (count <= 0) return -1;
    const std::vector<std::int32_t>& ids = mesh.getFaceMaterialArray();
    if (!mesh.hasFaceMaterial() || static_cast<std::size_t>(face) >= ids.size()) return 0;
    const std::int32_t id = ids[static_cast<std::size_t>(face)];
    return id >= 0 && id < count ? id : -1;
}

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
        line += ") M(";
        qv_appendInteger(line, faceMaterial(mesh, face));
        line += ")\n";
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
        return file.write("Metasequoia Document\nFormat Text Ver 1.0\n\n") && writeMaterialChunk(file, mesh) &&
               file.write("Object \"obj1\" {\n") && writeVertexChunk(file, mesh) && writeFaceChunk(file, mesh) && file.write("}\nEof\n");
    });
}
