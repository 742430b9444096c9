/*
 * Checks the id pool that numbers scenes, then the scene container and its projections, fog and
 * colours. The pool tests drive a local pool through take, release, reserve and next, while the
 * scene id test uses the process-wide pool, which may be reset only while no scene is alive.
 * Scenes refer to models by plain pointer and do not own them, so the last group destroys models
 * and scenes in different orders and checks that no list or camera still refers to a dead object.
 * Refused values are checked twice: by the state that stays unchanged and by the error text that
 * CapturedOutput collects and hands over once.
 */
#include "qvtoolkit/scene/scene.h"

#include "tests/support/captured_output.h"
#include "qvtoolkit/scene/id_pool.h"
#include "qvtoolkit/scene/light.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;

using List = std::vector<qv_Model*>;

// Builds the full report text, so that setFovy with "Fovy Angle Error." gives
// "qv_Perspective::setFovy -- ErrorCode 1", a line break, then the message. The code is fixed at 1
// because the three setters tested with it report no other.
std::string perspectiveError(const std::string& function, const std::string& message)
{
    return "qv_Perspective::" + function + " -- ErrorCode 1\n" + message;
}

void expectColor(const qv_Color& c, double r, double g, double b, double a)
{
    EXPECT_FLOAT_EQ(c.getRed(), r);
    EXPECT_FLOAT_EQ(c.getGreen(), g);
    EXPECT_FLOAT_EQ(c.getBlue(), b);
    EXPECT_FLOAT_EQ(c.getAlpha(), a);
}

// The cast is static and makes no run-time check. Establish the projection's mode first, because
// reading an orthographic object through it is undefined behaviour.
const qv_Perspective& asPerspective(const qv_Projection* p)
{
    return *static_cast<const qv_Perspective*>(p);
}

