// A small windowed program that uses the output channels as any program would, without
// choosing where they go: with a render window, messages must reach the message window,
// window-mode errors the error window and alert-mode errors modal alerts. Given
// "--no-window" it never makes a window, and everything must reach the console instead.
// Driven from outside by output_windows_test.sh.
#include "qvtoolkit/base/output.h"
#include "qvtoolkit/gui/window.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

void useTheChannels()
{
    putMessage("message line");
    setErrorOutput(QV_ERROUT_WINDOW_QUEUED);
    reportError("qv_Probe", "queuedWindow", 8, "error window line");
    printNextError();
    setErrorOutput(QV_ERROUT_WINDOW);
    reportMessage("second error window line");
    setErrorOutput(QV_ERROUT_ALERT);
    reportError("qv_Probe", "alert", 1, "first alert");  // returns when the alert is closed
    setErrorOutput(QV_ERROUT_ALERT_QUEUED);
    reportError("qv_Probe", "queuedAlert", 2, "second alert");
    printNextError();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--no-window") == 0) {
        useTheChannels();
        std::printf("done\n");
        return 0;
    }
    auto top = std::make_unique<Fl_Window>(256, 256, "Output Windows Probe");
    auto window = std::make_unique<qv_Window>(0, 0, 256, 256, "QV Window");
    top->end();
    top->show();
    top->wait_for_expose();
    Fl::flush();
    useTheChannels();
    std::printf("done\n");
    std::fflush(stdout);
    window.reset();
    top.reset();
    return 0;
}
