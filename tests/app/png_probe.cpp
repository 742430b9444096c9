// Measures screenshots for the player's end-to-end tests.
//   png_probe ink <file> [x0 y0 x1 y1]
//       pixels that are not white inside the rectangle (whole picture by default), their
//       bounding box and the mean x of the lower and of the upper half of the box:
//       "count x0 y0 x1 y1 lowerMeanX upperMeanX" ("0 -1 -1 -1 -1 0 0" when there is none)
//   png_probe diff <a> <b> [x0 y0 x1 y1]
//       pixels whose colour differs by more than 8 in some channel (inside the rectangle)
//   png_probe shift <a> <b>
//       the vertical shift in pixels (positive: upwards) that best lays the ink of a onto
//       the ink of b; parts pushed out of the picture are left out of the comparison
//   png_probe colour <file> <x> <y>
//       "r g b" of one pixel
// x and y count from the left and the top.
#include "qvtoolkit/shape/image.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool load(const char* file, qv_Image& image)
{
    if (image.loadPNG(file)) return true;
    std::fprintf(stderr, "cannot read %s\n", file);
    return false;
}

// A little below white: anti-aliasing and dithering never reach the background.
bool isInk(const qv_Image& image, int x, int y)
{
    return image.getRed(x, y) < 245 || image.getGreen(x, y) < 245 || image.getBlue(x, y) < 245;
}

int ink(int argc, char** argv)
{
    qv_Image image;
    if (!load(argv[2], image)) return 1;
    int x0 = 0, y0 = 0, x1 = image.getWidth() - 1, y1 = image.getHeight() - 1;
    if (argc == 7) {
        x0 = std::max(0, std::atoi(argv[3]));
        y0 = std::max(0, std::atoi(argv[4]));
        x1 = std::min(x1, std::atoi(argv[5]));
        y1 = std::min(y1, std::atoi(argv[6]));
    }
    long count = 0;
    int bx0 = x1 + 1, by0 = y1 + 1, bx1 = -1, by1 = -1;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (isInk(image, x, y)) {
                ++count;
                bx0 = std::min(bx0, x);
                bx1 = std::max(bx1, x);
                by0 = std::min(by0, y);
                by1 = std::max(by1, y);
            }
    if (count == 0) {
        std::printf("0 -1 -1 -1 -1 0 0\n");
        return 0;
    }
    // Where the legs are (lower half) against where the body is (upper half): a step moves
    // the first without moving the second much.
    const int middle = (by0 + by1) / 2;
    double sum[2] = {0, 0};
    long n[2] = {0, 0};
    for (int y = by0; y <= by1; ++y)
        for (int x = bx0; x <= bx1; ++x)
            if (isInk(image, x, y)) {
                const int half = y > middle ? 0 : 1;
                sum[half] += x;
                ++n[half];
            }
    std::printf("%ld %d %d %d %d %.2f %.2f\n", count, bx0, by0, bx1, by1, n[0] ? sum[0] / n[0] : 0.0,
                n[1] ? sum[1] / n[1] : 0.0);
    return 0;
}

int diff(int argc, char** argv)
{
    qv_Image a, b;
    if (!load(argv[2], a) || !load(argv[3], b)) return 1;
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight()) {
        std::printf("%d\n", a.getWidth() * a.getHeight() + b.getWidth() * b.getHeight());
        return 0;
    }
    int x0 = 0, y0 = 0, x1 = a.getWidth() - 1, y1 = a.getHeight() - 1;
    if (argc == 8) {
        x0 = std::max(0, std::atoi(argv[4]));
        y0 = std::max(0, std::atoi(argv[5]));
        x1 = std::min(x1, std::atoi(argv[6]));
        y1 = std::min(y1, std::atoi(argv[7]));
    }
    long count = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (std::abs(a.getRed(x, y) - b.getRed(x, y)) > 8 || std::abs(a.getGreen(x, y) - b.getGreen(x, y)) > 8 ||
                std::abs(a.getBlue(x, y) - b.getBlue(x, y)) > 8)
                ++count;
    std::printf("%ld\n", count);
    return 0;
}

int shift(char** argv)
{
    qv_Image a, b;
    if (!load(argv[2], a) || !load(argv[3], b)) return 1;
    const int w = a.getWidth(), h = a.getHeight();
    if (b.getWidth() != w || b.getHeight() != h) {
        std::fprintf(stderr, "the pictures differ in size\n");
        return 1;
    }
    std::vector<char> inkA(static_cast<std::size_t>(w) * h), inkB(inkA.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            inkA[static_cast<std::size_t>(y) * w + x] = isInk(a, x, y);
            inkB[static_cast<std::size_t>(y) * w + x] = isInk(b, x, y);
        }
    // Mismatches per compared row, so that large shifts (fewer rows) are not favoured.
    int best = 0;
    double bestScore = -1;
    const int range = h / 3;
    for (int dy = -range; dy <= range; ++dy) {
        long mismatches = 0;
        int rows = 0;
        for (int y = 0; y < h; ++y) {
            const int yb = y - dy;  // upwards: a's row y is b's row y - dy
            if (yb < 0 || yb >= h) continue;
            ++rows;
            const char* ra = &inkA[static_cast<std::size_t>(y) * w];
            const char* rb = &inkB[static_cast<std::size_t>(yb) * w];
            for (int x = 0; x < w; ++x) mismatches += ra[x] != rb[x];
        }
        const double score = static_cast<double>(mismatches) / rows;
        if (bestScore < 0 || score < bestScore) {
            bestScore = score;
            best = dy;
        }
    }
    std::printf("%d\n", best);
    return 0;
}

int colour(char** argv)
{
    qv_Image image;
    if (!load(argv[2], image)) return 1;
    const int x = std::atoi(argv[3]), y = std::atoi(argv[4]);
    if (!image.contains(x, y)) {
        std::fprintf(stderr, "(%d, %d) is outside the picture\n", x, y);
        return 1;
    }
    std::printf("%d %d %d\n", image.getRed(x, y), image.getGreen(x, y), image.getBlue(x, y));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "ink" && (argc == 3 || argc == 7)) return ink(argc, argv);
    if (command == "diff" && (argc == 4 || argc == 8)) return diff(argc, argv);
    if (command == "shift" && argc == 4) return shift(argv);
    if (command == "colour" && argc == 5) return colour(argv);
    std::fprintf(stderr,
                 "usage: %s ink <file> [x0 y0 x1 y1] | diff <a> <b> [x0 y0 x1 y1] | shift <a> <b> | colour <file> <x> <y>\n",
                 argc > 0 ? argv[0] : "png_probe");
    return 2;
}
