#ifndef QVTOOLKIT_SHAPE_PARSER_DATA_H
#define QVTOOLKIT_SHAPE_PARSER_DATA_H

#include "qvtoolkit/math/vector.h"
#include "qvtoolkit/shape/base_object.h"
#include "qvtoolkit/shape/material.h"
#include "qvtoolkit/shape/shape.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Abstract mesh: the operations through which the file readers build a mesh and through
// which a mesh is read from or written to a file. The indexed face set implements them;
// the entry points of file formats a mesh class does not support fail (return false).
class qv_ParserData : public qv_Shape {
public:
    using PolygonList = std::vector<std::vector<std::int32_t>>;

    explicit qv_ParserData(std::int32_t type = QV_SHAPE) : qv_Shape(type) {}

    // Builds the mesh from positions and polygons of 1-based vertex indices, with optional
    // per-polygon material ids (null for none); the last argument is the reader's build
    // argument.
    virtual bool buildMesh(const std::vector<qv_Vector>& positions, const PolygonList& polygons,
                           const std::vector<std::int32_t>* materialIds, std::int32_t buildArgument) = 0;
    // Called by the readers just before buildMesh; does nothing by default.
    virtual void prepareBuild();
    // Polygons the last build left out for having fewer than 3 different corners, for the
    // readers' load report; 0 by default.
    virtual std::size_t getSkippedPolygonCount() const;

    virtual bool loadSMF(const std::string& fileName);
    virtual bool loadVRML(const std::string& fileName, std::int32_t materialFlag, std::int32_t mergeFlag);
    virtual bool loadSTL(const std::string& fileName, std::int32_t mergeFlag, double unused);
    virtual bool loadHRC(const std::string& fileName);
    virtual bool load3DC(const std::string& fileName, std::int32_t mergeFlag);
    virtual bool loadDXF(const std::string& fileName, std::int32_t mergeFlag);
    virtual bool loadMetasequoia(const std::string& fileName, const std::string& objectName,
                                 std::int32_t buildArgument, std::int32_t splitSeams,
                                 std::int32_t perFaceMaterials);
    // Reserved read: succeeds without effect.
    virtual bool loadReserved(const std::string& fileName, std::int32_t argument1, std::int32_t argument2);

    virtual bool saveVRML(const std::string& fileName, const qv_Material* material, std::int32_t flag);
    virtual bool saveSTL(const std::string& fileName);
    virtual bool saveDXF(const std::string& fileName, std::int32_t triangleFlag);
};

#endif
