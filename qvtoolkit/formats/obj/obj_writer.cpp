/*
 * Turns a mesh into OBJ text and, when it has palette materials, a material library beside it. The
 * library goes out first, so an OBJ file is not started when its library failed. Both files take
 * their material names from the same id-to-name function, which is what makes each "usemtl" match
 * its "newmtl". The body is appended to one text buffer that is flushed as it fills, positions
 * before faces.
 */
#include "qvtoolkit/formats/obj/obj_writer.h"

#include "qvtoolkit/formats/text/detail/number_text.h"
#include "qvtoolkit/formats/text/detail/safe_file.h"
#include "qvtoolkit/shape/index_face_set.h"

namespace {

// The lines written at once: a file of millions of faces is not built whole in memory.
constexpr std::size_t CHUNK = 1 << 16;

std::string libraryName(const std::string& fileName)
{
    // A dot counts as an extension only after the last slash: "out/part.obj" gives "out/part.mtl",
    // but "v1.2/part" gives "v1.2/part.mtl".
    const std::size_t slash = fileName.find_last_of('/');
    const std::size_t dot = fileName.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? fileName.substr(0, dot) : fileName) + ".mtl";
}

std::string baseName(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void appendColour(std::string& text, const char* keyword, const qv_Color& colour)
{
    text += keyword;
    text += ' ';
    qv_appendFixed3(text, colour.getRed(), colour.getGreen(), colour.getBlue(), 6);
    text += '\n';
}

std::string materialName(std::int32_t id)
{
    // The library defines no "none"; the name only ends the run of the material before it.
    if (id < 0) return "none";
    std::string name = "material";
    qv_appendInteger(name, id);
    return name;
}

std::string libraryText(const qv_IndexFaceSet& mesh)
{
    std::string text = "# material library\n";
    for (std::int32_t id = 0; id < mesh.getMaterialCount(); ++id) {
        const qv_Material& material = mesh.getMaterialAt(id);
        text += "\nnewmtl " + materialName(id) + "\n";
        appendColour(text, "Kd", material.getDiffuse());
        appendColour(text, "Ka", material.getAmbient());
        appendColour(text, "Ks", material.getSpecular());
        appendColour(text, "Ke", material.getEmission());
        text += "Ns ";
        // Scales shininess from 0..128 to 0..1000, so 64 is written as 500.
        qv_appendFixed(text, material.getShininess() * 1000.0 / 128.0, 6);
        text += "\nd ";
        qv_appendFixed(text, material.getAlpha(), 6);
        text += '\n';
    }
    return text;
}

bool writeBody(qv_SafeFile& file, const qv_IndexFaceSet& mesh, bool materials)
{
    std::string text;
    for (int v = 0; v < mesh.getVertexCount(); ++v) {
        const qv_Vector p = mesh.getVertexPosition(v);
        text += "v ";
        qv_appendExponent3(text, p.x, p.y, p.z);
        text += '\n';
        // Tested after a whole line is added, so the buffer may pass the limit by one line and no
        // line is lost.
        if (text.size() > CHUNK) {
            if (!file.write(text)) return false;
            text.clear();
        }
    }
    // Starting at -1, leading faces with material -1 get no "usemtl" line; "none" appears only
    // when such faces follow another material.
    std::int32_t current = -1;
    for (int face = 0; face < mesh.getFaceCount(); ++face) {
        if (materials && mesh.getFaceMaterial(face) != current) {
            current = mesh.getFaceMaterial(face);
            text += "usemtl " + materialName(current) + "\n";
        }
        text += 'f';
        for (int k = 0; k < mesh.getCornerCount(); ++k) {
            text += ' ';
            // Mesh indices start at 0 and OBJ's at 1; widening before the addition keeps the
            // largest index from overflowing.
            qv_appendInteger(text, static_cast<long long>(mesh.getFaceVertex(face, k)) + 1);
        }
        text += '\n';
        if (text.size() > CHUNK) {
            if (!file.write(text)) return false;
            text.clear();
        }
    }
    // Writes what is left below the limit, which can include positions when the mesh is small.
    return file.write(text);
}

}  // namespace

bool qv_OBJWriter::write(const std::string& fileName) const
{
    if (!source) return false;
    const qv_IndexFaceSet& mesh = *source;
    const bool materials = mesh.getMaterialMode() == 2 && mesh.getMaterialCount() > 0;
    const std::string library = libraryName(fileName);
    if (materials &&
        !qv_writeFileSafely(library, [&](qv_SafeFile& file) { return file.write(libraryText(mesh)); }))
        return false;
    return qv_writeFileSafely(fileName, [&](qv_SafeFile& file) {
        const std::string header = materials ? "mtllib " + baseName(library) + "\n" : std::string();
        return file.write("# written by qvtoolkit\n" + header) && writeBody(file, mesh, materials);
    });
}
