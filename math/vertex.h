#ifndef VORBIX_MATH_VERTEX_H
#define VORBIX_MATH_VERTEX_H

#include <cmath>
#include <iosfwd>

// One tolerance for zero lengths, same points and (squared) zero distances.
constexpr double VERTEX_EPSILON = 1e-7;
constexpr double VERTEX_EPSILON2 = VERTEX_EPSILON * VERTEX_EPSILON;

// Positions, directions and colours (x, y, z = red, green, blue).
class CVertex {
public:
    double x, y, z;

    CVertex() : x(0), y(0), z(0) {}
    CVertex(double ax, double ay, double az) : x(ax), y(ay), z(az) {}

    CVertex operator+(const CVertex& b) const { return CVertex(x + b.x, y + b.y, z + b.z); }
    CVertex operator-(const CVertex& b) const { return CVertex(x - b.x, y - b.y, z - b.z); }
    CVertex operator-() const { return CVertex(-x, -y, -z); }
    CVertex operator*(double k) const { return CVertex(x * k, y * k, z * k); }
    CVertex operator/(double k) const { return CVertex(x / k, y / k, z / k); }
    CVertex& operator+=(const CVertex& b) { x += b.x; y += b.y; z += b.z; return *this; }
    CVertex& operator-=(const CVertex& b) { x -= b.x; y -= b.y; z -= b.z; return *this; }
    CVertex& operator*=(double k) { x *= k; y *= k; z *= k; return *this; }
    bool operator==(const CVertex& b) const { return x == b.x && y == b.y && z == b.z; }
    bool operator!=(const CVertex& b) const { return !(*this == b); }

    double dot(const CVertex& b) const { return x * b.x + y * b.y + z * b.z; }
    double length2() const { return x * x + y * y + z * z; }
    double length() const { return std::sqrt(length2()); }

    CVertex cross(const CVertex& b) const
    {
        return CVertex(y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x);
    }

    // Divides by the length and returns the length it had; throws CException
    // below the tolerance (a length of exactly the tolerance is accepted).
    double normalize();

    bool isClose(const CVertex& b) const
    {
        return std::fabs(x - b.x) < VERTEX_EPSILON && std::fabs(y - b.y) < VERTEX_EPSILON &&
               std::fabs(z - b.z) < VERTEX_EPSILON;
    }

    // Two unit vectors perpendicular to this direction (u in the XY plane when possible).
    void createAxis(CVertex& u, CVertex& w) const;
};

inline CVertex operator*(double k, const CVertex& v) { return v * k; }

// Text form "(x,y,z)": the form in which every position is written to level files.
std::ostream& operator<<(std::ostream& out, const CVertex& v);
std::istream& operator>>(std::istream& in, CVertex& v);

#endif
