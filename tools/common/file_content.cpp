/*
 * Holds the models, shapes, images and actor made from one file, and answers questions about them
 * as a whole: bounds, counts, a merged mesh. Content is filled through addShape, or through
 * setActor and addActorPart, and the later steps walk the one list of parts. Parts hold bare
 * pointers to shapes and models owned elsewhere. Bounds and merging use each model's world matrix
 * at the time of the call, so they follow the current pose.
 */
#include "tools/common/file_content.h"

#include "qvtoolkit/actor/actor.h"
#include "qvtoolkit/scene/model.h"
#include "qvtoolkit/scene/scene.h"
#include "qvtoolkit/shape/image.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "qvtoolkit/shape/texture.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qvtools {

std::string Animation::motionNames() const
{
    std::string names;
    for (int m = 0; m < motionCount(); ++m) names += (m ? ", " : "") + motionName(m);
    return names;
}

// An exact name wins at once, even after prefix matches. With "run", "walk1" and "walk2", "r"
// gives 0, while "walk" fits two names and gives -1. An empty name would be a prefix of every
// motion and is kept out of that test.
int Animation::findMotion(const std::string& name) const
{
    int prefixMatch = -1;
    int prefixCount = 0;
    for (int m = 0; m < motionCount(); ++m) {
        const std::string candidate = motionName(m);
        if (candidate == name) return m;
        if (!name.empty() && candidate.compare(0, name.size(), name) == 0) {
            prefixMatch = m;
            ++prefixCount;
        }
    }
    return prefixCount == 1 ? prefixMatch : -1;
}

// The type tag decides the cast, so it must tell the shape's real class. Callers have to expect
// null, and the loops over parts skip such shapes.
const qv_IndexFaceSet* meshOf(const qv_Shape* shape)
{
    if (!shape) return nullptr;
    switch (shape->getObjectType()) {
    case QV_INDEX_FACE_SET:
        return static_cast<const qv_IndexFaceSet*>(shape);
    case QV_IFS_TEXTURE:
        return static_cast<const qv_IFSTexture*>(shape)->getMesh();
    default:
        return nullptr;
    }
}

namespace {

// A light grey with a little shine, for meshes whose file gives no material.
const qv_Material& plainMaterial()
{
    static const qv_Material material = [] {
        qv_Material m;
        m.setAmbient(0.25f, 0.25f, 0.27f);
        m.setDiffuse(0.7f, 0.7f, 0.74f);
        m.setSpecular(0.25f, 0.25f, 0.25f);
        m.setEmission(0.0f, 0.0f, 0.0f);
        m.setShininess(24.0);
        return m;
    }();
    return material;
}

}  // namespace

// Defined here, where the included headers complete the classes that the class's own header only
// declares: the unique_ptr members need their destructors.
FileContent::FileContent() = default;
// Members go in reverse order of declaration: the animation before the actor and the models, and
// the shapes last, after the models that show them.
FileContent::~FileContent() = default;

// The shape must not be null. The returned reference lasts only until another part is added, as
// the parts may then move in memory.
FileContent::Part& FileContent::addShape(const std::string& name, std::unique_ptr<qv_Shape> shape)
{
    qv_Model* model = makeModel();
    model->setShape(shape.get());
    model->setSmoothMode(true);
    // Faces without a material of their own (a VRML shape without one) are drawn with the
    // model's, which would otherwise be black.
    model->setMaterial(plainMaterial());
    if (shape->getMaterialMode() == QV_SHAPE_MATERIAL_LIST && shape->getMaterialCount() > 0)
        model->setMaterialMode(QV_SHAPE_MATERIAL_LIST);  // the face colours of the file
    parts.push_back(Part{name, model, shape.get(), false});
    // Moving the unique_ptr leaves the shape itself in place, so the pointers already given to the
    // model and the part stay good.
    shapes.push_back(std::move(shape));
    return parts.back();
}

void FileContent::addActorPart(const std::string& name, qv_Model* model, qv_Shape* shape)
{
    // An object whose faces name no material (M(-1), as a file this toolkit wrote without a
    // palette) draws in the same plain colour as any other mesh without one, not black.
    if (!model->isMaterialSet()) model->setMaterial(plainMaterial());
    parts.push_back(Part{name, model, shape, true});
}

// Models are held by pointer, so those handed out earlier stay valid as the list grows.
qv_Model* FileContent::makeModel()
{
    models.push_back(std::make_unique<qv_Model>());
    return models.back().get();
}

qv_Image* FileContent::keepImage(std::unique_ptr<qv_Image> image)
{
    images.push_back(std::move(image));
    return images.back().get();
}

void FileContent::setActor(std::unique_ptr<Actor> character) { actor = std::move(character); }

bool FileContent::isCharacter() const { return actor && actor->isTreeBuilt(); }

