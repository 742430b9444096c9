#include "qvtoolkit/formats/vrml/vrml_parser.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "qvtoolkit/base/large_pages.h"
#include "qvtoolkit/formats/text/detail/mesh_reading.h"
#include "qvtoolkit/formats/text/detail/numbers.h"
#include "qvtoolkit/formats/text/detail/polygon_array.h"
#include "qvtoolkit/formats/text/detail/text_lines.h"
#include "qvtoolkit/formats/text/detail/text_search.h"
#include "qvtoolkit/formats/text/detail/tokenizer.h"
#include "qvtoolkit/formats/vrml/detail/vrml_material.h"
#include "qvtoolkit/formats/vrml/detail/vrml_nodes.h"
#include "qvtoolkit/formats/vrml/detail/vrml_scene_reader.h"
#include "qvtoolkit/formats/vrml/detail/vrml_scene_words.h"
#include "qvtoolkit/formats/load_report.h"
#include "qvtoolkit/shape/material.h"
#include "qvtoolkit/shape/detail/two_threads.h"
#include "qvtoolkit/shape/parser_data.h"

namespace {

constexpr const char* FORMAT_NAME = "VRML 2.0";

constexpr std::size_t LINE_LIMIT = 510;
constexpr std::string_view HEADER = "#VRML V2.0";
constexpr std::string_view NUMBER_START = "-.0123456789";

// A set of characters, tested by table.
class CharSet {
public:
    constexpr explicit CharSet(std::string_view chars) : in{}
    {
        for (char c : chars) in[static_cast<unsigned char>(c)] = true;
    }
    constexpr bool operator()(char c) const { return in[static_cast<unsigned char>(c)]; }

    // Position of the first character of the set in [from, to), or `to`.
    std::size_t find(std::string_view text, std::size_t from, std::size_t to) const
    {
        while (from < to && !in[static_cast<unsigned char>(text[from])]) ++from;
        return from;
    }

private:
    bool in[256];
};

constexpr CharSet NUMBER_STARTS(NUMBER_START);
constexpr CharSet COMMA_POINT_ENDS(",]");
constexpr CharSet LINE_POINT_ENDS("]\n");
constexpr CharSet FIRST_POINT_ENDS(",\n");
constexpr CharSet ENTRY_ENDS(", \t");
constexpr std::size_t NONE = std::string_view::npos;
// Text per triangle and per point in a usual file (a little less): a triangle's entries
// ("a, b, c, -1,") with its share of the points, which are about half as many.
constexpr std::size_t POLYGON_BYTES = 48;
constexpr std::size_t POINT_BYTES = 96;

// The lines of the Shapes, comments removed: from a line holding the word "Shape" until its
// braces have opened and closed again; a last line without a line break is a line too. While
// those lines follow one another in the file untouched, the text is a view of the file; a copy
// is made only once they do not. When numbered, it also keeps the file line of each line it
// took, to tell where a place in it is.
class ShapeText {
public:
    ShapeText(std::string_view file, bool numbered)
    {
        qv_TextLines lines = qv_TextLines::fileLinesToEnd(file, LINE_LIMIT);
        bool collecting = false;
        bool opening = false;
        std::int64_t depth = 0;
        for (std::string_view line; lines.next(line);) {
            const std::string_view kept = line.substr(0, line.find('#'));
            if (qv_containsWord(kept, "Shape")) {
                collecting = true;
                opening = true;
                depth = 0;
            }
            if (!collecting) continue;
            if (numbered) parts.push_back(Part{text().size(), lines.lineNumber()});
            append(kept);
            for (char c : kept) {
                if (c == '{') {
                    ++depth;
                    opening = false;
                } else if (c == '}') {
                    --depth;
                }
            }
            if (!opening && depth < 1) collecting = false;
        }
    }

    std::string_view text() const { return copied ? std::string_view(copy) : view; }

    // The file line of a place in the text (0 when not numbered or outside it).
    std::size_t lineAt(std::size_t place) const
    {
        if (place == NONE) return 0;
        const auto after = std::upper_bound(parts.begin(), parts.end(), place,
                                            [](std::size_t p, const Part& part) { return p < part.start; });
        return after == parts.begin() ? 0 : std::prev(after)->line;
    }

private:
    struct Part {
        std::size_t start;  // in the text
        std::size_t line;   // in the file
    };

