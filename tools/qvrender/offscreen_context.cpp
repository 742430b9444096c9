/*
 * Makes an OpenGL context current on an EGL pbuffer, so that drawing needs no window. The
 * constructor goes from display to configuration, surface and context, and stops at the first
 * failure with a text in error and ready not set. Each handle is stored as it is obtained, and the
 * destructor uses these to release what exists. Callers must ask whether it is ready before
 * drawing.
 */
#include "tools/qvrender/offscreen_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

OffscreenContext::OffscreenContext(int width, int height)
{
    // An extension function has to be looked up by name while running.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        error = "EGL has no eglGetPlatformDisplayEXT";
        return;
    }
    EGLDisplay eglDisplay = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (eglDisplay == EGL_NO_DISPLAY || !eglInitialize(eglDisplay, &major, &minor)) {
        error = "no surfaceless EGL display";
        return;
    }
    // Stored only once initialised, so after an earlier failure the destructor finds nothing to
    // release.
    display = eglDisplay;
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8,
                                       EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_DEPTH_SIZE, 24,
                                       EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config;
    EGLint count = 0;
    // The call can succeed with no match at all, so the count is tested too.
    if (!eglChooseConfig(eglDisplay, configAttributes, &config, 1, &count) || count < 1) {
        error = "no EGL configuration with 8-bit colour and a depth buffer";
        return;
    }
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface eglSurface = eglCreatePbufferSurface(eglDisplay, config, surfaceAttributes);
    // The API is bound before the context is created, because EGL otherwise makes one for OpenGL
    // ES.
    if (eglSurface == EGL_NO_SURFACE || !eglBindAPI(EGL_OPENGL_API)) {
        error = "no EGL pbuffer of that size";
        return;
    }
    surface = eglSurface;
    EGLContext eglContext = eglCreateContext(eglDisplay, config, EGL_NO_CONTEXT, nullptr);
    if (eglContext == EGL_NO_CONTEXT) {
        error = "no OpenGL context";
        return;
    }
    context = eglContext;
    ready = eglMakeCurrent(eglDisplay, eglSurface, eglSurface, eglContext) == EGL_TRUE;
    if (!ready) error = "the OpenGL context cannot be made current";
}

OffscreenContext::~OffscreenContext()
{
    // The display is left initialised: terminating it unloads the driver, which then leaves
    // its allocations behind as leaks.
    if (!display) return;
    // Released first, since EGL puts off destroying a context or surface that is still current.
    eglMakeCurrent(static_cast<EGLDisplay>(display), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context) eglDestroyContext(static_cast<EGLDisplay>(display), static_cast<EGLContext>(context));
    if (surface) eglDestroySurface(static_cast<EGLDisplay>(display), static_cast<EGLSurface>(surface));
}
