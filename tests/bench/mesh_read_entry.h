#ifndef QV_TESTS_BENCH_MESH_READ_ENTRY_H
#define QV_TESTS_BENCH_MESH_READ_ENTRY_H

// The mesh readers' entry points by format name, for the timing programs.

#include <cstdint>
#include <string>

#include "qvtoolkit/shape/index_face_set.h"

// Reads FILE of FORMAT (stl, dxf, smf, vrml, hrc or 3dc) into MESH through the mesh's own
// entry point; false for an unknown format or a failed read.
inline bool readMeshFile(const std::string& format, const std::string& file, std::int32_t merge,
                         qv_IndexFaceSet& mesh)
{
    if (format == "stl") return mesh.loadSTL(file, merge, 0.0);
    if (format == "dxf") return mesh.loadDXF(file, merge);
    if (format == "smf") return mesh.loadSMF(file);
    if (format == "vrml") return mesh.loadVRML(file, 1, merge);
    if (format == "hrc") return mesh.loadHRC(file);
    if (format == "3dc") return mesh.load3DC(file, merge);
    return false;
}

#endif
