#include "qvtoolkit/formats/obj/obj_parser.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "qvtoolkit/formats/load_report.h"
#include "qvtoolkit/formats/obj/detail/mtl_reader.h"
#include "qvtoolkit/formats/obj/detail/obj_number.h"
#include "qvtoolkit/formats/obj/detail/side_file.h"
#include "qvtoolkit/formats/text/detail/file_bytes.h"
#include "qvtoolkit/formats/text/detail/mesh_reading.h"
#include "qvtoolkit/formats/text/detail/polygon_array.h"
#include "qvtoolkit/formats/text/detail/split_lines.h"
#include "qvtoolkit/formats/text/detail/text_lines.h"
#include "qvtoolkit/formats/text/detail/tokenizer.h"
#include "qvtoolkit/shape/parser_data.h"

namespace {

constexpr const char* FORMAT_NAME = "OBJ";
// The most elements of one kind a mesh numbers with its 32-bit vertex numbers.
constexpr std::size_t MOST_ELEMENTS = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
// The shortest useful line, "v 0 0 0" or "f 1 2 3" and its line break: room taken from the
// text's size, never from anything the text declares.
constexpr std::size_t MIN_LINE = 8;

// How often the read met what the mesh does not keep, for the notes of a successful read.
struct Skipped {
    std::size_t lines = 0;       // "l"
    std::size_t points = 0;      // "p"
    std::size_t colours = 0;     // "v" lines with a colour
    std::size_t smoothing = 0;   // "s" lines
    std::size_t unknown = 0;     // statements of other kinds
    std::size_t groups = 0;      // "o" and "g" lines
    std::size_t cornersWithTexture = 0;
    std::size_t cornersWithNormal = 0;

    void add(const Skipped& later)
    {
        lines += later.lines;
        points += later.points;
        colours += later.colours;
        smoothing += later.smoothing;
        unknown += later.unknown;
        groups += later.groups;
        cornersWithTexture += later.cornersWithTexture;
        cornersWithNormal += later.cornersWithNormal;
    }
};

// An element a face corner names: its kind's name for a reason, how many were read so far,
// and the largest number named (checked once the whole file is read, as a face may name an
// element listed after it) with its line.
struct ElementRefs {
    const char* kind;
    std::size_t count = 0;
    std::int64_t largest = 0;
    std::size_t largestLine = 0;
};

// The faces before a later part's first "usemtl" have the material the part before it ends with.
constexpr std::int32_t MATERIAL_BEFORE = -2;

// Reads lines of the text: all of them, or a part on its own (see appendLater). A failure is
// kept here (the first), for the caller to report once it knows which read's failure counts.
class Reader {
public:
    // A later part starts without knowing the elements and material before it.
    Reader(const qv_ReadReport& report, bool laterPart) : report(report), laterPart(laterPart)
    {
        if (laterPart) currentMaterial = MATERIAL_BEFORE;
    }

    // Room for what a text of this size may hold.
    void reserveFor(std::size_t textBytes);
    // Reads the lines; false on the first failure.
    bool readLines(qv_TextLines& lines);
    // After the last line: the numbers named beyond the elements, and a file without faces.
    bool finish();
    // Goes on as if these lines had read the part `later` read on its own; false, with these
    // lists spoilt, when that part met what only the lines before it tell (a negative number
    // reaching before the part, more elements than a mesh numbers).
    bool appendLater(Reader& later);

    std::string failure;
    std::size_t failureLine = 0;
    bool readsBefore = false;  // a later part: a number counted back before the part

    std::vector<qv_Vector> positions;
    qv_PolygonArray polygons;
    std::vector<std::int32_t> materialIds;   // per polygon: index in usedMaterials, -1 for none
    std::vector<std::size_t> polygonLines;   // with a report
    std::vector<std::string> usedMaterials;  // the "usemtl" names in order of first use
    std::vector<std::string> libraries;      // the "mtllib" names in order
    Skipped skipped;
    ElementRefs vertices{"vertex"};
    ElementRefs texCoords{"texture coordinate"};
    ElementRefs normals{"normal"};

private:
    bool statement(std::string_view line, const qv_TextLines& lines);
    bool vertex(qv_Tokenizer& tokens, const qv_TextLines& lines);
    bool face(qv_Tokenizer& tokens, const qv_TextLines& lines);
    bool corner(std::string_view token, const qv_TextLines& lines);
    bool resolve(std::string_view number, ElementRefs& refs, std::int32_t& resolved, const qv_TextLines& lines);
    void useMaterial(std::string_view name);

    bool fail(std::string why, std::size_t line)
    {
        failure = std::move(why);
        failureLine = line;
        return false;
    }
    bool fail(std::string why, const qv_TextLines& lines) { return fail(std::move(why), report.lineOf(lines)); }

