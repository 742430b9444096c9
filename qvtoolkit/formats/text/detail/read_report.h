#ifndef QVTOOLKIT_FORMATS_TEXT_DETAIL_READ_REPORT_H
#define QVTOOLKIT_FORMATS_TEXT_DETAIL_READ_REPORT_H

#include <cstddef>
#include <string>
#include <vector>

#include "qvtoolkit/formats/text/detail/text_lines.h"
#include "qvtoolkit/shape/parser_data.h"

struct qv_LoadReport;

// How a mesh reader that was given a load report tells why it gave up: its format's name as
// the read starts, then the first reason with the line where it stopped (0: none). Without
// a report nothing is counted or recorded, so a read takes the same course either way.
class qv_ReadReport {
public:
    qv_ReadReport(qv_LoadReport* report, const char* format);

    bool active() const { return report != nullptr; }

    // Records the reason at the line; false, so that a reader can `return report.fail(...)`.
    bool fail(const std::string& why, std::size_t line = 0) const;
    // The same at the line the lines delivered last.
    bool fail(const std::string& why, const qv_TextLines& lines) const
    {
        return fail(why, lineOf(lines));
    }

    // What a successful read left out, one short line ("3 \"n\" lines skipped"); nothing
    // without a report.
    void note(const std::string& what) const;

    // The line the lines delivered last, to tell later; 0 without a report (not counted).
    std::size_t lineOf(const qv_TextLines& lines) const { return report ? lines.lineNumber() : 0; }

    // After the mesh refused the polygons read: the first one a mesh refuses and why, at its
    // line (`polygonLines` gives the line of each polygon as far as known); false.
    bool refused(std::size_t vertexCount, const qv_ParserData::PolygonList& polygons,
                 const std::vector<std::size_t>& polygonLines) const;

    // After a successful build: notes in the report how many polygons the target skipped
    // for having fewer than 3 different corners, when it skipped any. Every mesh reader
    // calls it after its build.
    void noteSkippedPolygons(const qv_ParserData& target) const;

private:
    qv_LoadReport* report;
    const char* format;
};

#endif
