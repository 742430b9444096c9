/*
 * Draws textured shapes through qv_TextureDrawer and compares pixels read back, texture names and
 * selection hits with values worked out from the test picture. A qv_Image goes into a shape, the
 * shape into a qv_Model and the model into draw(), whose second argument turns lighting on and
 * whose third asks for selection names. Two things outlive a draw: the static list of texture
 * names, emptied around each test, and the bind the drawer remembers, which beginPass() drops. The
 * view is 64 x 64 pixels, so a pixel of a 4 x 4 picture covers 16 x 16 of them.
 */
#include "qvtoolkit/render/texture_drawer.h"

#include "tests/render/gl_fixture.h"
#include "tests/render/mesh_builders.h"

#include "tests/support/captured_output.h"
#include "qvtoolkit/render/shape_drawer.h"
#include "qvtoolkit/scene/model.h"
#include "qvtoolkit/shape/image.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "qvtoolkit/shape/texture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Texture names belong to the one test context: every test starts and ends without any.
class TextureDrawing : public GLTest {
protected:
    // The base set-up runs first because releasing textures makes GL calls, which need a current
    // context. For the same reason TearDown releases them before it hands over to the base class.
    void SetUp() override
    {
        GLTest::SetUp();
        qv_TextureDrawer::releaseAll();
        drawer.setBindCache(true);
    }
    void TearDown() override
    {
        qv_TextureDrawer::releaseAll();
        GLTest::TearDown();
    }

    // Picture pixel (x, y) of a 4 x 4 test image, in bytes.
    static Rgba texel(int x, int y) { return {30 + 60 * x, 20 + 70 * y, 200, 255}; }
    // Larger images repeat the 4 x 4 pattern. The shift wraps at 256, so pixel (3, 3) goes from
    // 210, 230, 200 to 54, 74, 44 with a shift of 100, and every channel differs clearly from its
    // old value.
    static void paint(qv_Image& image, int shift = 0)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x) {
                const Rgba t = texel(x % 4, y % 4);
                image.putPixel(x, y, (t[0] + shift) % 256, (t[1] + shift) % 256, (t[2] + shift) % 256, 255);
            }
    }
    // Screen pixel in the middle of the block that shows picture pixel (x, y) of a 4 x 4
    // image spread over the whole view (rows counted from the top of the picture).
    Rgba block(int x, int y) { return pixel(x * 16 + 8, (3 - y) * 16 + 8); }

    // Builds the whole text of one captured error, line break included, because the tests compare
    // complete strings and not parts of them.
    static std::string report(const char* function, const char* message)
    {
        return std::string("qv_Window::") + function + " -- ErrorCode 1\n" + message;
    }

    qv_TextureDrawer drawer;
};

bool listed(std::uint32_t name)
{
    const std::vector<std::uint32_t>& names = qv_TextureDrawer::getTextureNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

// ---- texture objects ----

TEST_F(TextureDrawing, TexturedRectangleShowsTheTexelsAndMakesItsTextureOnce)
{
    qv_Image image(4, 4);
    paint(image);
    qv_RectTexture rect(&image);
    // Mode 0 puts the texel on the screen unchanged, so bytes can be compared exactly whatever the
    // material is. Mode 1 multiplies it by the material instead.
    rect.setTextureMode(0);
    qv_Model model(&rect);
    // Name 0 means that no texture exists yet. The first draw makes it, stores the name in the
    // image and clears the update flag.
    ASSERT_EQ(image.getTextureName(), 0u);

    drawer.draw(&model, false, false);
    const unsigned name = image.getTextureName();
    EXPECT_NE(name, 0u);
    EXPECT_TRUE(glIsTexture(name));
    EXPECT_FALSE(image.getUpdateFlag());
    EXPECT_EQ(qv_TextureDrawer::getTextureNames(), std::vector<std::uint32_t>{name});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            const Rgba t = texel(x, y);
            expectBytes(block(x, y), t[0], t[1], t[2]);
        }

    // Without the clear, the pixels of the first draw would still be there and the last check
    // would pass even if the second draw did nothing.
    clear();
    drawer.beginPass();
    drawer.draw(&model, false, false);
    EXPECT_EQ(image.getTextureName(), name);
    EXPECT_EQ(qv_TextureDrawer::getTextureNames().size(), 1u);
    expectBytes(block(3, 0), texel(3, 0)[0], texel(3, 0)[1], texel(3, 0)[2]);
}

