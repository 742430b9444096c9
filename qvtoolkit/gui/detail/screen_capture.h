#ifndef QVTOOLKIT_GUI_DETAIL_SCREEN_CAPTURE_H
#define QVTOOLKIT_GUI_DETAIL_SCREEN_CAPTURE_H

class Fl_Window;
class qv_Image;

// Copies what the screen shows in the area of a shown window (w x h pixels from the
// window's top-left corner) into the image, top row first: red, green and blue from the
// screen and alpha from the byte the screen's 32-bit pixels carry beyond them (0 on a
// plain 24-bit screen). Parts outside the screen stay black. False when the window has no
// native window on the screen or the screen cannot be read.
bool qv_copyScreenArea(Fl_Window& window, int w, int h, qv_Image& image);

#endif
