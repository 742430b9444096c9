#ifndef QVTOOLKIT_BASE_OUTPUT_H
#define QVTOOLKIT_BASE_OUTPUT_H

#include <string>
#include <vector>

// Process-wide error and message channels. Error output is off until a mode is chosen;
// messages go to the message window by default. Windows and alert dialogs are reached
// through qv_OutputSinks: a program that opens a render window gets FLTK's alert and
// output windows (see gui/gui_output_sinks.h); one that never does writes them to the console.

enum qv_ErrorOutput {
    QV_ERROUT_NONE = 0,
    QV_ERROUT_ALERT = 1,
    QV_ERROUT_ALERT_QUEUED = 2,
    QV_ERROUT_STDERR = 3,
    QV_ERROUT_STDERR_QUEUED = 4,
    QV_ERROUT_STDOUT = 5,
    QV_ERROUT_STDOUT_QUEUED = 6,
    QV_ERROUT_WINDOW = 7,
    QV_ERROUT_WINDOW_QUEUED = 8,
    QV_ERROUT_FILE = 9
};

enum qv_MessageOutput {
    QV_MSGOUT_NONE = 0,
    QV_MSGOUT_STDOUT = 1,
    QV_MSGOUT_STDERR = 2,
    QV_MSGOUT_WINDOW = 3,
    QV_MSGOUT_FILE = 4
};

// Error channel.
void setErrorOutput(int mode);
int getErrorOutput();
bool openErrorFile(const std::string& fileName);
void reportError(const std::string& className, const std::string& functionName, int code,
                 const std::string& message);
void reportError(const std::string& className, const std::string& functionName, int code);
void reportMessage(const std::string& message);
void reportMessagef(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool printNextError();
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Message channel.
void setMessageOutput(int mode);
int getMessageOutput();
bool openMessageFile(const std::string& fileName);
void putMessage(const std::string& text);
void putMessagef(const char* format, ...) __attribute__((format(printf, 1, 2)));
void clearMessageWindow();

// Called when the last render window goes: forgets the message window and closes the
// message file; the next window message creates a new window.
void closeMessageOutputs();

// Shows text in a modal alert through the installed sink (the text is not a format).
void qv_alert(const std::string& text);

// Which of the two output windows a sink call is about.
enum qv_OutputWindowKind { QV_OUTWIN_MESSAGE = 0, QV_OUTWIN_ERROR = 1 };

// The lines a text adds to an output window: split at every line feed, each piece
// (empty ones too) followed by "\t\t\t "; a non-empty last piece is added the same way.
std::vector<std::string> qv_outputWindowLines(const std::string& text);

// Where alerts and window lines go. The default sinks write alerts to standard error and
// window lines (without their suffix) to standard output, so that a program without a
// display still shows them, until a render window makes the window sinks the default.
class qv_OutputSinks {
public:
    virtual ~qv_OutputSinks() = default;
    virtual void alert(const std::string& text) = 0;
    // Adds browser lines (already suffixed) to the window, creating and showing it on first use.
    virtual void addWindowLines(qv_OutputWindowKind kind, const std::vector<std::string>& lines) = 0;
    // Removes all lines when the window exists.
    virtual void clearWindow(qv_OutputWindowKind kind) = 0;
    // Destroys the window when it exists.
    virtual void destroyWindow(qv_OutputWindowKind kind) = 0;
};

// Installs sinks that take the place of the defaults (not owned; nullptr goes back to the
// defaults). Returns the previously installed ones. Tests and embedding programs use this.
qv_OutputSinks* qv_setOutputSinks(qv_OutputSinks* sinks);

// Makes sinks the defaults (not owned; nullptr restores the console ones). Returns the
// previous defaults, nullptr for the console ones. The render window calls this.
qv_OutputSinks* qv_setDefaultOutputSinks(qv_OutputSinks* sinks);

#endif
