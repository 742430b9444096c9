// Key, button, pointer and wheel queries of the render window, driven by real input through
// xdotool (XTEST): keys reach Fl::get_key wherever the pointer is; the pointer decides the
// inside-only answers.

#include "tests/gui/window_test_support.h"

#include "qvtoolkit/render/pick_result.h"
#include "qvtoolkit/scene/scene.h"
#include "tests/render/scene_builders.h"

#include <ostream>

namespace {

using namespace render_test;

// A 300 x 200 top-level window with the 200 x 150 render window in its top-left corner: the
// rest of the top-level window is "outside" while still an FLTK window.
class WindowInput : public testing::Test {
protected:
    // Starts each test with the pointer at (50, 50), well inside the 200 x 150 render window, so a
    // test about being outside has to move it first.
    void SetUp() override
    {
        ASSERT_TRUE(f.shown);
        ASSERT_TRUE(f.pointTo(50, 50));
    }
    // Parks the pointer away from the window, so no test leaves it hovering for the next.
    void TearDown() override { f.pointToScreen(1000, 740); }

    // Pointer over the top-level window beside the render window.
    bool pointBeside() { return pointAt(f.top.get(), 250, 180); }

    ShownWindow f{300, 200, 0, 0, 200, 150};
};

TEST_F(WindowInput, NumberKeyWithInsideOnlyCountsOnlyWhileThePointerIsInside)
{
    // The key is up beforehand, so a true answer below can come only from the key held in the
    // block.
    EXPECT_FALSE(f.window->getKeyState('1', false));
    {
        // Holds the key for the length of the block; the check after the block expects it to be up
        // again.
        HeldKey key("1");
        EXPECT_TRUE(f.window->getKeyState('1', true));
        EXPECT_TRUE(f.window->getKeyState('1', false));
        EXPECT_FALSE(f.window->getKeyState('2', true));

        // Beside the render window the top-level window is still under the pointer, so this tells
        // "inside the render window" from "inside the program's window".
        ASSERT_TRUE(pointBeside());
        EXPECT_FALSE(f.window->getKeyState('1', true));
        EXPECT_TRUE(f.window->getKeyState('1', false));

        f.pointToScreen(1000, 740);
        EXPECT_FALSE(f.window->getKeyState('1', true));
        EXPECT_TRUE(f.window->getKeyState('1', false));

        // The last pixel that counts as inside: with a size of 200 x 150, columns run from 0 to
        // 199 and rows from 0 to 149.
        ASSERT_TRUE(f.pointTo(199, 149));
        EXPECT_TRUE(f.window->getKeyState('1', true));
    }
    EXPECT_FALSE(f.window->getKeyState('1', false));
}

TEST_F(WindowInput, LetterKeysUseTheirLowerCaseCharacter)
{
    HeldKey key("a");
    EXPECT_TRUE(f.window->getKeyState('a', true));
    EXPECT_FALSE(f.window->getKeyState('b', true));
}

struct SpecialKeyCase {
    qv_SpecialKeyID id;
    const char* keyName;
};

// GoogleTest finds this by argument lookup and uses it to print the parameter in failure messages,
// in place of the raw bytes of the struct.
void PrintTo(const SpecialKeyCase& c, std::ostream* os) { *os << c.keyName << " (" << c.id << ")"; }

class WindowSpecialKeys : public WindowInput, public testing::WithParamInterface<SpecialKeyCase> {};

TEST_P(WindowSpecialKeys, EachIdReadsItsOwnKeyAndIgnoresThePointerWithoutInsideOnly)
{
    const SpecialKeyCase c = GetParam();
    // A key that is not being held, to show the ids are not mixed up. Down serves for every case
    // but its own, where Up takes its place.
    const qv_SpecialKeyID other = c.id == QV_KEY_DOWN ? QV_KEY_UP : QV_KEY_DOWN;
    EXPECT_FALSE(f.window->getSpecialKeyState(c.id, false));
    {
        HeldKey key(c.keyName);
        EXPECT_TRUE(f.window->getSpecialKeyState(c.id, true));
        EXPECT_TRUE(f.window->getSpecialKeyState(c.id, false));
        EXPECT_FALSE(f.window->getSpecialKeyState(other, false));

        f.pointToScreen(1000, 740);
        EXPECT_TRUE(f.window->getSpecialKeyState(c.id, false));
        EXPECT_FALSE(f.window->getSpecialKeyState(c.id, true));
    }
    EXPECT_FALSE(f.window->getSpecialKeyState(c.id, false));
}

// The names are X key names handed to HeldKey, and they also become the test name suffixes.
// GoogleTest accepts only letters, digits and underscores there, so a key whose name has other
// characters needs a different suffix.
INSTANTIATE_TEST_SUITE_P(
    Keys, WindowSpecialKeys,
    testing::Values(SpecialKeyCase{QV_KEY_SHIFT_R, "Shift_R"}, SpecialKeyCase{QV_KEY_SHIFT_L, "Shift_L"},
                    SpecialKeyCase{QV_KEY_CTRL_R, "Control_R"}, SpecialKeyCase{QV_KEY_CTRL_L, "Control_L"},
                    SpecialKeyCase{QV_KEY_ENTER, "Return"}, SpecialKeyCase{QV_KEY_BACKSPACE, "BackSpace"},
                    SpecialKeyCase{QV_KEY_DELETE, "Delete"}, SpecialKeyCase{QV_KEY_TAB, "Tab"},
                    SpecialKeyCase{QV_KEY_PAGE_UP, "Prior"}, SpecialKeyCase{QV_KEY_PAGE_DOWN, "Next"},
                    SpecialKeyCase{QV_KEY_HOME, "Home"}, SpecialKeyCase{QV_KEY_END, "End"},
                    SpecialKeyCase{QV_KEY_INSERT, "Insert"}, SpecialKeyCase{QV_KEY_LEFT, "Left"},
                    SpecialKeyCase{QV_KEY_RIGHT, "Right"}, SpecialKeyCase{QV_KEY_UP, "Up"},
                    SpecialKeyCase{QV_KEY_DOWN, "Down"}, SpecialKeyCase{QV_KEY_F1, "F1"},
                    SpecialKeyCase{QV_KEY_F12, "F12"}),
    [](const testing::TestParamInfo<SpecialKeyCase>& info) { return std::string(info.param.keyName); });

TEST_F(WindowInput, SpecialKeyIdsOutsideTheTableAreNeverDown)
{
    HeldKey key("Up");
    // Proves that a key really is down, so the false answers for the ids 32 and -1 are not just an
    // idle keyboard.
    ASSERT_TRUE(f.window->getSpecialKeyState(QV_KEY_UP, false));
    EXPECT_FALSE(f.window->getSpecialKeyState(static_cast<qv_SpecialKeyID>(32), false));
    EXPECT_FALSE(f.window->getSpecialKeyState(static_cast<qv_SpecialKeyID>(-1), false));
}

struct ButtonCase {
    qv_MouseButtonID id;
    int xButton;
};

void PrintTo(const ButtonCase& c, std::ostream* os) { *os << "X button " << c.xButton; }

class WindowButtons : public WindowInput, public testing::WithParamInterface<ButtonCase> {};

TEST_P(WindowButtons, AButtonIsDownOnlyInsideWithInsideOnly)
{
    const ButtonCase c = GetParam();
    const std::string button = std::to_string(c.xButton);
    EXPECT_FALSE(f.window->getMouseButtonState(c.id, false));

    // The press stays in force until the matching mouseup at the end, across the pointer move in
    // between.
    ASSERT_EQ(xdotool("mousedown " + button), 0);
    // The press travels through the X server, so it is polled for instead of being expected at
    // once.
    EXPECT_TRUE(pumpUntil([&] { return f.window->getMouseButtonState(c.id, true); }));
    // Walks the ids 0 to 2 and skips the pressed one, so a button reported under the wrong id is
    // noticed.
    for (int other = 0; other < 3; ++other) {
        if (other != c.id) {
            EXPECT_FALSE(f.window->getMouseButtonState(static_cast<qv_MouseButtonID>(other), false));
        }
    }
    // Ids just past either end of the valid range must read as not pressed, even while a button is
    // down.
    EXPECT_FALSE(f.window->getMouseButtonState(static_cast<qv_MouseButtonID>(3), false));
    EXPECT_FALSE(f.window->getMouseButtonState(static_cast<qv_MouseButtonID>(-1), false));

    // Dragged beside the render window with the button still down.
    ASSERT_TRUE(pointBeside());
    EXPECT_FALSE(f.window->getMouseButtonState(c.id, true));
    EXPECT_TRUE(f.window->getMouseButtonState(c.id, false));

    ASSERT_EQ(xdotool("mouseup " + button), 0);
    // Waiting for the release keeps the button from leaking into the next test.
    EXPECT_TRUE(pumpUntil([&] { return !f.window->getMouseButtonState(c.id, false); }));
}

INSTANTIATE_TEST_SUITE_P(Buttons, WindowButtons,
                         testing::Values(ButtonCase{QV_MOUSE_LEFT, 1}, ButtonCase{QV_MOUSE_MIDDLE, 2},
                                         ButtonCase{QV_MOUSE_RIGHT, 3}),
                         [](const testing::TestParamInfo<ButtonCase>& info) {
                             return "Button" + std::to_string(info.param.xButton);
                         });

TEST_F(WindowInput, MousePositionIsInWindowCoordinatesAndMinusOneOutsideWithInsideOnly)
{
    int x = 0;
    int y = 0;
    ASSERT_TRUE(f.pointTo(10, 20));
    f.window->getMousePosition(x, y, true);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);

