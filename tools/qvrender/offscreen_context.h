#ifndef QV_TOOLS_QVRENDER_OFFSCREEN_CONTEXT_H
#define QV_TOOLS_QVRENDER_OFFSCREEN_CONTEXT_H

// An OpenGL context that needs no display: EGL on Mesa's surfaceless platform with a pbuffer
// of the picture's size, current from creation on. Mesa gives it the same llvmpipe renderer
// and compatibility profile as a window, so the engine and the drawers run unchanged.

#include <string>

class OffscreenContext {
public:
    OffscreenContext(int width, int height);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    bool isReady() const { return ready; }
    // Why the context could not be made.
    const std::string& getError() const { return error; }

private:
    void* display = nullptr;
    void* surface = nullptr;
    void* context = nullptr;
    bool ready = false;
    std::string error;
};

#endif
