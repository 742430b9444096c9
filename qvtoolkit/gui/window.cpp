/*
 * Runs an OpenGL render area inside an FLTK program. drawFrame decides whether and when to ask for
 * a redraw; FLTK later calls draw, which prepares the GL state when needed and has the engine draw
 * the bound scene. Picking, pixel reading and coordinate conversion happen outside draw, so they
 * first make this window's GL context current and give up when the window is not shown. The mouse
 * queries test the pointer against a rectangle stored by the constructor and setGeometry, not
 * against the widget's own size.
 */
#include "qvtoolkit/gui/window.h"

#include "qvtoolkit/base/clock.h"
#include "qvtoolkit/base/output.h"
#include "qvtoolkit/gui/detail/screen_capture.h"
#include "qvtoolkit/gui/gui_output_sinks.h"
#include "qvtoolkit/render/pick_result.h"

#include <FL/Enumerations.H>
#include <FL/Fl.H>

namespace {

int liveWindows = 0;

// FLTK key codes of the special keys, indexed by qv_SpecialKeyID.
const int specialKeyCodes[32] = {
    FL_Shift_R,   FL_Shift_L,     FL_Control_R, FL_Control_L, FL_Alt_R,    FL_Alt_L,
    FL_Enter,     FL_BackSpace,   FL_Delete,    FL_Caps_Lock, FL_Tab,      FL_Page_Up,
    FL_Page_Down, FL_Home,        FL_End,       FL_Insert,    FL_Left,     FL_Right,
    FL_Up,        FL_Down,        FL_F + 1,     FL_F + 2,     FL_F + 3,    FL_F + 4,
    FL_F + 5,     FL_F + 6,       FL_F + 7,     FL_F + 8,     FL_F + 9,    FL_F + 10,
    FL_F + 11,    FL_F + 12};

// FLTK event-state bits of the mouse buttons, indexed by qv_MouseButtonID.
const int buttonBits[3] = {FL_BUTTON1, FL_BUTTON2, FL_BUTTON3};

}  // namespace

qv_Window::qv_Window(int x, int y, int w, int h, const char* title)
    : Fl_Gl_Window(x, y, w, h), qv_BaseObject(QV_WINDOW), width(w), height(h), posX(x), posY(y),
      clock(&qv_systemClock())
{
    // FLTK keeps only a pointer to a plain label; the copy lives as long as the widget.
    if (title) copy_label(title);
    engine.initialize(w, h);
    setFrameMode(0);
    ++liveWindows;
    // A program with a render window shows alerts and output windows, not console lines.
    qv_useFltkOutputSinksByDefault();
}

qv_Window::~qv_Window()
{
    // Texture objects are shared by all of FLTK's GL contexts; this one may still be used.
    useContext();
    engine.releaseTextures();
    if (--liveWindows == 0) closeMessageOutputs();
}

int qv_Window::getWindowCount() { return liveWindows; }

void qv_Window::setGeometry(int x, int y, int w, int h)
{
    posX = x;
    posY = y;
    width = w;
    height = h;
    // The engine gets the size first because resize() makes FLTK mark the GL state invalid, and
    // the next draw sets it up again.
    engine.setSize(w, h);
    resize(x, y, w, h);
}

void qv_Window::bindScene(qv_DisplayList* scene) { engine.bindScene(scene); }

void qv_Window::draw()
{
    // FLTK clears valid() for a new context and also after a size change, so the set-up and both
    // init hooks can run many times in a window's life.
    if (!valid()) {
        preInitHook();
        engine.setupGLState();
        postInitHook();
    }
    preDrawHook();
    engine.drawScene(false);
    postDrawHook();
    drawn = true;
}

