/*
 * Passes the outcome of a reading to an optional load report; with a null report the methods leave
 * no message. Failures return false in either case, so a reader can end with `return fail(...)`.
 */
#include "qvtoolkit/formats/text/detail/read_report.h"

#include <string>

#include "qvtoolkit/formats/load_report.h"
#include "qvtoolkit/shape/index_face_set.h"

qv_ReadReport::qv_ReadReport(qv_LoadReport* report, const char* format) : report(report), format(format)
{
    if (report) report->format = format;
}

bool qv_ReadReport::fail(const std::string& why, std::size_t line) const
{
    if (!report) return false;
    report->format = format;
    report->fail(why, static_cast<int>(line));
    return false;
}

void qv_ReadReport::note(const std::string& what) const
{
    if (report) report->note(what);
}

bool qv_ReadReport::refused(std::size_t vertexCount, const qv_ParserData::PolygonList& polygons,
                            const std::vector<std::size_t>& polygonLines) const
{
    if (!report) return false;
    std::size_t polygon = 0;
    const char* why = qv_IndexFaceSet::polygonRefusal(vertexCount, polygons, polygon);
    if (why == nullptr) return fail("the mesh refuses the faces read");
    return fail(why, polygon < polygonLines.size() ? polygonLines[polygon] : 0);
}

void qv_ReadReport::noteSkippedPolygons(const qv_ParserData& target) const
{
    const std::size_t skipped = target.getSkippedPolygonCount();
    if (!report || skipped == 0) return;
    report->note(std::to_string(skipped) + (skipped == 1 ? " polygon" : " polygons") +
                 " of fewer than 3 different corners skipped");
}
