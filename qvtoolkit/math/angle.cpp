/*
 * Formats the three radian values as text and sends them through reportError rather than the
 * message output.
 */
#include "qvtoolkit/math/angle.h"

#include "qvtoolkit/base/output.h"

void qv_Angle::Print() const
{
    reportError("qv_Angle", "Print", 1, formatString("Angle = (%g, %g, %g)", h, p, b));
}

void qv_Angle::Print(const std::string& tag) const
{
    reportError("qv_Angle", "Print", 2, formatString("Angle(%s) = (%f, %f, %f)\n", tag.c_str(), h, p, b));
}
