// The run-time operations that gene selection brought: the histogram,
// formatted output, the two-result find, isnan, floor, the incomplete beta
// function, and the stable sort on long vectors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "runtime/ops.h"
#include "tests/cpp/matrix_testing.h"

namespace {

// Returns what one fprintf call wrote to standard output. A null values pointer selects the call
// without data, which is a different case from passing an array.
std::string printed(const mwArray& format, const mwArray* values) {
    testing::internal::CaptureStdout();
    if (values) fprintf(format, *values);
    else fprintf(format);
    return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(Hist, EqualBinsSpanTheValues) {
    struct Case {
        const char* what;
        mwArray y;
        double bins;
        std::vector<double> counts, centres;
    };
    // With 0 to 4 in four bins the width is 1 and the inner boundaries are 1, 2 and 3; 1 joins 0
    // in the first bin, hence 2, 1, 1, 1. In the second case only the finite 0 and 2 set the
    // range, then -Inf and Inf are counted in the end bins, so four of the five elements appear.
    const Case cases[] = {
        {"values on inner boundaries go to the lower bin", mwArray::row({0, 1, 2, 3, 4}), 4, {2, 1, 1, 1}, {0.5, 1.5, 2.5, 3.5}},
        {"NaN counts nowhere, Inf in an outer bin", mwArray::column({kNaN, 0, 2, kInf, -kInf}), 2, {2, 2}, {0.5, 1.5}},
        {"one value: bins of width 1 around it", mwArray::row({5, 5}), 3, {0, 2, 0}, {4, 5, 6}},
        {"no value: around 0", mwArray::zeros(0, 0), 2, {0, 0}, {-0.5, 0.5}},
        {"one bin", mwArray::row({-1, 3, 7}), 1, {3}, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mwArray centres;
        const mwArray counts = hist(&centres, c.y, mwArray(c.bins));
        EXPECT_EQ(values(counts), c.counts);
        // The counts form a row whatever the shape of y, here also for a column and an empty
        // matrix.
        EXPECT_EQ(counts.dims(), (mwDims{1, c.counts.size()}));
        EXPECT_EQ(values(centres), c.centres);
    }
}

TEST(Hist, GivenCentres) {
    mwArray centres;
    // Boundaries at 1.5 and 6: 1.5 stays below, 6 too.
    const mwArray counts = hist(&centres, mwArray::row({-9, 1.5, 1.6, 6, 6.1, 99}), mwArray::column({1, 2, 10}));
    // The pairs are -9 with 1.5, 1.6 with 6, and 6.1 with 99: the outer bins take everything
    // beyond the end centres.
    EXPECT_TRUE(Same(counts, mwArray::row({2, 2, 2})));
    // Centres given as a column come back as a row.
    EXPECT_TRUE(Same(centres, mwArray::row({1, 2, 10})));
}

TEST(Hist, RejectedBins) {
    // A single number is taken as a bin count, so 2.5 is refused and not read as one centre.
    for (double n : {0.0, -2.0, 2.5, kNaN, kInf})
        EXPECT_EQ(errorOf([&] { hist(nullptr, mwArray::row({1, 2}), mwArray(n)); }),
                  "The number of bins must be a positive integer.")
            << n;
    EXPECT_EQ(errorOf([] { hist(nullptr, mwArray::row({1, 2}), mwArray::zeros(0, 0)); }),
              "Bins must be a number of bins or a vector of bin centers.");
    EXPECT_EQ(errorOf([] { hist(nullptr, mwArray::row({1, 2}), mwArray::matrix({{1, 2}, {3, 4}})); }),
              "Bins must be a number of bins or a vector of bin centers.");
    EXPECT_EQ(errorOf([] { hist(nullptr, mwArray::row({1, 2}), mwArray::row({1, 3, 2})); }),
              "Bin centers must be in ascending order.");
}

TEST(Fprintf, ConversionsAndTheFormatUsedAgain) {
    const mwArray h = mwArray(-0.0123456789);
    // The number takes 11 characters, so width 13 adds two blanks to the two in the format.
    EXPECT_EQ(printed(mwArray("The last step was:  %13.8f"), &h), "The last step was:    -0.01234568");
    const mwArray three = mwArray::row({1, 2, 3.5});
    // A value that is not whole makes %d switch to exponent notation.
    EXPECT_EQ(printed(mwArray("%d, "), &three), "1, 2, 3.500000e+00, ");
    // The second pass has one value left: the text up to the next conversion is still written,
    // then output stops.
    EXPECT_EQ(printed(mwArray("%d and %d\n"), &three), "1 and 2\n3.500000e+00 and ");
    const mwArray special = mwArray::row({kInf, -kInf, kNaN});
    EXPECT_EQ(printed(mwArray("[%6.2f]"), &special), "[   Inf][  -Inf][   NaN]");
    EXPECT_EQ(printed(mwArray("100%% of %s"), nullptr), "100% of ");
    const mwArray text = mwArray("genes");
    EXPECT_EQ(printed(mwArray("<%s>\n"), &text), "<genes>\n");
    // A format that consumes no data is written once, not once per element.
    EXPECT_EQ(printed(mwArray("\nWarning: no conversion.\n"), &three), "\nWarning: no conversion.\n");
}

TEST(Find, RowsAndColumnsOfTheNonzeroElements) {
    mwArray cols;
    // Elements are visited down the columns, so the hits are (2,1), (1,2) and (2,3); NaN counts as
    // nonzero.
    const mwArray rows = find(&cols, mwArray::matrix({{0, 2, 0}, {1, 0, kNaN}}));
    EXPECT_TRUE(Same(rows, mwArray::column({2, 1, 2})));
    EXPECT_TRUE(Same(cols, mwArray::column({1, 2, 3})));
    EXPECT_TRUE(Same(find(&cols, mwArray::row({0, 5, 6})), mwArray::row({1, 1})));
    EXPECT_TRUE(Same(cols, mwArray::row({2, 3})));
    // An empty result keeps 0 x 0 for a 0 x 0 input, but a matrix without nonzeros gives 0 x 1.
    EXPECT_EQ(find(&cols, mwArray::zeros(0, 0)).dims(), (mwDims{0, 0}));
    EXPECT_EQ(find(nullptr, mwArray::zeros(3, 2)).dims(), (mwDims{0, 1}));
}

TEST(SpecialFunctions, IsnanFloorAndTheIncompleteBeta) {
    EXPECT_TRUE(Same(isnan(mwArray::row({kNaN, kInf, 0})), mwArray::row({1, 0, 0})));
    EXPECT_TRUE(Same(floor(mwArray::row({-1.5, 2, kInf, kNaN})), mwArray::row({-2, 2, kInf, kNaN})));
    // I_x(1, 1) = x, I_x(2, 1) = x^2, I_x(1, 2) = 1 - (1 - x)^2.
    EXPECT_TRUE(Near(betainc(mwArray::row({0, 0.3, 1}), mwArray(1.0), mwArray(1.0)), mwArray::row({0, 0.3, 1}), 1e-16));
    // The scalar x is paired with each parameter pair: 0.3^2 = 0.09 and 1 - 0.7^2 = 0.51.
    EXPECT_TRUE(Near(betainc(mwArray(0.3), mwArray::row({2, 1}), mwArray::row({1, 2})), mwArray::row({0.09, 0.51}), 1e-15));
    // An x outside [0, 1] gives NaN, not an error.
    EXPECT_TRUE(Same(betainc(mwArray::row({-0.1, 1.1, kNaN}), mwArray(1.0), mwArray(1.0)), mwArray::filled(1, 3, kNaN)));
    EXPECT_EQ(errorOf([] { betainc(mwArray::row({0.1, 0.2}), mwArray::row({1, 2, 3}), mwArray(1.0)); }),
              "Matrix dimensions must agree.");
}

TEST(Sort, LongVectorsStayStable) {
    // Many ties, both zeros, infinities and NaN, in vectors long enough for
    // every path of the sort; then numbers of every magnitude and both signs
    // (subnormal ones among them), whose keys differ in every byte.
    std::mt19937_64 gen(3);
    std::uniform_int_distribution<int> pick(0, 40);
    // The exponents reach from the smallest subnormal to the top binade; the factor used with them
    // stays below 2 in magnitude, so ldexp cannot overflow to infinity.
    std::uniform_int_distribution<int> exponent(-1074, 1023);
    for (std::size_t n : {7, 300, 5000, 20000}) for (bool ties : {true, false}) {
        std::vector<double> v(n);
        for (double& x : v) {
            const int k = pick(gen);
            if (ties) x = k == 0 ? kNaN : k == 1 ? -0.0 : k == 2 ? 0.0 : k == 3 ? kInf : k == 4 ? -kInf : (k - 20) / 4.0;
            else x = k == 0 ? kNaN : k == 1 ? -0.0 : std::ldexp(k % 2 ? -1.0 - k / 64.0 : 1.0, exponent(gen));
        }
        std::vector<std::size_t> order(n);
        std::iota(order.begin(), order.end(), std::size_t{0});
        // The reference order puts NaN after every number and treats NaNs as equal to each other,
        // as a strict weak ordering requires; -0 and 0 tie as well, so ties keep their input
        // order.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t l, std::size_t r) {
            return std::isnan(v[r]) ? !std::isnan(v[l]) : v[l] < v[r];
        });
        mwArray pos;
        const mwArray sorted = sort(&pos, mwArray::fromColumnMajor({n, 1}, v));
        for (std::size_t k = 0; k < n; ++k) {
            // Positions are one-based, and comparing them exposes any swap among equal elements.
            ASSERT_EQ(pos.get(k), static_cast<double>(order[k] + 1)) << n << " " << k;
            ASSERT_TRUE(sorted.get(k) == v[order[k]] || std::isnan(v[order[k]])) << n << " " << k;
            // The == above cannot tell -0 from 0, so the sign bit is compared too.
            ASSERT_EQ(std::signbit(sorted.get(k)), std::signbit(v[order[k]]));
        }
    }
}