    void append(std::string_view part)
    {
        if (copied) {
            copy.append(part);
        } else if (view.empty()) {
            view = part;
        } else if (part.data() == view.data() + view.size()) {
            view = std::string_view(view.data(), view.size() + part.size());
        } else {
            copy.reserve(view.size() + part.size());
            copy.assign(view);
            copy.append(part);
            copied = true;
        }
    }

    std::string_view view;
    std::string copy;
    bool copied = false;
    std::vector<Part> parts;
};

// Reads every Shape of the collected text into the lists.
class ShapeReader {
public:
    // With places kept, the place of each polygon is kept too, and a failure says why and where.
    ShapeReader(std::string_view text, bool merge, bool keepPlaces) : lists(merge), keepPlaces(keepPlaces), text(text) {}

    bool readAll()
    {
        polygons.reserve(text.size() / POLYGON_BYTES);
        qv_reserveLarge(lists.positions, text.size() / POINT_BYTES);
        const std::size_t budget = qv_VRMLParser::MAX_SHAPE_TEXT_FACTOR * text.size();
        std::size_t spent = 0;
        for (std::size_t s = qv_findWord(text, "Shape"); s != NONE; s = qv_findWord(text, "Shape", s + 1)) {
            reach = s;
            if (!readShape(s)) return false;
            spent += reach - s;
            if (spent > budget) return failAt("Shapes nested in Shapes: their texts overlap too much", s);
        }
        return true;
    }

    qv_MeshLists lists;  // the positions (its polygons are not used)
    qv_PolygonArray polygons;
    std::vector<std::int32_t> materialIds;
    std::vector<qv_Material> materials;
    // With places kept: where each polygon begins, and why and where the reading failed.
    bool keepPlaces;
    std::vector<std::size_t> polygonPlaces;
    std::string why;
    std::size_t whyAt = NONE;

private:
    bool failAt(const char* reason, std::size_t place)
    {
        if (keepPlaces) {
            why = reason;
            whyAt = place;
        }
        return false;
    }

    bool readShape(std::size_t s)
    {
        const std::size_t e = shapeEnd(s);
        std::int32_t material = -1;
        const std::size_t m = qv_findWord(text, "Material", s, e);
        if (m != NONE) {
            material = static_cast<std::int32_t>(materials.size());
            materials.push_back(readMaterial(m, e));
        }
        pointNumbers.clear();
        const std::size_t c = qv_findWord(text, "Coordinate", s, e);
        if (c != NONE && !readPoints(c)) return false;
        const std::size_t i = qv_findWord(text, "coordIndex", s, e);
        if (i == NONE) return true;
        const std::size_t before = polygons.size();
        if (!readIndices(i)) return false;
        materialIds.insert(materialIds.end(), polygons.size() - before, material);
        return true;
    }

    // The "}" that closes the first "{" after the Shape word; the end of the text when
    // there is none.
    std::size_t shapeEnd(std::size_t s)
    {
        // The Shapes come in text order, so the search for the next "{" never goes back.
        if (nextBrace == NONE ? !braceSearched : nextBrace < s) {
            nextBrace = text.find('{', s);
            braceSearched = true;
        }
        std::size_t e = text.size();
        if (nextBrace != NONE) {
            std::int64_t depth = 0;
            for (std::size_t k = nextBrace; k < text.size(); ++k) {
                if (text[k] == '{') {
                    ++depth;
                } else if (text[k] == '}' && --depth == 0) {
                    e = k;
                    break;
                }
            }
        }
        reach = std::max(reach, e);
        return e;
    }

    // A field's reals: the text after the field name and one more character, up to the
    // line break. Fields absent before the Shape's end keep the given values.
    void readField(std::size_t m, std::size_t e, std::string_view name, double* values, int count)
    {
        if (e == 0) return;
        const std::size_t f = qv_findWord(text, name, m, e - 1);
        if (f == NONE) return;
        std::size_t lineEnd = text.find('\n', f);
        if (lineEnd == NONE) lineEnd = text.size();
        reach = std::max(reach, lineEnd);
        const std::size_t from = f + name.size() + 1;
        qv_Tokenizer tokens(from < lineEnd ? text.substr(from, lineEnd - from) : std::string_view());
        for (int k = 0; k < count; ++k) values[k] = qv_lenientReal(tokens.next());
    }

    qv_Material readMaterial(std::size_t m, std::size_t e)
    {
        qv_VrmlMaterialFields fields;
        fields.forEach([&](std::string_view name, double* values, int count) { readField(m, e, name, values, count); });
        return fields.material();
    }

