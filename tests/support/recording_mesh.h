#ifndef QV_TESTS_SUPPORT_RECORDING_MESH_H
#define QV_TESTS_SUPPORT_RECORDING_MESH_H

#include "qvtoolkit/shape/palette.h"
#include "qvtoolkit/shape/parser_data.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// The smallest mesh class: it records what a reader hands to it, and the order in which the
// reader called its build hook and its build. The build succeeds when it was given
// positions (and `refuse` is off).
class RecordingMesh : public qv_ParserData {
public:
    RecordingMesh() { setPalette(&ownPalette); }

    bool buildMesh(const std::vector<qv_Vector>& positions, const PolygonList& polygons,
                   const std::vector<std::int32_t>* materialIds, std::int32_t buildArgument) override
    {
        calls.push_back("build");
        builtPositions = positions;
        builtPolygons = polygons;
        hadMaterialIds = materialIds != nullptr;
        builtMaterialIds = materialIds != nullptr ? *materialIds : std::vector<std::int32_t>();
        argument = buildArgument;
        return !refuse && !positions.empty();
    }
    void prepareBuild() override
    {
        calls.push_back("hook");
        ++prepared;
    }

    int builds() const { return static_cast<int>(std::count(calls.begin(), calls.end(), "build")); }

    qv_Palette ownPalette;
    std::vector<qv_Vector> builtPositions;
    PolygonList builtPolygons;
    bool hadMaterialIds = false;
    std::vector<std::int32_t> builtMaterialIds;
    std::int32_t argument = 0;
    int prepared = 0;
    std::vector<std::string> calls;
    bool refuse = false;
};

#endif
