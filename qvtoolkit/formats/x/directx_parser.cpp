#include "qvtoolkit/formats/x/directx_parser.h"

// Sections: entry points and header; values; the body (blocks, mesh, texture coordinates,
// material list, skin weights, animation keys); after the body (bones, build).

#include <algorithm>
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

// A version token: four digits followed by the form ("txt" for text).
bool isVersion(std::string_view token)
{
    if (token.size() != 7) return false;
    for (std::size_t i = 0; i < 4; ++i) {
        if (token[i] < '0' || token[i] > '9') return false;
    }
    return true;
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

// How many of `count` items the rest of the input can hold, each taking at least
// `minimumBytes`: a reservation never trusts a declared count beyond that.
std::size_t holdable(int count, std::size_t remaining, std::size_t minimumBytes)
{
    return std::min(static_cast<std::size_t>(count), remaining / minimumBytes);
}

}  // namespace

// ---- values ----

// The data inside blocks: every ';' and ',' separates like a space, and values run on over
// line ends. A count starts on a fresh line: the first token of the next line that has one.
class qv_DirectXParser::Values {
public:
    explicit Values(qv_TextLines& source) : lines(source) {}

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
            tokens = qv_Tokenizer(line, qv_TokenSet::semicolons());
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

    // A count is never negative.
    bool count(int& value)
    {
        startBlock();
        return integer(value) && value >= 0;
    }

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
        Values values(lines);
        read = readBody(lines, values, objectName);
        readLines = nullptr;  // what fails from here on has no line of its own
        if (read && !meshFound) {
            read = fail(objectName.empty() ? std::string("the file has no Mesh")
                                           : "there is no Mesh named \"" + objectName +
                                                 "\" nor one inside a Frame of that name");
        }
        if (read && animationTarget) makeBones();
        if (read) read = build(materialId, buildArgument) || fail("the mesh refuses the faces read");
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
    meshFound = insideMesh = insideAnimationSet = skinWeightsRead = false;
    meshNode = meshParent = animationSetNode = -1;
    lastAnimation = nullptr;
    positions.clear();
    coords.clear();
    faces.clear();
    faceMaterials.clear();
    meshMatrix = qv_Matrix();
    skin.clear();
}

// ---- the body ----

