#ifndef QVTOOLKIT_FORMATS_3DC_3DC_PARSER_H
#define QVTOOLKIT_FORMATS_3DC_3DC_PARSER_H

#include <string>
#include <string_view>

class qv_ParserData;
class qv_ReadReport;
struct qv_LoadReport;

// Reads a "3DC" chunk file: the "Posn" lines of the "Vrts" / "VerS" blocks are the vertices
// (a "vmda" line starts a new group whose equal positions merge only among themselves), and
// the "Pgon" lines of the "Pgns" blocks, each with the corner count of the last "PgSz" line,
// the polygons (0-based vertex entries). The target's build hook is called once the file is
// read; the mesh is built with the merge flag as build argument.
class qv_3DCParser {
public:
    explicit qv_3DCParser(qv_ParserData* target = nullptr) : target(target) {}
    void setTarget(qv_ParserData* mesh) { target = mesh; }

    // Where a failed read tells why and, when it stopped at a line of the text, at which
    // (not owned; null for none). The reads give the same results with or without one.
    void setReport(qv_LoadReport* report) { loadReport = report; }

    // False without a target, when the file cannot be read, when its first line does not
    // begin with "3DC", on a polygon entry that names no vertex entry or a polygon whose
    // number of entries differs from the corner count, or when the mesh refuses what was
    // read; otherwise the result of the target's buildMesh.
    bool read(const std::string& fileName, int mergeFlag);
    // The same from the file's bytes in memory.
    bool readData(std::string_view bytes, int mergeFlag);

private:
    bool parse(std::string_view text, const qv_ReadReport& report, int mergeFlag);

    qv_ParserData* target;
    qv_LoadReport* loadReport = nullptr;
};

#endif
