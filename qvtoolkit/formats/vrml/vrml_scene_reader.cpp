/*
 * Walks a parsed scene from its roots and gathers vertices, polygons, a material palette and, if
 * asked, the line of each polygon. A Frame with the accumulated matrix is handed down the
 * recursion, and a Shape's geometry is placed by it as its points are added. Field values are
 * lexed from the source text when needed, so the nodes must come from that same text. Polygons,
 * material ids and kept lines grow in step, one entry per polygon. A shared work budget bounds the
 * whole walk, and the first failure ends it with a reason and a line.
 */
#include "qvtoolkit/formats/vrml/detail/vrml_scene_reader.h"

#include <algorithm>
#include <cmath>

#include "qvtoolkit/formats/text/detail/numbers.h"
#include "qvtoolkit/formats/vrml/detail/vrml_lexer.h"
#include "qvtoolkit/formats/vrml/detail/vrml_material.h"
#include "qvtoolkit/formats/vrml/detail/vrml_primitives.h"

namespace {

bool isNumber(const qv_VrmlToken& token)
{
    // The boolean words are ruled out by name, so that they are not converted to a number where
    // values are collected.
    return token.kind == qv_VrmlToken::WORD && token.isScalar() && token.text != "TRUE" && token.text != "FALSE";
}

bool isGroup(std::string_view type)
{
    return type == "Group" || type == "Anchor" || type == "Billboard" || type == "Collision";
}

// The rotation by `angle` about the axis (x, y, z), right-handed; the identity for an axis
// of no length.
qv_Matrix axisRotation(const double rotation[4])
{
    qv_Matrix m;
    const double length = std::sqrt(rotation[0] * rotation[0] + rotation[1] * rotation[1] + rotation[2] * rotation[2]);
    // Written as a negated comparison so that a NaN length also ends in the identity instead of
    // spreading through the matrix.
    if (!(length > 0.0) || !std::isfinite(length)) return m;
    const double x = rotation[0] / length, y = rotation[1] / length, z = rotation[2] / length;
    const double c = std::cos(rotation[3]), s = std::sin(rotation[3]), t = 1.0 - c;
    // The axis-angle formula for column vectors. A quarter turn about z has c = 0, s = 1, t = 1,
    // which takes (1, 0, 0) to (0, 1, 0).
    const double r[3][3] = {{t * x * x + c, t * x * y - s * z, t * x * z + s * y},
                            {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
                            {t * x * z - s * y, t * y * z + s * x, t * z * z + c}};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) m.m[i][j] = r[i][j];
    }
    return m;
}

// Compares exactly: a matrix that is off by a rounding error counts as a real transform, which
// costs a multiplication per point but changes no result noticeably.
bool isIdentity(const qv_RigidMatrix& m)
{
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (m.m[i][j] != (i == j ? 1.0 : 0.0)) return false;
        }
    }
    return true;
}

// The determinant of the upper left 3 x 3 part. Its sign tells whether the matrix mirrors, and so
// turns the winding of polygons around.
double determinant3(const qv_RigidMatrix& m)
{
    return m.m[0][0] * (m.m[1][1] * m.m[2][2] - m.m[1][2] * m.m[2][1]) -
           m.m[0][1] * (m.m[1][0] * m.m[2][2] - m.m[1][2] * m.m[2][0]) +
           m.m[0][2] * (m.m[1][0] * m.m[2][1] - m.m[1][1] * m.m[2][0]);
}

