/*
 * Joins a file name found inside a model file to that model's folder, refusing empty, absolute and
 * parent-climbing names; on refusal the caller's path is left unchanged.
 */
#include "qvtoolkit/formats/obj/detail/side_file.h"

#include <algorithm>

bool qv_sideFilePath(const std::string& folder, std::string_view name, std::string& path)
{
    std::string relative(name);
    std::replace(relative.begin(), relative.end(), '\\', '/');
    if (relative.empty() || relative.front() == '/' || relative.find('\0') != std::string::npos) return false;
    // A drive letter ("C:/...") is an absolute name too.
    if (relative.size() >= 2 && relative[1] == ':') return false;
    // Only a whole ".." segment is refused, so "a/../b" fails and "a..b" passes; backslashes are
    // already slashes here.
    for (std::size_t begin = 0; begin <= relative.size();) {
        std::size_t end = relative.find('/', begin);
        if (end == std::string::npos) end = relative.size();
        if (relative.compare(begin, end - begin, "..") == 0) return false;
        begin = end + 1;
    }
    path = folder + relative;
    return true;
}

std::string qv_folderOf(const std::string& fileName)
{
    const std::size_t slash = fileName.find_last_of('/');
    return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}