// Counterpart of asPerspective, with the same precondition: the mode must already be known to be
// orthographic.
const qv_Orthographic& asOrthographic(const qv_Projection* p)
{
    return *static_cast<const qv_Orthographic*>(p);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Id pool

TEST(IDPool, HandsOutTheLastFreedIdFirst)
{
    qv_IDPool pool(1);
    EXPECT_EQ(pool.count(), 0);
    // With nothing in use, last() gives the "none" value, which is one below the first id: 0 for a
    // pool that starts at 1.
    EXPECT_EQ(pool.last(), 0);
    EXPECT_EQ(pool.take(), 1);
    EXPECT_EQ(pool.take(), 2);
    EXPECT_EQ(pool.take(), 3);
    EXPECT_TRUE(pool.release(1));
    EXPECT_TRUE(pool.release(3));
    // count() is the number of ids in use, not the highest one handed out: three were taken and
    // two released, so one is left, and it is id 2.
    EXPECT_EQ(pool.count(), 1);
    EXPECT_EQ(pool.last(), 2);
    // Freed ids come back like a stack. 1 was released before 3, so 3 is handed out first, then 1,
    // and only an empty freed list makes the pool move on to the new id 4.
    EXPECT_EQ(pool.take(), 3);
    EXPECT_EQ(pool.take(), 1);
    EXPECT_EQ(pool.take(), 4);
    EXPECT_EQ(pool.count(), 4);
}

TEST(IDPool, IgnoresIdsOutOfRangeOrNotInUse)
{
    qv_IDPool pool(1);
    pool.take();
    pool.take();
    // Three ways to be out of range: 0 lies below the first id, 3 has not been handed out yet, and
    // -1 is negative. A refused release must leave the freed list alone, which the two takes at
    // the end confirm.
    EXPECT_FALSE(pool.release(0));
    EXPECT_FALSE(pool.release(3));
    EXPECT_FALSE(pool.release(-1));
    ASSERT_TRUE(pool.release(2));
    EXPECT_FALSE(pool.release(2));  // freeing twice would hand id 2 out twice
    EXPECT_EQ(pool.take(), 2);
    EXPECT_EQ(pool.take(), 3);
}

TEST(IDPool, ReserveExistsNextAndFill)
{
    qv_IDPool pool(1);
    // fill(5) puts ids 1 to 5 in use at once, as five takes would on a new pool.
    pool.fill(5);
    EXPECT_EQ(pool.count(), 5);
    // The release order 2, 5, 4 matters for the takes further down: it leaves 4 on top of the
    // freed list and 5 in the middle. Ids 1 and 3 stay in use.
    ASSERT_TRUE(pool.release(2));
    ASSERT_TRUE(pool.release(5));
    ASSERT_TRUE(pool.release(4));
    EXPECT_FALSE(pool.exists(2));
    EXPECT_TRUE(pool.exists(3));
    EXPECT_EQ(pool.last(), 3);

    // A walk starts from 0, the "none" value, and a start below the range behaves the same way, so
    // -7 also leads to the first id in use.
    EXPECT_EQ(pool.next(0), 1);
    EXPECT_EQ(pool.next(-7), 1);
    // Id 2 is free, so the step from 1 skips to 3.
    EXPECT_EQ(pool.next(1), 3);
    EXPECT_EQ(pool.next(3), 0);  // after the last id in use
    EXPECT_EQ(pool.next(4), 1);  // beyond the last id in use

    // A reserved id leaves the freed list: the pool never hands it out again.
    EXPECT_TRUE(pool.reserve(5));
    // Reserving works only on a freed id: 5 is now in use, and 6 was not handed out before, so
    // both calls fail.
    EXPECT_FALSE(pool.reserve(5));
    EXPECT_FALSE(pool.reserve(6));
    // Taking 5 out of the freed list 2, 5, 4 leaves 2, 4. The next takes therefore give 4, then 2,
    // and then the new id 6.
    EXPECT_EQ(pool.take(), 4);
    EXPECT_EQ(pool.take(), 2);
    EXPECT_EQ(pool.take(), 6);

    // reset drops ids still in use as well as the freed list, so numbering begins again at 1.
    pool.reset(1);
    EXPECT_EQ(pool.count(), 0);
    EXPECT_EQ(pool.next(0), 0);
    EXPECT_EQ(pool.take(), 1);
}

TEST(IDPool, StopsAtTheLargestId)
{
    const std::int32_t top = std::numeric_limits<std::int32_t>::max();
    // A pool that starts at top - 1 has room for just two ids, and its "none" value is top - 2,
    // one below the start. This reaches the upper limit without taking two billion ids.
    qv_IDPool pool(top - 1);
    EXPECT_EQ(pool.take(), top - 1);
    EXPECT_EQ(pool.take(), top);
    // An exhausted pool answers "none" and changes nothing: computing top + 1 would overflow a
    // signed 32-bit integer, and the count stays at 2.
    EXPECT_EQ(pool.take(), top - 2);  // none left
    EXPECT_EQ(pool.count(), 2);
    EXPECT_EQ(pool.next(top - 1), top);
    EXPECT_EQ(pool.next(top), top - 2);  // the largest id is the last: none after it

    // A walk until "none" ends at the largest id.
    std::vector<std::int32_t> walked;
    // The size limit of 3 is a stop for a walk that fails to end. If next(top) led back to the
    // first id, the loop would otherwise run forever instead of failing the comparison below.
    for (std::int32_t id = pool.next(top - 2); id != top - 2 && walked.size() < 3; id = pool.next(id))
        walked.push_back(id);
    EXPECT_EQ(walked, (std::vector<std::int32_t>{top - 1, top}));

    ASSERT_TRUE(pool.release(top));
    // The same argument now gives a different answer than before: with top released, top - 1 is
    // the last id in use, so asking from top counts as beyond it and leads back to the first.
    EXPECT_EQ(pool.next(top), top - 1);  // beyond the last id in use
    ASSERT_TRUE(pool.release(top - 1));
    EXPECT_EQ(pool.next(top), top - 2);  // none in use
}

// A walk with next() visits every id in use in order and reads each in-use byte about once,
// wherever the freed ids lie.
struct FreedIds {
    // Also used as the suffix of the test name, so it must consist of letters, digits or
    // underscores and be unique within the suite.
    const char* name;
    // Tells whether the given id is to be released before the walk; n is the highest id filled.
    std::function<bool(std::int32_t id, std::int32_t n)> freed;
};

// GoogleTest finds this function by argument type when it prints a parameter. Without it, a
// failure message would show the raw bytes of the struct.
void PrintTo(const FreedIds& freed, std::ostream* os) { *os << freed.name; }

class IDPoolWalk : public ::testing::TestWithParam<FreedIds> {};

TEST_P(IDPoolWalk, ReadsEachIdAboutOnce)
{
    constexpr std::int32_t n = 4000;
    qv_IDPool pool(1);
    pool.fill(n);
    // Filled in ascending id order with the ids that stay in use, which is the order in which
    // next() must return them.
    std::vector<std::int32_t> expected;
    for (std::int32_t id = 1; id <= n; ++id) {
        if (GetParam().freed(id, n))
            ASSERT_TRUE(pool.release(id));
        else
            expected.push_back(id);
    }

    // Filling and releasing may read bytes too, so only the difference from this point on is
    // charged to the walk.
    const std::uint64_t before = pool.getBytesScanned();
    std::vector<std::int32_t> walked;
    for (std::int32_t id = pool.next(0); id != 0; id = pool.next(id)) {
        walked.push_back(id);
        // Since next() can lead back to the first id, a faulty walk could go round in circles.
        // Stopping as soon as it is longer than expected keeps that a failure and not a hang.
        ASSERT_LE(walked.size(), expected.size());
    }
    EXPECT_EQ(walked, expected);
    // The limit is linear: 8000 bytes for 4000 ids. A next() that searched the freed tail again on
    // every step would read about 2000 bytes for each of the 2000 ids left in the TopHalf case,
    // some four million in total.
    EXPECT_LE(pool.getBytesScanned() - before, 2u * n);
}

INSTANTIATE_TEST_SUITE_P(
    FreedIds, IDPoolWalk,
    ::testing::Values(FreedIds{"TopHalf", [](std::int32_t id, std::int32_t n) { return id > n / 2; }},
                      FreedIds{"BottomHalf", [](std::int32_t id, std::int32_t n) { return id <= n / 2; }},
                      FreedIds{"EveryOther", [](std::int32_t id, std::int32_t) { return id % 2 == 0; }},
                      FreedIds{"AllButTheFirst", [](std::int32_t id, std::int32_t) { return id > 1; }},
                      FreedIds{"None", [](std::int32_t, std::int32_t) { return false; }}),
    [](const ::testing::TestParamInfo<FreedIds>& info) { return std::string(info.param.name); });

TEST(Scene, IdsComeFromTheProcessPoolAndAreReused)
{
    // No scene is alive here, so the pool may start over.
    ASSERT_EQ(qv_SceneIDPool().count(), 0);
    // Earlier tests in the same process may have moved the numbering on, so the exact ids below
    // hold only after this reset.
    qv_SceneIDPool().reset(1);
    auto first = std::make_unique<qv_Scene>();
    // A display list draws its id from the same pool as a scene, hence 2 and not a separate count
    // from 1.
    qv_DisplayList second;
    EXPECT_EQ(first->getSceneID(), 1);
    EXPECT_EQ(second.getSceneID(), 2);
    // Destroying the scene returns id 1 to the pool. The third scene gets it back, and the fourth,
    // with no freed id left, gets 3.
    first.reset();
    qv_Scene third;
    EXPECT_EQ(third.getSceneID(), 1);
    qv_Scene fourth;
    EXPECT_EQ(fourth.getSceneID(), 3);
}

// ---------------------------------------------------------------------------------------------
// Construction

TEST(Scene, NewSceneDefaults)
{
    qv_Scene scene;
    EXPECT_EQ(scene.getObjectType(), QV_SCENE);
    EXPECT_EQ(qv_DisplayList().getObjectType(), QV_DISPLAY_LIST);

    qv_Model* camera = scene.getCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->getShape(), nullptr);
    EXPECT_EQ(camera->getPosition(), qv_Vector(0, 0, 0));
    EXPECT_EQ(camera->getVec(), qv_Vector(0, 0, -1));

    const qv_Projection* projection = scene.getProjection();
    ASSERT_NE(projection, nullptr);
    EXPECT_EQ(projection->getProjectionMode(), QV_PROJECTION_PERSPECTIVE);
    EXPECT_EQ(projection->getObjectType(), QV_PERSPECTIVE);
    // 40 degrees in radians is about 0.698. The comparison allows the last few bits to differ,
    // since the product and quotient are rounded here.
    EXPECT_DOUBLE_EQ(asPerspective(projection).getFovy(), 40.0 * kPi / 180.0);
    EXPECT_EQ(asPerspective(projection).getNear(), 1.0);
    EXPECT_EQ(asPerspective(projection).getFar(), 6000.0);
    // Counts changes made after construction; the built-in perspective is not one of them.
    EXPECT_EQ(scene.getProjectionCounter(), 0);

    EXPECT_TRUE(scene.getModelList().empty());
    EXPECT_TRUE(scene.getLightList().empty());
    EXPECT_TRUE(scene.getOverlayList().empty());

    expectColor(scene.getBackgroundColor(), 0, 0, 0, 1);
    expectColor(scene.getFogColor(), 0.5, 0.5, 0.5, 1);
    EXPECT_EQ(scene.getFogMode(), 3);
    EXPECT_EQ(scene.getFogQuality(), 2);
    EXPECT_EQ(scene.getFogStart(), 1.0);
    EXPECT_EQ(scene.getFogEnd(), 5.0);
    EXPECT_EQ(scene.getFogDensity(), 0.35);
    EXPECT_FALSE(scene.getBlendMode());
    // takeFogChanged reads and clears in one step. A new scene starts with the flag raised, so its
    // first reader picks up the initial fog, and a second call finds nothing new.
    EXPECT_TRUE(scene.takeFogChanged());
    EXPECT_FALSE(scene.takeFogChanged());
}

