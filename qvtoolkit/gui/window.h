#ifndef QVTOOLKIT_GUI_WINDOW_H
#define QVTOOLKIT_GUI_WINDOW_H

#include "qvtoolkit/math/vector.h"
#include "qvtoolkit/render/render_engine.h"
#include "qvtoolkit/shape/base_object.h"
#include "qvtoolkit/shape/image.h"

#include <FL/Fl_Gl_Window.H>

#include <cstdint>
#include <string>

class qv_Clock;
class qv_DisplayList;
class qv_PickResult;
class qv_Plane;

// Non-character keys, each standing for one FLTK key code.
enum qv_SpecialKeyID : int {
    QV_KEY_SHIFT_R = 0,
    QV_KEY_SHIFT_L = 1,
    QV_KEY_CTRL_R = 2,
    QV_KEY_CTRL_L = 3,
    QV_KEY_ALT_R = 4,
    QV_KEY_ALT_L = 5,
    QV_KEY_ENTER = 6,
    QV_KEY_BACKSPACE = 7,
    QV_KEY_DELETE = 8,
    QV_KEY_CAPS_LOCK = 9,
    QV_KEY_TAB = 10,
    QV_KEY_PAGE_UP = 11,
    QV_KEY_PAGE_DOWN = 12,
    QV_KEY_HOME = 13,
    QV_KEY_END = 14,
    QV_KEY_INSERT = 15,
    QV_KEY_LEFT = 16,
    QV_KEY_RIGHT = 17,
    QV_KEY_UP = 18,
    QV_KEY_DOWN = 19,
    QV_KEY_F1 = 20,
    QV_KEY_F2 = 21,
    QV_KEY_F3 = 22,
    QV_KEY_F4 = 23,
    QV_KEY_F5 = 24,
    QV_KEY_F6 = 25,
    QV_KEY_F7 = 26,
    QV_KEY_F8 = 27,
    QV_KEY_F9 = 28,
    QV_KEY_F10 = 29,
    QV_KEY_F11 = 30,
    QV_KEY_F12 = 31
};

enum qv_MouseButtonID : int { QV_MOUSE_LEFT = 0, QV_MOUSE_MIDDLE = 1, QV_MOUSE_RIGHT = 2 };

// Where a snapshot comes from: the GL front buffer, the GL back buffer (every value
// other than 0 and 2) or the window's area of the screen.
enum qv_SnapSource : int { QV_SNAP_FRONT_BUFFER = 0, QV_SNAP_BACK_BUFFER = 1, QV_SNAP_SCREEN = 2 };

// Snapshot file format; every value other than PNG and JPEG writes BMP.
enum qv_SnapFileFormat : int { QV_SNAPFILE_BMP = 0, QV_SNAPFILE_PNG = 1, QV_SNAPFILE_JPEG = 2 };

// Bits of the frame mode of drawFrame.
enum qv_FrameMode : int { QV_FRAME_WAIT = 1, QV_FRAME_SKIP = 2 };

// The OpenGL render area: an FLTK GL window that lives inside a top-level window, draws
// the scene bound to it with its own engine, paces frames on request and answers polled
// questions about the keyboard and the mouse (what is held down at the moment of the call;
// there is no event queue). Snapshots copy the frame into an image or an image file.
class qv_Window : public Fl_Gl_Window, public qv_BaseObject {
public:
    // Becomes a child of the FLTK group current at construction. The title is copied.
    qv_Window(int x, int y, int w, int h, const char* title);
    // Releases the GL textures; the last window to go also removes the message window
    // and closes the message file.
    ~qv_Window() override;
    qv_Window(const qv_Window&) = delete;
    qv_Window& operator=(const qv_Window&) = delete;

    // Number of live windows.
    static int getWindowCount();

    // Stores the geometry, gives the engine the new size and resizes the widget. A resize
    // made by FLTK alone does not reach the engine.
    void setGeometry(int x, int y, int w, int h);

    // The scene to draw (not owned); null unbinds.
    void bindScene(qv_DisplayList* scene);

    // Requests a redraw (paced by the frame mode); the drawing happens when FLTK processes
    // events. False without a parent widget; true at once when draw is false.
    bool drawFrame(bool draw);
    // Whether a draw has been completed.
    bool hasBeenDrawn() const { return drawn; }

