/*
 * Builds the mesh from polygon lists, flat arrays or ready-cut triangles, answers queries about
 * it, and records vertex changes. Each build checks its input and fills new arrays on the side,
 * and install then swaps them in and drops everything derived from the old mesh. Polygon lists of
 * mixed or unusual corner counts go through buildTriangles, takeTriangles and takeMeshArrays;
 * lists of one kind are stored directly. The edge list is made after install, and vertex normals
 * too, except in the plain array build. Later edits and animation both pass through moveVertex,
 * which notes the moved vertices for the normal updates.
 */
#include "qvtoolkit/shape/index_face_set.h"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

#include "qvtoolkit/base/large_pages.h"
#include "qvtoolkit/shape/detail/polygon_triangles.h"
#include "qvtoolkit/shape/skin_animation.h"

// The renderer hands the position and normal arrays to the graphics library as packed
// float triples.
static_assert(sizeof(qv_FloatVector) == 3 * sizeof(float), "qv_FloatVector must be packed");

namespace {

// clear() would keep the capacity; swapping with an empty temporary gives the memory back at once.
template <typename T>
void release(std::vector<T>& v) {
    std::vector<T>().swap(v);
}

// Faces have one fixed corner count per mesh, and only these two have a faceType value.
bool isCornerCount(int n) { return n == 3 || n == 4; }

// 3 or 4 when every polygon has that many corners (the list is stored as it is), else 0
// (it is cut into triangles).
std::size_t sameCorners(const qv_ParserData::PolygonList& polygons) {
    // The first polygon sets the count the others must match. Sizes 4, 4, 4 give 4; sizes 3, 3, 4
    // give 0 through the loop, and 5, 5 gives 0 before it. An empty list also gives 0.
    const std::size_t corners = polygons.empty() ? 0 : polygons.front().size();
    if (corners != 3 && corners != 4) {
        return 0;
    }
    for (const std::vector<std::int32_t>& polygon : polygons) {
        if (polygon.size() != corners) {
            return 0;
        }
    }
    return corners;
}

}  // namespace

// Kept apart from the mesh so that a build running out of memory here can just be dropped. After
// install it holds the replaced mesh's arrays, which are freed when the caller's local goes out of
// scope.
struct qv_IndexFaceSet::Allocation {
    std::vector<qv_FloatVector> positions;
    std::vector<std::uint32_t> faceIndices;
    std::vector<std::int32_t> faceMaterials;
    std::vector<std::uint8_t> vertexMoved;
    std::vector<std::int32_t> movedVertices;
    std::int32_t vertexCount = 0;
    std::int32_t faceCount = 0;
    // 1 for triangles, 2 for quadrilaterals, 0 for no mesh; getCornerCount turns it back into 3, 4
    // or 0.
    std::int32_t faceType = 0;
};

// The animation object exists from the start, so applyAnimationTime and setBVHMotion use it
// without a null test.
qv_IndexFaceSet::qv_IndexFaceSet() : animation(std::make_unique<qv_SkinAnimation>()) {
    setObjectType(QV_INDEX_FACE_SET);
    setPalette(&palette);
}

// Defined here, where skin_animation.h makes qv_SkinAnimation a complete type; the unique_ptr
// member cannot delete a type that is only forward-declared.
qv_IndexFaceSet::~qv_IndexFaceSet() = default;

// ---- building ----

