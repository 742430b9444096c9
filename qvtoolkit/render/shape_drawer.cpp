/*
 * Draws the vertices, edges and faces of meshes, and the points of point sets, as OpenGL 1.1
 * primitives. The draw methods follow one pattern: set the GL state they depend on, cast the shape
 * to a kind they can draw, then either emit one named primitive per element for picking or let the
 * material modes of model and shape choose the colours. Points and lines share one mode table,
 * while faces also need normals and lighting. GL forbids pushing names between glBegin and glEnd,
 * so the selection paths open a new primitive for each element.
 */
#include "qvtoolkit/render/shape_drawer.h"

#include "qvtoolkit/render/detail/gl_helpers.h"

#include "qvtoolkit/scene/model.h"
#include "qvtoolkit/shape/color.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "qvtoolkit/shape/material.h"
#include "qvtoolkit/shape/point.h"
#include "qvtoolkit/shape/shape.h"

#include <GL/gl.h>

#include <cstddef>
#include <vector>

// Sections: colours and materials; shape kinds; point drawer; line drawer; face drawer.

namespace {

// Object types drawn as meshes and as point sets. Only classes of those kinds are drawn, so
// a shape that merely carries such a type is never read as a mesh it is not.
bool isMeshType(std::int32_t type)
{
    return type == 13 || type == 14 || type == 15 || type == 17 || type == 18 || type == QV_INDEX_FACE_SET;
}

bool isPointSetType(std::int32_t type) { return type == QV_POINT || type == 62; }

qv_IndexFaceSet* asMesh(qv_Shape* shape)
{
    // Null comes back for a null shape, for a type number outside the list and for an object whose
    // class does not fit its number, so callers need to test only the result.
    return shape && isMeshType(shape->getObjectType()) ? dynamic_cast<qv_IndexFaceSet*>(shape) : nullptr;
}

qv_Point* asPointSet(qv_Shape* shape)
{
    return shape && isPointSetType(shape->getObjectType()) ? dynamic_cast<qv_Point*>(shape) : nullptr;
}

void setColor(const qv_Color& c)
{
    GLfloat rgba[4];
    qv_colorToFloats(c, rgba);
    // By default the current colour shows only while lighting is off, so callers switch lighting
    // off before they come here.
    glColor4fv(rgba);
}

void setMaterialColor(GLenum which, const qv_Color& c)
{
    GLfloat rgba[4];
    qv_colorToFloats(c, rgba);
    // Only the front material is set. With GL's default one-sided lighting it also colours back
    // faces when culling lets them through.
    glMaterialfv(GL_FRONT, which, rgba);
}

// The material and colour calls of qv_applyMaterial without the lighting switch: the only
// part that may be issued between glBegin and glEnd.
void materialCalls(const qv_Material& m, bool lit)
{
    // With lighting off GL ignores glMaterial, so the ambient colour becomes the current colour
    // and stands for the whole material.
    if (lit) {
        setMaterialColor(GL_AMBIENT, m.getAmbient());
        setMaterialColor(GL_DIFFUSE, m.getDiffuse());
        setMaterialColor(GL_SPECULAR, m.getSpecular());
        setMaterialColor(GL_EMISSION, m.getEmission());
        glMaterialf(GL_FRONT, GL_SHININESS, static_cast<GLfloat>(m.getShininess()));
    } else {
        setColor(m.getAmbient());
    }
}

// The shape's single material when the model's is not used: the first palette material, or
// the shape's default material while its palette list is empty.
const qv_Material& shapeMaterial(const qv_Shape* shape)
{
    const std::vector<qv_Material>& list = shape->getMaterialList();
    // The result refers into the shape itself, so it must not be kept across a change of the
    // palette.
    return list.empty() ? shape->getDefaultMaterial() : list.front();
}

const qv_Material& faceMaterial(const qv_Model* model, bool useModel)
{
    const qv_Shape* shape = model->getShape();
    // The effective material is dereferenced without a test: a model drawn here must have one.
    if (useModel || !shape) return *model->getEffectiveMaterial();
    return shapeMaterial(shape);
}

const qv_Color& pointColor(const qv_Model* model, bool useModel)
{
    // The shape is not tested here; the draw methods return early for a model without one.
    if (!useModel) return shapeMaterial(model->getShape()).getAmbient();
    const qv_Color* c = model->getEffectivePointColor();
    // An explicit point colour wins; without one the ambient part of the model's material is used,
    // the same part that unlit faces show.
    return c ? *c : model->getEffectiveMaterial()->getAmbient();
}

const qv_Color& lineColor(const qv_Model* model, bool useModel)
{
    if (!useModel) return shapeMaterial(model->getShape()).getAmbient();
    const qv_Color* c = model->getEffectiveLineColor();
    return c ? *c : model->getEffectiveMaterial()->getAmbient();
}

// How the model and shape material modes select colours for points and edges.
enum class ColorChoice { None, PerElement, Shape, Model };

ColorChoice colorChoice(int modelMode, int shapeMode)
{
    // Model mode 1 takes the model's colour whatever the shape says, so modes (1, 2) give Model.
    // Model mode 2 hands the choice to the shape: (2, 2) gives PerElement and (2, 1) gives Shape.
    // Other pairs, such as (2, 0), give None, and the callers then draw nothing.
    if (modelMode == 2 && shapeMode == 2) return ColorChoice::PerElement;
    if (modelMode == 2 && shapeMode == 1) return ColorChoice::Shape;
    if (modelMode == 1) return ColorChoice::Model;
    return ColorChoice::None;
}

// GL reads three consecutive floats from the address of x, so x, y and z must stay adjacent and in
// this order in qv_FloatVector.
void vertex(const qv_FloatVector& p) { glVertex3fv(&p.x); }

}  // namespace

