#ifndef QVTOOLKIT_FORMATS_SMF_SMF_PARSER_H
#define QVTOOLKIT_FORMATS_SMF_SMF_PARSER_H

#include <string>
#include <string_view>

class qv_ParserData;
class qv_ReadReport;
struct qv_LoadReport;

// Reads an SMF file ("v x y z" lines, "f a b c ..." and "t a b c" face lines, "begin"/"end"
// blocks that number their vertices from 1) into a mesh. With the "#$vertices n" and
// "#$faces n" comments the face lines are read up to the declared count; without them every
// vertex and face line counts. Face lines are reversed, numbers may stand apart by commas,
// and 0-based numbering is raised to 1-based. Lines of other kinds are skipped (noted in a
// report). The read calls the target's build hook first and builds with build argument 1.
class qv_SMFParser {
public:
    explicit qv_SMFParser(qv_ParserData* target = nullptr) : target(target) {}
    void setTarget(qv_ParserData* mesh) { target = mesh; }

    // Where a failed read tells why and, when it stopped at a line of the text, at which
    // (not owned; null for none). The reads give the same results with or without one.
    void setReport(qv_LoadReport* report) { loadReport = report; }

    // False without a target, when the file cannot be read, on a declared count that is not
    // positive, fewer vertex or face lines than declared, no vertex or face line, or when
    // the mesh refuses what was read; otherwise the result of the target's buildMesh.
    bool read(const std::string& fileName);
    // The same from the file's bytes in memory.
    bool readData(std::string_view bytes);

private:
    bool parse(std::string_view text, const qv_ReadReport& report);

    qv_ParserData* target;
    qv_LoadReport* loadReport = nullptr;
};

#endif