bool qv_IndexFaceSet::allocate(int faces, int corners, int vertices, Allocation& out) {
    // A mesh needs at least one face and three vertices. On any false return the caller drops
    // `out`, which may be partly filled.
    if (faces < 1 || !isCornerCount(corners) || vertices < 3) {
        return false;
    }
    try {
        const qv_FloatVector zero(qv_Vector(0.0, 0.0, 0.0));
        const std::size_t vertexCount = static_cast<std::size_t>(vertices);
        const std::size_t faceCount = static_cast<std::size_t>(faces);
        // Multiplied as size_t because the product can exceed int: 600,000,000 faces of 4 corners
        // make 2,400,000,000 indices.
        const std::size_t cornerCount = faceCount * static_cast<std::size_t>(corners);
        qv_reserveLarge(out.positions, vertexCount);
        out.positions.assign(vertexCount, zero);
        qv_reserveLarge(out.faceIndices, cornerCount);
        out.faceIndices.assign(cornerCount, 0u);
        qv_reserveLarge(out.faceMaterials, faceCount);
        // -1 means no material, and stays until a build or setFaceMaterial gives the face an id.
        out.faceMaterials.assign(faceCount, -1);
        qv_reserveLarge(out.vertexMoved, vertexCount);
        out.vertexMoved.assign(vertexCount, 0);
        // Reserved now so that moving vertices never has to allocate.
        qv_reserveLarge(out.movedVertices, vertexCount);
    } catch (const std::bad_alloc&) {
        return false;
    }
    out.vertexCount = vertices;
    out.faceCount = faces;
    out.faceType = corners == 3 ? 1 : 2;
    return true;
}

// The arrays change places by swap, so nothing is copied and nothing can run out of memory
// halfway. Callers must set materials, source lists and the skipped count afterwards, because this
// resets them.
void qv_IndexFaceSet::install(Allocation& fresh) {
    positions.swap(fresh.positions);
    faceIndices.swap(fresh.faceIndices);
    faceMaterials.swap(fresh.faceMaterials);
    vertexMoved.swap(fresh.vertexMoved);
    movedVertices.swap(fresh.movedVertices);
    // Rest positions belong to the vertices of the mesh being replaced.
    release(restPositions);
    // These arrays are sized or indexed by the old vertices and faces, so keeping them would pair
    // old normals, edges or flags with the new mesh.
    release(vertexNormals);
    release(faceNormals);
    release(edges);
    release(vertexFaces);
    release(vertexDirty);
    release(facePending);
    release(dirtyVertices);
    release(faceSourcePolygons);
    release(faceSourceCorners);
    skippedPolygons = 0;
    faceMaterialFlag = false;
    vertexCount = fresh.vertexCount;
    faceCount = fresh.faceCount;
    faceType = fresh.faceType;
}

const char* qv_IndexFaceSet::polygonRefusal(std::size_t vertexCount, const PolygonList& polygons,
                                            std::size_t& polygon) {
    polygon = 0;
    if (polygons.empty()) {
        return nullptr;
    }
    // Counts and indices are stored as 32-bit signed values. Testing this first also guarantees
    // that the casts to int in buildMesh keep their value.
    const std::size_t maxCount = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    if (polygons.size() > maxCount || vertexCount > maxCount) {
        polygon = polygons.size();  // not one of them
        return "more faces or vertices than a mesh can hold";
    }
    for (; polygon < polygons.size(); ++polygon) {
        if (polygons[polygon].size() > MAX_POLYGON_CORNERS) {
            static_assert(MAX_POLYGON_CORNERS == 4096, "the reason names the limit");
            return "a face of more than 4096 corners";
        }
        // With 8 vertices, 1 to 8 pass while 0 and 9 are refused. The test for less than 1 catches
        // 0, which would otherwise become -1 when the build subtracts 1.
        for (std::int32_t index : polygons[polygon]) {
            // 1-based: 1 ... vertex count.
            if (index < 1 || static_cast<std::size_t>(index) > vertexCount) {
                return "a face names a vertex the file does not have";
            }
        }
    }
    // The loop left this at the polygon count; no single polygon is to blame from here on.
    polygon = 0;
    // A list of one kind is stored as given, even where a face repeats a corner, so the test for
    // three different corners concerns only lists that will be cut.
    if (sameCorners(polygons) != 0) {
        return nullptr;
    }
    // One usable polygon is enough, since the others are skipped during cutting.
    for (const std::vector<std::int32_t>& corners : polygons) {
        if (qv_hasThreeCorners(corners.data(), corners.size())) {
            return nullptr;
        }
    }
    return "no face has 3 different corners";
}

