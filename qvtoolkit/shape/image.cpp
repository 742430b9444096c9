/*
 * Holds an image of four bytes per pixel in storage padded to power-of-two sides, with checked
 * pixel access, fills, copies and transfers of rectangles. New pixels come from allocate, which
 * sets the sizes and the array together or leaves the image empty. Pixel positions go through
 * offsetOf, which turns the rows upside down in memory. Changes to the pixels end in markChanged,
 * which raises the update flag. Reading adds a process-wide byte budget and a failure reason kept
 * per thread.
 */
#include "qvtoolkit/shape/image.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

namespace {

// Smallest power of two that is at least n and at least 64; the doubling stops after the
// first value above 65536, which is why larger sizes are refused.
int storageSize(int n)
{
    // A size of 100 gives 128, and 100000 gives 131072.
    int size = 64;
    while (size < n && size <= 65536) size *= 2;
    return size;
}

int clampByte(int value) { return std::clamp(value, 0, 255); }

enum { RED = 0, GREEN = 1, BLUE = 2, ALPHA = 3 };

std::atomic<std::size_t> imageBudget{qv_defaultImageBudget};

// One reason per thread: reads on two threads never see or replace each other's.
std::string& lastReadError()
{
    thread_local std::string reason;
    return reason;
}

}  // namespace

template <typename T>
T* qv_Image::ZeroedAllocator<T>::allocate(std::size_t n)
{
    void* memory = std::calloc(n, sizeof(T));
    if (memory == nullptr) throw std::bad_alloc();
    return static_cast<T*>(memory);
}

template <typename T>
void qv_Image::ZeroedAllocator<T>::deallocate(T* p, std::size_t) noexcept
{
    std::free(p);
}

// The member definitions live in this source file, so other files can link to them only through
// this instantiation.
template struct qv_Image::ZeroedAllocator<unsigned char>;

void qv_setImageBudget(std::size_t bytes) { imageBudget.store(bytes, std::memory_order_relaxed); }

std::size_t qv_getImageBudget() { return imageBudget.load(std::memory_order_relaxed); }

// The reference is to the calling thread's string, and the next read result on that thread
// overwrites it; copy the text to keep it.
const std::string& qv_getImageReadError() { return lastReadError(); }

int qv_Image::readResult(int status, std::string reason)
{
    lastReadError() = status == QV_IMAGE_OK ? std::string() : std::move(reason);
    return status;
}

// The sizes arrive as 64-bit values and are range-checked before they are narrowed to int. A
// rejection by size or budget happens before allocate, so the old pixels stay.
int qv_Image::allocateForReading(long long w, long long h)
{
    if (w <= 0 || h <= 0 || w > maxDimension || h > maxDimension)
        return readResult(QV_IMAGE_BAD_FORMAT, "image size " + std::to_string(w) + " x " +
                                                   std::to_string(h) + " out of range");
    // Both storage sizes are at most 131072, so the product fits 64 bits.
    const unsigned long long bytes = static_cast<unsigned long long>(storageSize(int(w))) *
                                     static_cast<unsigned long long>(storageSize(int(h))) * 4;
    // The budget counts padded storage: 100 x 100 pixels need 128 x 128 x 4 = 65536 bytes, not
    // 40000.
    if (bytes > qv_getImageBudget()) return readResult(QV_IMAGE_BAD_FORMAT, "over the image budget");
    allocate(int(w), int(h), true);
    // allocate returns nothing; a failure shows as sizes left at 0.
    if (width != w || height != h) return readResult(QV_IMAGE_NO_MEMORY, "out of memory");
    return QV_IMAGE_OK;
}

qv_Image::qv_Image(int w, int h) : qv_BaseObject(QV_IMAGE)
{
    allocate(w, h, true);
}

qv_Image::qv_Image(const qv_Image& image) : qv_BaseObject(QV_IMAGE)
{
    copyFrom(image);
}

qv_Image& qv_Image::operator=(const qv_Image& image)
{
    copyFrom(image);
    return *this;
}

