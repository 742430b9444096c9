#include "qvtoolkit/formats/x/directx_parser.h"

// Sections: entry points and header; values; the body (blocks, mesh, texture coordinates,
// material list, skin weights, animation keys); after the body (bones, build).

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>

#include "qvtoolkit/formats/load_report.h"
#include "qvtoolkit/formats/text/detail/file_bytes.h"
#include "qvtoolkit/formats/text/detail/read_report.h"
#include "qvtoolkit/formats/text/detail/text_lines.h"
#include "qvtoolkit/formats/text/detail/tokenizer.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "qvtoolkit/shape/detail/polygon_triangulation.h"
#include "qvtoolkit/shape/parser_data.h"
#include "qvtoolkit/shape/texture.h"

namespace {

constexpr std::size_t HEADER_LIMIT = 511;
const char* const ROOT_NAME = "_D3DXParser_root";
const char* const FORMAT = "DirectX";

// Template names compare without regard to case.
bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::string withoutChars(std::string_view text, std::string_view drop)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (drop.find(c) == std::string_view::npos) out.push_back(c);
    }
    return out;
}

bool startsWithVersionDigits(std::string_view token)
{
    if (token.size() < 4) return false;
    for (std::size_t i = 0; i < 4; ++i) {
        if (token[i] < '0' || token[i] > '9') return false;
    }
    return true;
}

// A version token: four digits followed by the form ("txt" for text).
bool isVersion(std::string_view token) { return token.size() == 7 && startsWithVersionDigits(token); }

// The compressed forms run their four letters into the float size ("0303bzip0032").
bool isCompressedVersion(std::string_view token)
{
    return token.size() >= 8 && startsWithVersionDigits(token) &&
           (token.substr(4, 4) == "bzip" || token.substr(4, 4) == "tzip");
}

// Why the first line is no header of a text file; empty when it is one.
std::string headerFault(std::string_view fileBytes)
{
    qv_TextLines lines = qv_TextLines::fileLinesToEnd(fileBytes, HEADER_LIMIT);
    std::string_view line;
    if (!lines.next(line)) return "the file is empty";
    qv_Tokenizer tokens(line);
    if (tokens.next() != "xof") return "the first line does not start with \"xof\" (not a DirectX file)";
    const std::string_view version = tokens.next();
    if (isCompressedVersion(version))
        return "compressed .x is not read (the form \"" + std::string(version.substr(4, 4)) + "\"); only text files (\"txt\") are read";
    if (!isVersion(version)) return "the first line has no version such as \"0303txt\" after \"xof\"";
    if (version.substr(4) != "txt") {
        return "a file in the form \"" + std::string(version.substr(4)) +
               "\": only text files (\"txt\") are read";
    }
    int floatSize = 0;
    const std::string_view size = tokens.next();
    if (size.empty() || !qv_readInteger(size, floatSize) || (floatSize != 32 && floatSize != 64)) {
        return "the first line does not end in the float size 32 or 64";
    }
    return std::string();
}

// Whether the text holds a character that can begin a comment. Most files hold none; their
// lines then need no search for one.
bool mayHoldComments(std::string_view text)
{
    return text.find('#') != std::string_view::npos || text.find('/') != std::string_view::npos;
}

// The line without its comment: from "//" or "#" outside a quoted string on.
std::string_view codeOf(std::string_view line)
{
    if (line.find('#') == std::string_view::npos && line.find('/') == std::string_view::npos) return line;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c == '#' || (c == '/' && i + 1 < line.size() && line[i + 1] == '/'))) {
            return line.substr(0, i);
        }
    }
    return line;
}

