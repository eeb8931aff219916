// The data-preparation modules: mncn, msort, scale, shuffle and scaldat.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "include/quorvex.h"
#include "runtime/handlers.h"
#include "runtime/ops.h"
#include "tests/cpp/matrix_testing.h"

namespace {

// Samples in rows, variables in columns, of differing means and spreads.
mwArray sampleData() {
    return mwArray::matrix({{1.5, 200, -3, 0.01},
                            {2.5, 180, -1, 0.03},
                            {0.5, 260, -2, 0.02},
                            {4.0, 210, -7, 0.05},
                            {3.0, 190, -4, 0.02}});
}

const char* const kBadScaling = "\"SCALING\" parameter must have a value of 1, 2 or 3";

}  // namespace

// ---- mncn ------------------------------------------------------------------

TEST(Mncn, CentresEveryColumnOnItsMean) {
    mwArray mx;
    mwArray mcx = mncn(&mx, mwArray::matrix({{1, 10}, {2, 20}, {6, 60}}));
    EXPECT_TRUE(Same(mx, mwArray::row({3, 30})));
    EXPECT_TRUE(Same(mcx, mwArray::matrix({{-2, -20}, {-1, -10}, {3, 30}})));
    // Without the address for mx the centred matrix is the same.
    EXPECT_TRUE(Same(mncn(nullptr, sampleData()), sampleData() - mean(sampleData())(ones(5.0, 1.0), colon())));
}

TEST(Mncn, OneRowIsCentredAlongItself) {
    mwArray mx;
    mwArray mcx = mncn(&mx, mwArray::row({1, 2, 6}));
    EXPECT_TRUE(Same(mx, mwArray(3.0)));  // the row's mean, one number
    EXPECT_TRUE(Same(mcx, mwArray::row({-2, -1, 3})));  // not a row of zeros
    mcx = mncn(&mx, mwArray(7.0));
    EXPECT_TRUE(Same(mx, mwArray(7.0)));
    EXPECT_TRUE(Same(mcx, mwArray(0.0)));
    mcx = mncn(&mx, mwArray::column({1, 2, 6}));
    EXPECT_TRUE(Same(mx, mwArray(3.0)));
    EXPECT_TRUE(Same(mcx, mwArray::column({-2, -1, 3})));
}

TEST(Mncn, NoRowsGiveNaNMeans) {
    mwArray mx;
    mwArray mcx = mncn(&mx, mwArray::zeros(0, 3));
    EXPECT_TRUE(Same(mcx, mwArray::zeros(0, 3)));
    EXPECT_TRUE(Same(mx, mwArray::row({kNaN, kNaN, kNaN})));
}

TEST(Mncn, ANonFiniteEntrySpoilsOnlyItsColumn) {
    mwArray mx;
    mwArray mcx = mncn(&mx, mwArray::matrix({{1, kNaN}, {3, 2}}));
    EXPECT_TRUE(Same(mcx, mwArray::matrix({{-1, kNaN}, {1, kNaN}})));
    // In a single row the one mean covers every entry.
    mcx = mncn(&mx, mwArray::row({1, kInf, 3}));
    for (double v : values(mcx)) EXPECT_FALSE(std::isfinite(v));
}

// ---- msort -----------------------------------------------------------------

TEST(Msort, DescendingWithLaterPositionFirstAmongEquals) {
    mwArray i;
    EXPECT_TRUE(Same(msort(&i, mwArray::row({2, 7, 2, 9})), mwArray::row({9, 7, 2, 2})));
    EXPECT_TRUE(Same(i, mwArray::row({4, 2, 3, 1})));
    // A column gives columns; not asking for i gives the same y.
    EXPECT_TRUE(Same(msort(&i, mwArray::column({2, 7, 2, 9})), mwArray::column({9, 7, 2, 2})));
    EXPECT_TRUE(Same(i, mwArray::column({4, 2, 3, 1})));
    EXPECT_TRUE(Same(msort(nullptr, mwArray::row({2, 7, 2, 9})), mwArray::row({9, 7, 2, 2})));
}

