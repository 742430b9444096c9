// Structural checks of the generated demo character (the files the player loads), read by
// the toolkit's own readers as the program reads them: the actor loads the model (its
// fixed-width material scan, then every object through the tokenizing Metasequoia reader,
// which must agree), the textures, the joint setup and the motions. What those lenient
// readers would let pass (extra fields, extra blocks, texture coordinates on some faces
// only) is checked on the text with the readers' own line and field helpers.

#include "qvtoolkit/actor/actor.h"
#include "qvtoolkit/formats/mqo/mqo_parser.h"
#include "qvtoolkit/formats/text/detail/fields.h"
#include "qvtoolkit/formats/text/detail/file_bytes.h"
#include "qvtoolkit/formats/text/detail/numbers.h"
#include "qvtoolkit/formats/text/detail/text_lines.h"
#include "qvtoolkit/formats/text/detail/tokenizer.h"
#include "qvtoolkit/shape/image.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "qvtoolkit/shape/texture.h"
#include "tests/support/captured_output.h"
#include "tests/support/compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

const std::string kDir = QV_CHARACTER_DIR;

// The line limit the Metasequoia reader reads a file with.
constexpr std::size_t kModelLineLimit = 510;

std::string fileText(const std::string& name)
{
    std::vector<unsigned char> bytes;
    EXPECT_TRUE(qv_readFileBytes(kDir + "/" + name, bytes)) << name;
    return std::string(bytes.begin(), bytes.end());
}

// The mesh the actor read for object i (inside the textured shape for a textured object).
const qv_IndexFaceSet* meshOf(const Actor& actor, std::int32_t i)
{
    const qv_Shape* shape = actor.getShape(i);
    if (const auto* textured = dynamic_cast<const qv_IFSTexture*>(shape)) return textured->getMesh();
    return dynamic_cast<const qv_IndexFaceSet*>(shape);
}

std::vector<qv_Vector> positionsOf(const qv_IndexFaceSet& mesh)
{
    std::vector<qv_Vector> positions;
    for (int v = 0; v < mesh.getVertexCount(); ++v) positions.push_back(mesh.getVertexPosition(v));
    return positions;
}

struct Box {
    qv_Vector lo, hi;
};

Box boxOf(const qv_IndexFaceSet& mesh)
{
    const std::vector<qv_Vector> p = positionsOf(mesh);
    if (p.empty()) return Box();
    Box b{p.front(), p.front()};
    for (const qv_Vector& v : p) {
        b.lo = qv_Vector(std::min(b.lo.x, v.x), std::min(b.lo.y, v.y), std::min(b.lo.z, v.z));
        b.hi = qv_Vector(std::max(b.hi.x, v.x), std::max(b.hi.y, v.y), std::max(b.hi.z, v.z));
    }
    return b;
}

// The vertex and face chunks of one object in the model text, found the way the reader
// finds them: the object opens at the line whose tokens begin with Object and the quoted
// name, and every chunk runs to its closing brace.
struct ObjectText {
    bool found = false;
    int declaredVertices = -1;
    std::vector<std::string_view> vertexLines;
    std::vector<std::string_view> faceLines;
};

ObjectText objectText(std::string_view text, const std::string& name)
{
    ObjectText object;
    qv_TextLines lines = qv_TextLines::plainLines(text);
    std::string_view line;
    while (!object.found && lines.next(line)) {
        qv_Tokenizer tokens(line);
        object.found = tokens.next() == "Object" && tokens.next() == "\"" + name + "\"";
    }
    std::vector<std::string_view>* chunk = nullptr;
    while (object.found && lines.next(line)) {
        qv_Tokenizer tokens(line);
        const std::string_view first = tokens.next();
        if (first == "}") {
            if (chunk == nullptr) break;  // the object's own closing brace
            chunk = nullptr;
        } else if (chunk != nullptr) {
            chunk->push_back(line);
        } else if (first == "vertex") {
            object.declaredVertices = qv_lenientInteger(tokens.next());
            chunk = &object.vertexLines;
        } else if (first == "face") {
            chunk = &object.faceLines;
        }
    }
    return object;
}

