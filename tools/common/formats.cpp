/*
 * Reads a file of one of several 3D formats into a FileContent, and keeps the table that ties each
 * format's name, extensions and first bytes to its reader and writer. readFile first makes sure
 * the path is a regular file that opens, then picks a row by extension or content, runs its reader
 * while alerts are captured, and counts the parts. Failures it detects are told in the content's
 * report, not by a null result. The small load and write functions give differing parsers and
 * writers the common signatures that the table needs.
 */
#include "tools/common/formats.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "qvtoolkit/formats/3dc/3dc_parser.h"
#include "qvtoolkit/formats/dxf/dxf_parser.h"
#include "qvtoolkit/formats/hrc/hrc_parser.h"
#include "qvtoolkit/formats/obj/obj_parser.h"
#include "qvtoolkit/formats/obj/obj_writer.h"
#include "qvtoolkit/formats/smf/smf_parser.h"
#include "qvtoolkit/formats/stl/stl_parser.h"
#include "qvtoolkit/formats/vrml/vrml_parser.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "tools/common/alert_capture.h"
#include "tools/common/readers.h"

namespace qvtools {

namespace {

// The mesh readers, each told to give its reason and line in the report (the merge flag
// passed where a reader takes one; VRML keeps its Shapes' materials, one per face).
template <class Parser>
Parser reporting(qv_IndexFaceSet& mesh, qv_LoadReport& report)
{
    // The parser is given the address of the mesh, so the mesh must outlive it; each load function
    // uses its parser within one expression.
    Parser parser(&mesh);
    parser.setReport(&report);
    return parser;
}

bool loadSMF(qv_IndexFaceSet& mesh, const std::string& path, const ReadOptions&, qv_LoadReport& report)
{
    return reporting<qv_SMFParser>(mesh, report).read(path);
}

bool loadSTL(qv_IndexFaceSet& mesh, const std::string& path, const ReadOptions& options, qv_LoadReport& report)
{
    return reporting<qv_STLParser>(mesh, report).read(path, options.merge);
}

bool loadHRC(qv_IndexFaceSet& mesh, const std::string& path, const ReadOptions&, qv_LoadReport& report)
{
    return reporting<qv_HRCParser>(mesh, report).read(path);
}

bool load3DC(qv_IndexFaceSet& mesh, const std::string& path, const ReadOptions& options, qv_LoadReport& report)
{
    return reporting<qv_3DCParser>(mesh, report).read(path, options.merge);
}

bool loadDXF(qv_IndexFaceSet& mesh, const std::string& path, const ReadOptions& options, qv_LoadReport& report)
{
    return reporting<qv_DXFParser>(mesh, report).read(path, options.merge);
}

bool loadVRML(qv_IndexFaceSet& mesh, const std::string& path, const ReadOptions& options, qv_LoadReport& report)
{
    return reporting<qv_VRMLParser>(mesh, report).read(path, 1, options.merge);
}

bool loadOBJ(qv_IndexFaceSet& mesh, const std::string& path, const ReadOptions&, qv_LoadReport& report)
{
    return reporting<qv_OBJParser>(mesh, report).read(path);
}

bool writeMetasequoia(qv_IndexFaceSet& mesh, const qv_Material*, const std::string& path, const WriteOptions&)
{
    return mesh.saveMetasequoia(path);
}

bool writeVRML(qv_IndexFaceSet& mesh, const qv_Material* material, const std::string& path, const WriteOptions&)
{
    return mesh.saveVRML(path, material, 0);
}

bool writeSTL(qv_IndexFaceSet& mesh, const qv_Material*, const std::string& path, const WriteOptions&)
{
    return mesh.saveSTL(path);
}

bool writeOBJ(qv_IndexFaceSet& mesh, const qv_Material*, const std::string& path, const WriteOptions&)
{
    return qv_OBJWriter(&mesh).write(path);
}

bool writeDXF(qv_IndexFaceSet& mesh, const qv_Material*, const std::string& path, const WriteOptions& options)
{
    return mesh.saveDXF(path, options.dxfTriangles);
}

std::string lowered(std::string text)
{
    // tolower is undefined for most negative values, which a plain char beyond ASCII may have;
    // hence the unsigned cast.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool hasExtension(const FileFormat& format, const std::string& extension)
{
    // The list is split at blanks and whole words are compared, so ".vrml" matches ".wrl .vrml"
    // while ".vr" does not.
    std::istringstream words(format.extensions);
    std::string word;
    while (words >> word) {
        if (word == extension) return true;
    }
    return false;
}

// Why the file cannot be read, with the system's reason; empty when it can. Anything but a
// regular file is refused before it is opened: a pipe would block the open and the readers
// map what they read.
std::string unreadableReason(const std::string& path)
{
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) return std::string("cannot open the file: ") + std::strerror(errno);
    // Opening a directory for reading would succeed, so its reason is given by hand.
    if (S_ISDIR(status.st_mode)) return std::string("cannot open the file: ") + std::strerror(EISDIR);
    if (!S_ISREG(status.st_mode)) return "not a regular file (a pipe or a device): save it to a file first";
    // This open only tests access, and the descriptor is closed again at once.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return std::string("cannot open the file: ") + std::strerror(errno);
    ::close(descriptor);
    return std::string();
}

}  // namespace

const std::vector<FileFormat>& fileFormats()
{
    // Built on the first call and unchanged after, so pointers to its rows stay valid while the
    // program runs. Searches take the first row that fits, so order matters where two could match.
    // A null signature means the format is known by extension alone, a null writer that it cannot
    // be written.
    static const std::vector<FileFormat> table = {
        // name           extensions     first bytes             reader                 writer
        {"Metasequoia", ".mqo", "Metasequoia Document", readMetasequoia, writeMetasequoia},
        {"VRML 2.0", ".wrl .vrml", "#VRML V2.0", readMesh<loadVRML>, writeVRML},
        {"STL", ".stl", "solid", readMesh<loadSTL>, writeSTL},
        {"DXF", ".dxf", nullptr, readMesh<loadDXF>, writeDXF},
        {"SMF", ".smf", nullptr, readMesh<loadSMF>, nullptr},
        {"OBJ", ".obj", nullptr, readMesh<loadOBJ>, writeOBJ},
        {"Softimage HRC", ".hrc", "HRCH: Softimage", readMesh<loadHRC>, nullptr},
        {"3DC", ".3dc", "3DC", readMesh<load3DC>, nullptr},
        {"DirectX", ".x", "xof ", readDirectX, nullptr},
        {"BVH", ".bvh", "HIERARCHY", readBVH, nullptr},
    };
    return table;
}

std::string extensionOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory: "v1.2/model" has no extension, while
    // "v1.2/Model.OBJ" gives ".obj".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
    return lowered(path.substr(dot));
}

