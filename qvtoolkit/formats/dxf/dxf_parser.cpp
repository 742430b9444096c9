#include "qvtoolkit/formats/dxf/dxf_parser.h"
#include "qvtoolkit/formats/dxf/detail/dxf_drawing.h"
#include "qvtoolkit/formats/load_report.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "qvtoolkit/formats/text/detail/mesh_reading.h"
#include "qvtoolkit/formats/text/detail/numbers.h"
#include "qvtoolkit/formats/text/detail/split_lines.h"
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

    // Whether any of the keys (lower case, letters in each) occurs as a word in the lowered line.
    bool any(std::string_view line, std::initializer_list<std::string_view> keys)
    {
        qv_lowerInto(line, lowered);
        for (std::string_view key : keys) {
            if (qv_containsWord(lowered, key)) return true;
        }
        return false;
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
    qv_TextLines lines = qv_TextLines::fileLinesToEnd(text, LINE_LIMIT);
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

// Reads the faces, line by line; a reader can go on with later lines.
class FaceReader {
public:
    // A reader of the text's first lines, or of a later part read from scratch (`later`:
    // from a "3DFACE" line, its vertices numbered from 1 in it and never merged).
    FaceReader(bool merge, const qv_ReadReport& report, bool later = false)
        : lists(merge), report(&report), given(later ? 0 : ALL_CORNERS)
    {
    }

    // Reads the lines; false when the vertices outgrow a mesh (the only failure), or when a
    // later part's face takes a corner value from a face before the part.
    bool read(qv_TextLines& lines)
    {
        WordTest contains;
        for (std::string_view line; lines.next(line);) {
            if (!inFace) {
                if (contains(line, "3dface")) {
                    inFace = true;
                    fourthGiven = false;
                    faceLine = report->lineOf(lines);
                } else if (!mentionsGroupEntities) {
                    mentionsGroupEntities = contains.any(line, {"polyline", "insert", "acdbentity"});
                }
                continue;
            }
            if (endsFace(line)) {
                if (!emit()) {
                    failureLine = report->lineOf(lines);
                    return false;
                }
                if (report->active()) polygonLines.push_back(faceLine);
                inFace = false;
                continue;
            }
            std::string_view value;
            if (!lines.next(value)) break;  // a face open at the end is dropped
            const int code = cornerCodeOf(line);
            if (code < 0) continue;
            corners[code / 3][code % 3] = qv_lenientReal(qv_Tokenizer(value).next());
            given |= 1u << code;
            if (code >= 9) fourthGiven = true;
        }
        return true;
    }

    // Whether the lines read so far end outside a face.
    bool betweenFaces() const { return !inFace; }

    // Goes on as if these lines had read the later ones read by `later` (from a "3DFACE"
    // line that these lines reach between faces); false when the vertices outgrow a mesh.
    bool appendLater(FaceReader& later)
    {
        mentionsGroupEntities = mentionsGroupEntities || later.mentionsGroupEntities;
        if (!lists.appendLater(later.lists)) return false;
        polygonLines.insert(polygonLines.end(), later.polygonLines.begin(), later.polygonLines.end());
        return true;
    }

    // Back to the start, for reading the lines again.
    void restart()
    {
        lists.clear();
        polygonLines.clear();
        inFace = false;
        fourthGiven = false;
        for (auto& corner : corners) corner[0] = corner[1] = corner[2] = 0.0;
        mentionsGroupEntities = false;
    }

    const qv_ReadReport& readReport() const { return *report; }

    qv_MeshLists lists;
    std::vector<std::size_t> polygonLines;  // the line of each face's 3DFACE, with a report
    // Whether a line outside the faces held a word of what only a read group by group reads.
    bool mentionsGroupEntities = false;
    std::size_t failureLine = 0;

private:
    static constexpr unsigned ALL_CORNERS = (1u << 12) - 1;
    static constexpr unsigned FIRST_THREE = (1u << 9) - 1;

    bool emit()
    {
        if ((FIRST_THREE | (fourthGiven ? ALL_CORNERS : 0u)) & ~given) return false;  // a value from before the part
        const qv_Vector third(corners[2][0], corners[2][1], corners[2][2]);
        const qv_Vector fourth(corners[3][0], corners[3][1], corners[3][2]);
        const int count = fourthGiven && fourth != third ? 4 : 3;
        for (int k = 0; k < count; ++k) {
            const std::int32_t number = lists.add(qv_Vector(corners[k][0], corners[k][1], corners[k][2]));
            if (number == 0) return false;
            lists.polygons.numbers.push_back(number);
        }
        lists.polygons.endPolygon();
        return true;
    }

    const qv_ReadReport* report;
    bool inFace = false;
    std::size_t faceLine = 0;
    // Kept from face to face.
    double corners[4][3] = {};
    bool fourthGiven = false;
    unsigned given;  // the corner values set, a bit per code in CORNER_CODES' order
};

// The faces, a large text in two parts on two threads: the second part, cut before a
// "3DFACE" line, is read from scratch, and when the first part ends between faces and the
// second's faces take no corner value from before it (as in every file that gives each face
// its corners) its lists are joined to the first's. Otherwise the lines are read again on one
// thread, to give exactly what that read gives.
bool readFaces(qv_TextLines lines, FaceReader& reader)
{
    const std::size_t cut = qv_splitPoint(lines, [](std::string_view line) { return WordTest()(line, "3dface"); });
    if (cut > 0) {
        const qv_TextLines whole = lines;
        qv_TextLines first = lines.takeLines(cut);
        FaceReader later(false, reader.readReport(), true);
        later.lists.reserveFor(lines.remaining(), FACE_BYTES, FACE_BYTES / 3);
        bool firstRead = false;
        bool laterRead = false;
        qv_runTwo([&] { firstRead = reader.read(first); }, [&] { laterRead = later.read(lines); });
        if (!firstRead) return false;
        if (reader.betweenFaces() && laterRead && reader.appendLater(later)) return true;
        reader.restart();
        lines = whole;
    }
    return reader.read(lines);
}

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
    // A file of 3DFACEs is read line by line, as such files always were; a file that holds a
    // POLYLINE or INSERT entity or AcDbEntity subclass markers is read group by group. The
    // line-by-line read tells which on its way (one of those words on a line outside its
    // faces) or by refusing the header, and the read group by group confirms it: a large
    // 3DFACE file is walked once (twice with a report, for the counts of what it skips).
    const qv_ReadReport quiet(nullptr, FORMAT_NAME);
    if (!headerAccepted(text, quiet)) {
        qv_DXFDrawing drawing(mergeFlag != 0, text.size(), loadReport != nullptr);
        const bool read = drawing.read(text);
        if (drawing.needed()) return build(drawing, read, report, mergeFlag);
        return headerAccepted(text, report);  // false, and why
    }
    FaceReader faces(mergeFlag != 0, report);
    faces.lists.reserveFor(text.size(), FACE_BYTES, FACE_BYTES / 3);
    if (!readFaces(qv_TextLines::fileLinesToEnd(text, LINE_LIMIT), faces))
        return report.fail("more vertices than a mesh can hold", faces.failureLine);
    std::vector<std::string> notes;
    if (faces.mentionsGroupEntities || loadReport != nullptr) {
        const bool census = !faces.mentionsGroupEntities;
        qv_DXFDrawing drawing(mergeFlag != 0, text.size(), loadReport != nullptr, census);
        const bool read = drawing.read(text);
        if (!census && drawing.needed()) return build(drawing, read, report, mergeFlag);
        if (read) notes = drawing.notes();
    }
    target->prepareBuild();
    const bool built = qv_buildFromPolygons(target, faces.lists.positions, faces.lists.polygons, nullptr, mergeFlag,
                                            report, faces.polygonLines);
    if (built && loadReport != nullptr) {
        for (const std::string& note : notes) loadReport->note(note);
    }
    return built;
}

bool qv_DXFParser::build(qv_DXFDrawing& drawing, bool read, const qv_ReadReport& report, int mergeFlag)
{
    if (!read) return report.fail(drawing.failure, drawing.failureLine);
    if (drawing.lists.polygons.size() == 0) return report.fail("no face: no 3DFACE, POLYLINE mesh or placed block");
    target->prepareBuild();
    const bool built = qv_buildFromPolygons(target, drawing.lists.positions, drawing.lists.polygons, nullptr,
                                            mergeFlag, report, drawing.polygonLines);
    if (built && loadReport != nullptr) {
        for (const std::string& note : drawing.notes()) loadReport->note(note);
    }
    return built;
}
