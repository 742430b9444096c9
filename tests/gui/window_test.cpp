// Render window: construction, drawing with its hooks, frame pacing on a scripted clock,
// geometry, the live-window count with the message window tear-down, and the forwarding of
// picking and conversions to the engine.

#include "tests/gui/window_test_support.h"

#include "qvtoolkit/base/output.h"
#include "qvtoolkit/gui/gui_output_sinks.h"
#include "qvtoolkit/render/pick_result.h"
#include "qvtoolkit/render/plane.h"
#include "qvtoolkit/scene/scene.h"
#include "tests/render/scene_builders.h"
#include "tests/support/compare.h"
#include "tests/support/scratch_dir.h"

#include <FL/Fl_Group.H>

#include <cstring>
#include <fstream>
#include <sstream>

namespace {

using namespace render_test;

// A clock that advances by a fixed step at every reading after the first.
class SteppingClock : public qv_Clock {
public:
    // The step is added after a reading is taken, so start 0 and step 20 give 0, 20, 40. A step of
    // 0 keeps the clock still until set() moves it.
    SteppingClock(std::uint32_t start, std::uint32_t step) : time(start), step(step) {}
    std::uint32_t now() override
    {
        // Counted so that tests can tell whether, and how often, the pacing code looked at the
        // clock.
        ++reads;
        const std::uint32_t t = time;
        time += step;
        return t;
    }
    // Takes no time, so a waiting loop gets ahead only through the step that now() adds. A test
    // that expects a wait therefore needs a step above 0.
    void sleep1ms() override {}
    // Sets what the next reading returns, earlier times included, and leaves the count of readings
    // alone.
    void set(std::uint32_t t) { time = t; }
    std::uint32_t time;
    std::uint32_t step;
    int reads = 0;
};

TEST(WindowConstruction, JoinsTheCurrentGroupWithItsOwnTitleCopyAndStartValues)
{
    // An Fl_Window becomes the current group while it is constructed, so widgets created before
    // top.end() become its children.
    Fl_Window top(300, 200);
    // A writable array, because overwriting it after construction shows whether the window kept
    // its own copy or only the pointer.
    char title[] = "Title A";
    const int before = qv_Window::getWindowCount();
    // Created with new because the parent group deletes its children when it goes out of scope.
    auto* window = new qv_Window(10, 20, 200, 150, title);
    top.end();
    std::strcpy(title, "changed");

    EXPECT_EQ(window->parent(), &top);
    EXPECT_EQ(window->getObjectType(), QV_WINDOW);
    ASSERT_NE(window->label(), nullptr);
    EXPECT_STREQ(window->label(), "Title A");
    EXPECT_EQ(window->mode(), FL_RGB | FL_DOUBLE | FL_DEPTH);
    EXPECT_EQ(window->x(), 10);
    EXPECT_EQ(window->y(), 20);
    EXPECT_EQ(window->w(), 200);
    EXPECT_EQ(window->h(), 150);
    EXPECT_FALSE(window->hasBeenDrawn());
    EXPECT_EQ(window->getFrameMode(), 0);
    EXPECT_EQ(window->getFrameInterval(), 16);
    EXPECT_EQ(window->getSkippedFrames(), 0);
    EXPECT_TRUE(window->getVertexArrayMode());
    EXPECT_TRUE(window->getTextureBindCache());
    // The engine has the window's size from construction on, although the window has not been
    // shown yet.
    EXPECT_EQ(window->getEngine().getWidth(), 200);
    EXPECT_EQ(window->getEngine().getHeight(), 150);
    EXPECT_EQ(window->getEngine().getScene(), nullptr);
    EXPECT_EQ(window->getSnapshotImage().getWidth(), 0);
    EXPECT_EQ(window->getSnapshotImage().getHeight(), 0);
    // Compared with the count taken earlier, so the result does not depend on how many windows
    // were alive at the start.
    EXPECT_EQ(qv_Window::getWindowCount(), before + 1);
}

TEST(WindowConstruction, NullTitleLeavesNoLabel)
{
    // The current group is global FLTK state. A group left open would adopt the window, and
    // parent() would not be null.
    Fl_Group::current(nullptr);
    qv_Window window(0, 0, 64, 64, nullptr);
    EXPECT_EQ(window.label(), nullptr);
    EXPECT_EQ(window.parent(), nullptr);
}

TEST(WindowConstruction, FlagsAreForwardedToTheEngine)
{
    Fl_Group::current(nullptr);
    qv_Window window(0, 0, 64, 64, "flags");
    // Both flags start out true, so only a setter that takes effect can make them read false, in
    // the window as well as in its engine.
    window.setVertexArrayMode(false);
    window.setTextureBindCache(false);
    EXPECT_FALSE(window.getVertexArrayMode());
    EXPECT_FALSE(window.getEngine().getVertexArrayMode());
    EXPECT_FALSE(window.getTextureBindCache());
    EXPECT_FALSE(window.getEngine().getTextureBindCache());
}

TEST(WindowGeometry, SetGeometryReachesTheEngineButAnFltkResizeDoesNot)
{
    Fl_Window top(300, 200);
    auto* window = new qv_Window(0, 0, 200, 150, "geometry");
    top.end();

    window->setGeometry(10, 20, 100, 80);
    EXPECT_EQ(window->x(), 10);
    EXPECT_EQ(window->y(), 20);
    EXPECT_EQ(window->w(), 100);
    EXPECT_EQ(window->h(), 80);
    EXPECT_EQ(window->getEngine().getWidth(), 100);
    EXPECT_EQ(window->getEngine().getHeight(), 80);

    // A plain FLTK resize changes the widget only; the engine keeps the 100 x 80 it got from
    // setGeometry.
    window->resize(0, 0, 150, 120);
    EXPECT_EQ(window->w(), 150);
    EXPECT_EQ(window->getEngine().getWidth(), 100);
    EXPECT_EQ(window->getEngine().getHeight(), 80);
}

TEST(WindowDrawing, FirstDrawRunsTheInitHooksThenTheDrawHooksAndSetsTheDrawnFlagLast)
{
    // Created without being shown, so that the hook below is in place before the first draw.
    ShownWindow f(200, 150, 0, 0, 200, 150, false);
    // Starts as true, so the check further down also fails if the hook never runs.
    bool drawnDuringFirstDraw = true;
    f.window->afterDraw = [&] {
        drawnDuringFirstDraw = f.window->hasBeenDrawn();
        f.window->afterDraw = nullptr;
    };
    EXPECT_FALSE(f.window->hasBeenDrawn());
    f.top->show();
    ASSERT_TRUE(pumpUntil([&] { return f.window->hasBeenDrawn(); }));
    pump(50);
    EXPECT_FALSE(drawnDuringFirstDraw);
    // Guards the begin() + 4 below. Only the first four entries are compared, since pumping may
    // have let further draws add theirs.
    ASSERT_GE(f.window->calls.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(f.window->calls.begin(), f.window->calls.begin() + 4),
              (std::vector<std::string>{"preInit", "postInit", "preDraw", "postDraw"}));

    // A requested frame draws without setting up the context again.
    f.window->calls.clear();
    // This only requests the frame. The hooks run later from the event loop, which is why the
    // recorded calls are waited for.
    EXPECT_TRUE(f.window->drawFrame(true));
    ASSERT_TRUE(pumpUntil([&] { return !f.window->calls.empty(); }));
    EXPECT_EQ(f.window->calls, (std::vector<std::string>{"preDraw", "postDraw"}));

    // An invalidated context is set up again.
    f.window->calls.clear();
    // redraw() alone would give just the two draw hooks, as above; marking the context invalid is
    // what brings the init hooks back.
    f.window->invalidate();
    f.window->redraw();
    ASSERT_TRUE(pumpUntil([&] { return !f.window->calls.empty(); }));
    EXPECT_EQ(f.window->calls, (std::vector<std::string>{"preInit", "postInit", "preDraw", "postDraw"}));
}

TEST(WindowDrawing, DrawFrameWithoutParentReturnsFalseAndRequestsNothing)
{
    Fl_Group::current(nullptr);
    RecordingWindow window(0, 0, 100, 100, "no parent");
    window.show();
    ASSERT_TRUE(pumpUntil([&] { return window.hasBeenDrawn(); }));
    pump(50);
    // damage() holds FLTK's pending redraw bits. They must be clear first, or a leftover from
    // showing the window would look like a request made by drawFrame.
    ASSERT_EQ(window.damage(), 0);
    // The window is shown and has been drawn, so the missing parent alone accounts for the false.
    EXPECT_FALSE(window.drawFrame(true));
    EXPECT_EQ(window.damage(), 0);
    EXPECT_FALSE(window.drawFrame(false));
    EXPECT_EQ(window.damage(), 0);
}

TEST(WindowDrawing, DrawFrameWithFalseReturnsTrueAndRequestsNothing)
{
    ShownWindow f(200, 150, 0, 0, 200, 150);
    ASSERT_TRUE(f.shown);
    ASSERT_EQ(f.window->damage(), 0);
    // With a parent the result is true even though no frame was asked for, so it does not tell
    // whether a redraw is coming.
    EXPECT_TRUE(f.window->drawFrame(false));
    EXPECT_EQ(f.window->damage(), 0);
}

TEST(WindowDrawing, FrameModeZeroRequestsARedrawEveryTimeWithoutReadingTheClock)
{
    ShownWindow f(200, 150, 0, 0, 200, 150);
    ASSERT_TRUE(f.shown);
    SteppingClock clock(1000, 100);
    f.window->setClock(&clock);
    for (int i = 0; i < 3; ++i) {
        f.window->calls.clear();
        EXPECT_TRUE(f.window->drawFrame(true));
        // Has to be checked before events are pumped, because drawing clears the damage bits.
        EXPECT_NE(f.window->damage(), 0);
        ASSERT_TRUE(pumpUntil([&] { return !f.window->calls.empty(); }));
        EXPECT_EQ(f.window->calls, (std::vector<std::string>{"preDraw", "postDraw"}));
    }
    EXPECT_EQ(clock.reads, 0);
    // The clock is declared after f and so is destroyed before it; the window has to let go of the
    // pointer while the clock still exists.
    f.window->setClock(nullptr);
}

TEST(WindowPacing, FrameIntervalIgnoresNegativeValues)
{
    Fl_Group::current(nullptr);
    qv_Window window(0, 0, 64, 64, "interval");
    window.setFrameInterval(40);
    // The negative value is dropped and 40 stays, while the 0 below is accepted: the limit lies
    // between them.
    window.setFrameInterval(-5);
    EXPECT_EQ(window.getFrameInterval(), 40);
    window.setFrameInterval(0);
    EXPECT_EQ(window.getFrameInterval(), 0);
}

TEST(WindowPacing, SetFrameModeReadsTheClockOnlyForAModeOtherThanZero)
{
    Fl_Group::current(nullptr);
    qv_Window window(0, 0, 64, 64, "mode");
    SteppingClock clock(500, 0);
    window.setClock(&clock);
    window.setFrameMode(0);
    EXPECT_EQ(clock.reads, 0);
    // The single reading fixes the time from which the first interval is counted; the pacing tests
    // below build on it.
    window.setFrameMode(QV_FRAME_SKIP | QV_FRAME_WAIT);
    EXPECT_EQ(clock.reads, 1);
    EXPECT_EQ(window.getFrameMode(), QV_FRAME_SKIP | QV_FRAME_WAIT);
}

// Skip mode with a 10 ms interval, the schedule started at 1000: each call at the given
// time either draws (and restarts the schedule there) or skips one more frame.
TEST(WindowPacing, SkipModeSkipsOneFrameForEveryMissedIntervalThenCatchesUp)
{
    ShownWindow f(200, 150, 0, 0, 200, 150);
    ASSERT_TRUE(f.shown);
    SteppingClock clock(1000, 0);
    f.window->setClock(&clock);
    f.window->setFrameInterval(10);
    // Reads the clock at 1000, which becomes the start of the schedule. With step 0, time then
    // moves only through clock.set().
    f.window->setFrameMode(QV_FRAME_SKIP);

    struct Call {
        std::uint32_t time;
        bool drawn;
        int skipped;
    };
    // With s frames already skipped, a call is late when last drawn time + (s + 1) * 10 is before
    // now. The 35 ms gap from 1005 to 1040 thus costs three skips, and the fourth call draws
    // although the clock has barely moved.
    const Call calls[] = {
        {1005, true, 0},   // 1000 + 10 is not before 1005
        {1040, false, 1},  // 1005 + 10 < 1040
        {1041, false, 2},  // 1005 + 20 < 1041
        {1042, false, 3},  // 1005 + 30 < 1042
        {1043, true, 0},   // 1005 + 40 is not before 1043: drawn, schedule from 1043
        {1053, true, 0},   // 1043 + 10 is not before 1053
        {1064, false, 1},  // 1053 + 10 < 1064
    };
    for (const Call& call : calls) {
        SCOPED_TRACE(call.time);
        // Lets the redraw requested by the previous entry happen, so that the damage seen below
        // comes from this call alone.
        pump(20);
        ASSERT_EQ(f.window->damage(), 0);
        clock.set(call.time);
        // A skipped frame also returns true; only the damage and the skip counter tell the two
        // outcomes apart.
        EXPECT_TRUE(f.window->drawFrame(true));
        EXPECT_EQ(f.window->damage() != 0, call.drawn);
        EXPECT_EQ(f.window->getSkippedFrames(), call.skipped);
    }
    f.window->setClock(nullptr);
}

TEST(WindowPacing, WaitModeWaitsUntilTheClockIsWithin25MsOfTheTarget)
{
    ShownWindow f(200, 150, 0, 0, 200, 150);
    ASSERT_TRUE(f.shown);
    SteppingClock clock(0, 20);
    f.window->setClock(&clock);
    f.window->setFrameInterval(100);
    f.window->setFrameMode(QV_FRAME_WAIT);  // schedule from 0
    // The reading that starts the schedule is included in the totals checked below.
    ASSERT_EQ(clock.reads, 1);

    // Readings 20, 40, 60, 80: the target 100 is within 25 of 80.
    EXPECT_TRUE(f.window->drawFrame(true));
    // One reading from setFrameMode plus four here: at 60 the target is still 40 ms away, at 80
    // only 20. The schedule restarts from the 80 that ended the wait, not from the target 100.
    EXPECT_EQ(clock.reads, 5);
    EXPECT_NE(f.window->damage(), 0);
    // Carries out the requested draw, so that the next damage check cannot pass on an old request.
    pump(20);

    // The next target is 80 + 100; readings 100, 120, 140, 160.
    EXPECT_TRUE(f.window->drawFrame(true));
    EXPECT_EQ(clock.reads, 9);
    EXPECT_NE(f.window->damage(), 0);
    pump(20);

    // Already within 25 ms of the target (160 + 100 against 240): no wait, one reading.
    clock.set(240);
    EXPECT_TRUE(f.window->drawFrame(true));
    // From 240 the target 260 is 20 ms away, so the first reading already ends the wait.
    EXPECT_EQ(clock.reads, 10);
    EXPECT_NE(f.window->damage(), 0);
    f.window->setClock(nullptr);
}

TEST(WindowPacing, WaitAndSkipTogetherSkipLateFramesWithoutWaiting)
{
    ShownWindow f(200, 150, 0, 0, 200, 150);
    ASSERT_TRUE(f.shown);
    SteppingClock clock(1000, 0);
    f.window->setClock(&clock);
    f.window->setFrameInterval(50);
    f.window->setFrameMode(QV_FRAME_WAIT | QV_FRAME_SKIP);

    clock.set(1200);  // 1000 + 50 < 1200: skipped, no wait
    EXPECT_TRUE(f.window->drawFrame(true));
    EXPECT_EQ(f.window->damage(), 0);
    EXPECT_EQ(f.window->getSkippedFrames(), 1);
    // One reading for setFrameMode and one for the late frame: a frame found late is given up
    // after a single look at the clock.
    EXPECT_EQ(clock.reads, 2);

    clock.set(1010);  // on time again: waits for 1000 + 50 - 25 at the earliest
    // The clock has to move by itself from here on, since sleep1ms() does nothing and a wait on a
    // still clock would not end.
    clock.step = 10;
    EXPECT_TRUE(f.window->drawFrame(true));
    EXPECT_NE(f.window->damage(), 0);
    // Drawing a frame sets the skip counter back to zero.
    EXPECT_EQ(f.window->getSkippedFrames(), 0);
    EXPECT_GE(clock.time, 1025u);
    f.window->setClock(nullptr);
}

// Every test leaves the channels as the process starts them.
class WindowLifetime : public testing::Test {
protected:
    void SetUp() override
    {
        // Messages go to FLTK windows only through these sinks, so they are installed before a
        // test sends its first message.
        qv_installFltkOutputSinks();
        setMessageOutput(QV_MSGOUT_WINDOW);
    }
    void TearDown() override
    {
        // GoogleTest runs this after a failed ASSERT too, so a message window left open by an
        // aborted test does not reach the next one. The sinks are taken out last, after the window
        // and the outputs are closed.
        qv_fltkOutputSinks().destroyWindow(QV_OUTWIN_MESSAGE);
        closeMessageOutputs();
        setMessageOutput(QV_MSGOUT_WINDOW);
        qv_setOutputSinks(nullptr);
    }
};

TEST_F(WindowLifetime, TheLastWindowToGoRemovesTheMessageWindow)
{
    Fl_Group::current(nullptr);
    const int before = qv_Window::getWindowCount();
    // The tear-down depends on the count falling to zero, so another window still alive here would
    // keep it from happening.
    ASSERT_EQ(before, 0);
    auto first = std::make_unique<qv_Window>(0, 0, 64, 64, "first");
    auto second = std::make_unique<qv_Window>(0, 0, 64, 64, "second");
    EXPECT_EQ(qv_Window::getWindowCount(), 2);

    putMessage("hello");
    Fl::check();
    ASSERT_NE(qv_fltkOutputSinks().window(QV_OUTWIN_MESSAGE), nullptr);

    // One render window remains, so the message window has to stay.
    first.reset();
    EXPECT_EQ(qv_Window::getWindowCount(), 1);
    EXPECT_NE(qv_fltkOutputSinks().window(QV_OUTWIN_MESSAGE), nullptr);

    second.reset();
    EXPECT_EQ(qv_Window::getWindowCount(), 0);
    EXPECT_EQ(qv_fltkOutputSinks().window(QV_OUTWIN_MESSAGE), nullptr);

    // The next message creates a new window.
    putMessage("again");
    // No render window is alive at this point; the message window comes back without one.
    ASSERT_NE(qv_fltkOutputSinks().window(QV_OUTWIN_MESSAGE), nullptr);
    // Only the new line is there: the text "hello" went away with the old window.
    EXPECT_EQ(qv_fltkOutputSinks().windowLines(QV_OUTWIN_MESSAGE),
              (std::vector<std::string>{"again\t\t\t "}));
}

TEST_F(WindowLifetime, TheLastWindowToGoClosesTheMessageFile)
{
    const ScratchDir scratch;
    const std::string path = scratch.file("messages.txt");
    Fl_Group::current(nullptr);
    auto window = std::make_unique<qv_Window>(0, 0, 64, 64, "file");
    // Opening the file does not yet send messages to it; the next call selects it as the output.
    ASSERT_TRUE(openMessageFile(path));
    setMessageOutput(QV_MSGOUT_FILE);
    putMessage("before");
    // Being the only window, it takes the count to zero, which closes the file. The message that
    // follows must leave no trace in it.
    window.reset();
    putMessage("after");

    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "before\n");
}

