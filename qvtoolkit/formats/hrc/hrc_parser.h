#ifndef QVTOOLKIT_FORMATS_HRC_HRC_PARSER_H
#define QVTOOLKIT_FORMATS_HRC_HRC_PARSER_H

#include <string>
#include <string_view>

class qv_ParserData;
class qv_ReadReport;
struct qv_LoadReport;

// Reads the mesh of a Softimage HRC file: the "vertices" section's "position" lines and the
// "polygons" section's "nodes" blocks of "vertex" lines (0-based). The target's build hook
// is called once the file is read; the mesh is built with build argument 1.
class qv_HRCParser {
public:
    explicit qv_HRCParser(qv_ParserData* target = nullptr) : target(target) {}
    void setTarget(qv_ParserData* mesh) { target = mesh; }

    // Where a failed read tells why and, when it stopped at a line of the text, at which
    // (not owned; null for none). The reads give the same results with or without one.
    void setReport(qv_LoadReport* report) { loadReport = report; }

    // False without a target, when the file cannot be read, without the header line,
    // without a "vertices" or "polygons" line, when a section holds another number of
    // entries than it declares, a polygon another number of vertices than its "nodes" line
    // says, when the file ends inside a polygon, or when the mesh refuses what was read;
    // otherwise the result of the target's buildMesh.
    bool read(const std::string& fileName);
    // The same from the file's bytes in memory.
    bool readData(std::string_view bytes);

private:
    bool parse(std::string_view text, const qv_ReadReport& report);

    qv_ParserData* target;
    qv_LoadReport* loadReport = nullptr;
};

#endif