void qv_applyMaterial(const qv_Material& material, bool lit)
{
    // The switch is a glEnable or glDisable call, which GL rejects between glBegin and glEnd. Call
    // this function before opening a primitive.
    qv_setLighting(lit);
    materialCalls(material, lit);
}

void qv_setLighting(bool lit)
{
    if (lit)
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
}

void qv_colorToFloats(const qv_Color& color, float rgba[4])
{
    rgba[0] = static_cast<float>(color.getRed());
    rgba[1] = static_cast<float>(color.getGreen());
    rgba[2] = static_cast<float>(color.getBlue());
    rgba[3] = static_cast<float>(color.getAlpha());
}

void qv_useClientArrays(bool vertices, bool normals, bool texCoords)
{
    // Sets each array on or off explicitly, because client state outlives a draw: a normal or
    // coordinate array left enabled by an earlier shape would make GL read through a stale pointer
    // in the next array draw.
    if (vertices)
        glEnableClientState(GL_VERTEX_ARRAY);
    else
        glDisableClientState(GL_VERTEX_ARRAY);
    if (normals)
        glEnableClientState(GL_NORMAL_ARRAY);
    else
        glDisableClientState(GL_NORMAL_ARRAY);
    if (texCoords)
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    else
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    // No drawer here supplies a colour array, and an enabled one would replace the colour set with
    // glColor.
    glDisableClientState(GL_COLOR_ARRAY);
}

// ---- points ----