// A scene with the default camera at the origin looking down -z and the default perspective.
class WindowForwarding : public testing::Test {
protected:
    void SetUp() override
    {
        square.model.setMaterial(flatMaterial(1.0, 0.0, 0.0));
        square.model.setPickMode(true);
        // The scene is handed the model's address, and the picking test compares its results with
        // that same address.
        scene.addModel(&square.model);
    }
    qv_Scene scene;
    Square square{10.0};
};

TEST_F(WindowForwarding, DrawsTheBoundSceneIntoTheWindow)
{
    ShownWindow f(200, 150, 0, 0, 200, 150);
    ASSERT_TRUE(f.shown);
    scene.setBackgroundColor(0.0, 0.0, 1.0);
    f.window->bindScene(&scene);
    f.window->drawFrame(true);
    // The frame is drawn while events are pumped; the front buffer read below holds the scene only
    // after that.
    pump(50);
    qv_Image image;
    ASSERT_TRUE(f.window->snapshot(&image, QV_SNAP_FRONT_BUFFER));
    // No lights: the square shows its material's ambient red in the middle, the
    // background is blue around it.
    EXPECT_TRUE(nearColor(imagePixel(image, 100, 75), {255, 0, 0}));
    EXPECT_TRUE(nearColor(imagePixel(image, 5, 5), {0, 0, 255}));
    f.window->bindScene(nullptr);
}

