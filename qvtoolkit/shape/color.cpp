/*
 * Keeps an RGBA colour whose four components are replaced together or not at all. The value
 * constructors, assignment and the single-component setters go through the four-argument init,
 * which narrows, range-checks and then stores.
 */
#include "qvtoolkit/shape/color.h"

#include "qvtoolkit/base/output.h"
#include "qvtoolkit/shape/detail/color_range.h"

qv_Color::qv_Color() : qv_BaseObject(QV_COLOR) {}

// The components keep the default colour when the values are rejected.
qv_Color::qv_Color(double r, double g, double b) : qv_BaseObject(QV_COLOR) { init(r, g, b, 1.0); }

qv_Color::qv_Color(const qv_Color& other) : qv_BaseObject(QV_COLOR)
{
    init(other.red, other.green, other.blue, other.alpha);
}

qv_Color& qv_Color::operator=(const qv_Color& other)
{
    init(other.red, other.green, other.blue, other.alpha);
    return *this;
}

void qv_Color::init()
{
    red = 0.0f;
    green = 0.0f;
    blue = 0.0f;
    alpha = 1.0f;
}

void qv_Color::init(double r, double g, double b, double a)
{
    const float values[4] = {qv_narrowToFloat(r), qv_narrowToFloat(g), qv_narrowToFloat(b),
                             qv_narrowToFloat(a)};
    // Everything is tested before anything is stored, so a bad alpha cannot leave a new red
    // behind. A NaN fails the range comparison and is rejected too.
    for (float v : values) {
        if (!qv_inWidenedRange(v, 0.0, 1.0)) {
            reportError("qv_Color", "init", 1, "Color Value Error,");
            return;
        }
    }
    red = values[0];
    green = values[1];
    blue = values[2];
    alpha = values[3];
}

// The three components passed along have already been accepted, so v alone decides whether the
// call succeeds.
void qv_Color::setRed(double v) { init(v, green, blue, alpha); }
void qv_Color::setGreen(double v) { init(red, v, blue, alpha); }
void qv_Color::setBlue(double v) { init(red, green, v, alpha); }
void qv_Color::setAlpha(double v) { init(red, green, blue, v); }

bool qv_Color::operator==(const qv_Color& other) const
{
    return qv_nearlyEqualFloat(red, other.red) && qv_nearlyEqualFloat(green, other.green) &&
           qv_nearlyEqualFloat(blue, other.blue) && qv_nearlyEqualFloat(alpha, other.alpha);
}