    // The far corner still gives real coordinates; one pixel further right or down would be
    // outside.
    ASSERT_TRUE(f.pointTo(199, 149));
    f.window->getMousePosition(x, y, true);
    EXPECT_EQ(x, 199);
    EXPECT_EQ(y, 149);

    ASSERT_TRUE(pointBeside());
    f.window->getMousePosition(x, y, true);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
    // Without inside-only the position is reported even beyond the window's edge. The render
    // window sits at (0, 0), so the numbers equal those passed for the top-level window.
    f.window->getMousePosition(x, y, false);
    EXPECT_EQ(x, 250);
    EXPECT_EQ(y, 180);
}

TEST_F(WindowInput, WheelEventsAreReportedOnce)
{
    // X reports the wheel as buttons: 5 is one step down and gives +1, 4 is one step up and gives
    // -1.
    ASSERT_EQ(xdotool("click 5"), 0);
    pump(150);
    EXPECT_EQ(f.window->getWheelDelta(), 1);
    // Reading takes the value, so a second read without a new event gives 0.
    EXPECT_EQ(f.window->getWheelDelta(), 0);

    ASSERT_EQ(xdotool("click 4"), 0);
    pump(150);
    EXPECT_EQ(f.window->getWheelDelta(), -1);
    EXPECT_EQ(f.window->getWheelDelta(), 0);
}

