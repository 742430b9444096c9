/*
 * Routes error reports and user messages to the console, a file or replaceable window sinks,
 * according to a mode held for each of the two channels. Errors become records in a queue, which
 * immediate modes print from at once and queued modes leave for printNextError. Messages are
 * written directly, without a queue. Both channels share the sinks for alerts and window lines. A
 * file mode needs its file opened first, otherwise its text is dropped.
 */
#include "qvtoolkit/base/output.h"

#include <cstdarg>
#include <cstdio>
#include <deque>
#include <iostream>

namespace {

struct ErrorRecord {
    std::string className;
    std::string functionName;
    int code = 0;
    std::string message;
    // False for a plain message, which recordText then returns without class, function or code.
    bool full = false;
};

class DefaultSinks final : public qv_OutputSinks {
public:
    void alert(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    void addWindowLines(qv_OutputWindowKind, const std::vector<std::string>& lines) override
    {
        // Must match the suffix that qv_outputWindowLines appends: its 4 characters are cut off by
        // length, without being compared.
        static const std::string suffix = "\t\t\t ";
        for (const std::string& line : lines)
            std::fprintf(stdout, "%s\n", line.substr(0, line.size() - suffix.size()).c_str());
        std::fflush(stdout);
    }
    void clearWindow(qv_OutputWindowKind) override {}
    void destroyWindow(qv_OutputWindowKind) override {}
};

DefaultSinks consoleSinks;
qv_OutputSinks* defaultSinks = nullptr;  // nullptr: the console ones
qv_OutputSinks* installedSinks = nullptr;

// Looked up at every use, so a change of sinks takes effect with the next output. Installed sinks
// win over the default ones, and those over the console.
qv_OutputSinks& sinks()
{
    if (installedSinks) return *installedSinks;
    return defaultSinks ? *defaultSinks : consoleSinks;
}

// The error channel: mode, FIFO queue and append-mode file.
struct ErrorChannel {
    int mode = QV_ERROUT_NONE;
    std::deque<ErrorRecord> queue;
    std::FILE* file = nullptr;

    ~ErrorChannel()
    {
        if (file) std::fclose(file);
    }
};

struct MessageChannel {
    int mode = QV_MSGOUT_WINDOW;
    std::FILE* file = nullptr;

