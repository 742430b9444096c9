#ifndef QV_TESTS_SUPPORT_COMPARE_H
#define QV_TESTS_SUPPORT_COMPARE_H

// Component-wise comparisons of the toolkit's math values. The tolerance is always given:
// a component passes when it differs from the expected one by at most the tolerance, as
// with EXPECT_NEAR. A failure is reported at the caller's line with both expressions, both
// values in full precision and every component that is off.
//
//   EXPECT_VECTOR_NEAR(actual, expected, tolerance)      qv_Vector (also the x, y, z of a
//                                                        qv_HVector or of a qv_FloatVector)
//   EXPECT_ANGLE_NEAR(actual, expected, tolerance)       qv_Angle (h, p, b)
//   EXPECT_QUATERNION_NEAR(actual, expected, tolerance)  qv_Quaternion (s, x, y, z)
//   EXPECT_VECTOR_DOUBLE_EQ(actual, expected)            qv_Vector, each component equal
//                                                        within 4 ULPs, as EXPECT_DOUBLE_EQ

#include "qvtoolkit/math/angle.h"
#include "qvtoolkit/math/quaternion.h"
#include "qvtoolkit/math/vector.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <iomanip>
#include <sstream>
#include <string>

#define EXPECT_VECTOR_NEAR(actual, expected, tolerance) \
    EXPECT_PRED_FORMAT3(::qv_test::componentsNear<qv_Vector>, actual, expected, tolerance)
#define EXPECT_ANGLE_NEAR(actual, expected, tolerance) \
    EXPECT_PRED_FORMAT3(::qv_test::componentsNear<qv_Angle>, actual, expected, tolerance)
#define EXPECT_QUATERNION_NEAR(actual, expected, tolerance) \
    EXPECT_PRED_FORMAT3(::qv_test::componentsNear<qv_Quaternion>, actual, expected, tolerance)
#define EXPECT_VECTOR_DOUBLE_EQ(actual, expected) \
    EXPECT_PRED_FORMAT2(::qv_test::vectorsDoubleEqual, actual, expected)

namespace qv_test {
namespace compare_detail {

template <std::size_t N>
struct Components {
    std::array<const char*, N> names;
    std::array<double, N> values;
};

inline Components<3> componentsOf(const qv_Vector& v) { return {{"x", "y", "z"}, {v.x, v.y, v.z}}; }
inline Components<3> componentsOf(const qv_Angle& a) { return {{"h", "p", "b"}, {a.h, a.p, a.b}}; }
inline Components<4> componentsOf(const qv_Quaternion& q)
{
    return {{"s", "x", "y", "z"}, {q.s, q.v.x, q.v.y, q.v.z}};
}

template <std::size_t N>
std::string describe(const Components<N>& c)
{
    std::ostringstream out;
    out << std::setprecision(17) << "(";
    for (std::size_t i = 0; i < N; ++i) out << (i ? ", " : "") << c.names[i] << " = " << c.values[i];
    out << ")";
    return out.str();
}

// Compares component by component with `close(actual, expected)`; `rule` says what close
// means in the failure message.
template <class T, class Close>
testing::AssertionResult compare(const char* actualExpression, const char* expectedExpression,
                                 const T& actual, const T& expected, const std::string& rule, Close close)
{
    const auto a = componentsOf(actual);
    const auto e = componentsOf(expected);
    std::ostringstream off;
    off << std::setprecision(17);
    for (std::size_t i = 0; i < a.values.size(); ++i) {
        if (close(a.values[i], e.values[i])) continue;
        off << "\n  " << a.names[i] << ": " << a.values[i] << " vs " << e.values[i] << ", difference "
            << std::fabs(a.values[i] - e.values[i]);
    }
    if (off.str().empty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "Expected " << actualExpression << " to equal " << expectedExpression
                                       << " " << rule << ", where\n"
                                       << actualExpression << " is " << describe(a) << "\n"
                                       << expectedExpression << " is " << describe(e) << "\ncomponents off:"
                                       << off.str();
}

}  // namespace compare_detail

// The predicate-formats behind the macros. The macros name the type, so that a value
// converts to it (a qv_HVector or a qv_FloatVector to a qv_Vector).
template <class T>
testing::AssertionResult componentsNear(const char* actualExpression, const char* expectedExpression,
                                        const char* toleranceExpression, const T& actual, const T& expected,
                                        double tolerance)
{
    std::ostringstream rule;
    rule << std::setprecision(17) << "within " << toleranceExpression << " (" << tolerance << ")";
    return compare_detail::compare(actualExpression, expectedExpression, actual, expected, rule.str(),
                                   [tolerance](double a, double e) { return std::fabs(a - e) <= tolerance; });
}

inline testing::AssertionResult vectorsDoubleEqual(const char* actualExpression, const char* expectedExpression,
                                                   const qv_Vector& actual, const qv_Vector& expected)
{
    using Double = testing::internal::FloatingPoint<double>;
    return compare_detail::compare(actualExpression, expectedExpression, actual, expected, "within 4 ULPs",
                                   [](double a, double e) { return Double(a).AlmostEquals(Double(e)); });
}

}  // namespace qv_test

#endif