bool hasCoordinates(std::string_view faceLine)
{
    qv_Tokenizer tokens(faceLine, qv_TokenSet::brackets());
    for (std::string_view token = tokens.next(); !token.empty(); token = tokens.next())
        if (token == "UV") return true;
    return false;
}

// The lines between two section markers of a joint setup or motion file; false when a
// marker is missing.
bool sectionLines(std::string_view text, std::string_view begin, std::string_view end,
                  std::vector<std::string_view>& section)
{
    qv_TextLines lines = qv_TextLines::plainLines(text);
    std::string_view line;
    if (!lines.skipTo(line, begin)) return false;
    while (lines.next(line)) {
        if (qv_contains(line, end)) return true;
        section.push_back(line);
    }
    return false;
}

// The character as the program loads it: the model with its textures, then the joint
// setup. Loading must print nothing: a value a reader rejects is reported.
class LoadedCharacter : public testing::Test {
protected:
    void SetUp() override
    {
        CapturedOutput output(ErrorCapture::WINDOW_LINES);
        ASSERT_TRUE(actor.loadObject(kDir + "/girl.mqo"));
        ASSERT_TRUE(actor.loadJoint(kDir + "/girl_setup.qvc"));
        EXPECT_EQ(output.alerts, std::vector<std::string>());
        EXPECT_EQ(output.errors, std::vector<std::string>());
        EXPECT_EQ(output.messages, std::vector<std::string>());
        objects = actor.getObjectCount();
    }

    // Where joint i turns: the joint models keep the pivots of the setup file as their
    // world positions.
    qv_Vector pivot(std::int32_t i) const { return actor.getJointModel(i)->getWorldPosition(); }

    // Loads a motion file after the character; the motion, or null when it does not load.
    const Motion* loadMotion(const std::string& name)
    {
        CapturedOutput output(ErrorCapture::WINDOW_LINES);
        const bool loaded = actor.loadMotion(kDir + "/" + name);
        EXPECT_TRUE(output.alerts.empty() && output.errors.empty() && output.messages.empty()) << name;
        return loaded ? &actor.getMotions().back() : nullptr;
    }

    Actor actor;
    std::int32_t objects = 0;  // with the base object
};

// ---- the model ----

class CharacterModel : public LoadedCharacter {};