bool qv_IndexFaceSet::buildMesh(const std::vector<qv_Vector>& positionList,
                                const PolygonList& polygons,
                                const std::vector<std::int32_t>* materialIds,
                                std::int32_t /*buildArgument*/) {
    if (polygons.empty()) {
        skippedPolygons = 0;
        return true;
    }
    // Checked before any work on the mesh, so a refusal leaves it as it was. The refused polygon's
    // number is not needed here.
    std::size_t refused = 0;
    if (polygonRefusal(positionList.size(), polygons, refused) != nullptr) {
        return false;
    }
    const std::size_t corners = sameCorners(polygons);
    if (corners == 0) {
        return buildTriangles(positionList, polygons, materialIds);
    }
    const std::size_t vertices = positionList.size();

    Allocation fresh;
    if (!allocate(static_cast<int>(polygons.size()), static_cast<int>(corners),
                  static_cast<int>(vertices), fresh)) {
        return false;
    }
    for (std::size_t i = 0; i < vertices; ++i) {
        fresh.positions[i] = qv_FloatVector(positionList[i]);
    }
    // k runs on across polygons, so corner c of face f lands at f x corners + c. Polygons (1 2 3)
    // and (3 2 4) become 0 1 2 2 1 3.
    std::size_t k = 0;
    for (const std::vector<std::int32_t>& polygon : polygons) {
        for (std::int32_t index : polygon) {
            fresh.faceIndices[k++] = static_cast<std::uint32_t>(index - 1);
        }
    }
    install(fresh);
    buildEdgeList();
    updateVertexNormals();
    // Must follow install, which has just put in the array of -1 and cleared the flag. A list of
    // the wrong length is ignored without failing the build.
    if (materialIds != nullptr && materialIds->size() == polygons.size()) {
        std::copy(materialIds->begin(), materialIds->end(), faceMaterials.begin());
        faceMaterialFlag = true;
    }
    return true;
}

