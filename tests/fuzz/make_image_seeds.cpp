// Writes the small seed files of the image fuzz targets:
//   qv_make_image_seeds <tests/fuzz/corpus>
// Our own writers make the files they can; the rest comes from the image builders of the
// tests, which call the libraries directly.
#include "qvtoolkit/shape/image.h"
#include "tests/formats/image/image_builders.h"

#include <cstdio>
#include <string>

namespace {

using qv_test::Bytes;

qv_Image pattern(int w, int h)
{
    qv_Image image(w, h);
    // Each channel varies with position and stays within a byte for the small seeds: in a 3 by 2
    // image, pixel (2, 1) gets 120, 90, 195 and alpha 130.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.putPixel(x, y, x * 60, y * 90, 255 - x * 30, 128 + x);
    return image;
}

// The rows must already be packed for the given colour type and depth. Palette and interlacing are
// left as the plan has them, for the caller to set on the result.
qv_test::PngPlan png(int w, int h, int type, int depth, std::vector<Bytes> rows)
{
    qv_test::PngPlan s;
    s.width = w;
    s.height = h;
    s.colorType = type;
    s.bitDepth = depth;
    s.rows = std::move(rows);
    return s;
}

bool write(const std::string& path, const Bytes& bytes)
{
    if (qv_test::writeBytes(path, bytes)) return true;
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    // &= does not short-circuit, so a failed write does not stop the later seeds; it only turns
    // the exit code to 1.
    bool ok = true;

    const std::vector<std::uint32_t> palette = {0x000000, 0xFF8000, 0x00FF80, 0x8000FF};
    // Indices run along diagonals from 0 to 3: pixel (2, 1) takes entry 3, 0x8000FF.
    auto index = [](int x, int y) { return std::uint32_t(x + y) % 4; };
    // Nine one-bit pixels need a second byte in each row, of which only one bit is used.
    ok &= write(dir + "/bmp/1bit-9x2.bmp", qv_test::makeBMP(1, 9, 2, {0x000000, 0xFFFFFF}, index));
    ok &= write(dir + "/bmp/4bit-3x2.bmp", qv_test::makeBMP(4, 3, 2, palette, index));
    ok &= write(dir + "/bmp/8bit-2x2.bmp", qv_test::makeBMP(8, 2, 2, palette, index));
    ok &= pattern(3, 2).saveBMP(dir + "/bmp/24bit-3x2.bmp", false);
    ok &= pattern(2, 2).saveBMP(dir + "/bmp/32bit-2x2.bmp", true);

    ok &= pattern(3, 2).savePNG(dir + "/png/rgb8-3x2.png", false);
    ok &= pattern(2, 2).savePNG(dir + "/png/rgba8-2x2.png", true);
    ok &= write(dir + "/png/grey8-2x2.png",
                qv_test::makePNG(png(2, 2, PNG_COLOR_TYPE_GRAY, 8, {{0, 80}, {160, 255}})));
    // 0xA5 holds the first eight pixels, 1 0 1 0 0 1 0 1, and the top bit of 0x80 is the ninth;
    // the remaining seven bits are padding.
    ok &= write(dir + "/png/grey1-9x1.png",
                qv_test::makePNG(png(9, 1, PNG_COLOR_TYPE_GRAY, 1, {{0xA5, 0x80}})));
    qv_test::PngPlan indexed = png(2, 2, PNG_COLOR_TYPE_PALETTE, 8, {{0, 1}, {2, 3}});
    indexed.palette = {{0, 0, 0}, {255, 128, 0}, {0, 255, 128}, {128, 0, 255}};
    ok &= write(dir + "/png/palette8-2x2.png", qv_test::makePNG(indexed));
    // Three RGB pixels take 9 bytes, hence the length of each row.
    qv_test::PngPlan interlaced = png(3, 3, PNG_COLOR_TYPE_RGB, 8,
                                      {Bytes(9, 10), Bytes(9, 120), Bytes(9, 240)});
    interlaced.interlaced = true;
    ok &= write(dir + "/png/interlaced-rgb8-3x3.png", qv_test::makePNG(interlaced));

    ok &= pattern(16, 16).saveJPEG(dir + "/jpeg/baseline-16x16.jpg", 75);
    qv_test::JpegPlan jpeg;
    jpeg.width = 16;
    jpeg.height = 8;
    jpeg.quality = 60;
    // The factors fit the 16 by 8 size: x * 16 ends at 240 and y * 32 at 224, so neither cast
    // wraps.
    jpeg.pixel = [](int x, int y) {
        return std::array<unsigned char, 3>{static_cast<unsigned char>(x * 16),
                                            static_cast<unsigned char>(y * 32), 90};
    };
    jpeg.progressive = true;
    ok &= write(dir + "/jpeg/progressive-16x8.jpg", qv_test::makeJPEG(jpeg));
    // The same plan is reused, so each switch is cleared before the next is set; otherwise the
    // arithmetic seed would be progressive too.
    jpeg.progressive = false;
    jpeg.arithmetic = true;
    ok &= write(dir + "/jpeg/arithmetic-16x8.jpg", qv_test::makeJPEG(jpeg));
    jpeg.arithmetic = false;
    jpeg.components = 1;
    ok &= write(dir + "/jpeg/grey-16x8.jpg", qv_test::makeJPEG(jpeg));
    return ok ? 0 : 1;
}
