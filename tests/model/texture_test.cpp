/*
 * Checks the four textured shapes: what they share through their common base, then rectangle,
 * triangle, triangle list and indexed mesh in turn. The base forwards size, pixel and flag calls
 * to an image the shape only points to, and loading a picture gives the shape an image of its own.
 * Refused arguments are reported with a class, function and code, which the tests compare word for
 * word. The indexed mesh keeps extra copies of vertices where the picture has a seam, so its tests
 * follow coordinates, normals and moves from a vertex to its copies.
 */
#include "qvtoolkit/shape/index_face_set.h"
#include "qvtoolkit/shape/texture.h"

#include "tests/formats/mqo/mqo_checks.h"
#include "tests/support/captured_output.h"
#include "tests/support/compare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Gives, for example, "qv_TriTexture::setVertexPos -- ErrorCode 1", a line break and the message.
// The code tells apart the overloads and causes within one function.
std::string report(const char* cls, const char* function, int code, const char* message)
{
    return std::string(cls) + "::" + function + " -- ErrorCode " + std::to_string(code) + "\n" + message;
}

// ---- the common base ----

TEST(Texture, KindsCarryTheirObjectTypes)
{
    qv_RectTexture rect;
    qv_TriTexture tri;
    qv_MeshTexture list;
    qv_IFSTexture ifs;
    EXPECT_EQ(rect.getObjectType(), QV_RECT_TEXTURE);
    EXPECT_EQ(tri.getObjectType(), QV_TRI_TEXTURE);
    EXPECT_EQ(list.getObjectType(), QV_MESH_TEXTURE);
    EXPECT_EQ(ifs.getObjectType(), QV_IFS_TEXTURE);
    EXPECT_EQ(rect.getMaterialMode(), 2);
    EXPECT_EQ(rect.getTextureMode(), 1);
    EXPECT_EQ(rect.getFilterMode(), 0);
    // The palette is linked by the constructor, so materials can be added without further setup.
    EXPECT_EQ(rect.getPalette() != nullptr, true);
    EXPECT_TRUE(ifs.getConnectNormals());
    // The mesh object exists before anything is loaded, so callers can load into it directly.
    EXPECT_NE(ifs.getMesh(), nullptr);
}

TEST(Texture, InitReturnsToTheInitialState)
{
    qv_Image image(8, 8);
    qv_MeshTexture shape(&image);
    ASSERT_EQ(shape.getImage(), &image);
    // The calls from here to init move the settings away from their initial values; otherwise the
    // checks after init would pass even if it did nothing.
    shape.setTextureMode(0);
    shape.setFilterMode(1);
    shape.appendMaterial(qv_Material());
    shape.setMaterialMode(1);
    shape.setAttrII(3, 4);
    // Writing to triangle 1 grows the list to two triangles, which init must remove again.
    shape.setVertexPos(1, 0, 1, 2, 3);
    shape.init();
    EXPECT_EQ(shape.getImage(), nullptr);
    EXPECT_EQ(shape.getTextureMode(), 1);
    EXPECT_EQ(shape.getFilterMode(), 0);
    EXPECT_EQ(shape.getMaterialCount(), 0);
    EXPECT_EQ(shape.getMaterialMode(), 2);
    EXPECT_FALSE(shape.existAttrII(3));
    EXPECT_EQ(shape.getTriNum(), 0);
    EXPECT_TRUE(shape.getPositionList().empty());

    // The rectangle and the triangle keep their geometry.
    qv_TriTexture tri;
    tri.setVertexPos(2, 1, 2, 3);
    tri.init();
    EXPECT_VECTOR_DOUBLE_EQ(tri.getVertexPos(2), qv_Vector(1, 2, 3));
}

