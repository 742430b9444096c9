// Metasequoia entry points of the mesh: each read takes one named object through the
// Metasequoia reader with this mesh as its target (material filter -1 keeps every face);
// the save writes the mesh through the Metasequoia writer.

#include "qvtoolkit/formats/mqo/mqo_parser.h"
#include "qvtoolkit/formats/mqo/mqo_writer.h"
#include "qvtoolkit/shape/index_face_set.h"

namespace {

// The parser keeps only a pointer to the mesh, which must outlive it; the callers below use it as
// a temporary within one expression. Any nonzero switch counts as on.
qv_MQOParser parserFor(qv_IndexFaceSet* mesh, std::int32_t seamSplitting, std::int32_t perFaceMaterials)
{
    qv_MQOParser parser;
    parser.setMeshTarget(mesh);
    parser.setSeamSplitting(seamSplitting != 0);
    parser.setPerFaceMaterials(perFaceMaterials != 0);
    return parser;
}

}  // namespace

// The third argument is the build argument here but the material filter in the longer overload;
// both are integers, so the compiler won't notice a mix-up.
bool qv_IndexFaceSet::loadMetasequoia(const std::string& fileName, const std::string& objectName,
                                      std::int32_t buildArgument, std::int32_t seamSplitting,
                                      std::int32_t perFaceMaterials) {
    return loadMetasequoia(fileName, objectName, -1, buildArgument, seamSplitting,
                           perFaceMaterials);
}

bool qv_IndexFaceSet::loadMetasequoiaData(const char* buffer, const std::string& objectName,
                                          std::int32_t buildArgument, std::int32_t seamSplitting,
                                          std::int32_t perFaceMaterials) {
    return loadMetasequoiaData(buffer, objectName, -1, buildArgument, seamSplitting,
                               perFaceMaterials);
}

// A filter of 2 keeps only faces with M(2); a face without M(...) has id -1, so a filter of 0 or
// more drops it. The build argument reaches only classes derived from the mesh, as a plain
// qv_IndexFaceSet takes the finished arrays directly.
bool qv_IndexFaceSet::loadMetasequoia(const std::string& fileName, const std::string& objectName,
                                      std::int32_t materialFilter, std::int32_t buildArgument,
                                      std::int32_t seamSplitting, std::int32_t perFaceMaterials) {
    return parserFor(this, seamSplitting, perFaceMaterials)
        .readFile(fileName, objectName, materialFilter, buildArgument);
}

// Does what the file read does once its bytes are loaded, header check included.
bool qv_IndexFaceSet::loadMetasequoiaFileBytes(std::string_view fileBytes, const std::string& objectName,
                                               std::int32_t buildArgument, std::int32_t seamSplitting,
                                               std::int32_t perFaceMaterials) {
    return parserFor(this, seamSplitting, perFaceMaterials)
        .readFileData(fileBytes, objectName, -1, buildArgument);
}

// The index already holds the materials and where each object starts, so only the chunks of the
// named object are parsed again. It views the file bytes without owning them: they must still be
// there during this call.
bool qv_IndexFaceSet::loadMetasequoiaFileBytes(const qv_MQOFileIndex& file, const std::string& objectName,
                                               std::int32_t buildArgument, std::int32_t seamSplitting,
                                               std::int32_t perFaceMaterials) {
    return parserFor(this, seamSplitting, perFaceMaterials).readIndexed(file, objectName, -1, buildArgument);
}

// The buffer must end with a zero character, which sets its length. Unlike the file reads, this
// one does not check for the header lines.
bool qv_IndexFaceSet::loadMetasequoiaData(const char* buffer, const std::string& objectName,
                                          std::int32_t materialFilter, std::int32_t buildArgument,
                                          std::int32_t seamSplitting, std::int32_t perFaceMaterials) {
    // The reader refuses a null buffer itself.
    return parserFor(this, seamSplitting, perFaceMaterials)
        .readBuffer(buffer, objectName, materialFilter, buildArgument);
}

bool qv_IndexFaceSet::saveMetasequoia(const std::string& fileName) { return qv_MQOWriter(this).write(fileName); }