    ~MessageChannel()
    {
        if (file) std::fclose(file);
    }
};

ErrorChannel& errorChannel()
{
    // Built on first use, so errors can be reported even while other static objects are being
    // constructed; the destructor closes the file at exit.
    static ErrorChannel channel;
    return channel;
}

MessageChannel& messageChannel()
{
    static MessageChannel channel;
    return channel;
}

// printf-style formatting cut to 1023 characters.
std::string formatV(const char* format, std::va_list args)
{
    char buffer[1024];
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    // A result above 1023 only means that the text was cut; the buffer is still terminated. A
    // negative one is a formatting error and gives an empty string.
    if (n < 0) return std::string();
    return std::string(buffer);
}

void report(ErrorRecord record)
{
    ErrorChannel& channel = errorChannel();
    // With output off the record is dropped, not kept for a later mode.
    if (channel.mode == QV_ERROUT_NONE) return;
    channel.queue.push_back(std::move(record));
    switch (channel.mode) {
    case QV_ERROUT_ALERT:
    case QV_ERROUT_STDERR:
    case QV_ERROUT_STDOUT:
    case QV_ERROUT_WINDOW:
    case QV_ERROUT_FILE:
        // Prints the oldest record, not necessarily the new one: with two records left from a
        // queued mode, a third report prints the first of them and leaves two waiting.
        printNextError();
        break;
    default:
        break;
    }
}

// Closes the channel's file when one is open, then opens fileName for appending.
bool reopenForAppending(std::FILE*& file, const std::string& fileName)
{
    // The old file is closed even if the new one cannot be opened; the pointer is then null and
    // appendLine writes nothing.
    if (file) std::fclose(file);
    file = std::fopen(fileName.c_str(), "a");
    return file != nullptr;
}

// One line to the channel's file, flushed so that it survives a crash; nothing without a file.
void appendLine(std::FILE* file, const std::string& text)
{
    if (!file) return;
    std::fprintf(file, "%s\n", text.c_str());
    std::fflush(file);
}

std::string recordText(const ErrorRecord& record)
{
    if (!record.full) return record.message;
    char codeText[64];
    std::snprintf(codeText, sizeof codeText, " -- ErrorCode %d\n", record.code);
    // Class "A", function "b", code 3 and message "m" give "A::b -- ErrorCode 3", a line break and
    // "m".
    return record.className + "::" + record.functionName + codeText + record.message;
}

}  // namespace

// Changes the mode only; records already queued stay and go wherever the new mode sends them.
void setErrorOutput(int mode) { errorChannel().mode = mode; }
int getErrorOutput() { return errorChannel().mode; }

bool openErrorFile(const std::string& fileName) { return reopenForAppending(errorChannel().file, fileName); }

void reportError(const std::string& className, const std::string& functionName, int code,
                 const std::string& message)
{
    report(ErrorRecord{className, functionName, code, message, true});
}

void reportError(const std::string& className, const std::string& functionName, int code)
{
    reportError(className, functionName, code, std::string());
}

void reportMessage(const std::string& message)
{
    report(ErrorRecord{std::string(), std::string(), 0, message, false});
}

void reportMessagef(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    std::string text = formatV(format, args);
    va_end(args);
    reportMessage(text);
}

bool printNextError()
{
    ErrorChannel& channel = errorChannel();
    if (channel.mode == QV_ERROUT_NONE || channel.queue.empty()) return false;
    // Taken off the queue before it is output, so a sink that reports an error itself does not
    // meet the same record again.
    const ErrorRecord record = std::move(channel.queue.front());
    channel.queue.pop_front();
    const std::string text = recordText(record);
    switch (channel.mode) {
    case QV_ERROUT_ALERT:
    case QV_ERROUT_ALERT_QUEUED:
        sinks().alert(text);
        break;
    case QV_ERROUT_STDERR:
    case QV_ERROUT_STDERR_QUEUED:
        std::fprintf(stderr, "%s\n", text.c_str());
        break;
    case QV_ERROUT_STDOUT:
    case QV_ERROUT_STDOUT_QUEUED:
        std::fprintf(stdout, "%s\n", text.c_str());
        break;
    case QV_ERROUT_WINDOW:
    case QV_ERROUT_WINDOW_QUEUED:
        sinks().addWindowLines(QV_OUTWIN_ERROR, qv_outputWindowLines(text));
        break;
    case QV_ERROUT_FILE:
        appendLine(channel.file, text);
        break;
    default:
        // In a mode without a case here the record is used up without output, and the result is
        // still true.
        break;
    }
    return true;
}

std::string formatString(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    std::string text = formatV(format, args);
    va_end(args);
    return text;
}

void setMessageOutput(int mode) { messageChannel().mode = mode; }
int getMessageOutput() { return messageChannel().mode; }

bool openMessageFile(const std::string& fileName)
{
    return reopenForAppending(messageChannel().file, fileName);
}

void putMessage(const std::string& text)
{
    MessageChannel& channel = messageChannel();
    switch (channel.mode) {
    case QV_MSGOUT_STDOUT:
        std::cout << text << '\n' << std::flush;
        break;
    case QV_MSGOUT_STDERR:
        std::cerr << text << '\n' << std::flush;
        break;
    case QV_MSGOUT_WINDOW:
        sinks().addWindowLines(QV_OUTWIN_MESSAGE, qv_outputWindowLines(text));
        break;
    case QV_MSGOUT_FILE:
        appendLine(channel.file, text);
        break;
    default:
        break;
    }
}

void putMessagef(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    std::string text = formatV(format, args);
    va_end(args);
    putMessage(text);
}

void clearMessageWindow() { sinks().clearWindow(QV_OUTWIN_MESSAGE); }

// The message mode stays as it is. In file mode later messages are dropped until openMessageFile
// is called again.
void closeMessageOutputs()
{
    sinks().destroyWindow(QV_OUTWIN_MESSAGE);
    MessageChannel& channel = messageChannel();
    if (channel.file) {
        std::fclose(channel.file);
        // Cleared so that neither the channel's destructor nor a reopening closes the same file
        // twice.
        channel.file = nullptr;
    }
}

void qv_alert(const std::string& text) { sinks().alert(text); }

// Splits at line feeds and appends the suffix to every piece. "a\nb" gives two lines and "a\n"
// one, as nothing follows the last line feed; an empty text gives none, while "\n" gives one line
// of suffix alone.
std::vector<std::string> qv_outputWindowLines(const std::string& text)
{
    static const std::string suffix = "\t\t\t ";
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    for (std::string::size_type lf; (lf = text.find('\n', start)) != std::string::npos; start = lf + 1)
        lines.push_back(text.substr(start, lf - start) + suffix);
    if (start < text.size()) lines.push_back(text.substr(start) + suffix);
    return lines;
}

// Returns the previous sinks so that a caller can put them back; null removes the installed ones.
// The pointer is not owned, so the object must live for as long as it is installed.
qv_OutputSinks* qv_setOutputSinks(qv_OutputSinks* newSinks)
{
    qv_OutputSinks* previous = installedSinks;
    installedSinks = newSinks;
    return previous;
}

// Sets the fallback used while no sinks are installed; null brings back the console ones.
qv_OutputSinks* qv_setDefaultOutputSinks(qv_OutputSinks* newSinks)
{
    qv_OutputSinks* previous = defaultSinks;
    defaultSinks = newSinks;
    return previous;
}
