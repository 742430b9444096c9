/*
 * Loads character files with Actor::loadObject and checks what the load leaves behind: names,
 * material numbers, textures, parents, meshes and reports. Object numbers start with the base at
 * 0, which has no material number and no shape, so object i goes with entry i - 1 of the material
 * index list. That entry picks a material, whose own entry in the texture index list picks an
 * image or is -1. Tests that compare reports create the CapturedOutput before the load, since it
 * has to be in place when the messages come. The last test loads a good character before each bad
 * one, to show that a failed load empties the actor.
 */
#include "qvtoolkit/actor/actor.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "qvtoolkit/scene/scene.h"
#include "qvtoolkit/shape/image.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "qvtoolkit/shape/texture.h"
#include "tests/actor/actor_test_support.h"
#include "tests/support/captured_output.h"

namespace {

// Each channel is narrowed to float before the comparison, because the expected values are
// products in single precision. EXPECT_FLOAT_EQ then allows a difference of a few units in the
// last place.
void expectColor(const qv_Color& color, float r, float g, float b, float a)
{
    EXPECT_FLOAT_EQ(static_cast<float>(color.getRed()), r);
    EXPECT_FLOAT_EQ(static_cast<float>(color.getGreen()), g);
    EXPECT_FLOAT_EQ(static_cast<float>(color.getBlue()), b);
    EXPECT_FLOAT_EQ(static_cast<float>(color.getAlpha()), a);
}

// The material the scan makes of col(r g b .) dif amb emi spc power: products in single
// precision, alpha 1.
void expectScanned(const qv_Material& m, float r, float g, float b, float dif, float amb, float emi,
                   float spc, float power)
{
    // Each of the four colours is the line's base colour times one factor. A blue of 0.6 with dif
    // 0.8 gives a diffuse blue of 0.48, and amb 0.6 gives an ambient blue of 0.36. Alpha is not
    // multiplied by anything.
    expectColor(m.getDiffuse(), r * dif, g * dif, b * dif, 1.0f);
    expectColor(m.getAmbient(), r * amb, g * amb, b * amb, 1.0f);
    expectColor(m.getEmission(), r * emi, g * emi, b * emi, 1.0f);
    expectColor(m.getSpecular(), r * spc, g * spc, b * spc, 1.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(m.getAlpha()), 1.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(m.getShininess()), power);
}

}  // namespace

