// The demo inside the program's shell, run in this process with keys given per pass: the
// same loop as the program (runPlayer), with the keyboard replaced by a script and the
// clock by fake time, so every pass is one frame and the tests run without waiting.
#include "qvtoolkit/actor/actor.h"
#include "app/player.h"
#include "qvtoolkit/scene/light.h"
#include "qvtoolkit/scene/model.h"
#include "qvtoolkit/scene/scene.h"
#include "tests/app/scripted_demo.h"
#include "tests/support/captured_output.h"
#include "tests/support/compare.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The character the build generates, where the program finds it.
const std::string DATA_DIR = std::string(QV_BINARY_DIR) + "/data";

// Lengths of the generated motions (frames), as their files give them.
constexpr std::int32_t WALK = 59;
constexpr std::int32_t PUNCH = 43;
constexpr std::int32_t KICK = 51;

constexpr double kTol = 1e-9;

// Runs the program's loop on the demo in the given folder with alerts recorded.
std::vector<std::string> runDemo(ScriptedDemo& demo, const std::string& dir)
{
    WorkingDirectory cd(dir);
    EXPECT_TRUE(cd.changed) << dir;
    // Error reports go to their own list, so the alerts are the ones the program shows.
    CapturedOutput output(ErrorCapture::WINDOW_LINES);
    FakeClock clock;
    EXPECT_EQ(runPlayer(demo, clock), 0);
    return output.alerts;
}

TEST(Demo, BuildsTheSceneAndLoadsTheCharacter)
{
    ScriptedDemo demo;
    demo.script = {{3, ""}};
    bool checked = false;
    demo.atFirstStep = [&](ScriptedDemo& d) {
        checked = true;
        qv_Window* window = d.getWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_STREQ(window->label(), "QV Window");
        EXPECT_EQ(window->x(), 0);
        EXPECT_EQ(window->y(), 0);
        EXPECT_EQ(window->w(), 512);
        EXPECT_EQ(window->h(), 512);
        ASSERT_NE(window->parent(), nullptr);
        EXPECT_STREQ(window->parent()->label(), "QVP Motion Play Sample");
        EXPECT_EQ(window->getEngine().getScene(), d.getScene());

        qv_Model* camera = d.getCameraModel();
        EXPECT_VECTOR_NEAR(camera->getPosition(), qv_Vector(0, 30, 100), kTol);
        EXPECT_VECTOR_NEAR(camera->getVec(), qv_Vector(0, 0, -1), kTol);
        EXPECT_VECTOR_NEAR(camera->getUpvec(), qv_Vector(0, 1, 0), kTol);

        qv_Model* lightModel = d.getLightModel();
        auto* light = dynamic_cast<qv_Light*>(lightModel->getShape());
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->getLightType(), 0);
        const double s = 1 / std::sqrt(3.0);
        EXPECT_VECTOR_NEAR(lightModel->getVec(), qv_Vector(-s, -s, -s), kTol);
        const qv_Material& lightColour = *lightModel->getEffectiveMaterial();
        EXPECT_NEAR(lightColour.getDiffuse().getRed(), 0.8, 1e-6);
        EXPECT_NEAR(lightColour.getDiffuse().getBlue(), 0.8, 1e-6);
        EXPECT_NEAR(lightColour.getSpecular().getGreen(), 0.1, 1e-6);
        EXPECT_NEAR(lightColour.getAmbient().getRed(), 0.3, 1e-6);

        qv_Scene* scene = d.getScene();
        EXPECT_EQ(scene->getCamera(), camera);
        EXPECT_EQ(scene->getLightList(), std::vector<qv_Model*>{lightModel});
        EXPECT_EQ(scene->getBackgroundColor(), qv_Color(1.0, 1.0, 1.0));

        Actor* actor = d.getActor();
        ASSERT_NE(actor, nullptr);
        EXPECT_EQ(actor->getObjectCount(), 18);
        EXPECT_TRUE(actor->isTreeBuilt());
        EXPECT_EQ(actor->getMotionLengths(), (std::vector<std::int32_t>{WALK, PUNCH, KICK}));
        std::vector<qv_Model*> objects;
        for (std::int32_t i = 0; i < actor->getObjectCount(); ++i) objects.push_back(actor->getObjectModel(i));
        EXPECT_EQ(scene->getModelList(), objects);
        EXPECT_EQ(actor->getScene(), scene);
        // Turned to face -x: seen from the side, facing the left of the window.
        EXPECT_VECTOR_NEAR(actor->getBaseModel().getVec(), qv_Vector(-1, 0, 0), kTol);
        EXPECT_VECTOR_NEAR(actor->getBaseModel().getPosition(), qv_Vector(0, 0, 0), kTol);
        EXPECT_EQ(d.getMotionSelector(), -1);
    };
    const std::vector<std::string> alerts = runDemo(demo, DATA_DIR);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(alerts.empty()) << alerts.front();
    // Keys are read only once a frame has been drawn.
    EXPECT_EQ(demo.keyReadsBeforeDraw, 0);
    // Tear-down: everything the demo built is gone.
    EXPECT_EQ(demo.getActor(), nullptr);
    EXPECT_EQ(demo.getWindow(), nullptr);
    EXPECT_EQ(demo.getScene(), nullptr);
}