TEST_F(CharacterModel, HeaderAndLinesSuitTheReader)
{
    const std::string text = fileText("girl.mqo");
    EXPECT_TRUE(qv_MQOParser::checkHeader(text));
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n') << "the last line needs its line break to be read";
    // The reader gets every line whole: no line is cut at its limit.
    const std::vector<std::string_view> lines = qv_TextLines::plainLines(text).rest();
    const std::vector<std::string_view> pieces = qv_TextLines::fileLines(text, kModelLineLimit).rest();
    ASSERT_EQ(pieces.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(pieces[i], std::string(lines[i]) + "\n") << "line " << i + 1;
}

// The actor takes the materials from fixed token positions and widths; the reader that
// builds each mesh reads them by keyword. Both give every object's mesh its colours.
TEST_F(CharacterModel, BothReadersTakeTheSameMaterials)
{
    const std::vector<qv_Material>& scanned = actor.getMaterials();
    ASSERT_GE(scanned.size(), 3u);
    for (std::int32_t i = 1; i < objects; ++i) {
        SCOPED_TRACE(actor.getObjectNames()[i]);
        const qv_IndexFaceSet* mesh = meshOf(actor, i);
        ASSERT_NE(mesh, nullptr);
        const std::vector<qv_Material>& tokenized = mesh->getMaterialList();
        ASSERT_EQ(tokenized.size(), scanned.size());
        for (std::size_t k = 0; k < scanned.size(); ++k) {
            SCOPED_TRACE("material " + std::to_string(k));
            const qv_Material &a = scanned[k], &b = tokenized[k];
            const std::pair<const qv_Color*, const qv_Color*> colours[] = {
                {&a.getDiffuse(), &b.getDiffuse()},
                {&a.getAmbient(), &b.getAmbient()},
                {&a.getEmission(), &b.getEmission()},
                {&a.getSpecular(), &b.getSpecular()}};
            for (const auto& [scan, token] : colours) {
                EXPECT_FLOAT_EQ(scan->getRed(), token->getRed());
                EXPECT_FLOAT_EQ(scan->getGreen(), token->getGreen());
                EXPECT_FLOAT_EQ(scan->getBlue(), token->getBlue());
            }
            EXPECT_FLOAT_EQ(a.getShininess(), b.getShininess());
            EXPECT_GE(b.getShininess(), 0.0);
            EXPECT_LE(b.getShininess(), 128.0);
        }
    }
}

TEST_F(CharacterModel, TexturesLoadAndOneCarriesAnAlphaMap)
{
    const std::vector<std::string>& names = actor.getTextureNames();
    ASSERT_FALSE(names.empty());
    int alphaMaps = 0;
    for (std::size_t k = 0; k < names.size(); ++k) {
        const std::string& name = names[k];
        SCOPED_TRACE(name);
        EXPECT_EQ(name.find_first_of(" /\\\""), std::string::npos);
        const qv_Image* texture = actor.getTexture(static_cast<std::int32_t>(k));
        ASSERT_NE(texture, nullptr);
        EXPECT_GT(texture->getWidth(), 0);
        // Power-of-two sizes keep the picture and its storage the same.
        EXPECT_EQ(texture->getWidth(), texture->getStorageWidth());
        EXPECT_EQ(texture->getHeight(), texture->getStorageHeight());

        // A picture file's alpha map, whose red channel the actor puts into its alpha.
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".bmp") != 0) continue;
        const std::string alphaName = name.substr(0, name.size() - 4) + "_a.bmp";
        qv_Image alpha;
        if (!alpha.loadBMP(kDir + "/" + alphaName)) continue;
        ++alphaMaps;
        ASSERT_EQ(alpha.getWidth(), texture->getWidth()) << alphaName;
        ASSERT_EQ(alpha.getHeight(), texture->getHeight()) << alphaName;
        bool clear = false, solid = false, applied = true;
        for (int y = 0; y < alpha.getHeight(); ++y)
            for (int x = 0; x < alpha.getWidth(); ++x) {
                clear = clear || alpha.getRed(x, y) == 0;
                solid = solid || alpha.getRed(x, y) == 255;
                applied = applied && texture->getAlpha(x, y) == alpha.getRed(x, y);
            }
        EXPECT_TRUE(clear && solid) << alphaName << " should cut some texels out and keep others";
        EXPECT_TRUE(applied) << alphaName << " is not the texture's alpha";
    }
    EXPECT_GE(alphaMaps, 1);
}