TEST_F(TextureDrawing, PartialUpdateSendsOnlyItsRegion)
{
    qv_Image image(4, 4);
    paint(image);
    qv_RectTexture rect(&image);
    rect.setTextureMode(0);
    qv_Model model(&rect);
    drawer.draw(&model, false, false);
    const unsigned name = image.getTextureName();

    paint(image, 100);  // every pixel changes...
    // The arguments are left, top, width and height, so the region holds pixels (1, 1) and (2, 1).
    image.setUpdateRegion(1, 1, 2, 1);  // ...but only these two are said to have
    clear();
    drawer.draw(&model, false, false);
    EXPECT_EQ(image.getTextureName(), name);
    EXPECT_FALSE(image.getUpdateFlag());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            const bool inside = y == 1 && (x == 1 || x == 2);
            const Rgba t = texel(x, y);
            // Outside the region the old texels must still show although the image already holds
            // new ones. Pixel (2, 1) turns from 150, 90, 200 into 250, 190, 44, while (0, 0) stays
            // 30, 20, 200.
            const int shift = inside ? 100 : 0;
            expectBytes(block(x, y), (t[0] + shift) % 256, (t[1] + shift) % 256, (t[2] + shift) % 256);
        }

    // A region without size sends the whole image.
    image.setUpdateRegion(0, 0, 0, 0);
    clear();
    drawer.draw(&model, false, false);
    // Pixel (0, 3) lay outside the earlier region, so its new value 130, 74, 44 can only come from
    // this second upload.
    expectBytes(block(0, 3), (texel(0, 3)[0] + 100) % 256, (texel(0, 3)[1] + 100) % 256, (texel(0, 3)[2] + 100) % 256);
}