// ---------------------------------------------------------------------------------------------
// Lists

TEST(Scene, AddingAgainMovesToTheEndWithoutDuplicates)
{
    qv_Scene scene;
    qv_Model a, b, c;
    scene.addModel(&a);
    scene.addModel(&b);
    scene.addModel(&c);
    // Adding a listed model moves it: a, b, c becomes b, c, a. The null that follows is ignored
    // and leaves no empty entry.
    scene.addModel(&a);
    scene.addModel(nullptr);
    EXPECT_EQ(scene.getModelList(), (List{&b, &c, &a}));

    scene.removeModel(&c);
    // Removing a model that is no longer listed has no effect.
    scene.removeModel(&c);
    EXPECT_EQ(scene.getModelList(), (List{&b, &a}));

    // c was removed from the model list and b is still in it; the overlay list accepts both,
    // because membership in one list does not depend on the other.
    scene.addOverlayModel(&c);
    scene.addOverlayModel(&b);
    scene.addOverlayModel(&c);
    scene.addOverlayModel(nullptr);
    EXPECT_EQ(scene.getOverlayList(), (List{&b, &c}));
    // The overlay list is separate from the model list.
    EXPECT_EQ(scene.getModelList(), (List{&b, &a}));
    scene.removeOverlayModel(&b);
    EXPECT_EQ(scene.getOverlayList(), (List{&c}));
    EXPECT_EQ(scene.getModelList(), (List{&b, &a}));
    EXPECT_TRUE(scene.getLightList().empty());
}

