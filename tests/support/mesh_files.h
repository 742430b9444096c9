#ifndef QV_TESTS_SUPPORT_MESH_FILES_H
#define QV_TESTS_SUPPORT_MESH_FILES_H

// Files and checks shared by the mesh format tests.
#include "qvtoolkit/shape/index_face_set.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

// Writes the bytes to a file of the build tree and returns its path.
inline std::string writeTestFile(const std::string& name, std::string_view bytes)
{
    const std::filesystem::path folder = std::filesystem::path(QV_BINARY_DIR) / "mesh-test-files";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / name).string();
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

inline std::string readTestFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string missingTestFile() { return std::string(QV_BINARY_DIR) + "/no-such-mesh-file"; }

// A model of the test models other programs wrote (Debian's assimp-testmodels); empty when
// that package is not installed.
inline std::string otherProgramsModel(const std::string& relative)
{
    const std::string path = "/usr/share/assimp/models/" + relative;
    return std::filesystem::exists(path) ? path : std::string();
}

// The 0-based vertices of a face.
inline std::vector<int> faceVertices(const qv_IndexFaceSet& mesh, int face)
{
    std::vector<int> out;
    for (int k = 0; k < mesh.getCornerCount(); ++k) out.push_back(mesh.getFaceVertex(face, k));
    return out;
}

#endif
