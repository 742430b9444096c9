#ifndef QV_TOOLS_COMMON_READERS_H
#define QV_TOOLS_COMMON_READERS_H

// The readers behind the rows of the format table: one mesh through a mesh entry point
// (readMesh with a load function), and the formats that give more than one mesh or move.

#include <memory>
#include <string>
#include <vector>

#include "qvtoolkit/shape/index_face_set.h"
#include "tools/common/file_content.h"
#include "tools/common/formats.h"

namespace qvtools {

// The file name without its folders.
std::string baseName(const std::string& path);

// Reads one mesh into the mesh; a reason, when the reader gives one, goes into the report.
using MeshLoad = bool (*)(qv_IndexFaceSet& mesh, const std::string& path, const ReadOptions& options,
                          qv_LoadReport& report);

// Adds a mesh read by `load` as the content's one part.
bool addMesh(std::unique_ptr<qv_IndexFaceSet> mesh, const std::string& path, FileContent& content);

template <MeshLoad load>
bool readMesh(const std::string& path, const ReadOptions& options, FileContent& content)
{
    auto mesh = std::make_unique<qv_IndexFaceSet>();
    if (!load(*mesh, path, options, content.report)) return false;
    return addMesh(std::move(mesh), path, content);
}

// A character's joint setup and motions: those given in the options, or, when none are
// given, those beside the model file (the setup named <stem>_setup.qvc or <stem>.qvc, or the
// only .qvc there; every .qvm there, by name; no motion without a setup).
void findCompanions(const std::string& path, const ReadOptions& options, std::string& setup,
                    std::vector<std::string>& motions);

// Every object of a Metasequoia file, textured when the file is a character the actor reads
// (then with its joint setup and motions when they are given or lie beside it), else as
// meshes with the file's materials.
bool readMetasequoia(const std::string& path, const ReadOptions& options, FileContent& content);

// The file's first mesh with its skinned animation (100 equal steps from the first key
// to the last; frame 0 is the rest pose).
bool readDirectX(const std::string& path, const ReadOptions& options, FileContent& content);

// A BVH motion as a stick figure: a box from every joint to each child, hung on the
// joint models that the motion's frames move.
bool readBVH(const std::string& path, const ReadOptions& options, FileContent& content);

}  // namespace qvtools

#endif
