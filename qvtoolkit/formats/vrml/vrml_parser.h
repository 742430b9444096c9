#ifndef QVTOOLKIT_FORMATS_VRML_VRML_PARSER_H
#define QVTOOLKIT_FORMATS_VRML_VRML_PARSER_H

#include <string>
#include <string_view>

class qv_ParserData;
class qv_ReadReport;
struct qv_LoadReport;

// Reads the Shape nodes of a VRML 2.0 file into one mesh: each Shape's Coordinate points
// (comma- or line-separated) become vertices, its coordIndex lists (ended by -1) polygons,
// and its Material (ambientIntensity, diffuseColor, specularColor, emissiveColor,
// shininess) a palette entry that its polygons refer to. Transforms, DEF / USE and other
// nodes are not followed: a Shape is read as its own text says. The target's build hook is
// called once the file is read; the mesh is built with the merge flag as build argument.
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
    // begin with "#VRML V2.0", on a coordIndex entry that names no point of its Shape, when
    // the Shapes overlap too much (see above), or when the mesh refuses what was read. A
    // read that gets as far as building has replaced the target's palette by the Shapes'
    // materials; when the build succeeds, the material mode becomes 2 if the material flag
    // is set and a Shape had a Material, else 1.
    bool read(const std::string& fileName, int materialFlag, int mergeFlag);
    // The same from the file's bytes in memory.
    bool readData(std::string_view bytes, int materialFlag, int mergeFlag);

private:
    bool parse(std::string_view text, const qv_ReadReport& report, int materialFlag, int mergeFlag);

    qv_ParserData* target;
    qv_LoadReport* loadReport = nullptr;
};

#endif
