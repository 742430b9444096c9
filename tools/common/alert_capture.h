#ifndef QV_TOOLS_COMMON_ALERT_CAPTURE_H
#define QV_TOOLS_COMMON_ALERT_CAPTURE_H

// While it lives, the toolkit's alerts and output-window lines are kept here instead of
// being shown: a program loading files reports them in its load report, and a viewer shows
// no modal box for a file it could partly read. The previous sinks come back afterwards.

#include <string>
#include <vector>

#include "qvtoolkit/base/output.h"

namespace qvtools {

class AlertCapture : public qv_OutputSinks {
public:
    AlertCapture();
    ~AlertCapture() override;
    AlertCapture(const AlertCapture&) = delete;
    AlertCapture& operator=(const AlertCapture&) = delete;

    void alert(const std::string& text) override;
    void addWindowLines(qv_OutputWindowKind kind, const std::vector<std::string>& lines) override;
    void clearWindow(qv_OutputWindowKind) override {}
    void destroyWindow(qv_OutputWindowKind) override {}

    // Every alert so far, in order, joined by "; ".
    std::string text() const;
    bool empty() const { return alerts.empty(); }

private:
    qv_OutputSinks* previous;
    std::vector<std::string> alerts;
};

}  // namespace qvtools

#endif