// A line that can name a block whose "{" follows on a line of its own: it starts with a
// letter or an underscore, as template names do (data lines start with a number or a quote).
bool namesABlock(std::string_view trimmed)
{
    if (trimmed.empty()) return false;
    const char c = trimmed[0];
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// A rotation matrix (column vectors) as a unit quaternion (s, x, y, z).
qv_Quaternion quaternionOf(const double r[3][3])
{
    const double trace = r[0][0] + r[1][1] + r[2][2];
    if (trace > 0.0) {
        const double k = 2.0 * std::sqrt(trace + 1.0);
        return qv_Quaternion(0.25 * k, (r[2][1] - r[1][2]) / k, (r[0][2] - r[2][0]) / k, (r[1][0] - r[0][1]) / k);
    }
    if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
        const double k = 2.0 * std::sqrt(1.0 + r[0][0] - r[1][1] - r[2][2]);
        return qv_Quaternion((r[2][1] - r[1][2]) / k, 0.25 * k, (r[0][1] + r[1][0]) / k, (r[0][2] + r[2][0]) / k);
    }
    if (r[1][1] > r[2][2]) {
        const double k = 2.0 * std::sqrt(1.0 + r[1][1] - r[0][0] - r[2][2]);
        return qv_Quaternion((r[0][2] - r[2][0]) / k, (r[0][1] + r[1][0]) / k, 0.25 * k, (r[1][2] + r[2][1]) / k);
    }
    const double k = 2.0 * std::sqrt(1.0 + r[2][2] - r[0][0] - r[1][1]);
    return qv_Quaternion((r[1][0] - r[0][1]) / k, (r[0][2] + r[2][0]) / k, (r[1][2] + r[2][1]) / k, 0.25 * k);
}

// A matrix key (column vectors) as translation, rotation and scale, so that T x R x S gives
// it back (a matrix with shear gets the nearest such pose). A mirroring matrix keeps its
// mirror in the scale of x; a column without length leaves the rotation unturned.
void decompose(const qv_Matrix& m, qv_Vector& position, qv_Quaternion& rotation, qv_Vector& scale)
{
    position = qv_Vector(m.m[0][3], m.m[1][3], m.m[2][3]);
    double s[3];
    for (int c = 0; c < 3; ++c) s[c] = std::sqrt(m.m[0][c] * m.m[0][c] + m.m[1][c] * m.m[1][c] + m.m[2][c] * m.m[2][c]);
    const double det = m.m[0][0] * (m.m[1][1] * m.m[2][2] - m.m[1][2] * m.m[2][1]) -
                       m.m[0][1] * (m.m[1][0] * m.m[2][2] - m.m[1][2] * m.m[2][0]) +
                       m.m[0][2] * (m.m[1][0] * m.m[2][1] - m.m[1][1] * m.m[2][0]);
    if (det < 0.0) s[0] = -s[0];
    scale = qv_Vector(s[0], s[1], s[2]);
    if (std::fabs(s[0]) < 1e-12 || std::fabs(s[1]) < 1e-12 || std::fabs(s[2]) < 1e-12) {
        rotation = qv_Quaternion(1.0, 0.0, 0.0, 0.0);
        return;
    }
    double r[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int c = 0; c < 3; ++c) r[i][c] = m.m[i][c] / s[c];
    }
    rotation = quaternionOf(r);
}

// How many of `count` items the rest of the input can hold, each taking at least
// `minimumBytes`: a reservation never trusts a declared count beyond that.
std::size_t holdable(int count, std::size_t remaining, std::size_t minimumBytes)
{
    return std::min(static_cast<std::size_t>(count), remaining / minimumBytes);
}

}  // namespace

// ---- values ----

// The data inside blocks: every ';' and ',' separates like a space, values run on over
// line ends, and comments are skipped.
class qv_DirectXParser::Values {
public:
    Values(qv_TextLines& source, bool comments) : lines(source), comments(comments) {}

    // The line without its comment (the line itself in a text without comment characters).
    std::string_view code(std::string_view line) const { return comments ? codeOf(line) : line; }

    // Whether a value was missing because the file ended.
    bool ended() const { return atEnd; }

    // Data of a new block begins on the line after the block's opening line.
    void startBlock() { tokens = qv_Tokenizer(std::string_view(), qv_TokenSet::semicolons()); }

    bool token(std::string_view& out)
    {
        for (;;) {
            out = tokens.next();
            if (!out.empty()) return true;
            std::string_view line;
            if (!lines.next(line)) {  // the file ends inside a value
                atEnd = true;
                return false;
            }
            tokens = qv_Tokenizer(code(line), qv_TokenSet::semicolons());
        }
    }

    bool real(double& value)
    {
        std::string_view t;
        return token(t) && qv_readReal(t, value);
    }

    bool integer(int& value)
    {
        std::string_view t;
        return token(t) && qv_readInteger(t, value);
    }

    // A count is never negative. It may share its line with the values or the count after
    // it ("0;1;").
    bool count(int& value) { return integer(value) && value >= 0; }

