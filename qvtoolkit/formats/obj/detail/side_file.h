#ifndef QVTOOLKIT_FORMATS_OBJ_SIDE_FILE_H
#define QVTOOLKIT_FORMATS_OBJ_SIDE_FILE_H

#include <string>
#include <string_view>

// Where a file that an OBJ file names (a material library, a texture) is looked for: in the
// OBJ file's folder or below it, never elsewhere, since the name comes from the file. A name
// is taken when it is relative, holds no ".." part and no zero byte; "\" separates folders
// as "/" does (files written on Windows). False, with `path` untouched, for a name refused.
// `folder` is the OBJ file's folder ("" for the current one).
bool qv_sideFilePath(const std::string& folder, std::string_view name, std::string& path);

// The folder part of a file name, with its final "/" ("" when it has none).
std::string qv_folderOf(const std::string& fileName);

#endif
