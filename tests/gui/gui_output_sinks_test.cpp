/*
 * Checks where text sent through the message and error channels ends up once FLTK serves as
 * output: in one window per channel, in a modal alert, or on the console. The fixture tests share
 * one long-lived sinks object, so they begin and end by destroying its windows and resetting the
 * routing. Text goes in through putMessage, reportError and their relatives, and the tests then
 * read back the window pointer, its browser and the stored lines. The tests after the fixture ones
 * drive the installed and default sinks by hand, using the previous pointer returned by the
 * setters to see who was registered.
 */
#include "qvtoolkit/gui/gui_output_sinks.h"
#include "qvtoolkit/gui/window.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Multi_Browser.H>
#include <FL/Fl_Window.H>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Every test starts with the FLTK sinks installed, both channels routed to their windows
// and no window left over.
class GuiOutputSinks : public testing::Test {
protected:
    // The sinks go in before the routing is chosen, and the windows are destroyed last, so lines
    // left by an earlier test cannot show up in this one.
    void SetUp() override
    {
        qv_installFltkOutputSinks();
        setMessageOutput(QV_MSGOUT_WINDOW);
        setErrorOutput(QV_ERROUT_WINDOW);
        sinks().destroyWindow(QV_OUTWIN_MESSAGE);
        sinks().destroyWindow(QV_OUTWIN_ERROR);
    }
    // Windows are destroyed while the sinks are still installed. Passing nullptr then removes
    // them, so tests outside this fixture do not inherit them.
    void TearDown() override
    {
        sinks().destroyWindow(QV_OUTWIN_MESSAGE);
        sinks().destroyWindow(QV_OUTWIN_ERROR);
        setErrorOutput(QV_ERROUT_NONE);
        qv_setOutputSinks(nullptr);
    }
    static qv_FltkOutputSinks& sinks() { return qv_fltkOutputSinks(); }
};

using Lines = std::vector<std::string>;

TEST_F(GuiOutputSinks, TheFirstMessageCreatesAndShowsTheMessageWindow)
{
    EXPECT_EQ(sinks().window(QV_OUTWIN_MESSAGE), nullptr);
    // Three lines must come out: the empty one in the middle is kept, while the final newline ends
    // "b" and does not start a fourth line.
    putMessage("a\n\nb\n");
    Fl::check();

    Fl_Window* window = sinks().window(QV_OUTWIN_MESSAGE);
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(window->label(), "QV PutStr Window");
    EXPECT_EQ(window->w(), 320);
    EXPECT_EQ(window->h(), 520);
    EXPECT_TRUE(window->shown());
    EXPECT_TRUE(window->visible());

    Fl_Multi_Browser* browser = sinks().browser(QV_OUTWIN_MESSAGE);
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(window->children(), 1);
    EXPECT_EQ(window->child(0), browser);
    EXPECT_EQ(browser->type(), FL_MULTI_BROWSER);
    // The browser leaves a margin of 10 on every side of the 320 x 520 window: 320 - 2 * 10 = 300
    // wide and 520 - 2 * 10 = 500 high.
    EXPECT_EQ(browser->x(), 10);
    EXPECT_EQ(browser->y(), 10);
    EXPECT_EQ(browser->w(), 300);
    EXPECT_EQ(browser->h(), 500);
    EXPECT_EQ(browser->label(), nullptr);

    // Each stored line carries a suffix of three tabs and a space, even the empty one, so
    // comparisons here have to include it.
    EXPECT_EQ(sinks().windowLines(QV_OUTWIN_MESSAGE), (Lines{"a\t\t\t ", "\t\t\t ", "b\t\t\t "}));
    EXPECT_EQ(sinks().window(QV_OUTWIN_ERROR), nullptr);  // the error window is a separate one
}

TEST_F(GuiOutputSinks, AFullErrorReportTakesTwoLinesOfTheErrorWindow)
{
    // Class, function and code form the first line, the text the second. The message window must
    // stay absent, as the channels do not share one.
    reportError("qv_Window", "DrawTriTextureObj", 1, "Triangle Normal Vector Error.");
    Fl::check();
    Fl_Window* window = sinks().window(QV_OUTWIN_ERROR);
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(window->label(), "QV Error Window");
    EXPECT_EQ(window->w(), 320);
    EXPECT_EQ(window->h(), 520);
    EXPECT_TRUE(window->shown());
    EXPECT_EQ(sinks().windowLines(QV_OUTWIN_ERROR),
              (Lines{"qv_Window::DrawTriTextureObj -- ErrorCode 1\t\t\t ",
                     "Triangle Normal Vector Error.\t\t\t "}));
    EXPECT_EQ(sinks().window(QV_OUTWIN_MESSAGE), nullptr);

    // Queued window mode adds the record only when asked.
    setErrorOutput(QV_ERROUT_WINDOW_QUEUED);
    reportMessage("later");
    // Still the two lines of the first report: "later" waits in the queue until printNextError
    // takes it out, adds it and returns true.
    EXPECT_EQ(sinks().windowLines(QV_OUTWIN_ERROR).size(), 2u);
    EXPECT_TRUE(printNextError());
    EXPECT_EQ(sinks().windowLines(QV_OUTWIN_ERROR).back(), "later\t\t\t ");
}