TEST(Msort, AllEqualScalarAndNonFinite) {
    mwArray i;
    EXPECT_TRUE(Same(msort(&i, mwArray::row({5, 5, 5, 5})), mwArray::row({5, 5, 5, 5})));
    EXPECT_TRUE(Same(i, mwArray::row({4, 3, 2, 1})));
    EXPECT_TRUE(Same(msort(&i, mwArray(3.0)), mwArray(3.0)));
    EXPECT_TRUE(Same(i, mwArray(1.0)));
    // The ascending sort puts NaN last, so it comes first here; +Inf before
    // every number, -Inf after.
    EXPECT_TRUE(Same(msort(&i, mwArray::row({1, -kInf, kNaN, kInf, 0})), mwArray::row({kNaN, kInf, 1, 0, -kInf})));
    EXPECT_TRUE(Same(i, mwArray::row({3, 4, 1, 5, 2})));
}

TEST(Msort, EmptyInputsGiveEmptyResultsSilently) {
    for (const mwArray& empty : {mwArray::zeros(0, 0), mwArray::zeros(1, 0), mwArray::zeros(0, 1)}) {
        mwArray i = mwArray::row({1});
        testing::internal::CaptureStdout();
        mwArray y = msort(&i, empty);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(y.numel(), 0u);
        EXPECT_EQ(i.numel(), 0u);
        if (empty.rows() == 0 && empty.cols() == 1) {
            EXPECT_TRUE(Same(y, empty));  // a column stays a column
        }
    }
}

TEST(Msort, MatrixInputGivesTheReversedColumnMajorRow) {
    // Columns sorted: [1 2 3] from rows [2 3 1], [0 1 2] from rows [3 1 2];
    // n = 3, so the results are elements 3, 2, 1 of these in column-major order.
    mwArray i;
    EXPECT_TRUE(Same(msort(&i, mwArray::matrix({{3, 1}, {1, 2}, {2, 0}})), mwArray::row({3, 2, 1})));
    EXPECT_TRUE(Same(i, mwArray::row({1, 3, 2})));
}

// ---- scale -----------------------------------------------------------------

TEST(Scale, AgreesWithAutoscOnTheSameData) {
    mwArray mx, stdx;
    mwArray ax = autosc(&mx, &stdx, sampleData());
    mwArray sdata = scale(sampleData(), mx, stdx);
    EXPECT_TRUE(Near(sdata, ax, 1e-13));
    // The same means and deviations scale other samples: here one row.
    mwArray row = sampleData()(mwArray(2.0), colon());
    EXPECT_TRUE(Near(scale(row, mx, stdx), ax(mwArray(2.0), colon()), 1e-13));
}

TEST(Scale, OneRowAndTrivialScaling) {
    EXPECT_TRUE(Near(scale(mwArray::row({3, 10, -1}), mwArray::row({1, 4, 1}), mwArray::row({2, 3, 0.5})),
                     mwArray::row({1, 2, -4}), 1e-15));
    // Zero means and unit deviations leave finite data as it is; s may be a column.
    EXPECT_TRUE(Same(scale(sampleData(), mwArray::zeros(1, 4), ones(4.0, 1.0)), sampleData()));
    // A single deviation scales every entry by its reciprocal.
    EXPECT_TRUE(Same(scale(mwArray::matrix({{2, 4}, {6, 8}}), mwArray::row({0, 2}), mwArray(2.0)),
                     mwArray::matrix({{1, 1}, {3, 3}})));
}

TEST(Scale, NoRowsGiveAnEmptyResultOfTheColumns) {
    EXPECT_TRUE(Same(scale(mwArray::zeros(0, 3), mwArray::row({1, 2, 3}), mwArray::row({1, 2, 4})),
                     mwArray::zeros(0, 3)));
}

