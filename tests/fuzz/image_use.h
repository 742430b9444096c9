#ifndef QV_FUZZ_IMAGE_USE_H
#define QV_FUZZ_IMAGE_USE_H

// What the image fuzz targets do with a read image: walk its storage, address its corners,
// copy, extract and paste it, and check the states a reader may leave behind.
#include "qvtoolkit/shape/image.h"

#include <cstddef>

namespace qv_fuzz {

// A small decoded-image budget (256 x 256 RGBA): files that declare more fail as the
// readers' own check says, so runs find faults rather than the memory limit.
constexpr std::size_t kFuzzImageBudget = std::size_t(256) << 10;

inline void useSmallBudget()
{
    static const bool set = (qv_setImageBudget(kFuzzImageBudget), true);
    (void)set;
}

// A successful read leaves no reason; a failed one always gives one. A read image's
// kind is what its first bytes say.
inline void checkReason(bool loaded, const unsigned char* data, std::size_t size,
                        qv_ImageFileType kind)
{
    if (loaded != qv_getImageReadError().empty()) __builtin_trap();
    if (loaded && qv_imageFileTypeOf(data, size) != kind) __builtin_trap();
}

inline std::size_t storageBytes(const qv_Image& image)
{
    return std::size_t(image.getStorageWidth()) * std::size_t(image.getStorageHeight()) * 4;
}

// A failed read leaves the image empty or allocated with zero pixels.
inline void checkFailedRead(const qv_Image& image)
{
    const unsigned char* data = image.getPixelData();
    for (std::size_t i = 0; i < storageBytes(image); ++i)
        if (data[i] != 0) __builtin_trap();
}

inline void useImage(const qv_Image& image)
{
    const int w = image.getWidth();
    const int h = image.getHeight();
    if ((w == 0) != (h == 0) || w > qv_Image::maxDimension || h > qv_Image::maxDimension)
        __builtin_trap();
    if (w == 0) return;
    if (image.getStorageWidth() < w || image.getStorageHeight() < h) __builtin_trap();
    if (storageBytes(image) > qv_getImageBudget()) __builtin_trap();

    unsigned sum = 0;
    const unsigned char* data = image.getPixelData();
    for (std::size_t i = 0; i < storageBytes(image); i += 61) sum += data[i];
    const int corners[4][2] = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}};
    for (const auto& c : corners) {
        if (!image.contains(c[0], c[1])) __builtin_trap();
        sum += unsigned(image.getRed(c[0], c[1]) + image.getAlpha(c[0], c[1]));
    }
    if (image.getRed(w, 0) != -1 || image.getRed(0, h) != -1) __builtin_trap();

    qv_Image copy(image);
    qv_Image part;
    if (part.extract(&copy, w / 2, h / 2, w - w / 2, h - h / 2)) copy.paste(part, 0, 0);
    if (copy.getRed(0, 0) != image.getRed(w / 2, h / 2)) __builtin_trap();
    volatile unsigned keep = sum;
    (void)keep;
}

}  // namespace qv_fuzz

#endif
