#ifndef QV_TOOLS_COMMON_FORMATS_H
#define QV_TOOLS_COMMON_FORMATS_H

// The file formats the programs know, one table row each: the name shown in reports, the
// extensions, the first bytes such a file starts with, and the reader and the writer
// (either may be missing). A format joins the programs with one row in formats.cpp.

#include <memory>
#include <string>
#include <vector>

#include "tools/common/file_content.h"

class qv_IndexFaceSet;
class qv_Material;

namespace qvtools {

struct ReadOptions {
    // The merge flag of the readers that join equal positions (STL, 3DC, DXF, VRML).
    int merge = 1;
    // A character's joint setup and motion files; when none is given they are looked for
    // beside the model file.
    std::vector<std::string> companions;
    bool findCompanions = true;
    // Read what can be read: objects that fail are left out (each with a note) as long as
    // something is left, instead of failing the whole file.
    bool partial = false;
};

struct WriteOptions {
    // DXF: 1 writes a triangle with three corners, 0 repeats its third corner.
    int dxfTriangles = 0;
};

struct FileFormat {
    const char* name;        // shown in reports
    const char* extensions;  // lower case, separated by blanks: ".wrl .vrml"
    const char* signature;   // what the file's first bytes are (case-blind), or null
    // Fills the content (and its report); false when nothing usable was read.
    bool (*read)(const std::string& path, const ReadOptions& options, FileContent& content);
    // Writes the mesh; false when the file could not be written.
    bool (*write)(qv_IndexFaceSet& mesh, const qv_Material* material, const std::string& path,
                  const WriteOptions& options);
};

const std::vector<FileFormat>& fileFormats();

// Lower-case extension with its dot ("" when the name has none).
std::string extensionOf(const std::string& path);
// The format of the path's extension; null when no row has it.
const FileFormat* formatByExtension(const std::string& path);
// The format of the extension, or, for an unknown extension, the one whose signature the
// file starts with; null when neither tells.
const FileFormat* detectFormat(const std::string& path);

// The reason of a failed read whose reader said nothing more.
constexpr const char* kNoReason = "the reader gives no reason";

// Reads the file by its format. The content is always made: its report says what was read
// and, when reading failed, why.
std::unique_ptr<FileContent> readFile(const std::string& path, const ReadOptions& options);

// The whole file into `bytes`; false, with the reason in the report, when it cannot be read.
bool readWholeFile(const std::string& path, std::string& bytes, qv_LoadReport& report);

// "STL, DXF, ..." of the rows that read (or that write).
std::string readerNames();
std::string writerNames();

}  // namespace qvtools

#endif
