#ifndef QVTOOLKIT_FORMATS_VRML_VRML_SCENE_READER_H
#define QVTOOLKIT_FORMATS_VRML_VRML_SCENE_READER_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "qvtoolkit/formats/text/detail/mesh_reading.h"
#include "qvtoolkit/formats/vrml/detail/vrml_nodes.h"
#include "qvtoolkit/math/matrix.h"
#include "qvtoolkit/shape/material.h"

// Reads the faces of a VRML 2.0 scene into the lists a mesh is built from: the Shapes
// reached from the top nodes through Transform (translation, rotation, scale,
// scaleOrientation, center), Group, Anchor, Billboard and Collision children, the chosen
// child of a Switch and the first level of an LOD, each node a USE names once per use. A
// Shape's IndexedFaceSet gives its polygons (any number of corners, reversed with
// ccw FALSE), a Box, Sphere, Cylinder or Cone its triangles (vrml_primitives.h), all placed
// by the Transforms above them; a Transform that mirrors reverses the faces too, so that
// they keep facing out. Each Material node is one palette entry, the Shapes that use it
// sharing it. PROTO instances, Inline and other geometry are passed over and counted in
// the notes.
class qv_VrmlSceneReader {
public:
    // The work a read may do (nodes visited, points and corners added), so that USE upon
    // USE cannot blow a small file up: this many, plus WORK_PER_BYTE per byte of the text.
    static constexpr std::size_t BASE_WORK = std::size_t(1) << 20;
    static constexpr std::size_t WORK_PER_BYTE = 32;

    qv_VrmlSceneReader(std::string_view text, bool merge, bool keepLines);

    // False, with why and at which line, on a coordIndex entry that names no point of its
    // IndexedFaceSet, more vertices than a mesh holds, or too much work.
    bool read(const qv_VrmlScene& scene);

    // What a successful read passed over, one line each with its count.
    std::vector<std::string> notes() const;

    qv_MeshLists lists;  // the positions (its polygons are not used)
    qv_PolygonArray polygons;
    std::vector<std::int32_t> materialIds;
    std::vector<qv_Material> materials;
    std::vector<std::size_t> polygonLines;  // kept when asked for
    std::string why;
    std::size_t whyLine = 0;

private:
    struct Frame {
        qv_Matrix matrix;
        bool identity = true;
        bool mirrored = false;
    };

    bool fail(const std::string& reason, std::size_t line);
    bool spend(std::size_t work, std::size_t line);
    bool visit(const qv_VrmlNode* node, const Frame& frame, int depth);
    bool visitAll(const qv_VrmlField* field, const Frame& frame, int depth);
    bool shape(const qv_VrmlNode& node, const Frame& frame);
    bool faceSet(const qv_VrmlNode& node, const Frame& frame, std::int32_t material);
    bool points(const qv_VrmlNode* coordinate, const Frame& frame);
    bool primitive(const qv_VrmlNode& node, const Frame& frame, std::int32_t material);
    std::int32_t materialOf(const qv_VrmlNode* material);
    std::int32_t addPoint(const qv_Vector& p, const Frame& frame);

    // Plain values of a field of a node: up to `count` numbers (those the field lacks keep
    // the values given), the first integer, TRUE / FALSE.
    void numbers(const qv_VrmlNode& node, std::string_view name, double* values, int count) const;
    int integer(const qv_VrmlNode& node, std::string_view name, int absent) const;
    bool boolean(const qv_VrmlNode& node, std::string_view name, bool absent) const;
    Frame transformed(const qv_VrmlNode& transform, const Frame& frame) const;

    std::string_view text;
    bool keepLines;
    std::size_t work = 0;
    std::size_t workLimit;
    std::vector<std::int32_t> pointNumbers;  // the current face set's points, as vertex numbers
    std::map<const qv_VrmlNode*, std::int32_t> paletteEntries;
    std::size_t protoInstances = 0;
    std::map<std::string, std::size_t> skipped;  // by node type
};

#endif