// Expects polygons that polygonRefusal has accepted. Cutting works on the positions as given,
// before they are narrowed to floats for storage.
bool qv_IndexFaceSet::buildTriangles(const std::vector<qv_Vector>& positionList, const PolygonList& polygons,
                                     const std::vector<std::int32_t>* materialIds) {
    try {
        qv_PolygonTriangles triangles;
        std::size_t corners = 0;
        // The corner total lets the triangle store reserve its room once instead of growing with
        // each polygon.
        for (const std::vector<std::int32_t>& polygon : polygons) {
            corners += polygon.size();
        }
        triangles.reserve(polygons.size(), corners);
        for (const std::vector<std::int32_t>& polygon : polygons) {
            triangles.add(positionList, polygon.data(), polygon.size());
        }
        std::vector<qv_FloatVector> floats;
        qv_reserveLarge(floats, positionList.size());
        for (const qv_Vector& position : positionList) {
            floats.emplace_back(position);
        }
        return takeTriangles(std::move(floats), std::move(triangles), materialIds);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool qv_IndexFaceSet::takeTriangles(std::vector<qv_FloatVector>&& positionList, qv_PolygonTriangles&& triangles,
                                    const std::vector<std::int32_t>* materialIds) {
    const std::size_t count = triangles.triangleCount();
    // Each triangle needs one source polygon and each index one source corner; getSourcePolygon
    // and getSourceCorner later read these lists without checking their length.
    if (count == 0 || triangles.sourcePolygons.size() != count ||
        triangles.sourceCorners.size() != triangles.indices.size()) {
        return false;
    }
    std::vector<std::int32_t> materials;
    try {
        // Spreads ids from polygons to triangles. With ids 7 and 9 for a pentagon and a triangle,
        // the source polygons 0 0 0 1 give 7 7 7 9. When the lengths differ the list stays empty,
        // and takeMeshArrays then fills in -1.
        if (materialIds != nullptr && materialIds->size() == triangles.polygons) {
            qv_reserveLarge(materials, count);
            for (std::int32_t polygon : triangles.sourcePolygons) {
                materials.push_back((*materialIds)[static_cast<std::size_t>(polygon)]);
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!takeMeshArrays(std::move(positionList), 3, std::move(triangles.indices), std::move(materials))) {
        return false;
    }
    // Only now, because the install inside takeMeshArrays empties both lists and zeroes the
    // skipped count.
    faceSourcePolygons.swap(triangles.sourcePolygons);
    faceSourceCorners.swap(triangles.sourceCorners);
    skippedPolygons = triangles.skipped;
    return true;
}

bool qv_IndexFaceSet::takeMeshArrays(std::vector<qv_FloatVector>&& positionList, int corners,
                                     std::vector<std::uint32_t>&& indices,
                                     std::vector<std::int32_t>&& materialIds) {
    // The checks and results of the polygon build, on the flat list.
    if (indices.empty()) {
        return true;
    }
    // The flat list must divide into whole faces: 12 indices at 4 corners make 3 faces, while 10
    // are refused.
    if (!isCornerCount(corners) || indices.size() % static_cast<std::size_t>(corners) != 0) {
        return false;
    }
    const std::size_t faces = indices.size() / static_cast<std::size_t>(corners);
    const std::size_t maxCount = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    if (faces > maxCount || positionList.size() > maxCount) {
        return false;
    }
    const std::size_t vertices = positionList.size();
    for (std::uint32_t index : indices) {
        if (index >= vertices) {
            return false;
        }
    }
    if (vertices < 3) {
        return false;
    }
    // allocate is not used here, since it would create position and index arrays only to have them
    // replaced by the caller's.
    Allocation fresh;
    try {
        qv_reserveLarge(fresh.vertexMoved, vertices);
        fresh.vertexMoved.assign(vertices, 0);
        // Reserved now so that moving vertices never has to allocate.
        qv_reserveLarge(fresh.movedVertices, vertices);
        // Decided before the swaps, because materialIds no longer holds the caller's ids once it
        // is swapped away.
        const bool withMaterials = materialIds.size() == faces;
        if (!withMaterials) {
            qv_reserveLarge(fresh.faceMaterials, faces);
            fresh.faceMaterials.assign(faces, -1);
        }
        // The swaps come after the allocations above, so if one of those fails the caller still
        // has its arrays.
        fresh.positions.swap(positionList);
        fresh.faceIndices.swap(indices);
        if (withMaterials) {
            fresh.faceMaterials.swap(materialIds);
        }
        fresh.vertexCount = static_cast<std::int32_t>(vertices);
        fresh.faceCount = static_cast<std::int32_t>(faces);
        fresh.faceType = corners == 3 ? 1 : 2;
        install(fresh);
        buildEdgeList();
        updateVertexNormals();
        // Set last because install clears it.
        faceMaterialFlag = withMaterials;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool qv_IndexFaceSet::buildMesh(int faces, int corners, const int* indices, int vertices,
                                const qv_Vector* positionArray, int order) {
    if (faces < 1 || !isCornerCount(corners) || vertices < 3 || indices == nullptr ||
        positionArray == nullptr) {
        return false;
    }
    // Every index is checked before anything is allocated. The subtraction is done in 64 bits so
    // that an extreme index or order cannot overflow; with order 1, index 1 becomes 0 and index 0
    // is refused.
    const std::size_t count = static_cast<std::size_t>(faces) * static_cast<std::size_t>(corners);
    for (std::size_t k = 0; k < count; ++k) {
        const std::int64_t index = static_cast<std::int64_t>(indices[k]) - order;
        if (index < 0 || index >= vertices) {
            return false;
        }
    }
    Allocation fresh;
    if (!allocate(faces, corners, vertices, fresh)) {
        return false;
    }
    for (int i = 0; i < vertices; ++i) {
        fresh.positions[static_cast<std::size_t>(i)] = qv_FloatVector(positionArray[i]);
    }
    for (std::size_t k = 0; k < count; ++k) {
        fresh.faceIndices[k] =
            static_cast<std::uint32_t>(static_cast<std::int64_t>(indices[k]) - order);
    }
    // Unlike the other builds, no normals follow, so getFaceNormal and getVertexNormal give zero
    // vectors until an update has computed them.
    install(fresh);
    buildEdgeList();
    return true;
}

// ---- queries ----

int qv_IndexFaceSet::getVertexCount() const { return vertexCount < 0 ? 0 : vertexCount; }

// The count is -1 until the first build; callers see 0.
int qv_IndexFaceSet::getFaceCount() const { return faceCount < 0 ? 0 : faceCount; }

int qv_IndexFaceSet::getCornerCount() const {
    return faceType == 1 ? 3 : faceType == 2 ? 4 : 0;
}

// The range test also covers a mesh never built, whose count of -1 rejects every id.
qv_Vector qv_IndexFaceSet::getVertexPosition(int id) const {
    if (id < 0 || id >= vertexCount) {
        return qv_Vector(0.0, 0.0, 0.0);
    }
    return qv_Vector(positions[static_cast<std::size_t>(id)]);
}

int qv_IndexFaceSet::getFaceVertex(int face, int corner) const {
    const int corners = getCornerCount();
    if (face < 0 || face >= faceCount || corners == 0 || corner < 0 || corner >= corners) {
        return -1;
    }
    // Corners of a face lie side by side: in a quadrilateral mesh, corner 1 of face 2 is entry 2 x
    // 4 + 1 = 9.
    return static_cast<int>(faceIndices[static_cast<std::size_t>(face) * corners +
                                        static_cast<std::size_t>(corner)]);
}

int qv_IndexFaceSet::getSourcePolygon(int face) const {
    if (face < 0 || face >= faceCount) {
        return -1;
    }
    return faceSourcePolygons.empty() ? face : faceSourcePolygons[static_cast<std::size_t>(face)];
}

int qv_IndexFaceSet::getSourceCorner(int face, int corner) const {
    const int corners = getCornerCount();
    if (face < 0 || face >= faceCount || corner < 0 || corner >= corners) {
        return -1;
    }
    // The factor is a fixed 3 because this list is filled only when polygons were cut into
    // triangles. With no mesh the corner count is 0, so every corner was already refused above.
    return faceSourceCorners.empty()
               ? corner
               : faceSourceCorners[static_cast<std::size_t>(face) * 3 + static_cast<std::size_t>(corner)];
}

namespace {

// Element i - order of an array, or null when that lies outside it.
template <typename T>
T* elementAt(std::vector<T>& v, int i, int order) {
    // Widened to 64 bits so that the subtraction cannot overflow. With order 1, i = 1 gives the
    // first element and i = 0 gives null. The pointer holds only until the vector is resized or
    // replaced.
    const std::int64_t k = static_cast<std::int64_t>(i) - order;
    if (k < 0 || k >= static_cast<std::int64_t>(v.size())) {
        return nullptr;
    }
    return &v[static_cast<std::size_t>(k)];
}

// The cast only selects the overload above, which changes nothing in the vector; the result is
// const again on return.
template <typename T>
const T* elementAt(const std::vector<T>& v, int i, int order) {
    return elementAt(const_cast<std::vector<T>&>(v), i, order);
}

}  // namespace

// A zero vector can mean an unknown face or normals not yet computed, as the array is empty until
// then.
qv_Vector qv_IndexFaceSet::getFaceNormal(int face, int order) const {
    const qv_FloatVector* n = elementAt(faceNormals, face, order);
    return n != nullptr ? qv_Vector(*n) : qv_Vector(0.0, 0.0, 0.0);
}

qv_Vector qv_IndexFaceSet::getVertexNormal(int id, int order) const {
    const qv_FloatVector* n = elementAt(vertexNormals, id, order);
    return n != nullptr ? qv_Vector(*n) : qv_Vector(0.0, 0.0, 0.0);
}

// -1 stands both for an unknown face and for a face without an id.
int qv_IndexFaceSet::getFaceMaterial(int face) const {
    const std::int32_t* m = elementAt(faceMaterials, face, 0);
    return m != nullptr ? *m : -1;
}

// ---- changes ----

bool qv_IndexFaceSet::moveVertex(int id, const qv_Vector& position, int order) {
    // Only the position and the moved list change here; normals stay as they were until an update
    // is called.
    const std::int64_t i = static_cast<std::int64_t>(id) - order;
    if (i < 0 || i >= vertexCount) {
        return false;
    }
    const std::size_t v = static_cast<std::size_t>(i);
    positions[v] = qv_FloatVector(position);
    modified = true;
    // The flag keeps each vertex in the list once, however often it moves, so the list never
    // outgrows the capacity of one entry per vertex.
    if (vertexMoved[v] == 0) {
        vertexMoved[v] = 1;
        movedVertices.push_back(static_cast<std::int32_t>(i));  // capacity reserved at build
    }
    return true;
}

bool qv_IndexFaceSet::moveVertex(int id, double x, double y, double z, int order) {
    return moveVertex(id, qv_Vector(x, y, z), order);
}

bool qv_IndexFaceSet::moveVertex(int id, const double* xyz, int order) {
    if (xyz == nullptr) {
        return false;
    }
    return moveVertex(id, qv_Vector(xyz[0], xyz[1], xyz[2]), order);
}

// Overwrites an existing normal only, so it fails as long as the face normals have not been
// computed.
bool qv_IndexFaceSet::setFaceNormal(int face, const qv_Vector& normal, int order) {
    qv_FloatVector* n = elementAt(faceNormals, face, order);
    if (n == nullptr) {
        return false;
    }
    *n = qv_FloatVector(normal);
    return true;
}

// Like setFaceNormal, it needs the normals to have been computed first.
bool qv_IndexFaceSet::setVertexNormal(int id, const qv_Vector& normal, int order) {
    qv_FloatVector* n = elementAt(vertexNormals, id, order);
    if (n == nullptr) {
        return false;
    }
    *n = qv_FloatVector(normal);
    return true;
}

// Works after any build, because each one leaves an entry per face, -1 where no id was given.
bool qv_IndexFaceSet::setFaceMaterial(int face, int id) {
    std::int32_t* m = elementAt(faceMaterials, face, 0);
    if (m == nullptr) {
        return false;
    }
    *m = id;
    faceMaterialFlag = true;
    return true;
}

void qv_IndexFaceSet::applyAnimationTime(double time) {
    // install empties the rest positions, so the first call after a build takes the vertices as
    // they stand then. Later moveVertex calls do not reach this copy, and the next call here
    // overwrites them.
    if (restPositions.size() != positions.size()) {
        try {
            restPositions = positions;
        } catch (const std::bad_alloc&) {
            // Without rest positions the call gives up before setting the time, leaving the
            // vertices where they are.
            release(restPositions);
            return;
        }
    }
    animation->setTime(time);
    // Each vertex is mapped from its rest position and not from its last one, so rounding does not
    // build up over repeated calls. Going through moveVertex lists every vertex as moved for the
    // next normal update.
    for (std::size_t i = 0; i < restPositions.size(); ++i) {
        const int id = static_cast<int>(i);
        moveVertex(id, animation->mapVertex(id, qv_Vector(restPositions[i])), 0);
    }
}

void qv_IndexFaceSet::setBVHMotion(const qv_BVHMotion* motion) {
    // Null is ignored, so it cannot be used to take a motion away.
    if (motion != nullptr) {
        animation->setBVHMotion(motion);
    }
}
