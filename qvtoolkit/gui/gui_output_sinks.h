#ifndef QVTOOLKIT_GUI_GUI_OUTPUT_SINKS_H
#define QVTOOLKIT_GUI_GUI_OUTPUT_SINKS_H

#include "qvtoolkit/base/output.h"

#include <memory>
#include <string>
#include <vector>

class Fl_Window;
class Fl_Multi_Browser;

// The output channels' sinks on FLTK: alerts in fl_alert's modal dialog, and the message
// and error windows, each a 320 x 520 window holding one multi-line browser.
class qv_FltkOutputSinks final : public qv_OutputSinks {
public:
    qv_FltkOutputSinks();
    // Destroys both windows and uninstalls itself when it is the installed or the default sink.
    ~qv_FltkOutputSinks() override;
    qv_FltkOutputSinks(const qv_FltkOutputSinks&) = delete;
    qv_FltkOutputSinks& operator=(const qv_FltkOutputSinks&) = delete;

    void alert(const std::string& text) override;
    void addWindowLines(qv_OutputWindowKind kind, const std::vector<std::string>& lines) override;
    void clearWindow(qv_OutputWindowKind kind) override;
    void destroyWindow(qv_OutputWindowKind kind) override;

    // The window of a kind and its browser, or nullptr while it does not exist.
    Fl_Window* window(qv_OutputWindowKind kind) const;
    Fl_Multi_Browser* browser(qv_OutputWindowKind kind) const;
    // The browser's lines as stored (empty when the window does not exist).
    std::vector<std::string> windowLines(qv_OutputWindowKind kind) const;

private:
    struct OutputWindow;
    std::unique_ptr<OutputWindow> windows[2];
};

// The process-wide FLTK sinks, created on first use and destroyed at exit.
qv_FltkOutputSinks& qv_fltkOutputSinks();

// Makes the process-wide FLTK sinks the channels' defaults. Every render window does this
// when it is made, so a program that opens one shows alerts and output windows without
// asking; sinks installed with qv_setOutputSinks still take precedence.
void qv_useFltkOutputSinksByDefault();

// Installs the process-wide FLTK sinks in place of any others (tests use this).
void qv_installFltkOutputSinks();

#endif