    // Sixteen reals of a row-major matrix, stored transposed so that it transforms column
    // vectors: the k-th value goes to row k mod 4, column k div 4.
    bool matrix(qv_Matrix& m)
    {
        for (int k = 0; k < 16; ++k) {
            if (!real(m.m[k % 4][k / 4])) return false;
        }
        return true;
    }

    std::size_t remaining() const { return lines.remaining(); }

private:
    qv_TextLines& lines;
    bool comments;  // the text holds a character that can begin a comment
    qv_Tokenizer tokens{std::string_view(), qv_TokenSet::semicolons()};
    bool atEnd = false;
};

// ---- entry points and header ----

qv_DirectXParser::qv_DirectXParser(qv_ParserData* mesh, qv_SkinAnimation* animation,
                                   qv_IFSTexture* coordinates)
    : meshTarget(mesh), animationTarget(animation), coordinateTarget(coordinates)
{
}

bool qv_DirectXParser::checkHeader(std::string_view fileBytes) { return headerFault(fileBytes).empty(); }

bool qv_DirectXParser::readFile(const std::string& fileName, const std::string& objectName,
                                int materialId, int buildArgument)
{
    const qv_ReadReport reporting(loadReport, FORMAT);
    if (!meshTarget) return reporting.fail("there is no mesh to read into");
    qv_FileBytes bytes;
    if (!bytes.load(fileName)) return reporting.fail("cannot open the file");
    return readFileData(bytes.view(), objectName, materialId, buildArgument);
}

bool qv_DirectXParser::readFileData(std::string_view fileBytes, const std::string& objectName,
                                    int materialId, int buildArgument)
{
    const qv_ReadReport reporting(loadReport, FORMAT);
    if (!meshTarget) return reporting.fail("there is no mesh to read into");
    if (!checkHeader(fileBytes)) {
        return reporting.active() ? reporting.fail(headerFault(fileBytes), fileBytes.empty() ? 0 : 1) : false;
    }
    report = &reporting;
    bool read = false;
    try {
        reset();
        // A last line without a line break is read like any other.
        qv_TextLines lines = qv_TextLines::fileLinesToEnd(fileBytes, LINE_LIMIT);
        readLines = &lines;
        Values values(lines, mayHoldComments(fileBytes));
        read = readBody(lines, values, objectName);
        readLines = nullptr;  // what fails from here on has no line of its own
        if (read && !meshFound) {
            read = fail(objectName.empty() ? std::string("the file has no Mesh")
                                           : "there is no Mesh named \"" + objectName +
                                                 "\" nor one inside a Frame of that name");
        }
        if (read && animationTarget) makeBones();
        if (read) read = build(materialId, buildArgument) || fail("the mesh refuses the faces read");
        if (read) addNotes();
    } catch (const std::exception&) {  // out of memory: the model cannot be held
        readLines = nullptr;
        read = fail("out of memory");
    }
    report = nullptr;
    readLines = nullptr;
    return read;
}

bool qv_DirectXParser::fail(const std::string& why) const
{
    if (!report) return false;
    return readLines ? report->fail(why, *readLines) : report->fail(why);
}

bool qv_DirectXParser::badValue(const Values& values, const std::string& where, const std::string& why) const
{
    return fail(values.ended() ? "the file ends inside " + where : why);
}

void qv_DirectXParser::reset()
{
    nodes.clear();
    nodes.push_back(Node{ROOT_NAME, std::string(), -1, -1, 0, nullptr, 0});
    matrices.clear();
    current = 0;
    meshFound = insideMesh = insideAnimationSet = false;
    meshNode = animationSetNode = -1;
    lastAnimation = nullptr;
    materialListsIgnored = animationSetsRead = 0;
    meshes.clear();
    positions.clear();
    coords.clear();
    faces.clear();
    corners.clear();
    faceMaterials.clear();
    meshMatrix = qv_Matrix();
    skin.clear();
}

// ---- the body ----

