/*
 * Pins down the arithmetic and the text form of CVertex with small hand-checked values. Every test
 * builds its own vertices and streams, so the tests share no state and can run in any order. Where
 * a call must fail, the test checks the exact exception text and then that the caller's vertices
 * kept their old values.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "math/exception.h"
#include "math/vertex.h"

namespace {

TEST(VertexNormalize, ReturnsLengthAndScales)
{
    CVertex v(3, 4, 0);
    EXPECT_DOUBLE_EQ(v.normalize(), 5.0);
    EXPECT_DOUBLE_EQ(v.x, 0.6);
    EXPECT_DOUBLE_EQ(v.y, 0.8);
    EXPECT_DOUBLE_EQ(v.z, 0.0);
}

TEST(VertexNormalize, RefusesZeroAndKeepsTheVertex)
{
    // Nonzero, yet refused: the cut-off lies above 1e-8, while 1e-7 further down still normalizes.
    CVertex v(1e-8, 0, 0);
    try {
        v.normalize();
        FAIL() << "no exception";
    } catch (const CException& e) {
        EXPECT_STREQ(e.getMessage(), "CVertex: cannot normalize zero length vector in CVertex::normalize");
    }
    EXPECT_DOUBLE_EQ(v.x, 1e-8);
    CVertex exact(1e-7, 0, 0);
    EXPECT_NO_THROW(exact.normalize());
}

TEST(VertexText, WritesCompactForm)
{
    std::ostringstream out;
    // Default stream precision is six significant digits, so 3.14159265 shrinks to 3.14159.
    out << CVertex(0.5, -1, 2) << ' ' << CVertex(1.5, -2, 0) << ' ' << CVertex(3.14159265, 0, 1e-9);
    EXPECT_EQ(out.str(), "(0.5,-1,2) (1.5,-2,0) (3.14159,0,1e-09)");
}

TEST(VertexText, ReadsWithFreeWhiteSpace)
{
    for (const char* text : {"(1,2,3)", "( 1 , 2 , 3 )", "  (1,\n2,\t3)"}) {
        std::istringstream in(text);
        CVertex v;
        in >> v;
        EXPECT_EQ(v, CVertex(1, 2, 3)) << text;
    }
}

TEST(VertexText, RejectsSyntaxErrorsAndKeepsTarget)
{
    // The last text and "(1,2,3" hold three good numbers and fail only at the bracket, so a reader
    // that stored each number as it came would spoil v.
    for (const char* text : {"(1,2)", "1,2,3", "(1;2;3)", "(1,2,3", "", "(a,b,c)", "(1,2,3]"}) {
        std::istringstream in(text);
        CVertex v(7, 8, 9);
        try {
            in >> v;
            ADD_FAILURE() << "accepted " << text;
        } catch (const CException& e) {
            EXPECT_STREQ(e.getMessage(), "CVertex::>> syntax error !") << text;
        }
        EXPECT_EQ(v, CVertex(7, 8, 9)) << text;
    }
}

TEST(VertexText, RoundTripsSixDigits)
{
    // Six significant digits at most, so the default precision drops nothing; 3.14159265 would not
    // survive the trip.
    const CVertex values[] = {CVertex(0.1, -2.5, 1e-5), CVertex(123456, -0.000123456, 7.5), CVertex(-1, 0, 2.25)};
    for (const CVertex& v : values) {
        std::stringstream io;
        io << v;
        CVertex back;
        io >> back;
        EXPECT_EQ(back, v);
    }
}

TEST(VertexAxis, PerpendicularUnitAxes)
{
    CVertex u, w;
    CVertex(0, 0, 1).createAxis(u, w);
    EXPECT_TRUE(u.isClose(CVertex(1, 0, 0)));
    EXPECT_TRUE(w.isClose(CVertex(0, 1, 0)));

    // Its length is about 2.29, so axes that merely inherited the scale of d would fail the unit
    // length checks.
    const CVertex d(1, 2, 0.5);
    d.createAxis(u, w);
    EXPECT_NEAR(u.dot(d), 0, 1e-12);
    EXPECT_NEAR(w.dot(d), 0, 1e-12);
    EXPECT_NEAR(u.dot(w), 0, 1e-12);
    EXPECT_NEAR(u.length(), 1, 1e-12);
    EXPECT_NEAR(w.length(), 1, 1e-12);
}

TEST(VertexAxis, RefusesZeroDirectionAndKeepsOutputs)
{
    CVertex u(5, 5, 5), w(6, 6, 6);
    try {
        CVertex().createAxis(u, w);
        FAIL() << "no exception";
    } catch (const CException& e) {
        EXPECT_STREQ(e.getMessage(), "CVertex: can't create axis");
    }
    EXPECT_EQ(u, CVertex(5, 5, 5));
    EXPECT_EQ(w, CVertex(6, 6, 6));
}

TEST(VertexClose, StrictTolerance)
{
    // The two offsets lie about 1.4e-7 apart in a straight line and still pass, so the tolerance
    // applies to each coordinate by itself.
    EXPECT_TRUE(CVertex(0, 0, 0).isClose(CVertex(0.99e-7, -0.99e-7, 0)));
    EXPECT_FALSE(CVertex(0, 0, 0).isClose(CVertex(1e-7, 0, 0)));
    EXPECT_EQ(CVertex(1, 0, 0).cross(CVertex(0, 1, 0)), CVertex(0, 0, 1));
}

}  // namespace
