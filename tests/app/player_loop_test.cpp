#include "app/demo.h"
#include "app/player.h"
#include "qvtoolkit/base/clock.h"

#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>
// Last: Xlib's macros (None, Bool, Status) would break the test framework's headers.
#include <FL/x.H>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Fake time: still except while the frame controller sleeps, and moved on by the demo to
// act out slow frames, so the loop runs without real sleeping.
struct FakeClock : qv_Clock {
    std::uint32_t now() override { return time; }
    void sleep1ms() override { ++time; }
    std::uint32_t time = 0;
};

// Records when the shell calls each step and what state it is in at that point.
struct RecordingDemo : Demo {
    FakeClock* clock = nullptr;
    std::uint32_t millisecondsPerPass = 0;
    std::vector<std::string> steps;  // set-up and tear-down steps in call order
    Fl_Window* topWindow = nullptr;
    int periodRequestsBefore = 0;
    int preSteps = 0, postSteps = 0, drawnSteps = 0, skippedSteps = 0;
    int preWhileHidden = 0, outOfTurn = 0;
    bool lastWasPre = false;

    void buildSceneObjects() override
    {
        steps.push_back("buildSceneObjects");
        // Built while the top-level window is the current group.
        topWindow = dynamic_cast<Fl_Window*>(Fl_Group::current());
        periodRequestsBefore = qv_timerPeriodRequests();
    }
    void buildActor() override
    {
        steps.push_back("buildActor");
        if (qv_timerPeriodRequests() != periodRequestsBefore + 1)
            steps.push_back("actor built before the frame controller");
        if (Fl_Group::current() != topWindow) steps.push_back("group ended before the actor");
    }
    void configure() override
    {
        steps.push_back("configure");
        if (Fl_Group::current() != nullptr) steps.push_back("group still open when configuring");
        if (topWindow && topWindow->shown()) steps.push_back("shown before configuring");
    }
    void load() override
    {
        steps.push_back("load");
        if (!topWindow || !topWindow->shown()) steps.push_back("loading before show");
    }
    void preEventStep(bool drawFlag) override
    {
        if (lastWasPre) ++outOfTurn;
        lastWasPre = true;
        ++preSteps;
        (drawFlag ? drawnSteps : skippedSteps) += 1;
        if (!topWindow || !topWindow->visible()) ++preWhileHidden;
    }
    void postEventStep() override
    {
        if (!lastWasPre) ++outOfTurn;
        lastWasPre = false;
        ++postSteps;
        if (clock) clock->time += millisecondsPerPass;
    }
    void destroyActor() override
    {
        steps.push_back("destroyActor");
        if (qv_timerPeriodRequests() != periodRequestsBefore + 1)
            steps.push_back("frame controller gone before the actor");
    }
    void destroySceneObjects() override
    {
        steps.push_back("destroySceneObjects");
        if (qv_timerPeriodRequests() != periodRequestsBefore)
            steps.push_back("frame controller still there with the scene objects");
    }
};

Fl_Window* findWindow(const char* title)
{
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
        if (w->label() && std::string(w->label()) == title) return w;
    return nullptr;
}

// Asks the window to close as a window manager does, through WM_DELETE_WINDOW.
void sendDeleteWindow(Fl_Window* window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = fl_xid(window);
    event.xclient.message_type = XInternAtom(fl_display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(fl_display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(fl_display, fl_xid(window), False, NoEventMask, &event);
    XFlush(fl_display);
}

struct CloseRequest {
    RecordingDemo* demo;
    int passesToRun;
    bool sent = false;
};

void closeWhenDue(void* data)
{
    auto* request = static_cast<CloseRequest*>(data);
    Fl_Window* window = findWindow("QVP Motion Play Sample");
    if (window && window->shown() && request->demo->postSteps >= request->passesToRun) {
        sendDeleteWindow(window);
        request->sent = true;
        return;
    }
    Fl::repeat_timeout(0.01, closeWhenDue, data);
}

TEST(PlayerLoop, RunsTheStepsInOrderAndEndsWithStatusZeroWhenTheWindowIsClosed)
{
    FakeClock clock;
    RecordingDemo demo;
    demo.clock = &clock;
    demo.millisecondsPerPass = 25;  // slower than 60 per second: some frames are skipped
    CloseRequest request{&demo, 100};
    Fl::add_timeout(0.01, closeWhenDue, &request);
    const int held = qv_timerPeriodRequests();

    EXPECT_EQ(runPlayer(demo, clock), 0);
    Fl::remove_timeout(closeWhenDue, &request);

    EXPECT_TRUE(request.sent);
    EXPECT_EQ(demo.steps, (std::vector<std::string>{"buildSceneObjects", "buildActor", "configure", "load",
                                                    "destroyActor", "destroySceneObjects"}));
    ASSERT_NE(demo.topWindow, nullptr);
    EXPECT_GE(demo.postSteps, 100);
    EXPECT_EQ(demo.outOfTurn, 0);
    // The pass that saw the close request ends in Fl::check without a post-event step.
    EXPECT_EQ(demo.preSteps, demo.postSteps + 1);
    EXPECT_EQ(demo.preWhileHidden, 0);
    EXPECT_GT(demo.drawnSteps, 0);
    EXPECT_GT(demo.skippedSteps, 0);  // the draw flag reaches the demo
    EXPECT_EQ(qv_timerPeriodRequests(), held);
    EXPECT_EQ(findWindow("QVP Motion Play Sample"), nullptr);
}

struct HideThenEnd {
    RecordingDemo* demo;
    Fl_Window* other;
    int preAtHide = -1, postAtHide = -1, preAtEnd = -1, postAtEnd = -1;
};

void endWhileHidden(void* data)
{
    auto* state = static_cast<HideThenEnd*>(data);
    state->preAtEnd = state->demo->preSteps;
    state->postAtEnd = state->demo->postSteps;
    state->other->hide();  // the last window shown: Fl::wait returns 0
}

void hideWhenRunning(void* data)
{
    auto* state = static_cast<HideThenEnd*>(data);
    Fl_Window* window = findWindow("QVP Motion Play Sample");
    if (!window || state->demo->postSteps < 10) {
        Fl::repeat_timeout(0.01, hideWhenRunning, data);
        return;
    }
    window->hide();
    state->preAtHide = state->demo->preSteps;
    state->postAtHide = state->demo->postSteps;
    Fl::add_timeout(0.3, endWhileHidden, data);
}

TEST(PlayerLoop, WhileTheWindowIsHiddenTheLoopBlocksInWaitWithoutDemoSteps)
{
    // Another window keeps FLTK's loop alive after the top-level window is hidden.
    Fl_Window other(100, 100, "other");
    other.end();
    other.show();

    RecordingDemo demo;  // real clock: the hidden phase must block, not spin
    HideThenEnd state{&demo, &other};
    Fl::add_timeout(0.01, hideWhenRunning, &state);
    EXPECT_EQ(runPlayer(demo, qv_systemClock()), 0);
    Fl::remove_timeout(hideWhenRunning, &state);
    Fl::remove_timeout(endWhileHidden, &state);

    ASSERT_GE(state.preAtEnd, 0);
    EXPECT_EQ(state.preAtEnd, state.preAtHide);
    // The pass in which the window was hidden still ends with its post-event step.
    EXPECT_LE(state.postAtEnd, state.postAtHide + 1);
    EXPECT_EQ(demo.steps.back(), "destroySceneObjects");
    EXPECT_EQ(demo.preWhileHidden, 0);
}

}  // namespace
