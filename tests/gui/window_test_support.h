#ifndef QV_TESTS_GUI_WINDOW_TEST_SUPPORT_H
#define QV_TESTS_GUI_WINDOW_TEST_SUPPORT_H

// Shared pieces of the render window tests: a top-level window holding a render window,
// event pumping on the platform clock, and xdotool for real key and pointer input.

// GoogleTest before the X11 headers, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include "qvtoolkit/base/clock.h"
#include "qvtoolkit/gui/window.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Mesa's llvmpipe reads the front buffer back as zeros; softpipe keeps it, and without its
// LLVM vertex path it also survives selection mode. Chosen before the first GL context.
inline const bool qv_testSoftpipeChosen = [] {
    setenv("GALLIUM_DRIVER", "softpipe", 0);
    setenv("DRAW_USE_LLVM", "0", 0);
    return true;
}();

// A render window that records its hooks.
class RecordingWindow : public qv_Window {
public:
    using qv_Window::qv_Window;
    std::vector<std::string> calls;
    std::function<void()> afterDraw;

protected:
    void preInitHook() override { calls.push_back("preInit"); }
    void postInitHook() override { calls.push_back("postInit"); }
    void preDrawHook() override { calls.push_back("preDraw"); }
    void postDrawHook() override
    {
        calls.push_back("postDraw");
        if (afterDraw) afterDraw();
    }
};

// Processes events for about ms milliseconds.
inline void pump(std::uint32_t ms)
{
    const std::uint32_t start = qv_timeGetTime();
    do {
        Fl::wait(0.005);
    } while (qv_timeGetTime() - start < ms);
}

// Processes events until the condition holds or ms milliseconds have passed.
inline bool pumpUntil(const std::function<bool()>& condition, std::uint32_t ms = 3000)
{
    const std::uint32_t start = qv_timeGetTime();
    while (!condition()) {
        if (qv_timeGetTime() - start >= ms) return false;
        Fl::wait(0.005);
    }
    return true;
}

inline int xdotool(const std::string& arguments)
{
    return std::system(("xdotool " + arguments).c_str());
}

// Holds a key down through XTEST (where Fl::get_key sees it) until destroyed.
class HeldKey {
public:
    explicit HeldKey(std::string keyName) : name(std::move(keyName))
    {
        EXPECT_EQ(xdotool("keydown " + name), 0);
        pump(150);
    }
    ~HeldKey()
    {
        xdotool("keyup " + name);
        pump(100);
    }
    HeldKey(const HeldKey&) = delete;
    HeldKey& operator=(const HeldKey&) = delete;

private:
    std::string name;
};

// A top-level window of topW x topH holding one render window at (x, y, w, h), shown and
// drawn once. The top-level window owns the render window.
// Moves the pointer to (x, y) of a window and waits until FLTK has seen it there.
inline bool pointAt(Fl_Window* window, int x, int y)
{
    if (xdotool("mousemove --window " + std::to_string(fl_xid(window)) + " " + std::to_string(x) + " " +
                std::to_string(y)) != 0) {
        return false;
    }
    int rootX = x;
    int rootY = y;
    for (Fl_Window* w = window; w; w = w->window()) {
        rootX += w->x();
        rootY += w->y();
    }
    const bool seen = pumpUntil([&] { return Fl::event_x_root() == rootX && Fl::event_y_root() == rootY; });
    pump(30);
    return seen;
}

class ShownWindow {
public:
    ShownWindow(int topW, int topH, int x, int y, int w, int h, bool show = true)
    {
        top = std::make_unique<Fl_Window>(topW, topH, "qv window test");
        window = new RecordingWindow(x, y, w, h, "QV Window");
        top->end();
        if (show) {
            top->show();
            shown = pumpUntil([this] { return window->hasBeenDrawn(); });
            pump(50);
        }
    }
    ~ShownWindow()
    {
        top.reset();
        Fl::check();
    }
    ShownWindow(const ShownWindow&) = delete;
    ShownWindow& operator=(const ShownWindow&) = delete;

    // Moves the pointer to (x, y) of the render window and waits until FLTK has seen it.
    bool pointTo(int x, int y) { return pointAt(window, x, y); }
    // Moves the pointer to (x, y) of the screen and waits until FLTK has seen it leave.
    void pointToScreen(int x, int y)
    {
        xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
        pump(150);
    }

    std::unique_ptr<Fl_Window> top;
    RecordingWindow* window = nullptr;
    bool shown = false;
};

#endif