TEST(Demo, ReadsNoKeyBeforeTheFirstFrameIsDrawn)
{
    // The shell's set-up steps by hand, so that a post-event step can come before any
    // event processing has drawn the window.
    WorkingDirectory cd(DATA_DIR);
    ASSERT_TRUE(cd.changed);
    // The window first: the demo, destroyed before it, takes its render window out of it.
    Fl_Window top(512, 512, "QVP Motion Play Sample");
    ScriptedDemo demo;
    demo.script = {{1000, "1U"}};  // both keys held from the start
    demo.buildSceneObjects();
    demo.buildActor();
    top.end();
    demo.configure();
    top.show();
    demo.load();

    demo.postEventStep();
    EXPECT_FALSE(demo.getWindow()->hasBeenDrawn());
    EXPECT_EQ(demo.keyReadsBeforeDraw, 0);
    EXPECT_EQ(demo.getMotionSelector(), -1);
    EXPECT_EQ(demo.getActor()->getMotionFrames()[0], 0);
    EXPECT_EQ(demo.getActor()->getBaseModel().getPosition().y, 0.0);

    for (int pass = 0; pass < 500 && !demo.getWindow()->hasBeenDrawn(); ++pass) {
        demo.preEventStep(true);
        Fl::check();
    }
    ASSERT_TRUE(demo.getWindow()->hasBeenDrawn());
    demo.postEventStep();
    EXPECT_EQ(demo.getMotionSelector(), 0);
    EXPECT_EQ(demo.getActor()->getMotionFrames()[0], 1);
    EXPECT_EQ(demo.getActor()->getBaseModel().getPosition().y, 0.5);
}

TEST(Demo, WithoutTheCharacterFilesEveryLoadIsReportedAndTheProgramRunsOn)
{
    const ScratchDir dir;  // an empty folder
    ScriptedDemo demo;
    // Number keys find no motion to play; the arrows move the empty base model.
    demo.script = {{5, "1"}, {5, "2"}, {5, ""}, {5, "3U"}, {5, "0"}};
    std::vector<std::int32_t> selectors;
    demo.afterEveryStep = [&](ScriptedDemo& d) { selectors.push_back(d.getMotionSelector()); };
    bool empty = false;
    demo.atFirstStep = [&](ScriptedDemo& d) {
        empty = d.getScene()->getModelList().empty() && d.getActor()->getObjectCount() == 0;
    };
    const std::vector<std::string> alerts = runDemo(demo, dir.path());

    // The actor reports the unreadable model file itself; then the demo's five alerts.
    EXPECT_EQ(alerts, (std::vector<std::string>{"Enum Object Error.", "Object Read Error.", "Joint Read Error.",
                                                "Motion Read Error.", "Motion Read Error.",
                                                "Motion Read Error."}));
    EXPECT_TRUE(empty);
    EXPECT_EQ(demo.step, 25);
    // '1' selects the walk, which stays selected although there is none; '2' and '3'
    // find their motion finished at once.
    ASSERT_EQ(selectors.size(), 25u);
    EXPECT_EQ(selectors[4], 0);
    EXPECT_EQ(selectors[5], -1);
    EXPECT_EQ(selectors[14], -1);
    EXPECT_EQ(selectors[19], -1);
}