std::string counted(std::size_t count, const std::string& one, const std::string& many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

qv_VrmlSceneReader::qv_VrmlSceneReader(std::string_view text, bool merge, bool keepLines)
    : lists(merge), text(text), keepLines(keepLines), workLimit(BASE_WORK + WORK_PER_BYTE * text.size())
{
}

// Returns false so that a caller can record the reason and leave in one statement.
bool qv_VrmlSceneReader::fail(const std::string& reason, std::size_t line)
{
    why = reason;
    whyLine = line;
    return false;
}

// Charges work to one budget for the whole read, which grows with the text's size. Without it a
// short file could explode: twenty groups that each use the previous one twice already lead to
// over a million visits.
bool qv_VrmlSceneReader::spend(std::size_t amount, std::size_t line)
{
    work += amount;
    return work <= workLimit ||
           fail("USE repeats the scene's nodes more than a file of this size may (" + std::to_string(WORK_PER_BYTE) +
                    " points, corners or nodes a byte)",
                line);
}

bool qv_VrmlSceneReader::read(const qv_VrmlScene& scene)
{
    const Frame top;
    for (const qv_VrmlNode* node : scene.roots()) {
        if (!visit(node, top, 0)) return false;
    }
    return true;
}

// The counts are of visits, so a skipped node that is reached several times through USE counts
// each time.
std::vector<std::string> qv_VrmlSceneReader::notes() const
{
    std::vector<std::string> lines;
    if (protoInstances > 0) lines.push_back(counted(protoInstances, "PROTO instance", "PROTO instances") + " skipped");
    for (const auto& [type, count] : skipped)
        lines.push_back(counted(count, type + " node", type + " nodes") + " skipped");
    return lines;
}

bool qv_VrmlSceneReader::visit(const qv_VrmlNode* node, const Frame& frame, int depth)
{
    // An empty entry holds nothing to read and is no error.
    if (node == nullptr) return true;
    // Bounds the recursion, since USE can chain nodes deeper than they are nested in the text.
    if (depth > qv_VrmlScene::MAX_DEPTH)
        return fail("nodes nested deeper than " + std::to_string(qv_VrmlScene::MAX_DEPTH) + " (through USE)",
                    node->line);
    if (!spend(1, node->line)) return false;
    if (node->protoInstance) {
        ++protoInstances;
        return true;
    }
    const std::string_view type = node->type;
    if (type == "Transform") return visitAll(node->field("children"), transformed(*node, frame), depth);
    if (isGroup(type)) return visitAll(node->field("children"), frame, depth);
    if (type == "Switch") {
        // The default -1 chooses nothing, as does a number past the last choice: with two choices,
        // only 0 and 1 show one.
        const int choice = integer(*node, "whichChoice", -1);
        const qv_VrmlField* choices = node->field("choice");
        if (choices == nullptr || choice < 0 || static_cast<std::size_t>(choice) >= choices->nodes.size()) return true;
        return visit(choices->nodes[static_cast<std::size_t>(choice)], frame, depth + 1);
    }
    if (type == "LOD") {
        const qv_VrmlField* levels = node->field("level");
        // Reads only the first level, the most detailed by the VRML rules; reading the others too
        // would lay several versions of one object over each other.
        return levels == nullptr || levels->nodes.empty() || visit(levels->nodes.front(), frame, depth + 1);
    }
    if (type == "Shape") return shape(*node, frame);
    if (type == "Inline") ++skipped["Inline"];
    return true;  // nodes that hold no faces (lights, sensors, interpolators, ...)
}

bool qv_VrmlSceneReader::visitAll(const qv_VrmlField* field, const Frame& frame, int depth)
{
    if (field == nullptr) return true;
    for (const qv_VrmlNode* child : field->nodes) {
        if (!visit(child, frame, depth + 1)) return false;
    }
    return true;
}

qv_VrmlSceneReader::Frame qv_VrmlSceneReader::transformed(const qv_VrmlNode& transform, const Frame& frame) const
{
    double translation[3] = {0.0, 0.0, 0.0};
    double rotation[4] = {0.0, 0.0, 1.0, 0.0};
    double scale[3] = {1.0, 1.0, 1.0};
    double scaleOrientation[4] = {0.0, 0.0, 1.0, 0.0};
    double center[3] = {0.0, 0.0, 0.0};
    // Each call overwrites only the numbers the field supplies, so the neutral defaults above
    // stand for whatever is absent.
    numbers(transform, "translation", translation, 3);
    numbers(transform, "rotation", rotation, 4);
    numbers(transform, "scale", scale, 3);
    numbers(transform, "scaleOrientation", scaleOrientation, 4);
    numbers(transform, "center", center, 3);
    // T · C · R · SR · S · SR⁻¹ · C⁻¹, applied to the children's points.
    qv_Matrix move, toCenter, fromCenter, scaling;
    move.setTranslation(translation[0], translation[1], translation[2]);
    toCenter.setTranslation(center[0], center[1], center[2]);
    fromCenter.setTranslation(-center[0], -center[1], -center[2]);
    scaling.setScaling(scale[0], scale[1], scale[2]);
    const double unorientation[4] = {scaleOrientation[0], scaleOrientation[1], scaleOrientation[2],
                                     -scaleOrientation[3]};
    // The rightmost factor acts first. With center (1, 0, 0), scale 2 and translation (5, 0, 0),
    // the point (2, 0, 0) goes to (1, 0, 0), (2, 0, 0), (3, 0, 0) and ends at (8, 0, 0).
    const qv_Matrix local = move * toCenter * axisRotation(rotation) * axisRotation(scaleOrientation) * scaling *
                            axisRotation(unorientation) * fromCenter;
    // Keeping the outer frame lets points outside any effective transform be stored exactly as
    // written, without a multiplication.
    if (isIdentity(local)) return frame;
    Frame inner;
    // The outer matrix stands on the left, so a child's own transform is applied before those
    // around it.
    inner.matrix = frame.matrix * local;
    inner.identity = false;
    // Taken from the accumulated matrix, so two nested mirrors cancel: a scale of (-1, 1, 1)
    // inside another gives a positive determinant.
    inner.mirrored = determinant3(inner.matrix) < 0.0;
    return inner;
}

// Returns the palette index, or -1 for no material. Entries are remembered by node address, so a
// Material node reached again shares its entry instead of adding a copy.
std::int32_t qv_VrmlSceneReader::materialOf(const qv_VrmlNode* material)
{
    if (material == nullptr || material->protoInstance) return -1;
    const auto known = paletteEntries.find(material);
    if (known != paletteEntries.end()) return known->second;
    qv_VrmlMaterialFields fields;
    fields.forEach([&](std::string_view name, double* values, int count) { numbers(*material, name, values, count); });
    const auto entry = static_cast<std::int32_t>(materials.size());
    materials.push_back(fields.material());
    paletteEntries.emplace(material, entry);
    return entry;
}

bool qv_VrmlSceneReader::shape(const qv_VrmlNode& node, const Frame& frame)
{
    const qv_VrmlNode* appearance = node.child("appearance");
    // Done before the geometry is looked at, so a Shape without geometry still adds its Material
    // to the palette.
    const std::int32_t material = materialOf(appearance == nullptr ? nullptr : appearance->child("material"));
    const qv_VrmlNode* geometry = node.child("geometry");
    if (geometry == nullptr) return true;
    if (!spend(1, geometry->line)) return false;
    const std::string_view type = geometry->type;
    if (geometry->protoInstance) {
        ++protoInstances;
        return true;
    }
    if (type == "IndexedFaceSet") return faceSet(*geometry, frame, material);
    if (type == "Box" || type == "Sphere" || type == "Cylinder" || type == "Cone")
        return primitive(*geometry, frame, material);
    ++skipped[std::string(type)];  // lines, points, grids, extrusions, text
    return true;
}

// Returns the vertex number that polygons store. Callers take 0 as a sign that the mesh can hold
// no more.
std::int32_t qv_VrmlSceneReader::addPoint(const qv_Vector& p, const Frame& frame)
{
    if (frame.identity) return lists.add(p);
    qv_Vector placed = p;
    placed *= frame.matrix;
    return lists.add(placed);
}

bool qv_VrmlSceneReader::points(const qv_VrmlNode* coordinate, const Frame& frame)
{
    // Translates a Shape's point indices, counted from 0, to vertex numbers of the whole mesh. It
    // is rebuilt for every face set; without coordinates it stays empty, and any index other than
    // -1 then fails.
    pointNumbers.clear();
    if (coordinate == nullptr || coordinate->protoInstance) return true;
    const qv_VrmlField* field = coordinate->field("point");
    if (field == nullptr) return true;
    qv_VrmlLexer tokens(text, field->begin, field->end, field->line);
    double xyz[3];
    int have = 0;
    for (qv_VrmlToken token = tokens.next(); token.kind != qv_VrmlToken::END; token = tokens.next()) {
        if (!isNumber(token)) continue;
        xyz[have++] = qv_lenientReal(token.text);
        // A point is added only once three numbers are together; one or two left over at the end
        // are dropped.
        if (have < 3) continue;
        have = 0;
        if (!spend(1, token.line)) return false;
        const std::int32_t number = addPoint(qv_Vector(xyz[0], xyz[1], xyz[2]), frame);
        if (number == 0) return fail("more vertices than a mesh can hold", token.line);
        pointNumbers.push_back(number);
    }
    return true;
}

bool qv_VrmlSceneReader::faceSet(const qv_VrmlNode& node, const Frame& frame, std::int32_t material)
{
    if (!points(node.child("coord"), frame)) return false;
    const qv_VrmlField* indices = node.field("coordIndex");
    if (indices == nullptr) return true;
    // Clockwise order and a mirroring frame each call for a reversal, and both together cancel:
    // ccw FALSE under a mirror keeps the order as written.
    const bool reversed = !boolean(node, "ccw", true) != frame.mirrored;
    std::size_t polygonLine = 0;
    // Ends the polygon begun (one without corners is none); the last needs no -1.
    const auto endPolygon = [&] {
        // Keeps a repeated -1, or one at the start of the list, from making an empty polygon.
        if (polygons.numbers.size() == polygons.openStart()) return;
        if (reversed) std::reverse(polygons.numbers.begin() + static_cast<std::ptrdiff_t>(polygons.openStart()),
                                   polygons.numbers.end());
        polygons.endPolygon();
        materialIds.push_back(material);
        if (keepLines) polygonLines.push_back(polygonLine);
    };
    qv_VrmlLexer tokens(text, indices->begin, indices->end, indices->line);
    for (qv_VrmlToken token = tokens.next(); token.kind != qv_VrmlToken::END; token = tokens.next()) {
        if (!isNumber(token)) continue;
        const std::int32_t value = qv_lenientInteger(token.text);
        if (value == -1) {
            endPolygon();
            continue;
        }
        if (value < 0 || static_cast<std::size_t>(value) >= pointNumbers.size()) {
            // Removes the corners gathered so far, so that the polygon list holds only ended
            // polygons after the failure.
            polygons.dropOpenPolygon();
            return fail("a coordIndex entry names point " + std::to_string(value) + ", its Shape has " +
                            std::to_string(pointNumbers.size()) + " (counted from 0)",
                        token.line);
        }
        if (!spend(1, token.line)) return false;
        // Must come before the corner is pushed: the still empty polygon marks this as its first
        // corner, whose line is the one kept.
        if (polygons.numbers.size() == polygons.openStart()) polygonLine = token.line;
        polygons.numbers.push_back(pointNumbers[static_cast<std::size_t>(value)]);
    }
    endPolygon();
    return true;
}

bool qv_VrmlSceneReader::primitive(const qv_VrmlNode& node, const Frame& frame, std::int32_t material)
{
    qv_VrmlPrimitive made;
    if (node.type == "Box") {
        double size[3] = {2.0, 2.0, 2.0};
        numbers(node, "size", size, 3);
        made = qv_VrmlPrimitive::box(size[0], size[1], size[2]);
    } else if (node.type == "Sphere") {
        double radius = 1.0;
        numbers(node, "radius", &radius, 1);
        made = qv_VrmlPrimitive::sphere(radius);
    } else if (node.type == "Cylinder") {
        double radius = 1.0, height = 2.0;
        numbers(node, "radius", &radius, 1);
        numbers(node, "height", &height, 1);
        made = qv_VrmlPrimitive::cylinder(radius, height, boolean(node, "side", true), boolean(node, "top", true),
                                          boolean(node, "bottom", true));
    } else {
        double radius = 1.0, height = 2.0;
        numbers(node, "bottomRadius", &radius, 1);
        numbers(node, "height", &height, 1);
        made = qv_VrmlPrimitive::cone(radius, height, boolean(node, "side", true), boolean(node, "bottom", true));
    }
    // Charged before anything is added to the mesh. A box costs 24 points plus 36 corners, so 60.
    if (!spend(made.points.size() + 3 * made.triangles.size(), node.line)) return false;
    std::vector<std::int32_t> vertices;
    for (const qv_Vector& p : made.points) {
        vertices.push_back(addPoint(p, frame));
        if (vertices.back() == 0) return fail("more vertices than a mesh can hold", node.line);
    }
    for (const auto& triangle : made.triangles) {
        for (int k = 0; k < 3; ++k)
            polygons.numbers.push_back(vertices[static_cast<std::size_t>(triangle[frame.mirrored ? 2 - k : k])]);
        polygons.endPolygon();
        materialIds.push_back(material);
        if (keepLines) polygonLines.push_back(node.line);
    }
    return true;
}

// Fills the values in order and leaves those without a number untouched, so callers must set
// defaults first: a scale holding only 2 gives (2, 1, 1).
void qv_VrmlSceneReader::numbers(const qv_VrmlNode& node, std::string_view name, double* values, int count) const
{
    const qv_VrmlField* field = node.field(name);
    if (field == nullptr) return;
    qv_VrmlLexer tokens(text, field->begin, field->end, field->line);
    int k = 0;
    for (qv_VrmlToken token = tokens.next(); k < count && token.kind != qv_VrmlToken::END; token = tokens.next()) {
        if (isNumber(token)) values[k++] = qv_lenientReal(token.text);
    }
}

int qv_VrmlSceneReader::integer(const qv_VrmlNode& node, std::string_view name, int absent) const
{
    double value = absent;
    numbers(node, name, &value, 1);
    // The range is checked before the cast because converting a double outside int is undefined.
    // NaN fails the comparisons too and gives the default.
    return value >= -2147483648.0 && value <= 2147483647.0 ? static_cast<int>(value) : absent;
}

bool qv_VrmlSceneReader::boolean(const qv_VrmlNode& node, std::string_view name, bool absent) const
{
    const qv_VrmlField* field = node.field(name);
    if (field == nullptr) return absent;
    // Only the first token counts; anything but the two boolean words falls back to the default.
    const qv_VrmlToken token = qv_VrmlLexer(text, field->begin, field->end, field->line).next();
    if (token.text == "TRUE") return true;
    if (token.text == "FALSE") return false;
    return absent;
}
