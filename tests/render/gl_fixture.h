#ifndef QV_TESTS_RENDER_GL_FIXTURE_H
#define QV_TESTS_RENDER_GL_FIXTURE_H

// An off-screen GL context for drawing tests (no window, no display: an EGL pbuffer on
// Mesa's surfaceless platform), with a fixed orthographic view and pixel read-back.
//
// The view: the pixel square kSize x kSize shows x and y from -1 to 1 (pixel i covers
// [-1 + i * 2 / kSize, -1 + (i + 1) * 2 / kSize)), the camera looks down -z, and z from -10
// to 10 is visible.

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

using Rgba = std::array<int, 4>;

class GLTest : public testing::Test {
public:
    static constexpr int kSize = 64;

    // Centre of pixel column (or row) i in view coordinates.
    static double centre(int i) { return -1.0 + (i + 0.5) * 2.0 / kSize; }
    // Pixel column (or row) that shows view coordinate c.
    static int pixelAt(double c) { return static_cast<int>((c + 1.0) * kSize / 2.0); }

protected:
    void SetUp() override;
    void TearDown() override;

    // Clears colour and depth to the given colour.
    void clear(float r = 0, float g = 0, float b = 0);
    // Pixel (x, y) with y from the bottom, as GL counts rows.
    Rgba pixel(int x, int y);
    // Pixel showing the view point (vx, vy).
    Rgba pixelAtView(double vx, double vy) { return pixel(pixelAt(vx), pixelAt(vy)); }
    std::vector<unsigned char> frame();

    // One directional light shining along (dx, dy, dz) with the given diffuse
    // colour and no ambient or specular part; lighting itself stays as the drawers set it.
    void directionalLight(double dx, double dy, double dz, float diffuse = 1.0f);

    // Name stacks of the hits of a selection pass around pixel (x, y) (from the bottom)
    // with a pick region of size pixels; the draw call runs with the model name 7 pushed.
    std::vector<std::vector<std::uint32_t>> pick(int x, int y, int size, const std::function<void()>& draw);
};

// Expects each channel within tolerance of the expected 0..1 colour.
void expectColor(const Rgba& got, double r, double g, double b, int tolerance = 2);
// Expects the pixel to be exactly the byte colour.
void expectBytes(const Rgba& got, int r, int g, int b);

#endif
