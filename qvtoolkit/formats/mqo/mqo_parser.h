#ifndef QVTOOLKIT_FORMATS_MQO_MQO_PARSER_H
#define QVTOOLKIT_FORMATS_MQO_MQO_PARSER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "qvtoolkit/math/vector.h"
#include "qvtoolkit/shape/material.h"

class qv_ParserData;
class qv_MeshTexture;
class qv_IFSTexture;
class qv_TextLines;
struct qv_LoadReport;
class qv_MQOFileIndex;

// Reads one named object of a Metasequoia text model file (from a file or from a text
// buffer) into an indexed face set, a textured triangle list or a textured indexed face
// set. Only the Material chunk and, inside the selected Object, the vertex chunk (or the
// binary vertex chunk BVertex) and the face chunk are read; everything else is skipped
// line by line, and the raw bytes of any binary vertex chunk are stepped over. Faces of 3
// and 4 corners are cut into triangles by fixed rules, larger ones by ear clipping; faces
// of 2 corners (lines) have no surface and are left out. A parser serves one read.
class qv_MQOParser {
public:
    // Deeper chunk nesting than this makes the read fail (real files nest three deep).
    static constexpr std::size_t MAX_CHUNK_DEPTH = 256;
    // A face with more corners than this makes the read fail: cutting a polygon into
    // triangles takes work that grows with the square of its corner count.
    static constexpr int MAX_FACE_CORNERS = 1024;

    qv_MQOParser() = default;

    // Targets; each setter clears the other two. The textured-mesh target also makes its
    // inner indexed face set the mesh target.
    void setMeshTarget(qv_ParserData* mesh);
    void setTriangleListTarget(qv_MeshTexture* shape);
    void setTexturedMeshTarget(qv_IFSTexture* shape);

    // Where a failed read tells why and, when it stopped at a line of the text, at which
    // (not owned; null for none). The reads give the same results with or without one.
    void setReport(qv_LoadReport* report) { loadReport = report; }

    // Duplicate vertices whose corners disagree in texture coordinates (default on).
    void setSeamSplitting(bool on) { seamSplitting = on; }
    bool getSeamSplitting() const { return seamSplitting; }
    // Give the mesh material mode 2 instead of 1 (default off).
    void setPerFaceMaterials(bool on) { perFaceMaterials = on; }
    bool getPerFaceMaterials() const { return perFaceMaterials; }

    // Reads the object from a file: header check, then the body. A negative material
    // filter keeps every face; otherwise only faces with that material id. The build
    // argument is passed through to the mesh's buildMesh.
    bool readFile(const std::string& fileName, const std::string& objectName,
                  int materialFilter, int buildArgument);
    // The same from the bytes of a file already in memory: header check, and lines as a
    // file gives them (readFile loads the bytes and calls this).
    bool readFileData(std::string_view fileBytes, const std::string& objectName,
                      int materialFilter, int buildArgument);
    // The same from a file's index: what readFileData gives for that file, at a cost that
    // follows the object's own chunks rather than the whole file (for reading many objects).
    bool readIndexed(const qv_MQOFileIndex& file, const std::string& objectName, int materialFilter,
                     int buildArgument);
    // The same from a zero-terminated text buffer, without the header check.
    bool readBuffer(const char* buffer, const std::string& objectName, int materialFilter,
                    int buildArgument);
    // The same from a text that ends at its first zero byte or at the end of the view.
    bool readBuffer(std::string_view text, const std::string& objectName, int materialFilter,
                    int buildArgument);

    // The header test of file reads: the first two lines (up to 510 characters each)
    // joined must begin with the tokens "Metasequoia Document Format Text Ver", followed by
    // "1.0" or "1.1".
    static bool checkHeader(std::string_view fileBytes);

    // The names of the file's Object chunks, each once, in file order: what a program
    // reading every object asks the reads for.
    static std::vector<std::string> listObjects(std::string_view fileBytes);