void qv_Image::copyFrom(const qv_Image& image)
{
    // Without this test, clear would empty the source as well.
    if (&image == this) return;
    clear();
    if (image.storageWidth > 0 && image.storageHeight > 0) {
        allocate(image.width, image.height, false);
        // Equal sizes give equal storage, so the arrays differ in length only when the allocation
        // failed.
        if (pixels.size() == image.pixels.size())
            std::copy(image.pixels.begin(), image.pixels.end(), pixels.begin());
    }
}

void qv_Image::allocate(int w, int h, bool zeroFill)
{
    // Freeing first keeps the old and new arrays from being in memory together, and leaves an
    // empty image if a later step fails.
    clear();
    if (w <= 0 || h <= 0 || w > maxDimension || h > maxDimension) return;
    const int sw = storageSize(w);
    const int sh = storageSize(h);
    try {
        pixels.resize(static_cast<std::size_t>(sw) * static_cast<std::size_t>(sh) * 4);
    } catch (const std::bad_alloc&) {
        clear();
        return;
    }
    width = w;
    height = h;
    storageWidth = sw;
    storageHeight = sh;
    // The array was emptied by clear, so the resize took fresh zeroed memory: every byte is
    // zero, and only the pages written later are touched.
    (void)zeroFill;
}

void qv_Image::clear()
{
    width = height = storageWidth = storageHeight = 0;
    // Swapping with a temporary gives the memory back; pixels.clear() would keep it, and allocate
    // could then reuse memory that did not come fresh from calloc.
    decltype(pixels)().swap(pixels);
    markChanged();
}

void qv_Image::markChanged()
{
    updateFlag = true;
    std::fill(std::begin(region), std::end(region), -1);
}

void qv_Image::zeroPixels()
{
    std::fill(pixels.begin(), pixels.end(), 0);
    markChanged();
}

std::size_t qv_Image::offsetOf(int x, int y) const
{
    // Row height - 1 comes first in memory. In a 100 x 50 image stored 128 wide, (2, 49) is at
    // byte 8 and (0, 0) at 49 * 128 * 4 = 25088. The coordinates must lie inside the image.
    return (static_cast<std::size_t>(x) +
            static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(storageWidth)) * 4;
}

bool qv_Image::contains(int x, int y) const
{
    return width > 0 && height > 0 && x >= 0 && y >= 0 && x < width && y < height;
}

int qv_Image::getChannel(int x, int y, int channel) const
{
    if (!contains(x, y)) return -1;
    return pixels[offsetOf(x, y) + channel];
}

int qv_Image::getRed(int x, int y) const { return getChannel(x, y, RED); }
int qv_Image::getGreen(int x, int y) const { return getChannel(x, y, GREEN); }
int qv_Image::getBlue(int x, int y) const { return getChannel(x, y, BLUE); }
int qv_Image::getAlpha(int x, int y) const { return getChannel(x, y, ALPHA); }

// Values are clamped, 300 to 255 and -5 to 0, whereas fill refuses them.
bool qv_Image::putPixel(int x, int y, int r, int g, int b, int a)
{
    if (!contains(x, y)) return false;
    unsigned char* p = &pixels[offsetOf(x, y)];
    p[RED] = static_cast<unsigned char>(clampByte(r));
    p[GREEN] = static_cast<unsigned char>(clampByte(g));
    p[BLUE] = static_cast<unsigned char>(clampByte(b));
    p[ALPHA] = static_cast<unsigned char>(clampByte(a));
    markChanged();
    return true;
}

bool qv_Image::putPixel(int x, int y, int r, int g, int b)
{
    return putPixel(x, y, r, g, b, 255);
}

namespace {
// Colour components are range-checked to about 0 ... 1 by qv_Color, so the product fits an int.
int colorByte(double component) { return static_cast<int>((component + 1e-8) * 255.0); }
}  // namespace

qv_Color qv_Image::getPixelColor(int x, int y) const
{
    qv_Color color;
    color.init(0.0, 0.0, 0.0, 1.0);
    if (contains(x, y))
        color.init(getRed(x, y) / 255.0, getGreen(x, y) / 255.0, getBlue(x, y) / 255.0,
                   getAlpha(x, y) / 255.0);
    return color;
}

