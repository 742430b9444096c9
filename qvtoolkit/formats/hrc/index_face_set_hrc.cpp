// Softimage HRC entry point of the mesh.

#include "qvtoolkit/formats/hrc/hrc_parser.h"
#include "qvtoolkit/shape/index_face_set.h"

bool qv_IndexFaceSet::loadHRC(const std::string& fileName) { return qv_HRCParser(this).read(fileName); }
