/*
 * Scales vectors to unit length, finds axes perpendicular to them, and writes and reads their text
 * form. createAxis() gets its unit results through normalize(). Where one of these throws
 * CException, the target vertex has not been written yet.
 */
#include "math/vertex.h"

#include <istream>
#include <ostream>

#include "math/exception.h"

double CVertex::normalize()
{
    const double len = length();
    if (len < VERTEX_EPSILON)
        throw CException("CVertex: cannot normalize zero length vector in CVertex::normalize");
    const double inv = 1.0 / len;
    x *= inv;
    y *= inv;
    z *= inv;
    return len;
}

void CVertex::createAxis(CVertex& u, CVertex& w) const
{
    CVertex a(-y, x, 0);
    // A vector along z makes (-y, x, 0) vanish. For (0, 0, 5) the second try gives (5, 0, 0), so u
    // = (1, 0, 0) and w = (0, 1, 0).
    if (a.length() < VERTEX_EPSILON) {
        a = CVertex(z, 0, -x);
        if (a.length() < VERTEX_EPSILON)
            throw CException("CVertex: can't create axis");
    }
    a.normalize();
    CVertex b = cross(a);
    b.normalize();
    // Written last, so u or w may be this very vertex.
    u = a;
    w = b;
}

std::ostream& operator<<(std::ostream& out, const CVertex& v)
{
    out << '(' << v.x << ',' << v.y << ',' << v.z << ')';
    return out;
}

std::istream& operator>>(std::istream& in, CVertex& v)
{
    double c[3] = {0, 0, 0};
    char ch = 0;
    // A wrong separator marks the stream failed; the remaining reads then fail
    // too, and the one check at the end reports the syntax error.
    if (!(in >> ch) || ch != '(')
        in.setstate(std::ios::failbit);
    const char expected[3] = {',', ',', ')'};
    for (int i = 0; i < 3; ++i) {
        in >> c[i];
        ch = 0;
        if (!(in >> ch) || ch != expected[i])
            in.setstate(std::ios::failbit);
    }
    if (in.fail() || in.bad())
        throw CException("CVertex::>> syntax error !");
    v = CVertex(c[0], c[1], c[2]);
    return in;
}