    // Bytes of text the body reads, counted over the process: how often a file's text was
    // gone through, for tests of the cost of reading many objects.
    static std::size_t bodyBytesRead();

private:
    friend class qv_MQOFileIndex;

    // BINARY_VERTEX is the selected object's binary vertex chunk, BINARY_OTHER any other one.
    enum class Role : std::uint8_t { OTHER, OBJECT, VERTEX, FACE, MATERIAL, BINARY_VERTEX, BINARY_OTHER };

    // A face of more than four corners: its triangles are cut once the positions are known.
    struct Polygon {
        std::size_t firstTriangle;  // its first triangle in the triangle lists
        std::size_t firstCorner;    // its first corner in polygonCorners and polygonCoords
        std::size_t cornerCount;
    };

    // What face lines give. Triangles: three 1-based vertex numbers each (as read; negative
    // numbers wrap to large ones, and all are checked after the body), their texture
    // coordinates (three per triangle, meaningful where hasCoords is set) and material ids
    // (-1 for none). Faces of more than four corners, with their corners (winding reversed)
    // and coordinates.
    struct FaceLists {
        std::vector<std::uint32_t> corners;
        std::vector<qv_UVCoord> cornerCoords;
        std::vector<std::uint8_t> hasCoords;
        std::vector<std::int32_t> materialIds;
        std::vector<Polygon> polygons;
        std::vector<std::uint32_t> polygonCorners;
        std::vector<qv_UVCoord> polygonCoords;

        std::size_t triangleCount() const { return hasCoords.size(); }
        // Room for up to `triangles` more triangles.
        void reserve(std::size_t triangles);
        // Appends the lists of the lines that follow.
        void append(const FaceLists& later);
    };

    // The corners of the face line being read (1-based vertex numbers, then in the order
    // that reverses the winding) and their texture coordinates.
    struct LineBuffers {
        std::vector<std::uint32_t> vertices;
        std::vector<float> values;
        std::vector<qv_UVCoord> coords;
    };

    // What reading a stretch of data lines found: the first failure, with its reason and
    // line, and (when asked) the first face line naming a vertex the object does not have.
    struct RunOutcome {
        const char* failure = nullptr;
        std::size_t failureLine = 0;
        std::size_t badCornerLine = 0;
    };

    bool hasTarget() const { return meshTarget != nullptr || triangleTarget != nullptr; }
    // Records the reason, at the line being read (or the given one), in the report; false.
    bool fail(const char* reason);
    bool fail(const std::string& reason, std::size_t line);
    void reset();
    bool read(qv_TextLines& lines, const std::string& objectName, int materialFilter,
              int buildArgument);
    // What follows the body: the object's faces and vertices made ready and delivered.
    bool finish(int buildArgument);
    // Reads lines until the input ends or, when `stopDepth` is not 0, until a closing brace
    // brings the chunk nesting back to that depth.
    bool readBody(qv_TextLines& lines, const std::string& objectName, int materialFilter,
                  std::size_t stopDepth = 0);
    // An indexed read between the object's chunks: the file's materials and failures there.
    bool takeOutside(const qv_MQOFileIndex& file, std::size_t from, std::size_t to);
    bool openChunk(std::string_view line, std::size_t brace, const std::string& objectName,
                   std::size_t remaining, bool& dataLine);
    bool closeChunk();
    bool inDataRun() const;
    bool readDataRun(qv_TextLines& lines, int materialFilter);
    RunOutcome readRunLines(qv_TextLines& run, int materialFilter, long long cornerCheck,
                            std::vector<qv_Vector>& positions, FaceLists& faces, LineBuffers& buffers) const;
    long long cornerCheck() const;
    static bool readVertexLine(std::string_view line, std::vector<qv_Vector>& positions);
    bool readBinaryVertices(std::string_view data);
    bool readMaterialLine(std::string_view line);
    static const char* readFaceLine(std::string_view line, int materialFilter, long long cornerCheck,
                                    FaceLists& faces, LineBuffers& buffers, bool& badCorner);
    static void addTriangle(int a, int b, int c, bool withCoords, int materialId,
                            const LineBuffers& buffers, FaceLists& faces);
    long long vertexLimit() const;
    bool triangulatePolygons();
    bool validate() const;
    void removeUnreferencedVertices();
    void splitSeams();
    void appendSeamCopies();
    bool deliver(int buildArgument);
    bool deliverMeshArrays();

