/*
 * Runs autosc on small inputs whose centred and scaled values can be worked out by hand, then on
 * one input it must reject. Each table case is computed twice, with every result requested and
 * with null addresses for the mean and deviation, and both runs must give the same ax.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "include/quorvex.h"
#include "runtime/mwexception.h"
#include "runtime/ops.h"
#include "runtime/testing.h"
#include "tests/cpp/matrix_testing.h"

namespace {

// Deviation of {1, 3}: the mean is 2 and the squares sum to 2, over n - 1 = 1.
const double r2 = std::sqrt(2.0);
// Deviation of {1, 2, 6}: the mean is 3 and the squares 4 + 1 + 9 = 14, over n - 1 = 2, give 7.
const double r7 = std::sqrt(7.0);
// The results are of order 1: a few units in the last place.
constexpr double kTol = 1e-15;

// One input x with the results expected for it; mx and stdx hold one entry per column, or a scalar
// when x is a single variable.
struct AutoscCase {
    const char* name;
    mwArray x, ax, mx, stdx;
};

TEST(Autosc, EdgeCasesWithEveryResultAndWithAxAlone) {
    const AutoscCase cases[] = {
        {"zero deviation: NaN in that column, no test",
         mwArray::matrix({{5, 1}, {5, 3}}), mwArray::matrix({{kNaN, -1 / r2}, {kNaN, 1 / r2}}),
         mwArray::row({5, 2}), mwArray::row({0, r2})},
        {"constant column among three rows", mwArray::matrix({{7, 1}, {7, 2}, {7, 6}}),
         mwArray::matrix({{kNaN, -2 / r7}, {kNaN, -1 / r7}, {kNaN, 3 / r7}}), mwArray::row({7, 3}),
         mwArray::row({0, r7})},
        {"one row is scaled along the row", mwArray::row({1, 2, 3}), mwArray::row({-1, 0, 1}), mwArray(2.0),
         mwArray(1.0)},
        {"1-by-1: the centred 0 over a zero deviation", mwArray(4.0), mwArray(kNaN), mwArray(4.0), mwArray(0.0)},
        {"a column is one variable", mwArray::column({1, 2, 3}), mwArray::column({-1, 0, 1}), mwArray(2.0),
         mwArray(1.0)},
        {"two rows, two columns", mwArray::matrix({{1, 10}, {3, 30}}),
         mwArray::matrix({{-1 / r2, -1 / r2}, {1 / r2, 1 / r2}}), mwArray::row({2, 20}), mwArray::row({r2, 10 * r2})},
    };
    for (const AutoscCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Built from copied elements, so that it shares no storage with c.x: a write into the
        // input would show, and the use count below stays 1.
        const mwArray x0 =
            mwArray::fromColumnMajor(c.x.dims(), std::vector<double>(c.x.data(), c.x.data() + c.x.numel()));
        mwArray mx, stdx;
        testing::internal::CaptureStdout();
        mwArray ax = autosc(&mx, &stdx, c.x);
        mwArray axAlone = autosc(nullptr, nullptr, c.x);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "no warning on any path";
        EXPECT_TRUE(Near(ax, c.ax, kTol));
        EXPECT_TRUE(Near(mx, c.mx, kTol));
        EXPECT_TRUE(Near(stdx, c.stdx, kTol));
        EXPECT_TRUE(Near(axAlone, c.ax, kTol)) << "asking for ax alone computes the same ax";
        EXPECT_TRUE(Near(c.x, x0, kTol)) << "the input is not changed";
        // Checked while all four results are still alive, so one sharing the input's storage would
        // be counted.
        EXPECT_EQ(mclUseCount(c.x), 1) << "no result holds on to the input";
    }
}

TEST(Autosc, ThreeDimensionalInputFailsInTheRunTime) {
    // A marker that the mean of an all-zero input could not produce.
    mwArray mx(-1.0);
    try {
        autosc(&mx, nullptr, mwArray::zeros(mwDims{2, 2, 2}));
        ADD_FAILURE() << "no error raised";
    } catch (const mwRuntimeError& e) {
        EXPECT_STREQ(e.message(), "Matrix dimensions must agree.");
    }
    EXPECT_EQ(mx.get(0), -1) << "a failed call assigns nothing";
}

}  // namespace
