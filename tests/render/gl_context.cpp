/*
 * Opens one X11 window with a GL context for the whole test process and supplies the fixture hooks
 * around it. The first call to context() builds both, and later tests reuse them along with
 * whatever GL state was left behind. A failed step is not reported at once but leaves ready false,
 * which SetUp turns into a test failure.
 */
#include "gl_context.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdlib>

namespace {

// The one window and context of the process, closed when the process ends.
struct Context {
    Display* display = nullptr;
    Window window = 0;
    Colormap colormap = 0;
    GLXContext context = nullptr;
    bool ready = false;

    Context()
    {
        display = XOpenDisplay(nullptr);
        // An early return leaves the later handles null or zero, and the destructor skips those.
        if (display == nullptr) {
            return;
        }
        int attributes[] = {GLX_RGBA,       GLX_DOUBLEBUFFER, GLX_RED_SIZE,   8,
                            GLX_GREEN_SIZE, 8,                GLX_BLUE_SIZE,  8,
                            GLX_DEPTH_SIZE, 16,               None};
        const int screen = DefaultScreen(display);
        XVisualInfo* visual = glXChooseVisual(display, screen, attributes);
        if (visual == nullptr) {
            return;
        }
        const Window root = RootWindow(display, screen);
        colormap = XCreateColormap(display, root, visual->visual, AllocNone);
        XSetWindowAttributes set = {};
        set.colormap = colormap;
        // A window whose depth differs from its parent's needs its own border pixel and colormap,
        // or X rejects it with BadMatch.
        set.border_pixel = 0;
        window = XCreateWindow(display, root, 0, 0, GLTest::windowSize, GLTest::windowSize, 0,
                               visual->depth, InputOutput, visual->visual,
                               CWColormap | CWBorderPixel, &set);
        XMapWindow(display, window);
        XSync(display, False);
        context = glXCreateContext(display, visual, nullptr, True);
        XFree(visual);
        ready = context != nullptr && glXMakeCurrent(display, window, context);
    }

    ~Context()
    {
        if (display == nullptr) {
            return;
        }
        if (context != nullptr) {
            // The context is released before it is destroyed, and the display closes last because
            // the other calls need it.
            glXMakeCurrent(display, None, nullptr);
            glXDestroyContext(display, context);
        }
        if (window != 0) {
            XDestroyWindow(display, window);
        }
        if (colormap != 0) {
            XFreeColormap(display, colormap);
        }
        XCloseDisplay(display);
    }
};

Context& context()
{
    static Context instance;
    return instance;
}

}  // namespace

void GLTest::SetUpTestSuite()
{
    context();
}

void GLTest::SetUp()
{
    ASSERT_TRUE(haveContext()) << "no GL context: the GL tests need an X display (DISPLAY="
                               << (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "")
                               << ")";
    // One call may return just one of several pending errors, so the loop runs until none is left.
    // Errors from before the test are then not blamed on it in TearDown.
    while (glGetError() != GL_NO_ERROR) {
    }
}

void GLTest::TearDown()
{
    if (haveContext()) {
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

bool GLTest::haveContext()
{
    return context().ready;
}

void GLTest::swapBuffers()
{
    glXSwapBuffers(context().display, context().window);
}