TEST_F(TextureDrawing, PartialUpdateLandsAtTheRowsCountedFromTheBottom)
{
    // Picture rows run top-down, texture rows bottom-up: region (10, 20, 5, 5) of a 40 x 40
    // picture is texture rows 15 to 19.
    qv_Image image(40, 40);
    image.fill(10, 10, 10, 255);
    qv_RectTexture rect(&image);
    qv_Model model(&rect);
    drawer.draw(&model, false, false);

    image.fill(250, 250, 250, 255);
    // The lowest texture row of the region is 40 - 20 - 5 = 15. Counting from the top by mistake
    // would change rows 20 to 24 instead.
    image.setUpdateRegion(10, 20, 5, 5);
    drawer.draw(&model, false, false);
    glBindTexture(GL_TEXTURE_2D, image.getTextureName());
    // The 40 x 40 picture sits in 64 x 64 storage. glGetTexImage writes the full level without
    // knowing the size of the buffer, so this must hold all 64 * 64 * 4 bytes.
    std::vector<unsigned char> texels(64 * 64 * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    int changed = 0;
    for (int row = 0; row < 64; ++row)
        for (int column = 0; column < 64; ++column) {
            // Four bytes per texel, red first: row 15, column 10 is found at (15 * 64 + 10) * 4 =
            // 3880.
            const unsigned char red = texels[static_cast<std::size_t>((row * 64 + column) * 4)];
            const bool inside = row >= 15 && row < 20 && column >= 10 && column < 15;
            if (red == 250) ++changed;
            if (inside) {
                EXPECT_EQ(red, 250) << row << ", " << column;
            }
        }
    // The region has 5 * 5 = 25 texels and each was checked above, so a total of 25 proves that no
    // texel outside it was touched.
    EXPECT_EQ(changed, 25);
}

TEST_F(TextureDrawing, RegionReachingOutsideThePictureIsCutToIt)
{
    qv_Image image(4, 4);
    paint(image);
    qv_RectTexture rect(&image);
    rect.setTextureMode(0);
    qv_Model model(&rect);
    drawer.draw(&model, false, false);
    paint(image, 100);
    // Cut to the picture, this leaves columns 2 and 3 of rows 2 and 3. Pixel (3, 3) is therefore
    // new and (1, 3) still old.
    image.setUpdateRegion(2, 2, 100, 100);
    clear();
    drawer.draw(&model, false, false);
    expectBytes(block(3, 3), (texel(3, 3)[0] + 100) % 256, (texel(3, 3)[1] + 100) % 256, (texel(3, 3)[2] + 100) % 256);
    expectBytes(block(1, 3), texel(1, 3)[0], texel(1, 3)[1], texel(1, 3)[2]);
    // The region ends at -50 + 40 = -10, before the first pixel. There is nothing to send, yet the
    // request must count as done, or the flag would stay set.
    image.setUpdateRegion(-50, -50, 40, 40);  // nothing of the picture
    drawer.draw(&model, false, false);
    EXPECT_FALSE(image.getUpdateFlag());
    // This one reaches from -100 to 900 on both axes and is cut to the full picture, which brings
    // in pixel (0, 0), left out by both regions before.
    image.setUpdateRegion(-100, -100, 1000, 1000);
    clear();
    drawer.draw(&model, false, false);
    expectBytes(block(0, 0), (texel(0, 0)[0] + 100) % 256, (texel(0, 0)[1] + 100) % 256, (texel(0, 0)[2] + 100) % 256);
}

TEST_F(TextureDrawing, NewStorageSizeMakesANewTextureObject)
{
    qv_Image image(4, 4);
    paint(image);
    qv_RectTexture rect(&image);
    rect.setTextureMode(0);
    qv_Model model(&rect);
    qv_Image other(4, 4);  // a second image keeps a second name in the list
    qv_RectTexture otherRect(&other);
    qv_Model otherModel(&otherRect);
    // Drawn first, so its name comes first in the list. The comparison below depends on this
    // order.
    drawer.draw(&otherModel, false, false);
    drawer.draw(&model, false, false);
    const unsigned otherName = other.getTextureName();

    image.allocate(100, 30, true);  // storage 128 x 64
    image.fill(0, 255, 0, 255);
    clear();
    drawer.draw(&model, false, false);
    const unsigned name = image.getTextureName();
    // The list must hold exactly two names: the one from the old storage is gone, not kept beside
    // the new one. The new name isn't compared with the old, as GL may hand out a deleted number
    // again.
    EXPECT_EQ(qv_TextureDrawer::getTextureNames(), (std::vector<std::uint32_t>{otherName, name}));
    GLint width = 0, height = 0;
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(width, 128);
    EXPECT_EQ(height, 64);
    // Near opposite corners of the view, both green: the 100 x 30 picture is stretched over the
    // whole rectangle and the unused part of the 128 x 64 storage stays out of sight.
    expectBytes(pixel(5, 5), 0, 255, 0);
    expectBytes(pixel(60, 60), 0, 255, 0);
}

TEST_F(TextureDrawing, ReleasedTexturesAreMadeAgain)
{
    qv_Image image(4, 4);
    paint(image);
    qv_RectTexture rect(&image);
    qv_Model model(&rect);
    drawer.draw(&model, false, false);
    const unsigned name = image.getTextureName();
    qv_TextureDrawer::releaseAll();
    EXPECT_TRUE(qv_TextureDrawer::getTextureNames().empty());
    EXPECT_FALSE(glIsTexture(name));
    // Drops the remembered bind, which still belongs to the deleted texture. The test sets no
    // update flag, so the draw has to notice by itself that the texture must be made again.
    drawer.beginPass();
    drawer.draw(&model, false, false);
    EXPECT_TRUE(glIsTexture(image.getTextureName()));
    EXPECT_TRUE(listed(image.getTextureName()));
}

TEST_F(TextureDrawing, NothingWithoutImageOrWithMaterialModeThree)
{
    qv_RectTexture bare;
    qv_Model bareModel(&bare);
    drawer.draw(&bareModel, false, false);

    qv_Image image(4, 4);
    paint(image);
    qv_RectTexture unset(&image);
    // Material mode 3 stops the draw before a texture is made, which is why the image must still
    // have name 0 afterwards.
    unset.setMaterialMode(3);
    qv_Model unsetModel(&unset);
    drawer.draw(&unsetModel, false, false);
    EXPECT_EQ(image.getTextureName(), 0u);
    EXPECT_TRUE(qv_TextureDrawer::getTextureNames().empty());
    expectBytes(pixel(32, 32), 0, 0, 0);
}

TEST_F(TextureDrawing, EmptyImageMakesItsTextureButDrawsNothing)
{
    qv_Image empty;
    qv_RectTexture rect(&empty);
    qv_Model model(&rect);
    drawer.draw(&model, false, false);
    EXPECT_TRUE(glIsTexture(empty.getTextureName()));
    EXPECT_TRUE(listed(empty.getTextureName()));
    expectBytes(pixel(32, 32), 0, 0, 0);
    // A pick area of 80 around the centre reaches past all edges of the view, so an empty result
    // means that no face was named anywhere.
    EXPECT_TRUE(pick(32, 32, 80, [&] { drawer.draw(&model, false, true); }).empty());
}

// ---- binding ----

TEST_F(TextureDrawing, BindCacheSkipsTheBindWithinAPass)
{
    qv_Image image(4, 4);
    paint(image);
    // Both shapes use one image and so one texture name, which is what lets the second draw skip
    // its bind.
    qv_RectTexture first(&image), second(&image);
    first.setTextureMode(0);
    second.setTextureMode(0);
    qv_Model a(&first), b(&second);
    const Rgba t = texel(0, 0);

    drawer.draw(&a, false, false);
    glBindTexture(GL_TEXTURE_2D, 0);  // behind the drawer's back
    drawer.draw(&b, false, false);
    expectColor(block(0, 0), 0.3, 0.3, 0.3, 1);  // the default material's ambient: no texture

    // A new pass forgets the remembered name, so the next draw binds again and repairs the
    // unbinding done below.
    drawer.beginPass();
    glBindTexture(GL_TEXTURE_2D, 0);
    drawer.draw(&b, false, false);
    expectBytes(block(0, 0), t[0], t[1], t[2]);

    // With the cache off, a draw binds even when the name is the same as in the draw before, so
    // the same interference does no harm within one pass.
    drawer.setBindCache(false);
    EXPECT_FALSE(drawer.getBindCache());
    drawer.draw(&a, false, false);
    glBindTexture(GL_TEXTURE_2D, 0);
    drawer.draw(&b, false, false);
    expectBytes(block(0, 0), t[0], t[1], t[2]);
}

TEST_F(TextureDrawing, CachedBindStillTexturesAfterAPlainShapeAndKeepsEachMode)
{
    qv_Image image(4, 4);
    paint(image);
    qv_RectTexture replace(&image), modulate(&image);
    replace.setTextureMode(0);
    modulate.setTextureMode(1);
    qv_Model a(&replace), b(&modulate);
    b.setMaterial(makeMaterial(0.5, 0.5, 0.5));
    const Rgba t = texel(2, 1);

    drawer.draw(&a, false, false);
    glDisable(GL_TEXTURE_2D);  // what drawing a plain shape in between does
    // The bind may be skipped here, but enabling GL_TEXTURE_2D may not: it is separate GL state
    // and was just switched off.
    drawer.draw(&a, false, false);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    expectBytes(block(2, 1), t[0], t[1], t[2]);

    drawer.draw(&b, false, false);
    // Texel (2, 1) is 150, 90, 200, so half of it is 75, 45, 100. One step of tolerance allows for
    // rounding in GL.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(block(2, 1)[static_cast<std::size_t>(c)], t[static_cast<std::size_t>(c)] * 0.5, 1);
    // Going back to the first shape shows that the texture mode is set again although the texture
    // stays bound. If it were cached with the bind, the halved colours would remain.
    drawer.draw(&a, false, false);
    expectBytes(block(2, 1), t[0], t[1], t[2]);
}

// Records the names passed to the hook in call order, so a test can see both how often it ran and
// with which texture.
class HookModel : public qv_Model {
public:
    using qv_Model::qv_Model;
    void textureBindHook(std::uint32_t value) override { bound.push_back(value); }
    std::vector<std::uint32_t> bound;
};

TEST_F(TextureDrawing, BindHookGetsTheTextureNameAndLightingFollowsTheLights)
{
    qv_Image image(4, 4);
    qv_RectTexture rect(&image);
    HookModel model(&rect);
    drawer.draw(&model, true, false);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    drawer.draw(&model, false, false);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    // Two entries for two draws in one pass: the hook runs even when the bind cache has nothing to
    // bind.
    EXPECT_EQ(model.bound, (std::vector<std::uint32_t>{image.getTextureName(), image.getTextureName()}));
}

// ---- materials ----

TEST_F(TextureDrawing, ModulatedTextureTakesTheSelectedMaterial)
{
    qv_Image image(4, 4);
    image.fill(200, 200, 200, 255);
    struct Case {
        int colorID;     // -2: leave the list mode
        double factor;   // expected ambient factor on the texel
    };
    // The expected red values are 120, 120, 50 and 60. Without a selection, or with -1, the
    // model's 0.6 counts; 1 picks the second list entry; 7 lies past the list and falls back to
    // the default ambient of 0.3. A result of 180 would mean that the first entry was taken
    // wrongly.
    const Case cases[] = {{-2, 0.6}, {-1, 0.6}, {1, 0.25}, {7, 0.3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colorID);
        qv_RectTexture rect(&image);
        rect.appendMaterial(makeMaterial(0.9, 0.9, 0.9));
        rect.appendMaterial(makeMaterial(0.25, 0.25, 0.25));
        if (c.colorID != -2) rect.selectColor(c.colorID);
        qv_Model model(&rect);
        model.setMaterial(makeMaterial(0.6, 0.6, 0.6));
        clear();
        drawer.beginPass();
        drawer.draw(&model, false, false);
        EXPECT_NEAR(pixel(32, 32)[0], 200 * c.factor, 1.5);
    }
}

// ---- geometry ----

TEST_F(TextureDrawing, RectangleCoordinatesAreScaledToThePicture)
{
    qv_Image image(4, 4);
    paint(image);
    qv_RectTexture rect(&image);
    rect.setTextureMode(0);
    rect.setTextureCoord(0.25, 0.25, 0.75, 0.75);  // the middle 2 x 2 pixels
    qv_Model model(&rect);
    drawer.draw(&model, false, false);
    // Coordinate v = 0 is the bottom of the picture: the lower screen half shows row 2.
    expectBytes(pixel(16, 16), texel(1, 2)[0], texel(1, 2)[1], texel(1, 2)[2]);
    // A quarter of the way across the view u is 0.25 + 0.5 * 0.25 = 0.375, or 1.5 picture pixels,
    // which is column 1. At three quarters it is 0.625, or 2.5, which is column 2.
    expectBytes(pixel(48, 16), texel(2, 2)[0], texel(2, 2)[1], texel(2, 2)[2]);
    expectBytes(pixel(16, 48), texel(1, 1)[0], texel(1, 1)[1], texel(1, 1)[2]);

    // Repeat counts address the whole storage, tiled twice: screen pixel p shows storage
    // texel 2p + 1, so the picture comes back in every half and padding lies between.
    rect.setRepeatMode(true);
    // The storage is 64 texels wide, so pixel 0 shows texel 1, pixel 32 shows 65 - 64 = 1 again,
    // and pixel 16 shows texel 33, which is padding. Row 1 from the bottom is picture row 2, hence
    // texel (1, 2). The coordinates set earlier no longer count.
    rect.setRepeatParam(2, 2);
    clear();
    drawer.draw(&model, false, false);
    const Rgba t = texel(1, 2);
    expectBytes(pixel(0, 0), t[0], t[1], t[2]);
    expectBytes(pixel(32, 32), t[0], t[1], t[2]);
    expectBytes(pixel(16, 16), 0, 0, 0);
}

TEST_F(TextureDrawing, TrianglesAndDegenerateTriangles)
{
    CapturedOutput output;
    qv_Image image(4, 4);
    paint(image);

    qv_TriTexture tri(&image);
    tri.setTextureMode(0);
    tri.setVertexPos(0, -1, -1, 0);
    tri.setVertexPos(1, 1, -1, 0);
    tri.setVertexPos(2, -1, 1, 0);
    tri.setTextureCoord(0, 0.0, 0.0);
    tri.setTextureCoord(1, 1.0, 0.0);
    tri.setTextureCoord(2, 0.0, 1.0);
    qv_Model triModel(&tri);
    drawer.draw(&triModel, false, false);
    // The lower left half of the view: the blocks left of the diagonal.
    expectBytes(block(0, 1), texel(0, 1)[0], texel(0, 1)[1], texel(0, 1)[2]);
    expectBytes(block(0, 3), texel(0, 3)[0], texel(0, 3)[1], texel(0, 3)[2]);
    expectBytes(block(2, 3), texel(2, 3)[0], texel(2, 3)[1], texel(2, 3)[2]);
    expectBytes(block(3, 0), 0, 0, 0);
    EXPECT_TRUE(output.takeErrors().empty());

    // The corners are now (-1, -1), (1, -1) and (3, -1), all on one line. Their normal has length
    // zero, so the triangle is reported and left out.
    tri.setVertexPos(2, 3, -1, 0);  // collinear
    clear();
    drawer.draw(&triModel, false, false);
    EXPECT_EQ(output.takeErrors(),
              std::vector<std::string>{report("DrawTriTextureObj", "Triangle Normal Vector Error.")});
    expectBytes(block(0, 3), 0, 0, 0);

    qv_MeshTexture list(&image);
    list.setTextureMode(0);
    // All three points lie on the diagonal, so this triangle has no normal. It comes first in the
    // list to show that a bad triangle doesn't keep the next one from being drawn.
    const qv_Vector flat[3] = {{0, 0, 0}, {0.5, 0.5, 0}, {1, 1, 0}};
    const qv_Vector upper[3] = {{1, 1, 0}, {-1, 1, 0}, {1, -1, 0}};
    const qv_UVCoord uv[3] = {{1, 1}, {0, 1}, {1, 0}};
    ASSERT_TRUE(list.setTriPos(0, flat));
    ASSERT_TRUE(list.setTriPos(1, upper));
    ASSERT_TRUE(list.setTriTextureCoord(1, uv));
    qv_Model listModel(&list);
    // The second frame shows that the error is reported once per draw, not just the first time.
    for (int frame = 0; frame < 2; ++frame) {
        clear();
        drawer.beginPass();
        drawer.draw(&listModel, false, false);
        EXPECT_EQ(output.takeErrors(), std::vector<std::string>{report("DrawMeshTextureObj", "Normal Vector Error.")});
        expectBytes(block(3, 0), texel(3, 0)[0], texel(3, 0)[1], texel(3, 0)[2]);
        expectBytes(block(0, 3), 0, 0, 0);
    }
}

// A textured quadrilateral over the whole view, or (split) two faces side by side.
void buildTexturedMesh(qv_IFSTexture& shape, bool split)
{
    qv_IndexFaceSet* mesh = shape.getMesh();
    if (split) {
        const qv_Vector p[6] = {{-1, -1, 0}, {0, -1, 0}, {1, -1, 0}, {1, 1, 0}, {0, 1, 0}, {-1, 1, 0}};
        // The faces are 0, 1, 4, 5 and 1, 2, 3, 4. They share the edge from vertex 1 to vertex 4
        // at x = 0.
        const int faces[8] = {0, 1, 4, 5, 1, 2, 3, 4};
        ASSERT_TRUE(mesh->buildMesh(2, 4, faces, 6, p, 0));
        const double u[6] = {0, 0.5, 1, 1, 0.5, 0};
        const double v[6] = {0, 0, 0, 1, 1, 1};
        for (int f = 0; f < 2; ++f)
            for (int k = 0; k < 4; ++k) {
                // Coordinates are looked up by the vertex the mesh reports for a corner, so they
                // fit its position whatever corner a face starts with. Both faces give the shared
                // edge u = 0.5, and the picture runs on without a seam.
                const int vertex = mesh->getFaceVertex(f, k);
                shape.setTextureCoord(f, k, qv_UVCoord(u[vertex], v[vertex]));
            }
    } else {
        buildQuad(*mesh, -1, -1, 1, 1);
        const qv_UVCoord corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int k = 0; k < 4; ++k) shape.setTextureCoord(0, k, corners[k]);
    }
}