TEST_F(CharacterModel, ObjectsAreWellFormedForBothReaders)
{
    const std::string text = fileText("girl.mqo");
    ASSERT_GE(objects, 16);  // the base object and the parts
    const std::vector<std::string>& names = actor.getObjectNames();
    const std::vector<std::int32_t>& materials = actor.getObjectMaterialIndex();
    std::set<std::string> seen;
    for (std::int32_t i = 1; i < objects; ++i) {
        const std::string& name = names[i];
        SCOPED_TRACE(name);
        EXPECT_EQ(name.find_first_of(" \t,\""), std::string::npos);
        EXPECT_TRUE(seen.insert(name).second) << "duplicate name";
        // The actor's object scan found the material the reader finds on every face.
        const std::int32_t material = materials[i - 1];
        ASSERT_GE(material, 0);
        ASSERT_LT(material, static_cast<std::int32_t>(actor.getMaterials().size()));
        const qv_IndexFaceSet* mesh = meshOf(actor, i);
        ASSERT_NE(mesh, nullptr);
        ASSERT_GT(mesh->getFaceCount(), 0);
        ASSERT_TRUE(mesh->hasFaceMaterial());
        for (int f = 0; f < mesh->getFaceCount(); ++f)
            EXPECT_EQ(mesh->getFaceMaterial(f), material) << "one material per object: face " << f;

        const ObjectText object = objectText(text, name);
        ASSERT_TRUE(object.found);
        for (std::string_view line : object.vertexLines) {
            int coordinates = 0;
            for (qv_Tokenizer tokens(line); !tokens.next().empty();) ++coordinates;
            EXPECT_EQ(coordinates, 3) << line;
        }
        // Texture coordinates exactly where a texture will be put on the part.
        const bool textured = actor.getMaterialTextureIndex()[material] >= 0;
        std::size_t withCoordinates = 0;
        for (std::string_view line : object.faceLines) withCoordinates += hasCoordinates(line) ? 1 : 0;
        EXPECT_EQ(withCoordinates, textured ? object.faceLines.size() : 0u);

        // The reader drops vertices no face uses: none may be lost. Seam copies come on top.
        const auto* texturedShape = dynamic_cast<const qv_IFSTexture*>(actor.getShape(i));
        ASSERT_EQ(texturedShape != nullptr, textured);
        const int readVertices = textured ? static_cast<int>(texturedShape->getVertexCopies().size())
                                          : mesh->getVertexCount();
        EXPECT_EQ(readVertices, object.declaredVertices) << "unused vertices";
        if (!textured) continue;
        const std::vector<qv_UVCoord>& coords = texturedShape->getTextureCoordArray();
        EXPECT_EQ(static_cast<int>(coords.size()), mesh->getVertexCount());
        for (const qv_UVCoord& c : coords) {
            EXPECT_TRUE(c.x >= 0.0f && c.x <= 1.0f && c.y >= 0.0f && c.y <= 1.0f) << c.x << ", " << c.y;
        }
    }
}

// After the reader's corner exchange every part must enclose a positive volume: faces turned
// the wrong way would be culled and lit from inside.
TEST_F(CharacterModel, FacesPointOutwards)
{
    for (std::int32_t i = 1; i < objects; ++i) {
        const qv_IndexFaceSet* mesh = meshOf(actor, i);
        ASSERT_NE(mesh, nullptr);
        const std::vector<qv_Vector> p = positionsOf(*mesh);
        qv_Vector centre;
        for (const qv_Vector& v : p) centre += v / static_cast<double>(p.size());
        double volume = 0;
        for (int f = 0; f < mesh->getFaceCount(); ++f) {
            const qv_Vector a = p[mesh->getFaceVertex(f, 0)] - centre;
            for (int k = 1; k + 1 < mesh->getCornerCount(); ++k) {
                const qv_Vector b = p[mesh->getFaceVertex(f, k)] - centre;
                const qv_Vector c = p[mesh->getFaceVertex(f, k + 1)] - centre;
                volume += (a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) +
                           a.z * (b.x * c.y - b.y * c.x)) / 6.0;
            }
        }
        EXPECT_GT(volume, 0.5) << actor.getObjectNames()[i];
    }
}

TEST_F(CharacterModel, StandsOnTheGroundFacingMinusZ)
{
    double minY = 1e9, maxY = -1e9;
    std::vector<Box> boxes;
    for (std::int32_t i = 1; i < objects; ++i) {
        ASSERT_NE(meshOf(actor, i), nullptr);
        boxes.push_back(boxOf(*meshOf(actor, i)));
        minY = std::min(minY, boxes.back().lo.y);
        maxY = std::max(maxY, boxes.back().hi.y);
    }
    EXPECT_NEAR(minY, 0.0, 0.05);
    EXPECT_GT(maxY, 55.0);
    EXPECT_LT(maxY, 66.0);
    // The lowest points are the soles; their toes lie toward -z.
    int feet = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i].lo.y > 0.05) continue;
        ++feet;
        EXPECT_GT(-boxes[i].lo.z, 1.5 * boxes[i].hi.z) << actor.getObjectNames()[i + 1];
    }
    EXPECT_EQ(feet, 2);
}

