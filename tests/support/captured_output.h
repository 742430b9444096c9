#ifndef QV_TESTS_MODEL_CAPTURE_H
#define QV_TESTS_MODEL_CAPTURE_H

#include "qvtoolkit/base/output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Records what the toolkit prints: error reports in full (through the alert destination)
// and message lines (through the message window, without the window's line suffix).
class CapturedOutput : public qv_OutputSinks {
public:
    CapturedOutput()
    {
        previous = qv_setOutputSinks(this);
        setErrorOutput(QV_ERROUT_ALERT);
        setMessageOutput(QV_MSGOUT_WINDOW);
    }
    ~CapturedOutput() override
    {
        setErrorOutput(QV_ERROUT_NONE);
        setMessageOutput(QV_MSGOUT_WINDOW);
        qv_setOutputSinks(previous);
    }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

    void alert(const std::string& text) override { errors.push_back(text); }
    void addWindowLines(qv_OutputWindowKind kind, const std::vector<std::string>& lines) override
    {
        static const std::string suffix = "\t\t\t ";
        if (kind != QV_OUTWIN_MESSAGE) return;
        for (const std::string& line : lines) messages.push_back(line.substr(0, line.size() - suffix.size()));
    }
    void clearWindow(qv_OutputWindowKind) override {}
    void destroyWindow(qv_OutputWindowKind) override {}

    // Returns the recorded error reports and forgets them.
    std::vector<std::string> takeErrors()
    {
        std::vector<std::string> taken;
        taken.swap(errors);
        return taken;
    }
    std::vector<std::string> takeMessages()
    {
        std::vector<std::string> taken;
        taken.swap(messages);
        return taken;
    }

    std::vector<std::string> errors;
    std::vector<std::string> messages;

private:
    qv_OutputSinks* previous = nullptr;
};

#endif
