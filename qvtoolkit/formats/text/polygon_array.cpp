#include "qvtoolkit/formats/text/detail/polygon_array.h"

#include <limits>
#include <typeinfo>
#include <utility>

#include "qvtoolkit/base/large_pages.h"
#include "qvtoolkit/shape/index_face_set.h"

void qv_PolygonArray::reserve(std::size_t polygons)
{
    qv_reserveLarge(ends, polygons);
    qv_reserveLarge(numbers, 3 * polygons);
}

void qv_PolygonArray::append(const qv_PolygonArray& later, std::size_t count)
{
    if (count == 0) return;
    const std::size_t offset = numbers.size();
    numbers.insert(numbers.end(), later.numbers.begin(),
                   later.numbers.begin() + static_cast<std::ptrdiff_t>(later.ends[count - 1]));
    for (std::size_t p = 0; p < count; ++p) ends.push_back(offset + later.ends[p]);
}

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

// Whether a plain indexed face set took the arrays at once.
bool tookArrays(qv_ParserData* target, const std::vector<qv_Vector>& positions, const qv_PolygonArray& polygons,
                const std::vector<std::int32_t>* materialIds)
{
    if (typeid(*target) != typeid(qv_IndexFaceSet)) return false;
    const std::size_t corners = polygons.sameCorners();
    const std::size_t vertices = positions.size();
    const std::size_t most = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    if ((corners != 3 && corners != 4) || vertices < 3 || vertices > most || polygons.size() > most) return false;
    std::vector<std::uint32_t> indices;
    qv_reserveLarge(indices, polygons.numbers.size());
    for (std::int32_t n : polygons.numbers) {
        if (n < 1 || static_cast<std::size_t>(n) > vertices) return false;
        indices.push_back(static_cast<std::uint32_t>(n - 1));
    }
    std::vector<qv_FloatVector> floats;
    qv_reserveLarge(floats, vertices);
    for (const qv_Vector& position : positions) floats.emplace_back(position);
    std::vector<std::int32_t> materials;
    if (materialIds != nullptr && materialIds->size() == polygons.size()) materials = *materialIds;
    return static_cast<qv_IndexFaceSet*>(target)->takeMeshArrays(std::move(floats), static_cast<int>(corners),
                                                                 std::move(indices), std::move(materials));
}

}  // namespace

bool qv_buildFromPolygons(qv_ParserData* target, const std::vector<qv_Vector>& positions,
                          const qv_PolygonArray& polygons, const std::vector<std::int32_t>* materialIds,
                          std::int32_t buildArgument, const qv_ReadReport& report,
                          const std::vector<std::size_t>& polygonLines)
{
    if (tookArrays(target, positions, polygons, materialIds)) return true;
    const qv_ParserData::PolygonList lists = polygons.lists();
    return target->buildMesh(positions, lists, materialIds, buildArgument) ||
           report.refused(positions.size(), lists, polygonLines);
}
