/*
 * Shows the output channels' text through FLTK: alerts block in a dialog, while message and error
 * lines collect in two windows held in one array indexed by kind. The first lines sent to a kind
 * build its window; before that, and after destroyWindow, the other methods find an empty entry
 * and do nothing or answer null or an empty list. One process-wide instance can serve as the
 * default sinks or as the installed ones.
 */
#include "qvtoolkit/gui/gui_output_sinks.h"

#include <FL/Fl_Multi_Browser.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>

struct qv_FltkOutputSinks::OutputWindow {
    // The window owns the browser as its child.
    std::unique_ptr<Fl_Window> window;
    Fl_Multi_Browser* browser = nullptr;
};

namespace {

const char* windowTitle(qv_OutputWindowKind kind)
{
    return kind == QV_OUTWIN_ERROR ? "QV Error Window" : "QV PutStr Window";
}

// A kind other than the error kind maps to slot 0, so the index stays inside the two-element
// array.
int slot(qv_OutputWindowKind kind) { return kind == QV_OUTWIN_ERROR ? 1 : 0; }

}  // namespace

qv_FltkOutputSinks::qv_FltkOutputSinks() = default;

qv_FltkOutputSinks::~qv_FltkOutputSinks()
{
    // Each setter hands back the sinks it replaces, so they are taken out first and put back if
    // they are another object. Otherwise the channels would keep a pointer to this destroyed one.
    qv_OutputSinks* current = qv_setOutputSinks(nullptr);
    if (current != this) qv_setOutputSinks(current);
    qv_OutputSinks* defaults = qv_setDefaultOutputSinks(nullptr);
    if (defaults != this) qv_setDefaultOutputSinks(defaults);
}

void qv_FltkOutputSinks::alert(const std::string& text)
{
    // The text is shown as it is, never used as a format.
    fl_alert("%s", text.c_str());
}

void qv_FltkOutputSinks::addWindowLines(qv_OutputWindowKind kind,
                                        const std::vector<std::string>& lines)
{
    std::unique_ptr<OutputWindow>& entry = windows[slot(kind)];
    if (!entry) {
        entry = std::make_unique<OutputWindow>();
        entry->window = std::make_unique<Fl_Window>(320, 520, windowTitle(kind));
        // The new window is still FLTK's current group here, which makes the browser its child;
        // end() then keeps widgets made later out of it.
        entry->browser = new Fl_Multi_Browser(10, 10, 300, 500);
        entry->window->end();
        // Shown only now: a window the user closed stays hidden while lines keep coming.
        entry->window->show();
    }
    for (const std::string& line : lines) entry->browser->add(line.c_str());
    // FLTK limits the number to the last line, so this scrolls to the newest text.
    entry->browser->bottomline(99999999);
}

void qv_FltkOutputSinks::clearWindow(qv_OutputWindowKind kind)
{
    if (windows[slot(kind)]) windows[slot(kind)]->browser->clear();
}

void qv_FltkOutputSinks::destroyWindow(qv_OutputWindowKind kind) { windows[slot(kind)].reset(); }

Fl_Window* qv_FltkOutputSinks::window(qv_OutputWindowKind kind) const
{
    return windows[slot(kind)] ? windows[slot(kind)]->window.get() : nullptr;
}

Fl_Multi_Browser* qv_FltkOutputSinks::browser(qv_OutputWindowKind kind) const
{
    return windows[slot(kind)] ? windows[slot(kind)]->browser : nullptr;
}

std::vector<std::string> qv_FltkOutputSinks::windowLines(qv_OutputWindowKind kind) const
{
    std::vector<std::string> lines;
    if (const Fl_Multi_Browser* b = browser(kind)) {
        // FLTK numbers browser lines from 1, so the last index is size() itself.
        for (int i = 1; i <= b->size(); ++i) {
            const char* text = b->text(i);
            lines.push_back(text ? text : "");
        }
    }
    return lines;
}

qv_FltkOutputSinks& qv_fltkOutputSinks()
{
    static qv_FltkOutputSinks sinks;
    return sinks;
}

void qv_useFltkOutputSinksByDefault() { qv_setDefaultOutputSinks(&qv_fltkOutputSinks()); }

void qv_installFltkOutputSinks() { qv_setOutputSinks(&qv_fltkOutputSinks()); }
