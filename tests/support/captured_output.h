#ifndef QV_TESTS_SUPPORT_CAPTURED_OUTPUT_H
#define QV_TESTS_SUPPORT_CAPTURED_OUTPUT_H

// What the toolkit prints, caught for comparison: CapturedOutput records the channels
// through the output sinks while it lives; capturedStdout() returns what a call writes
// with both channels sent to standard output.

#include "qvtoolkit/base/output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Where a CapturedOutput sends the error channel.
enum class ErrorCapture {
    // Each error report arrives whole, as the alert destination receives it. Alerts the
    // toolkit shows itself cannot be told apart from reports then: they count as errors too.
    ALERTS,
    // Error output goes to the error window (immediate mode): one entry per printed line,
    // kept apart from the alerts the toolkit shows itself.
    WINDOW_LINES,
};

// Records what the toolkit prints while it lives: the error channel (routed as chosen),
// the message channel's lines (through the message window) and every alert. Window lines
// are recorded without the window's line suffix. The previous sinks and channel modes come
// back when it goes.
class CapturedOutput : public qv_OutputSinks {
public:
    explicit CapturedOutput(ErrorCapture errorRoute = ErrorCapture::ALERTS) : route(errorRoute)
    {
        previousSinks = qv_setOutputSinks(this);
        previousErrorMode = getErrorOutput();
        previousMessageMode = getMessageOutput();
        setErrorOutput(route == ErrorCapture::ALERTS ? QV_ERROUT_ALERT : QV_ERROUT_WINDOW);
        setMessageOutput(QV_MSGOUT_WINDOW);
    }
    ~CapturedOutput() override
    {
        setErrorOutput(previousErrorMode);
        setMessageOutput(previousMessageMode);
        qv_setOutputSinks(previousSinks);
    }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

    void alert(const std::string& text) override
    {
        alerts.push_back(text);
        if (route == ErrorCapture::ALERTS) errors.push_back(text);
    }
    void addWindowLines(qv_OutputWindowKind kind, const std::vector<std::string>& lines) override
    {
        std::vector<std::string>* target = nullptr;
        if (kind == QV_OUTWIN_MESSAGE) target = &messages;
        if (kind == QV_OUTWIN_ERROR && route == ErrorCapture::WINDOW_LINES) target = &errors;
        if (target == nullptr) return;
        // A line without the suffix is kept whole, so that a comparison shows it.
        static const std::string suffix = "\t\t\t ";
        for (const std::string& line : lines) {
            const bool suffixed = line.size() >= suffix.size() &&
                                  line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0;
            target->push_back(suffixed ? line.substr(0, line.size() - suffix.size()) : line);
        }
    }
    void clearWindow(qv_OutputWindowKind) override {}
    void destroyWindow(qv_OutputWindowKind) override {}

    // Returns the recorded error output and forgets it.
    std::vector<std::string> takeErrors() { return take(errors); }
    // Returns the recorded message lines and forgets them.
    std::vector<std::string> takeMessages() { return take(messages); }

    // ALERTS: one entry per error report (and per alert); WINDOW_LINES: one per printed line.
    std::vector<std::string> errors;
    std::vector<std::string> messages;
    // Every alert shown, whatever the route.
    std::vector<std::string> alerts;

private:
    static std::vector<std::string> take(std::vector<std::string>& recorded)
    {
        std::vector<std::string> taken;
        taken.swap(recorded);
        return taken;
    }

    ErrorCapture route;
    qv_OutputSinks* previousSinks = nullptr;
    int previousErrorMode = QV_ERROUT_NONE;
    int previousMessageMode = QV_MSGOUT_WINDOW;
};

// Runs f with the message and the error channel both writing to standard output and
// returns what was written, the two channels interleaved as printed. The previous modes
// come back afterwards.
template <class F>
std::string capturedStdout(F&& f)
{
    const int messageMode = getMessageOutput();
    const int errorMode = getErrorOutput();
    setMessageOutput(QV_MSGOUT_STDOUT);
    setErrorOutput(QV_ERROUT_STDOUT);
    testing::internal::CaptureStdout();
    f();
    std::string text = testing::internal::GetCapturedStdout();
    setMessageOutput(messageMode);
    setErrorOutput(errorMode);
    return text;
}

#endif