TEST_F(WindowInput, LastKeyIsTakenOnlyWhileThePointerIsInside)
{
    ASSERT_EQ(xdotool("key a"), 0);
    pump(150);
    EXPECT_EQ(f.window->getLastKey(), 'a');

    // Low 8 bits of the cursor-up key code 0xFF52.
    ASSERT_EQ(xdotool("key Up"), 0);
    pump(150);
    EXPECT_EQ(f.window->getLastKey(), 0x52);

    ASSERT_TRUE(pointBeside());
    ASSERT_EQ(xdotool("key b"), 0);
    pump(150);
    // FLTK did receive 'b', so the unchanged last key below comes from the pointer being outside
    // and not from a lost event. Unlike the wheel delta, the last key is not cleared by reading
    // it.
    EXPECT_EQ(Fl::event_key(), 'b');
    EXPECT_EQ(f.window->getLastKey(), 0x52);
}

TEST(WindowInputPlacement, TheInsideTestUsesTheStoredRectangleInTheTopLevelWindow)
{
    // The render window is offset by (40, 30) inside its parent, so a mix-up between the two
    // coordinate systems shows, which it would not at (0, 0).
    ShownWindow f(300, 200, 40, 30, 200, 150);
    ASSERT_TRUE(f.shown);
    int x = 0;
    int y = 0;
    ASSERT_TRUE(pointAt(f.window, 10, 20));
    f.window->getMousePosition(x, y, true);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);

    ASSERT_TRUE(pointAt(f.top.get(), 20, 10));
    f.window->getMousePosition(x, y, true);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
    f.window->getMousePosition(x, y, false);
    // Measured from the render window's corner: 20 - 40 = -20 and 10 - 30 = -20. Negative values
    // other than -1 are therefore valid answers when inside-only is off.
    EXPECT_EQ(x, -20);
    EXPECT_EQ(y, -20);

    // The window now covers columns 60 to 159 and rows 50 to 129 of its parent.
    f.window->setGeometry(60, 50, 100, 80);
    pump(50);
    ASSERT_TRUE(pointAt(f.window, 5, 5));
    f.window->getMousePosition(x, y, true);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 5);
    // Just outside the new rectangle but within the old one, which reached column 239 and row 179,
    // so an inside test still using the old geometry would fail here.
    ASSERT_TRUE(pointAt(f.top.get(), 165, 135));
    f.window->getMousePosition(x, y, true);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
    f.pointToScreen(1000, 740);
}

TEST(WindowInputPlacement, AWindowWithoutParentMeasuresFromItsOwnCorner)
{
    // Keeps the window from being adopted by an open group, which would give it a parent and
    // defeat the test.
    Fl_Group::current(nullptr);
    RecordingWindow window(0, 0, 200, 150, "top-level render window");
    window.show();
    ASSERT_TRUE(pumpUntil([&] { return window.hasBeenDrawn(); }));
    int x = 0;
    int y = 0;
    ASSERT_TRUE(pointAt(&window, 10, 20));
    window.getMousePosition(x, y, true);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    xdotool("mousemove 1000 740");
    pump(150);
    window.getMousePosition(x, y, true);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
}