TEST(Texture, ImagePassthroughs)
{
    qv_RectTexture shape;
    // Without an image the getters answer with zero, null or false.
    EXPECT_EQ(shape.getImageWidth(), 0);
    EXPECT_EQ(shape.getStorageHeight(), 0);
    EXPECT_EQ(shape.getPixelData(), nullptr);
    EXPECT_EQ(shape.getTextureName(), 0u);
    EXPECT_FALSE(shape.getUpdateFlag());
    shape.setTextureName(5);  // nothing to set without an image
    shape.fillImage(1, 2, 3, 4);

    qv_Image image(100, 30);
    shape.setImage(&image);
    // Neither call was kept for a later image.
    EXPECT_EQ(shape.getTextureName(), 0u);
    EXPECT_EQ(image.getRed(0, 0), 0);
    EXPECT_EQ(shape.getImageWidth(), 100);
    EXPECT_EQ(shape.getImageHeight(), 30);
    // Storage is larger than the picture: a width of 100 is stored as 128, the next power of two.
    // A height of 30 is stored as 64 and not 32.
    EXPECT_EQ(shape.getStorageWidth(), 128);
    EXPECT_EQ(shape.getStorageHeight(), 64);
    EXPECT_EQ(shape.getPixelData(), image.getPixelData());
    shape.setTextureName(7);
    EXPECT_EQ(image.getTextureName(), 7u);
    // Lowered on purpose, so that the last check can show that fillImage raises it again.
    shape.setUpdateFlag(false);
    EXPECT_FALSE(image.getUpdateFlag());
    shape.fillImage(qv_Color(1.0, 0.5, 0.0));
    EXPECT_EQ(image.getRed(0, 0), 255);
    // 0.5 times 255 is 127.5, and the fraction is cut off.
    EXPECT_EQ(image.getGreen(0, 0), 127);
    EXPECT_EQ(image.getBlue(0, 0), 0);
    // The last pixel of the 100 by 30 picture, so the fill covers it up to its far corner. The
    // colour was given without alpha and counts as opaque.
    EXPECT_EQ(image.getAlpha(99, 29), 255);
    EXPECT_TRUE(shape.getUpdateFlag());
}

TEST(Texture, LoadingUsesTheOwnImage)
{
    qv_Image shared(4, 4);
    qv_RectTexture shape(&shared);
    // Even a failed load switches the shape to its own image, which is then empty. The image
    // passed in by the caller is left out of it, so other shapes that use it are not affected.
    EXPECT_FALSE(shape.loadPNG(mqoFixture("no-such-image.png")));
    EXPECT_NE(shape.getImage(), nullptr);
    EXPECT_NE(shape.getImage(), &shared);
    EXPECT_EQ(shape.getImageWidth(), 0);
    // Two bytes are too short for a header of either format, so both decoders have to refuse them
    // from the length they are given.
    const unsigned char notAnImage[] = {'x', 'y'};
    EXPECT_FALSE(shape.loadBMPData(notAnImage, sizeof notAnImage));
    EXPECT_FALSE(shape.loadPNGData(notAnImage, sizeof notAnImage));
}

// ---- qv_RectTexture ----

TEST(RectTexture, SizeRepeatAndCoordinates)
{
    CapturedOutput output;
    qv_RectTexture shape;
    float w = 0, h = 0;
    shape.getTextureSize(w, h);
    EXPECT_EQ(w, 2.0f);
    EXPECT_EQ(h, 2.0f);
    // A negative size is refused through the return value only; the empty error list at the end
    // shows that no report is made. Zero is accepted.
    EXPECT_FALSE(shape.setTextureSize(-0.1, 1));
    EXPECT_TRUE(shape.setTextureSize(0, 3));
    shape.getTextureSize(w, h);
    EXPECT_EQ(w, 0.0f);
    EXPECT_EQ(h, 3.0f);
    EXPECT_FALSE(shape.getRepeatMode());
    shape.setRepeatMode(true);
    shape.setRepeatParam(4, 2);
    float u = 0, v = 0;
    shape.getRepeatParam(u, v);
    EXPECT_EQ(u, 4.0f);
    EXPECT_EQ(v, 2.0f);

    // The two stored coordinates are opposite corners, and by default they span the whole picture
    // from (0, 0) to (1, 1).
    expectCoord(shape.getTextureCoord(0), 0, 0);
    expectCoord(shape.getTextureCoord(1), 1, 1);
    shape.setTextureCoord(0.25, 0.5, 0.75, 1.0);
    expectCoord(shape.getTextureCoord(0), 0.25f, 0.5f);
    expectCoord(shape.getTextureCoord(1), 0.75f, 1.0f);
    EXPECT_TRUE(output.takeErrors().empty());
}

