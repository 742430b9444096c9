#ifndef QVTOOLKIT_FORMATS_OBJ_OBJ_PARSER_H
#define QVTOOLKIT_FORMATS_OBJ_OBJ_PARSER_H

#include <string>
#include <string_view>

class qv_ParserData;
class qv_ReadReport;
struct qv_LoadReport;

// Reads a Wavefront OBJ file into a mesh: "v" positions, "f" faces of any corner count in
// every index form ("v", "v/vt", "v//vn", "v/vt/vn", negative numbers counting back from the
// last element read), with the materials "usemtl" names from the libraries "mtllib" names.
// Faces of 3 or more corners go to the shared build (n-gons cut into triangles); every
// number is checked. What the mesh cannot keep (texture coordinates, normals, vertex
// colours, smoothing groups, lines, points, the objects and groups as parts) is read past
// and noted in the load report. Build argument 1; the build hook runs just before the build.
class qv_OBJParser {
public:
    explicit qv_OBJParser(qv_ParserData* target = nullptr) : target(target) {}
    void setTarget(qv_ParserData* mesh) { target = mesh; }

    // Where a failed read tells why and at which line, and a read notes what it left out
    // (not owned; null for none). The reads give the same results with or without one.
    void setReport(qv_LoadReport* report) { loadReport = report; }

    // False without a target, when the file cannot be read, on a statement whose numbers do
    // not read, a face corner that names no element, a file without faces, or when the mesh
    // refuses what was read; otherwise true. Material libraries are read from the OBJ file's
    // folder (see side_file.h).
    bool read(const std::string& fileName);
    // The same from the file's bytes in memory; no material library is read (the faces'
    // materials then keep the default material).
    bool readData(std::string_view bytes);

private:
    // folder: the OBJ file's, for its libraries; null when reading from memory.
    bool parse(std::string_view text, const std::string* folder, const qv_ReadReport& report);

    qv_ParserData* target;
    qv_LoadReport* loadReport = nullptr;
};

#endif
