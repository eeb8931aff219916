// Removal of low-share genes (removelow), gene angles (calcang) and the choice
// of genes by angle (choosebyangle).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "include/quorvex.h"
#include "runtime/ops.h"
#include "tests/cpp/matrix_testing.h"

namespace {

const double kPi = std::acos(-1.0);

// Three samples of five genes; column g holds g, 10 g and 100 g.
mwArray fiveGenes() {
    return mwArray::matrix({{1, 2, 3, 4, 5}, {10, 20, 30, 40, 50}, {100, 200, 300, 400, 500}});
}

// Rows 2..: the columns of data listed in genes, transposed.
mwArray columnsAsRows(const mwArray& data, const std::vector<double>& genes) {
    return ctranspose(data(colon(), mwArray::fromColumnMajor({1, genes.size()}, genes)));
}

}  // namespace

// ---- removelow ----------------------------------------------------------------------

TEST(Removelow, KeepsTheGenesAboveTheirShareOfSomeComponent) {
    // Totals 4 and 4: the shares (0.25 0), (0.75 0), (0 0.5), (0 0.5), (0 0).
    const mwArray loads = mwArray::matrix({{1, 0}, {-3, 0}, {0, 2}, {0, -2}, {0, 0}});
    struct Case {
        double threshold;
        std::vector<double> kept;
    };
    const Case cases[] = {
        {0.4, {2, 3, 4}},
        {0.5, {2}},  // a share exactly at the threshold keeps nothing
        {0.75, {}},
        {-1, {1, 2, 3, 4, 5}},  // every share of 0 too
        {kNaN, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.threshold);
        mwArray kept;
        const mwArray new_data = removelow(&kept, fiveGenes(), loads, mwArray(c.threshold));
        EXPECT_EQ(values(kept), c.kept);
        if (!c.kept.empty()) {
            EXPECT_EQ(kept.dims(), (mwDims{c.kept.size(), 1}));  // a column
            EXPECT_TRUE(Same(new_data, columnsAsRows(fiveGenes(), c.kept)));
        } else {
            EXPECT_EQ(new_data.rows(), 0u);
            EXPECT_EQ(new_data.cols(), 3u);
        }
    }
    // A gene large in both components is listed once.
    mwArray kept;
    removelow(&kept, fiveGenes(), mwArray::matrix({{5, 5}, {1, 1}, {1, 1}}), mwArray(0.5));
    EXPECT_TRUE(Same(kept, mwArray(1.0)));
}

TEST(Removelow, ComponentsWithoutLoadingSelectNothing) {
    // The second total is 0: its shares are 0 * Inf = NaN, above no threshold.
    mwArray kept;
    removelow(&kept, fiveGenes(), mwArray::matrix({{1, 0}, {3, 0}}), mwArray(0.1));
    EXPECT_TRUE(Same(kept, mwArray::column({1, 2})));
    // No components at all: Sdiv is never assigned, and no gene is kept.
    testing::internal::CaptureStdout();
    const mwArray new_data = removelow(&kept, fiveGenes(), mwArray::zeros(4, 0), mwArray(0.1));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning: Variable 'Sdiv' is used before it is assigned a value.\n");
    EXPECT_TRUE(kept.isEmpty());
    EXPECT_EQ(new_data.rows(), 0u);
}

TEST(Removelow, OneGeneIsMeasuredAgainstItsOwnTotal) {
    mwArray kept;
    removelow(&kept, fiveGenes(), mwArray::row({1, 3}), mwArray(0.7));
    EXPECT_TRUE(Same(kept, mwArray(1.0)));
    removelow(&kept, fiveGenes(), mwArray::row({1, 3}), mwArray(0.8));
    EXPECT_TRUE(kept.isEmpty());
}

TEST(Removelow, AKeptGenePastTheDataIsAnIndexError) {
    mwArray kept = mwArray(42.0);
    EXPECT_EQ(errorOf([&] { removelow(&kept, fiveGenes(), mwArray::column({0, 0, 0, 0, 0, 9}), mwArray(0.5)); }),
              "Index exceeds matrix dimensions.");
    EXPECT_TRUE(Same(kept, mwArray(42.0)));  // left as it was
}

// ---- calcang ------------------------------------------------------------------------

TEST(Calcang, AnglesFollowTheSignsOfBothCoordinates) {
    // Columns: x in 1, y in 3; column 2 is not read.
    const mwArray loads = mwArray::matrix(
        {{0, 9, 0}, {-1, 9, 0}, {-1, 9, -0.0}, {1, 9, 1}, {0, 9, -2}, {-2, 9, -2}, {kNaN, 9, 1}});
    mwArray freq, centers;
    const mwArray angles = calcang(&freq, &centers, loads, mwArray(4.0), mwArray(1.0), mwArray(3.0));
    ASSERT_EQ(angles.dims(), (mwDims{1, 7}));
    EXPECT_TRUE(Same(angles(colon(mwArray(1.0), mwArray(6.0))),
                     mwArray::row({0, kPi, -kPi, kPi / 4, -kPi / 2, -3 * kPi / 4})));
    EXPECT_TRUE(std::isnan(angles.get(6)));
    // Four bins over [-pi, pi]: each end in its outer bin, -pi/2 and 0 on
    // boundaries in the lower bin, the NaN in none.
    EXPECT_TRUE(Same(freq, mwArray::row({3, 1, 1, 1})));
    EXPECT_TRUE(Near(centers, mwArray::row({-3 * kPi / 4, -kPi / 4, kPi / 4, 3 * kPi / 4}), 1e-15));
}

