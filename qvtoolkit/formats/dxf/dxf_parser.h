#ifndef QVTOOLKIT_FORMATS_DXF_DXF_PARSER_H
#define QVTOOLKIT_FORMATS_DXF_DXF_PARSER_H

#include <string>
#include <string_view>

class qv_DXFDrawing;
class qv_ParserData;
class qv_ReadReport;
struct qv_LoadReport;

// Reads the faces of a DXF file into a mesh. A file whose header the line-by-line read below
// refuses, or in which that read sees, outside its faces, the word POLYLINE, INSERT or
// AcDbEntity, is read group by group (qv_DXFDrawing) when it holds such an entity or marker:
// 3DFACE, POLYLINE polyface and polygon meshes, and blocks placed by INSERT; other entities
// are skipped and counted in the report's notes. Any other file is read line by line for its
// 3DFACE entities, one polygon per face: the group codes 10/20/30 to 13/23/33 give its four
// corners (a corner a face does not give keeps its value from the face before), and a face
// is a triangle unless its fourth corner was given and differs from the third. Lines are
// compared case-blind and codes as whole words. The target's build hook is called once the
// file is read; the mesh is built with the merge flag as build argument.
class qv_DXFParser {
public:
    explicit qv_DXFParser(qv_ParserData* target = nullptr) : target(target) {}
    void setTarget(qv_ParserData* mesh) { target = mesh; }

    // Where a failed read tells why and, when it stopped at a line of the text, at which
    // (not owned; null for none). The reads give the same results with or without one.
    void setReport(qv_LoadReport* report) { loadReport = report; }

    // False without a target, when the file cannot be read, when the mesh refuses what was
    // read (triangles and quadrilaterals mixed, for one), read line by line when the first
    // 3DFACE is not followed by codes 10, 20 and 30 on every other line, read group by group
    // when a group code is no integer, no face is read or the INSERTs place too much;
    // otherwise the result of the target's buildMesh.
    bool read(const std::string& fileName, int mergeFlag);
    // The same from the file's bytes in memory.
    bool readData(std::string_view bytes, int mergeFlag);

private:
    bool parse(std::string_view text, const qv_ReadReport& report, int mergeFlag);
    bool build(qv_DXFDrawing& drawing, bool read, const qv_ReadReport& report, int mergeFlag);

    qv_ParserData* target;
    qv_LoadReport* loadReport = nullptr;
};

#endif