TEST(RectTexture, ErrorCodes)
{
    CapturedOutput output;
    qv_RectTexture shape;
    // One component above 1 refuses the whole call. Code 1 belongs to the overload with four
    // numbers, code 2 to the one with two coordinates.
    shape.setTextureCoord(0, 0, 1.1, 1);
    shape.setTextureCoord(qv_UVCoord(-0.5, 0), qv_UVCoord(1, 1));
    // Only the ids 0 and 1 exist. The getter reports the error and still returns a usable (0, 0).
    const qv_UVCoord none = shape.getTextureCoord(2);
    expectCoord(none, 0, 0);
    expectCoord(shape.getTextureCoord(1), 1, 1);  // nothing stored
    EXPECT_EQ(output.takeErrors(),
              (std::vector<std::string>{
                  report("qv_RectTexture", "setTextureCoord", 1, "Texture Coord Error."),
                  report("qv_RectTexture", "setTextureCoord", 2, "Texture Coord Error."),
                  report("qv_RectTexture", "getTextureCoord", 1, "ID Error"),
              }));
}

// ---- qv_TriTexture ----

TEST(TriTexture, ErrorCodes)
{
    CapturedOutput output;
    qv_TriTexture shape;
    struct Case {
        bool result;
        std::string expected;
    };
    // The calls run while the array is being built. Braced initializers are evaluated from left to
    // right, so the reports arrive in the order of the entries and can be matched by index.
    const Case cases[] = {
        {shape.setVertexPos(3, 1, 2, 3), report("qv_TriTexture", "setVertexPos", 1, "ID Error.")},
        {shape.setVertexPos(-1, qv_Vector()), report("qv_TriTexture", "setVertexPos", 2, "ID Error.")},
        {shape.setTextureCoord(3, 0.5, 0.5), report("qv_TriTexture", "setTextureCoord", 1, "ID Error.")},
        {shape.setTextureCoord(0, 0.5, 1.5),
         report("qv_TriTexture", "setTextureCoord", 2, "Texture Coord Error.")},
        {shape.setTextureCoord(3, qv_UVCoord(0, 0)), report("qv_TriTexture", "setTextureCoord", 3, "ID Error.")},
        {shape.setTextureCoord(0, qv_UVCoord(0, -1)),
         report("qv_TriTexture", "setTextureCoord", 4, "Texture Coord Error.")},
    };
    const auto errors = output.takeErrors();
    // Must stop the test on a mismatch, because the loop below indexes errors by the number of
    // cases.
    ASSERT_EQ(errors.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_FALSE(cases[i].result) << i;
        EXPECT_EQ(errors[i], cases[i].expected);
    }
    // The getters report a bad id as well, but return zeros. The earlier reports have been taken,
    // so the next comparison sees just these two.
    EXPECT_VECTOR_DOUBLE_EQ(shape.getVertexPos(5), qv_Vector(0, 0, 0));
    expectCoord(shape.getTextureCoord(-1), 0, 0);
    EXPECT_EQ(output.takeErrors(),
              (std::vector<std::string>{report("qv_TriTexture", "getVertexPos", 1, "ID Error."),
                                        report("qv_TriTexture", "getTextureCoord", 1, "ID Error.")}));
    // Nothing was stored by the failed calls.
    expectCoord(shape.getTextureCoord(0), 0, 0);

    EXPECT_TRUE(shape.setVertexPos(1, 1, 2, 3));
    EXPECT_TRUE(shape.setTextureCoord(2, qv_UVCoord(1, 1)));
    EXPECT_VECTOR_DOUBLE_EQ(shape.getVertexPos(1), qv_Vector(1, 2, 3));
    expectCoord(shape.getTextureCoord(2), 1, 1);
}

