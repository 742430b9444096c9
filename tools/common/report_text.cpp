/*
 * Turns the result of a read into lines of text ready to print. reportLines leads with either the
 * error line from errorLine or a summary that wraps countsText, then adds the report's own notes
 * and after them the notes the content holds. Nothing is kept between calls, and the lines carry
 * no newline, so the caller adds it.
 */
#include "tools/common/report_text.h"

#include "tools/common/formats.h"

namespace qvtools {

namespace {

void addCount(std::string& text, long count, const char* one, const char* many)
{
    // A negative count is left out together with its comma, while zero is printed: 1 object, 0
    // vertices and -1 faces give "1 object, 0 vertices".
    if (count < 0) return;
    if (!text.empty()) text += ", ";
    text += std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string countsText(const qv_LoadReport& report)
{
    std::string text;
    addCount(text, report.objects, "object", "objects");
    addCount(text, report.vertices, "vertex", "vertices");
    addCount(text, report.faces, "face", "faces");
    addCount(text, report.materials, "material", "materials");
    addCount(text, report.textureCoords, "texture coordinate", "texture coordinates");
    addCount(text, report.bones, "bone", "bones");
    addCount(text, report.keys, "key", "keys");
    return text;
}

std::string errorLine(const FileContent& content)
{
    const qv_LoadReport& report = content.report;
    if (!report.failed()) return std::string();
    std::string where = content.path;
    if (report.line > 0) where += ":" + std::to_string(report.line);
    const std::string format = report.format.empty() ? std::string() : " as " + report.format;
    // With no reason to end the line, the path is named again, so the message still says what
    // could not be read.
    if (report.reason == kNoReason) return where + ": error: could not read " + content.path + format;
    return where + ": error: could not read" + format + ": " + report.reason;
}

std::vector<std::string> reportLines(const FileContent& content)
{
    std::vector<std::string> lines;
    if (content.report.failed()) {
        lines.push_back(errorLine(content));
    } else {
        const std::string counts = countsText(content.report);
        lines.push_back(content.path + ": " + content.report.format + (counts.empty() ? "" : ": " + counts));
    }
    for (const std::string& note : content.report.notes) lines.push_back(content.path + ": note: " + note);
    for (const std::string& note : content.notes) lines.push_back(content.path + ": note: " + note);
    return lines;
}

}  // namespace qvtools
