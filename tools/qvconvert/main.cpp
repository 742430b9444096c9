// qvconvert IN OUT: reads a model file of any format the toolkit reads, prints what it read
// (or why it could not), and writes every object as one mesh in the format OUT's extension
// names. Exit status: 0 written, 1 IN unreadable, 2 OUT unwritable, 64 wrong command line.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "qvtoolkit/shape/index_face_set.h"
#include "tools/common/command_line.h"
#include "tools/common/formats.h"
#include "tools/common/report_text.h"

using namespace qvtools;

namespace {

// The two %s take the reader names and then the writer names, in that order. A literal percent
// sign in this text would have to be doubled.
void printHelp()
{
    std::printf(
        "Usage: qvconvert [options] IN OUT\n"
        "Reads the model file IN and writes all of its objects as one mesh to OUT, in the\n"
        "format OUT's extension names. Prints what was read: the format, the counts and,\n"
        "when IN cannot be read, the reason and the line where reading stopped.\n"
        "\n"
        "Options:\n"
        "  --merge 0|1        merge equal positions while reading STL, 3DC, DXF and VRML\n"
        "                     files (default 1)\n"
        "  --dxf-triangles    write DXF triangles with three corners (by default the third\n"
        "                     corner is repeated as a fourth)\n"
        "  -q, --quiet        print errors only\n"
        "  -h, --help         this text\n"
        "\n"
        "Reads:  %s\n"
        "Writes: %s\n"
        "\n"
        "Exit status: 0 OUT written; 1 IN could not be read; 2 OUT could not be written\n"
        "(an existing OUT is then left as it was); 64 wrong command line.\n",
        readerNames().c_str(), writerNames().c_str());
}

int usage(const std::string& message)
{
    std::fprintf(stderr, "qvconvert: %s\nTry 'qvconvert --help'.\n", message.c_str());
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv)
{
    CommandLine line;
    if (!line.parse(argc, argv, {{"merge", 0, true}, {"dxf-triangles", 0, false}, {"quiet", 'q', false},
                                 {"help", 'h', false}}))
        return usage(line.error());
    if (line.has("help")) {
        printHelp();
        return kExitOk;
    }
    // Both names are required, so a missing OUT is a command line mistake and not a failed write.
    if (line.arguments().size() != 2) return usage("needs IN and OUT");
    const std::string in = line.arguments()[0], out = line.arguments()[1];
    const bool quiet = line.has("quiet");

    ReadOptions readOptions;
    // OUT receives a single mesh, so joint setups and motions beside IN are not looked for.
    readOptions.findCompanions = false;
    // Without --merge the field keeps the default that ReadOptions gives it. The text is compared
    // exactly, so "01" or "yes" is refused.
    if (line.has("merge")) {
        const std::string merge = line.get("merge");
        if (merge != "0" && merge != "1") return usage("--merge takes 0 or 1");
        readOptions.merge = merge == "1" ? 1 : 0;
    }
    WriteOptions writeOptions;
    writeOptions.dxfTriangles = line.has("dxf-triangles") ? 1 : 0;

    // OUT is settled before IN is opened, so a name that cannot be written costs no reading. The
    // result may be null and is tested only after the check for an empty extension, which has a
    // message of its own.
    const FileFormat* target = formatByExtension(out);
    if (extensionOf(out).empty()) {
        std::fprintf(stderr, "%s: error: OUT needs an extension that names its format; writers: %s\n", out.c_str(),
                     writerNames().c_str());
        return kExitOutput;
    }
    // A format can be known and still have no writer, so both the entry and its write function are
    // tested before the call further down.
    if (!target || !target->write) {
        std::fprintf(stderr, "%s: error: no writer for '%s' files; writers: %s\n", out.c_str(),
                     extensionOf(out).c_str(), writerNames().c_str());
        return kExitOutput;
    }

    const auto content = readFile(in, readOptions);
    for (const std::string& text : reportLines(*content)) {
        // After a failed read every line, notes included, goes to standard error even with
        // --quiet. After a good read the notes are dropped by --quiet along with the counts.
        if (content->report.failed())
            std::fprintf(stderr, "%s\n", text.c_str());
        else if (!quiet)
            std::printf("%s\n", text.c_str());
    }
    if (content->report.failed()) return kExitInput;

    qv_IndexFaceSet mesh;
    const qv_Material* material = nullptr;
    // A file can be read without error and still hold no faces, points alone for example. That
    // counts as a fault of IN, so the status is 1 and OUT is not touched.
    if (!content->mergeInto(mesh, material)) {
        std::fprintf(stderr, "%s: error: nothing to write: no faces were read\n", in.c_str());
        return kExitInput;
    }
    // Library calls set errno when they fail but do not clear it on success. Without this reset, a
    // value left from reading could be printed as the reason for a failed write.
    errno = 0;
    if (!target->write(mesh, material, out, writeOptions)) {
        // Copied at once, because the printing that follows may change errno. Zero means the
        // system gave no reason, and the message then ends after the format's name.
        const int error = errno;
        std::fprintf(stderr, "%s: error: could not write the file as %s%s%s\n", out.c_str(), target->name,
                     error ? ": " : "", error ? std::strerror(error) : "");
        return kExitOutput;
    }
    // The counts are those of the merged mesh, so they can differ from the ones printed after
    // reading.
    if (!quiet)
        std::printf("%s: written as %s: %d %s, %d %s (%s)\n", out.c_str(), target->name, mesh.getVertexCount(),
                    mesh.getVertexCount() == 1 ? "vertex" : "vertices", mesh.getFaceCount(),
                    mesh.getFaceCount() == 1 ? "face" : "faces",
                    mesh.getCornerCount() == 4 ? "quadrilaterals" : "triangles");
    return kExitOk;
}