bool qv_DirectXParser::readBody(qv_TextLines& lines, Values& values, const std::string& objectName)
{
    std::string_view line;
    while (lines.next(line)) {
        const bool opens = line.find('{') != std::string_view::npos;
        const bool closes = line.find('}') != std::string_view::npos;
        if (opens && closes) {
            boneReference(line);
        } else if (opens) {
            if (!openBlock(line, report->lineOf(lines), values, objectName)) return false;
        } else if (closes) {
            for (char c : line) {
                if (c == '}' && !closeBlock()) return false;
            }
        }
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

bool qv_DirectXParser::openBlock(std::string_view line, std::size_t lineNumber, Values& values,
                                 const std::string& objectName)
{
    const int parent = current;
    const int depth = nodes[static_cast<std::size_t>(parent)].depth + 1;
    if (static_cast<std::size_t>(depth) > MAX_NESTING) {
        return fail("blocks nest deeper than " + std::to_string(MAX_NESTING) + " levels");
    }
    qv_Tokenizer words(line.substr(0, line.find('{')));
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
    if (!meshFound && sameName(templateName, "mesh") && meshNameMatches(current, objectName)) {
        return readMesh(values, current);
    }
    if (insideMesh) {
        if (sameName(templateName, "MeshTextureCoords")) return readTextureCoords(values);
        if (sameName(templateName, "MeshMaterialList")) return readMaterialList(values);
        if (sameName(templateName, "SkinWeights") && animationTarget) return readSkinWeights(values);
        return true;
    }
    if (sameName(templateName, "AnimationSet")) {
        if (!insideAnimationSet) animationSetNode = current;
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
    meshParent = nodes[static_cast<std::size_t>(node)].parent;
    meshMatrix = matrixOf(meshParent);
    const char* const where = "the Mesh";
    int vertexCount = 0;
    if (!values.count(vertexCount)) {
        return badValue(values, where, "the Mesh does not start with its count of vertices");
    }
    // The shortest vertex, "0 0 0" and a separator, takes six bytes.
    positions.reserve(holdable(vertexCount, values.remaining(), 6));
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
    faces.reserve(holdable(faceCount, values.remaining(), 8));  // "3 0 1 2" and a separator
    for (int f = 0; f < faceCount; ++f) {
        Face face{};
        if (!values.integer(face.corners)) {
            return badValue(values, where, "a face of the Mesh does not start with its count of corners");
        }
        if (face.corners != 3 && face.corners != 4) {
            return fail("a face of " + std::to_string(face.corners) + " corners (only 3 or 4 are read)");
        }
        for (int k = 0; k < face.corners; ++k) {
            int index = 0;
            if (!values.integer(index)) {
                return badValue(values, where, "a corner of a face is not a whole number");
            }
            // A corner must name a vertex of the list.
            if (index < 0 || index >= vertexCount) {
                return fail("a face names vertex " + std::to_string(index) + ", but the Mesh has " +
                            std::to_string(vertexCount) + " vertices (0 to " + std::to_string(vertexCount - 1) +
                            ")");
            }
            face.vertex[k] = index;
        }
        faces.push_back(face);
    }
    meshFound = insideMesh = true;
    meshNode = node;
    return true;
}

bool qv_DirectXParser::readTextureCoords(Values& values)
{
    const char* const where = "the MeshTextureCoords";
    int count = 0;
    if (!values.count(count)) return badValue(values, where, "the MeshTextureCoords do not start with their count");
    coords.clear();
    coords.reserve(holdable(count, values.remaining(), 4));  // "0 0" and a separator
    for (int i = 0; i < count; ++i) {
        double u = 0.0, v = 0.0;
        if (!values.real(u) || !values.real(v)) {
            return badValue(values, where, "a texture coordinate is not two numbers");
        }
        coords.emplace_back(u, 1.0 - v);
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
    faceMaterials.clear();
    faceMaterials.reserve(holdable(count, values.remaining(), 2));
    for (int i = 0; i < count; ++i) {
        int id = 0;
        if (!values.integer(id)) return badValue(values, where, "a face's material is not a whole number");
        if (id < 0 || id >= materials) {
            return fail("a face has material " + std::to_string(id) + ", but the list has " +
                        std::to_string(materials) + " materials (0 to " + std::to_string(materials - 1) + ")");
        }
        faceMaterials.push_back(id);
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
    for (int k = 0; k < count; ++k) {
        int index = 0;
        if (!values.integer(index)) {
            return badValue(values, where, "a vertex of the SkinWeights is not a whole number");
        }
        set->vertexIndices.push_back(index);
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
    skinWeightsRead = true;
    return true;
}

bool qv_DirectXParser::readAnimationKeys(Values& values, qv_BoneAnimation& boneAnimation)
{
    const char* const where = "an AnimationKey";
    int type = 0, count = 0;
    if (!values.count(type) || type > 2) {
        return badValue(values, where, "an AnimationKey does not start with its type 0, 1 or 2");
    }
    if (!values.count(count)) return badValue(values, where, "an AnimationKey has no count of keys after its type");
    const int expected = type == 0 ? 4 : 3;
    // The shortest key, "0 3 0 0 0" and a separator, takes ten bytes.
    const std::size_t reserve = holdable(count, values.remaining(), 10);
    if (type == 0) boneAnimation.rotationKeys.reserveMore(reserve);
    if (type == 1) boneAnimation.scaleKeys.reserveMore(reserve);
    if (type == 2) boneAnimation.positionKeys.reserveMore(reserve);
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
    return meshTarget->buildMesh(outPositions, polygons, nullptr, buildArgument);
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
    // Without skin weights the whole mesh follows the frame that contains it.
    qv_SkinBone* meshBone = nodes[static_cast<std::size_t>(meshParent)].bone;
    if (!skinWeightsRead && meshBone) {
        auto set = std::make_unique<qv_SkinWeights>();
        set->boneName = meshBone->getName();
        set->vertexIndices.resize(positions.size());
        for (std::size_t i = 0; i < positions.size(); ++i) set->vertexIndices[i] = static_cast<std::int32_t>(i);
        set->weights.assign(positions.size(), 1.0);
        meshBone->setSkinWeights(skin.addSkinWeights(std::move(set)));
        meshBone->setRestPose();
    }
}

bool qv_DirectXParser::build(int materialId, int buildArgument)
{
    const bool filter = materialId != -1 && faceMaterials.size() == faces.size();
    auto kept = [&](std::size_t f) { return !filter || faceMaterials[f] == materialId; };

    // Used vertices keep their order and are numbered again; the others are dropped.
    std::vector<std::int32_t> vertexMap(positions.size(), -1);
    std::size_t triangleCount = 0;
    for (std::size_t f = 0; f < faces.size(); ++f) {
        if (!kept(f)) continue;
        for (int k = 0; k < faces[f].corners; ++k) vertexMap[static_cast<std::size_t>(faces[f].vertex[k])] = 0;
        triangleCount += faces[f].corners == 4 ? 2 : 1;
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
    std::vector<qv_Vector> outPositions;
    if (used == positions.size()) {
        outPositions = std::move(positions);  // every vertex used: the numbers stay
    } else {
        outPositions.reserve(used);
        for (std::size_t i = 0; i < positions.size(); ++i) {
            if (vertexMap[i] >= 0) outPositions.push_back(positions[i]);
        }
    }
    // A quadrilateral (c0, c1, c2, c3) becomes (c0, c1, c2) and (c0, c2, c3).
    std::vector<int> triangles;  // three output vertex numbers (0-based) per triangle
    triangles.reserve(3 * triangleCount);
    for (std::size_t f = 0; f < faces.size(); ++f) {
        if (!kept(f)) continue;
        const int* c = faces[f].vertex;
        for (int k : {0, 1, 2}) triangles.push_back(vertexMap[static_cast<std::size_t>(c[k])]);
        if (faces[f].corners == 4) {
            for (int k : {0, 2, 3}) triangles.push_back(vertexMap[static_cast<std::size_t>(c[k])]);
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