TEST_F(GuiOutputSinks, TheBrowserScrollsToItsLastLine)
{
    for (int i = 1; i <= 200; ++i) putMessagef("line %d", i);
    Fl_Multi_Browser* browser = sinks().browser(QV_OUTWIN_MESSAGE);
    ASSERT_NE(browser, nullptr);
    // The browser settles its top line when it draws.
    sinks().window(QV_OUTWIN_MESSAGE)->wait_for_expose();
    Fl::flush();
    // Browser lines count from 1, so 200 is both the size and the number of the last line.
    ASSERT_EQ(browser->size(), 200);
    EXPECT_EQ(sinks().windowLines(QV_OUTWIN_MESSAGE).back(), "line 200\t\t\t ");
    EXPECT_TRUE(browser->displayed(200));
    EXPECT_FALSE(browser->displayed(1));
    EXPECT_GT(browser->topline(), 1);
}

TEST_F(GuiOutputSinks, AWindowTheUserClosedStaysHiddenWhileLinesAreAdded)
{
    putMessage("first");
    Fl::check();
    Fl_Window* window = sinks().window(QV_OUTWIN_MESSAGE);
    ASSERT_NE(window, nullptr);
    window->do_callback();  // what the window manager's close button does: hides it
    Fl::check();
    ASSERT_FALSE(window->shown());

    putMessage("second");
    Fl::check();
    // The same pointer shows that the hidden window was reused. A newly built one would pop up
    // again and would have lost "first".
    EXPECT_EQ(sinks().window(QV_OUTWIN_MESSAGE), window);
    EXPECT_FALSE(window->shown());
    EXPECT_FALSE(window->visible());
    EXPECT_EQ(sinks().windowLines(QV_OUTWIN_MESSAGE), (Lines{"first\t\t\t ", "second\t\t\t "}));
}

TEST_F(GuiOutputSinks, ClearingEmptiesTheWindowAndClosingForgetsIt)
{
    clearMessageWindow();  // no window yet: nothing is created
    EXPECT_EQ(sinks().window(QV_OUTWIN_MESSAGE), nullptr);

    putMessage("x\ny");
    Fl::check();
    // Clearing drops the lines but keeps the window on screen, whereas closing below destroys it.
    clearMessageWindow();
    ASSERT_NE(sinks().window(QV_OUTWIN_MESSAGE), nullptr);
    EXPECT_TRUE(sinks().windowLines(QV_OUTWIN_MESSAGE).empty());
    EXPECT_TRUE(sinks().window(QV_OUTWIN_MESSAGE)->shown());

    putMessage("z");
    closeMessageOutputs();
    EXPECT_EQ(sinks().window(QV_OUTWIN_MESSAGE), nullptr);
    // Asking for the lines of a window that no longer exists gives an empty list.
    EXPECT_TRUE(sinks().windowLines(QV_OUTWIN_MESSAGE).empty());

    // The next message builds a new window and shows it again.
    putMessage("again");
    Fl::check();
    ASSERT_NE(sinks().window(QV_OUTWIN_MESSAGE), nullptr);
    EXPECT_TRUE(sinks().window(QV_OUTWIN_MESSAGE)->shown());
    EXPECT_EQ(sinks().windowLines(QV_OUTWIN_MESSAGE), (Lines{"again\t\t\t "}));
}

// Collects the labels of the modal alert dialog once it is up, then closes it as its
// button would.
struct AlertReader {
    std::vector<std::string> labels;
    bool seen = false;
    int polls = 0;

    // Timer callback, static because FLTK takes a plain function with a data pointer. It runs
    // inside the event loop of the open alert, which is why it can read and close a dialog that
    // blocks the test.
    static void poll(void* data)
    {
        auto* self = static_cast<AlertReader*>(data);
        Fl_Window* dialog = Fl::modal();
        if (!dialog || !dialog->shown()) {
            // Gives up after 250 looks at 0.02 s intervals, about 5 s, by not arming the timer
            // again.
            if (++self->polls < 250) Fl::repeat_timeout(0.02, poll, data);
            return;
        }
        self->seen = true;
        // Widgets without a label return null, which must not reach the std::string constructor.
        for (int i = 0; i < dialog->children(); ++i)
            if (const char* label = dialog->child(i)->label()) self->labels.push_back(label);
        dialog->do_callback();
    }
};