namespace {

void meshPointNames(const qv_IndexFaceSet* mesh)
{
    glDisableClientState(GL_VERTEX_ARRAY);
    const std::vector<qv_FloatVector>& positions = mesh->getVertexArray();
    const int count = mesh->getVertexCount();
    for (int i = 0; i < count; ++i) {
        // The name packs element id and kind. Vertex 5 gets 5 * 3 + 2 = 17, and a reader of the
        // hit gets the id back as 17 / 3 = 5 and the kind as 17 % 3 = 2.
        glPushName(static_cast<GLuint>(i * 3 + QV_PICK_VERTEX));
        glBegin(GL_POINTS);
        vertex(positions[static_cast<std::size_t>(i)]);
        glEnd();
        glPopName();
    }
}

void meshPoints(const qv_IndexFaceSet* mesh, const qv_Color& color, bool vertexArray)
{
    setColor(color);
    const std::vector<qv_FloatVector>& positions = mesh->getVertexArray();
    const int count = mesh->getVertexCount();
    if (vertexArray) {
        qv_useClientArrays(true, false, false);
        // Stride 0 means tightly packed positions. GL reads them during the glDrawArrays call, so
        // the vector has to stay unchanged only until then.
        glVertexPointer(3, GL_FLOAT, 0, positions.data());
        glDrawArrays(GL_POINTS, 0, count);
    } else {
        glBegin(GL_POINTS);
        for (int i = 0; i < count; ++i) vertex(positions[static_cast<std::size_t>(i)]);
        glEnd();
    }
}

void pointSetNames(const qv_Point* points)
{
    glDisableClientState(GL_VERTEX_ARRAY);
    // Ids may have gaps, so the loop asks the set for the next id after the current one. It starts
    // from -1 and ends at a negative id, which also covers an empty set.
    for (int id = points->getNextID(-1); id >= 0; id = points->getNextID(id)) {
        if (points->getDrawFlag(id) != 1) continue;
        // The name carries the point's own id, not its position in the loop, so a hit stays
        // correct when hidden or missing ids are skipped.
        glPushName(static_cast<GLuint>(id * 3 + QV_PICK_VERTEX));
        glBegin(GL_POINTS);
        vertex(*points->getPosition(id));
        glEnd();
        glPopName();
    }
}

void pointSetPoints(const qv_Point* points, const qv_Color& color, bool vertexArray)
{
    setColor(color);
    const int count = points->getPointCount();
    // The array path draws every stored position, so it needs ids without gaps and no
    // hidden point.
    if (vertexArray && count == points->getHighestID() + 1 && points->getHiddenCount() == 0) {
        qv_useClientArrays(true, false, false);
        glVertexPointer(3, GL_FLOAT, 0, points->getPositionArray().data());
        glDrawArrays(GL_POINTS, 0, count);
        return;
    }
    glBegin(GL_POINTS);
    for (int id = points->getNextID(-1); id >= 0; id = points->getNextID(id))
        if (points->getDrawFlag(id) == 1) vertex(*points->getPosition(id));
    glEnd();
}

void pointSetColoredPoints(const qv_Model* model, const qv_Point* points)
{
    const int paletteSize = points->getMaterialCount();
    // The flag is needed because previous starts at -1, which is also the value for "no palette
    // colour". Without it, a first point that has no palette colour would keep whatever colour GL
    // held before.
    bool first = true;
    int previous = -1;
    glBegin(GL_POINTS);
    for (int id = points->getNextID(-1); id >= 0; id = points->getNextID(id)) {
        if (points->getDrawFlag(id) != 1) continue;
        int k = points->getColorID(id);
        // Ids outside the palette fold into -1, the model's colour. With 4 palette entries, the
        // colour ids 1, 1, 7, -1, 2 become 1, 1, -1, -1, 2 and cause three colour calls: at the
        // first, third and fifth point.
        if (k < 0 || k >= paletteSize) k = -1;
        if (first || k != previous) {
            setColor(k == -1 ? pointColor(model, true) : points->getMaterialAt(k).getAmbient());
            first = false;
            previous = k;
        }
        vertex(*points->getPosition(id));
    }
    glEnd();
}

}  // namespace

