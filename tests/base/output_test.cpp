/*
 * Checks where error reports and messages end up under the output modes: a console stream, a file,
 * an alert, a window line or nowhere. The modes, the queue of reports and the installed sinks
 * outlive a single test, so the Output fixture swaps in a RecordingSinks, empties the queue before
 * and after each test and resets the modes at the end. Its tests select a mode, report something,
 * then compare captured streams, files or recorded calls. OutputDefaults does its own swapping
 * because it must start with no sinks installed.
 */
#include "qvtoolkit/base/output.h"

#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

// Keeps the arguments of each call in call order, so that tests can compare alerts and window
// lines without a display.
struct RecordingSinks : qv_OutputSinks {
    std::vector<std::string> alerts;
    std::vector<std::pair<int, std::string>> lines;  // window kind, line
    std::vector<int> cleared, destroyed;
    void alert(const std::string& text) override { alerts.push_back(text); }
    void addWindowLines(qv_OutputWindowKind kind, const std::vector<std::string>& added) override
    {
        for (const auto& line : added) lines.emplace_back(kind, line);
    }
    void clearWindow(qv_OutputWindowKind kind) override { cleared.push_back(kind); }
    void destroyWindow(qv_OutputWindowKind kind) override { destroyed.push_back(kind); }
};

class Output : public testing::Test {
protected:
    void SetUp() override
    {
        previous = qv_setOutputSinks(&sinks);
        // drainQueue() leaves error mode 99 behind, so a test that reports errors must choose its
        // mode first.
        drainQueue();
    }
    void TearDown() override
    {
        // Drained first, because drainQueue() changes the error mode that the next line resets.
        // The window mode restored for messages is the one
        // MessageWindowGetsOneSuffixedLinePerPiece expects to find. The old sinks must be back
        // before the member `sinks` is destroyed.
        drainQueue();
        setErrorOutput(QV_ERROUT_NONE);
        setMessageOutput(QV_MSGOUT_WINDOW);
        qv_setOutputSinks(previous);
    }
    static void drainQueue()
    {
        setErrorOutput(99);  // any unknown mode removes records without output
        while (printNextError()) {
        }
    }
    static std::string readFile(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    RecordingSinks sinks;
    qv_OutputSinks* previous = nullptr;
};

// The report without a final line feed: an alert gets it as it stands, while the streams and the
// file add one.
const char* const kFullText = "qv_Material::setAlpha -- ErrorCode 1\nAlpha Value Error.";

TEST_F(Output, ModeZeroNeitherPrintsNorQueues)
{
    setErrorOutput(QV_ERROUT_NONE);
    reportError("qv_Material", "setAlpha", 1, "Alpha Value Error.");
    // A queued mode is selected so that printNextError() would find the report if mode zero had
    // kept it.
    setErrorOutput(QV_ERROUT_STDERR_QUEUED);
    EXPECT_FALSE(printNextError());
}

TEST_F(Output, ImmediateModesPrintTheFullReportAtItsDestination)
{
    setErrorOutput(QV_ERROUT_STDERR);
    CaptureStderr();
    reportError("qv_Material", "setAlpha", 1, "Alpha Value Error.");
    EXPECT_EQ(GetCapturedStderr(), std::string(kFullText) + "\n");

    setErrorOutput(QV_ERROUT_STDOUT);
    CaptureStdout();
    reportMessage("plain");
    reportError("qv_Window", "draw", 2);
    // Without a text the report still ends in the line feed after its code, and the stream adds
    // its own, hence two.
    EXPECT_EQ(GetCapturedStdout(), "plain\nqv_Window::draw -- ErrorCode 2\n\n");

    setErrorOutput(QV_ERROUT_ALERT);
    reportError("qv_Material", "setAlpha", 1, "Alpha Value Error.");
    ASSERT_EQ(sinks.alerts.size(), 1u);
    EXPECT_EQ(sinks.alerts[0], kFullText);

    setErrorOutput(QV_ERROUT_WINDOW);
    reportError("qv_Material", "setAlpha", 1, "Alpha Value Error.");
    // The window gets the report split at its line feed, one entry per line, each ending in three
    // tabs and a space.
    const std::vector<std::pair<int, std::string>> expected = {
        {QV_OUTWIN_ERROR, "qv_Material::setAlpha -- ErrorCode 1\t\t\t "},
        {QV_OUTWIN_ERROR, "Alpha Value Error.\t\t\t "}};
    EXPECT_EQ(sinks.lines, expected);
}

TEST_F(Output, QueuedModesPrintOldestFirstWhenAsked)
{
    setErrorOutput(QV_ERROUT_ALERT_QUEUED);
    reportMessage("first");
    reportMessage("second");
    EXPECT_TRUE(sinks.alerts.empty());
    EXPECT_TRUE(printNextError());
    EXPECT_TRUE(printNextError());
    EXPECT_FALSE(printNextError());
    EXPECT_EQ(sinks.alerts, (std::vector<std::string>{"first", "second"}));

    // Records left queued come out one per later report, before the newer ones.
    setErrorOutput(QV_ERROUT_STDOUT_QUEUED);
    reportMessage("old");
    setErrorOutput(QV_ERROUT_STDOUT);
    CaptureStdout();
    reportMessage("new");
    // One report prints one record, so only "old" appears here; TearDown() removes what is still
    // queued.
    EXPECT_EQ(GetCapturedStdout(), "old\n");
}

TEST_F(Output, UnknownModeQueuesAndDropsWithoutOutput)
{
    // Shows the behaviour drainQueue() relies on: the first printNextError() removes the record
    // silently and the second finds the queue empty.
    setErrorOutput(12);
    CaptureStdout();
    CaptureStderr();
    reportMessage("x");
    EXPECT_TRUE(printNextError());
    EXPECT_FALSE(printNextError());
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_TRUE(sinks.alerts.empty());
}

TEST_F(Output, FormattedTextIsCutAt1023Characters)
{
    const std::string longText(2000, 'x');
    EXPECT_EQ(formatString("%s", longText.c_str()).size(), 1023u);
    EXPECT_EQ(formatString("%d-%s", 7, "a"), "7-a");

    setErrorOutput(QV_ERROUT_ALERT);
    reportMessagef("%s", longText.c_str());
    ASSERT_EQ(sinks.alerts.size(), 1u);
    EXPECT_EQ(sinks.alerts[0].size(), 1023u);
}

TEST_F(Output, ErrorFileIsAppendedAndReopened)
{
    const ScratchDir scratch;
    const std::string path = scratch.file("errors.txt");
    {
        // Written beforehand, so that truncating on open would lose "kept". The temporary stream
        // closes the file at the end of this statement.
        std::ofstream(path) << "kept\n";
    }
    ASSERT_TRUE(openErrorFile(path));
    setErrorOutput(QV_ERROUT_FILE);
    reportError("qv_Material", "setAlpha", 1, "Alpha Value Error.");
    ASSERT_TRUE(openErrorFile(path));  // closes and reopens for appending
    reportMessage("tail");
    // Read while the error file is still open, so the last report must reach it without waiting
    // for a close.
    EXPECT_EQ(readFile(path), std::string("kept\n") + kFullText + "\ntail\n");
    EXPECT_FALSE(openErrorFile(scratch.file("no/such/dir/errors.txt")));
    reportMessage("goes nowhere");  // no file: silently skipped
}

TEST_F(Output, MessageModesWriteToTheirDestinations)
{
    setMessageOutput(QV_MSGOUT_STDOUT);
    CaptureStdout();
    putMessage("to stdout");
    EXPECT_EQ(GetCapturedStdout(), "to stdout\n");

    setMessageOutput(QV_MSGOUT_STDERR);
    CaptureStderr();
    putMessagef("%d%%", 50);
    EXPECT_EQ(GetCapturedStderr(), "50%\n");

    setMessageOutput(QV_MSGOUT_NONE);
    CaptureStdout();
    putMessage("nothing");
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_TRUE(sinks.lines.empty());

    // Mode 4 without an open file writes nothing; with one, text and a line feed.
    closeMessageOutputs();
    setMessageOutput(QV_MSGOUT_FILE);
    putMessage("lost");
    const ScratchDir scratch;
    const std::string path = scratch.file("messages.txt");
    ASSERT_TRUE(openMessageFile(path));
    putMessage("saved");
    closeMessageOutputs();
    putMessage("after close");
    // "lost" was not saved up for the file opened later, and "after close" did not reopen it.
    EXPECT_EQ(readFile(path), "saved\n");
}

TEST_F(Output, MessageWindowGetsOneSuffixedLinePerPiece)
{
    EXPECT_EQ(getMessageOutput(), QV_MSGOUT_WINDOW);
    // Three lines result: "a", an empty one and "b". The final line feed ends "b" and starts no
    // fourth.
    putMessage("a\n\nb\n");
    const std::vector<std::pair<int, std::string>> expected = {
        {QV_OUTWIN_MESSAGE, "a\t\t\t "}, {QV_OUTWIN_MESSAGE, "\t\t\t "}, {QV_OUTWIN_MESSAGE, "b\t\t\t "}};
    EXPECT_EQ(sinks.lines, expected);

    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"\n", {"\t\t\t "}},
        {"x", {"x\t\t\t "}},
        {"x\ny", {"x\t\t\t ", "y\t\t\t "}},
    };
    for (const Case& c : cases) EXPECT_EQ(qv_outputWindowLines(c.text), c.lines) << c.text;

    clearMessageWindow();
    closeMessageOutputs();
    EXPECT_EQ(sinks.cleared, std::vector<int>{QV_OUTWIN_MESSAGE});
    EXPECT_EQ(sinks.destroyed, std::vector<int>{QV_OUTWIN_MESSAGE});
}