// ---- qv_MeshTexture ----

TEST(MeshTexture, CoordinateRangeIsCheckedBeforeNarrowing)
{
    CapturedOutput output;
    qv_MeshTexture shape;
    // 1.00000002 becomes exactly 1.0 when converted to float, as neighbouring floats there are
    // about 0.0000001 apart. Only a check on the double value can refuse it.
    EXPECT_FALSE(shape.setTextureCoord(0, 0, 1.00000002, 0.5));
    EXPECT_EQ(shape.getTriNum(), 0);  // nothing stored, nothing grown
    EXPECT_EQ(output.takeErrors(),
              (std::vector<std::string>{report("qv_MeshTexture", "setTextureCoord", 2, "Texture Coord Error.")}));
    // The lower end is tolerant: a rounding error as small as -1e-9 still passes.
    EXPECT_TRUE(shape.setTextureCoord(0, 0, 1.0, -1e-9));
    EXPECT_TRUE(output.takeErrors().empty());
}

TEST(MeshTexture, SettersGrowTheList)
{
    qv_MeshTexture shape;
    // Triangle 5 needs a list of six, and with three corners each that makes 18 entries. Positions
    // and coordinates grow together, so one index fits both lists.
    EXPECT_TRUE(shape.setVertexPos(5, 0, 1, 2, 3));
    EXPECT_EQ(shape.getTriNum(), 6);
    EXPECT_EQ(shape.getPositionList().size(), 18u);
    EXPECT_EQ(shape.getTextureCoordList().size(), 18u);
    EXPECT_VECTOR_DOUBLE_EQ(shape.getVertexPos(5, 0), qv_Vector(1, 2, 3));
    // Triangles added only to fill the gap have zero positions.
    EXPECT_VECTOR_DOUBLE_EQ(shape.getVertexPos(2, 1), qv_Vector(0, 0, 0));

    const qv_UVCoord coords[3] = {qv_UVCoord(0.1, 0.2), qv_UVCoord(0.3, 0.4), qv_UVCoord(0.5, 0.6)};
    EXPECT_TRUE(shape.setTriTextureCoord(7, coords));
    EXPECT_EQ(shape.getTriNum(), 8);
    expectCoord(shape.getTextureCoord(7, 2), 0.5f, 0.6f);
    EXPECT_TRUE(shape.setTriPos(8, std::vector<qv_Vector>{qv_Vector(1, 0, 0), qv_Vector(0, 1, 0),
                                                         qv_Vector(0, 0, 1)}));
    EXPECT_EQ(shape.getTriNum(), 9);
    EXPECT_VECTOR_DOUBLE_EQ(shape.getVertexPos(8, 2), qv_Vector(0, 0, 1));
    EXPECT_VECTOR_DOUBLE_EQ(shape.getVertexPos(5, 0), qv_Vector(1, 2, 3));  // existing entries kept

    // Shrinking cuts both lists: two triangles leave six entries.
    EXPECT_TRUE(shape.setTriNum(2));
    EXPECT_EQ(shape.getPositionList().size(), 6u);
    EXPECT_TRUE(shape.setTriNum(0));
    EXPECT_TRUE(shape.getPositionList().empty());
    EXPECT_TRUE(shape.getTextureCoordList().empty());
}