    // The "[" after a keyword and the "]" after it; false (and the text's end reached)
    // when either is missing.
    bool listAfter(std::size_t keyword, std::size_t& open, std::size_t& close)
    {
        open = text.find('[', keyword);
        close = open == NONE ? NONE : text.find(']', open);
        if (close == NONE) {
            reach = text.size();
            return false;
        }
        reach = std::max(reach, close);
        return true;
    }

    // The point list: the first point ends at a comma or a line feed, and whichever comes
    // first says how the later points end: at the next comma or "]", or at the next line
    // feed or "]". Each point begins at the first character that can begin a number. No
    // search goes past the "]": a point that would end beyond it is not read. A long list
    // is read in two parts at once, the second's points merged or appended after the first's.
    bool readPoints(std::size_t keyword)
    {
        std::size_t open = 0;
        std::size_t close = 0;
        if (!listAfter(keyword, open, close)) return true;
        const std::size_t stop = close + 1;
        const std::size_t begin = NUMBER_STARTS.find(text, open + 1, stop);
        const std::size_t end = FIRST_POINT_ENDS.find(text, begin, stop);
        if (end == stop) return true;
        const CharSet& ends = text[end] == ',' ? COMMA_POINT_ENDS : LINE_POINT_ENDS;
        const std::size_t cut = close - end < qv_splitLimits().textBytes ? NONE : pointCut(end, close, ends);
        std::size_t full = NONE;  // where the lists had no room left
        if (cut == NONE) {
            return readPointRun(begin, end, stop, NONE, ends, lists, pointNumbers, full) ||
                   failAt("more vertices than a mesh can hold", full);
        }
        const std::size_t laterBegin = NUMBER_STARTS.find(text, cut, stop);
        const std::size_t laterEnd = ends.find(text, laterBegin, stop);
        qv_MeshLists later(false);
        std::vector<std::int32_t> laterNumbers;
        qv_reserveLarge(later.positions, (close - cut) / 16);
        bool firstRead = false;
        bool laterRead = true;
        std::size_t laterFull = NONE;
        qv_runTwo([&] { firstRead = readPointRun(begin, end, stop, cut, ends, lists, pointNumbers, full); },
                  [&] {
                      if (laterEnd != stop)
                          laterRead = readPointRun(laterBegin, laterEnd, stop, NONE, ends, later, laterNumbers, laterFull);
                  });
        if (!firstRead) return failAt("more vertices than a mesh can hold", full);
        if (!laterRead) {
            // Too many points for the second part's own lists; merged, they may still fit.
            return readPointRun(laterBegin, laterEnd, stop, NONE, ends, lists, pointNumbers, full) ||
                   failAt("more vertices than a mesh can hold", full);
        }
        for (std::size_t i = 0; i < later.positions.size(); ++i) {
            const std::int32_t number = lists.add(later.positions[i]);
            if (number == 0) return failAt("more vertices than a mesh can hold", nthPointBegin(laterBegin, stop, ends, i));
            pointNumbers.push_back(number);
        }
        return true;
    }

    // Reads the points from the one at [begin, end) on, until a point would end at `stop` or
    // after the point that ends at `last`, into the lists and the point numbers; false at a
    // point the lists have no room for (where it begins in `full`).
    bool readPointRun(std::size_t begin, std::size_t end, std::size_t stop, std::size_t last, const CharSet& ends,
                      qv_MeshLists& into, std::vector<std::int32_t>& numbers, std::size_t& full) const
    {
        while (begin < end) {
            qv_Tokenizer tokens(text.substr(begin, end - begin));
            const double x = qv_lenientReal(tokens.next());
            const double y = qv_lenientReal(tokens.next());
            const double z = qv_lenientReal(tokens.next());
            const std::int32_t number = into.add(qv_Vector(x, y, z));
            if (number == 0) {
                full = begin;
                return false;
            }
            numbers.push_back(number);
            if (end == last) break;
            begin = NUMBER_STARTS.find(text, end, stop);
            end = ends.find(text, begin, stop);
            if (end == stop) break;
        }
        return true;
    }

    // Where a point list may be cut in two: a point's end near the middle of (first, close),
    // the end of the first point; NONE for none. The points are read end to end, each from
    // the first character after the one before's end that can begin a number to the next
    // end: an end with such a character between it and the end before is always a point's.
    std::size_t pointCut(std::size_t first, std::size_t close, const CharSet& ends) const
    {
        return separatorNearMiddle(first, close, ends, [this](std::size_t before, std::size_t at) {
            return NUMBER_STARTS.find(text, before + 1, at) < at;
        });
    }

