#ifndef QVTOOLKIT_FORMATS_X_DIRECTX_PARSER_H
#define QVTOOLKIT_FORMATS_X_DIRECTX_PARSER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qvtoolkit/math/matrix.h"
#include "qvtoolkit/math/vector.h"
#include "qvtoolkit/shape/skin_animation.h"

class qv_ParserData;
class qv_IFSTexture;
class qv_ReadReport;
class qv_TextLines;
struct qv_LoadReport;

// Reads the meshes of a DirectX .x text file (every mesh, or the one asked for by name),
// with the frame hierarchy around them, their skin weights and the keyframe animations: the
// meshes go to the mesh target as one, the skeleton and the animations to the animation
// object. Template declarations, the binary and compressed forms and materials are not read
// (of a material list only the face material indices are). A parser serves one read.
//
// The target is changed only by a read that succeeds: the animation object is filled only
// then, and the mesh is built only from a complete file.
class qv_DirectXParser {
public:
    // Deeper block nesting than this makes the read fail (real files nest about twenty deep).
    static constexpr std::size_t MAX_NESTING = 256;
    // A face of more corners makes the read fail (cutting it costs the square of its corners).
    static constexpr int MAX_FACE_CORNERS = 1024;
    // Lines longer than this are read in pieces of this many characters.
    static constexpr std::size_t LINE_LIMIT = 65535;

    // The mesh to build and its animation object (either may be null: no mesh target makes
    // every read fail; without an animation object no skeleton is read). A textured mesh
    // target also receives one texture coordinate per vertex; its inner mesh must be the
    // mesh target.
    qv_DirectXParser(qv_ParserData* mesh, qv_SkinAnimation* animation,
                     qv_IFSTexture* coordinateTarget = nullptr);

    // Where a failed read tells why and at the line of the value where it stopped (not
    // owned; null for none). The reads give the same results with or without one.
    void setReport(qv_LoadReport* report) { loadReport = report; }

    // Reads the mesh named objectName (directly or through an enclosing frame), or every
    // mesh of the file for an empty name, each placed by the frame around it through the
    // skeleton. Material id -1 keeps every face, another value the faces of that material
    // index (and the faces without one). The build argument goes to buildMesh.
    bool readFile(const std::string& fileName, const std::string& objectName, int materialId,
                  int buildArgument);
    // The same from the bytes of a file already in memory.
    bool readFileData(std::string_view fileBytes, const std::string& objectName, int materialId,
                      int buildArgument);

    // The first line: "xof", a version of four digits followed by "txt", then 32 or 64.
    static bool checkHeader(std::string_view fileBytes);

    // The matrix of the frame that encloses the (first) mesh read (identity when none).
    const qv_Matrix& getMeshMatrix() const { return meshMatrix; }

private:
    // One data block of the file. Blocks are kept in the order they were opened, each
    // knowing the block that contains it: the file's template tree.
    struct Node {
        std::string templateName;
        std::string instanceName;
        int matrix;         // index into `matrices` (set by a FrameTransformMatrix); -1: identity
        int parent;         // -1 for the root
        int depth;          // 0 for the root
        qv_SkinBone* bone;  // the bone made for a frame
        std::size_t line;   // where the block opens, for a report (0 without one)
    };
    struct Face {
        std::size_t first;  // into `corners`
        int count;          // 3 or more
    };
    // One mesh read: where its vertices and faces start in the lists of all meshes.
    struct MeshPart {
        int parent;  // the block around the mesh
        std::size_t vertexBase, vertexCount, faceBase, faceCount;
        bool weighted;  // it has SkinWeights
    };
    class Values;

    void reset();
    // Records why the read stops, at the line delivered last; false.
    bool fail(const std::string& why) const;
    // The same for a value that could not be read: the file's end, or the reason.
    bool badValue(const Values& values, const std::string& where, const std::string& why) const;
    bool readBody(qv_TextLines& lines, Values& values, const std::string& objectName);
    void boneReference(std::string_view line);
    bool openBlock(std::string_view header, std::size_t lineNumber, Values& values, const std::string& objectName);
    bool closeBlock();
    bool meshNameMatches(int node, const std::string& objectName) const;
    bool readMesh(Values& values, int node);
    bool readTextureCoords(Values& values);
    bool readMaterialList(Values& values);
    bool readSkinWeights(Values& values);
    bool readAnimationKeys(Values& values, qv_BoneAnimation& boneAnimation);
    bool readTicksPerSecond(Values& values);
    void addNotes();
    const qv_Matrix& matrixOf(int node) const;
    void makeBones();
    bool build(int materialId, int buildArgument);
    bool buildTarget(const std::vector<qv_Vector>& outPositions, const std::vector<int>& triangles,
                     int buildArgument);

    qv_ParserData* meshTarget;
    qv_SkinAnimation* animationTarget;
    qv_IFSTexture* coordinateTarget;
    qv_LoadReport* loadReport = nullptr;
    // During a read: its report and lines.
    const qv_ReadReport* report = nullptr;
    const qv_TextLines* readLines = nullptr;

    std::vector<Node> nodes;
    // The matrices of the blocks that have one (most blocks have none).
    std::vector<qv_Matrix> matrices;
    int current = 0;
    bool meshFound = false;
    bool insideMesh = false;
    bool insideAnimationSet = false;
    int meshNode = -1;
    int animationSetNode = -1;
    qv_BoneAnimation* lastAnimation = nullptr;
    std::size_t materialListsIgnored = 0;
    std::size_t animationSetsRead = 0;

    std::vector<MeshPart> meshes;
    std::vector<qv_Vector> positions;
    std::vector<qv_UVCoord> coords;
    std::vector<Face> faces;
    std::vector<std::int32_t> corners;  // of every face, 0-based into `positions`
    // Per face: its material index, or -1 for none (kept whatever material is asked for).
    std::vector<std::int32_t> faceMaterials;
    qv_Matrix meshMatrix;
    // The skeleton and animations being read; moved into the animation target on success.
    qv_SkinAnimation skin;
};

#endif
