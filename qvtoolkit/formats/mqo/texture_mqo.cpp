// Metasequoia entry points of the textured shapes: each reads one named object through the
// Metasequoia reader with the shape as its target.

#include "qvtoolkit/formats/mqo/mqo_parser.h"
#include "qvtoolkit/shape/texture.h"

// Sets up a fresh parser for each load of this shape, so no target or seam setting carries over
// from an earlier one. The four loaders below differ only in which read method they call on it,
// that is, in where the bytes come from.
qv_MQOParser qv_IFSTexture::parserFor(bool seamSplitting)
{
    qv_MQOParser parser;
    parser.setTexturedMeshTarget(this);
    parser.setSeamSplitting(seamSplitting);
    return parser;
}

bool qv_IFSTexture::loadMetasequoia(const std::string& fileName, const std::string& objectName,
                                    int materialFilter, bool seamSplitting)
{
    // finishRead takes the read's result as its argument, so it runs after the read has ended, and
    // after a failed one too.
    return finishRead(parserFor(seamSplitting).readFile(fileName, objectName, materialFilter, 1));
}

bool qv_IFSTexture::loadMetasequoiaFileBytes(std::string_view fileBytes, const std::string& objectName,
                                             int materialFilter, bool seamSplitting)
{
    return finishRead(parserFor(seamSplitting).readFileData(fileBytes, objectName, materialFilter, 1));
}

// Takes an index the caller already holds, by const reference, so the same one can be passed again
// for another object.
bool qv_IFSTexture::loadMetasequoiaFileBytes(const qv_MQOFileIndex& file, const std::string& objectName,
                                             int materialFilter, bool seamSplitting)
{
    return finishRead(parserFor(seamSplitting).readIndexed(file, objectName, materialFilter, 1));
}

// No length comes with the pointer, so the text itself has to show where it ends.
bool qv_IFSTexture::loadMetasequoiaData(const char* buffer, const std::string& objectName,
                                        int materialFilter, bool seamSplitting)
{
    return finishRead(parserFor(seamSplitting).readBuffer(buffer, objectName, materialFilter, 1));
}

// Unlike the loaders above, this one sets a triangle list target, fixes the material filter at -1
// and returns the parser's result directly, without finishRead.
bool qv_MeshTexture::loadMetasequoia(const std::string& fileName, const std::string& objectName,
                                     bool seamSplitting)
{
    qv_MQOParser parser;
    parser.setTriangleListTarget(this);
    parser.setSeamSplitting(seamSplitting);
    return parser.readFile(fileName, objectName, -1, 1);
}
