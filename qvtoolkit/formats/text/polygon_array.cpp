/*
 * Stores polygons as one flat run of 1-based corner numbers plus, for each polygon, the index just
 * past its last corner, and hands them to a mesh. A plain indexed face set is first offered whole
 * arrays: directly when the polygons are all triangles or all quads, otherwise as triangles. If
 * that path declines, the polygons are unpacked into separate lists for the target's own build.
 * Only when this build fails too is the reading reported as refused.
 */
#include "qvtoolkit/formats/text/detail/polygon_array.h"

#include <limits>
#include <typeinfo>
#include <utility>

#include "qvtoolkit/base/large_pages.h"
#include "qvtoolkit/shape/detail/polygon_triangles.h"
#include "qvtoolkit/shape/index_face_set.h"

void qv_PolygonArray::reserve(std::size_t polygons)
{
    qv_reserveLarge(ends, polygons);
    qv_reserveLarge(numbers, 3 * polygons);
}

// Copies the first `count` polygons of `later`, which must hold at least that many. The copied
// ends are shifted by the corners already here: with 4 numbers stored, later ends 3 and 6 become 7
// and 10.
void qv_PolygonArray::append(const qv_PolygonArray& later, std::size_t count)
{
    if (count == 0) return;
    // Must be read before the insert, which changes the size.
    const std::size_t offset = numbers.size();
    numbers.insert(numbers.end(), later.numbers.begin(),
                   later.numbers.begin() + static_cast<std::ptrdiff_t>(later.ends[count - 1]));
    for (std::size_t p = 0; p < count; ++p) ends.push_back(offset + later.ends[p]);
}

// Gives the corner count shared by all polygons, or 0 when there are none or they differ. Ends 4,
// 8, 12 give 4; ends 3, 7 give 0, because the second polygon has 7 - 3 = 4 corners.
std::size_t qv_PolygonArray::sameCorners() const
{
    const std::size_t corners = ends.empty() ? 0 : ends.front();
    std::size_t begin = 0;
    for (std::size_t end : ends) {
        if (end - begin != corners) return 0;
        begin = end;
    }
    return corners;
}

// Unpacks the flat form into one list per polygon. The corner numbers stay 1-based, and a polygon
// without corners becomes an empty list, so positions in the result still match polygon numbers.
qv_ParserData::PolygonList qv_PolygonArray::lists() const
{
    qv_ParserData::PolygonList polygons;
    polygons.reserve(ends.size());
    std::size_t begin = 0;
    for (std::size_t end : ends) {
        polygons.emplace_back(numbers.begin() + static_cast<std::ptrdiff_t>(begin),
                              numbers.begin() + static_cast<std::ptrdiff_t>(end));
        begin = end;
    }
    return polygons;
}

namespace {

std::vector<qv_FloatVector> floatPositions(const std::vector<qv_Vector>& positions)
{
    std::vector<qv_FloatVector> floats;
    qv_reserveLarge(floats, positions.size());
    for (const qv_Vector& position : positions) floats.emplace_back(position);
    return floats;
}

// Polygons of one kind, handed over as they are.
bool tookFaces(qv_IndexFaceSet* mesh, const std::vector<qv_Vector>& positions, const qv_PolygonArray& polygons,
               std::size_t corners, const std::vector<std::int32_t>* materialIds)
{
    const std::size_t vertices = positions.size();
    std::vector<std::uint32_t> indices;
    qv_reserveLarge(indices, polygons.numbers.size());
    for (std::int32_t n : polygons.numbers) {
        // Testing n < 1 first keeps zero and negative numbers away from the unsigned cast. One
        // number out of range rejects the whole set before the mesh is touched, so the caller can
        // still try the other build.
        if (n < 1 || static_cast<std::size_t>(n) > vertices) return false;
        indices.push_back(static_cast<std::uint32_t>(n - 1));
    }
    std::vector<std::int32_t> materials;
    // Ids are passed on only when there is exactly one per polygon; otherwise the mesh receives an
    // empty list.
    if (materialIds != nullptr && materialIds->size() == polygons.size()) materials = *materialIds;
    return mesh->takeMeshArrays(floatPositions(positions), static_cast<int>(corners), std::move(indices),
                                std::move(materials));
}

// Any other polygons, cut into triangles as the mesh's own build cuts them.
bool tookTriangles(qv_IndexFaceSet* mesh, const std::vector<qv_Vector>& positions, const qv_PolygonArray& polygons,
                   const std::vector<std::int32_t>* materialIds)
{
    const std::size_t vertices = positions.size();
    std::size_t begin = 0;
    for (std::size_t end : polygons.ends) {
        // Corner counts and corner numbers are all checked before the first polygon is cut, since
        // the cutting below is given the raw numbers together with the positions.
        if (end - begin > qv_IndexFaceSet::MAX_POLYGON_CORNERS) return false;
        begin = end;
    }
    for (std::int32_t n : polygons.numbers) {
        if (n < 1 || static_cast<std::size_t>(n) > vertices) return false;
    }
    qv_PolygonTriangles triangles;
    triangles.reserve(polygons.size(), polygons.numbers.size());
    begin = 0;
    for (std::size_t end : polygons.ends) {
        triangles.add(positions, polygons.numbers.data() + begin, end - begin);
        begin = end;
    }
    return mesh->takeTriangles(floatPositions(positions), std::move(triangles), materialIds);
}

// Whether a plain indexed face set took the arrays at once.
bool tookArrays(qv_ParserData* target, const std::vector<qv_Vector>& positions, const qv_PolygonArray& polygons,
                const std::vector<std::int32_t>* materialIds)
{
    // The exact type is compared, so a class derived from qv_IndexFaceSet does not take this path
    // and goes through buildMesh.
    if (typeid(*target) != typeid(qv_IndexFaceSet)) return false;
    const std::size_t most = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    if (positions.size() < 3 || positions.size() > most || polygons.size() > most) return false;
    auto* mesh = static_cast<qv_IndexFaceSet*>(target);
    const std::size_t corners = polygons.sameCorners();
    // Mixed sizes, larger polygons and an empty set (corner count 0) all fall through to the
    // triangle path.
    if (corners == 3 || corners == 4) return tookFaces(mesh, positions, polygons, corners, materialIds);
    return tookTriangles(mesh, positions, polygons, materialIds);
}

}  // namespace

bool qv_buildFromPolygons(qv_ParserData* target, const std::vector<qv_Vector>& positions,
                          const qv_PolygonArray& polygons, const std::vector<std::int32_t>* materialIds,
                          std::int32_t buildArgument, const qv_ReadReport& report,
                          const std::vector<std::size_t>& polygonLines)
{
    // False here is no error yet: it only means the arrays were not taken. The lists, a second
    // copy of the corners, are built just for this fallback, and buildArgument matters only to it.
    if (!tookArrays(target, positions, polygons, materialIds)) {
        const qv_ParserData::PolygonList lists = polygons.lists();
        if (!target->buildMesh(positions, lists, materialIds, buildArgument)) {
            return report.refused(positions.size(), lists, polygonLines);
        }
    }
    report.noteSkippedPolygons(*target);
    return true;
}