TEST(Scene, LightModelsGoToTheLightListOnly)
{
    qv_Scene scene;
    // Declared before the models that point to them, so the lights are destroyed after those
    // models.
    qv_Light sun(QV_LIGHT_PARALLEL), lamp(QV_LIGHT_POINT);
    qv_Model sunModel(&sun), lampModel(&lamp), plain;
    scene.addModel(&sunModel);
    scene.addModel(&plain);
    scene.addModel(&lampModel);
    // The move-to-end rule holds in the light list as well: sun, lamp becomes lamp, sun.
    scene.addModel(&sunModel);
    EXPECT_EQ(scene.getLightList(), (List{&lampModel, &sunModel}));
    EXPECT_EQ(scene.getModelList(), (List{&plain}));

    // A model that carries a light is turned away by the overlay list, and its place in the light
    // list stays as it was.
    scene.addOverlayModel(&lampModel);
    EXPECT_TRUE(scene.getOverlayList().empty());

    // removeModel serves both lists: the caller does not say whether the model carries a light.
    scene.removeModel(&sunModel);
    EXPECT_EQ(scene.getLightList(), (List{&lampModel}));
    scene.removeModel(&plain);
    EXPECT_TRUE(scene.getModelList().empty());
}

TEST(Scene, CameraFallsBackToTheDefaultCamera)
{
    qv_Scene scene;
    qv_Model* builtIn = scene.getCamera();
    qv_Model eye;
    scene.setCamera(&eye);
    EXPECT_EQ(scene.getCamera(), &eye);
    // Null means "use the scene's own camera", so getCamera still has an object to return.
    scene.setCamera(nullptr);
    EXPECT_EQ(scene.getCamera(), builtIn);
}