// Without installed sinks the defaults serve: the console ones until a program makes other
// sinks its defaults (a render window does); installed sinks take precedence over both.
TEST(OutputDefaults, ConsoleUntilOtherDefaultsAreSetInstalledSinksFirst)
{
    // Null uninstalls whatever sinks were there; the returned pointer is kept to put them back at
    // the end.
    qv_OutputSinks* installed = qv_setOutputSinks(nullptr);
    setErrorOutput(QV_ERROUT_ALERT);

    CaptureStderr();
    CaptureStdout();
    reportMessage("to the console");
    putMessage("line");
    EXPECT_EQ(GetCapturedStdout(), "line\n");
    EXPECT_EQ(GetCapturedStderr(), "to the console\n");

    RecordingSinks defaults;
    EXPECT_EQ(qv_setDefaultOutputSinks(&defaults), nullptr);
    CaptureStderr();
    CaptureStdout();
    reportMessage("alert");
    putMessage("window");
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(defaults.alerts, std::vector<std::string>{"alert"});
    EXPECT_EQ(defaults.lines, (std::vector<std::pair<int, std::string>>{{QV_OUTWIN_MESSAGE, "window\t\t\t "}}));

    RecordingSinks test;
    // Installed sinks now win: the alert count of `defaults` stays at 1 until they are removed,
    // then rises to 2.
    qv_setOutputSinks(&test);
    reportMessage("to the test");
    EXPECT_EQ(test.alerts, std::vector<std::string>{"to the test"});
    EXPECT_EQ(defaults.alerts.size(), 1u);
    qv_setOutputSinks(nullptr);
    reportMessage("back to the defaults");
    EXPECT_EQ(defaults.alerts.size(), 2u);

    // The defaults must be taken out before the local object they point to goes out of scope.
    EXPECT_EQ(qv_setDefaultOutputSinks(nullptr), &defaults);
    CaptureStderr();
    reportMessage("console again");
    EXPECT_EQ(GetCapturedStderr(), "console again\n");
    EXPECT_EQ(defaults.alerts.size(), 2u);

    setErrorOutput(QV_ERROUT_NONE);
    qv_setOutputSinks(installed);
}

}  // namespace