    // The first separator after the middle of (from, close), looked for over at most a
    // mebibyte, that `accepts` given the separator before it (or `from`); NONE for none.
    template <typename Accepts>
    std::size_t separatorNearMiddle(std::size_t from, std::size_t close, const CharSet& separators,
                                    Accepts&& accepts) const
    {
        constexpr std::size_t SEARCHED = std::size_t(1) << 20;
        const std::size_t middle = from + (close - from) / 2;
        std::size_t before = middle;
        while (before > from && !separators(text[before])) --before;
        for (std::size_t at = separators.find(text, middle + 1, close); at < close && at - middle < SEARCHED;
             before = at, at = separators.find(text, at + 1, close)) {
            if (accepts(before, at)) return at;
        }
        return NONE;
    }

    // Where the point `n` (counted from 0) of a run that begins at `begin` begins.
    std::size_t nthPointBegin(std::size_t begin, std::size_t stop, const CharSet& ends, std::size_t n) const
    {
        for (; n > 0; --n) begin = NUMBER_STARTS.find(text, ends.find(text, begin, stop), stop);
        return begin;
    }

    // The index list: entries separated by commas, spaces and tabs; -1 ends a polygon, any
    // other value names a point of this Shape (one that names none fails the read). A long
    // list is read in two parts at once, cut after a -1.
    bool readIndices(std::size_t keyword)
    {
        std::size_t open = 0;
        std::size_t close = 0;
        if (!listAfter(keyword, open, close)) return true;
        const std::size_t cut = close - open < qv_splitLimits().textBytes ? NONE : indexCut(open, close);
        if (cut == NONE) return readIndexRun(open + 1, close, polygons, polygonPlaces, why, whyAt);
        qv_PolygonArray laterPolygons;
        std::vector<std::size_t> laterPlaces;
        std::string laterWhy;
        std::size_t laterWhyAt = NONE;
        laterPolygons.reserve((close - cut) / 8);
        bool firstRead = false;
        bool laterRead = false;
        qv_runTwo([&] { firstRead = readIndexRun(open + 1, cut, polygons, polygonPlaces, why, whyAt); },
                  [&] { laterRead = readIndexRun(cut, close, laterPolygons, laterPlaces, laterWhy, laterWhyAt); });
        if (!firstRead) return false;
        polygons.append(laterPolygons, laterPolygons.size());
        polygonPlaces.insert(polygonPlaces.end(), laterPlaces.begin(), laterPlaces.end());
        if (laterRead) return true;
        why = std::move(laterWhy);
        whyAt = laterWhyAt;
        return false;
    }

    // Reads the entries that begin in [from, to) (`from` begins one, and a polygon), into the
    // polygons with their places when kept; false at an entry that names no point, with why
    // and where when places are kept.
    bool readIndexRun(std::size_t from, std::size_t to, qv_PolygonArray& into, std::vector<std::size_t>& places,
                      std::string& whyNot, std::size_t& whereNot) const
    {
        std::size_t polygonPlace = from;
        for (std::size_t k = from; k < to;) {
            const std::size_t stop = ENTRY_ENDS.find(text, k, to);
            const std::string_view entry = text.substr(k, stop - k);
            const std::size_t place = k;
            k = stop + 1;
            if (NUMBER_STARTS.find(entry, 0, entry.size()) == entry.size()) continue;
            const std::int32_t value = qv_lenientInteger(qv_Tokenizer(entry).next());
            if (value == -1) {
                into.endPolygon();
                if (keepPlaces) places.push_back(polygonPlace);
                polygonPlace = k;
            } else if (value < 0 || static_cast<std::size_t>(value) >= pointNumbers.size()) {
                if (keepPlaces) {
                    whyNot = "a coordIndex entry names point " + std::to_string(value) + ", its Shape has " +
                             std::to_string(pointNumbers.size()) + " (counted from 0)";
                    whereNot = place;
                }
                into.dropOpenPolygon();
                return false;
            } else {
                if (into.numbers.size() == into.openStart()) polygonPlace = place;
                into.numbers.push_back(pointNumbers[static_cast<std::size_t>(value)]);
            }
        }
        into.dropOpenPolygon();  // a polygon without its -1 is dropped
        return true;
    }