bool qv_DirectXParser::readBody(qv_TextLines& lines, Values& values, const std::string& objectName)
{
    std::string_view line;
    std::string_view pendingName;  // a block's name on a line of its own, its "{" to follow
    while (lines.next(line)) {
        line = values.code(line);
        const std::size_t open = line.find('{');
        const bool opens = open != std::string_view::npos;
        const bool closes = line.find('}') != std::string_view::npos;
        if (opens && closes) {
            boneReference(line);
        } else if (opens) {
            std::string_view header = line.substr(0, open);
            if (qv_trim(header).empty()) header = pendingName;
            if (!openBlock(header, report->lineOf(lines), values, objectName)) return false;
        } else if (closes) {
            for (char c : line) {
                if (c == '}' && !closeBlock()) return false;
            }
        }
        const std::string_view trimmed = qv_trim(line);
        if (opens || closes || !trimmed.empty()) pendingName = !opens && !closes && namesABlock(trimmed) ? trimmed : std::string_view();
    }
    // A file cut short: whatever was read of the open blocks may be only part of them.
    if (current != 0) {
        const Node& open = nodes[static_cast<std::size_t>(current)];
        return fail("the file ends inside the " + open.templateName + " block opened at line " +
                    std::to_string(open.line));
    }
    return true;
}

void qv_DirectXParser::boneReference(std::string_view line)
{
    // A block on one line, such as { Hips }: inside an animation, the bone it animates.
    if (insideAnimationSet && lastAnimation) {
        lastAnimation->boneName = std::string(qv_trim(withoutChars(line, "{}")));
    }
}

bool qv_DirectXParser::openBlock(std::string_view header, std::size_t lineNumber, Values& values,
                                 const std::string& objectName)
{
    const int parent = current;
    const int depth = nodes[static_cast<std::size_t>(parent)].depth + 1;
    if (static_cast<std::size_t>(depth) > MAX_NESTING) {
        return fail("blocks nest deeper than " + std::to_string(MAX_NESTING) + " levels");
    }
    qv_Tokenizer words(header);
    const std::string_view templateName = words.next();
    const std::string_view instanceName = words.next();
    nodes.push_back(Node{std::string(templateName), std::string(instanceName), -1, parent, depth, nullptr, lineNumber});
    current = static_cast<int>(nodes.size()) - 1;
    values.startBlock();

    if (sameName(templateName, "FrameTransformMatrix")) {
        Node& frame = nodes[static_cast<std::size_t>(parent)];
        if (frame.matrix < 0) {
            frame.matrix = static_cast<int>(matrices.size());
            matrices.emplace_back();
        }
        return values.matrix(matrices[static_cast<std::size_t>(frame.matrix)]) ||
               badValue(values, "a FrameTransformMatrix", "a FrameTransformMatrix is not 16 numbers");
    }
    // Every mesh for an empty name; otherwise the first of that name.
    if (!insideMesh && sameName(templateName, "mesh") && (objectName.empty() || !meshFound) &&
        meshNameMatches(current, objectName)) {
        return readMesh(values, current);
    }
    if (insideMesh) {
        if (sameName(templateName, "MeshTextureCoords")) return readTextureCoords(values);
        if (sameName(templateName, "MeshMaterialList")) return readMaterialList(values);
        if (sameName(templateName, "SkinWeights") && animationTarget) return readSkinWeights(values);
        return true;
    }
    if (sameName(templateName, "AnimTicksPerSecond") && !insideAnimationSet) return readTicksPerSecond(values);
    if (sameName(templateName, "AnimationSet")) {
        if (!insideAnimationSet) {
            animationSetNode = current;
            if (animationTarget) skin.beginAnimationSet(std::string(instanceName));
            ++animationSetsRead;
        }
        insideAnimationSet = true;
    } else if (insideAnimationSet && animationTarget) {
        if (sameName(templateName, "Animation")) {
            lastAnimation = skin.addAnimation(std::make_unique<qv_BoneAnimation>());
        } else if (sameName(templateName, "AnimationKey") && lastAnimation) {
            return readAnimationKeys(values, *lastAnimation);
        }
    }
    return true;
}

void qv_DirectXParser::addNotes()
{
    if (!loadReport) return;
    if (meshes.size() > 1) loadReport->note(std::to_string(meshes.size()) + " meshes read");
    if (animationTarget && animationSetsRead > 1) loadReport->note(std::to_string(animationSetsRead) + " animation sets; the first played");
    if (materialListsIgnored > 0) {
        loadReport->note(std::to_string(materialListsIgnored) +
                         " material list(s) without materials: their face indices ignored");
    }
}

