#ifndef QVTOOLKIT_RENDER_SHAPE_DRAWER_H
#define QVTOOLKIT_RENDER_SHAPE_DRAWER_H

// Drawers of plain (untextured) shapes: faces, points and edges of meshes and point sets,
// with the model's or the palette's colours and materials, in immediate mode or from
// client vertex arrays, and with one GL name per element in the selection pass
// (id * 3 + 0 for a face, + 1 for an edge, + 2 for a vertex). The GL context must be
// current; the drawers keep no state between calls besides the vertex-array flag.

#include <cstdint>

class qv_Model;

// Draw mode bits of a model as the drawers read them.
enum qv_DrawModeBits : std::int32_t {
    QV_DRAW_POINTS = 1,
    QV_DRAW_LINES = 2,
    QV_DRAW_FACES = 4,
    QV_DRAW_BACK_FACES = 8,   // together with QV_DRAW_FACES: back faces only
    QV_DRAW_BOTH_FACES = 16   // together with QV_DRAW_FACES: both sides, no culling
};

// Element kinds added to id * 3 for the selection names.
enum qv_PickElementKind : std::int32_t {
    QV_PICK_FACE = 0,
    QV_PICK_EDGE = 1,
    QV_PICK_VERTEX = 2
};

// Points of meshes (every vertex) and point sets (every shown point).
class qv_PointDrawer {
public:
    void draw(qv_Model* model, bool pickMode);
    void setVertexArrayMode(bool on) { vertexArray = on; }
    bool getVertexArrayMode() const { return vertexArray; }

private:
    bool vertexArray = false;
};

// Edges of meshes.
class qv_LineDrawer {
public:
    void draw(qv_Model* model, bool pickMode);
    void setVertexArrayMode(bool on) { vertexArray = on; }
    bool getVertexArrayMode() const { return vertexArray; }

private:
    bool vertexArray = false;
};

// Faces of meshes, flat or smooth, with one material or per-face palette materials.
// Sets culling and the polygon mode from the draw mode bits even when it draws nothing.
class qv_FaceDrawer {
public:
    void draw(qv_Model* model, bool lightsOn, std::int32_t drawMode, bool pickMode);
    void setVertexArrayMode(bool on) { vertexArray = on; }
    bool getVertexArrayMode() const { return vertexArray; }

private:
    bool vertexArray = false;
};

#endif