TEST(MeshTexture, ErrorCodes)
{
    CapturedOutput output;
    qv_MeshTexture shape;
    // With one triangle present, triangle 0 is valid, so the cases that use it can fail only
    // because of the corner, the count or the coordinate.
    ASSERT_TRUE(shape.setTriNum(1));
    // Plain arrays choose the overloads that take a pointer. Those cannot see how many elements
    // follow, so they are tested for a bad triangle id only, while the vector overloads are also
    // tested for a wrong size.
    const qv_Vector three[3];
    const qv_UVCoord coords[3];
    struct Case {
        bool result;
        std::string expected;
    };
    const char* const M = "qv_MeshTexture";
    // As in the triangle test, the calls run in order while the array is built. A corner out of
    // range in setTextureCoord is reported with the same "Triangle ID Error." text as a bad
    // triangle.
    const Case cases[] = {
        {shape.setTriNum(-1), report(M, "setTriNum", 1, "Triangle Number Error.")},
        {shape.setVertexPos(-1, 0, 0, 0, 0), report(M, "setVertexPos", 1, "ID Error.")},
        {shape.setVertexPos(0, 3, qv_Vector()), report(M, "setVertexPos", 2, "ID Error.")},
        {shape.setVertexPos(0, -1, qv_Vector()), report(M, "setVertexPos", 2, "ID Error.")},
        {shape.setTriPos(-1, std::vector<qv_Vector>(3)), report(M, "setTriPos", 1, "ID Error.")},
        {shape.setTriPos(0, std::vector<qv_Vector>(2)), report(M, "setTriPos", 2, "Vertex Number Error.")},
        {shape.setTriPos(-1, three), report(M, "setTriPos", 3, "Triangle ID Error.")},
        {shape.setTextureCoord(0, 3, 0.0, 0.0), report(M, "setTextureCoord", 1, "Triangle ID Error.")},
        {shape.setTextureCoord(-1, 0, 0.0, 0.0), report(M, "setTextureCoord", 1, "Triangle ID Error.")},
        {shape.setTextureCoord(0, 0, 0.0, 2.0), report(M, "setTextureCoord", 2, "Texture Coord Error.")},
        {shape.setTextureCoord(0, 5, qv_UVCoord()), report(M, "setTextureCoord", 3, "Triangle ID Error.")},
        {shape.setTextureCoord(0, 0, qv_UVCoord(-1, 0)), report(M, "setTextureCoord", 4, "Texture Coord Error.")},
        {shape.setTriTextureCoord(-1, std::vector<qv_UVCoord>(3)),
         report(M, "setTriTextureCoord", 1, "Triangle ID Error.")},
        {shape.setTriTextureCoord(0, std::vector<qv_UVCoord>(4)),
         report(M, "setTriTextureCoord", 2, "Vertex Number Error.")},
        {shape.setTriTextureCoord(-1, coords), report(M, "setTriTextureCoord", 3, "Triangle ID Error.")},
    };
    const auto errors = output.takeErrors();
    ASSERT_EQ(errors.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_FALSE(cases[i].result) << i;
        EXPECT_EQ(errors[i], cases[i].expected);
    }
    // Some failing calls name triangles or corners outside the list; the setters must check before
    // they grow it.
    EXPECT_EQ(shape.getTriNum(), 1);  // no failed call changed the list

    // Triangle 1 is one past the end. Unlike the setters, the getters do not grow the list.
    EXPECT_VECTOR_DOUBLE_EQ(shape.getVertexPos(1, 0), qv_Vector(0, 0, 0));
    expectCoord(shape.getTextureCoord(0, 3), 0, 0);
    EXPECT_EQ(output.takeErrors(),
              (std::vector<std::string>{report(M, "getVertexPos", 1, "Triangle ID Error."),
                                        report(M, "getTextureCoord", 1, "Triangle ID Error.")}));
}

