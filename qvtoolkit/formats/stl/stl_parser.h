#ifndef QVTOOLKIT_FORMATS_STL_STL_PARSER_H
#define QVTOOLKIT_FORMATS_STL_STL_PARSER_H

#include <string>
#include <string_view>

class qv_ParserData;
class qv_ReadReport;
struct qv_LoadReport;

// Reads an STL file into a mesh, one polygon per facet. ASCII files ("solid" in the first
// line, "outer loop" ... "endloop" around the "vertex" lines, case-blind) and binary files
// (80-byte header, 32-bit triangle count, 50 bytes per triangle) are both read; a file is
// binary when its size is exactly 84 + 50 x its count, whatever its header says. With the
// merge flag set, equal positions become one vertex. The read calls the target's build hook
// first and builds with the merge flag as build argument.
class qv_STLParser {
public:
    explicit qv_STLParser(qv_ParserData* target = nullptr) : target(target) {}
    void setTarget(qv_ParserData* mesh) { target = mesh; }

    // Where a failed read tells why and, when it stopped at a line of the text, at which
    // (not owned; null for none). The reads give the same results with or without one.
    void setReport(qv_LoadReport* report) { loadReport = report; }

    // False without a target, when the file cannot be read, without "solid" in an ASCII
    // file's first line, on a loop opened twice, closed unopened or open at the end, or
    // when the mesh refuses what was read; otherwise the result of the target's buildMesh.
    bool read(const std::string& fileName, int mergeFlag);
    // The same from the file's bytes in memory.
    bool readData(std::string_view bytes, int mergeFlag);

    // Whether bytes of this size and count field are a binary STL file.
    static bool isBinary(std::string_view bytes);

private:
    bool parse(std::string_view bytes, const qv_ReadReport& report, int mergeFlag);

    qv_ParserData* target;
    qv_LoadReport* loadReport = nullptr;
};

#endif