bool qv_DirectXParser::closeBlock()
{
    if (current == 0) return fail("a \"}\" that closes no block");  // closes past the root
    if (current == meshNode) {
        insideMesh = false;
        meshNode = -1;
    }
    if (current == animationSetNode) {
        insideAnimationSet = false;
        animationSetNode = -1;
    }
    current = nodes[static_cast<std::size_t>(current)].parent;
    return true;
}

bool qv_DirectXParser::meshNameMatches(int node, const std::string& objectName) const
{
    if (objectName.empty()) return true;
    for (int n = node; n >= 0; n = nodes[static_cast<std::size_t>(n)].parent) {
        if (nodes[static_cast<std::size_t>(n)].instanceName == objectName) return true;
    }
    return false;
}

bool qv_DirectXParser::readMesh(Values& values, int node)
{
    const int parent = nodes[static_cast<std::size_t>(node)].parent;
    if (!meshFound) meshMatrix = matrixOf(parent);
    const char* const where = "the Mesh";
    int vertexCount = 0;
    if (!values.count(vertexCount)) {
        return badValue(values, where, "the Mesh does not start with its count of vertices");
    }
    const std::size_t vertexBase = positions.size();
    // The shortest vertex, "0 0 0" and a separator, takes six bytes.
    positions.reserve(vertexBase + holdable(vertexCount, values.remaining(), 6));
    for (int i = 0; i < vertexCount; ++i) {
        double xyz[3];
        for (double& value : xyz) {
            if (!values.real(value)) return badValue(values, where, "a vertex of the Mesh is not three numbers");
        }
        positions.emplace_back(xyz[0], xyz[1], xyz[2]);
    }
    int faceCount = 0;
    if (!values.count(faceCount)) {
        return badValue(values, where,
                        "the count of faces after the " + std::to_string(vertexCount) +
                            " vertices is missing (more vertices than the count says?)");
    }
    const std::size_t faceBase = faces.size();
    const std::size_t room = holdable(faceCount, values.remaining(), 8);  // "3 0 1 2" and a separator
    faces.reserve(faceBase + room);
    corners.reserve(corners.size() + 3 * room);
    for (int f = 0; f < faceCount; ++f) {
        Face face{corners.size(), 0};
        if (!values.integer(face.count)) {
            return badValue(values, where, "a face of the Mesh does not start with its count of corners");
        }
        if (face.count < 3 || face.count > MAX_FACE_CORNERS) {
            return fail("a face of " + std::to_string(face.count) + " corners (3 to " +
                        std::to_string(MAX_FACE_CORNERS) + " are read)");
        }
        for (int k = 0; k < face.count; ++k) {
            int index = 0;
            if (!values.integer(index)) {
                return badValue(values, where, "a corner of a face is not a whole number");
            }
            // A corner must name a vertex of this mesh's list.
            if (index < 0 || index >= vertexCount) {
                return fail("a face names vertex " + std::to_string(index) + ", but the Mesh has " +
                            std::to_string(vertexCount) + " vertices (0 to " + std::to_string(vertexCount - 1) +
                            ")");
            }
            corners.push_back(static_cast<std::int32_t>(vertexBase + static_cast<std::size_t>(index)));
        }
        faces.push_back(face);
    }
    meshes.push_back(MeshPart{parent, vertexBase, static_cast<std::size_t>(vertexCount), faceBase,
                              static_cast<std::size_t>(faceCount), false});
    meshFound = insideMesh = true;
    meshNode = node;
    return true;
}

bool qv_DirectXParser::readTextureCoords(Values& values)
{
    const char* const where = "the MeshTextureCoords";
    int count = 0;
    if (!values.count(count)) return badValue(values, where, "the MeshTextureCoords do not start with their count");
    // The mesh's coordinates follow those of the meshes before it (vertices without one get
    // (0, 0)); coordinates past its vertices are read and dropped.
    const MeshPart& mesh = meshes.back();
    coords.resize(mesh.vertexBase, qv_UVCoord(0.0, 0.0));
    coords.reserve(mesh.vertexBase + std::min(mesh.vertexCount, holdable(count, values.remaining(), 4)));  // "0 0" and a separator
    for (int i = 0; i < count; ++i) {
        double u = 0.0, v = 0.0;
        if (!values.real(u) || !values.real(v)) {
            return badValue(values, where, "a texture coordinate is not two numbers");
        }
        if (static_cast<std::size_t>(i) < mesh.vertexCount) coords.emplace_back(u, 1.0 - v);
    }
    return true;
}

