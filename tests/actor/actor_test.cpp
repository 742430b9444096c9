/*
 * Walks an Actor through its dealings with a scene: the empty start, entering its models, leaving
 * through clear and being replaced by a second loadObject. The order is loadObject, then
 * loadJoint, then addToScene, and the scene's model list is compared by pointer with what the
 * actor hands out. Each test declares its scene before its actor, so the actor is destroyed first.
 */
#include "qvtoolkit/actor/actor.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "qvtoolkit/scene/scene.h"
#include "tests/actor/actor_test_support.h"

namespace {

bool lists(const qv_Scene& scene, const qv_Model* model)
{
    const auto& models = scene.getModelList();
    return std::find(models.begin(), models.end(), model) != models.end();
}

}  // namespace

TEST(Actor, StartsEmpty)
{
    Actor actor;
    EXPECT_EQ(actor.getObjectCount(), 0);
    EXPECT_EQ(actor.getCurrentMotion(), 0);
    EXPECT_EQ(actor.getLoopCount(), 0);
    EXPECT_EQ(actor.getScene(), nullptr);
    EXPECT_FALSE(actor.isTreeBuilt());
    EXPECT_TRUE(actor.getMotions().empty());
    EXPECT_EQ(actor.getFileName(), "");
    EXPECT_EQ(actor.getBaseModel().getShape(), nullptr);
    // Index 0 is already out of range here, and the answer is a null pointer.
    EXPECT_EQ(actor.getJointModel(0), nullptr);
}

TEST(Actor, AddToSceneOnAnEmptyActorOnlyRemembersTheScene)
{
    qv_Scene scene;
    Actor actor;
    actor.addToScene(scene);
    EXPECT_EQ(actor.getScene(), &scene);
    EXPECT_TRUE(scene.getModelList().empty());
}

TEST(Actor, AddToSceneEntersTheObjectModelsOnly)
{
    qv_Scene scene;
    Actor actor;
    ASSERT_TRUE(actor.loadObject(actorFixture("character.mqo")));
    ASSERT_TRUE(actor.loadJoint(actorFixture("character.qvc")));
    actor.addToScene(scene);
    EXPECT_EQ(actor.getScene(), &scene);
    // Stops the test on a wrong size, because the loop below indexes the list directly.
    ASSERT_EQ(scene.getModelList().size(), 5u);
    for (std::int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(scene.getModelList()[i], actor.getObjectModel(i));
        EXPECT_FALSE(lists(scene, actor.getJointModel(i)));
    }
    EXPECT_FALSE(lists(scene, &actor.getBaseModel()));
}

TEST(Actor, ClearLeavesTheSceneWithoutTheActorsModels)
{
    qv_Scene scene;
    qv_Model other;
    // A model from outside the actor, entered first, shows that clear removes by owner and does
    // not empty the list: 1 + 5 models before, 1 after.
    scene.addModel(&other);
    Actor actor;
    ASSERT_TRUE(actor.loadObject(actorFixture("character.mqo")));
    ASSERT_TRUE(actor.loadJoint(actorFixture("character.qvc")));
    actor.addToScene(scene);
    ASSERT_EQ(scene.getModelList().size(), 6u);

    actor.clear();
    ASSERT_EQ(scene.getModelList().size(), 1u);
    EXPECT_EQ(scene.getModelList()[0], &other);
    EXPECT_EQ(actor.getScene(), nullptr);
    EXPECT_EQ(actor.getObjectCount(), 0);
    EXPECT_FALSE(actor.isTreeBuilt());
    EXPECT_EQ(actor.getBaseModel().getChild(), nullptr);

    // A later clear no longer touches that scene.
    scene.addModel(&other);
    // The expected size of 1 also relies on the scene listing a model once although it was added
    // twice.
    actor.clear();
    EXPECT_EQ(scene.getModelList().size(), 1u);
}

TEST(Actor, SecondLoadReplacesTheWholeCharacter)
{
    qv_Scene scene;
    Actor actor;
    ASSERT_TRUE(actor.loadObject(actorFixture("character.mqo")));
    ASSERT_TRUE(actor.loadJoint(actorFixture("character.qvc")));
    actor.addToScene(scene);
    ASSERT_TRUE(actor.loadObject(actorFixture("faceless-object.mqo")));
    EXPECT_EQ(actor.getObjectCount(), 2);
    EXPECT_FALSE(actor.isTreeBuilt());
    EXPECT_EQ(actor.getScene(), nullptr);
    EXPECT_TRUE(scene.getModelList().empty());
    // One row for two objects: the rows of the character before are gone.
    EXPECT_EQ(actor.getParentTable(), (std::map<std::int32_t, std::int32_t>{{1, 0}}));
    EXPECT_EQ(actor.getBaseModel().getChild(), nullptr);
}