TEST(Scale, AZeroDeviationWarnsAndGivesNonFiniteValues) {
    testing::internal::CaptureStdout();
    mwArray sdata;
    EXPECT_NO_THROW(sdata = scale(mwArray::matrix({{1, 2}, {3, 4}}), mwArray::row({2, 3}), mwArray::row({1, 0})));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Warning: Matrix is singular to working precision."), std::string::npos) << out;
    ASSERT_TRUE(Same(size(sdata), mwArray::row({2, 2})));
    for (double v : values(sdata)) EXPECT_FALSE(std::isfinite(v));
}

TEST(Scale, ShapesThatDoNotFitAreErrors) {
    auto message = [](mwArray m, mwArray s) -> std::string {
        try {
            scale(sampleData(), m, s);
        } catch (const mwRuntimeError& e) {
            return e.message();
        }
        return "";
    };
    // Means as a column; deviations of the wrong count; deviations as a
    // matrix (diag gives its diagonal column, which is not square).
    EXPECT_EQ(message(ones(4.0, 1.0), ones(1.0, 4.0)), "Inner matrix dimensions must agree.");
    EXPECT_EQ(message(mwArray::zeros(1, 4), ones(1.0, 3.0)), "Inner matrix dimensions must agree.");
    EXPECT_EQ(message(mwArray::zeros(1, 4), ones(4.0, 4.0) + 1), "Matrix must be square.");
}

// ---- shuffle ---------------------------------------------------------------

TEST(Shuffle, ReturnsAPermutationOfTheRows) {
    mclRandSeed(2024);
    mwArray x = mwArray::column({11, 12, 13, 14, 15, 16, 17});
    for (int call = 0; call < 20; ++call) {
        mwArray y = shuffle(x);
        ASSERT_TRUE(Same(size(y), mwArray::row({7, 1})));
        std::vector<double> v = values(y);
        std::sort(v.begin(), v.end());
        EXPECT_EQ(v, values(x));
    }
    // Rows move as wholes.
    mwArray m = mwArray::matrix({{1, 10, 100}, {2, 20, 200}, {3, 30, 300}, {4, 40, 400}});
    mwArray y = shuffle(m);
    ASSERT_TRUE(Same(size(y), mwArray::row({4, 3})));
    std::vector<double> firsts;
    for (std::size_t r = 0; r < 4; ++r) {
        double k = y.get(r, 0);
        EXPECT_EQ(y.get(r, 1), 10 * k);
        EXPECT_EQ(y.get(r, 2), 100 * k);
        firsts.push_back(k);
    }
    std::sort(firsts.begin(), firsts.end());
    EXPECT_EQ(firsts, (std::vector<double>{1, 2, 3, 4}));
}

TEST(Shuffle, IsTheOrderOfItsSortedKeys) {
    // y = x(b, :) where b orders m fresh draws ascending; the call uses
    // exactly m draws, so the stream goes on right after them.
    mclRandSeed(31);
    mwArray keys = rand(6.0, 1.0), next = rand(1.0, 1.0);
    mwArray b;
    sort(&b, keys);
    mwArray x = mwArray::column({1, 2, 3, 4, 5, 6}) * mwArray::row({1, -1});
    mclRandSeed(31);
    EXPECT_TRUE(Same(shuffle(x), x(b, colon())));
    EXPECT_TRUE(Same(rand(1.0, 1.0), next));
}

TEST(Shuffle, EachElementComesFirstAboutEquallyOften) {
    mclRandSeed(1);  // a fixed stream: the counts are the same on every run
    const int kCalls = 8000, kItems = 4;
    mwArray x = mwArray::column({1, 2, 3, 4});
    std::vector<int> first(kItems, 0);
    std::vector<double> previous;
    int repeats = 0;
    for (int call = 0; call < kCalls; ++call) {
        mwArray y = shuffle(x);
        ++first[static_cast<int>(y.get(0)) - 1];
        if (values(y) == previous) ++repeats;
        previous = values(y);
    }
    // 2000 expected each, standard deviation about 39.
    for (int k = 0; k < kItems; ++k) EXPECT_NEAR(first[k], kCalls / kItems, 200) << "item " << k + 1;
    // Consecutive calls are independent: the same order again 1 time in 24.
    EXPECT_NEAR(repeats, kCalls / 24, 100);
}

