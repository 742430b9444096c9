#ifndef QV_TESTS_RENDER_GL_CONTEXT_H
#define QV_TESTS_RENDER_GL_CONTEXT_H

#include <gtest/gtest.h>

// Base of the GL tests: one double-buffered RGB window with a depth buffer on the X display
// of DISPLAY (Xvfb in the test runs), made current for the whole test process. Every test
// draws into the back buffer and reads it back there, before any swap.
class GLTest : public testing::Test {
public:
    // Size of the window; engines under test use this size or less.
    static constexpr int windowSize = 64;

protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;
    // Whether the context exists and is current.
    static bool haveContext();
    // Shows the back buffer (tests that read the front buffer).
    static void swapBuffers();
};

#endif
