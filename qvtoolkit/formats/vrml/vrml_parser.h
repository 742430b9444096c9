#ifndef QVTOOLKIT_FORMATS_VRML_VRML_PARSER_H
#define QVTOOLKIT_FORMATS_VRML_VRML_PARSER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class qv_Material;
class qv_ParserData;
class qv_ReadReport;
class qv_Vector;
struct qv_LoadReport;
struct qv_PolygonArray;

// Reads the Shape nodes of a VRML 2.0 file into one mesh. A file that uses scene structure
// (Transform and the other grouping nodes, DEF / USE, PROTO, the primitives Box, Sphere,
// Cylinder and Cone, ccw, Inline, IndexedLineSet) is read as a scene of nodes
// (vrml_scene_reader.h): the Shapes placed by their Transforms, each USE a copy, what is
// skipped told in the load report's notes. Any other file, and one whose nodes do not parse
// (with a note), is read as its Shapes are written, the way it always was: each Shape's
// Coordinate points (comma- or line-separated) become vertices, its coordIndex lists (ended
// by -1) polygons, and its Material (ambientIntensity, diffuseColor, specularColor,
// emissiveColor, shininess) a palette entry that its polygons refer to. The target's build
// hook is called once the file is read; the mesh is built with the merge flag as build
// argument.
class qv_VRMLParser {
public:
    // Reading stops, failing, once the Shapes' texts looked at add up to this many times the
    // text of all Shapes: only Shapes nested in Shapes can make them overlap that much.
    static constexpr std::size_t MAX_SHAPE_TEXT_FACTOR = 4;

    explicit qv_VRMLParser(qv_ParserData* target = nullptr) : target(target) {}
    void setTarget(qv_ParserData* mesh) { target = mesh; }

    // Where a failed read tells why and, when it stopped at a line of the text, at which
    // (not owned; null for none). The reads give the same results with or without one.
    void setReport(qv_LoadReport* report) { loadReport = report; }

    // False without a target, when the file cannot be read, when its first line does not
    // begin with "#VRML V2.0" (VRML 1.0 files are not read), on a coordIndex entry that names
    // no point of its Shape, when the Shapes overlap too much (see above), when USE repeats
    // a scene's nodes too often, or when the mesh refuses what was read. A
    // read that gets as far as building has replaced the target's palette by the Shapes'
    // materials; when the build succeeds, the material mode becomes 2 if the material flag
    // is set and a Shape had a Material, else 1.
    bool read(const std::string& fileName, int materialFlag, int mergeFlag);
    // The same from the file's bytes in memory.
    bool readData(std::string_view bytes, int materialFlag, int mergeFlag);

private:
    bool parse(std::string_view text, const qv_ReadReport& report, int materialFlag, int mergeFlag);
    // Hands what was read to the target: its palette replaced, the mesh built, the material
    // mode set and the notes added to the load report when the build succeeds.
    bool build(const std::vector<qv_Vector>& positions, const qv_PolygonArray& polygons,
               const std::vector<std::int32_t>& materialIds, const std::vector<qv_Material>& materials,
               const std::vector<std::size_t>& polygonLines, const std::vector<std::string>& notes,
               const qv_ReadReport& report, int materialFlag, int mergeFlag);

    qv_ParserData* target;
    qv_LoadReport* loadReport = nullptr;
};

#endif
