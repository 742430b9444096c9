#ifndef QVTOOLKIT_SHAPE_TEXTURE_H
#define QVTOOLKIT_SHAPE_TEXTURE_H

// Textured shapes: a qv_Image put on a rectangle, a triangle, a list of independent
// triangles or an indexed face set. Sources: texture.cpp (base, rectangle, triangle,
// triangle list) and ifs_texture.cpp (textured indexed face set).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qvtoolkit/math/vector.h"
#include "qvtoolkit/shape/color.h"
#include "qvtoolkit/shape/image.h"
#include "qvtoolkit/shape/palette.h"
#include "qvtoolkit/shape/shape.h"

class qv_IndexFaceSet;
class qv_BVHMotion;
class qv_MQOParser;
class qv_MQOFileIndex;

// Common base: the image drawn (owned or shared), texture and filter modes and a palette.
class qv_Texture : public qv_Shape {
public:
    explicit qv_Texture(qv_Image* image = nullptr);
    ~qv_Texture() override;
    qv_Texture(const qv_Texture&) = delete;
    qv_Texture& operator=(const qv_Texture&) = delete;

    // Back to the initial state: no image, no palette materials, no attributes, texture
    // mode 1, material mode 2, filter mode 0. The list kinds also empty their geometry.
    virtual void init() = 0;

    void setImage(qv_Image* shared) { image = shared; }
    qv_Image* getImage() const { return image; }

    // Load into the shape's own image and draw that one; true on success.
    bool loadBMP(const std::string& fileName);
    bool loadPNG(const std::string& fileName);
    bool loadBMPData(const unsigned char* data, std::size_t size);
    bool loadPNGData(const unsigned char* data, std::size_t size);

    // The image's fill, when there is an image.
    void fillImage(int r, int g, int b, int a);
    void fillImage(const qv_Color& color);

    // 0: the texture replaces the surface colour; other values modulate the lit colour.
    void setTextureMode(std::int32_t mode) { textureMode = mode; }
    std::int32_t getTextureMode() const { return textureMode; }
    // 0: nearest texel; 1: linear.
    void setFilterMode(std::int32_t mode) { filterMode = mode; }
    std::int32_t getFilterMode() const { return filterMode; }

    // Image values for the renderer; 0 or null without an image.
    int getImageWidth() const;
    int getImageHeight() const;
    int getStorageWidth() const;
    int getStorageHeight() const;
    unsigned char* getPixelData() const;
    bool getUpdateFlag() const;
    void setUpdateFlag(bool flag);
    unsigned int getTextureName() const;
    void setTextureName(unsigned int name);

    // A texture coordinate component is valid in [-1e-8, 1.00000001].
    static bool isValidCoord(double value);

protected:
    qv_Image* image = nullptr;

private:
    qv_Image ownImage;
    std::int32_t textureMode = 1;
    std::int32_t filterMode = 0;
    qv_Palette ownPalette;
};

// One textured rectangle of w x h in the x-y plane, centred on the origin, facing +z.
class qv_RectTexture : public qv_Texture {
public:
    explicit qv_RectTexture(qv_Image* image = nullptr);
    void init() override;

    // False when a size is below -1e-8.
    bool setTextureSize(double w, double h);
    void getTextureSize(float& w, float& h) const;
    void setRepeatMode(bool on) { repeat = on; }
    bool getRepeatMode() const { return repeat; }
    // In repeat mode, the texture coordinates at the corner (w/2, h/2).
    void setRepeatParam(double u, double v);
    void getRepeatParam(float& u, float& v) const;
    // Picture coordinates at the corners (-w/2, -h/2) (start) and (w/2, h/2) (end).
    void setTextureCoord(double startU, double startV, double endU, double endV);
    void setTextureCoord(const qv_UVCoord& start, const qv_UVCoord& end);
    // id 0: start, 1: end.
    qv_UVCoord getTextureCoord(int id) const;

private:
    float width = 2.0f;
    float height = 2.0f;
    bool repeat = false;
    float repeatU = 1.0f;
    float repeatV = 1.0f;
    qv_UVCoord start{0.0, 0.0};
    qv_UVCoord end{1.0, 1.0};
};

// One textured triangle; corner ids 0, 1, 2.
class qv_TriTexture : public qv_Texture {
public:
    explicit qv_TriTexture(qv_Image* image = nullptr);
    void init() override;

    bool setVertexPos(int id, double x, double y, double z);
    bool setVertexPos(int id, const qv_Vector& position);
    bool setTextureCoord(int id, double u, double v);
    bool setTextureCoord(int id, const qv_UVCoord& coord);
    qv_Vector getVertexPos(int id) const;
    qv_UVCoord getTextureCoord(int id) const;

private:
    qv_Vector positions[3];
    qv_UVCoord coords[3];
};