bool qv_DirectXParser::readMaterialList(Values& values)
{
    const char* const where = "the MeshMaterialList";
    int materials = 0, count = 0;
    if (!values.count(materials) || !values.count(count)) {
        return badValue(values, where, "the MeshMaterialList does not start with its counts of materials and faces");
    }
    // One index per face of the mesh; a list of another length, or one without materials,
    // leaves the mesh's faces without a material (kept for any material asked for).
    const MeshPart& mesh = meshes.back();
    const bool used = materials > 0 && static_cast<std::size_t>(count) == mesh.faceCount;
    if (materials == 0) ++materialListsIgnored;
    faceMaterials.resize(mesh.faceBase, -1);
    if (used) faceMaterials.reserve(mesh.faceBase + mesh.faceCount);
    for (int i = 0; i < count; ++i) {
        int id = 0;
        if (!values.integer(id)) return badValue(values, where, "a face's material is not a whole number");
        if (materials > 0 && (id < 0 || id >= materials)) {
            return fail("a face has material " + std::to_string(id) + ", but the list has " +
                        std::to_string(materials) + " materials (0 to " + std::to_string(materials - 1) + ")");
        }
        if (used) faceMaterials.push_back(id);
    }
    return true;
}

bool qv_DirectXParser::readSkinWeights(Values& values)
{
    const char* const where = "the SkinWeights";
    auto set = std::make_unique<qv_SkinWeights>();
    std::string_view name;
    if (!values.token(name)) return badValue(values, where, "");
    set->boneName = withoutChars(name, "\"");
    int count = 0;
    if (!values.count(count)) {
        return badValue(values, where, "the SkinWeights have no count of vertices after the bone name");
    }
    set->vertexIndices.reserve(holdable(count, values.remaining(), 4));  // an index and a weight
    MeshPart& mesh = meshes.back();
    for (int k = 0; k < count; ++k) {
        int index = 0;
        if (!values.integer(index)) {
            return badValue(values, where, "a vertex of the SkinWeights is not a whole number");
        }
        // Numbered among the vertices of all meshes; one outside this mesh is ignored (-1).
        const bool inside = index >= 0 && static_cast<std::size_t>(index) < mesh.vertexCount;
        set->vertexIndices.push_back(inside ? static_cast<std::int32_t>(mesh.vertexBase + static_cast<std::size_t>(index)) : -1);
    }
    set->weights.reserve(set->vertexIndices.size());
    for (int k = 0; k < count; ++k) {
        double weight = 0.0;
        if (!values.real(weight)) return badValue(values, where, "a weight of the SkinWeights is not a number");
        set->weights.push_back(weight);
    }
    if (!values.matrix(set->offsetMatrix)) {
        return badValue(values, where, "the offset matrix of the SkinWeights is not 16 numbers");
    }
    skin.addSkinWeights(std::move(set));
    mesh.weighted = true;
    return true;
}

bool qv_DirectXParser::readAnimationKeys(Values& values, qv_BoneAnimation& boneAnimation)
{
    const char* const where = "an AnimationKey";
    int type = 0, count = 0;
    if (!values.count(type) || (type > 2 && type != 4)) {
        return badValue(values, where, "an AnimationKey does not start with its type 0, 1, 2 or 4");
    }
    if (!values.count(count)) return badValue(values, where, "an AnimationKey has no count of keys after its type");
    const int expected = type == 0 ? 4 : type == 4 ? 16 : 3;
    // The shortest key, "0 3 0 0 0" and a separator, takes ten bytes.
    const std::size_t reserve = holdable(count, values.remaining(), 10);
    if (type == 0 || type == 4) boneAnimation.rotationKeys.reserveMore(reserve);
    if (type == 1 || type == 4) boneAnimation.scaleKeys.reserveMore(reserve);
    if (type == 2 || type == 4) boneAnimation.positionKeys.reserveMore(reserve);
    for (int k = 0; k < count; ++k) {
        double time = 0.0;
        int valueCount = 0;
        if (!values.real(time) || !values.integer(valueCount)) {
            return badValue(values, where, "a key does not start with its time and count of values");
        }
        if (valueCount != expected) {
            return fail("a key of " + std::to_string(valueCount) + " values, its type needs " +
                        std::to_string(expected));
        }
        if (type == 4) {
            // A matrix key: kept as the position, rotation and scale that give its pose.
            qv_Matrix m;
            if (!values.matrix(m)) return badValue(values, where, "a value of a key is not a number");
            qv_Vector position, scale;
            qv_Quaternion rotation;
            decompose(m, position, rotation, scale);
            boneAnimation.rotationKeys.add(time, rotation);
            boneAnimation.scaleKeys.add(time, scale);
            boneAnimation.positionKeys.add(time, position);
            continue;
        }
        double v[4] = {0.0, 0.0, 0.0, 0.0};
        for (int i = 0; i < expected; ++i) {
            if (!values.real(v[i])) return badValue(values, where, "a value of a key is not a number");
        }
        if (type == 0) {
            // (w, x, y, z) is kept with its scalar negated.
            boneAnimation.rotationKeys.add(time, qv_Quaternion(-v[0], v[1], v[2], v[3]));
        } else if (type == 1) {
            boneAnimation.scaleKeys.add(time, qv_Vector(v[0], v[1], v[2]));
        } else {
            boneAnimation.positionKeys.add(time, qv_Vector(v[0], v[1], v[2]));
        }
    }
    return true;
}