TEST(MeshTexture, ConvertToMesh)
{
    qv_MeshTexture shape;
    shape.setTriPos(0, std::vector<qv_Vector>{qv_Vector(0, 0, 0), qv_Vector(1, 0, 0), qv_Vector(0, 1, 0)});
    shape.setTriPos(1, std::vector<qv_Vector>{qv_Vector(0, 0, 1), qv_Vector(1, 0, 1), qv_Vector(0, 1, 1)});
    qv_IndexFaceSet mesh;
    shape.convertToMesh(&mesh);
    ASSERT_EQ(mesh.getFaceCount(), 2);
    // Corners are not merged: two triangles give six vertices, numbered three times the triangle
    // plus the corner. Face 1, corner 2 is therefore vertex 5, and vertex 4 is corner 1 of the
    // second triangle.
    EXPECT_EQ(mesh.getVertexCount(), 6);
    EXPECT_EQ(mesh.getFaceVertex(1, 2), 5);
    EXPECT_VECTOR_DOUBLE_EQ(mesh.getVertexPosition(4), qv_Vector(1, 0, 1));
}

TEST(MeshTexture, LoadMetasequoia)
{
    qv_MeshTexture shape;
    ASSERT_TRUE(shape.loadMetasequoia(mqoFixture("textured-cube.mqo"), "cube", true));
    // Six four-cornered faces, each split into two triangles.
    ASSERT_EQ(shape.getTriNum(), 12);
    // The first face of the file: V(2 3 1 0), exchanged to (1 3 2 0); its first triangle
    // runs over file vertices 1, 3, 2 with picture coordinates (0.05, 0.1), (0.2, 0.1), (0.2, 0.4).
    EXPECT_VECTOR_DOUBLE_EQ(shape.getVertexPos(0, 0), qv_Vector(-1, -1, 1));
    EXPECT_VECTOR_DOUBLE_EQ(shape.getVertexPos(0, 1), qv_Vector(1, -1, 1));
    EXPECT_VECTOR_DOUBLE_EQ(shape.getVertexPos(0, 2), qv_Vector(1, 1, 1));
    expectCoord(shape.getTextureCoord(0, 0), 0.05f, 0.1f);
    expectCoord(shape.getTextureCoord(0, 1), 0.2f, 0.1f);
    expectCoord(shape.getTextureCoord(0, 2), 0.2f, 0.4f);
    EXPECT_FALSE(shape.loadMetasequoia(mqoFixture("vertex-count-mismatch.mqo"), "box", true));
    // A failed load leaves the triangles of the previous one in place.
    EXPECT_EQ(shape.getTriNum(), 12);
}

// ---- qv_IFSTexture ----

const char* const TWO_TRIANGLES =
    "Object \"obj\" {\n"
    "vertex 4 {\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n}\n"
    "face 2 {\n"
    "3 V(0 1 2) UV(0 0 1 0 1 1)\n"
    "3 V(0 2 3) UV(0 0 0.5 0.5 0 1)\n"
    "}\n}\n";

TEST(IFSTexture, CoordinatesAreScaledToTheImageStorage)
{
    qv_Image image(100, 30);  // storage 128 x 64
    qv_IFSTexture shape(&image);
    // Loading straight into the mesh bypasses the shape's own loader, so the coordinate array is
    // still empty and setTextureCoord has to make room for the vertex.
    ASSERT_TRUE(shape.getMesh()->loadMetasequoiaData(TWO_TRIANGLES, "obj", 1, 0, 0));
    shape.setTextureCoord(0, 0, qv_UVCoord(1, 1));
    const int v = shape.getMesh()->getFaceVertex(0, 0);
    ASSERT_GE(v, 0);
    ASSERT_GT(shape.getTextureCoordArray().size(), static_cast<std::size_t>(v));
    // The picture fills only part of its storage, so (1, 1) is moved to the picture's edge: 100 /
    // 128 = 0.78125 and 30 / 64 = 0.46875.
    expectCoord(shape.getTextureCoordArray()[v], 0.78125f, 0.46875f);
    expectCoord(shape.getTextureCoord(0, 0), 0.78125f, 0.46875f);
}