void qv_PointDrawer::draw(qv_Model* model, bool pickMode)
{
    if (!model) return;
    qv_Shape* shape = model->getShape();
    if (!shape) return;
    const int shapeMode = shape->getMaterialMode();
    const int modelMode = model->getMaterialMode();
    // Points take their colour from glColor, which lighting would override. Lighting stays off
    // afterwards, so a later drawer has to set the state it needs.
    glDisable(GL_LIGHTING);
    glPointSize(static_cast<GLfloat>(model->getPointSize()));

    const qv_IndexFaceSet* mesh = asMesh(shape);
    const qv_Point* points = asPointSet(shape);
    // The pick branch comes before the material modes are looked at, so an element whose modes
    // draw nothing can still be hit.
    if (pickMode) {
        if (mesh) meshPointNames(mesh);
        if (points) pointSetNames(points);
        return;
    }
    const ColorChoice choice = colorChoice(modelMode, shapeMode);
    if (choice == ColorChoice::None) return;
    if (mesh) {
        // Meshes have no per-vertex colours: per-element means the model's colour.
        meshPoints(mesh, pointColor(model, choice != ColorChoice::Shape), vertexArray);
    } else if (points) {
        if (choice == ColorChoice::PerElement)
            pointSetColoredPoints(model, points);
        else
            pointSetPoints(points, pointColor(model, choice == ColorChoice::Model), vertexArray);
    }
}

// ---- lines ----

void qv_LineDrawer::draw(qv_Model* model, bool pickMode)
{
    if (!model) return;
    qv_Shape* shape = model->getShape();
    if (!shape) return;
    const int shapeMode = shape->getMaterialMode();
    const int modelMode = model->getMaterialMode();
    // Same reason as for points: the line colour comes from glColor.
    glDisable(GL_LIGHTING);
    glLineWidth(static_cast<GLfloat>(model->getLineWidth()));

    const qv_IndexFaceSet* mesh = asMesh(shape);
    if (!mesh) return;
    const std::vector<qv_FloatVector>& positions = mesh->getVertexArray();
    const std::vector<std::uint32_t>& edges = mesh->getEdgeList();
    if (pickMode) {
        glDisableClientState(GL_VERTEX_ARRAY);
        // Edges are stored as pairs of vertex indices. The test on i + 1 ends the loop at once for
        // an empty list and keeps a single left-over index from being read as a pair.
        for (std::size_t i = 0; i + 1 < edges.size(); i += 2) {
            // Dividing i by 2 turns the list position into the edge id: i = 4 is edge 2, named 2 *
            // 3 + 1 = 7.
            glPushName(static_cast<GLuint>((i / 2) * 3 + QV_PICK_EDGE));
            glBegin(GL_LINES);
            vertex(positions[edges[i]]);
            vertex(positions[edges[i + 1]]);
            glEnd();
            glPopName();
        }
        return;
    }
    const ColorChoice choice = colorChoice(modelMode, shapeMode);
    if (choice == ColorChoice::None) return;
    // Edges have no colours of their own, so the per-element choice falls back to the model's
    // colour just as the Model choice does.
    setColor(lineColor(model, choice != ColorChoice::Shape));
    if (vertexArray) {
        qv_useClientArrays(true, false, false);
        glVertexPointer(3, GL_FLOAT, 0, positions.data());
        glDrawElements(GL_LINES, static_cast<GLsizei>(edges.size()), GL_UNSIGNED_INT, edges.data());
    } else {
        glBegin(GL_LINES);
        for (std::uint32_t v : edges) vertex(positions[v]);
        glEnd();
    }
}

// ---- faces ----

bool qv_facePrimitive(const qv_IndexFaceSet* mesh, unsigned int& primitive, int& corners)
{
    // Three corners give triangles and other non-zero counts give quads. With 0 corners the result
    // is false, and callers must then draw nothing, although primitive has been written.
    corners = mesh->getCornerCount();
    primitive = corners == 3 ? GL_TRIANGLES : GL_QUADS;
    return corners != 0;
}