TEST_F(WindowForwarding, ConversionsGoToTheEngineWithTheWindowsContext)
{
    ShownWindow f(200, 150, 0, 0, 200, 150);
    ASSERT_TRUE(f.shown);
    f.window->bindScene(&scene);
    EXPECT_EQ(f.window->getEngine().getScene(), &scene);

    qv_Vector screen;
    // A point on the view axis lands in the middle: x is 200 / 2. For y, the height 75 counted
    // from the bottom becomes 150 - 1 - 75 = 74 counted from the top.
    ASSERT_TRUE(f.window->worldToScreen(qv_Vector(0.0, 0.0, -10.0), &screen));
    EXPECT_NEAR(screen.x, 100.0, 1e-9);
    EXPECT_NEAR(screen.y, 74.0, 1e-9);
    // A depth strictly between 0 and 1 means the point lies between the near and the far plane.
    EXPECT_GT(screen.z, 0.0);
    EXPECT_LT(screen.z, 1.0);

    qv_Vector world;
    // The way back: the same pixel at distance 10 gives the original point again.
    ASSERT_TRUE(f.window->screenToWorld(100.0, 74.0, 10.0, &world));
    EXPECT_VECTOR_NEAR(world, qv_Vector(0.0, 0.0, -10.0), 1e-9);

    // The plane faces the camera at twice the earlier distance, so a value left in world by the
    // previous call could not pass.
    qv_Plane plane;
    ASSERT_TRUE(plane.setPosNormal(qv_Vector(0.0, 0.0, -20.0), qv_Vector(0.0, 0.0, 1.0)));
    ASSERT_TRUE(f.window->screenToPlane(100.0, 74.0, plane, &world));
    EXPECT_VECTOR_NEAR(world, qv_Vector(0.0, 0.0, -20.0), 1e-9);

    f.window->bindScene(nullptr);
    EXPECT_EQ(f.window->getEngine().getScene(), nullptr);
    // The context is still there; without a scene the conversion fails all the same.
    EXPECT_FALSE(f.window->screenToWorld(100.0, 74.0, 10.0, &world));
}

