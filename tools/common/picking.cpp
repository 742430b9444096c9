/*
 * Turns a window point into a picked face and marks that face in the scene. pickAt takes only
 * candidates from the engine's pick pass, then intersects its own ray with the candidate faces to
 * choose the nearest one and get the world point. Edge and vertex hits are matched to that face in
 * a second walk over the same result. The PickedElement carries world-space corners and a pointer
 * to its part, which describe and PickHighlight::show then read. PickHighlight owns its overlay
 * models and lends their addresses to the scene.
 */
#include "tools/common/picking.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "qvtoolkit/render/pick_result.h"
#include "qvtoolkit/render/render_engine.h"
#include "qvtoolkit/scene/model.h"
#include "qvtoolkit/scene/scene.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "qvtoolkit/shape/point.h"

namespace qvtools {

namespace {

// Draw mode bits: points, lines, faces.
constexpr std::int32_t kAllElements = 1 | 2 | 4;

// Distance along the ray (origin o, direction d) to triangle (a, b, c); negative for a miss.
double rayTriangle(const qv_Vector& o, const qv_Vector& d, const qv_Vector& a, const qv_Vector& b, const qv_Vector& c)
{
    // Möller-Trumbore intersection: u and v are the weights of b and c at the hit point, so it
    // lies inside when neither is negative and their sum is at most 1.
    const qv_Vector e1 = b - a, e2 = c - a;
    const qv_Vector p = d ^ e2;
    const double det = e1 * p;
    // Near zero the ray is parallel to the triangle's plane or the triangle has no area, and the
    // divisions below would be meaningless.
    if (std::fabs(det) < 1e-12) return -1.0;
    const qv_Vector s = o - a;
    const double u = (s * p) / det;
    // The slack keeps a ray through the shared edge of two triangles from missing both by
    // rounding.
    if (u < -1e-6 || u > 1 + 1e-6) return -1.0;
    const qv_Vector q = s ^ e1;
    const double v = (d * q) / det;
    if (v < -1e-6 || u + v > 1 + 1e-6) return -1.0;
    // Measured in lengths of d, which need not be 1, so the hit point is o + d * t.
    return (e2 * q) / det;
}

const FileContent::Part* partOf(const std::vector<FileContent*>& contents, const qv_Model* model)
{
    for (FileContent* content : contents)
        for (const FileContent::Part& part : content->getParts())
            if (part.model == model) return &part;
    return nullptr;
}

std::vector<qv_Vector> faceCorners(const qv_IndexFaceSet& mesh, const qv_Model& model, int face)
{
    std::vector<qv_Vector> corners;
    const qv_Matrix world = model.getWorldMatrix();
    for (int k = 0; k < mesh.getCornerCount(); ++k) {
        qv_Vector p = mesh.getVertexPosition(mesh.getFaceVertex(face, k));
        p *= world;
        corners.push_back(p);
    }
    return corners;
}

bool faceHasVertex(const qv_IndexFaceSet& mesh, int face, int vertex)
{
    for (int k = 0; k < mesh.getCornerCount(); ++k)
        if (mesh.getFaceVertex(face, k) == vertex) return true;
    return false;
}

bool faceHasEdge(const qv_IndexFaceSet& mesh, int face, int edge)
{
    const std::vector<std::uint32_t>& edges = mesh.getEdgeList();
    const std::size_t at = static_cast<std::size_t>(edge) * 2;
    // Each edge takes two entries, its end vertices: edge 3 is at 6 and 7, so the list needs at
    // least 8 entries.
    if (edge < 0 || at + 1 >= edges.size()) return false;
    return faceHasVertex(mesh, face, static_cast<int>(edges[at])) &&
           faceHasVertex(mesh, face, static_cast<int>(edges[at + 1]));
}

}  // namespace

PickedElement pickAt(qv_RenderEngine& engine, const std::vector<FileContent*>& contents, int x, int y,
                     int pickSize)
{
    PickedElement picked;
    // Every part takes part in the pass with all its elements, then is drawn as before.
    struct Saved {
        qv_Model* model;
        std::int32_t drawMode;
        bool pickMode;
    };
    // Holds each part's own settings during the pass; without the restore below, the parts would
    // go on being drawn with the extra elements.
    std::vector<Saved> saved;
    for (FileContent* content : contents) {
        for (const FileContent::Part& part : content->getParts()) {
            saved.push_back(Saved{part.model, part.model->getDrawMode(), part.model->getPickMode()});
            // The bits are added to the mode, not put in its place: 16 becomes 23 for the pass.
            part.model->setDrawMode(part.model->getDrawMode() | kAllElements);
            part.model->setPickMode(true);
        }
    }
    qv_PickResult result;
    engine.pick(&result, pickSize, x, y);
    for (const Saved& s : saved) {
        s.model->setDrawMode(s.drawMode);
        s.model->setPickMode(s.pickMode);
    }

    qv_Vector nearPoint, farPoint;
    if (!engine.screenToWorld(x, y, 1.0, &nearPoint) || !engine.screenToWorld(x, y, 2.0, &farPoint)) return picked;
    qv_Vector direction = farPoint - nearPoint;
    // One step back from the first point, so t = 1 is nearPoint and t = 2 is farPoint. Surfaces
    // nearer than nearPoint still get a t between 0 and 1.
    const qv_Vector origin = nearPoint - direction;

    double nearest = std::numeric_limits<double>::infinity();
    for (int i = 0; i < result.size(); ++i) {
        if (result.getElementKind(i) != QV_PICKED_FACE) continue;
        const FileContent::Part* part = partOf(contents, result.getModel(i));
        const qv_IndexFaceSet* mesh = part ? meshOf(part->shape) : nullptr;
        const int face = result.getElementID(i);
        if (!mesh || face < 0 || face >= mesh->getFaceCount()) continue;
        const std::vector<qv_Vector> corners = faceCorners(*mesh, *part->model, face);
        // The face is split into a fan around corner 0: four corners give the triangles 0 1 2 and
        // 0 2 3, fewer than three give none.
        for (std::size_t k = 1; k + 1 < corners.size(); ++k) {
            const double t = rayTriangle(origin, direction, corners[0], corners[k], corners[k + 1]);
            // On equal distances the earlier hit stays.
            if (t < 0 || t >= nearest) continue;
            nearest = t;
            picked.found = true;
            picked.part = part;
            picked.partName = part->name;
            picked.face = face;
            picked.point = origin + direction * t;
            picked.corners = corners;
        }
    }
    if (!picked.found) return picked;

    const qv_IndexFaceSet& mesh = *meshOf(picked.part->shape);
    // Hits on other models or on other faces' edges and vertices are passed over; of those that
    // fit, the first in the result is kept.
    for (int i = 0; i < result.size(); ++i) {
        if (result.getModel(i) != picked.part->model) continue;
        const int id = result.getElementID(i);
        if (result.getElementKind(i) == QV_PICKED_VERTEX && picked.vertex < 0 && faceHasVertex(mesh, picked.face, id))
            picked.vertex = id;
        if (result.getElementKind(i) == QV_PICKED_EDGE && picked.edge < 0 && faceHasEdge(mesh, picked.face, id))
            picked.edge = id;
    }
    return picked;
}

std::string describe(const PickedElement& picked)
{
    if (!picked.found) return "nothing";
    // A long part name is cut to fit the buffer; edge and vertex are appended to the string
    // afterwards, so they are not lost.
    char text[256];
    std::snprintf(text, sizeof text, "face %d of %s at (%.3f, %.3f, %.3f)", picked.face, picked.partName.c_str(),
                  picked.point.x, picked.point.y, picked.point.z);
    std::string out = text;
    if (picked.edge >= 0) out += ", edge " + std::to_string(picked.edge);
    if (picked.vertex >= 0) out += ", vertex " + std::to_string(picked.vertex);
    return out;
}

// The scene is given the addresses of these models, so they must leave its overlay list before
// they are destroyed; the destructor sees to that through hide().
struct PickHighlight::Parts {
    qv_IndexFaceSet face;
    qv_Model faceModel;
    qv_Point dot;
    qv_Model dotModel;
};

PickHighlight::PickHighlight(qv_Scene& owner) : scene(owner), parts(std::make_unique<Parts>())
{
    qv_Material red;
    // With only emission left, the red does not depend on the scene's lights.
    red.setAmbient(0.0, 0.0, 0.0);
    red.setDiffuse(0.0, 0.0, 0.0);
    red.setSpecular(0.0, 0.0, 0.0);
    red.setEmission(0.9, 0.1, 0.1);
    parts->faceModel.setMaterial(red);
    parts->faceModel.setLineColor(1.0f, 0.9f, 0.0f);
    parts->faceModel.setLineWidth(2.0);
    parts->dotModel.setShape(&parts->dot);
    parts->dotModel.setPointColor(0.1f, 0.2f, 1.0f);
    parts->dotModel.setPointSize(7.0);
}

PickHighlight::~PickHighlight() { hide(); }

void PickHighlight::show(const PickedElement& picked)
{
    // Clearing first keeps a repeated show from adding the models twice, and leaves nothing marked
    // when the new pick is empty.
    hide();
    if (!picked.found || picked.corners.size() < 3) return;
    qv_ParserData::PolygonList polygon(1);
    // Corner numbers start at 1 here: a triangle becomes 1, 2, 3.
    for (std::size_t k = 0; k < picked.corners.size(); ++k) polygon[0].push_back(static_cast<std::int32_t>(k + 1));
    if (!parts->face.buildMesh(picked.corners, polygon, nullptr, 1)) return;
    parts->faceModel.setShape(&parts->face);
    // Faces from both sides, with their outline.
    parts->faceModel.setDrawMode(4 | 16 | 2);
    scene.addOverlayModel(&parts->faceModel);
    if (picked.vertex >= 0) {
        // Unlike the face, built from the stored corners, the dot is looked up in the part again,
        // so the part must still exist.
        const qv_IndexFaceSet& mesh = *meshOf(picked.part->shape);
        qv_Vector p = mesh.getVertexPosition(picked.vertex);
        p *= picked.part->model->getWorldMatrix();
        parts->dot.clearPoints();
        parts->dot.appendPoint(p);
        scene.addOverlayModel(&parts->dotModel);
    }
}

void PickHighlight::hide()
{
    scene.removeOverlayModel(&parts->faceModel);
    scene.removeOverlayModel(&parts->dotModel);
}

}  // namespace qvtools