// Hides the top-level window after a while, so that a click that never comes cannot keep
// waitForClick running (Fl::check then returns 0).
class ClickGuard {
public:
    // The limit is 10 seconds. The window is kept as a bare pointer, so it must outlive the guard;
    // in the tests it belongs to the fixture, which goes after the locals of the test body.
    explicit ClickGuard(Fl_Window* window) : window(window) { Fl::add_timeout(10.0, hide, window); }
    ~ClickGuard() { Fl::remove_timeout(hide, window); }
    // A copy's destructor would cancel the timeout that the original still relies on.
    ClickGuard(const ClickGuard&) = delete;
    ClickGuard& operator=(const ClickGuard&) = delete;

private:
    static void hide(void* window) { static_cast<Fl_Window*>(window)->hide(); }
    Fl_Window* window;
};

// Builds xdotool arguments that act after a delay. waitForClick blocks the test, so the clicks
// have to come from a process in the background, hence the trailing "&"; the first sleep lets the
// test get into the wait. The actions must begin with the x and y that complete "mousemove
// --window", and the window must already be shown to have an X id.
std::string later(ShownWindow& f, const std::string& actions)
{
    return "sleep 0.3 mousemove --window " + std::to_string(fl_xid(f.window)) + " " + actions + " &";
}

TEST_F(WindowInput, WaitForClickReturnsWhereTheLeftButtonWentDown)
{
    ClickGuard guard(f.top.get());
    ASSERT_EQ(xdotool(later(f, "60 70 sleep 0.3 mousedown 1 sleep 0.2 mouseup 1")), 0);
    int x = 0;
    int y = 0;
    f.window->waitForClick(x, y);
    EXPECT_EQ(x, 60);
    EXPECT_EQ(y, 70);
    // The window is still up, so the wait ended by the click and not by the guard hiding it.
    EXPECT_TRUE(f.top->shown());
}

TEST_F(WindowInput, WaitForClickEndsOnTheRightButtonWithTheLastPosition)
{
    ClickGuard guard(f.top.get());
    // Button 3 ends the wait too, and the position reported is where the pointer was last moved,
    // (30, 40).
    ASSERT_EQ(xdotool(later(f, "30 40 sleep 0.3 mousedown 3 sleep 0.2 mouseup 3")), 0);
    int x = 0;
    int y = 0;
    f.window->waitForClick(x, y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    EXPECT_TRUE(f.top->shown());
    pump(100);
}

TEST_F(WindowInput, WaitForClickWithTheLeftButtonAlreadyDownReadsNoPosition)
{
    ASSERT_EQ(xdotool("mousedown 1"), 0);
    ASSERT_TRUE(pumpUntil([&] { return f.window->getMouseButtonState(QV_MOUSE_LEFT, true); }));
    int x = 0;
    int y = 0;
    f.window->waitForClick(x, y);
    // The -1 values replace the zeros set above: the call returned without ever taking a pointer
    // position.
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
    xdotool("mouseup 1");
    pump(100);
}

TEST_F(WindowInput, WaitForClickEndsWhenNoWindowIsShown)
{
    f.top->hide();
    // Lets FLTK process the hiding, so that no window counts as shown when the wait begins.
    Fl::check();
    int x = 0;
    int y = 0;
    f.window->waitForClick(x, y);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
}

TEST_F(WindowInput, PickModelsWithoutAPointPicksWhereTheClickLands)
{
    qv_Scene scene;
    Square square(10.0);
    // Picking is switched on for the model before the scene is drawn and picked.
    square.model.setPickMode(true);
    scene.addModel(&square.model);
    f.window->bindScene(&scene);
    f.window->drawFrame(true);
    pump(50);

    ClickGuard guard(f.top.get());
    qv_PickResult result;
    // (100, 75) is the centre of the 200 x 150 window, where the square is drawn.
    ASSERT_EQ(xdotool(later(f, "100 75 sleep 0.3 mousedown 1 sleep 0.2 mouseup 1")), 0);
    f.window->pickModels(&result, 3);
    ASSERT_EQ(result.size(), 1);
    EXPECT_EQ(result.getModel(0), &square.model);
    EXPECT_EQ(result.getElementKind(0), 52);
    // Works off the remaining mouse release before the next click is scheduled.
    pump(100);

    // With waitClick the given point is replaced by the click's; here beside the square.
    ASSERT_EQ(xdotool(later(f, "5 5 sleep 0.3 mousedown 1 sleep 0.2 mouseup 1")), 0);
    f.window->pickModels(true, &result, 3, 100, 75);
    // Zero also shows that the entry from the first pick does not survive into the second.
    EXPECT_EQ(result.size(), 0);
    // The scene is local to this test while the window belongs to the fixture, so the window must
    // let go of it first.
    f.window->bindScene(nullptr);
}

}  // namespace