TEST(IFSTexture, CoordinatesNeedAnImageOfAtLeast64)
{
    CapturedOutput output;
    qv_IFSTexture shape;
    ASSERT_TRUE(shape.getMesh()->loadMetasequoiaData(TWO_TRIANGLES, "obj", 1, 0, 0));
    // Scaling needs the storage size, so without an image the call is ignored. The same holds for
    // an image with no size and for a face that does not exist, and none of the three is reported.
    shape.setTextureCoord(0, 0, qv_UVCoord(1, 1));
    EXPECT_TRUE(shape.getTextureCoordArray().empty());
    qv_Image empty;
    shape.setImage(&empty);
    shape.setTextureCoord(0, 0, qv_UVCoord(1, 1));
    EXPECT_TRUE(shape.getTextureCoordArray().empty());
    qv_Image image(64, 64);
    shape.setImage(&image);
    shape.setTextureCoord(9, 0, qv_UVCoord(1, 1));  // no such face
    EXPECT_TRUE(shape.getTextureCoordArray().empty());
    EXPECT_TRUE(output.takeErrors().empty());
}

TEST(IFSTexture, GetTextureCoord)
{
    CapturedOutput output;
    qv_IFSTexture shape;
    expectCoord(shape.getTextureCoord(0, 0), 0, 0);  // no mesh: no report
    EXPECT_TRUE(output.takeErrors().empty());
    ASSERT_TRUE(shape.getMesh()->loadMetasequoiaData(TWO_TRIANGLES, "obj", 1, 0, 0));
    // A triangle has corners 0 to 2, so corner 3 is the one call that is reported. Corner 1 exists
    // but has no coordinate yet, which gives (0, 0) silently.
    expectCoord(shape.getTextureCoord(0, 3), 0, 0);
    expectCoord(shape.getTextureCoord(0, 1), 0, 0);  // a vertex without a stored coordinate
    EXPECT_EQ(output.takeErrors(),
              (std::vector<std::string>{report("qv_IFSTexture", "getTextureCoord", 1, "Face ID Error.")}));
}

TEST(IFSTexture, LoadGivesEveryVertexACoordinateAndConnectsSeamNormals)
{
    qv_Image image(64, 64);
    qv_IFSTexture shape(&image);
    ASSERT_TRUE(shape.loadMetasequoia(mqoFixture("textured-cube.mqo"), "cube", -1, true));
    const qv_IndexFaceSet& mesh = *shape.getMesh();
    // The array is indexed by vertex, seam copies included, so it must be as long as the vertex
    // list.
    ASSERT_EQ(shape.getTextureCoordArray().size(), static_cast<std::size_t>(mesh.getVertexCount()));
    // Every corner of the cube is shaded as one vertex: the normal points along the diagonal.
    const auto& copies = shape.getVertexCopies();
    // One entry for each of the cube's eight corners; the copies themselves have none. The
    // original vertices keep the indexes 0 to 7.
    ASSERT_EQ(copies.size(), 8u);
    for (int v = 0; v < 8; ++v) {
        const qv_Vector position = mesh.getVertexPosition(v);
        // The cube is centred on the origin with corners at plus or minus 1, so a corner lies at
        // distance sqrt(3), and dividing by that gives the unit normal along the diagonal.
        const qv_Vector expected = position * (1.0 / std::sqrt(3.0));
        EXPECT_TRUE(mesh.getVertexNormal(v) == expected) << v;
        for (int copy : copies[v]) EXPECT_TRUE(mesh.getVertexNormal(copy) == expected) << copy;
    }

    // Without connecting, a seam copy keeps the normal of its own face.
    qv_IFSTexture plain(&image);
    // Must come before the load, which is when the normals are connected.
    plain.setConnectNormals(false);
    ASSERT_TRUE(plain.loadMetasequoia(mqoFixture("textured-cube.mqo"), "cube", -1, true));
    const int copy = plain.getVertexCopies()[0][0];
    const qv_Vector n = plain.getMesh()->getVertexNormal(copy);
    EXPECT_NEAR(n.length(), 1.0, 1e-6);
    // For a unit vector this sum is 1 only if it lies along an axis; the connected diagonal normal
    // would give about 1.73.
    EXPECT_NEAR(std::fabs(n.x) + std::fabs(n.y) + std::fabs(n.z), 1.0, 1e-6);  // an axis
}