    const qv_ReadReport& report;
    bool laterPart;
    std::int32_t currentMaterial = -1;
    std::unordered_map<std::string, std::int32_t> materialNumbers;
    // A later part: where its polygons hold vertex numbers counted back (to be moved by the
    // vertices before the part).
    std::vector<std::size_t> countedBack;
};

// A line whose last character other than a blank is "\" goes on in the next line.
bool continues(std::string_view line)
{
    const std::size_t last = line.find_last_not_of(" \t\r");
    return last != std::string_view::npos && line[last] == '\\';
}

void Reader::reserveFor(std::size_t textBytes)
{
    qv_reserveLarge(positions, textBytes / (4 * MIN_LINE));
    polygons.reserve(textBytes / (2 * MIN_LINE));
    qv_reserveLarge(materialIds, textBytes / (2 * MIN_LINE));
}

bool Reader::readLines(qv_TextLines& lines)
{
    std::string joined;  // a line continued over several
    for (std::string_view line; lines.next(line);) {
        if (continues(line)) {
            joined.clear();
            for (std::string_view part = line;;) {
                if (!continues(part)) {
                    joined.append(part);
                    break;
                }
                joined.append(part.substr(0, part.find_last_not_of(" \t\r")));  // without the "\"
                joined.push_back(' ');
                if (!lines.next(part)) break;
            }
            line = joined;
        }
        if (!statement(line, lines)) return false;
    }
    return true;
}

bool Reader::finish()
{
    for (const ElementRefs* refs : {&vertices, &texCoords, &normals}) {
        if (refs->largest > static_cast<std::int64_t>(refs->count)) {
            return fail("a face names " + std::string(refs->kind) + " " + std::to_string(refs->largest) +
                                   ", the file has " + std::to_string(refs->count),
                               refs->largestLine);
        }
    }
    if (polygons.size() == 0) return fail("no faces (\"f\" lines)", 0);
    return true;
}

bool Reader::statement(std::string_view line, const qv_TextLines& lines)
{
    line = line.substr(0, line.find('#'));
    qv_Tokenizer tokens(line);
    const std::string_view keyword = tokens.next();
    if (keyword.empty()) return true;
    if (keyword == "v") return vertex(tokens, lines);
    if (keyword == "f") return face(tokens, lines);
    if (keyword == "vt") {
        ++texCoords.count;
    } else if (keyword == "vn") {
        ++normals.count;
    } else if (keyword == "usemtl") {
        useMaterial(qv_trim(tokens.remaining()));
    } else if (keyword == "mtllib") {
        libraries.emplace_back(qv_trim(tokens.remaining()));
    } else if (keyword == "o" || keyword == "g") {
        ++skipped.groups;
    } else if (keyword == "s") {
        ++skipped.smoothing;
    } else if (keyword == "l") {
        ++skipped.lines;
    } else if (keyword == "p") {
        ++skipped.points;
    } else {
        ++skipped.unknown;
    }
    return true;
}

bool Reader::vertex(qv_Tokenizer& tokens, const qv_TextLines& lines)
{
    double xyz[3];
    for (double& value : xyz) {
        if (!qv_readObjReal(tokens.next(), value))
            return fail("a \"v\" line needs three numbers x y z", lines);
    }
    if (positions.size() == MOST_ELEMENTS) return fail("more vertices than a mesh can number", lines);
    positions.emplace_back(xyz[0], xyz[1], xyz[2]);
    vertices.count = positions.size();
    // "x y z w" or "x y z r g b": only the colour is worth a note.
    tokens.next();
    if (!tokens.next().empty()) ++skipped.colours;
    return true;
}

bool Reader::face(qv_Tokenizer& tokens, const qv_TextLines& lines)
{
    for (std::string_view token = tokens.next(); !token.empty(); token = tokens.next()) {
        if (!corner(token, lines)) {
            polygons.dropOpenPolygon();
            return false;
        }
    }
    polygons.endPolygon();
    materialIds.push_back(currentMaterial);
    if (report.active()) polygonLines.push_back(report.lineOf(lines));
    return true;
}

// "v", "v/vt", "v//vn" or "v/vt/vn".
bool Reader::corner(std::string_view token, const qv_TextLines& lines)
{
    const std::size_t first = token.find('/');
    const std::string_view position = token.substr(0, first);
    std::int32_t number = 0;
    if (!resolve(position, vertices, number, lines)) return false;
    polygons.numbers.push_back(number);
    if (first == std::string_view::npos) return true;
    const std::string_view rest = token.substr(first + 1);
    const std::size_t second = rest.find('/');
    const std::string_view texture = rest.substr(0, second);
    const std::string_view normal = second == std::string_view::npos ? std::string_view() : rest.substr(second + 1);
    if (!texture.empty()) {
        if (!resolve(texture, texCoords, number, lines)) return false;
        ++skipped.cornersWithTexture;
    }
    if (second != std::string_view::npos) {
        if (!resolve(normal, normals, number, lines)) return false;
        ++skipped.cornersWithNormal;
    }
    return true;
}

// A 1-based element number, a negative one counting back from the last element read; 0, a
// text that is no whole number, and a number before the first element are refused.
bool Reader::resolve(std::string_view number, ElementRefs& refs, std::int32_t& resolved, const qv_TextLines& lines)
{
    int value = 0;
    if (number.empty() || !qv_readInteger(number, value) || value == 0) {
        return fail("a face corner \"" + std::string(number) + "\" is not a " + refs.kind + " number", lines);
    }
    std::int64_t absolute = value;
    if (value < 0) {
        absolute = static_cast<std::int64_t>(refs.count) + 1 + value;
        if (laterPart && &refs == &vertices) countedBack.push_back(polygons.numbers.size());
        if (absolute < 1 && laterPart) {
            readsBefore = true;
            return fail("", 0);
        }
        if (absolute < 1) {
            return fail("a face corner " + std::to_string(value) + " counts back past the first " + refs.kind,
                               lines);
        }
    } else if (absolute > refs.largest) {
        refs.largest = absolute;
        refs.largestLine = report.lineOf(lines);
    }
    resolved = static_cast<std::int32_t>(absolute);
    return true;
}

void Reader::useMaterial(std::string_view name)
{
    const auto found = materialNumbers.emplace(std::string(name), static_cast<std::int32_t>(usedMaterials.size()));
    if (found.second) usedMaterials.emplace_back(name);
    currentMaterial = found.first->second;
}

bool Reader::appendLater(Reader& later)
{
    if (later.readsBefore || positions.size() + later.positions.size() > MOST_ELEMENTS) return false;
    // Numbers counted back were counted from the part's first vertex.
    const auto before = static_cast<std::int32_t>(positions.size());
    for (std::size_t at : later.countedBack) later.polygons.numbers[at] += before;
    positions.insert(positions.end(), later.positions.begin(), later.positions.end());
    polygons.append(later.polygons, later.polygons.size());
    // The material the first part ends with, and the part's materials numbered as the
    // names are met here, in the same order.
    const std::int32_t endsWith = currentMaterial;
    std::vector<std::int32_t> numbers;
    for (const std::string& name : later.usedMaterials) {
        useMaterial(name);
        numbers.push_back(currentMaterial);
    }
    for (std::int32_t id : later.materialIds) {
        materialIds.push_back(id == MATERIAL_BEFORE ? endsWith : id < 0 ? id : numbers[static_cast<std::size_t>(id)]);
    }
    currentMaterial = later.currentMaterial == MATERIAL_BEFORE ? endsWith : numbers[static_cast<std::size_t>(later.currentMaterial)];
    polygonLines.insert(polygonLines.end(), later.polygonLines.begin(), later.polygonLines.end());
    libraries.insert(libraries.end(), later.libraries.begin(), later.libraries.end());
    skipped.add(later.skipped);
    vertices.count = positions.size();
    texCoords.count += later.texCoords.count;
    normals.count += later.normals.count;
    for (auto refs : {std::make_pair(&vertices, &later.vertices), std::make_pair(&texCoords, &later.texCoords),
                      std::make_pair(&normals, &later.normals)}) {
        if (refs.second->largest > refs.first->largest) {
            refs.first->largest = refs.second->largest;
            refs.first->largestLine = refs.second->largestLine;
        }
    }
    return true;
}

// Whether the line before this one goes on in it (this is no line of its own).
bool continuedFromBefore(std::string_view text, std::string_view line)
{
    const char* at = line.data();
    if (at == text.data()) return false;
    --at;  // the line feed
    while (at > text.data() && (at[-1] == ' ' || at[-1] == '\t' || at[-1] == '\r')) --at;
    return at > text.data() && at[-1] == '\\';
}

// Reads the whole text, a large one in two parts on two threads: the part after the cut
// (a line of its own) is read on its own and joined to the first. When the first part
// fails, that is the read's failure; when the later part fails or needs what lies before
// it, the text is read again on one thread, to fail where that read fails.
bool readText(std::string_view text, const qv_ReadReport& report, std::optional<Reader>& reader)
{
    reader.emplace(report, false);
    qv_TextLines lines = qv_TextLines::plainLines(text);
    const std::size_t cut =
        qv_splitPoint(lines, [&](std::string_view line) { return !continuedFromBefore(text, line); });
    if (cut > 0) {
        qv_TextLines first = lines.takeLines(cut);
        Reader later(report, true);
        reader->reserveFor(cut);
        later.reserveFor(lines.remaining());
        bool firstRead = false;
        bool laterRead = false;
        qv_runTwo([&] { firstRead = reader->readLines(first); }, [&] { laterRead = later.readLines(lines); });
        if (!firstRead) return false;
        if (laterRead && reader->appendLater(later)) return reader->finish();
        reader.emplace(report, false);
        lines = qv_TextLines::plainLines(text);
    }
    reader->reserveFor(text.size());
    return reader->readLines(lines) && reader->finish();
}

// The libraries' materials, each library looked for beside the OBJ file; the names refused
// or not found, for the notes.
std::vector<qv_ObjMaterial> readLibraries(const std::vector<std::string>& names, const std::string& folder,
                                          std::vector<std::string>& unread)
{
    std::vector<qv_ObjMaterial> materials;
    for (const std::string& name : names) {
        std::string path;
        qv_FileBytes bytes;
        // A name with blanks is one file name when such a file exists, else a list of names.
        if (qv_sideFilePath(folder, name, path) && bytes.load(path)) {
            qv_readMaterialLibrary(bytes.view(), materials);
            continue;
        }
        qv_Tokenizer words(name);
        bool any = false;
        for (std::string_view word = words.next(); !word.empty() && word != name; word = words.next()) {
            any = true;
            if (qv_sideFilePath(folder, word, path) && bytes.load(path)) {
                qv_readMaterialLibrary(bytes.view(), materials);
            } else {
                unread.emplace_back(word);
            }
        }
        if (!any) unread.push_back(name);
    }
    return materials;
}

std::string counted(std::size_t count, const char* what) { return std::to_string(count) + " " + what; }

}  // namespace