TEST_F(TextureDrawing, TexturedFaceSetWithAndWithoutVertexArrays)
{
    qv_Image image(4, 4);
    paint(image);
    qv_IFSTexture shape(&image);
    shape.setTextureMode(0);
    buildTexturedMesh(shape, true);
    qv_Model model(&shape);
    std::vector<unsigned char> frames[2];
    for (int arrays = 0; arrays < 2; ++arrays) {
        clear();
        drawer.beginPass();
        drawer.setVertexArrayMode(arrays == 1);
        drawer.draw(&model, false, false);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) expectBytes(block(x, y), texel(x, y)[0], texel(x, y)[1], texel(x, y)[2]);
        frames[arrays] = frame();
    }
    // The 16 samples above check the block centres; comparing whole frames also catches
    // differences at edges and along the seam between the faces.
    EXPECT_TRUE(frames[0] == frames[1]);
}

TEST_F(TextureDrawing, FaceSetVerticesWithoutCoordinatesTakeTheCorner)
{
    qv_Image image(4, 4);
    paint(image);
    qv_IFSTexture shape(&image);
    shape.setTextureMode(0);
    buildQuad(*shape.getMesh(), -1, -1, 1, 1);
    shape.setTextureCoord(0, 0, qv_UVCoord(0, 0));  // the other three vertices have none
    // Guards the point of the test: the array must really be shorter than the four corners, so the
    // vertex array path has to supply the rest.
    ASSERT_EQ(shape.getTextureCoordArray().size(), 1u);
    qv_Model model(&shape);
    drawer.setVertexArrayMode(true);
    drawer.draw(&model, false, false);
    const Rgba corner = texel(0, 3);
    expectBytes(pixel(10, 50), corner[0], corner[1], corner[2]);
    // With (0, 0) at all four corners the whole quad shows one texel, the lower left one. A pixel
    // in the opposite corner would differ if the missing coordinates were anything else.
    expectBytes(pixel(60, 60), corner[0], corner[1], corner[2]);
}

