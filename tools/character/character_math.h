#ifndef QV_TOOLS_CHARACTER_MATH_H
#define QV_TOOLS_CHARACTER_MATH_H

// Small vector and rotation helpers of the character generator. The generator and its preview
// work in the model file's coordinates: y up, the character faces -z, her right is +x.

#include <cmath>

namespace character {

constexpr double kPi = 3.141592653589793;

inline double radians(double degrees) { return degrees * kPi / 180.0; }

struct Vec3 {
    double x = 0, y = 0, z = 0;
    Vec3() = default;
    Vec3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3 operator*(double s) const { return {x * s, y * s, z * s}; }
    Vec3 operator/(double s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(const Vec3& o) { x += o.x; y += o.y; z += o.z; return *this; }
};

inline double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(const Vec3& a) { return std::sqrt(dot(a, a)); }
inline Vec3 normalized(const Vec3& a)
{
    double l = length(a);
    return l > 1e-12 ? a / l : Vec3(0, 0, 0);
}
inline Vec3 lerp(const Vec3& a, const Vec3& b, double t) { return a * (1.0 - t) + b * t; }

// Rotation quaternion (s, x, y, z); rotates column vectors right-handedly.
struct Quat {
    double s = 1, x = 0, y = 0, z = 0;
    Quat() = default;
    Quat(double s_, double x_, double y_, double z_) : s(s_), x(x_), y(y_), z(z_) {}

    static Quat axisAngle(const Vec3& axis, double angle)
    {
        Vec3 a = normalized(axis);
        double h = 0.5 * angle;
        return {std::cos(h), a.x * std::sin(h), a.y * std::sin(h), a.z * std::sin(h)};
    }
    Quat operator*(const Quat& o) const
    {
        return {s * o.s - x * o.x - y * o.y - z * o.z,
                s * o.x + o.s * x + y * o.z - z * o.y,
                s * o.y + o.s * y + z * o.x - x * o.z,
                s * o.z + o.s * z + x * o.y - y * o.x};
    }
    Quat operator*(double k) const { return {s * k, x * k, y * k, z * k}; }
    Quat operator+(const Quat& o) const { return {s + o.s, x + o.x, y + o.y, z + o.z}; }
    Quat operator-() const { return {-s, -x, -y, -z}; }
    Vec3 rotate(const Vec3& p) const
    {
        Vec3 v(x, y, z);
        return p * (s * s - dot(v, v)) + cross(v, p) * (2.0 * s) + v * (2.0 * dot(v, p));
    }
};

inline double dot(const Quat& a, const Quat& b) { return a.s * b.s + a.x * b.x + a.y * b.y + a.z * b.z; }
inline Quat normalized(const Quat& q)
{
    double n = std::sqrt(dot(q, q));
    return n > 1e-12 ? q * (1.0 / n) : q;
}

// Joint rotation from degrees: bank about z first, then pitch about x, then turn about y.
// For a limb hanging down, +x swings it forward (-z); +z swings the right side (+x) outwards;
// +y turns the front towards the character's left.
inline Quat jointRotation(double xDeg, double yDeg, double zDeg)
{
    Quat q = Quat::axisAngle({0, 1, 0}, radians(yDeg)) * Quat::axisAngle({1, 0, 0}, radians(xDeg)) *
             Quat::axisAngle({0, 0, 1}, radians(zDeg));
    return q.s < 0 ? -q : q;
}

// The same rotation with the sign the player gives it when it reads a joint's orientation
// back: quaternion -> heading, pitch, bank -> quaternion.
inline Quat playerSign(const Quat& q)
{
    Quat n = normalized(q);
    Vec3 f = n.rotate({0, 0, -1}), u = n.rotate({0, 1, 0});
    double p = std::asin(f.y < -1 ? -1 : (f.y > 1 ? 1 : f.y));
    double h = std::fabs(f.z) < 1e-8 ? (std::fabs(f.x) < 1e-8 ? 0.0 : (f.x > 0 ? kPi / 2 : -kPi / 2))
                                     : std::atan2(f.x, -f.z);
    Vec3 w = (Quat::axisAngle({1, 0, 0}, -p) * Quat::axisAngle({0, 1, 0}, h)).rotate(u);
    double b = std::fabs(w.y) < 1e-12 ? (std::fabs(w.x) < 1e-12 ? 0.0 : (w.x > 0 ? kPi / 2 : -kPi / 2))
                                      : std::atan2(w.x, w.y);
    Quat c = Quat::axisAngle({0, 1, 0}, -h) * Quat::axisAngle({1, 0, 0}, p) * Quat::axisAngle({0, 0, 1}, -b);
    return dot(c, q) < 0 ? -q : q;
}

inline double smoothstep(double a, double b, double x)
{
    double t = (x - a) / (b - a);
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return t * t * (3 - 2 * t);
}

inline double clamp01(double t) { return t < 0 ? 0 : (t > 1 ? 1 : t); }

}  // namespace character

#endif