// Independent textured triangles; triangle t, corner k at index 3t + k. Setters that name a
// triangle past the end grow the list to hold it.
class qv_MeshTexture : public qv_Texture {
public:
    explicit qv_MeshTexture(qv_Image* image = nullptr);
    void init() override;

    bool setTriNum(int count);
    int getTriNum() const { return triangleCount; }

    bool setVertexPos(int t, int k, double x, double y, double z);
    bool setVertexPos(int t, int k, const qv_Vector& position);
    bool setTriPos(int t, const std::vector<qv_Vector>& corners);
    bool setTriPos(int t, const qv_Vector corners[3]);
    bool setTextureCoord(int t, int k, double u, double v);
    bool setTextureCoord(int t, int k, const qv_UVCoord& coord);
    bool setTriTextureCoord(int t, const std::vector<qv_UVCoord>& corners);
    bool setTriTextureCoord(int t, const qv_UVCoord corners[3]);
    qv_Vector getVertexPos(int t, int k) const;
    qv_UVCoord getTextureCoord(int t, int k) const;

    const std::vector<qv_Vector>& getPositionList() const { return positions; }
    const std::vector<qv_UVCoord>& getTextureCoordList() const { return coords; }

    // Builds the mesh from the triangles: triangle t uses vertices 3t, 3t + 1, 3t + 2.
    void convertToMesh(qv_IndexFaceSet* mesh) const;
    // Reads the named object of a Metasequoia file as triangles (every material).
    bool loadMetasequoia(const std::string& fileName, const std::string& objectName,
                         bool seamSplitting);

private:
    // Grows the list to hold triangle t (t >= 0); false when it cannot.
    bool reach(int t);

    std::int32_t triangleCount = 0;
    std::vector<qv_Vector> positions;
    std::vector<qv_UVCoord> coords;
};

// An indexed face set with one texture coordinate per vertex. Coordinates are stored
// already scaled to the image storage, so the image must be set before a load.
class qv_IFSTexture : public qv_Texture {
public:
    explicit qv_IFSTexture(qv_Image* image = nullptr);
    ~qv_IFSTexture() override;
    void init() override;

    qv_IndexFaceSet* getMesh() const { return mesh.get(); }
    // After a load, give every vertex and its seam copies one shared normal (default on).
    void setConnectNormals(bool on) { connectNormals = on; }
    bool getConnectNormals() const { return connectNormals; }

    // Stores the coordinate, scaled to the image storage, for the corner's vertex; nothing
    // without a corner, without an image or with a storage below 64 x 64.
    void setTextureCoord(int face, int corner, const qv_UVCoord& coord);
    // The stored (scaled) coordinate of the corner's vertex.
    qv_UVCoord getTextureCoord(int face, int corner) const;

    // Moves vertex id - order and its seam copies.
    bool moveVertex(int id, const qv_Vector& position, int order = 0);
    bool moveVertex(int id, double x, double y, double z, int order = 0);
    bool moveVertex(int id, const double* xyz, int order = 0);

    void applyAnimationTime(double time);
    void setBVHMotion(const qv_BVHMotion* motion);

    bool loadMetasequoia(const std::string& fileName, const std::string& objectName,
                         int materialFilter, bool seamSplitting);
    // The same from the bytes of a file already in memory (header checked as for a file).
    bool loadMetasequoiaFileBytes(std::string_view fileBytes, const std::string& objectName,
                                  int materialFilter, bool seamSplitting);
    // The same through the file's index, for reading many objects of one file.
    bool loadMetasequoiaFileBytes(const qv_MQOFileIndex& file, const std::string& objectName,
                                  int materialFilter, bool seamSplitting);
    bool loadMetasequoiaData(const char* buffer, const std::string& objectName,
                             int materialFilter, bool seamSplitting);
    // Reads a mesh from a DirectX .x text file with build argument 1 (see
    // qv_IndexFaceSet::loadDirectX); the image must be set first, as the coordinates are
    // scaled to it. Every vertex gets an empty list of seam copies.
    bool loadDirectX(const std::string& fileName, const std::string& objectName,
                     int materialId);

    // One coordinate per vertex, for the renderer and the reader.
    std::vector<qv_UVCoord>& getTextureCoordArray() { return coords; }
    const std::vector<qv_UVCoord>& getTextureCoordArray() const { return coords; }
    // For each vertex of the loaded model, the 0-based vertices made as its seam copies.
    std::vector<std::vector<int>>& getVertexCopies() { return copies; }
    const std::vector<std::vector<int>>& getVertexCopies() const { return copies; }

private:
    // The reader set up for this shape, and the step after a successful read.
    qv_MQOParser parserFor(bool seamSplitting);
    bool finishRead(bool read);
    void connectSeamNormals();

    std::unique_ptr<qv_IndexFaceSet> mesh;
    std::vector<qv_UVCoord> coords;
    std::vector<std::vector<int>> copies;
    bool connectNormals = true;
};

#endif
