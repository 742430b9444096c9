// "3DC" chunk file entry point of the mesh.

#include "qvtoolkit/formats/3dc/3dc_parser.h"
#include "qvtoolkit/shape/index_face_set.h"

bool qv_IndexFaceSet::load3DC(const std::string& fileName, std::int32_t mergeFlag)
{
    return qv_3DCParser(this).read(fileName, mergeFlag);
}
