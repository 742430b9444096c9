#ifndef QVTOOLKIT_SHAPE_INDEX_FACE_SET_H
#define QVTOOLKIT_SHAPE_INDEX_FACE_SET_H

// The toolkit's polygon mesh: vertex positions and faces that are all triangles or all
// quadrilaterals (other polygon lists are cut into triangles as they are built), with
// lazily computed face and vertex normals that follow moved vertices incrementally, a
// unique edge list, the faces around every vertex and per-face material
// ids. Sources: index_face_set.cpp (building, queries, changes), polygon_triangles.cpp
// (polygons cut into triangles), index_face_set_normals.cpp
// (normals, edges, vertex-to-face table), the file entry points in the format folders
// (formats/<format>/index_face_set_<format>*.cpp), primitives.cpp (box, disc, sphere, prism,
// cone). The animation object is qv_SkinAnimation (skin_animation.h).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qvtoolkit/math/vector.h"
#include "qvtoolkit/shape/palette.h"
#include "qvtoolkit/shape/parser_data.h"

class qv_SkinAnimation;
class qv_BVHMotion;
class qv_PolygonTriangles;
class qv_MQOFileIndex;

class qv_IndexFaceSet : public qv_ParserData {
public:
    qv_IndexFaceSet();
    ~qv_IndexFaceSet() override;
    qv_IndexFaceSet(const qv_IndexFaceSet&) = delete;
    qv_IndexFaceSet& operator=(const qv_IndexFaceSet&) = delete;

    // ---- building ----

    // Builds from 1-based polygons and computes every normal. Polygons that all have 3, or
    // all have 4 corners are stored as they are, one face each. Any other list (a mix, or
    // polygons of other corner counts) becomes triangles, cut as qv_PolygonTriangles
    // describes: polygons with fewer than 3 different corners are skipped and counted, the
    // rest keep their winding and their order, and each triangle gets its polygon's
    // material. An empty polygon list succeeds and changes nothing but the skipped count;
    // bad input (see polygonRefusal) fails and keeps the previous mesh. A material list is
    // used only when it has one id per polygon.
    bool buildMesh(const std::vector<qv_Vector>& positions, const PolygonList& polygons,
                   const std::vector<std::int32_t>* materialIds,
                   std::int32_t buildArgument) override;
    // Why buildMesh would refuse these polygons, with the first polygon concerned (0-based)
    // in `polygon`; null when it takes them. For readers that tell their users why. Refused
    // are a vertex number that names no vertex, a polygon of more than MAX_POLYGON_CORNERS
    // corners, counts beyond what a mesh holds, and a list that would be cut into triangles
    // but has no polygon of 3 different corners (nothing would be left).
    static const char* polygonRefusal(std::size_t vertexCount, const PolygonList& polygons, std::size_t& polygon);
    // Cutting a polygon takes work that grows with the square of its corner count.
    static constexpr std::size_t MAX_POLYGON_CORNERS = 4096;
    // Polygons the last successful polygon build skipped for having fewer than 3 different
    // corners; 0 after a list of one kind, an empty list and the other builds.
    std::size_t getSkippedPolygonCount() const override { return skippedPolygons; }
    // Where a face of the last build came from: the 0-based polygon it was cut from, and
    // the corner of that polygon at the face's corner; -1 without such a face or corner.
    // A build that stores its faces as given maps each face and corner to itself.
    int getSourcePolygon(int face) const;
    int getSourceCorner(int face, int corner) const;
    // Builds from plain arrays; each index has `order` subtracted (1 for 1-based input).
    // Normals are computed at the first update. Fails, keeping the previous mesh, on bad
    // counts or an index that names no vertex.
    bool buildMesh(int faceCount, int corners, const int* indices, int vertexCount,
                   const qv_Vector* positions, int order);
    // Takes over ready arrays, as a reader hands them: positions, 0-based indices of
    // `corners` corners a face, and material ids (used when there is one per face). The
    // same mesh as the polygon build of the same faces gives, normals included, without a
    // copy of the arrays. An empty index list succeeds and changes nothing; bad counts or an
    // index that names no vertex fail, keeping the previous mesh and the arrays.
    bool takeMeshArrays(std::vector<qv_FloatVector>&& positions, int corners,
                        std::vector<std::uint32_t>&& indices, std::vector<std::int32_t>&& materialIds);
    // Takes over polygons a reader cut into triangles (qv_PolygonTriangles), with material
    // ids used when there is one per polygon: the mesh the polygon build of the same
    // polygons gives. Fails, keeping the previous mesh, when no triangle was cut or on bad
    // counts or indices.
    bool takeTriangles(std::vector<qv_FloatVector>&& positions, qv_PolygonTriangles&& triangles,
                       const std::vector<std::int32_t>* materialIds);

    // ---- queries (none of them updates normals) ----