bool qv_DirectXParser::readTicksPerSecond(Values& values)
{
    int ticks = 0;
    if (!values.count(ticks)) {
        return badValue(values, "the AnimTicksPerSecond", "the AnimTicksPerSecond is not a whole number");
    }
    skin.setTicksPerSecond(ticks);
    return true;
}

// ---- after the body ----

bool qv_DirectXParser::buildTarget(const std::vector<qv_Vector>& outPositions, const std::vector<int>& triangles,
                                   int buildArgument)
{
    meshTarget->prepareBuild();
    // A plain indexed face set takes the flat arrays: the mesh the lists would give (with
    // its normals), without a list per triangle. A class derived from it may build its own
    // way, so it gets the lists.
    if (typeid(*meshTarget) == typeid(qv_IndexFaceSet)) {
        auto* mesh = static_cast<qv_IndexFaceSet*>(meshTarget);
        constexpr std::size_t most = static_cast<std::size_t>(std::numeric_limits<int>::max());
        if (triangles.size() / 3 > most || outPositions.size() > most) return false;
        if (!mesh->buildMesh(static_cast<int>(triangles.size() / 3), 3, triangles.data(),
                             static_cast<int>(outPositions.size()), outPositions.data(), 0)) {
            return false;
        }
        mesh->updateVertexNormals();
        return true;
    }
    qv_ParserData::PolygonList polygons(triangles.size() / 3);
    for (std::size_t t = 0; t < polygons.size(); ++t) {
        polygons[t] = {triangles[3 * t] + 1, triangles[3 * t + 1] + 1, triangles[3 * t + 2] + 1};
    }
    if (!meshTarget->buildMesh(outPositions, polygons, nullptr, buildArgument)) return false;
    if (report) report->noteSkippedPolygons(*meshTarget);
    return true;
}

const qv_Matrix& qv_DirectXParser::matrixOf(int node) const
{
    static const qv_Matrix identity;
    const int m = nodes[static_cast<std::size_t>(node)].matrix;
    return m < 0 ? identity : matrices[static_cast<std::size_t>(m)];
}

void qv_DirectXParser::makeBones()
{
    // File order puts every frame before the frames it contains.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        Node& node = nodes[i];
        if (node.templateName != "Frame") continue;
        const qv_SkinBone* parentBone = nodes[static_cast<std::size_t>(node.parent)].bone;
        node.bone = skin.addBone(node.instanceName, matrixOf(static_cast<int>(i)), parentBone);
    }
    skin.linkBones();
    // A mesh without skin weights follows the frame that contains it.
    for (const MeshPart& mesh : meshes) {
        qv_SkinBone* meshBone = nodes[static_cast<std::size_t>(mesh.parent)].bone;
        if (mesh.weighted || !meshBone) continue;
        auto set = std::make_unique<qv_SkinWeights>();
        set->boneName = meshBone->getName();
        set->vertexIndices.resize(mesh.vertexCount);
        for (std::size_t i = 0; i < mesh.vertexCount; ++i) {
            set->vertexIndices[i] = static_cast<std::int32_t>(mesh.vertexBase + i);
        }
        set->weights.assign(mesh.vertexCount, 1.0);
        const qv_SkinWeights* added = skin.addSkinWeights(std::move(set));
        // A bone bound already (to another mesh) takes this set as a further one.
        if (!meshBone->getSkinWeights()) {
            meshBone->setSkinWeights(added);
            meshBone->setRestPose();
        }
    }
}