TEST(Scene, ClearModelsEmptiesListsAndRestoresCameraAndPerspective)
{
    qv_Scene scene;
    qv_Light light(QV_LIGHT_SPOT);
    qv_Model a, lit(&light), eye;
    scene.addModel(&a);
    scene.addModel(&lit);
    scene.addOverlayModel(&a);
    qv_Model* builtIn = scene.getCamera();
    scene.setCamera(&eye);
    const qv_Orthographic box(-1, 1, -2, 2, 0.5, 50);
    scene.setProjection(&box);
    // Read after setProjection, which has already raised the counter, so the check below isolates
    // the single step made by clearModels.
    const std::int32_t counter = scene.getProjectionCounter();

    scene.clearModels();
    EXPECT_TRUE(scene.getModelList().empty());
    EXPECT_TRUE(scene.getLightList().empty());
    EXPECT_TRUE(scene.getOverlayList().empty());
    EXPECT_EQ(scene.getCamera(), builtIn);
    ASSERT_EQ(scene.getProjection()->getProjectionMode(), QV_PROJECTION_PERSPECTIVE);
    EXPECT_EQ(asPerspective(scene.getProjection()).getFar(), 6000.0);
    // Going back to the perspective counts as a projection change like any other, so code that
    // compares counters notices it.
    EXPECT_EQ(scene.getProjectionCounter(), counter + 1);
}

// ---------------------------------------------------------------------------------------------
// Projections

TEST(Scene, SetProjectionCopiesIntoTheScenesOwnObjects)
{
    qv_Scene scene;
    // Kept to show later that the scene switches between objects it holds and does not replace
    // them.
    const qv_Projection* ownPerspective = scene.getProjection();

    const qv_Orthographic box(-10, 20, -30, 40, -5, 60);
    scene.setProjection(&box);
    const qv_Projection* current = scene.getProjection();
    // The scene copies the values, so the caller's projection may be changed or go out of scope
    // afterwards.
    EXPECT_NE(current, &box);
    ASSERT_EQ(current->getProjectionMode(), QV_PROJECTION_ORTHOGRAPHIC);
    EXPECT_EQ(current->getObjectType(), QV_ORTHOGRAPHIC);
    const qv_Orthographic& o = asOrthographic(current);
    EXPECT_EQ(o.getLeft(), -10.0);
    EXPECT_EQ(o.getRight(), 20.0);
    EXPECT_EQ(o.getBottom(), -30.0);
    EXPECT_EQ(o.getTop(), 40.0);
    EXPECT_EQ(o.getNear(), -5.0);
    EXPECT_EQ(o.getFar(), 60.0);
    EXPECT_EQ(scene.getProjectionCounter(), 1);

    // Neither a plain projection nor null changes anything.
    const qv_Projection none;
    EXPECT_EQ(none.getObjectType(), QV_PROJECTION);
    scene.setProjection(&none);
    scene.setProjection(nullptr);
    EXPECT_EQ(scene.getProjection(), current);
    EXPECT_EQ(scene.getProjectionCounter(), 1);

    const qv_Perspective wide(1.5, 0.1, 100);
    scene.setProjection(&wide);
    // The address is the one read at the start, now holding the new values. A pointer obtained
    // from getProjection thus shows later changes and is no snapshot.
    EXPECT_EQ(scene.getProjection(), ownPerspective);
    EXPECT_EQ(asPerspective(ownPerspective).getFovy(), 1.5);
    EXPECT_EQ(asPerspective(ownPerspective).getNear(), 0.1);
    EXPECT_EQ(asPerspective(ownPerspective).getFar(), 100.0);
    EXPECT_EQ(scene.getProjectionCounter(), 2);

    // The orthographic values stay for the next switch back.
    const qv_Orthographic other;
    scene.setProjection(&other);
    // The values come from the default-constructed orthographic just passed in: -500 replaces the
    // earlier -10 and 10000 replaces 60.
    EXPECT_EQ(asOrthographic(scene.getProjection()).getLeft(), -500.0);
    EXPECT_EQ(asOrthographic(scene.getProjection()).getFar(), 10000.0);
}