TEST_F(WindowForwarding, PickModelsFindsTheModelUnderThePointAndNothingBesideIt)
{
    ShownWindow f(200, 150, 0, 0, 200, 150);
    ASSERT_TRUE(f.shown);
    f.window->bindScene(&scene);
    f.window->drawFrame(true);
    pump(50);

    // The square's one face, kind 52, id 0.
    auto onlyTheFace = [&](const qv_PickResult& result) {
        // A failed ASSERT leaves this lambda, so the element getters below are not called on an
        // empty result.
        ASSERT_EQ(result.size(), 1);
        EXPECT_EQ(result.getModel(0), &square.model);
        EXPECT_EQ(result.getElementKind(0), 52);
        EXPECT_EQ(result.getElementID(0), 0);
    };
    qv_PickResult result;
    f.window->pickModels(&result, 3, 100, 75);
    onlyTheFace(result);

    // The result still holds the face from the first pick, so a size of 0 also shows that each
    // pick starts by discarding old hits.
    f.window->pickModels(false, &result, 3, 5, 5);
    EXPECT_EQ(result.size(), 0);
    f.window->pickModels(false, &result, 3, 100, 75);
    onlyTheFace(result);
}

TEST_F(WindowForwarding, WithoutAContextConversionsFailAndPicksFindNothing)
{
    // Never shown, so there is no GL context to draw or pick with.
    ShownWindow f(200, 150, 0, 0, 200, 150, false);
    f.window->bindScene(&scene);
    qv_Vector out;
    EXPECT_FALSE(f.window->worldToScreen(qv_Vector(0.0, 0.0, -10.0), &out));
    EXPECT_FALSE(f.window->screenToWorld(100.0, 74.0, 10.0, &out));
    EXPECT_FALSE(f.window->screenToPlane(100.0, 74.0, qv_Plane(), &out));

    qv_PickResult result;
    // Put in beforehand so that the size of 0 below proves the pick emptied the result, not merely
    // that it added nothing.
    result.append(&square.model, 1, QV_PICKED_FACE);
    f.window->pickModels(&result, 3, 100, 75);
    EXPECT_EQ(result.size(), 0);
}

}  // namespace