TEST_F(GuiOutputSinks, AlertsShowTheTextUnchangedInTheDialog)
{
    setErrorOutput(QV_ERROUT_ALERT);
    AlertReader reader;
    // Has to be armed before reportError, because that call does not return until the callback has
    // closed the dialog.
    Fl::add_timeout(0.05, AlertReader::poll, &reader);
    reportError("qv_Material", "setAlpha", 1, "100% %s %d");  // returns once the dialog is closed
    // The reader lives on this stack frame, so a timer still pending must not outlast it.
    Fl::remove_timeout(AlertReader::poll, &reader);
    ASSERT_TRUE(reader.seen);
    // Heading and text share one label, joined by a newline. The percent sequences would be
    // altered if the text were ever used as a format string.
    const std::string expected = "qv_Material::setAlpha -- ErrorCode 1\n100% %s %d";
    const bool shown = std::find(reader.labels.begin(), reader.labels.end(), expected) != reader.labels.end();
    EXPECT_TRUE(shown) << "dialog labels: " << testing::PrintToString(reader.labels);
}

TEST(GuiOutputSinksLifetime, ASinkObjectUninstallsItselfWhenItGoes)
{
    {
        qv_FltkOutputSinks local;
        qv_setOutputSinks(&local);
        local.addWindowLines(QV_OUTWIN_ERROR, {"x\t\t\t "});
        ASSERT_NE(local.window(QV_OUTWIN_ERROR), nullptr);
    }
    // The setter returns the sinks installed before the call, so nullptr here means the destructor
    // of the local object had already taken itself out.
    EXPECT_EQ(qv_setOutputSinks(nullptr), nullptr);

    qv_installFltkOutputSinks();
    {
        qv_FltkOutputSinks other;  // never installed: leaves the installed one alone
    }
    EXPECT_EQ(qv_setOutputSinks(nullptr), &qv_fltkOutputSinks());
}

// A program that makes a render window gets the FLTK windows and alerts without asking;
// before that, and once the FLTK sinks are gone, the console serves. Sinks a test installs
// still come first.
TEST(GuiOutputSinksDefaults, ARenderWindowMakesTheFltkSinksTheDefault)
{
    // Both the installed and the default sinks are cleared, so the console fallback is what the
    // first message meets, whatever ran earlier.
    qv_setOutputSinks(nullptr);
    qv_setDefaultOutputSinks(nullptr);
    setMessageOutput(QV_MSGOUT_WINDOW);
    qv_fltkOutputSinks().destroyWindow(QV_OUTWIN_MESSAGE);

    testing::internal::CaptureStdout();
    putMessage("before any window");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "before any window\n");
    EXPECT_EQ(qv_fltkOutputSinks().window(QV_OUTWIN_MESSAGE), nullptr);

    // Without a current group, the new window does not become a child of some group left open.
    Fl_Group::current(nullptr);
    {
        // Constructing the window is enough to switch the default; it is never shown here.
        qv_Window window(0, 0, 64, 64, "defaults");
        testing::internal::CaptureStdout();
        putMessage("with a window");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        ASSERT_NE(qv_fltkOutputSinks().window(QV_OUTWIN_MESSAGE), nullptr);
        EXPECT_EQ(qv_fltkOutputSinks().windowLines(QV_OUTWIN_MESSAGE), (Lines{"with a window\t\t\t "}));

        // Stand-alone sinks that keep the added lines and ignore the other calls.
        struct Recorder : qv_OutputSinks {
            std::vector<std::string> lines;
            void alert(const std::string&) override {}
            void addWindowLines(qv_OutputWindowKind, const std::vector<std::string>& added) override
            {
                lines.insert(lines.end(), added.begin(), added.end());
            }
            void clearWindow(qv_OutputWindowKind) override {}
            void destroyWindow(qv_OutputWindowKind) override {}
        } recorder;
        qv_setOutputSinks(&recorder);
        putMessage("to the test");
        // Uninstalled before the recorder goes out of scope; from here the default sinks serve
        // again.
        qv_setOutputSinks(nullptr);
        EXPECT_EQ(recorder.lines, (Lines{"to the test\t\t\t "}));
        // Still one line: installed sinks replace the default ones and do not merely receive a
        // copy.
        EXPECT_EQ(qv_fltkOutputSinks().windowLines(QV_OUTWIN_MESSAGE).size(), 1u);
    }
    // The last window took the message window with it; the FLTK sinks stay the default,
    // so the next message opens a new one.
    EXPECT_EQ(qv_fltkOutputSinks().window(QV_OUTWIN_MESSAGE), nullptr);
    putMessage("after the window");
    ASSERT_NE(qv_fltkOutputSinks().window(QV_OUTWIN_MESSAGE), nullptr);
    // Returns the previous default, which proves it outlived the render window, and clears it at
    // the same time.
    EXPECT_EQ(qv_setDefaultOutputSinks(nullptr), &qv_fltkOutputSinks());
    qv_fltkOutputSinks().destroyWindow(QV_OUTWIN_MESSAGE);
}

}  // namespace