bool qv_Window::drawFrame(bool draw)
{
    if (!parent()) return false;
    if (!draw) return true;

    if (frameMode != 0) currentTime = clock->now();
    if (frameMode & QV_FRAME_SKIP) {
        // A call later than the deadline is skipped, and each skip moves the deadline one interval
        // on. With a last frame at 1000 and an interval of 16, a call at 1020 is past 1016 and
        // skipped; the next, at 1030, is within 1032 and draws. Skips return true and leave
        // lastFrameTime alone.
        const std::uint32_t deadline =
            lastFrameTime + static_cast<std::uint32_t>(skipCounter) * static_cast<std::uint32_t>(frameInterval);
        if (deadline < currentTime) {
            ++skipCounter;
            return true;
        }
        skipCounter = 1;
    }
    if (frameMode & QV_FRAME_WAIT) {
        const std::uint32_t target = lastFrameTime + static_cast<std::uint32_t>(frameInterval);
        // Waiting stops once 25 ms or less remain. With a last frame at 1000, an interval of 100
        // and the time 1010, the target is 1100 and the first wait lasts at most 65 ms. Fl::wait
        // returns early when events arrive, hence the loop, and callbacks may run inside it.
        while (target > currentTime + 25U) {
            Fl::wait(static_cast<double>(target - currentTime - 25U) / 1000.0);
            currentTime = clock->now();
        }
    }
    redraw();
    if (frameMode != 0) lastFrameTime = currentTime;
    return true;
}

void qv_Window::setFrameMode(int mode)
{
    frameMode = mode;
    // Mode 0 does not update lastFrameTime, so without this the first paced frame would be
    // measured against an old time.
    if (mode != 0) lastFrameTime = clock->now();
}

void qv_Window::setFrameInterval(int ms)
{
    if (ms >= 0) frameInterval = ms;
}

void qv_Window::setClock(qv_Clock* newClock) { clock = newClock ? newClock : &qv_systemClock(); }

bool qv_Window::getKeyState(char key, bool insideOnly)
{
    if (insideOnly && !Fl::event_inside(this)) return false;
    return Fl::get_key(static_cast<signed char>(key)) != 0;
}

bool qv_Window::getSpecialKeyState(qv_SpecialKeyID key, bool insideOnly)
{
    if (insideOnly && !Fl::event_inside(this)) return false;
    // The range test keeps the index inside the 32-entry table.
    if (key < 0 || key > 31) return false;
    return Fl::get_key(specialKeyCodes[key]) != 0;
}

bool qv_Window::getMouseButtonState(qv_MouseButtonID button, bool insideOnly)
{
    if (insideOnly && !pointerInside()) return false;
    if (button < 0 || button > 2) return false;
    // These bits date from the last event FLTK handled, so a loop that polls them must also
    // process events, as waitForClick does.
    return (Fl::event_state() & buttonBits[button]) != 0;
}

void qv_Window::getMousePosition(int& x, int& y, bool insideOnly)
{
    pointerPosition(x, y);
    if (insideOnly && !inStoredRectangle(x, y)) {
        x = -1;
        y = -1;
    }
}

void qv_Window::pointerPosition(int& x, int& y) const
{
    // Measured from the screen position: FLTK's event x and y are relative to the top-level
    // window of the last event, which need not be this window's. A window without parent is
    // its own top-level window: its rectangle starts at 0, 0.
    const Fl_Window* top = top_window();
    const int originX = top == this ? 0 : posX;
    const int originY = top == this ? 0 : posY;
    // With the top-level window at screen x 100 and posX 10, a pointer at screen x 150 gives 40.
    x = Fl::event_x_root() - top->x() - originX;
    y = Fl::event_y_root() - top->y() - originY;
}

// The right and bottom edges are excluded: a width of 320 accepts x from 0 to 319.
bool qv_Window::inStoredRectangle(int x, int y) const { return x >= 0 && x < width && y >= 0 && y < height; }

bool qv_Window::pointerInside() const
{
    int x, y;
    pointerPosition(x, y);
    return inStoredRectangle(x, y);
}

