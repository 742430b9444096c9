#ifndef QV_TESTS_ACTOR_SUPPORT_H
#define QV_TESTS_ACTOR_SUPPORT_H

#include <string>
#include <vector>

#include "qvtoolkit/base/output.h"

// Collects alerts and error output while it lives; error output goes to the error window
// sink (immediate mode), so the two channels can be told apart.
class CapturedOutput : public qv_OutputSinks {
public:
    CapturedOutput()
    {
        previousSinks = qv_setOutputSinks(this);
        previousMode = getErrorOutput();
        setErrorOutput(QV_ERROUT_WINDOW);
    }
    ~CapturedOutput() override
    {
        setErrorOutput(previousMode);
        qv_setOutputSinks(previousSinks);
    }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

    void alert(const std::string& text) override { alerts.push_back(text); }
    void addWindowLines(qv_OutputWindowKind kind, const std::vector<std::string>& lines) override
    {
        if (kind != QV_OUTWIN_ERROR) return;
        // Window lines carry a fixed suffix; the report texts are what the tests compare.
        const std::string suffix = "\t\t\t ";
        for (const std::string& line : lines)
            errors.push_back(line.size() >= suffix.size() ? line.substr(0, line.size() - suffix.size()) : line);
    }
    void clearWindow(qv_OutputWindowKind) override {}
    void destroyWindow(qv_OutputWindowKind) override {}

    std::vector<std::string> alerts;
    std::vector<std::string> errors;  // one entry per printed line

private:
    qv_OutputSinks* previousSinks = nullptr;
    int previousMode = QV_ERROUT_NONE;
};

inline std::string actorFixture(const std::string& name)
{
    return std::string(QV_FIXTURE_DIR) + "/actor/" + name;
}

// The stick character and its motions.
inline std::string qvmFixture(const std::string& name)
{
    return std::string(QV_FIXTURE_DIR) + "/qvm/" + name;
}

#endif