TEST(ActorLoadObject, TexturedCharacterLoads)
{
    // Alerts and errors are two separate channels, and a good load must be silent on both.
    CapturedOutput output(ErrorCapture::WINDOW_LINES);
    Actor actor;
    ASSERT_TRUE(actor.loadObject(actorFixture("character.mqo")));
    EXPECT_TRUE(output.alerts.empty());
    EXPECT_TRUE(output.errors.empty());

    EXPECT_EQ(actor.getObjectCount(), 5);
    EXPECT_EQ(actor.getFileName(), "character.mqo");
    EXPECT_EQ(actor.getObjectNames(), (std::vector<std::string>{"<base>", "body", "head", "arm", "leg"}));
    // Four numbers for five objects: the base has none, so "body" (object 1) has entry 0.
    EXPECT_EQ(actor.getObjectMaterialIndex(), (std::vector<std::int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(actor.getTextureNames(), (std::vector<std::string>{"skin.bmp", "face.png"}));
    // Entries go by material, not by object. Materials 0 and 3 name the same file and share
    // texture 0, while material 2 has no texture and gets -1.
    EXPECT_EQ(actor.getMaterialTextureIndex(), (std::vector<std::int32_t>{0, 1, -1, 0}));
    // Before any joint file is loaded, each object hangs directly from the base, and the joint
    // tree is not yet built.
    EXPECT_EQ(actor.getParentTable(), (std::map<std::int32_t, std::int32_t>{{1, 0}, {2, 0}, {3, 0}, {4, 0}}));
    EXPECT_FALSE(actor.isTreeBuilt());

    // Fatal, because the lines below index the list up to 3.
    ASSERT_EQ(actor.getMaterials().size(), 4u);
    expectScanned(actor.getMaterials()[0], 1.0f, 0.8f, 0.6f, 0.8f, 0.6f, 0.0f, 0.1f, 5.0f);
    expectScanned(actor.getMaterials()[1], 0.5f, 0.5f, 0.5f, 1.0f, 0.25f, 0.0f, 0.0f, 10.0f);
    // The colour's own alpha (0.5) does not reach the material.
    expectScanned(actor.getMaterials()[2], 0.2f, 0.4f, 1.0f, 1.0f, 0.25f, 0.5f, 0.0f, 30.0f);
    expectScanned(actor.getMaterials()[3], 1.0f, 1.0f, 1.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f);

    // Object 0 carries nothing; every other object has its mesh, a copy of its material
    // and smooth shading.
    ASSERT_NE(actor.getObjectModel(0), nullptr);
    ASSERT_NE(actor.getJointModel(0), nullptr);
    EXPECT_EQ(actor.getObjectModel(0)->getShape(), nullptr);
    EXPECT_EQ(actor.getShape(0), nullptr);
    for (std::int32_t i = 1; i < 5; ++i) {
        const qv_Model* model = actor.getObjectModel(i);
        ASSERT_NE(model, nullptr);
        ASSERT_NE(actor.getShape(i), nullptr);
        EXPECT_EQ(model->getShape(), actor.getShape(i));
        EXPECT_TRUE(model->isMaterialSet());
        // A different address with equal values: the model has a material of its own, so changing
        // the look of one object does not alter the actor's list.
        EXPECT_NE(model->getMaterial(), &actor.getMaterials()[i - 1]);
        EXPECT_TRUE(*model->getMaterial() == actor.getMaterials()[i - 1]);
        EXPECT_TRUE(model->getSmoothMode());
        // The mesh belongs to the object model alone. The joint model of the same number carries
        // no shape.
        EXPECT_EQ(actor.getJointModel(i)->getShape(), nullptr);
    }
    // With five objects the last number is 4. One past it gives null from both getters instead of
    // an access outside the lists.
    EXPECT_EQ(actor.getObjectModel(5), nullptr);
    EXPECT_EQ(actor.getShape(5), nullptr);

    // Textured objects get a textured mesh showing their image, modulating the material.
    const auto* body = dynamic_cast<qv_IFSTexture*>(actor.getShape(1));
    const auto* head = dynamic_cast<qv_IFSTexture*>(actor.getShape(2));
    // The arm's material has texture index -1, so its shape is the plain mesh itself and not a
    // textured shape with a mesh inside. That is why it is asked for its faces directly, where the
    // others go through getMesh().
    const auto* arm = dynamic_cast<qv_IndexFaceSet*>(actor.getShape(3));
    const auto* leg = dynamic_cast<qv_IFSTexture*>(actor.getShape(4));
    ASSERT_NE(body, nullptr);
    ASSERT_NE(head, nullptr);
    ASSERT_NE(arm, nullptr);
    ASSERT_NE(leg, nullptr);
    // Compared by address: the shape shows the very image the actor holds, not a copy of it.
    EXPECT_EQ(body->getImage(), actor.getTexture(0));
    EXPECT_EQ(head->getImage(), actor.getTexture(1));
    EXPECT_EQ(body->getTextureMode(), 1);
    EXPECT_EQ(head->getTextureMode(), 1);
    EXPECT_EQ(body->getMesh()->getFaceCount(), 2);  // one quadrilateral, two triangles
    EXPECT_EQ(head->getMesh()->getFaceCount(), 1);
    EXPECT_EQ(arm->getFaceCount(), 1);
    EXPECT_EQ(arm->getVertexPosition(1).x, 6.0);
    EXPECT_EQ(arm->getVertexPosition(1).y, 15.0);
    // The textures are numbered 0 and 1, so 2 is the first number that gives null.
    EXPECT_EQ(actor.getTexture(2), nullptr);
}

// Body and leg are objects 1 and 4 with materials 0 and 3, which both name "skin.bmp". The name is
// entered once, and both meshes point to one image.
TEST(ActorLoadObject, MaterialsNamingOneTextureShareItsImage)
{
    Actor actor;
    ASSERT_TRUE(actor.loadObject(actorFixture("character.mqo")));
    const auto* body = dynamic_cast<qv_IFSTexture*>(actor.getShape(1));
    const auto* leg = dynamic_cast<qv_IFSTexture*>(actor.getShape(4));
    ASSERT_NE(body, nullptr);
    ASSERT_NE(leg, nullptr);
    // Equal addresses prove the sharing. Two images with the same pixels would fail here.
    EXPECT_EQ(body->getImage(), leg->getImage());
    EXPECT_EQ(actor.getTextureNames().size(), 2u);
}

TEST(ActorLoadObject, BmpTextureTakesItsAlphaMapAndPngDoesNot)
{
    Actor actor;
    ASSERT_TRUE(actor.loadObject(actorFixture("character.mqo")));
    // This texture's colours come from its own file, and its alpha comes from the red channel of
    // the map file beside it.
    const qv_Image* skin = actor.getTexture(0);
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->getWidth(), 4);
    ASSERT_EQ(skin->getHeight(), 2);
    // skin_a.bmp (5 x 3, larger than the texture) has red 10x + 100y.
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            // The map is read pixel for pixel and not scaled: (3, 1) takes 10 * 3 + 100 * 1 = 130.
            // The map's fifth column and third row go unused.
            EXPECT_EQ(skin->getAlpha(x, y), 10 * x + 100 * y) << x << "," << y;
            EXPECT_EQ(skin->getRed(x, y), 200);
            EXPECT_EQ(skin->getGreen(x, y), 100 + x);
            EXPECT_EQ(skin->getBlue(x, y), 50 + y);
        }
    }
    // face_a.bmp lies beside face.png with red 0; a PNG texture never reads it.
    const qv_Image* face = actor.getTexture(1);
    ASSERT_NE(face, nullptr);
    ASSERT_EQ(face->getWidth(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(face->getAlpha(x, y), 255);
    EXPECT_EQ(face->getRed(1, 0), 31);
}

// The reader follows the file's first bytes, not its name: a JPEG texture loads (and
// takes its "_a.bmp" alpha map, as a BMP does), a BMP named ".png" and a PNG named ".bmp"
// load as what they are; only the PNG keeps its own alpha.
TEST(ActorLoadObject, TexturesAreReadByTheirContent)
{
    Actor actor;
    ASSERT_TRUE(actor.loadObject(actorFixture("content-textures.mqo")));
    // The names stay in the list as the file writes them, including those whose ending does not
    // fit the content.
    ASSERT_EQ(actor.getTextureNames(),
              (std::vector<std::string>{"leaf.jpg", "bmp-named.png", "png-named.bmp"}));
    const qv_Image* leaf = actor.getTexture(0);
    ASSERT_NE(leaf, nullptr);
    ASSERT_EQ(leaf->getWidth(), 4);
    ASSERT_EQ(leaf->getHeight(), 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            // JPEG compression is lossy, so the colours are compared with a tolerance of 2. The
            // alpha below comes from the BMP map and must be exact: (3, 1) gives 20 * 3 + 60 * 1 =
            // 120.
            EXPECT_NEAR(leaf->getRed(x, y), 200, 2);
            EXPECT_NEAR(leaf->getGreen(x, y), 100, 2);
            EXPECT_NEAR(leaf->getBlue(x, y), 50, 2);
            EXPECT_EQ(leaf->getAlpha(x, y), 20 * x + 60 * y) << x << "," << y;  // leaf_a.bmp
        }
    }
    const qv_Image* bmp = actor.getTexture(1);
    ASSERT_NE(bmp, nullptr);
    ASSERT_EQ(bmp->getWidth(), 3);
    EXPECT_EQ(bmp->getBlue(2, 0), 30);
    // This picture loads as the BMP it is and comes out opaque.
    EXPECT_EQ(bmp->getAlpha(2, 0), 255);
    const qv_Image* png = actor.getTexture(2);
    ASSERT_NE(png, nullptr);
    ASSERT_EQ(png->getWidth(), 2);
    EXPECT_EQ(png->getGreen(1, 1), 50);
    // An alpha of 70 can only come from the PNG itself, so it shows that the ".bmp" name did not
    // lead the reader to drop the file's own alpha.
    EXPECT_EQ(png->getAlpha(1, 1), 70);
}

