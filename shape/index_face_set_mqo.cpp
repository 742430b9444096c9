// Metasequoia entry points of the mesh: each reads one named object through the
// Metasequoia reader with this mesh as its target (material filter -1 keeps every face).

#include "shape/index_face_set.h"
#include "shape/mqo_parser.h"

// The inserted -1 makes six arguments, which selects the overload with a material filter.
bool qv_IndexFaceSet::loadMetasequoia(const std::string& fileName, const std::string& objectName,
                                      std::int32_t buildArgument, std::int32_t seamSplitting,
                                      std::int32_t perFaceMaterials) {
    return loadMetasequoia(fileName, objectName, -1, buildArgument, seamSplitting,
                           perFaceMaterials);
}

// Passes -1 as the filter in the same way; a null buffer is left for the longer overload to
// refuse.
bool qv_IndexFaceSet::loadMetasequoiaData(const char* buffer, const std::string& objectName,
                                          std::int32_t buildArgument, std::int32_t seamSplitting,
                                          std::int32_t perFaceMaterials) {
    return loadMetasequoiaData(buffer, objectName, -1, buildArgument, seamSplitting,
                               perFaceMaterials);
}

// The parser lives for this one call and writes into this mesh, so the target and both switches
// have to be set before readFile starts. The integer switches count as on for any nonzero value,
// so 2 acts like 1.
bool qv_IndexFaceSet::loadMetasequoia(const std::string& fileName, const std::string& objectName,
                                      std::int32_t materialFilter, std::int32_t buildArgument,
                                      std::int32_t seamSplitting, std::int32_t perFaceMaterials) {
    qv_MQOParser parser;
    parser.setMeshTarget(this);
    parser.setSeamSplitting(seamSplitting != 0);
    parser.setPerFaceMaterials(perFaceMaterials != 0);
    return parser.readFile(fileName, objectName, materialFilter, buildArgument);
}

// Same sequence as the file version, but the text comes from memory. Only the pointer is handed
// on, with no length.
bool qv_IndexFaceSet::loadMetasequoiaData(const char* buffer, const std::string& objectName,
                                          std::int32_t materialFilter, std::int32_t buildArgument,
                                          std::int32_t seamSplitting, std::int32_t perFaceMaterials) {
    // Refused before a parser exists, so the mesh is not touched.
    if (buffer == nullptr) {
        return false;
    }
    qv_MQOParser parser;
    parser.setMeshTarget(this);
    parser.setSeamSplitting(seamSplitting != 0);
    parser.setPerFaceMaterials(perFaceMaterials != 0);
    return parser.readBuffer(buffer, objectName, materialFilter, buildArgument);
}
