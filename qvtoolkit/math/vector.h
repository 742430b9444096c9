#ifndef QVTOOLKIT_MATH_VECTOR_H
#define QVTOOLKIT_MATH_VECTOR_H

#include <cmath>
#include <string>

// Double-precision vectors (qv_Vector, homogeneous qv_HVector) and the compact
// single-precision types shapes store (qv_FloatVector, qv_UVCoord). The arithmetic is
// defined here, inline: per-frame code (motion playback, placements) is made of such small
// operations, and a call for each cost more than the arithmetic.

// Absolute tolerances; every comparison against them is strict ("less than").
constexpr double QV_VECTOR_TOLERANCE = 1e-12;      // zero test, normalisation, equality, order
constexpr double QV_PROJECTION_TOLERANCE = 1e-8;   // projection onto a near-zero vector
constexpr float QV_TEXTURE_TOLERANCE = 1e-12f;     // qv_UVCoord equality (single precision)

class qv_Vector;

// Vertex position stored compactly; the default constructor leaves the components unset.
class qv_FloatVector {
public:
    float x, y, z;

    qv_FloatVector() = default;
    qv_FloatVector(float fx, float fy, float fz) : x(fx), y(fy), z(fz) {}
    qv_FloatVector(const qv_Vector& v);  // each component narrowed to float
    qv_FloatVector& operator=(const qv_Vector& v);
};

class qv_Vector {
public:
    double x, y, z;

    qv_Vector() : x(0.0), y(0.0), z(0.0) {}
    qv_Vector(double vx, double vy, double vz) : x(vx), y(vy), z(vz) {}
    qv_Vector(const qv_Vector&) = default;
    qv_Vector(const qv_FloatVector& f) : x(f.x), y(f.y), z(f.z) {}
    virtual ~qv_Vector() = default;

    qv_Vector& operator=(const qv_Vector&) = default;
    qv_Vector& operator=(const qv_FloatVector& f);

    virtual void set(double vx, double vy, double vz);
    virtual void init();
    // Sends "Vector[tag] = (x, y, z)" to the message output.
    virtual void Print(const std::string& tag) const;
    // Sends "Vector = (x, y, z)" to the message output.
    virtual void Print() const;

    qv_Vector& operator+=(const qv_Vector& b)
    {
        x += b.x;
        y += b.y;
        z += b.z;
        return *this;
    }
    qv_Vector& operator-=(const qv_Vector& b)
    {
        x -= b.x;
        y -= b.y;
        z -= b.z;
        return *this;
    }
    qv_Vector& operator*=(double s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    qv_Vector& operator/=(double s)  // s = 0 follows IEEE arithmetic
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }

    double lengthSquared() const { return x * x + y * y + z * z; }
    double length() const { return std::sqrt(lengthSquared()); }
    bool isZero() const { return lengthSquared() < QV_VECTOR_TOLERANCE; }
    // Scales to unit length; false (and unchanged) when the squared length is below the tolerance.
    bool normalize()
    {
        const double s = lengthSquared();
        if (s < QV_VECTOR_TOLERANCE) return false;
        const double len = std::sqrt(s);
        x /= len;
        y /= len;
        z /= len;
        return true;
    }
    // Component along b; (0, 0, 0) when b's squared length is below the projection tolerance.
    qv_Vector projectOn(const qv_Vector& b) const;
    // This vector minus its projection on b.
    qv_Vector perpendicularTo(const qv_Vector& b) const;
};

inline qv_Vector operator-(const qv_Vector& a) { return qv_Vector(-a.x, -a.y, -a.z); }
inline qv_Vector operator+(const qv_Vector& a, const qv_Vector& b)
{
    return qv_Vector(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline qv_Vector operator-(const qv_Vector& a, const qv_Vector& b)
{
    return qv_Vector(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline qv_Vector operator*(const qv_Vector& v, double s) { return qv_Vector(v.x * s, v.y * s, v.z * s); }
inline qv_Vector operator*(double s, const qv_Vector& v) { return v * s; }
inline qv_Vector operator/(const qv_Vector& v, double s) { return qv_Vector(v.x / s, v.y / s, v.z / s); }
// Dot product.
inline double operator*(const qv_Vector& a, const qv_Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Cross product (mind the precedence).
inline qv_Vector operator^(const qv_Vector& a, const qv_Vector& b)
{
    return qv_Vector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// Equal when the squared distance is below the vector tolerance.
inline bool operator==(const qv_Vector& a, const qv_Vector& b)
{
    return (a - b).lengthSquared() < QV_VECTOR_TOLERANCE;
}
inline bool operator!=(const qv_Vector& a, const qv_Vector& b) { return !(a == b); }
// Lexicographic on x, y, z; components closer than the tolerance count as equal.
bool operator<(const qv_Vector& a, const qv_Vector& b);
bool operator>(const qv_Vector& a, const qv_Vector& b);
bool operator<=(const qv_Vector& a, const qv_Vector& b);
bool operator>=(const qv_Vector& a, const qv_Vector& b);

// Homogeneous vector: w is 1 for a point and 0 for a direction.
class qv_HVector : public qv_Vector {
public:
    double w;

    qv_HVector() : qv_Vector(), w(1.0) {}
    qv_HVector(double vx, double vy, double vz, double vw = 1.0) : qv_Vector(vx, vy, vz), w(vw) {}
    qv_HVector(const qv_Vector& v, double vw) : qv_Vector(v), w(vw) {}
    qv_HVector(const qv_HVector&) = default;
    ~qv_HVector() override = default;

    qv_HVector& operator=(const qv_HVector&) = default;
    // Copies x, y, z and makes a point (w = 1).
    qv_HVector& operator=(const qv_Vector& v);

    void set(double vx, double vy, double vz) override;  // w = 1
    void set(double vx, double vy, double vz, double vw)
    {
        x = vx;
        y = vy;
        z = vz;
        w = vw;
    }
    void set(const qv_Vector& v, double vw) { set(v.x, v.y, v.z, vw); }
    void init() override;  // (0, 0, 0, 1)
    // Sends "HVector(tag) = (x, y, z, w)" to the message output.
    void Print(const std::string& tag) const override;
    // Sends "HVector = (x, y, z, w)" to the message output.
    void Print() const override;

    void setW(double vw) { w = vw; }
    double getW() const { return w; }
    void makePoint() { w = 1.0; }
    void makeDirection() { w = 0.0; }
    // (x, y, z); w is dropped without division.
    qv_Vector toVector() const { return qv_Vector(x, y, z); }
};

// Four-component dot product.
double operator*(const qv_HVector& a, const qv_HVector& b);
// Equal when the x, y, z parts are equal as vectors and |w - w'| is below the tolerance.
bool operator==(const qv_HVector& a, const qv_HVector& b);
bool operator!=(const qv_HVector& a, const qv_HVector& b);

// Texture coordinate pair in single precision.
class qv_UVCoord {
public:
    float x, y;

    qv_UVCoord(double u = 0.0, double v = 0.0) : x(static_cast<float>(u)), y(static_cast<float>(v)) {}
};

// Equal when the squared distance, computed in single precision, is below the texture tolerance.
bool operator==(const qv_UVCoord& a, const qv_UVCoord& b);
bool operator!=(const qv_UVCoord& a, const qv_UVCoord& b);

// Cosine of the angle between a and b (not clamped); reports an error and yields 0 when
// either is a zero vector.
double qv_CalcCosine(qv_Vector a, qv_Vector b);

#endif
