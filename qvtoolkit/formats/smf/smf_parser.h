#ifndef QVTOOLKIT_FORMATS_SMF_SMF_PARSER_H
#define QVTOOLKIT_FORMATS_SMF_SMF_PARSER_H

#include <string>
#include <string_view>

class qv_ParserData;
class qv_ReadReport;
struct qv_LoadReport;

// Reads an SMF file ("#$vertices n" and "#$faces n" comments, "v x y z" and "f a b c" lines)
// into a mesh: four passes over the text (the two markers, the counts, the vertices, the
// faces); face lines are reversed and 0-based numbering is raised to 1-based. The read
// calls the target's build hook first and builds with build argument 1.
class qv_SMFParser {
public:
    explicit qv_SMFParser(qv_ParserData* target = nullptr) : target(target) {}
    void setTarget(qv_ParserData* mesh) { target = mesh; }

    // Where a failed read tells why and, when it stopped at a line of the text, at which
    // (not owned; null for none). The reads give the same results with or without one.
    void setReport(qv_LoadReport* report) { loadReport = report; }

    // False without a target, when the file cannot be read, on a missing marker, a count
    // that is not positive, fewer vertex or face lines than declared, or when the mesh
    // refuses what was read; otherwise the result of the target's buildMesh.
    bool read(const std::string& fileName);
    // The same from the file's bytes in memory.
    bool readData(std::string_view bytes);

private:
    bool parse(std::string_view text, const qv_ReadReport& report);

    qv_ParserData* target;
    qv_LoadReport* loadReport = nullptr;
};

#endif