int qv_Window::getWheelDelta()
{
    const int delta = Fl::event_dy();
    // FLTK's count is shared by all windows; clearing it makes further calls return 0 until the
    // next wheel event, whichever window asks.
    Fl::e_dy = 0;
    return delta;
}

std::uint8_t qv_Window::getLastKey()
{
    // Outside the window the previously stored key is returned. Special keys lose their high byte:
    // Enter, 0xff0d in FLTK, becomes 13.
    if (Fl::event_inside(this)) lastKey = static_cast<std::uint8_t>(Fl::event_key() & 0xFF);
    return lastKey;
}

void qv_Window::waitForClick(int& x, int& y)
{
    x = -1;
    y = -1;
    // A left button already down inside the window ends the wait before a position is read,
    // leaving (-1, -1).
    if (getMouseButtonState(QV_MOUSE_LEFT, true)) return;
    for (;;) {
        if (getMouseButtonState(QV_MOUSE_MIDDLE, true) || getMouseButtonState(QV_MOUSE_RIGHT, true))
            return;
        // Fl::check returns 0 when no window is shown; without this exit the loop could run
        // forever.
        if (Fl::check() == 0) return;
        // The position is read after the events and before the button test, so the point returned
        // belongs to the state that ends the wait.
        if (drawn) getMousePosition(x, y, true);
        if (getMouseButtonState(QV_MOUSE_LEFT, true)) return;
    }
}

bool qv_Window::useContext()
{
    // A window that is not shown has no context to make current, so this test comes first.
    if (!shown()) return false;
    make_current();
    return true;
}

bool qv_Window::snapshot(qv_Image* image, qv_SnapSource source)
{
    // This only marks the window for drawing; the capture below takes what has already been drawn.
    redraw();
    if (!image) return false;
    // The screen path needs no GL context, and it uses the widget's current size, which also
    // follows resizes made by FLTK alone.
    if (source == QV_SNAP_SCREEN) return qv_copyScreenArea(*this, w(), h(), *image);
    if (!useContext()) return false;
    return engine.readPixels(image, source != QV_SNAP_FRONT_BUFFER);
}

bool qv_Window::snapshotToFile(const std::string& fileName, qv_SnapFileFormat format, qv_SnapSource source)
{
    // The captured image stays in snapshotImage until the next capture, even if writing the file
    // fails.
    if (!snapshot(&snapshotImage, source)) return false;
    switch (format) {
    case QV_SNAPFILE_PNG:
        return snapshotImage.savePNG(fileName, false);
    case QV_SNAPFILE_JPEG:
        return snapshotImage.saveJPEG(fileName, 80);
    default:
        return snapshotImage.saveBMP(fileName, false);
    }
}

void qv_Window::pickModels(qv_PickResult* result, int pickSize, int x, int y)
{
    // Without a GL context there is nothing to select from: the result stays empty.
    if (!useContext()) {
        if (result) result->clear();
        return;
    }
    engine.pick(result, pickSize, x, y);
}

void qv_Window::pickModels(qv_PickResult* result, int pickSize)
{
    int x = -1;
    int y = -1;
    waitForClick(x, y);
    pickModels(result, pickSize, x, y);
}

void qv_Window::pickModels(bool waitClick, qv_PickResult* result, int pickSize, int x, int y)
{
    if (waitClick) waitForClick(x, y);
    pickModels(result, pickSize, x, y);
}

bool qv_Window::screenToWorld(double x, double y, double distance, qv_Vector* out)
{
    // Without a context the call returns false and leaves out unchanged, as do the two conversions
    // below.
    if (!useContext()) return false;
    return engine.screenToWorld(x, y, distance, out);
}

bool qv_Window::screenToPlane(double x, double y, const qv_Plane& plane, qv_Vector* out)
{
    if (!useContext()) return false;
    return engine.screenToPlane(x, y, plane, out);
}

bool qv_Window::worldToScreen(const qv_Vector& world, qv_Vector* out)
{
    if (!useContext()) return false;
    return engine.worldToScreen(world, out);
}