    // Where an index list may be cut in two: the start of an entry near the middle of
    // (open, close) right after a -1 entry; NONE for none. Every character after a separator
    // begins an entry.
    std::size_t indexCut(std::size_t open, std::size_t close) const
    {
        const std::size_t after = separatorNearMiddle(open, close, ENTRY_ENDS, [this](std::size_t before, std::size_t at) {
            const std::string_view entry = text.substr(before + 1, at - before - 1);
            return NUMBER_STARTS.find(entry, 0, entry.size()) < entry.size() &&
                   qv_lenientInteger(qv_Tokenizer(entry).next()) == -1;
        });
        return after == NONE ? NONE : after + 1;
    }

    std::string_view text;
    std::vector<std::int32_t> pointNumbers;  // the Shape's points, as vertex numbers
    std::size_t reach = 0;                   // the farthest the current Shape's reading looked
    std::size_t nextBrace = NONE;
    bool braceSearched = false;
};

}  // namespace

bool qv_VRMLParser::read(const std::string& fileName, int materialFlag, int mergeFlag)
{
    const qv_ReadReport report(loadReport, FORMAT_NAME);
    return qv_readMeshFile(target, qv_BuildHook::BEFORE_BUILD, fileName, report,
                           [&](std::string_view text) { return parse(text, report, materialFlag, mergeFlag); });
}

bool qv_VRMLParser::readData(std::string_view bytes, int materialFlag, int mergeFlag)
{
    const qv_ReadReport report(loadReport, FORMAT_NAME);
    return qv_readMeshBytes(target, qv_BuildHook::BEFORE_BUILD, bytes, report,
                            [&](std::string_view text) { return parse(text, report, materialFlag, mergeFlag); });
}

bool qv_VRMLParser::parse(std::string_view text, const qv_ReadReport& report, int materialFlag, int mergeFlag)
{
    qv_TextLines header = qv_TextLines::fileLinesToEnd(text, LINE_LIMIT);
    std::string_view first;
    if (!header.next(first) || first.substr(0, HEADER.size()) != HEADER)
        return report.fail("the first line does not begin with \"" + std::string(HEADER) + "\"", 1);
    std::vector<std::string> notes;
    if (qv_vrmlUsesScene(text)) {
        qv_VrmlScene scene;
        if (scene.parse(text)) {
            qv_VrmlSceneReader reader(text, mergeFlag != 0, report.active());
            if (!reader.read(scene)) return report.fail(reader.why, reader.whyLine);
            return build(reader.lists.positions, reader.polygons, reader.materialIds, reader.materials,
                         reader.polygonLines, reader.notes(), report, materialFlag, mergeFlag);
        }
        // A scene that does not parse is read as before: its Shapes as written.
        notes.push_back("the scene's nodes could not be read (" + scene.why() + " at line " +
                        std::to_string(scene.whyLine()) +
                        "): its Shapes were read as written, without Transform, DEF / USE or primitives");
    }
    const ShapeText shapes(text, report.active());
    ShapeReader reader(shapes.text(), mergeFlag != 0, report.active());
    if (!reader.readAll()) return report.fail(reader.why, shapes.lineAt(reader.whyAt));
    std::vector<std::size_t> polygonLines;
    for (std::size_t place : reader.polygonPlaces) polygonLines.push_back(shapes.lineAt(place));
    return build(reader.lists.positions, reader.polygons, reader.materialIds, reader.materials, polygonLines, notes,
                 report, materialFlag, mergeFlag);
}

bool qv_VRMLParser::build(const std::vector<qv_Vector>& positions, const qv_PolygonArray& polygons,
                          const std::vector<std::int32_t>& materialIds, const std::vector<qv_Material>& materials,
                          const std::vector<std::size_t>& polygonLines, const std::vector<std::string>& notes,
                          const qv_ReadReport& report, int materialFlag, int mergeFlag)
{
    target->clearMaterials();
    for (const qv_Material& material : materials) target->appendMaterial(material);
    target->prepareBuild();
    if (!qv_buildFromPolygons(target, positions, polygons, &materialIds, mergeFlag, report, polygonLines))
        return false;
    target->setMaterialMode(materialFlag != 0 && target->getMaterialCount() > 0 ? 2 : 1);
    if (loadReport != nullptr) {
        for (const std::string& note : notes) loadReport->note(note);
    }
    return true;
}
