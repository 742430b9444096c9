/*
 * Builds the viewer window and drives it from a polling loop instead of widget callbacks. The
 * constructor puts the readable files into the scene, lays out the report and status lines and
 * places the camera. Each pass of the loop then lets FLTK deliver events, turns pointer and keys
 * into camera or motion changes, advances playback and redraws. Those changes only raise a shared
 * dirty flag, so several in one pass cost one stage update. Picking comes last, so that it sees
 * the updated stage.
 */
#include "tools/qvview/viewer.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Window.H>

#include <chrono>
#include <cmath>
#include <cstdio>

#include "qvtoolkit/gui/window.h"
#include "qvtoolkit/scene/scene.h"
#include "tools/common/readers.h"
#include "tools/common/report_text.h"

namespace qvtools {

namespace {

constexpr int kLineHeight = 18;
constexpr int kMaxReportLines = 6;
constexpr double kFrameSeconds = 1.0 / 60.0;
// Degrees of turn per pixel of drag; zoom per wheel step.
constexpr double kTurnPerPixel = 0.5;
constexpr double kZoomStep = 1.15;

// Seconds on a clock that is never set back; only differences between two calls mean anything.
double now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// The top window keeps the key presses it is sent, in order. Polling the key state would
// miss a short press while a slow frame is drawn; events queue up instead (a held key
// repeats as the keyboard repeats it).
class Viewer::Keys : public Fl_Window {
public:
    Keys(int w, int h) : Fl_Window(w, h) {}

    int handle(int event) override
    {
        // FLTK offers a key as a shortcut when no widget took it as a keyboard event. Accepting
        // both catches it either way, and returning 1 ends the search, so one press is queued
        // once.
        if (event == FL_KEYBOARD || event == FL_SHORTCUT) {
            const int key = Fl::event_key();
            if (key == ' ' || key == 'f' || key == FL_Left || key == FL_Right || key == FL_Up || key == FL_Down) {
                pressed.push_back(key);
                return 1;
            }
        }
        return Fl_Window::handle(event);
    }