    // Bit set of QV_FRAME_WAIT and QV_FRAME_SKIP. A mode other than 0 restarts the schedule now.
    void setFrameMode(int mode);
    int getFrameMode() const { return frameMode; }
    // Target distance between frames in milliseconds; negative values are ignored.
    void setFrameInterval(int ms);
    int getFrameInterval() const { return frameInterval; }
    // Frames skipped in the current run of skips.
    int getSkippedFrames() const { return skipCounter - 1; }
    // The clock the pacing reads (not owned); null restores the platform clock.
    void setClock(qv_Clock* clock);

    void setVertexArrayMode(bool on) { engine.setVertexArrayMode(on); }
    bool getVertexArrayMode() const { return engine.getVertexArrayMode(); }
    void setTextureBindCache(bool on) { engine.setTextureBindCache(on); }
    bool getTextureBindCache() const { return engine.getTextureBindCache(); }

    // Input queries. With insideOnly true they answer as if nothing were pressed while the
    // pointer is outside the window. Keys use FLTK's event_inside, the mouse queries the
    // window's own test on the pointer's screen position.
    bool getKeyState(char key, bool insideOnly);
    bool getSpecialKeyState(qv_SpecialKeyID key, bool insideOnly);
    bool getMouseButtonState(qv_MouseButtonID button, bool insideOnly);
    // Pointer in window coordinates (y downwards); (-1, -1) outside with insideOnly true.
    void getMousePosition(int& x, int& y, bool insideOnly);
    // Vertical wheel count of the last wheel event, reported once.
    int getWheelDelta();
    // Low 8 bits of FLTK's last key, taken while the pointer is inside the window.
    std::uint8_t getLastKey();
    // Processes events until the left button is down inside the window (or the middle or
    // right button is, or no window is shown any more); (x, y) is the last pointer
    // position read inside the drawn window, (-1, -1) when none was read.
    void waitForClick(int& x, int& y);

    // Copies the frame into the image; false for a null image or a failed capture.
    bool snapshot(qv_Image* image, qv_SnapSource source);
    // Captures into the window's own snapshot image and writes it as PNG, JPEG (quality
    // 80) or BMP; false when the capture or the writer fails.
    bool snapshotToFile(const std::string& fileName, qv_SnapFileFormat format, qv_SnapSource source);
    const qv_Image& getSnapshotImage() const { return snapshotImage; }

    // Picking in a pickSize square at window point (x, y).
    void pickModels(qv_PickResult* result, int pickSize, int x, int y);
    // Picks where the next click lands (waitForClick).
    void pickModels(qv_PickResult* result, int pickSize);
    // Picks at the next click when waitClick is true, else at (x, y).
    void pickModels(bool waitClick, qv_PickResult* result, int pickSize, int x, int y);

    bool screenToWorld(double x, double y, double distance, qv_Vector* out);
    bool screenToPlane(double x, double y, const qv_Plane& plane, qv_Vector* out);
    bool worldToScreen(const qv_Vector& world, qv_Vector* out);

    // The engine this window draws with.
    qv_RenderEngine& getEngine() { return engine; }

protected:
    void draw() override;

    // Hooks for application classes, empty here: around the set-up of a new GL context and
    // around the drawing of the scene in every draw.
    virtual void preInitHook() {}
    virtual void postInitHook() {}
    virtual void preDrawHook() {}
    virtual void postDrawHook() {}

private:
    // Pointer inside the stored rectangle, measured on the screen against the top-level window.
    bool pointerInside() const;
    // Pointer position relative to the stored rectangle's corner.
    void pointerPosition(int& x, int& y) const;
    bool inStoredRectangle(int x, int y) const;
    // Makes this window's GL context current for work outside draw; false while the
    // window has no context to work with (not shown).
    bool useContext();

    qv_RenderEngine engine;
    qv_Image snapshotImage;
    bool drawn = false;
    int width;
    int height;
    int posX;
    int posY;
    std::uint8_t lastKey = 0;
    int frameMode = 0;
    std::uint32_t currentTime = 0;
    std::uint32_t lastFrameTime = 0;
    int frameInterval = 16;  // about 60 frames per second until set
    int skipCounter = 1;
    qv_Clock* clock;
};

#endif
