#ifndef QVTOOLKIT_SHAPE_COLOR_H
#define QVTOOLKIT_SHAPE_COLOR_H

#include "qvtoolkit/shape/base_object.h"

// Tolerance of colour and material ranges and of their equality. It is a float constant
// widened to double, so the bounds are -9.999999747378752e-05 and 1 + that value.
constexpr float QV_COLOR_TOLERANCE = 0.0001f;

// RGBA colour in single precision. Setters reject out-of-range values as a whole.
// The double forms serve floats as well: a float widens to double exactly and is
// narrowed back to the same float before it is tested.
class qv_Color : public qv_BaseObject {
public:
    qv_Color();                              // (0.2, 0.2, 0.2, 1)
    qv_Color(double r, double g, double b);  // init(r, g, b, 1)
    qv_Color(const qv_Color& other);
    qv_Color& operator=(const qv_Color& other);

    void init();  // (0, 0, 0, 1)
    // Stores all four when each lies in [-0.0001, 1.0001]; otherwise reports and keeps the colour.
    void init(double r, double g, double b, double a);

    void setRed(double v);
    void setGreen(double v);
    void setBlue(double v);
    void setAlpha(double v);

    double getRed() const { return red; }
    double getGreen() const { return green; }
    double getBlue() const { return blue; }
    double getAlpha() const { return alpha; }

    // Every component differs by less than 0.0001.
    bool operator==(const qv_Color& other) const;
    bool operator!=(const qv_Color& other) const { return !(*this == other); }

private:
    float red = 0.2f;
    float green = 0.2f;
    float blue = 0.2f;
    float alpha = 1.0f;
};

#endif
