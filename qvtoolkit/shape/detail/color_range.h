#ifndef QVTOOLKIT_SHAPE_DETAIL_COLOR_RANGE_H
#define QVTOOLKIT_SHAPE_DETAIL_COLOR_RANGE_H

#include <limits>

#include "qvtoolkit/shape/color.h"

// Narrows a double to float; values beyond the float range become infinities (then rejected
// by the range tests) instead of an undefined conversion.
inline float qv_narrowToFloat(double v)
{
    const double largest = static_cast<double>(std::numeric_limits<float>::max());
    if (v > largest) return std::numeric_limits<float>::infinity();
    if (v < -largest) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

// Whether v lies in [low - tolerance, high + tolerance], the bounds computed in double precision.
inline bool qv_inWidenedRange(float v, double low, double high)
{
    const double tolerance = static_cast<double>(QV_COLOR_TOLERANCE);
    return static_cast<double>(v) >= low - tolerance && static_cast<double>(v) <= high + tolerance;
}

// Whether two single-precision values differ by less than the colour tolerance.
inline bool qv_nearlyEqualFloat(float a, float b)
{
    const float difference = a > b ? a - b : b - a;
    return static_cast<double>(difference) < static_cast<double>(QV_COLOR_TOLERANCE);
}

#endif
