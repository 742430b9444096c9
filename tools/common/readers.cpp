/*
 * Strips folders from a path and completes single-mesh reads, turning a mesh without faces into a
 * failure with a reason.
 */
#include "tools/common/readers.h"

namespace qvtools {

std::string baseName(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool addMesh(std::unique_ptr<qv_IndexFaceSet> mesh, const std::string& path, FileContent& content)
{
    if (mesh->getFaceCount() <= 0) {
        content.report.fail("the file holds no faces");
        return false;
    }
    // Read before the move below, which leaves the pointer empty.
    content.report.materials = mesh->getMaterialCount();
    content.addShape(baseName(path), std::move(mesh));
    return true;
}

}  // namespace qvtools