    int getVertexCount() const;
    int getFaceCount() const;
    int getFaceType() const { return faceType; }
    int getCornerCount() const;  // 3, 4, or 0 with no mesh
    qv_Vector getVertexPosition(int id) const;
    int getFaceVertex(int face, int corner) const;
    qv_Vector getFaceNormal(int face, int order = 0) const;
    qv_Vector getVertexNormal(int id, int order = 0) const;
    int getFaceMaterial(int face) const;
    bool hasFaceMaterial() const { return faceMaterialFlag; }
    bool isModified() const { return modified; }
    qv_SkinAnimation* getAnimationData() const { return animation.get(); }

    // Arrays for drawing: packed float triples and 32-bit unsigned indices. The normal
    // arrays are empty until computed; the edge list holds two indices per edge.
    const std::vector<qv_FloatVector>& getVertexArray() const { return positions; }
    const std::vector<qv_FloatVector>& getVertexNormalArray() const { return vertexNormals; }
    // Positions the animation starts from; taken from the vertices at the first animation.
    const std::vector<qv_FloatVector>& getRestPositionArray() const { return restPositions; }
    const std::vector<qv_FloatVector>& getFaceNormalArray() const { return faceNormals; }
    const std::vector<std::uint32_t>& getFaceIndexArray() const { return faceIndices; }
    const std::vector<std::uint32_t>& getEdgeList() const { return edges; }
    const std::vector<std::int32_t>& getFaceMaterialArray() const { return faceMaterials; }
    // Vertices moved since the last face normal update, each once, in the order moved.
    const std::vector<std::int32_t>& getMovedVertexList() const { return movedVertices; }
    // For every vertex, the faces that use it (a face twice when it lists the vertex
    // twice); built on first use.
    const std::vector<std::vector<std::int32_t>>& getVertexFaceTable();

    // ---- changes ----

    bool moveVertex(int id, const qv_Vector& position, int order = 0);
    bool moveVertex(int id, double x, double y, double z, int order = 0);
    bool moveVertex(int id, const double* xyz, int order = 0);
    bool setFaceNormal(int face, const qv_Vector& normal, int order = 0);
    bool setVertexNormal(int id, const qv_Vector& normal, int order = 0);
    bool setFaceMaterial(int face, int id);
    void updateFaceNormals();
    void updateVertexNormals();
    void updateNormals();
    // Moves every vertex to where the animation object puts its rest position at `time`
    // (rest positions are taken from the vertices when their count no longer matches). A
    // vertex no bone moves stays at its rest position.
    void applyAnimationTime(double time);
    void setBVHMotion(const qv_BVHMotion* motion);

    // ---- files ----
    // The formats this build has no reader or writer for fail (see qv_ParserData).

    // Mesh files; each merge flag joins equal positions into one vertex, and a VRML read
    // with the material flag set gives the mesh the Shapes' materials per face.
    bool loadSMF(const std::string& fileName) override;
    bool loadVRML(const std::string& fileName, std::int32_t materialFlag, std::int32_t mergeFlag) override;
    bool loadSTL(const std::string& fileName, std::int32_t mergeFlag, double unused) override;
    bool loadHRC(const std::string& fileName) override;
    bool load3DC(const std::string& fileName, std::int32_t mergeFlag) override;
    bool loadDXF(const std::string& fileName, std::int32_t mergeFlag) override;

    // Reads one named object of a Metasequoia file; material filter -1 keeps every face.
    bool loadMetasequoia(const std::string& fileName, const std::string& objectName,
                         std::int32_t buildArgument, std::int32_t seamSplitting,
                         std::int32_t perFaceMaterials) override;
    bool loadMetasequoia(const std::string& fileName, const std::string& objectName,
                         std::int32_t materialFilter, std::int32_t buildArgument,
                         std::int32_t seamSplitting, std::int32_t perFaceMaterials);
    // The same from the bytes of a file already in memory (header checked as for a file),
    // for a reader taking several objects from one file.
    bool loadMetasequoiaFileBytes(std::string_view fileBytes, const std::string& objectName,
                                  std::int32_t buildArgument, std::int32_t seamSplitting,
                                  std::int32_t perFaceMaterials);
    // The same through the file's index: for reading many objects, each at a cost that
    // follows its own chunks.
    bool loadMetasequoiaFileBytes(const qv_MQOFileIndex& file, const std::string& objectName,
                                  std::int32_t buildArgument, std::int32_t seamSplitting,
                                  std::int32_t perFaceMaterials);
    // The same from a zero-terminated text buffer (no header check).
    bool loadMetasequoiaData(const char* buffer, const std::string& objectName,
                             std::int32_t buildArgument, std::int32_t seamSplitting,
                             std::int32_t perFaceMaterials);
    bool loadMetasequoiaData(const char* buffer, const std::string& objectName,
                             std::int32_t materialFilter, std::int32_t buildArgument,
                             std::int32_t seamSplitting, std::int32_t perFaceMaterials);
    // Writers: each is false, and leaves an existing file as it was, when the file could
    // not be written completely.
    bool saveMetasequoia(const std::string& fileName);
    // The flag is not used by the mesh.
    bool saveVRML(const std::string& fileName, const qv_Material* material, std::int32_t flag) override;
    bool saveSTL(const std::string& fileName) override;
    // With the triangle flag 0 a triangle repeats its third corner as the fourth.
    bool saveDXF(const std::string& fileName, std::int32_t triangleFlag) override;
    // Reads a mesh with its skeleton and animations from a DirectX .x text file (see
    // qv_DirectXParser); material id -1 keeps every face. Whatever the result, the mesh is then
    // shown at time -1 (applyAnimationTime): a failed read changes neither the mesh nor its
    // animation, so that only returns the mesh to its rest pose.
    bool loadDirectX(const std::string& fileName, const std::string& objectName,
                     std::int32_t materialId, std::int32_t buildArgument);
    bool loadDirectX(const std::string& fileName, const std::string& objectName,
                     std::int32_t buildArgument);