    // The presses since the last call, in order.
    std::vector<int> take()
    {
        std::vector<int> keys;
        keys.swap(pressed);
        return keys;
    }

private:
    std::vector<int> pressed;
};

Viewer::Viewer(std::vector<std::unique_ptr<FileContent>> files, const ViewerSettings& settings)
    : contents(std::move(files))
{
    std::vector<std::string> lines;
    std::vector<const FileContent*> shown;
    for (const auto& content : contents) {
        fileNames += (fileNames.empty() ? "" : " ") + baseName(content->path);
        for (const std::string& text : reportLines(*content)) lines.push_back(text);
        // A failed file still gives its name and report lines, but stays out of the scene and the
        // framing.
        if (content->report.failed()) continue;
        content->addToScene(stage.getScene());
        shown.push_back(content.get());
        // The first readable file with an animation is the one the keys and playback control.
        if (!animation && content->getAnimation()) animation = content->getAnimation();
    }
    if (fileNames.empty()) fileNames = "(no file)";

    // The report panel shows every line when something failed or was left out, else the
    // counts of each file.
    const int reportLines = std::min(static_cast<int>(lines.size()), kMaxReportLines);
    // One line more than the report, for the status: three report lines give (3 + 1) * 18 + 6 = 78
    // pixels.
    const int panel = (reportLines + 1) * kLineHeight + 6;
    auto window = std::make_unique<Keys>(settings.width, settings.height + panel);
    keys = window.get();
    top = std::move(window);
    // Widgets made between the window's constructor and end() become its children, and the window
    // deletes them; the raw pointers here own nothing.
    view = new qv_Window(0, 0, settings.width, settings.height, "qvview render area");
    report = new Fl_Box(4, settings.height + 2, settings.width - 8, reportLines * kLineHeight);
    report->align(FL_ALIGN_INSIDE | FL_ALIGN_TOP_LEFT);
    report->labelsize(12);
    report->labelfont(FL_COURIER);
    std::string text;
    for (int i = 0; i < reportLines; ++i) text += (i ? "\n" : "") + lines[static_cast<std::size_t>(i)];
    if (static_cast<int>(lines.size()) > kMaxReportLines)
        text += " (and " + std::to_string(lines.size() - kMaxReportLines) + " more lines on the console)";
    // The text is a local string, so the label needs its own copy.
    report->copy_label(text.c_str());
    status = new Fl_Box(4, settings.height + 2 + reportLines * kLineHeight, settings.width - 8, kLineHeight + 2);
    status->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
    status->labelsize(12);
    top->end();
    // Resizing the window changes the height of the picture, not of the panel below it.
    top->resizable(view);

    stage.setBackground(settings.background[0], settings.background[1], settings.background[2]);
    if (!shown.empty()) setDefaultDirection(stage.getOrbit(), *shown.front());
    stage.frame(shown, static_cast<double>(settings.width) / settings.height);
    // Applied after framing, so that the given values win; with only two of them the distance
    // stays as it was after framing.
    if (settings.cameraGiven) {
        stage.getOrbit().azimuth = settings.camera[0];
        stage.getOrbit().elevation = settings.camera[1];
        if (settings.camera.size() == 3) stage.getOrbit().distance = settings.camera[2];
    }
    stage.apply();
    view->bindScene(&stage.getScene());
    highlight = std::make_unique<PickHighlight>(stage.getScene());

    if (animation) {
        const int chosen = settings.motion.empty() ? 0 : animation->findMotion(settings.motion);
        selectMotion(chosen < 0 ? 0 : chosen);
        playing = settings.play;
    }
    setTitle();
    // Needed again here: selectMotion wrote the status before playing was set.
    showStatus();
}

Viewer::~Viewer()
{
    // Made on the stage's scene, so it goes while both scene and window still exist.
    highlight.reset();
    // The window and its render area go before the scene they draw.
    top.reset();
}

void Viewer::run()
{
    top->show();
    playClock = now();
    while (top->shown()) {
        Fl::wait(0.005);
        // The wait may have handled the closing of the window; nothing below should poll or draw
        // it then.
        if (!top->shown()) break;
        pollInput();
        if (animation && playing) {
            // Playback at 60 frames a second, whatever the loop's pace.
            const double t = now();
            int frames = 0;
            // Whole frames are taken off the clock and the rest is carried over: 40 ms late gives
            // two frames and leaves 6.7 ms.
            while (playClock + kFrameSeconds <= t && frames < 4) {
                playClock += kFrameSeconds;
                animation->advance(motion);
                ++frames;
            }
            // After a long stall the backlog is dropped: of 200 ms, four frames are played and the
            // other 133 ms skipped, so the motion doesn't race to catch up.
            if (playClock + kFrameSeconds <= t) playClock = t;
            if (frames > 0) {
                dirty = true;
                showStatus();
            }
        }
        if (dirty) {
            stage.apply();
            view->redraw();
            dirty = false;
            pickedX = -2;  // what lies under the pointer may have changed
        }
        if (view->hasBeenDrawn()) pick();
    }
}

void Viewer::pollInput()
{
    // Returning before the keys are taken leaves early presses queued until the first draw.
    if (!view->hasBeenDrawn()) return;
    int x = -1, y = -1;
    view->getMousePosition(x, y, true);
    const bool inside = x >= 0;
    const bool leftButton = view->getMouseButtonState(QV_MOUSE_LEFT, true);
    const bool rightButton = view->getMouseButtonState(QV_MOUSE_RIGHT, true);
    // Both positions must be inside: leaving at x = 600 and coming back at x = 10 would otherwise
    // turn the camera by 295 degrees at once.
    if (inside && lastX >= 0 && (x != lastX || y != lastY)) {
        const int dx = x - lastX, dy = y - lastY;
        if (leftButton) {
            stage.turn(-dx * kTurnPerPixel, dy * kTurnPerPixel);
            dirty = true;
        } else if (rightButton) {
            // Pixels to fractions of the distance at the target: the view is 2 tan(20 deg)
            // distances high.
            const double perPixel = 2.0 * std::tan(20.0 * 3.141592653589793 / 180.0) / view->h();
            stage.pan(-dx * perPixel, dy * perPixel);
            dirty = true;
        }
    }
    // Kept up to date without a button too, so a drag starts from where the button went down.
    lastX = inside ? x : -1;
    lastY = inside ? y : -1;

    const int wheel = inside ? view->getWheelDelta() : 0;
    if (wheel != 0) {
        // Steps multiply: two in one pass give 1.15 * 1.15 = 1.3225, and a negative count gives
        // the inverse factor.
        stage.zoom(std::pow(kZoomStep, wheel));
        dirty = true;
    }

    for (const int key : keys->take()) pressKey(key);
}

void Viewer::pressKey(int key)
{
    if (key == 'f') {
        std::vector<const FileContent*> shown;
        for (const auto& content : contents)
            if (!content->report.failed()) shown.push_back(content.get());
        // Uses the present size of the render area, which may differ from the settings after a
        // resize.
        stage.frame(shown, static_cast<double>(view->w()) / view->h());
        dirty = true;
        return;
    }
    if (!animation) return;
    const int motions = animation->motionCount();
    if (key == ' ') {
        playing = !playing;
        // Restarts the clock, so the time spent paused is not played back on resuming.
        playClock = now();
        showStatus();
    } else if (key == FL_Up) {
        // Adding the count keeps the remainder from going negative: from motion 0 of 3, (0 + 3 -
        // 1) % 3 = 2.
        selectMotion((motion + motions - 1) % motions);
    } else if (key == FL_Down) {
        selectMotion((motion + 1) % motions);
    } else if (key == FL_Left || key == FL_Right) {
        step(key == FL_Right ? 1 : -1);
    }
}

void Viewer::pick()
{
    if (lastX == pickedX && lastY == pickedY) return;
    pickedX = lastX;
    pickedY = lastY;
    PickedElement element;
    if (lastX >= 0 && !view->getMouseButtonState(QV_MOUSE_LEFT, true) &&
        !view->getMouseButtonState(QV_MOUSE_RIGHT, true)) {
        std::vector<FileContent*> shown;
        for (const auto& content : contents)
            if (!content->report.failed()) shown.push_back(content.get());
        // Picking works through the render window's engine outside its draw, so its GL context has
        // to be made current first.
        view->make_current();
        element = pickAt(view->getEngine(), shown, lastX, lastY, 5);
    }
    const std::string text = describe(element);
    if (text == picked) return;
    picked = text;
    highlight->show(element);
    // Redraws without setting dirty, which would reset the picked position and cause another pick
    // on the next pass.
    view->redraw();
    setTitle();
}

void Viewer::step(int frames)
{
    playing = false;
    const int count = animation->frameCount(motion);
    int frame = animation->currentFrame() + frames;
    // Frames run from 0 to count inclusive and wrap: with a count of 100, forward from 100 gives 0
    // and back from 0 gives 100.
    if (frame > count) frame = 0;
    if (frame < 0) frame = count;
    animation->showFrame(motion, frame);
    dirty = true;
    showStatus();
}

void Viewer::selectMotion(int chosen)
{
    // Playing is left as it is, so a running playback goes on with the new motion from frame 0.
    motion = chosen;
    animation->showFrame(motion, 0);
    dirty = true;
    showStatus();
}

void Viewer::showStatus()
{
    std::string text;
    if (animation) {
        text = "motion " + animation->motionName(motion) + " (" + std::to_string(motion + 1) + " of " +
               std::to_string(animation->motionCount()) + "), frame " + std::to_string(animation->currentFrame()) + " of " +
               std::to_string(animation->frameCount(motion)) + (playing ? ", playing" : ", paused") +
               "   space: play/pause, left/right: step, up/down: motion";
    } else {
        text = "drag: orbit, right drag: pan, wheel: zoom, F: frame";
    }
    status->copy_label(text.c_str());
}

void Viewer::setTitle()
{
    const std::string title = "qvview: " + fileNames + " | " + picked;
    top->copy_label(title.c_str());
}

}  // namespace qvtools
