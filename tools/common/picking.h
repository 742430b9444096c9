#ifndef QV_TOOLS_COMMON_PICKING_H
#define QV_TOOLS_COMMON_PICKING_H

// What lies under a window point, through the engine's picking: every part is picked with
// its faces, edges and vertices; of the faces hit, the one nearest to the camera along the
// ray through the point is the answer, with the edge and the vertex of that face that were
// hit as well (when one was). The pick pass runs in the GL context current at the call.

#include <memory>
#include <string>
#include <vector>

#include "qvtoolkit/math/vector.h"
#include "tools/common/file_content.h"

class qv_RenderEngine;
class qv_Scene;

namespace qvtools {

struct PickedElement {
    bool found = false;
    std::string partName;
    const FileContent::Part* part = nullptr;
    int face = -1;
    int edge = -1;    // -1 when no edge of the face was under the point
    int vertex = -1;  // -1 when no corner of the face was under the point
    qv_Vector point;  // where the ray meets the face, in world coordinates
    std::vector<qv_Vector> corners;  // of the face, in world coordinates
};

// pickSize is the side of the picked square in pixels.
PickedElement pickAt(qv_RenderEngine& engine, const std::vector<FileContent*>& contents, int x, int y,
                     int pickSize);

// "face 12 of body at (0.10, 1.25, -3.00), edge 30, vertex 7" or "nothing".
std::string describe(const PickedElement& picked);

// Shows a picked face on top of everything: filled red, outlined yellow, its vertex (when
// one was picked) as a large dot. Lives in the scene's overlay list while it lives.
class PickHighlight {
public:
    explicit PickHighlight(qv_Scene& scene);
    ~PickHighlight();
    PickHighlight(const PickHighlight&) = delete;
    PickHighlight& operator=(const PickHighlight&) = delete;

    void show(const PickedElement& picked);
    void hide();

private:
    struct Parts;
    qv_Scene& scene;
    std::unique_ptr<Parts> parts;
};

}  // namespace qvtools

#endif