TEST(Perspective, SettersRejectValuesOutOfRange)
{
    struct Case {
        const char* name;
        std::function<bool(qv_Perspective&)> call;
        std::string expected;  // empty: accepted
    };
    const std::string fovy = perspectiveError("setFovy", "Fovy Angle Error.");
    const std::string nearError = perspectiveError("setNear", "Near Plane Distance Error.");
    const std::string farError = perspectiveError("setFar", "Far Plane Distance Error.");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The accepted angle range is above 0 up to and including pi. Near and far only have to be
    // positive and are not compared with each other, so near 7000 passes although far is 6000. NaN
    // needs its own cases because comparisons such as x <= 0 or x > pi are false for it.
    const std::vector<Case> cases = {
        {"fovy 0", [](qv_Perspective& p) { return p.setFovy(0); }, fovy},
        {"fovy 4", [](qv_Perspective& p) { return p.setFovy(4); }, fovy},
        {"fovy negative", [](qv_Perspective& p) { return p.setFovy(-0.5); }, fovy},
        {"fovy not a number", [nan](qv_Perspective& p) { return p.setFovy(nan); }, fovy},
        {"fovy pi", [](qv_Perspective& p) { return p.setFovy(kPi); }, ""},
        {"near 0", [](qv_Perspective& p) { return p.setNear(0); }, nearError},
        {"near negative", [](qv_Perspective& p) { return p.setNear(-1); }, nearError},
        {"near tiny", [](qv_Perspective& p) { return p.setNear(1e-12); }, ""},
        {"near beyond far", [](qv_Perspective& p) { return p.setNear(7000); }, ""},
        {"far 0", [](qv_Perspective& p) { return p.setFar(0); }, farError},
        {"far not a number", [nan](qv_Perspective& p) { return p.setFar(nan); }, farError},
        {"far below near", [](qv_Perspective& p) { return p.setFar(0.5); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew for each case, together with the perspective, so that one case's report or
        // value cannot influence the next.
        CapturedOutput out;
        qv_Perspective p;
        const bool accepted = c.call(p);
        if (c.expected.empty()) {
            EXPECT_TRUE(accepted);
            EXPECT_TRUE(out.takeErrors().empty());
        } else {
            EXPECT_FALSE(accepted);
            EXPECT_EQ(out.takeErrors(), std::vector<std::string>{c.expected});
            // A refused call leaves the three values at their defaults, including the one it was
            // meant to change.
            EXPECT_EQ(p.getFovy(), 0.6981317007977318);
            EXPECT_EQ(p.getNear(), 1.0);
            EXPECT_EQ(p.getFar(), 6000.0);
        }
    }
}

TEST(Perspective, ConstructorAndSetAllRunEverySetter)
{
    CapturedOutput out;
    // The arguments are judged one by one: 0.0 and -1.0 are refused and keep the defaults, while
    // near 2.0 is stored. The reports show the order, fovy before far.
    qv_Perspective p(0.0, 2.0, -1.0);
    EXPECT_EQ(out.takeErrors(), (std::vector<std::string>{
                                    perspectiveError("setFovy", "Fovy Angle Error."),
                                    perspectiveError("setFar", "Far Plane Distance Error.")}));
    EXPECT_EQ(p.getFovy(), 0.6981317007977318);
    EXPECT_EQ(p.getNear(), 2.0);
    EXPECT_EQ(p.getFar(), 6000.0);
    EXPECT_EQ(p.getProjectionMode(), QV_PROJECTION_PERSPECTIVE);
    EXPECT_EQ(p.getObjectType(), QV_PERSPECTIVE);

    // One refused value does not stop the others: 1.0 and 9.0 are stored, and near keeps the 2.0
    // from the constructor.
    p.setAll(1.0, -3.0, 9.0);
    EXPECT_EQ(out.takeErrors(), std::vector<std::string>{
                                    perspectiveError("setNear", "Near Plane Distance Error.")});
    const qv_Perspective copy(p);
    EXPECT_EQ(copy.getFovy(), 1.0);
    EXPECT_EQ(copy.getNear(), 2.0);
    EXPECT_EQ(copy.getFar(), 9.0);
}

TEST(Orthographic, StoresAnyValues)
{
    CapturedOutput out;
    // Left exceeds right, bottom exceeds top and near exceeds far, and all of it is stored as
    // given without a report.
    qv_Orthographic o(5, -5, 3, -3, 10, 1);
    EXPECT_EQ(o.getProjectionMode(), QV_PROJECTION_ORTHOGRAPHIC);
    EXPECT_EQ(o.getLeft(), 5.0);
    EXPECT_EQ(o.getTop(), -3.0);
    o.setNear(-100);
    o.setRight(-7);
    EXPECT_EQ(o.getNear(), -100.0);
    EXPECT_EQ(o.getRight(), -7.0);
    qv_Orthographic assigned;
    assigned = o;
    EXPECT_EQ(assigned.getRight(), -7.0);
    EXPECT_EQ(assigned.getFar(), 1.0);
    EXPECT_TRUE(out.takeErrors().empty());
}

// ---------------------------------------------------------------------------------------------
// Fog and colours

TEST(Scene, EveryFogSetterRaisesTheChangeFlag)
{
    struct Case {
        const char* name;
        std::function<void(qv_Scene&)> call;
    };
    const std::vector<Case> cases = {
        {"mode", [](qv_Scene& s) { s.setFogMode(QV_FOG_LINEAR); }},
        {"quality", [](qv_Scene& s) { s.setFogQuality(QV_FOG_NICEST); }},
        {"density", [](qv_Scene& s) { s.setFogDensity(0.1); }},
        {"range", [](qv_Scene& s) { s.setFogRange(2, 30); }},
        {"colour", [](qv_Scene& s) { s.setFogColor(qv_Color(0.1, 0.2, 0.3)); }},
        {"components", [](qv_Scene& s) { s.setFogColor(0.1, 0.2, 0.3, 0.4); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qv_Scene scene;
        ASSERT_TRUE(scene.takeFogChanged());
        // Blending and background are not part of the fog state, so the flag must stay down after
        // both calls. It was cleared just before, as a new scene starts with it raised.
        scene.setBlendMode(true);
        scene.setBackgroundColor(1, 1, 1);
        EXPECT_FALSE(scene.takeFogChanged());
        c.call(scene);
        EXPECT_TRUE(scene.takeFogChanged());
        EXPECT_FALSE(scene.takeFogChanged());
    }

    qv_Scene scene;
    scene.setFogMode(0);
    scene.setFogQuality(1);
    scene.setFogDensity(0.02);
    scene.setFogRange(10, 200);
    scene.setFogColor(0.25f, 0.5f, 0.75f, 1.0f);
    EXPECT_EQ(scene.getFogMode(), 0);
    EXPECT_EQ(scene.getFogQuality(), 1);
    EXPECT_EQ(scene.getFogDensity(), 0.02);
    EXPECT_EQ(scene.getFogStart(), 10.0);
    EXPECT_EQ(scene.getFogEnd(), 200.0);
    expectColor(scene.getFogColor(), 0.25, 0.5, 0.75, 1);
}

TEST(Scene, ColoursAreRangeChecked)
{
    CapturedOutput out;
    qv_Scene scene;
    scene.setBackgroundColor(1.0f, 0.5f, 0.25f);
    expectColor(scene.getBackgroundColor(), 1, 0.5, 0.25, 1);
    qv_Color translucent;
    // The fourth component must survive the copy into the scene, whereas the three-number setter
    // above gives an alpha of 1.
    translucent.init(0.1, 0.2, 0.3, 0.4);
    scene.setBackgroundColor(translucent);
    expectColor(scene.getBackgroundColor(), 0.1, 0.2, 0.3, 0.4);
    EXPECT_TRUE(out.takeErrors().empty());

    const std::string colorError = "qv_Color::init -- ErrorCode 1\nColor Value Error,";
    // One component out of range refuses the whole colour: the valid zeros are not stored either,
    // and the previous background stays.
    scene.setBackgroundColor(2, 0, 0);
    expectColor(scene.getBackgroundColor(), 0.1, 0.2, 0.3, 0.4);
    scene.takeFogChanged();
    // Here only alpha is out of range, and that is enough to keep the default fog colour.
    scene.setFogColor(0, 0, 0, 1.5);
    expectColor(scene.getFogColor(), 0.5, 0.5, 0.5, 1);
    EXPECT_TRUE(scene.takeFogChanged());  // the setter ran, even though the colour refused
    EXPECT_EQ(out.takeErrors(), (std::vector<std::string>{colorError, colorError}));
}

// ---------------------------------------------------------------------------------------------
// Models destroyed while listed

TEST(Scene, DestroyedModelsLeaveEveryListAndTheCamera)
{
    qv_Scene scene;
    qv_Model* builtIn = scene.getCamera();
    qv_Model keep;
    qv_Light light(QV_LIGHT_POINT);
    auto plain = std::make_unique<qv_Model>();
    auto lit = std::make_unique<qv_Model>(&light);
    scene.addModel(plain.get());
    scene.addModel(&keep);
    scene.addModel(lit.get());
    // The same model is now in the model list, in the overlay list and in use as camera, so a
    // single destruction must clear three references.
    scene.addOverlayModel(plain.get());
    scene.setCamera(plain.get());

    plain.reset();
    EXPECT_EQ(scene.getModelList(), (List{&keep}));
    EXPECT_TRUE(scene.getOverlayList().empty());
    EXPECT_EQ(scene.getCamera(), builtIn);

    lit.reset();
    EXPECT_TRUE(scene.getLightList().empty());
    EXPECT_EQ(scene.getModelList(), (List{&keep}));
}

TEST(Scene, CameraRemovedFromTheListsIsStillWatched)
{
    qv_Scene scene;
    qv_Model* builtIn = scene.getCamera();
    auto eye = std::make_unique<qv_Model>();
    scene.addModel(eye.get());
    scene.setCamera(eye.get());
    // The camera still refers to the model after it has left the list. If removal ended the
    // scene's watch on it, getCamera would return a dangling pointer once the model is destroyed.
    scene.removeModel(eye.get());
    eye.reset();
    EXPECT_EQ(scene.getCamera(), builtIn);
}

TEST(Scene, OneModelInTwoScenes)
{
    qv_Scene first;
    qv_Scene second;
    auto shared = std::make_unique<qv_Model>();
    first.addModel(shared.get());
    second.addOverlayModel(shared.get());
    second.setCamera(first.getCamera());  // another scene's own camera may serve as camera
    // Both scenes must hear of the destruction, although one lists the model for drawing and the
    // other as an overlay.
    shared.reset();
    EXPECT_TRUE(first.getModelList().empty());
    EXPECT_TRUE(second.getOverlayList().empty());
}

TEST(Scene, ModelsOutliveScenesThatListedThem)
{
    // Each model here dies after a scene that once listed it; nothing may reach back into
    // the dead scene (the sanitizer build catches any such access).
    auto a = std::make_unique<qv_Model>();
    auto b = std::make_unique<qv_Model>();
    auto c = std::make_unique<qv_Model>();
    auto d = std::make_unique<qv_Model>();
    {
        // Ties each model to the scene in a different way: listed, overlay, camera, and listed but
        // removed again. The scene then dies first.
        qv_Scene gone;
        gone.addModel(a.get());
        gone.addOverlayModel(b.get());
        gone.setCamera(c.get());
        gone.addModel(d.get());
        gone.removeModel(d.get());
    }
    {
        // Here the ties are cut before the scene dies, by clearModels for a and b and by resetting
        // the camera for c.
        qv_Scene cleared;
        cleared.addModel(a.get());
        cleared.setCamera(b.get());
        cleared.clearModels();
        cleared.setCamera(c.get());
        cleared.setCamera(nullptr);
    }
    qv_Scene survivor;
    survivor.addModel(d.get());
    a.reset();
    b.reset();
    c.reset();
    // The models destroyed so far were not in this scene, so their end must not disturb its list.
    EXPECT_EQ(survivor.getModelList(), (List{d.get()}));
    d.reset();
    EXPECT_TRUE(survivor.getModelList().empty());
}

TEST(Scene, DefaultCameraOfADestroyedSceneLeavesOtherScenes)
{
    qv_Scene survivor;
    qv_Model* builtIn = survivor.getCamera();
    {
        qv_Scene gone;
        // The default camera belongs to its scene and dies with it at the closing brace, so to the
        // survivor it is one more model destroyed while in use.
        survivor.addModel(gone.getCamera());
        survivor.setCamera(gone.getCamera());
    }
    EXPECT_TRUE(survivor.getModelList().empty());
    EXPECT_EQ(survivor.getCamera(), builtIn);
}