const FileFormat* formatByExtension(const std::string& path)
{
    const std::string extension = extensionOf(path);
    if (extension.empty()) return nullptr;
    for (const FileFormat& format : fileFormats()) {
        if (hasExtension(format, extension)) return &format;
    }
    return nullptr;
}

// The extension wins over the content, which is looked at only when no row knows the extension.
const FileFormat* detectFormat(const std::string& path)
{
    if (const FileFormat* format = formatByExtension(path)) return format;
    std::ifstream in(path, std::ios::binary);
    char head[64] = {};
    // A short file ends this read early and a file that did not open yields nothing; gcount tells
    // how many bytes are real, at most 63.
    in.read(head, sizeof head - 1);
    const std::string start = lowered(std::string(head, static_cast<std::size_t>(in.gcount())));
    for (const FileFormat& format : fileFormats()) {
        // Both sides are lowered, so a file starting "SOLID part" counts as STL. A start shorter
        // than the signature compares unequal.
        if (format.signature && start.compare(0, std::strlen(format.signature), lowered(format.signature)) == 0)
            return &format;
    }
    return nullptr;
}

// Replaces what bytes held. When the file does not open, bytes is left as it was and the reason
// goes into the report.
bool readWholeFile(const std::string& path, std::string& bytes, qv_LoadReport& report)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        report.fail(std::string("cannot open the file: ") + std::strerror(errno));
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        report.fail("cannot read the file");
        return false;
    }
    return true;
}

// Never returns null: the caller must look at the report to learn whether reading worked, and the
// content may be partly filled after a failure.
std::unique_ptr<FileContent> readFile(const std::string& path, const ReadOptions& options)
{
    auto content = std::make_unique<FileContent>();
    content->path = path;
    qv_LoadReport& report = content->report;
    // Must come before detectFormat, which may open the file itself and would block on a pipe.
    const std::string unreadable = unreadableReason(path);
    if (!unreadable.empty()) {
        // With the file unreadable, only its extension can still name the format.
        if (const FileFormat* named = formatByExtension(path)) report.format = named->name;
        report.fail(unreadable);
        return content;
    }
    const FileFormat* format = detectFormat(path);
    if (!format || !format->read) {
        if (format) report.format = format->name;
        if (format)
            report.fail("there is no reader for " + std::string(format->name) + " files");
        else
            report.fail("not a kind of file these programs read (" + readerNames() + ")");
        return content;
    }
    report.format = format->name;
    // Lives until the function returns, so the former sinks come back on each way out, exceptions
    // included.
    AlertCapture alerts;
    bool read = false;
    try {
        // Running out of memory leaves read false and ends as a failed read; other exceptions pass
        // on to the caller.
        read = format->read(path, options, *content);
    } catch (const std::bad_alloc&) {
        report.fail("out of memory");
    }
    if (!read) {
        report.fail(kNoReason);
        return content;
    }
    // What the toolkit said while the file was read anyway.
    if (!alerts.empty()) content->notes.push_back(alerts.text());
    content->countParts();
    return content;
}

std::string readerNames()
{
    std::string names;
    for (const FileFormat& format : fileFormats()) {
        if (!format.read) continue;
        names += (names.empty() ? "" : ", ") + std::string(format.name);
    }
    return names;
}

// Rows without a writer are skipped. The text begins "Metasequoia (.mqo), VRML 2.0 (.wrl .vrml),
// STL (.stl)".
std::string writerNames()
{
    std::string names;
    for (const FileFormat& format : fileFormats()) {
        if (!format.write) continue;
        names += (names.empty() ? "" : ", ") + std::string(format.name) + " (" + format.extensions + ")";
    }
    return names;
}

}  // namespace qvtools
