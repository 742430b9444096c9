/*
 * Writes one mesh as VRML text, streaming fixed text, the optional appearance, the points and the
 * face indices in file order. Each piece relies on the nesting left open by the one before, so
 * their order and brackets must change together. The pieces are joined by short-circuit
 * conditions, so the first failed write stops the rest and its false result reaches
 * qv_writeFileSafely.
 */
#include "qvtoolkit/formats/vrml/vrml_writer.h"

#include "qvtoolkit/formats/text/detail/number_text.h"
#include "qvtoolkit/formats/text/detail/safe_file.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "qvtoolkit/shape/material.h"

namespace {

// Leaves the Transform, its children list and the Shape open for the parts that follow. The header
// has to stay the very first line, since readers recognise the format by it.
const char* const kOpening =
    "#VRML V2.0 utf8\n\n"
    "Transform {\n"
    "\tchildren [\n"
    "\t\tDirectionalLight {\n"
    "\t\t\tambientIntensity 1.0\n"
    "\t\t\tdirection -1.0 -1.0 1.0\n"
    "\t\t}\n\n"
    "\t\tNavigationInfo {\n"
    "\t\t\tspeed 5.0\n"
    "\t\t\ttype \"EXAMINE\"\n"
    "\t\t}\n\n"
    "\t\tShape {\n";

// Begins inside the IndexedFaceSet with its last fields, then closes the face set, the Shape, the
// children list and the Transform.
const char* const kClosing =
    "\t\t\t\tcolorPerVertex TRUE\n"
    "\t\t\t\tconvex TRUE\n"
    "\t\t\t}\n"
    "\t\t}\n"
    "\t]\n"
    "}\n";

// "<name>\t%f %f %f\n" after five tabs.
void appendColor(std::string& text, const char* name, const qv_Color& color)
{
    text += "\t\t\t\t\t";
    text += name;
    text += '\t';
    qv_appendFixed3(text, color.getRed(), color.getGreen(), color.getBlue(), 6);
    text += '\n';
}

std::string appearance(const qv_Material& material)
{
    const qv_Color& ambient = material.getAmbient();
    std::string text = "\t\t\tappearance Appearance {\n\t\t\t\tmaterial Material {\n";
    text += "\t\t\t\t\tambientIntensity\t";
    // VRML has one ambient intensity instead of a colour, so the three channels are averaged: 0.2,
    // 0.4 and 0.6 give 0.4.
    qv_appendFixed(text, (ambient.getRed() + ambient.getGreen() + ambient.getBlue()) / 3.0, 6);
    text += '\n';
    appendColor(text, "diffuseColor", material.getDiffuse());
    appendColor(text, "specularColor", material.getSpecular());
    appendColor(text, "emissiveColor", material.getEmission());
    text += "\t\t\t\t\tshininess\t";
    // Scales a shininess of 0 to 128 to VRML's range of 0 to 1, so 64 becomes 0.5.
    qv_appendFixed(text, material.getShininess() / 128.0, 6);
    text += "\n\t\t\t\t}\n\t\t\t}\n";
    return text;
}

// Points go out in the order of their ids, which is what lets the face indices refer to them by
// position. A mesh without vertices writes nothing and leaves the list empty.
bool writePoints(qv_SafeFile& file, const qv_IndexFaceSet& mesh)
{
    std::string line;
    const int count = mesh.getVertexCount();
    for (int id = 0; id < count; ++id) {
        const qv_Vector p = mesh.getVertexPosition(id);
        line = "\t\t\t\t\t\t";
        qv_appendFixed3(line, p.x, p.y, p.z, 6);
        if (id + 1 < count) line += ',';
        line += '\n';
        if (!file.write(line)) return false;
    }
    return true;
}

bool writeIndices(qv_SafeFile& file, const qv_IndexFaceSet& mesh)
{
    std::string line;
    const int count = mesh.getFaceCount();
    const int corners = mesh.getCornerCount();
    for (int face = 0; face < count; ++face) {
        line = "\t\t\t\t\t\t";
        for (int k = 0; k < corners; ++k) {
            // Written without an offset, so the ids must count from 0 in the same order as the
            // points. A triangle 4, 5, 6 becomes "4, 5, 6, -1", with a comma after it unless it is
            // the last.
            qv_appendInteger(line, mesh.getFaceVertex(face, k));
            line += ", ";
        }
        line += "-1";
        if (face + 1 < count) line += ',';
        line += '\n';
        if (!file.write(line)) return false;
    }
    return true;
}

}  // namespace

bool qv_VRMLWriter::write(const std::string& fileName, const qv_Material* material) const
{
    if (!source) return false;
    const qv_IndexFaceSet& mesh = *source;
    return qv_writeFileSafely(fileName, [&](qv_SafeFile& file) {
        // Without a material the appearance is left out as a whole, which keeps the brackets
        // balanced because that text closes everything it opens.
        return file.write(kOpening) && (!material || file.write(appearance(*material))) &&
               file.write("\t\t\tgeometry IndexedFaceSet {\n"
                          "\t\t\t\tcoord DEF C Coordinate {\n"
                          "\t\t\t\t\tpoint [\n") &&
               writePoints(file, mesh) &&
               file.write("\t\t\t\t\t]\n"
                          "\t\t\t\t}\n"
                          "\t\t\t\tcoordIndex [\n") &&
               writeIndices(file, mesh) && file.write("\t\t\t\t]\n") && file.write(kClosing);
    });
}
