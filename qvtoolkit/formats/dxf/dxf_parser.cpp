#include "qvtoolkit/formats/dxf/dxf_parser.h"

#include <cstdint>
#include <string>
#include <vector>

#include "qvtoolkit/formats/text/detail/mesh_reading.h"
#include "qvtoolkit/formats/text/detail/numbers.h"
#include "qvtoolkit/formats/text/detail/text_lines.h"
#include "qvtoolkit/formats/text/detail/text_search.h"
#include "qvtoolkit/formats/text/detail/tokenizer.h"
#include "qvtoolkit/shape/parser_data.h"

namespace {

constexpr const char* FORMAT_NAME = "DXF";

constexpr std::size_t LINE_LIMIT = 510;
constexpr std::size_t FACE_BYTES = 160;  // a 3DFACE with a layer and twelve coordinates (a little less)

// The coordinate codes in the order they are tried: x, y, z of corner 1, then of 2, 3, 4.
constexpr std::string_view CORNER_CODES[12] = {"10", "20", "30", "11", "21", "31",
                                               "12", "22", "32", "13", "23", "33"};

// Whether the key occurs as a word in the lowered line. Keys of digits only are not changed
// by lowering, nor are the characters that bound words.
class WordTest {
public:
    bool operator()(std::string_view line, std::string_view key)
    {
        if (key.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string_view::npos) {
            return qv_containsWord(line, key);
        }
        qv_lowerInto(line, lowered);
        return qv_containsWord(lowered, key);
    }

private:
    std::string lowered;
};

// A group code line that is one run of digits between word boundaries holds a code as a
// word exactly when the run is that code (and the line is more than the code itself). Its
// run is returned, or an empty view for any other line.
std::string_view digitRun(std::string_view line)
{
    std::size_t begin = 0;
    while (begin < line.size() && qv_isWordBoundary(line[begin])) ++begin;
    std::size_t end = begin;
    while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
    if (end == begin || end - begin == line.size()) return std::string_view();
    for (std::size_t i = end; i < line.size(); ++i) {
        if (!qv_isWordBoundary(line[i])) return std::string_view();
    }
    return line.substr(begin, end - begin);
}

// The corner code a code line holds as a word: its index in CORNER_CODES (the first in
// their order), -1 for none. A line of one run of digits is looked up directly (x, y, z of
// corner k + 1 are the codes 10 + k, 20 + k, 30 + k).
int cornerCodeOf(std::string_view line)
{
    const std::string_view run = digitRun(line);
    if (run.empty()) {
        for (int i = 0; i < 12; ++i) {
            if (qv_containsWord(line, CORNER_CODES[i])) return i;
        }
        return -1;
    }
    if (run.size() != 2) return -1;
    const int axis = run[0] - '1';
    const int corner = run[1] - '0';
    return axis >= 0 && axis < 3 && corner >= 0 && corner < 4 ? 3 * corner + axis : -1;
}

// Whether a code line holds the code 0, which ends a face.
bool endsFace(std::string_view line)
{
    const std::string_view run = digitRun(line);
    return run.empty() ? qv_containsWord(line, "0") : run == "0";
}

bool headerAccepted(std::string_view text, const qv_ReadReport& report)
{
    qv_TextLines lines = qv_TextLines::fileLines(text, LINE_LIMIT);
    WordTest contains;
    std::string_view line;
    bool face = false;
    while (!face && lines.next(line)) face = contains(line, "3dface");
    if (!face) return report.fail("no 3DFACE entity");
    bool x = false;
    while (!x && lines.next(line)) x = contains(line, "10");
    if (!x) return report.fail("the first 3DFACE has no group code 10");
    // y two lines after x, z two lines after y
    for (std::string_view code : {std::string_view("20"), std::string_view("30")}) {
        if (!lines.next(line) || !lines.next(line)) {
            return report.fail("the file ends before group code " + std::string(code) + " of the first 3DFACE", lines);
        }
        if (!contains(line, code)) {
            return report.fail("group code " + std::string(code) + " of the first 3DFACE is not two lines after the one before",
                               lines);
        }
    }
    return true;
}

class FaceReader {
public:
    explicit FaceReader(bool merge) : lists(merge) {}

    bool read(std::string_view text, const qv_ReadReport& report)
    {
        lists.reserveFor(text.size(), FACE_BYTES, FACE_BYTES / 3);
        qv_TextLines lines = qv_TextLines::fileLines(text, LINE_LIMIT);
        WordTest contains;
        bool inFace = false;
        std::size_t faceLine = 0;
        for (std::string_view line; lines.next(line);) {
            if (!inFace) {
                if (contains(line, "3dface")) {
                    inFace = true;
                    fourthGiven = false;
                    faceLine = report.lineOf(lines);
                }
                continue;
            }
            if (endsFace(line)) {
                if (!emit()) return report.fail("more vertices than a mesh can hold", lines);
                if (report.active()) polygonLines.push_back(faceLine);
                inFace = false;
                continue;
            }
            std::string_view value;
            if (!lines.next(value)) break;  // a face open at the end is dropped
            const int code = cornerCodeOf(line);
            if (code < 0) continue;
            corners[code / 3][code % 3] = qv_lenientReal(qv_Tokenizer(value).next());
            if (code >= 9) fourthGiven = true;
        }
        return true;
    }

    qv_MeshLists lists;
    std::vector<std::size_t> polygonLines;  // the line of each face's 3DFACE, with a report

private:
    bool emit()
    {
        const qv_Vector third(corners[2][0], corners[2][1], corners[2][2]);
        const qv_Vector fourth(corners[3][0], corners[3][1], corners[3][2]);
        const int count = fourthGiven && fourth != third ? 4 : 3;
        std::vector<std::int32_t> polygon(static_cast<std::size_t>(count));
        for (int k = 0; k < count; ++k) {
            polygon[static_cast<std::size_t>(k)] = lists.add(qv_Vector(corners[k][0], corners[k][1], corners[k][2]));
            if (polygon[static_cast<std::size_t>(k)] == 0) return false;
        }
        lists.polygons.push_back(std::move(polygon));
        return true;
    }

    // Kept from face to face.
    double corners[4][3] = {};
    bool fourthGiven = false;
};

}  // namespace

bool qv_DXFParser::read(const std::string& fileName, int mergeFlag)
{
    const qv_ReadReport report(loadReport, FORMAT_NAME);
    return qv_readMeshFile(target, qv_BuildHook::BEFORE_BUILD, fileName, report,
                           [&](std::string_view text) { return parse(text, report, mergeFlag); });
}

bool qv_DXFParser::readData(std::string_view bytes, int mergeFlag)
{
    const qv_ReadReport report(loadReport, FORMAT_NAME);
    return qv_readMeshBytes(target, qv_BuildHook::BEFORE_BUILD, bytes, report,
                            [&](std::string_view text) { return parse(text, report, mergeFlag); });
}

bool qv_DXFParser::parse(std::string_view text, const qv_ReadReport& report, int mergeFlag)
{
    if (!headerAccepted(text, report)) return false;
    FaceReader faces(mergeFlag != 0);
    if (!faces.read(text, report)) return false;
    target->prepareBuild();
    if (!target->buildMesh(faces.lists.positions, faces.lists.polygons, nullptr, mergeFlag))
        return report.refused(faces.lists.positions.size(), faces.lists.polygons, faces.polygonLines);
    return true;
}