TEST(Shuffle, NoRowsAndOneRow) {
    for (const mwArray& empty : {mwArray::zeros(0, 3), mwArray::zeros(0, 0)}) EXPECT_TRUE(Same(shuffle(empty), empty));
    mclRandSeed(5);
    mwArray row = mwArray::row({4, 8, 15});
    EXPECT_TRUE(Same(shuffle(row), row));
    // One draw was made for the one row.
    mwArray after = rand(1.0, 1.0);
    mclRandSeed(5);
    rand(1.0, 1.0);
    EXPECT_TRUE(Same(rand(1.0, 1.0), after));
}

// ---- scaldat ---------------------------------------------------------------

TEST(Scaldat, ModeOneReturnsTheDataItself) {
    mwArray data = sampleData();
    mwArray sdata = scaldat(data, 1.0);
    EXPECT_TRUE(sdata.sharesWith(data));  // a copy that shares the storage
    EXPECT_TRUE(Same(scaldat(mwArray::zeros(0, 0), 1.0), mwArray::zeros(0, 0)));
    EXPECT_TRUE(Same(scaldat(mwArray::zeros(3, 0), 1.0), mwArray::zeros(3, 0)));
}

TEST(Scaldat, ModesTwoAndThreeAreMncnAndAutosc) {
    for (const mwArray& data : {sampleData(), mwArray::row({1, 2, 3, 10})}) {
        testing::internal::CaptureStdout();
        mwArray centred = scaldat(data, 2.0), scaled = scaldat(data, 3.0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_TRUE(Same(centred, mncn(nullptr, data)));
        EXPECT_TRUE(Same(scaled, autosc(nullptr, nullptr, data)));
    }
    // A one-row data is centred along itself.
    EXPECT_TRUE(Same(scaldat(mwArray::row({1, 2, 6}), 2.0), mwArray::row({-2, -1, 3})));
    EXPECT_TRUE(Same(scaldat(mwArray::row({1, 2, 3}), 3.0), mwArray::row({-1, 0, 1})));
    // Every element of the mode equal to 2 selects mean centring.
    EXPECT_TRUE(Same(scaldat(sampleData(), mwArray::row({2, 2})), mncn(nullptr, sampleData())));
    EXPECT_TRUE(Same(scaldat(sampleData(), mwArray::column({3, 3, 3})), autosc(nullptr, nullptr, sampleData())));
}

TEST(Scaldat, AnyOtherModeIsAnError) {
    const mwArray badModes[] = {mwArray(1.5), mwArray(0.0),          mwArray(4.0),
                                mwArray(-1.0), mwArray(kNaN),        mwArray(),
                                mwArray::zeros(1, 0), mwArray::row({2, 3}), mwArray::row({1, 2, 3})};
    for (std::size_t k = 0; k < std::size(badModes); ++k) {
        SCOPED_TRACE("bad mode " + std::to_string(k));
        mclSetLastError("");
        testing::internal::CaptureStdout();
        try {
            scaldat(sampleData(), badModes[k]);
            ADD_FAILURE() << "no error";
        } catch (const mwRuntimeError& e) {
            EXPECT_STREQ(e.message(), kBadScaling);
            EXPECT_STREQ(e.category(), "RuntimeError");
            ASSERT_NE(e.file(), nullptr);
            EXPECT_EQ(std::string(e.file()), "prep/scaldat.cpp");
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(mclLastError(), kBadScaling);
    }
    EXPECT_EQ(std::string(kBadScaling).size(), 50u);
}