    // ---- primitives ----
    // Each returns true when it changed the mesh. Resizers recognise a primitive only by
    // its vertex layout, so they belong on a mesh built by the matching builder.

    bool buildBox(double x, double y, double z);
    bool resizeBox(double x, double y, double z);
    bool resizeBoxAxis(double length, int axis);
    bool scaleBox(double s);
    bool scaleBox(double sx, double sy, double sz);
    bool scaleBoxAxis(double s, int axis);

    bool buildDisc(int divisions, double radius);
    bool resizeDisc(double radius);
    bool scaleDisc(double s);
    bool rebuildDisc(int divisions);

    bool buildSphere(int divisions, double radius);
    bool resizeSphere(double radius);
    bool scaleSphere(double s);
    bool rebuildSphere(int divisions);

    bool buildPrism(int divisions, double topRadius, double bottomRadius, double height);
    bool resizePrismTop(double radius);
    bool resizePrismBottom(double radius);
    bool resizePrismHeight(double height);
    bool rebuildPrism(int divisions);

    bool buildCone(int divisions, double radius, double height);
    bool resizeConeRadius(double radius);
    bool resizeConeHeight(double height);
    bool rebuildCone(int divisions);

private:
    // The new arrays of a build, filled before anything of the current mesh changes.
    struct Allocation;
    static bool allocate(int faceCount, int corners, int vertexCount, Allocation& out);
    void install(Allocation& fresh);
    bool buildTriangles(const std::vector<qv_Vector>& positions, const PolygonList& polygons,
                        const std::vector<std::int32_t>* materialIds);

    qv_Vector computeFaceNormal(int face) const;
    void storeFaceNormal(int face);
    void computeAllFaceNormals();
    void faceNormalPass();
    void dropNormals();
    void computeAllVertexNormals();
    void refreshDirtyVertexNormals();
    void markVertexDirty(std::uint32_t vertex);
    void buildVertexFaceTable();
    void buildEdgeList();
    // Large builds find their edges and normals on two threads (detail/two_threads.h).
    bool splitsWork() const;
    bool boxSize(qv_Vector& size) const;
    bool moveRing(int first, int count, double radius, double z);

    qv_Palette palette;
    std::vector<qv_FloatVector> positions;
    std::vector<qv_FloatVector> restPositions;
    std::vector<qv_FloatVector> vertexNormals;
    std::vector<qv_FloatVector> faceNormals;
    std::vector<std::uint32_t> faceIndices;
    std::vector<std::uint32_t> edges;
    std::vector<std::vector<std::int32_t>> vertexFaces;
    bool modified = true;
    std::vector<std::uint8_t> vertexDirty;
    std::vector<std::uint8_t> facePending;
    std::vector<std::int32_t> movedVertices;
    std::vector<std::int32_t> faceMaterials;
    bool faceMaterialFlag = false;
    std::unique_ptr<qv_SkinAnimation> animation;
    std::int32_t vertexCount = -1;
    std::int32_t faceCount = -1;
    std::int32_t faceType = 0;
    // Where the faces came from when the build cut polygons into triangles (empty when
    // every face is its own polygon): a polygon per face, a polygon corner per face corner.
    std::vector<std::int32_t> faceSourcePolygons;
    std::vector<std::int32_t> faceSourceCorners;
    std::size_t skippedPolygons = 0;

    // Bookkeeping that keeps an update proportional to the moved vertices: membership of
    // the moved list, and the vertices whose dirty flag is set.
    std::vector<std::uint8_t> vertexMoved;
    std::vector<std::uint32_t> dirtyVertices;
};

#endif
