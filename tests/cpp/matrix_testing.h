// Comparisons of run-time values for the C++ tests. Same and Near return
// assertion results that say where two values part (class, dimensions or the
// first differing element), so that EXPECT_TRUE(Same(got, want)) reads as one
// check and still explains a failure.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/mwarray.h"
#include "runtime/mwexception.h"
#include "tests/cpp/random_matrix.h"

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();

// The elements in column-major order.
inline std::vector<double> values(const mwArray& a) { return std::vector<double>(a.data(), a.data() + a.numel()); }

namespace matrix_testing_detail {

// "uninitialised", or the dimensions (every one of them, so a trailing third
// dimension shows) and, for a text, its class: "2x3", "2x2x2", "1x5 text".
inline std::string describe(const mwArray& a) {
    if (a.isUninitialized()) return "uninitialised";
    std::ostringstream out;
    for (std::size_t k = 0; k < a.ndims(); ++k) out << (k ? "x" : "") << a.dims()[k];
    if (a.isText()) out << " text";
    return out.str();
}

// Equal class (the uninitialised value equals only itself) and dimensions,
// then elementOk(actual, expected) for every element in column-major order.
template <class ElementOk>
::testing::AssertionResult compare(const mwArray& actual, const mwArray& expected, ElementOk elementOk,
                                   const char* within) {
    if (actual.classID() != expected.classID() || actual.dims() != expected.dims())
        return ::testing::AssertionFailure() << describe(actual) << ", expected " << describe(expected);
    for (std::size_t k = 0; k < actual.numel(); ++k) {
        const double a = actual.get(k), e = expected.get(k);
        if (!elementOk(a, e)) {
            std::ostringstream out;
            out.precision(17);  // values one rounding apart must not print alike
            out << "element " << k << " (column-major, from 0) is " << a << ", expected " << e << within;
            return ::testing::AssertionFailure() << out.str();
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace matrix_testing_detail

// Same class, dimensions and elements; NaN matches NaN, and -0 matches 0.
inline ::testing::AssertionResult Same(const mwArray& actual, const mwArray& expected) {
    return matrix_testing_detail::compare(
        actual, expected, [](double a, double e) { return a == e || (std::isnan(a) && std::isnan(e)); }, "");
}

// Same class and dimensions, and every element within tol of the expected
// one; NaN matches NaN only, and an infinity matches nothing.
inline ::testing::AssertionResult Near(const mwArray& actual, const mwArray& expected, double tol) {
    std::ostringstream within;
    within << " within " << tol;
    const std::string text = within.str();
    return matrix_testing_detail::compare(
        actual, expected,
        [tol](double a, double e) { return std::isnan(e) ? std::isnan(a) : std::fabs(a - e) <= tol; },
        text.c_str());
}

// The largest elementwise distance; a failure, and infinity, when the
// dimensions differ. A NaN on either side counts as infinitely far.
inline double maxAbsDiff(const mwArray& a, const mwArray& b) {
    EXPECT_EQ(a.dims(), b.dims());
    if (a.dims() != b.dims()) return kInf;
    double d = 0;
    for (std::size_t k = 0; k < a.numel(); ++k) {
        double e = std::fabs(a.get(k) - b.get(k));
        if (std::isnan(e)) return kInf;  // a NaN on either side is never close
        d = std::max(d, e);
    }
    return d;
}

// The largest magnitude of an element (infinity for a NaN); 0 for an empty value.
inline double maxAbs(const mwArray& a) {
    double d = 0;
    for (std::size_t k = 0; k < a.numel(); ++k) {
        double e = std::fabs(a.get(k));
        if (std::isnan(e)) return kInf;
        d = std::max(d, e);
    }
    return d;
}

// The message of the error of the mwException family that f() raises, or
// "(no error)".
template <class F>
std::string errorOf(F f) {
    try {
        f();
    } catch (const mwException& e) {
        return e.message();
    }
    return "(no error)";
}