bool qv_DirectXParser::build(int materialId, int buildArgument)
{
    // A face without a material index of its own is kept whatever material is asked for.
    auto kept = [&](std::size_t f) {
        return materialId == -1 || f >= faceMaterials.size() || faceMaterials[f] < 0 || faceMaterials[f] == materialId;
    };

    // Used vertices keep their order and are numbered again; the others are dropped.
    std::vector<std::int32_t> vertexMap(positions.size(), -1);
    std::size_t triangleCount = 0;
    for (std::size_t f = 0; f < faces.size(); ++f) {
        if (!kept(f)) continue;
        const Face& face = faces[f];
        for (std::size_t k = face.first; k < face.first + static_cast<std::size_t>(face.count); ++k) {
            vertexMap[static_cast<std::size_t>(corners[k])] = 0;
        }
        triangleCount += static_cast<std::size_t>(face.count - 2);
    }
    // Nothing selected: the mesh stays as it is (an empty build), and so does its animation.
    if (triangleCount == 0) {
        meshTarget->prepareBuild();
        return meshTarget->buildMesh(std::vector<qv_Vector>(), qv_ParserData::PolygonList(), nullptr,
                                     buildArgument);
    }
    std::size_t used = 0;
    for (std::int32_t& number : vertexMap) {
        if (number == 0) number = static_cast<std::int32_t>(used++);
    }
    std::vector<qv_UVCoord> outCoords;
    if (coordinateTarget) {
        outCoords.reserve(used);
        for (std::size_t i = 0; i < positions.size(); ++i) {
            // A vertex without a coordinate of its own gets (0, 0).
            if (vertexMap[i] >= 0) outCoords.push_back(i < coords.size() ? coords[i] : qv_UVCoord(0.0, 0.0));
        }
    }
    // A quadrilateral (c0, c1, c2, c3) becomes (c0, c1, c2) and (c0, c2, c3); a face of more
    // corners is cut by ear clipping, so that a concave outline is covered as drawn.
    std::vector<int> triangles;  // three output vertex numbers (0-based) per triangle
    triangles.reserve(3 * triangleCount);
    std::vector<qv_Vector> outline;
    std::vector<int> cut;
    for (std::size_t f = 0; f < faces.size(); ++f) {
        if (!kept(f)) continue;
        const std::int32_t* c = corners.data() + faces[f].first;
        const int count = faces[f].count;
        auto out = [&](int k) { return vertexMap[static_cast<std::size_t>(c[k])]; };
        if (count <= 4) {
            for (int k : {0, 1, 2}) triangles.push_back(out(k));
            if (count == 4) {
                for (int k : {0, 2, 3}) triangles.push_back(out(k));
            }
            continue;
        }
        outline.clear();
        cut.clear();
        for (int k = 0; k < count; ++k) outline.push_back(positions[static_cast<std::size_t>(c[k])]);
        qv_triangulatePolygon(outline, cut);
        for (int k : cut) triangles.push_back(out(k));
    }
    std::vector<qv_Vector> outPositions;
    if (used == positions.size()) {
        outPositions = std::move(positions);  // every vertex used: the numbers stay
    } else {
        outPositions.reserve(used);
        for (std::size_t i = 0; i < positions.size(); ++i) {
            if (vertexMap[i] >= 0) outPositions.push_back(positions[i]);
        }
    }
    if (!buildTarget(outPositions, triangles, buildArgument)) return false;

    if (coordinateTarget) {
        coordinateTarget->getVertexCopies().assign(outPositions.size(), std::vector<int>());
        coordinateTarget->getTextureCoordArray().assign(outPositions.size(), qv_UVCoord(0.0, 0.0));
        for (std::size_t t = 0; t < triangles.size() / 3; ++t) {
            for (int k = 0; k < 3; ++k) {
                coordinateTarget->setTextureCoord(static_cast<int>(t), k,
                                                  outCoords[static_cast<std::size_t>(triangles[3 * t + k])]);
            }
        }
    }
    if (animationTarget) {
        skin.setInfluences(vertexMap, outPositions.size());
        *animationTarget = std::move(skin);
    }
    return true;
}
