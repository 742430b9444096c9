// SMF entry point of the mesh.

#include "qvtoolkit/formats/smf/smf_parser.h"
#include "qvtoolkit/shape/index_face_set.h"

bool qv_IndexFaceSet::loadSMF(const std::string& fileName) { return qv_SMFParser(this).read(fileName); }