    qv_ParserData* meshTarget = nullptr;
    qv_MeshTexture* triangleTarget = nullptr;
    qv_IFSTexture* texturedTarget = nullptr;
    bool seamSplitting = true;
    bool perFaceMaterials = false;
    // Runs of data lines of at least this many bytes are read on two threads (set per read).
    std::size_t parallelBytes = 0;
    qv_LoadReport* loadReport = nullptr;
    const qv_TextLines* lineSource = nullptr;
    // While an index is built: where it records what the lines give (not owned), and the
    // start of the line being read.
    qv_MQOFileIndex* indexing = nullptr;
    const char* indexedLine = nullptr;
    // With a report: the first face line naming a vertex the object does not have (yet).
    std::size_t badCornerLine = 0;

    // What each open chunk is, the root (never closed by a brace) first.
    std::vector<Role> chunks;
    bool objectOpen = false;
    bool vertexOpen = false;
    bool faceOpen = false;
    bool materialOpen = false;
    int declaredVertexCount = -1;
    int declaredFaceCount = -1;

    std::vector<qv_Vector> parsedPositions;
    std::vector<qv_Vector> finalPositions;
    FaceLists faces;
    std::vector<qv_Material> materials;
    LineBuffers lineBuffers;
    // The vertex (0-based) each seam copy repeats, in the order the copies are numbered.
    std::vector<std::uint32_t> seamCopies;
    // For each vertex as numbered before seam splitting, the 0-based copies made of it.
    std::vector<std::vector<int>> vertexCopies;
};

// A Metasequoia file gone through once, for reading many of its objects. A read of one
// object differs from a read of an object the file does not have only from the line that
// opens one of that object's Object chunks (one not inside another of the name) to the line
// that closes it: outside, both have the same chunks open (what differs is popped at the
// close), read the same material lines and meet the same failures. The index holds what the
// read of no object finds (materials and failures, with their places) and, for each name,
// where its chunks start and what is open there; a read of one object goes through its own
// chunks from that state and takes the rest from the index, so reading all the objects
// costs the file once plus each object's chunks. The bytes must outlive the index.
class qv_MQOFileIndex {
public:
    explicit qv_MQOFileIndex(std::string_view fileBytes);

private:
    friend class qv_MQOParser;

    // Where an Object chunk of a name starts that is not inside another of that name: the
    // line's byte offset and number, and the chunks open before it.
    struct ObjectStart {
        std::size_t offset;
        std::size_t line;
        std::size_t depth;             // open chunks, the root included
        qv_MQOParser::Role innermost;  // the innermost of them
        bool materialOpen;
    };
    // A material line that cannot be read, or (last, and then nothing after it is indexed)
    // a failure that ends every read there.
    struct Failure {
        std::size_t offset;
        std::size_t line;
        std::string reason;
    };

    // The reader opens an Object chunk of that argument at the line it reads.
    void opened(const std::string& argument, const qv_MQOParser& reader);
    void closed();
    void failed(const std::string& reason, std::size_t line, const char* at);
    std::size_t offsetOf(const char* at) const { return static_cast<std::size_t>(at - bytes.data()); }

    std::string_view bytes;
    bool headerOk = false;
    std::unordered_map<std::string, std::size_t> nameIds;
    std::vector<std::vector<ObjectStart>> starts;  // per name id
    std::vector<bool> nameOpen;                    // per name id: inside one of its Object chunks
    std::vector<long> openedName;                  // per open chunk: the name id whose chunk it starts, or -1
    std::vector<qv_Material> materials;
    std::vector<std::size_t> materialOffsets;
    std::vector<Failure> failures;
};

#endif