// ---- selection names ----

TEST_F(TextureDrawing, FacesAreNamedForEveryKind)
{
    using Stacks = std::vector<std::vector<std::uint32_t>>;
    qv_Image image(4, 4);
    qv_Image empty;

    qv_RectTexture rect(&image);
    qv_Model rectModel(&rect);
    // Each hit is a stack of names, outermost first. The last one tells the face: 0 for the first
    // face, and 3 for the second one in the triangle list and the face set below.
    EXPECT_EQ(pick(32, 32, 80, [&] { drawer.draw(&rectModel, false, true); }), (Stacks{{7, 0}}));

    qv_TriTexture tri(&image);
    tri.setVertexPos(0, -1, -1, 0);
    tri.setVertexPos(1, 1, -1, 0);
    tri.setVertexPos(2, -1, 1, 0);
    qv_Model triModel(&tri);
    EXPECT_EQ(pick(10, 10, 3, [&] { drawer.draw(&triModel, false, true); }), (Stacks{{7, 0}}));
    // Pixel (54, 54) is inside the triangle's bounding box but beyond its diagonal, so a hit here
    // would mean that more than the triangle was drawn.
    EXPECT_TRUE(pick(54, 54, 3, [&] { drawer.draw(&triModel, false, true); }).empty());

    qv_MeshTexture list(&image);
    const qv_Vector lower[3] = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}};
    const qv_Vector upper[3] = {{1, 1, 0}, {-1, 1, 0}, {1, -1, 0}};
    list.setTriPos(0, lower);
    list.setTriPos(1, upper);
    qv_Model listModel(&list);
    EXPECT_EQ(pick(54, 54, 3, [&] { drawer.draw(&listModel, false, true); }), (Stacks{{7, 3}}));
    EXPECT_EQ(pick(32, 32, 80, [&] { drawer.draw(&listModel, false, true); }), (Stacks{{7, 0}, {7, 3}}));

    // The face set is named even when its image is too small to be drawn.
    qv_IFSTexture faceSet(&image);
    buildTexturedMesh(faceSet, true);
    faceSet.setImage(&empty);
    qv_Model faceSetModel(&faceSet);
    EXPECT_EQ(pick(48, 32, 3, [&] { drawer.draw(&faceSetModel, false, true); }), (Stacks{{7, 3}}));
    EXPECT_EQ(pick(32, 32, 80, [&] { drawer.draw(&faceSetModel, false, true); }), (Stacks{{7, 0}, {7, 3}}));
    EXPECT_TRUE(qv_TextureDrawer::getTextureNames().empty());  // names only, no texture
}

}  // namespace
