/*
 * Gives each GL test a current off-screen context, a known starting state and a cleared pbuffer,
 * and supplies the helpers that read pixels, set a light and run a selection pass. The context is
 * made on the first SetUp and shared by the whole process, so GL state outlives a test and the
 * next SetUp puts back what resetState lists. The helpers need that context, so they can run only
 * after SetUp; TearDown then checks for GL errors.
 */
#include "tests/render/gl_fixture.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdlib>

namespace {

// One context for the whole test program: made once, current for good, and never torn
// down: terminating the display unloads the driver, which then leaves its allocations
// behind as leaks.
struct OffscreenContext {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
    // True only once every step has succeeded. An early return leaves it false, and SetUp then
    // fails the test with a message.
    bool ready = false;

    OffscreenContext()
    {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay) return;
        display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) return;
        const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8,
                                           EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_DEPTH_SIZE, 24,
                                           EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
        EGLConfig config;
        EGLint count = 0;
        if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) return;
        const EGLint surfaceAttributes[] = {EGL_WIDTH, GLTest::kSize, EGL_HEIGHT, GLTest::kSize, EGL_NONE};
        surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
        // eglCreateContext makes a context for the bound API, which is OpenGL ES by default, so
        // desktop GL must be bound first.
        if (surface == EGL_NO_SURFACE || !eglBindAPI(EGL_OPENGL_API)) return;
        context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
        if (context == EGL_NO_CONTEXT) return;
        ready = eglMakeCurrent(display, surface, surface, context) == EGL_TRUE;
    }
};

OffscreenContext& offscreen()
{
    // Built on the first call and only once: a failed set-up is not tried again, and later tests
    // see the same false ready flag.
    static OffscreenContext context;
    return context;
}

void resetState()
{
    // Neutral state: what the drawers set is all that differs between tests.
    glViewport(0, 0, GLTest::kSize, GLTest::kSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Sixty-four pixels span two units, so a pixel is 1/32 wide. The pick helper repeats these
    // numbers and must be changed with them.
    glOrtho(-1, 1, -1, 1, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DITHER);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_POINT_SMOOTH);
    glDisable(GL_LINE_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_NORMALIZE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_FLAT);
    glBindTexture(GL_TEXTURE_2D, 0);
    for (int i = 0; i < 8; ++i) glDisable(GL_LIGHT0 + i);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glColor4f(1, 1, 1, 1);
    glPointSize(1);
    glLineWidth(1);
}

}  // namespace

void GLTest::SetUp()
{
    ASSERT_TRUE(offscreen().ready) << "no off-screen GL context";
    resetState();
    // GL can hold several error flags and returns one per call, so the loop runs until none is
    // left; TearDown then sees only errors of this test.
    while (glGetError() != GL_NO_ERROR) {
    }
    clear();
}

void GLTest::TearDown()
{
    // Every drawer call of a test must leave no GL error behind.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

void GLTest::clear(float r, float g, float b)
{
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

Rgba GLTest::pixel(int x, int y)
{
    glFinish();
    unsigned char p[4] = {0, 0, 0, 0};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

std::vector<unsigned char> GLTest::frame()
{
    glFinish();
    std::vector<unsigned char> bytes(static_cast<std::size_t>(kSize) * kSize * 4);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    return bytes;
}

void GLTest::directionalLight(double dx, double dy, double dz, float diffuse)
{
    const GLfloat zero[4] = {0, 0, 0, 1};
    const GLfloat colour[4] = {diffuse, diffuse, diffuse, 1};
    // With w = 0 the position is the direction towards the light, hence the minus signs: light
    // travelling along (0, 0, -1) is stored as (0, 0, 1). GL also transforms it by the model-view
    // matrix current at the call.
    const GLfloat position[4] = {static_cast<GLfloat>(-dx), static_cast<GLfloat>(-dy), static_cast<GLfloat>(-dz), 0};
    glLightfv(GL_LIGHT0, GL_AMBIENT, zero);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, colour);
    glLightfv(GL_LIGHT0, GL_SPECULAR, zero);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHT0);
}

std::vector<std::vector<std::uint32_t>> GLTest::pick(int x, int y, int size, const std::function<void()>& draw)
{
    std::vector<GLuint> buffer(2560);
    GLint viewport[4] = {0, 0, kSize, kSize};
    glSelectBuffer(static_cast<GLsizei>(buffer.size()), buffer.data());
    glRenderMode(GL_SELECT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The pick matrix goes in before the view so that it magnifies the region around the pixel's
    // centre: x = 10 with size 3 keeps window x from 9 to 12.
    gluPickMatrix(x + 0.5, y + 0.5, size, size, viewport);
    glOrtho(-1, 1, -1, 1, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glInitNames();
    glPushName(7);
    draw();
    // Leaving selection mode returns the number of hit records, or -1 if the buffer overflowed;
    // the loop below then yields no stacks.
    const GLint hits = glRenderMode(GL_RENDER);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -10, 10);
    glMatrixMode(GL_MODELVIEW);

    std::vector<std::vector<std::uint32_t>> stacks;
    std::size_t at = 0;
    for (GLint h = 0; h < hits && at < buffer.size(); ++h) {
        // A record of 2, two depths, 7 and 5 gives the stack {7, 5}, and the next record starts
        // five entries on.
        const GLuint names = buffer[at];
        at += 3;  // count, minimum and maximum depth
        std::vector<std::uint32_t> stack(buffer.begin() + static_cast<std::ptrdiff_t>(at),
                                         buffer.begin() + static_cast<std::ptrdiff_t>(at + names));
        at += names;
        stacks.push_back(stack);
    }
    return stacks;
}

void expectColor(const Rgba& got, double r, double g, double b, int tolerance)
{
    const double want[3] = {r, g, b};
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(got[static_cast<std::size_t>(c)], std::lround(want[c] * 255.0), tolerance)
            << "channel " << c << " of (" << got[0] << ", " << got[1] << ", " << got[2] << ")";
}

void expectBytes(const Rgba& got, int r, int g, int b)
{
    EXPECT_EQ(got[0], r);
    EXPECT_EQ(got[1], g);
    EXPECT_EQ(got[2], b);
}