TEST(IFSTexture, MovingAVertexMovesItsSeamCopies)
{
    qv_Image image(64, 64);
    qv_IFSTexture shape(&image);
    ASSERT_TRUE(shape.loadMetasequoia(mqoFixture("textured-cube.mqo"), "cube", -1, true));
    // Taken by value, so the list stays the same whatever the moves do to the shape.
    const auto copies = shape.getVertexCopies()[3];
    ASSERT_EQ(copies.size(), 2u);
    // The last argument is the number given to the first vertex: 4 - 1 = 3. The call further down
    // leaves it out and counts from 0.
    EXPECT_TRUE(shape.moveVertex(4, 5.0, 6.0, 7.0, 1));  // order 1: vertex 3
    const qv_IndexFaceSet& mesh = *shape.getMesh();
    EXPECT_VECTOR_DOUBLE_EQ(mesh.getVertexPosition(3), qv_Vector(5, 6, 7));
    for (int copy : copies) EXPECT_VECTOR_DOUBLE_EQ(mesh.getVertexPosition(copy), qv_Vector(5, 6, 7));
    const double xyz[3] = {1, 2, 3};
    EXPECT_TRUE(shape.moveVertex(3, xyz));
    EXPECT_VECTOR_DOUBLE_EQ(mesh.getVertexPosition(copies[1]), qv_Vector(1, 2, 3));
    // Only vertices of the loaded model have an entry; copies are not moved on their own.
    EXPECT_FALSE(shape.moveVertex(8, qv_Vector()));
    EXPECT_FALSE(shape.moveVertex(-1, qv_Vector()));
    // Subtracting the smallest int from 0 would overflow, so such an order has to be refused
    // before it is used. It is written as a difference because 2147483648 does not fit in an int.
    EXPECT_FALSE(shape.moveVertex(0, qv_Vector(), -2147483647 - 1));
}

TEST(IFSTexture, FailedOrEmptyLoadsKeepTheTextureData)
{
    qv_Image image(64, 64);
    qv_IFSTexture shape(&image);
    ASSERT_TRUE(shape.loadMetasequoia(mqoFixture("textured-cube.mqo"), "cube", -1, true));
    // A copy and not a reference, so the comparison at the end is with the state before the two
    // loads.
    const auto coords = shape.getTextureCoordArray();
    EXPECT_FALSE(shape.loadMetasequoia(mqoFixture("vertex-count-mismatch.mqo"), "box", -1, true));
    // An object name that is not in the file counts as success with nothing to load, so the result
    // alone does not prove that the mesh was replaced.
    EXPECT_TRUE(shape.loadMetasequoia(mqoFixture("textured-cube.mqo"), "missing", -1, true));
    // Eight corners plus two seam copies for each make 24 vertices.
    EXPECT_EQ(shape.getMesh()->getVertexCount(), 24);
    EXPECT_EQ(shape.getVertexCopies().size(), 8u);
    ASSERT_EQ(shape.getTextureCoordArray().size(), coords.size());
    for (std::size_t i = 0; i < coords.size(); ++i) EXPECT_TRUE(shape.getTextureCoordArray()[i] == coords[i]);
}

TEST(IFSTexture, LoadDirectXRefusesAnotherFormatAndKeepsTheMesh)
{
    qv_IFSTexture shape;
    // No image is set here; the mesh loads without one.
    ASSERT_TRUE(shape.loadMetasequoia(mqoFixture("textured-cube.mqo"), "cube", -1, true));
    const int vertices = shape.getMesh()->getVertexCount();
    // The file is readable but holds another format, so the refusal comes from its contents and
    // must happen before the old mesh is given up.
    EXPECT_FALSE(shape.loadDirectX(mqoFixture("textured-cube.mqo"), "cube", -1));
    EXPECT_EQ(shape.getMesh()->getVertexCount(), vertices);
}

}  // namespace
