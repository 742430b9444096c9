// The one place that reads the screen: X11 through FLTK's display connection.

#include "qvtoolkit/gui/detail/screen_capture.h"

#include "qvtoolkit/shape/image.h"

#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdint>

namespace {

struct Channel {
    unsigned long mask = 0;
    int shift = 0;
    unsigned long max = 0;
};

Channel channelOf(unsigned long mask)
{
    Channel c;
    c.mask = mask;
    if (mask == 0) return c;
    while (((mask >> c.shift) & 1UL) == 0) ++c.shift;
    c.max = mask >> c.shift;
    return c;
}

// A channel's value scaled to 0 ... 255.
int byteOf(const Channel& c, unsigned long pixel)
{
    if (c.max == 0) return 0;
    return static_cast<int>(((pixel & c.mask) >> c.shift) * 255UL / c.max);
}

// The 32-bit word of a pixel as the server stored it, pad byte included (XGetPixel masks
// the pad byte away on 24-bit screens).
std::uint32_t rawPixel32(const XImage* image, int x, int y)
{
    const auto* p = reinterpret_cast<const unsigned char*>(image->data) +
                    static_cast<long>(y) * image->bytes_per_line + static_cast<long>(x) * 4;
    if (image->byte_order == LSBFirst)
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
               std::uint32_t(p[3]) << 24;
    return std::uint32_t(p[3]) | std::uint32_t(p[2]) << 8 | std::uint32_t(p[1]) << 16 |
           std::uint32_t(p[0]) << 24;
}

// Copies the screen rectangle (sx, sy, cw, ch) to (dx, dy) of the picture.
bool copyRect(Display* display, ::Window root, int sx, int sy, int cw, int ch, int dx, int dy,
              qv_Image& image)
{
    XImage* shot = XGetImage(display, root, sx, sy, static_cast<unsigned>(cw),
                             static_cast<unsigned>(ch), AllPlanes, ZPixmap);
    if (!shot) return false;
    const Channel red = channelOf(shot->red_mask);
    const Channel green = channelOf(shot->green_mask);
    const Channel blue = channelOf(shot->blue_mask);
    const bool ok = red.max != 0 && green.max != 0 && blue.max != 0;
    if (ok) {
        const bool wide = shot->bits_per_pixel == 32;
        // The pad byte of 32-bit pixels is what the screen gives as alpha.
        const Channel pad = channelOf(wide ? 0xFFFFFFFFUL & ~(red.mask | green.mask | blue.mask) : 0UL);
        for (int i = 0; i < ch; ++i) {
            for (int j = 0; j < cw; ++j) {
                const unsigned long pixel = wide ? rawPixel32(shot, j, i) : XGetPixel(shot, j, i);
                const int alpha = pad.mask ? static_cast<int>((pixel & pad.mask) >> pad.shift) & 0xFF : 0;
                image.putPixel(dx + j, dy + i, byteOf(red, pixel), byteOf(green, pixel),
                               byteOf(blue, pixel), alpha);
            }
        }
    }
    XDestroyImage(shot);
    return ok;
}

}  // namespace

bool qv_copyScreenArea(Fl_Window& window, int w, int h, qv_Image& image)
{
    if (w <= 0 || h <= 0 || !window.shown() || !fl_display) return false;
    const ::Window xid = fl_xid(&window);
    if (!xid) return false;

    // Everything drawn so far must have reached the screen.
    XSync(fl_display, False);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(fl_display, xid, &attributes)) return false;
    const ::Window root = attributes.root;
    int left = 0;
    int top = 0;
    ::Window child = 0;
    if (!XTranslateCoordinates(fl_display, xid, root, 0, 0, &left, &top, &child)) return false;
    XWindowAttributes rootAttributes;
    if (!XGetWindowAttributes(fl_display, root, &rootAttributes)) return false;

    image.allocate(w, h, true);
    if (image.getWidth() != w || image.getHeight() != h) return false;

    // Only the part on the screen can be read; the rest stays black.
    const int x0 = std::max(left, 0);
    const int y0 = std::max(top, 0);
    const int x1 = std::min(left + w, rootAttributes.width);
    const int y1 = std::min(top + h, rootAttributes.height);
    if (x0 >= x1 || y0 >= y1) return true;
    return copyRect(fl_display, root, x0, y0, x1 - x0, y1 - y0, x0 - left, y0 - top, image);
}