void FileContent::setAnimation(std::unique_ptr<Animation> moving) { animation = std::move(moving); }

void FileContent::addToScene(qv_Scene& scene)
{
    if (actor) actor->addToScene(scene);
    for (const Part& part : parts) {
        if (!part.ofActor) scene.addModel(part.model);
    }
}

namespace {

// Calls f(world position) for every vertex of every part.
template <typename F>
void forEachWorldVertex(const std::vector<FileContent::Part>& parts, F f)
{
    for (const FileContent::Part& part : parts) {
        const qv_IndexFaceSet* mesh = meshOf(part.shape);
        if (!mesh) continue;
        const qv_Matrix world = part.model->getWorldMatrix();
        for (const qv_FloatVector& vertex : mesh->getVertexArray()) {
            qv_Vector p(vertex);
            p *= world;
            f(p);
        }
    }
}

}  // namespace

bool FileContent::getBounds(qv_Vector& low, qv_Vector& high) const
{
    const double inf = std::numeric_limits<double>::infinity();
    qv_Vector lo(inf, inf, inf), hi(-inf, -inf, -inf);
    bool any = false;
    forEachWorldVertex(parts, [&](const qv_Vector& p) {
        // One infinite or NaN coordinate could spoil the whole box, so such a vertex is left out;
        // if no finite vertex remains, low and high stay as they were.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;
        lo.set(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi.set(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
        any = true;
    });
    if (!any) return false;
    low = lo;
    high = hi;
    return true;
}

void FileContent::countParts()
{
    long vertices = 0, faces = 0, coords = 0;
    for (const Part& part : parts) {
        const qv_IndexFaceSet* mesh = meshOf(part.shape);
        if (!mesh) continue;
        vertices += std::max(0, mesh->getVertexCount());
        faces += std::max(0, mesh->getFaceCount());
        if (part.shape->getObjectType() == QV_IFS_TEXTURE)
            coords += static_cast<long>(static_cast<qv_IFSTexture*>(part.shape)->getTextureCoordArray().size());
    }
    report.objects = static_cast<long>(parts.size());
    report.vertices = vertices;
    report.faces = faces;
    report.textureCoords = coords;
}

// Works in two passes: the first finds which kinds of face occur and picks the material, the
// second collects vertices and polygons. The material is handed out as a pointer, not a copy.
bool FileContent::mergeInto(qv_IndexFaceSet& out, const qv_Material*& material) const
{
    material = nullptr;
    bool triangles = false, quads = false;
    for (const Part& part : parts) {
        const qv_IndexFaceSet* mesh = meshOf(part.shape);
        if (!mesh || mesh->getFaceCount() <= 0) continue;
        (mesh->getCornerCount() == 4 ? quads : triangles) = true;
        if (!material) {
            // Without an actor the model's material is passed over, because addShape gives its
            // models the plain one, which does not come from the file.
            if (actor && part.model->isMaterialSet())
                material = part.model->getMaterial();
            else if (part.shape->getMaterialCount() > 0)
                material = &part.shape->getMaterialAt(0);
        }
    }
    if (!triangles && !quads) return false;
    const bool cutQuads = triangles && quads;

    std::vector<qv_Vector> positions;
    qv_ParserData::PolygonList polygons;
    for (const Part& part : parts) {
        const qv_IndexFaceSet* mesh = meshOf(part.shape);
        if (!mesh || mesh->getFaceCount() <= 0) continue;
        // Corners count from 1 across all parts: after a first part of 8 vertices, index 0 of the
        // second becomes 9.
        const std::int32_t base = static_cast<std::int32_t>(positions.size()) + 1;
        const qv_Matrix world = part.model->getWorldMatrix();
        for (const qv_FloatVector& vertex : mesh->getVertexArray()) {
            qv_Vector p(vertex);
            p *= world;
            positions.push_back(p);
        }
        const int corners = mesh->getCornerCount();
        const std::vector<std::uint32_t>& indices = mesh->getFaceIndexArray();
        for (std::size_t f = 0; f + static_cast<std::size_t>(corners) <= indices.size(); f += static_cast<std::size_t>(corners)) {
            auto at = [&](std::size_t k) { return base + static_cast<std::int32_t>(indices[f + k]); };
            if (corners == 4 && cutQuads) {
                polygons.push_back({at(0), at(1), at(2)});
                // Both halves share the diagonal from corner 0 to corner 2 and keep the
                // quadrilateral's corner order, so they face the same way as before.
                polygons.push_back({at(0), at(2), at(3)});
            } else {
                std::vector<std::int32_t> polygon;
                for (int k = 0; k < corners; ++k) polygon.push_back(at(static_cast<std::size_t>(k)));
                polygons.push_back(std::move(polygon));
            }
        }
    }
    return out.buildMesh(positions, polygons, nullptr, 1);
}

}  // namespace qvtools