// ---- the joint setup ----

class CharacterJoints : public LoadedCharacter {};

TEST_F(CharacterJoints, EveryPartHangsInOneTreeWithItsPivot)
{
    // One parent line per part and one pivot per object, nothing the reader would ignore.
    const std::string text = fileText("girl_setup.qvc");
    std::vector<std::string_view> parents, pivots;
    ASSERT_TRUE(sectionLines(text, "[ENUM PARENT TABLE BEGIN]", "[ENUM PARENT TABLE END]", parents));
    ASSERT_TRUE(sectionLines(text, "[ENUM JOINT POSITION BEGIN]", "[ENUM JOINT POSITION END]", pivots));
    EXPECT_EQ(static_cast<std::int32_t>(parents.size()), objects - 1);
    EXPECT_EQ(static_cast<std::int32_t>(pivots.size()), objects);
    for (std::string_view line : parents) EXPECT_EQ(qv_splitFields(line).size(), 2u) << line;
    for (std::string_view line : pivots) EXPECT_EQ(qv_splitFields(line).size(), 3u) << line;

    ASSERT_TRUE(actor.isTreeBuilt());
    const std::map<std::int32_t, std::int32_t>& table = actor.getParentTable();
    EXPECT_EQ(static_cast<std::int32_t>(table.size()), objects - 1);
    for (std::int32_t child = 1; child < objects; ++child) {
        const auto entry = table.find(child);
        ASSERT_NE(entry, table.end()) << child;
        const std::int32_t parent = entry->second;
        EXPECT_GE(parent, 0);
        EXPECT_LT(parent, child) << "parents come first, so the table has no cycle";
        if (parent >= 0 && parent < objects) {
            EXPECT_EQ(actor.getJointModel(child)->getParent(), actor.getJointModel(parent)) << child;
        }
    }
}

// The parts turn about their pivots, so a pivot must lie in its part, and a part must overlap
// the part it hangs from, or the limbs come apart at the joints.
TEST_F(CharacterJoints, PivotsSitInsideTheirPartsAndNeighboursOverlap)
{
    std::vector<Box> boxes(1);  // none for the base object
    for (std::int32_t i = 1; i < objects; ++i) {
        ASSERT_NE(meshOf(actor, i), nullptr);
        boxes.push_back(boxOf(*meshOf(actor, i)));
    }
    const auto axis = [](const qv_Vector& v, int a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; };
    for (std::int32_t i = 1; i < objects; ++i) {
        SCOPED_TRACE(actor.getObjectNames()[i]);
        const Box& b = boxes[i];
        for (int a = 0; a < 3; ++a) {
            EXPECT_GE(axis(pivot(i), a), axis(b.lo, a));
            EXPECT_LE(axis(pivot(i), a), axis(b.hi, a));
        }
        const std::int32_t parent = actor.getParentTable().at(i);
        if (parent == 0) continue;
        const Box& q = boxes[parent];
        for (int a = 0; a < 3; ++a)
            EXPECT_LT(std::max(axis(b.lo, a), axis(q.lo, a)), std::min(axis(b.hi, a), axis(q.hi, a)));
    }
}

// ---- the motions ----

// What the motion reader takes leniently: every key line must have exactly nine fields
// with an integer span, and the child section one block per part.
void expectMotionLayout(const std::string& text, std::int32_t parts)
{
    std::vector<std::string_view> parent, children;
    ASSERT_TRUE(
        sectionLines(text, "[PARENT OBJECT KEYFRAME DATA BEGIN]", "[PARENT OBJECT KEYFRAME DATA END]", parent));
    ASSERT_TRUE(
        sectionLines(text, "[CHILD OBJECT KEYFRAME DATA BEGIN]", "[CHILD OBJECT KEYFRAME DATA END]", children))
        << "no end of the child section";
    std::int32_t blocks = 0;
    std::vector<std::string_view> keys = parent;
    for (std::string_view line : children) {
        if (qv_contains(line, "BEGIN")) ++blocks;
        else if (!qv_contains(line, "END")) keys.push_back(line);
    }
    EXPECT_EQ(blocks, parts);
    for (std::string_view line : keys) {
        const std::vector<std::string_view> fields = qv_splitFields(line, ',');
        ASSERT_EQ(fields.size(), 9u) << line;
        EXPECT_FALSE(qv_contains(fields[7], ".")) << "spans are integers: " << line;
    }
}