void qv_drawFaceNames(const qv_IndexFaceSet* mesh)
{
    GLenum primitive;
    int n;
    if (!qv_facePrimitive(mesh, primitive, n)) return;
    const std::vector<qv_FloatVector>& positions = mesh->getVertexArray();
    const std::vector<std::uint32_t>& indices = mesh->getFaceIndexArray();
    const int faces = mesh->getFaceCount();
    for (int f = 0; f < faces; ++f) {
        glPushName(static_cast<GLuint>(f * 3 + QV_PICK_FACE));
        // GL_POLYGON takes triangles and quads alike, so one loop serves both corner counts.
        glBegin(GL_POLYGON);
        // Face f owns the n indices from f * n on: with quads, face 2 reads index entries 8 to 11.
        for (int k = 0; k < n; ++k) vertex(positions[indices[static_cast<std::size_t>(f * n + k)]]);
        glEnd();
        glPopName();
    }
}

namespace {

void faceNames(const qv_IndexFaceSet* mesh)
{
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    qv_drawFaceNames(mesh);
}

void smoothFaces(qv_IndexFaceSet* mesh, const qv_Material& material, bool lightsOn, bool vertexArray)
{
    GLenum primitive;
    int n;
    if (!qv_facePrimitive(mesh, primitive, n)) return;
    qv_applyMaterial(material, lightsOn);
    glShadeModel(GL_SMOOTH);
    // The normals have to be brought up to date before their size is tested and their data pointer
    // is handed to GL, since an update may refill the vector.
    mesh->updateVertexNormals();
    const std::vector<qv_FloatVector>& positions = mesh->getVertexArray();
    const std::vector<qv_FloatVector>& normals = mesh->getVertexNormalArray();
    const std::vector<std::uint32_t>& indices = mesh->getFaceIndexArray();
    if (normals.size() < positions.size()) return;  // no normals could be made
    if (vertexArray) {
        qv_useClientArrays(true, true, false);
        glVertexPointer(3, GL_FLOAT, 0, positions.data());
        glNormalPointer(GL_FLOAT, 0, normals.data());
        // The count is in indices, not faces: 10 quads give 40.
        glDrawElements(primitive, n * mesh->getFaceCount(), GL_UNSIGNED_INT, indices.data());
    } else {
        glBegin(primitive);
        for (std::uint32_t v : indices) {
            glNormal3fv(&normals[v].x);
            vertex(positions[v]);
        }
        glEnd();
    }
}

void flatFaces(qv_IndexFaceSet* mesh, const qv_Material& material, bool lightsOn)
{
    GLenum primitive;
    int n;
    if (!qv_facePrimitive(mesh, primitive, n)) return;
    qv_applyMaterial(material, lightsOn);
    // Under flat shading GL colours a whole triangle or quad from its last corner, so the face
    // shows a single light value.
    glShadeModel(GL_FLAT);
    mesh->updateFaceNormals();
    const std::vector<qv_FloatVector>& positions = mesh->getVertexArray();
    const std::vector<qv_FloatVector>& normals = mesh->getFaceNormalArray();
    const std::vector<std::uint32_t>& indices = mesh->getFaceIndexArray();
    const int faces = mesh->getFaceCount();
    if (normals.size() < static_cast<std::size_t>(faces)) return;
    glBegin(primitive);
    for (int f = 0; f < faces; ++f) {
        // One normal serves all corners of the face. A vertex shared by two faces would need two
        // normals, which an indexed array of positions cannot express, so flat faces are sent in
        // immediate mode.
        glNormal3fv(&normals[static_cast<std::size_t>(f)].x);
        for (int k = 0; k < n; ++k) vertex(positions[indices[static_cast<std::size_t>(f * n + k)]]);
    }
    glEnd();
}

void perFaceMaterialFaces(const qv_Model* model, qv_IndexFaceSet* mesh, bool lightsOn)
{
    GLenum primitive;
    int n;
    if (!qv_facePrimitive(mesh, primitive, n)) return;
    glShadeModel(GL_FLAT);
    mesh->updateFaceNormals();
    const std::vector<qv_FloatVector>& positions = mesh->getVertexArray();
    const std::vector<qv_FloatVector>& normals = mesh->getFaceNormalArray();
    const std::vector<std::uint32_t>& indices = mesh->getFaceIndexArray();
    const std::vector<std::int32_t>& materials = mesh->getFaceMaterialArray();
    const int faces = mesh->getFaceCount();
    if (normals.size() < static_cast<std::size_t>(faces)) return;
    // Per-face materials count only if there is an entry for every face; a shorter array makes the
    // whole mesh use the model's material instead of reading past its end.
    const bool perFace = mesh->hasFaceMaterial() && materials.size() >= static_cast<std::size_t>(faces);
    const int paletteSize = mesh->getMaterialCount();
    const qv_Material& modelMaterial = *model->getEffectiveMaterial();

    // Lighting cannot be switched between glBegin and glEnd, and every face has the same
    // lighting, so it is switched once before.
    qv_setLighting(lightsOn);
    glBegin(primitive);
    // Material and colour calls are legal inside glBegin, so the mesh can stay one primitive even
    // when materials change between faces.
    if (!perFace) materialCalls(modelMaterial, lightsOn);
    bool first = true;
    int previous = -1;
    for (int f = 0; f < faces; ++f) {
        if (perFace) {
            int e = materials[static_cast<std::size_t>(f)];
            // Works like the coloured points: an index outside the palette means the model's
            // material, and calls are made only when the material changes from one face to the
            // next.
            if (e < 0 || e >= paletteSize) e = -1;
            if (first || e != previous) {
                materialCalls(e == -1 ? modelMaterial : mesh->getMaterialAt(e), lightsOn);
                first = false;
                previous = e;
            }
        }
        glNormal3fv(&normals[static_cast<std::size_t>(f)].x);
        for (int k = 0; k < n; ++k) vertex(positions[indices[static_cast<std::size_t>(f * n + k)]]);
    }
    glEnd();
}

}  // namespace

