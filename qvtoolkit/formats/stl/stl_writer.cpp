#include "qvtoolkit/formats/stl/stl_writer.h"

#include "qvtoolkit/formats/text/detail/number_text.h"
#include "qvtoolkit/formats/text/detail/safe_file.h"
#include "qvtoolkit/shape/index_face_set.h"

#include <cmath>
#include <initializer_list>

namespace {

// The facet normal from the first three corners, of unit length for any face that turns
// at all: faces too small for the vector tolerance (a model in metres has many) are scaled
// up before they are normalised instead of keeping a normal far shorter than 1. A
// degenerate face keeps the zero vector.
qv_Vector facetNormal(const qv_Vector& p0, const qv_Vector& p1, const qv_Vector& p2)
{
    qv_Vector n = (p1 - p0) ^ (p2 - p1);
    if (n.normalize()) return n;
    const double largest = std::fmax(std::fabs(n.x), std::fmax(std::fabs(n.y), std::fabs(n.z)));
    if (!(largest > 0.0)) return n;
    n /= largest;  // keeps the squared length clear of underflow
    return n / n.length();
}

void appendTriple(std::string& line, const qv_Vector& v)
{
    qv_appendExponent3(line, v.x, v.y, v.z);
    line += '\n';
}

void appendFacet(std::string& text, const qv_Vector& p0, const qv_Vector& p1, const qv_Vector& p2)
{
    text += " facet normal ";
    appendTriple(text, facetNormal(p0, p1, p2));
    text += "  outer loop\n";
    for (const qv_Vector* p : {&p0, &p1, &p2}) {
        text += "   vertex ";
        appendTriple(text, *p);
    }
    text += "  endloop\n endfacet\n";
}

// STL facets are triangles: a quadrilateral (a, b, c, d) goes out as (a, b, c) and (a, c, d),
// each with its own normal.
bool writeFacets(qv_SafeFile& file, const qv_IndexFaceSet& mesh)
{
    const int corners = mesh.getCornerCount();
    std::string text;
    qv_Vector p[4];
    for (int face = 0; face < mesh.getFaceCount(); ++face) {
        for (int k = 0; k < corners; ++k) p[k] = mesh.getVertexPosition(mesh.getFaceVertex(face, k));
        text.clear();
        appendFacet(text, p[0], p[1], p[2]);
        if (corners == 4) appendFacet(text, p[0], p[2], p[3]);
        if (!file.write(text)) return false;
    }
    return true;
}

}  // namespace

bool qv_STLWriter::write(const std::string& fileName) const
{
    if (!source) return false;
    const qv_IndexFaceSet& mesh = *source;
    return qv_writeFileSafely(fileName, [&](qv_SafeFile& file) {
        return file.write("solid design\n") && writeFacets(file, mesh) && file.write("endsolid design\n");
    });
}