struct MotionCase {
    const char* file;
    int minFrames, maxFrames;
};

void PrintTo(const MotionCase& c, std::ostream* os) { *os << c.file; }

class CharacterMotion : public LoadedCharacter, public testing::WithParamInterface<MotionCase> {};

TEST_P(CharacterMotion, PosesEveryJointAndKeepsTheLimbsTogether)
{
    const MotionCase& c = GetParam();
    expectMotionLayout(fileText(c.file), objects - 1);
    const Motion* motion = loadMotion(c.file);
    ASSERT_NE(motion, nullptr);
    ASSERT_EQ(static_cast<std::int32_t>(motion->getTrackCount()), objects);
    const std::int32_t length = motion->getLength();
    EXPECT_GE(length, c.minFrames);
    EXPECT_LE(length, c.maxFrames);
    for (std::int32_t t = 0; t < objects; ++t) {
        SCOPED_TRACE("joint " + std::to_string(t));
        const MotionTrack& track = motion->getTrack(static_cast<std::size_t>(t));
        ASSERT_GE(track.getKeyCount(), 2u);
        EXPECT_EQ(track.getTotalFrames(), length) << "all joints keep the same time";
        for (std::size_t k = 0; k < track.getKeyCount(); ++k) {
            const qv_Quaternion& key = track.getKeys()[k];
            EXPECT_NEAR(key.norm(), 1.0, 1e-4);
            EXPECT_GT(track.getFrames()[k], 1) << "a key with span 1 is never blended toward";
            EXPECT_GE(track.getTypes()[k], 0);
            EXPECT_LE(track.getTypes()[k], 3) << "walk, punch and kick blend; they neither jump nor hide";
            // The unnormalised blends pass near zero between nearly opposite quaternions.
            if (k > 0) {
                EXPECT_GT(qv_QuatDot(key, track.getKeys()[k - 1]), 0.2);
            }
            // Every joint but the hips only turns: its position is its offset from the
            // parent's pivot, as the joint setup places it.
            if (t >= 2) {
                const std::int32_t parent = actor.getParentTable().at(t);
                EXPECT_VECTOR_NEAR(track.getPositions()[k], pivot(t) - pivot(parent), 1e-3);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, CharacterMotion,
                         testing::Values(MotionCase{"walk.qvm", 50, 70}, MotionCase{"punch2.qvm", 36, 48},
                                         MotionCase{"kick2.qvm", 44, 60}),
                         [](const testing::TestParamInfo<MotionCase>& info) {
                             const std::string n = info.param.file;
                             return n.substr(0, n.find('.'));
                         });

class CharacterMotions : public LoadedCharacter {};

TEST_F(CharacterMotions, UseSlerpAndTheEaseTypes)
{
    std::set<std::int32_t> types;
    for (const char* file : {"walk.qvm", "punch2.qvm", "kick2.qvm"}) {
        const Motion* motion = loadMotion(file);
        ASSERT_NE(motion, nullptr) << file;
        for (std::size_t t = 0; t < motion->getTrackCount(); ++t)
            for (std::int32_t type : motion->getTrack(t).getTypes()) types.insert(type);
    }
    for (std::int32_t wanted : {INTERP_SMOOTH, INTERP_ACCEL, INTERP_DECEL})
        EXPECT_TRUE(types.count(wanted)) << wanted;
}

}  // namespace