// Expected state after a key script.
struct KeyCase {
    const char* name;
    std::vector<KeySpan> script;
    std::int32_t selector;
    std::vector<std::int32_t> frames;  // walk, punch, kick
    double baseY;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
class DemoKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(DemoKeys, SelectAndPlayTheMotions)
{
    const KeyCase& c = GetParam();
    ScriptedDemo demo;
    demo.script = c.script;
    std::int32_t selector = -2;
    std::vector<std::int32_t> frames;
    double baseY = -1;
    demo.afterEveryStep = [&](ScriptedDemo& d) {
        if (d.step != d.totalSteps()) return;
        selector = d.getMotionSelector();
        frames = d.getActor()->getMotionFrames();
        baseY = d.getActor()->getBaseModel().getPosition().y;
    };
    const std::vector<std::string> alerts = runDemo(demo, DATA_DIR);
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(selector, c.selector);
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(baseY, c.baseY);
}

// A pass of a motion of length L plays frames 1 to L + 1; the next call wraps to frame 1.
INSTANTIATE_TEST_SUITE_P(
    Script, DemoKeys,
    testing::Values(
        KeyCase{"NothingPlaysWithoutAKey", {{20, ""}}, -1, {0, 0, 0}, 0},
        KeyCase{"WalkGoesOnAfterReleaseAndWraps", {{1, "1"}, {70, ""}}, 0, {71 - (WALK + 1), 0, 0}, 0},
        KeyCase{"OneAndTwoTogetherSelectTheWalk", {{5, "12"}}, 0, {5, 0, 0}, 0},
        KeyCase{"ThreeAndZeroTogetherSelectTheKick", {{4, "30"}}, 2, {0, 0, 4}, 0},
        // Released after one frame: the punch runs to its end, is rewound in the next
        // pass and nothing more is played.
        KeyCase{"PunchRunsToItsEndOnce", {{1, "2"}, {PUNCH + 30, ""}}, -1, {0, 0, 0}, 0},
        KeyCase{"PunchStillPlayingAtItsLastFrame", {{1, "2"}, {PUNCH - 1, ""}}, 1, {0, PUNCH, 0}, 0},
        KeyCase{"KickRunsToItsEndOnce", {{1, "3"}, {KICK + 30, ""}}, -1, {0, 0, 0}, 0},
        // Held: L frames, one pass without playback, then again from frame 1.
        KeyCase{"HoldingTwoReplaysWithOneFrameBetween", {{2 * (PUNCH + 1) + 12, "2"}}, 1, {0, 12, 0}, 0},
        // '0' freezes without rewinding; the same key goes on where it stopped.
        KeyCase{"ZeroFreezesTheWalk", {{10, "1"}, {20, "0"}, {5, ""}}, -1, {10, 0, 0}, 0},
        KeyCase{"SameKeyContinuesAfterZero", {{10, "1"}, {20, "0"}, {3, "1"}}, 0, {13, 0, 0}, 0},
        KeyCase{"AnotherMotionRestartsFromItsStart", {{10, "1"}, {1, "0"}, {5, "3"}}, 2, {0, 0, 5}, 0},
        KeyCase{"ZeroDuringThePunchKeepsItsFrame", {{10, "2"}, {5, "0"}}, -1, {0, 10, 0}, 0},
        KeyCase{"UpMovesHalfAUnitPerFrame", {{10, "U"}}, -1, {0, 0, 0}, 5.0},
        KeyCase{"DownMovesHalfAUnitPerFrame", {{4, "D"}}, -1, {0, 0, 0}, -2.0},
        KeyCase{"BothArrowsCancel", {{6, "U"}, {10, "UD"}}, -1, {0, 0, 0}, 3.0},
        KeyCase{"ArrowsWhileWalking", {{8, "1U"}, {2, "1"}}, 0, {10, 0, 0}, 4.0}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

}  // namespace
