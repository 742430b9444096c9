// The generated demo character, loaded with the calls and paths the program uses.
#include "qvtoolkit/actor/actor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "qvtoolkit/scene/scene.h"
#include "qvtoolkit/shape/image.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "qvtoolkit/shape/texture.h"
#include "tests/actor/actor_test_support.h"
#include "tests/support/captured_output.h"
#include "tests/support/compare.h"

// Loads the character and its joints, then checks the object list, the hair texture's alpha, the
// meshes and their placement, and finally the entry into a scene.
TEST(ActorDemoCharacter, LoadsWithItsJointTree)
{
    const std::string dir = std::string(QV_CHARACTER_DIR) + "/";
    // Has to exist before the loads, so that whatever they report ends up in the lists checked
    // below.
    CapturedOutput output(ErrorCapture::WINDOW_LINES);
    qv_Scene scene;  // declared first: outlives the actor that refers to it
    Actor actor;
    ASSERT_TRUE(actor.loadObject(dir + "girl.mqo"));
    ASSERT_TRUE(actor.loadJoint(dir + "girl_setup.qvc"));
    EXPECT_TRUE(output.alerts.empty());
    EXPECT_TRUE(output.errors.empty());

    EXPECT_EQ(actor.getObjectCount(), 18);
    EXPECT_EQ(actor.getFileName(), "girl.mqo");
    EXPECT_EQ(actor.getObjectNames()[0], "<base>");
    EXPECT_TRUE(actor.isTreeBuilt());

    // The hair texture is a BMP with an alpha map that cuts the strand tips.
    const auto& names = actor.getTextureNames();
    const auto hair = std::find(names.begin(), names.end(), "girl_hair.bmp");
    ASSERT_NE(hair, names.end());
    // The texture index is the position of its name in the list, hence the distance from begin().
    const qv_Image* hairImage = actor.getTexture(static_cast<std::int32_t>(hair - names.begin()));
    ASSERT_NE(hairImage, nullptr);
    // Counts the pixels that are not fully opaque; one with alpha 254 already counts.
    int transparent = 0;
    for (int y = 0; y < hairImage->getHeight(); ++y)
        for (int x = 0; x < hairImage->getWidth(); ++x) transparent += hairImage->getAlpha(x, y) < 255 ? 1 : 0;
    EXPECT_GT(transparent, 0);

    int textured = 0;
    // Starts at 1 because entry 0 is "<base>", which is not checked for a mesh.
    for (std::int32_t i = 1; i < actor.getObjectCount(); ++i) {
        SCOPED_TRACE(actor.getObjectNames()[i]);
        const qv_Shape* shape = actor.getShape(i);
        ASSERT_NE(shape, nullptr);
        // A shape is either a textured wrapper, whose faces are reached through getMesh, or a bare
        // face set. Any other type fails the test.
        const auto* texturedMesh = dynamic_cast<const qv_IFSTexture*>(shape);
        const auto* plainMesh = dynamic_cast<const qv_IndexFaceSet*>(shape);
        ASSERT_TRUE(texturedMesh != nullptr || plainMesh != nullptr);
        if (texturedMesh != nullptr) {
            ++textured;
            EXPECT_GT(texturedMesh->getMesh()->getFaceCount(), 0);
        } else {
            EXPECT_GT(plainMesh->getFaceCount(), 0);
        }
        // Every mesh stays where the file puts it.
        const qv_Vector world = actor.getObjectModel(i)->getWorldPosition();
        EXPECT_VECTOR_NEAR(world, qv_Vector(0.0, 0.0, 0.0), 1e-9);
    }
    EXPECT_GT(textured, 0);

    actor.addToScene(scene);
    // The scene gets as many models as the actor has objects, the base entry included.
    EXPECT_EQ(scene.getModelList().size(), 18u);
}