bool qv_OBJParser::read(const std::string& fileName)
{
    const qv_ReadReport report(loadReport, FORMAT_NAME);
    const std::string folder = qv_folderOf(fileName);
    return qv_readMeshFile(target, qv_BuildHook::BEFORE_BUILD, fileName, report,
                           [&](std::string_view text) { return parse(text, &folder, report); });
}

bool qv_OBJParser::readData(std::string_view bytes)
{
    const qv_ReadReport report(loadReport, FORMAT_NAME);
    return qv_readMeshBytes(target, qv_BuildHook::BEFORE_BUILD, bytes, report,
                            [&](std::string_view text) { return parse(text, nullptr, report); });
}

bool qv_OBJParser::parse(std::string_view text, const std::string* folder, const qv_ReadReport& report)
{
    std::optional<Reader> read;
    if (!readText(text, report, read)) return report.fail(read->failure, read->failureLine);
    Reader& reader = *read;
    std::vector<std::string> unread;
    std::vector<qv_ObjMaterial> library;
    if (folder != nullptr) {
        library = readLibraries(reader.libraries, *folder, unread);
    } else {
        unread = reader.libraries;
    }
    // The palette holds the materials the faces use, in the order of first use; a name no
    // library defines gets the default material.
    std::vector<qv_Material> palette;
    std::size_t undefined = 0;
    std::size_t maps = 0;
    for (const std::string& name : reader.usedMaterials) {
        const qv_ObjMaterial* defined = nullptr;
        for (const qv_ObjMaterial& m : library) {
            if (m.name == name) {
                defined = &m;
                break;
            }
        }
        palette.push_back(defined != nullptr ? defined->material : qv_Material());
        if (defined == nullptr) ++undefined;
        if (defined != nullptr && !defined->diffuseMap.empty()) ++maps;
    }
    target->clearMaterials();
    for (const qv_Material& material : palette) target->appendMaterial(material);
    target->prepareBuild();
    if (!qv_buildFromPolygons(target, reader.positions, reader.polygons, &reader.materialIds, 1, report,
                              reader.polygonLines))
        return false;
    target->setMaterialMode(target->getMaterialCount() > 0 ? 2 : 1);
    if (loadReport == nullptr) return true;
    const Skipped& s = reader.skipped;
    const auto note = [&](std::size_t count, const std::string& what) {
        if (count > 0) loadReport->note(what);
    };
    note(unread.size(), counted(unread.size(), folder != nullptr
                                                   ? "material libraries not found or outside the file's folder"
                                                   : "material libraries not read (reading from memory)"));
    note(undefined, counted(undefined, "materials not defined, given the default material"));
    note(maps, counted(maps, "texture maps not loaded"));
    note(s.cornersWithTexture, "texture coordinates not kept");
    note(s.cornersWithNormal, "normals not kept (the mesh computes its own)");
    note(s.colours, counted(s.colours, "vertex colours not kept"));
    note(s.smoothing, counted(s.smoothing, "smoothing group lines not kept"));
    note(s.groups > 1 ? s.groups : 0, counted(s.groups, "objects and groups joined into one mesh"));
    note(s.lines, counted(s.lines, "line elements (\"l\") skipped"));
    note(s.points, counted(s.points, "point elements (\"p\") skipped"));
    note(s.unknown, counted(s.unknown, "statements of other kinds skipped"));
    return true;
}
