// The mesh's STL write entry point.

#include "qvtoolkit/shape/index_face_set.h"
#include "qvtoolkit/formats/stl/stl_writer.h"

bool qv_IndexFaceSet::saveSTL(const std::string& fileName) { return qv_STLWriter(this).write(fileName); }