TEST(Calcang, OneComponentForBothAxes) {
    const mwArray angles = calcang(nullptr, nullptr, mwArray::column({2, -3, 0}), mwArray(1.0), mwArray(1.0), mwArray(1.0));
    EXPECT_TRUE(Same(angles, mwArray::row({kPi / 4, -3 * kPi / 4, 0})));
}

TEST(Calcang, GivenBinCentres) {
    mwArray freq, centers;
    const mwArray c = mwArray::row({-2, 0, 1});
    calcang(&freq, &centers, mwArray::matrix({{1, -1}, {1, 0}, {1, 0.5}, {1, 1}, {-1, 0}}), c, mwArray(1.0),
            mwArray(2.0));
    // Angles -pi/4, 0, atan(0.5), pi/4, pi; boundaries -1 and 0.5.
    EXPECT_TRUE(Same(freq, mwArray::row({0, 3, 2})));
    EXPECT_TRUE(Same(centers, c));
}

TEST(Calcang, NoGenes) {
    mwArray freq, centers;
    testing::internal::CaptureStdout();
    // Column numbers that name no column are never read without rows.
    const mwArray angles = calcang(&freq, &centers, mwArray::zeros(0, 3), mwArray(3.0), mwArray(7.0), mwArray(0.0));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning: Variable 'angles' is used before it is assigned a value.\n"
              "Warning: Output argument 'angles' was not assigned during the call to 'calcang'.\n");
    EXPECT_TRUE(angles.isUninitialized());
    EXPECT_TRUE(Same(freq, mwArray::row({0, 0, 0})));
    EXPECT_EQ(centers.numel(), 3u);
}

TEST(Calcang, Failures) {
    const mwArray loads = mwArray::matrix({{1, 2}, {3, 4}});
    mwArray freq = mwArray(5.0);
    EXPECT_EQ(errorOf([&] { calcang(&freq, nullptr, loads, mwArray(2.0), mwArray(3.0), mwArray(1.0)); }),
              "Index exceeds matrix dimensions.");
    // The histogram is made even when only the angles are wanted.
    EXPECT_EQ(errorOf([&] { calcang(nullptr, nullptr, loads, mwArray(0.0), mwArray(1.0), mwArray(2.0)); }),
              "The number of bins must be a positive integer.");
    EXPECT_TRUE(Same(freq, mwArray(5.0)));
}

// ---- choosebyangle ----------------------------------------------------------------------

TEST(Choosebyangle, AnglesStrictlyBetweenTheBounds) {
    const mwArray angles = mwArray::row({-1, 0, 0.5, 1, kNaN});
    struct Case {
        double low, high;
        std::vector<double> kept;
    };
    const Case cases[] = {
        {-1, 1, {2, 3}},      // the bounds themselves are out
        {-2, 2, {1, 2, 3, 4}},
        {1, 1, {}},
        {1, -1, {}},
        {3, -3, {}},          // no wrap-around at pi
        {kNaN, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.low) + " " + std::to_string(c.high));
        mwArray kept;
        const mwArray new_data = choosebyangle(&kept, fiveGenes(), angles, mwArray(c.low), mwArray(c.high));
        EXPECT_EQ(values(kept), c.kept);
        EXPECT_EQ(new_data.rows(), c.kept.size());
        EXPECT_EQ(new_data.cols(), 3u);
        if (!c.kept.empty()) {
            EXPECT_EQ(kept.rows(), 1u);  // a row, as the angles are
            EXPECT_TRUE(Same(new_data, columnsAsRows(fiveGenes(), c.kept)));
        }
    }
    mwArray kept;
    choosebyangle(&kept, fiveGenes(), mwArray::column({0.5, 2}), mwArray(0.0), mwArray(1.0));
    EXPECT_TRUE(Same(kept, mwArray(1.0)));
    choosebyangle(&kept, fiveGenes(), mwArray::column({0.5, 0.7}), mwArray(0.0), mwArray(1.0));
    EXPECT_TRUE(Same(kept, mwArray::column({1, 2})));
    EXPECT_TRUE(choosebyangle(&kept, fiveGenes(), mwArray(), mwArray(0.0), mwArray(1.0)).isEmpty());
}

TEST(Choosebyangle, Failures) {
    mwArray kept = mwArray(7.0);
    EXPECT_EQ(errorOf([&] {
                  choosebyangle(&kept, fiveGenes(), mwArray::row({0, 0, 0, 0, 0, 0.5}), mwArray(0.1), mwArray(1.0));
              }),
              "Index exceeds matrix dimensions.");
    EXPECT_EQ(errorOf([&] { choosebyangle(&kept, fiveGenes(), mwArray::row({0, 1}), mwArray::row({0, 0, 0}), mwArray(1.0)); }),
              "Matrix dimensions must agree.");
    EXPECT_TRUE(Same(kept, mwArray(7.0)));
}
