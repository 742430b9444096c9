#include "qvtoolkit/formats/vrml/vrml_parser.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "qvtoolkit/formats/text/detail/mesh_reading.h"
#include "qvtoolkit/formats/text/detail/numbers.h"
#include "qvtoolkit/formats/text/detail/text_lines.h"
#include "qvtoolkit/formats/text/detail/text_search.h"
#include "qvtoolkit/formats/text/detail/tokenizer.h"
#include "qvtoolkit/shape/material.h"
#include "qvtoolkit/shape/parser_data.h"

namespace {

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
// braces have opened and closed again. While those lines follow one another in the file
// untouched, the text is a view of the file; a copy is made only once they do not.
class ShapeText {
public:
    explicit ShapeText(std::string_view file)
    {
        qv_TextLines lines = qv_TextLines::fileLines(file, LINE_LIMIT);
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

private:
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
};

// Reads every Shape of the collected text into the lists.
class ShapeReader {
public:
    ShapeReader(std::string_view text, bool merge) : lists(merge), text(text) {}

    bool readAll()
    {
        lists.reserveFor(text.size(), POLYGON_BYTES, POINT_BYTES);
        const std::size_t budget = qv_VRMLParser::MAX_SHAPE_TEXT_FACTOR * text.size();
        std::size_t spent = 0;
        for (std::size_t s = qv_findWord(text, "Shape"); s != NONE; s = qv_findWord(text, "Shape", s + 1)) {
            reach = s;
            if (!readShape(s)) return false;
            spent += reach - s;
            if (spent > budget) return false;
        }
        return true;
    }

    qv_MeshLists lists;
    std::vector<std::int32_t> materialIds;
    std::vector<qv_Material> materials;

private:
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
        const std::size_t before = lists.polygons.size();
        if (!readIndices(i)) return false;
        materialIds.insert(materialIds.end(), lists.polygons.size() - before, material);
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
        double ambient = 0.2;
        double diffuse[3] = {0.2, 0.2, 0.2};
        double specular[3] = {0.2, 0.2, 0.2};
        double emissive[3] = {0.0, 0.0, 0.0};
        double shininess = 0.1;
        readField(m, e, "ambientIntensity", &ambient, 1);
        readField(m, e, "diffuseColor", diffuse, 3);
        readField(m, e, "specularColor", specular, 3);
        readField(m, e, "emissiveColor", emissive, 3);
        readField(m, e, "shininess", &shininess, 1);
        qv_Material material;
        material.init();
        material.setAmbient(ambient, ambient, ambient);
        material.setDiffuse(diffuse[0], diffuse[1], diffuse[2]);
        material.setSpecular(specular[0], specular[1], specular[2]);
        material.setEmission(emissive[0], emissive[1], emissive[2]);
        material.setShininess(shininess);
        return material;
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
    // search goes past the "]": a point that would end beyond it is not read.
    bool readPoints(std::size_t keyword)
    {
        std::size_t open = 0;
        std::size_t close = 0;
        if (!listAfter(keyword, open, close)) return true;
        const std::size_t stop = close + 1;
        std::size_t begin = NUMBER_STARTS.find(text, open + 1, stop);
        std::size_t end = FIRST_POINT_ENDS.find(text, begin, stop);
        if (end == stop) return true;
        const CharSet& ends = text[end] == ',' ? COMMA_POINT_ENDS : LINE_POINT_ENDS;
        while (begin < end) {
            qv_Tokenizer tokens(text.substr(begin, end - begin));
            const double x = qv_lenientReal(tokens.next());
            const double y = qv_lenientReal(tokens.next());
            const double z = qv_lenientReal(tokens.next());
            const std::int32_t number = lists.add(qv_Vector(x, y, z));
            if (number == 0) return false;
            pointNumbers.push_back(number);
            begin = NUMBER_STARTS.find(text, end, stop);
            end = ends.find(text, begin, stop);
            if (end == stop) break;
        }
        return true;
    }

    // The index list: entries separated by commas, spaces and tabs; -1 ends a polygon, any
    // other value names a point of this Shape (one that names none fails the read).
    bool readIndices(std::size_t keyword)
    {
        std::size_t open = 0;
        std::size_t close = 0;
        if (!listAfter(keyword, open, close)) return true;
        std::vector<std::int32_t> polygon;
        for (std::size_t k = open + 1; k < close;) {
            const std::size_t stop = ENTRY_ENDS.find(text, k, close);
            const std::string_view entry = text.substr(k, stop - k);
            k = stop + 1;
            if (NUMBER_STARTS.find(entry, 0, entry.size()) == entry.size()) continue;
            const std::int32_t value = qv_lenientInteger(qv_Tokenizer(entry).next());
            if (value == -1) {
                lists.polygons.push_back(polygon);
                polygon.clear();
            } else if (value < 0 || static_cast<std::size_t>(value) >= pointNumbers.size()) {
                return false;
            } else {
                polygon.push_back(pointNumbers[static_cast<std::size_t>(value)]);
            }
        }
        return true;  // a polygon without its -1 is dropped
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
    return qv_readMeshFile(target, qv_BuildHook::BEFORE_BUILD, fileName,
                           [&](std::string_view text) { return parse(text, materialFlag, mergeFlag); });
}

bool qv_VRMLParser::readData(std::string_view bytes, int materialFlag, int mergeFlag)
{
    return qv_readMeshBytes(target, qv_BuildHook::BEFORE_BUILD, bytes,
                            [&](std::string_view text) { return parse(text, materialFlag, mergeFlag); });
}

bool qv_VRMLParser::parse(std::string_view text, int materialFlag, int mergeFlag)
{
    qv_TextLines header = qv_TextLines::fileLinesToEnd(text, LINE_LIMIT);
    std::string_view first;
    if (!header.next(first) || first.substr(0, HEADER.size()) != HEADER) return false;
    const ShapeText shapes(text);
    ShapeReader reader(shapes.text(), mergeFlag != 0);
    if (!reader.readAll()) return false;
    target->clearMaterials();
    for (const qv_Material& material : reader.materials) target->appendMaterial(material);
    target->prepareBuild();
    if (!target->buildMesh(reader.lists.positions, reader.lists.polygons, &reader.materialIds, mergeFlag)) {
        return false;
    }
    target->setMaterialMode(materialFlag != 0 && target->getMaterialCount() > 0 ? 2 : 1);
    return true;
}