void qv_FaceDrawer::draw(qv_Model* model, bool lightsOn, std::int32_t drawMode, bool pickMode)
{
    if (!model) return;
    // Mode 4 shows front faces, 12 back faces and 20 both; in 28 the both-sides bit wins over the
    // back-faces bit. Without the faces bit the other two bits are ignored. The flag affects only
    // culling here and does not stop the faces from being drawn.
    const bool faces = (drawMode & QV_DRAW_FACES) != 0;
    GLenum side;
    if (faces && (drawMode & QV_DRAW_BOTH_FACES)) {
        glDisable(GL_CULL_FACE);
        side = GL_FRONT_AND_BACK;
    } else if (faces && (drawMode & QV_DRAW_BACK_FACES)) {
        // Culling names the side to drop, so showing back faces means culling the front. Culled
        // polygons give no selection hits either, so a pick finds only the sides that are
        // displayed.
        glCullFace(GL_FRONT);
        glEnable(GL_CULL_FACE);
        side = GL_BACK;
    } else {
        glCullFace(GL_BACK);
        glEnable(GL_CULL_FACE);
        side = GL_FRONT;
    }
    glPolygonMode(side, GL_FILL);

    qv_Shape* shape = model->getShape();
    qv_IndexFaceSet* mesh = asMesh(shape);
    if (!mesh) return;
    if (pickMode) {
        faceNames(mesh);
        return;
    }
    const int shapeMode = shape->getMaterialMode();
    const int modelMode = model->getMaterialMode();
    // This pair must be handled before the choice below, which knows only one material for the
    // whole mesh and would return without drawing.
    if (shapeMode == 2 && modelMode == 2) {
        perFaceMaterialFaces(model, mesh, lightsOn);
        return;
    }
    bool useModel;
    if (modelMode == 1)
        useModel = true;
    else if (modelMode == 2 && shapeMode == 1)
        useModel = false;
    else
        return;
    const qv_Material& material = faceMaterial(model, useModel);
    if (model->getSmoothMode())
        smoothFaces(mesh, material, lightsOn, vertexArray);
    else
        flatFaces(mesh, material, lightsOn);
}
