// Compares a rendered picture with its reference, pixel by pixel.
//   picture_compare REFERENCE.png ACTUAL.png DIFF.png [TOLERANCE [ALLOWED]]
// A pixel differs when one of its channels differs by more than TOLERANCE (default 3); the
// pictures match when at most ALLOWED (default 0.002) of the pixels differ. When they do
// not, DIFF.png shows the actual picture in grey with every differing pixel in red.
// Exit status: 0 match, 1 differ, 2 a picture cannot be read or written.
#include "qvtoolkit/shape/image.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 6) {
        std::fprintf(stderr, "usage: picture_compare REFERENCE ACTUAL DIFF [TOLERANCE [ALLOWED]]\n");
        return 2;
    }
    const int tolerance = argc > 4 ? std::atoi(argv[4]) : 3;
    const double allowed = argc > 5 ? std::atof(argv[5]) : 0.002;
    qv_Image reference, actual;
    if (!reference.loadPNG(argv[1])) {
        std::fprintf(stderr, "cannot read the reference %s: %s\n", argv[1], qv_getImageReadError().c_str());
        return 2;
    }
    if (!actual.loadPNG(argv[2])) {
        std::fprintf(stderr, "cannot read %s: %s\n", argv[2], qv_getImageReadError().c_str());
        return 2;
    }
    const int w = actual.getWidth(), h = actual.getHeight();
    if (reference.getWidth() != w || reference.getHeight() != h) {
        std::printf("size %dx%d, reference %dx%d\n", w, h, reference.getWidth(), reference.getHeight());
        return 1;
    }
    qv_Image diff(w, h);
    long differing = 0;
    int largest = 0, largestX = 0, largestY = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int worst = 0;
            worst = std::max(worst, std::abs(reference.getRed(x, y) - actual.getRed(x, y)));
            worst = std::max(worst, std::abs(reference.getGreen(x, y) - actual.getGreen(x, y)));
            worst = std::max(worst, std::abs(reference.getBlue(x, y) - actual.getBlue(x, y)));
            if (worst > largest) {
                largest = worst;
                largestX = x;
                largestY = y;
            }
            if (worst > tolerance) {
                ++differing;
                diff.putPixel(x, y, 255, 0, 0, 255);
            } else {
                const int grey = (actual.getRed(x, y) + actual.getGreen(x, y) + actual.getBlue(x, y)) / 6 + 64;
                diff.putPixel(x, y, grey, grey, grey, 255);
            }
        }
    }
    const long pixels = static_cast<long>(w) * h;
    std::printf("%ld of %ld pixels differ by more than %d (largest difference %d at %d,%d)\n", differing, pixels,
                tolerance, largest, largestX, largestY);
    if (static_cast<double>(differing) <= allowed * static_cast<double>(pixels)) return 0;
    if (!diff.savePNG(argv[3], false)) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 2;
    }
    std::printf("the difference is in %s\n", argv[3]);
    return 1;
}