TEST(ActorLoadObject, PathWithoutSlashReadsFromTheCurrentDirectory)
{
    char previous[PATH_MAX];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    // The working directory belongs to the whole process, so the old one is saved first and must
    // be put back for the tests that run later.
    ASSERT_EQ(chdir(actorFixture("").c_str()), 0);
    Actor actor;
    // The result is kept and asserted only after the directory is restored. A fatal assertion here
    // would leave the test at once, with the process still in the fixture directory.
    const bool loaded = actor.loadObject("character.mqo");
    ASSERT_EQ(chdir(previous), 0);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(actor.getFileName(), "character.mqo");
    ASSERT_NE(actor.getTexture(0), nullptr);
    // The alpha 10 * 3 + 100 * 1 = 130 comes from the map file, so both the texture and its map
    // were found without a directory in the path.
    EXPECT_EQ(actor.getTexture(0)->getAlpha(3, 1), 130);
}

TEST(ActorLoadObject, MaterialTokensAtFixedPositionsAndWidths)
{
    CapturedOutput output(ErrorCapture::WINDOW_LINES);
    Actor actor;
    ASSERT_TRUE(actor.loadObject(actorFixture("material-tokens.mqo")));
    EXPECT_TRUE(output.errors.empty());
    const auto& m = actor.getMaterials();
    // The count is itself part of the check: it would be higher if the scan went on along lines
    // without a texture, and lower if it stopped after a texture reference.
    ASSERT_EQ(m.size(), 8u);
    // A texture reference lets the scan go on along the line; a material without one
    // ends the line, so "plain" gives one material although it holds two "col(".
    expectScanned(m[0], 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    expectScanned(m[1], 0.5f, 0.5f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f, 2.0f);
    expectScanned(m[2], 0.25f, 0.25f, 0.25f, 1.0f, 0.0f, 0.0f, 0.0f, 3.0f);
    // For these three the power alone tells which "col(" the scan took.
    EXPECT_FLOAT_EQ(static_cast<float>(m[3].getShininess()), 5.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(m[4].getShininess()), 6.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(m[5].getShininess()), 7.0f);
    // Longer numbers are cut to the widths of the usual number format.
    expectScanned(m[6], 0.123f, 0.5f, 0.25f, 0.5f, 1.234f, 0.0f, 0.0f, 12.3f);
    // Tokens missing at the end of a line read as 0.
    expectScanned(m[7], 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(actor.getTextureNames(), (std::vector<std::string>{"skin.bmp"}));
    // One entry for each material found, including several from one line. Only the first names a
    // texture.
    EXPECT_EQ(actor.getMaterialTextureIndex(), (std::vector<std::int32_t>{0, -1, -1, -1, -1, -1, -1, -1}));
}

TEST(ActorLoadObject, AttributesAreMatchedAsWholeNames)
{
    // "vcol(1)" is no colour, "col(trim)" in a quoted name is none either, and attributes
    // written between the power and the texture (reflect, refract) do not hide the texture.
    CapturedOutput output;
    Actor actor;
    ASSERT_TRUE(actor.loadObject(actorFixture("version-1.1-character.mqo")));
    EXPECT_TRUE(output.alerts.empty());
    EXPECT_TRUE(output.errors.empty());
    const auto& m = actor.getMaterials();
    ASSERT_EQ(m.size(), 3u);
    // These are the numbers of the first three materials of character.mqo, so the extra attributes
    // on the lines must change nothing.
    expectScanned(m[0], 1.0f, 0.8f, 0.6f, 0.8f, 0.6f, 0.0f, 0.1f, 5.0f);
    expectScanned(m[1], 0.5f, 0.5f, 0.5f, 1.0f, 0.25f, 0.0f, 0.0f, 10.0f);
    expectScanned(m[2], 0.2f, 0.4f, 1.0f, 1.0f, 0.25f, 0.5f, 0.0f, 30.0f);
    EXPECT_EQ(actor.getTextureNames(), (std::vector<std::string>{"skin.bmp", "face.png"}));
    EXPECT_EQ(actor.getMaterialTextureIndex(), (std::vector<std::int32_t>{0, 1, -1}));

    // The toolkit's reader makes the same colours of the same lines.
    qv_IndexFaceSet mesh;
    // Only the object "body" is asked for, but the mesh takes over all three materials of the
    // file, so they can be compared by number with the actor's.
    ASSERT_TRUE(mesh.loadMetasequoia(actorFixture("version-1.1-character.mqo"), "body", 1, 1, 0));
    ASSERT_EQ(mesh.getMaterialCount(), 3);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const qv_Material& read = mesh.getMaterialAt(k);
        // The loop goes through the four colour getters as member pointers, so each material is
        // compared in all its colours. The tolerance of 1e-6 leaves room for products made in
        // single precision.
        for (auto colour : {&qv_Material::getDiffuse, &qv_Material::getAmbient, &qv_Material::getEmission,
                            &qv_Material::getSpecular}) {
            EXPECT_NEAR((m[k].*colour)().getRed(), (read.*colour)().getRed(), 1e-6);
            EXPECT_NEAR((m[k].*colour)().getGreen(), (read.*colour)().getGreen(), 1e-6);
            EXPECT_NEAR((m[k].*colour)().getBlue(), (read.*colour)().getBlue(), 1e-6);
        }
        // The power is taken over without any multiplication, so it has to agree far more closely
        // than the colours.
        EXPECT_DOUBLE_EQ(m[k].getShininess(), read.getShininess());
    }
}

TEST(ActorLoadObject, Version11CharacterWithPolygonsAndLinesLoads)
{
    // "body" is an L of six corners with a line beside it, "head" a pentagon, "guides" only
    // lines: every object loads, the lines without surface.
    CapturedOutput output;
    Actor actor;
    ASSERT_TRUE(actor.loadObject(actorFixture("version-1.1-character.mqo")));
    EXPECT_TRUE(output.errors.empty());
    EXPECT_EQ(actor.getObjectNames(), (std::vector<std::string>{"<base>", "body", "head", "guides"}));
    EXPECT_EQ(actor.getObjectMaterialIndex(), (std::vector<std::int32_t>{0, 1, 2}));
    // Body and head have textured materials and guides does not, which decides the type each cast
    // expects.
    const auto* body = dynamic_cast<qv_IFSTexture*>(actor.getShape(1));
    const auto* head = dynamic_cast<qv_IFSTexture*>(actor.getShape(2));
    const auto* guides = dynamic_cast<qv_IndexFaceSet*>(actor.getShape(3));
    ASSERT_NE(body, nullptr);
    ASSERT_NE(head, nullptr);
    ASSERT_NE(guides, nullptr);
    EXPECT_EQ(body->getImage(), actor.getTexture(0));
    EXPECT_EQ(head->getImage(), actor.getTexture(1));
    // A polygon of n corners becomes n - 2 triangles: the six corners of the L give 4 and the
    // pentagon below gives 3. The line beside the L adds no face.
    EXPECT_EQ(body->getMesh()->getFaceCount(), 4);
    EXPECT_EQ(body->getMesh()->getVertexCount(), 6);
    EXPECT_EQ(head->getMesh()->getFaceCount(), 3);
    // An object of lines alone still gets a shape, only without faces, so the numbering of shapes
    // and models has no gap.
    EXPECT_EQ(guides->getFaceCount(), 0);
    for (std::int32_t i = 1; i <= 3; ++i) EXPECT_EQ(actor.getObjectModel(i)->getShape(), actor.getShape(i));
}

TEST(ActorLoadObject, BinaryVerticesAreSteppedOverByTheScan)
{
    // The bytes of "other" hold "Object \"" and "M(1)": read as text they would add an
    // object and give "other" material 1.
    CapturedOutput output;
    Actor actor;
    ASSERT_TRUE(actor.loadObject(actorFixture("binary-vertices.mqo")));
    EXPECT_TRUE(output.alerts.empty());
    EXPECT_EQ(actor.getObjectNames(), (std::vector<std::string>{"<base>", "other", "body"}));
    // "other" keeps number 0 from its real face line. If the scan had entered the binary block, it
    // would have picked up the 1 stored there.
    EXPECT_EQ(actor.getObjectMaterialIndex(), (std::vector<std::int32_t>{0, 1}));
    ASSERT_EQ(actor.getMaterials().size(), 2u);
    const auto* body = dynamic_cast<qv_IndexFaceSet*>(actor.getShape(2));
    ASSERT_NE(body, nullptr);
    // "body" follows "other" in the file, so its right vertices show that reading went on at the
    // correct place after the binary block.
    ASSERT_EQ(body->getVertexCount(), 4);
    EXPECT_EQ(body->getFaceCount(), 2);
    EXPECT_DOUBLE_EQ(body->getVertexPosition(2).x, 1.0);
    EXPECT_DOUBLE_EQ(body->getVertexPosition(2).y, 2.0);
}

TEST(ActorLoadObject, ObjectWithoutFacesTakesTheNextMaterialNumber)
{
    Actor actor;
    ASSERT_TRUE(actor.loadObject(actorFixture("faceless-object.mqo")));
    // "empty" has no face line, so it takes M(1) from inside "tri", which is then not counted.
    EXPECT_EQ(actor.getObjectCount(), 2);
    EXPECT_EQ(actor.getObjectNames(), (std::vector<std::string>{"<base>", "empty"}));
    // The single entry is the number borrowed from the following object, so the counted object has
    // material 1 and not 0.
    EXPECT_EQ(actor.getObjectMaterialIndex(), (std::vector<std::int32_t>{1}));
    EXPECT_TRUE(*actor.getObjectModel(1)->getMaterial() == actor.getMaterials()[1]);
}

TEST(ActorLoadObject, MaterialNumberOutsideTheMaterialsLoadsWithoutMaterial)
{
    CapturedOutput output(ErrorCapture::WINDOW_LINES);
    Actor actor;
    ASSERT_TRUE(actor.loadObject(actorFixture("no-materials.mqo")));
    EXPECT_TRUE(output.alerts.empty());
    EXPECT_TRUE(actor.getMaterials().empty());
    // The numbers are stored as the file gives them, even -3. With an empty material list neither
    // 0 nor -3 can be used as an index.
    EXPECT_EQ(actor.getObjectMaterialIndex(), (std::vector<std::int32_t>{0, -3}));
    for (std::int32_t i = 1; i <= 2; ++i) {
        EXPECT_NE(dynamic_cast<qv_IndexFaceSet*>(actor.getShape(i)), nullptr);
        EXPECT_EQ(actor.getObjectModel(i)->getShape(), actor.getShape(i));
        // The mesh is attached all the same, and the model is left without any material instead of
        // being given a default one.
        EXPECT_FALSE(actor.getObjectModel(i)->isMaterialSet());
    }
}

TEST(ActorLoadObject, ColourOutOfRangeKeepsThePreviousValues)
{
    // The bad values are reported as errors while the load still succeeds, so the reports have to
    // be captured for comparison.
    CapturedOutput output(ErrorCapture::WINDOW_LINES);
    Actor actor;
    ASSERT_TRUE(actor.loadObject(actorFixture("colour-out-of-range.mqo")));
    ASSERT_EQ(actor.getMaterials().size(), 2u);
    // "bad" has red 1.5: the scratch colour keeps (1, 0.5, 0.5) of "ok", and its power 200
    // leaves the shininess 5 of "ok".
    expectScanned(actor.getMaterials()[1], 1.0f, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f, 5.0f);
    // Fatal, because the next statement reads four entries from the start of the list. More
    // reports may follow, and only the first four are compared: one for the colour, then one for
    // the shininess, two entries each.
    ASSERT_GE(output.errors.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(output.errors.begin(), output.errors.begin() + 4),
              (std::vector<std::string>{"qv_Color::init -- ErrorCode 1", "Color Value Error,",
                                        "qv_Material::setShininess -- ErrorCode 1",
                                        "Shininess Value Error."}));
    EXPECT_TRUE(output.alerts.empty());
}

TEST(ActorLoadObject, FailuresReportAndLeaveTheActorEmpty)
{
    // The texture reports contain the path with its directory, so the expected texts are put
    // together from the fixture directory at run time.
    const std::string dir = actorFixture("");
    // A bad file with the complete reports expected on each channel. An empty list means that the
    // channel must stay silent, so a report sent to the wrong one fails the case.
    struct Case {
        const char* file;
        std::vector<std::string> alerts;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {"no-such-file.mqo", {"Enum Object Error."}, {}},
        {"no-material-number.mqo", {"Enum Object Error."}, {}},
        {"unclosed-material-number.mqo", {"Enum Object Error."}, {}},
        {"missing-png-texture.mqo", {"Texture File(" + dir + "missing.png) Read Error."}, {}},
        {"missing-bmp-texture.mqo", {}, {"Texture File(" + dir + "missing.bmp) Read Error."}},
        // A texture that fails is reported by its name's rule, whatever its content.
        {"broken-jpeg-texture.mqo", {}, {"Texture File(" + dir + "broken.jpg) Read Error."}},
        {"broken-jpeg-named-png.mqo", {"Texture File(" + dir + "broken-jpeg.png) Read Error."}, {}},
        {"vertex-count-mismatch.mqo", {}, {"MQO File Read Error."}},
        {"broken-binary-vertices.mqo", {"Enum Object Error."}, {}},
    };
    // Each case has its own capture, scene and actor, so nothing left by one file can hide the
    // failure of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CapturedOutput output(ErrorCapture::WINDOW_LINES);
        // Declared before the actor and therefore destroyed after it, so the scene the actor
        // refers to outlives it.
        qv_Scene scene;
        Actor actor;
        // A good character is loaded first. On a fresh actor the checks below would pass even if a
        // failed load cleared nothing.
        ASSERT_TRUE(actor.loadObject(actorFixture("character.mqo")));
        actor.addToScene(scene);
        EXPECT_FALSE(actor.loadObject(actorFixture(c.file)));
        // The whole lists are compared, and the capture began before the good load, so this also
        // shows that the good load reported nothing.
        EXPECT_EQ(output.alerts, c.alerts);
        EXPECT_EQ(output.errors, c.errors);
        // The count is 0 and not 1: the base goes as well, which is why object 0 gives null below.
        EXPECT_EQ(actor.getObjectCount(), 0);
        EXPECT_TRUE(actor.getObjectNames().empty());
        EXPECT_TRUE(actor.getMaterials().empty());
        EXPECT_TRUE(actor.getObjectMaterialIndex().empty());
        EXPECT_TRUE(actor.getTextureNames().empty());
        EXPECT_TRUE(actor.getMaterialTextureIndex().empty());
        EXPECT_TRUE(actor.getParentTable().empty());
        EXPECT_EQ(actor.getFileName(), "");
        EXPECT_EQ(actor.getObjectModel(0), nullptr);
        EXPECT_EQ(actor.getJointModel(0), nullptr);
        EXPECT_EQ(actor.getTexture(0), nullptr);
        // The actor gives up its link to the scene as well as its models, so a character loaded
        // afterwards does not enter that scene by itself.
        EXPECT_EQ(actor.getScene(), nullptr);
        // The models of the dropped character must also be gone from the scene's own list, which
        // the actor does not hold.
        EXPECT_TRUE(scene.getModelList().empty());
    }
}