bool qv_Image::putColor(int x, int y, const qv_Color& color)
{
    // colorByte truncates: 0.5 gives 127, and the tolerated extremes 1.0001 and -0.0001 still give
    // 255 and 0.
    return putPixel(x, y, colorByte(color.getRed()), colorByte(color.getGreen()),
                    colorByte(color.getBlue()), colorByte(color.getAlpha()));
}

void qv_Image::fill(const qv_Color& color)
{
    fill(colorByte(color.getRed()), colorByte(color.getGreen()), colorByte(color.getBlue()),
         colorByte(color.getAlpha()));
}

bool qv_Image::putChannel(int x, int y, int channel, int value)
{
    if (!contains(x, y)) return false;
    pixels[offsetOf(x, y) + channel] = static_cast<unsigned char>(clampByte(value));
    markChanged();
    return true;
}

bool qv_Image::putRed(int x, int y, int value) { return putChannel(x, y, RED, value); }
bool qv_Image::putGreen(int x, int y, int value) { return putChannel(x, y, GREEN, value); }
bool qv_Image::putBlue(int x, int y, int value) { return putChannel(x, y, BLUE, value); }
bool qv_Image::putAlpha(int x, int y, int value) { return putChannel(x, y, ALPHA, value); }

void qv_Image::fill(int r, int g, int b, int a)
{
    const int values[4] = {r, g, b, a};
    for (int v : values)
        if (v < 0 || v > 255) return;
    // The padding outside the visible part is filled as well.
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        for (int c = 0; c < 4; ++c) pixels[i + c] = static_cast<unsigned char>(values[c]);
    markChanged();
}

bool qv_Image::extract(const qv_Image* source, int x, int y, int w, int h)
{
    // Extracting from itself is refused because allocate clears the target before the rows are
    // copied.
    if (!source || source == this || x < 0 || y < 0 || w < 1 || h < 1) return false;
    // Compared against what remains, so large values cannot overflow.
    if (w > source->width || h > source->height || x > source->width - w ||
        y > source->height - h)
        return false;
    allocate(w, h, true);
    if (width != w || height != h) return false;
    // Copied row by row because the two storage widths may differ.
    for (int row = 0; row < h; ++row)
        std::memcpy(&pixels[offsetOf(0, row)], &source->pixels[source->offsetOf(x, y + row)],
                    static_cast<std::size_t>(w) * 4);
    markChanged();
    return true;
}

void qv_Image::paste(const qv_Image& image, int x, int y)
{
    // An image that would stick out is refused, not clipped. Otherwise its bytes, alpha included,
    // replace the old ones without blending.
    if (x < 0 || y < 0 || image.width > width || image.height > height ||
        x > width - image.width || y > height - image.height)
        return;
    // Pasting an empty image changes nothing, so the update state is left alone.
    if (image.width == 0 || image.height == 0) return;
    for (int row = 0; row < image.height; ++row)
        // memmove: pasting an image onto itself is the one case where the rows overlap.
        std::memmove(&pixels[offsetOf(x, y + row)], &image.pixels[image.offsetOf(0, row)],
                     static_cast<std::size_t>(image.width) * 4);
    markChanged();
}

void qv_Image::setUpdateFlag(bool flag)
{
    if (flag) {
        markChanged();
    } else {
        updateFlag = false;
        std::fill(std::begin(region), std::end(region), 0);
    }
}

void qv_Image::setUpdateRegion(int x, int y, int w, int h)
{
    // Set the region after writing pixels: the writing methods call markChanged, which resets it
    // to -1. The values are kept as given.
    region[0] = x;
    region[1] = y;
    region[2] = w;
    region[3] = h;
    updateFlag = true;
}

void qv_Image::getUpdateRegion(int& x, int& y, int& w, int& h) const
{
    x = region[0];
    y = region[1];
    w = region[2];
    h = region[3];
}
