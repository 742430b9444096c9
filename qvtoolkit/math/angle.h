#ifndef QVTOOLKIT_MATH_ANGLE_H
#define QVTOOLKIT_MATH_ANGLE_H

#include <string>

// Pi, for angles in radians.
constexpr double QV_PI = 3.141592653589793;

// Heading, pitch and bank in radians. The rotation of (h, p, b) is Ry(-h)·Rx(p)·Rz(-b):
// at (0, 0, 0) an object faces (0, 0, -1) with up (0, 1, 0); positive heading turns the
// facing towards +x, positive pitch raises it towards +y, positive bank tilts up towards +x.
class qv_Angle {
public:
    double h, p, b;

    qv_Angle(double heading = 0.0, double pitch = 0.0, double bank = 0.0) : h(heading), p(pitch), b(bank) {}

    void set(double heading, double pitch, double bank)
    {
        h = heading;
        p = pitch;
        b = bank;
    }

    // Reports "Angle = (h, p, b)" through the error channel (qv_Angle::Print, code 1).
    void Print() const;
    // Reports "Angle(tag) = (h, p, b)\n" with six decimals through the error channel (code 2).
    void Print(const std::string& tag) const;
};

#endif
