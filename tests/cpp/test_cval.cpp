// Cross-validation: the stages of cval on variables set up here (class
// grouping and the number of iterations; error rates and gene frequencies),
// and whole runs from a known generator state.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "crossval/cval_call.h"
#include "include/quorvex.h"
#include "runtime/handlers.h"
#include "runtime/ops.h"
#include "tests/cpp/matrix_testing.h"

namespace {

const mwArray absent = mwArray::absent();

std::string uninitRead(const char* variable) {
    return std::string("Warning: Variable '") + variable + "' is used before it is assigned a value.\n";
}

const std::array<const char*, 4> kResults = {"error_rate", "determ", "genes_cross", "percentage"};
const std::array<mwArray*, 3> kNoAddresses = {nullptr, nullptr, nullptr};

// One call of cval whose stages a test runs one by one.
struct Stages {
    Frame<4> frame{"cval", kResults, kNoAddresses};
    CvalCall call;
    Stages(const mwArray& tree, const mwArray& method, const mwArray& num = absent, const mwArray& tn_gene = absent,
           const mwArray& data = mwArray())
        : call(frame, data, tree, mwArray(-kInf), mwArray(0.95), method, num, tn_gene) {}
};

mwArray labels(const std::vector<double>& v) { return mwArray::fromColumnMajor({1, v.size()}, v); }

// A row of labels: `sizes[k]` samples of class k + 1, in class order.
mwArray classes(const std::vector<int>& sizes) {
    std::vector<double> v;
    for (std::size_t k = 0; k < sizes.size(); ++k) v.insert(v.end(), sizes[k], static_cast<double>(k + 1));
    return labels(v);
}

}  // namespace

// ---- stage 1: class grouping and the number of iterations ---------------------

TEST(CvalGrouping, SamplesGroupedByClassInAscendingOrder) {
    Stages s(labels({1, 2, 1, 2, 3}), mwArray(1.0));
    s.call.groupClasses();
    EXPECT_TRUE(Same(s.call.nc.raw(), mwArray(3.0)));
    EXPECT_TRUE(Same(s.call.index.raw(), mwArray::row({1, 3, 2, 4, 5})));
    EXPECT_TRUE(Same(s.call.nclass.raw(), mwArray::row({2, 2, 1})));
    EXPECT_TRUE(Same(s.call.num.raw(), mwArray(4.0))) << "the product of the class sizes";
    for (const Var* v : {&s.call.determ, &s.call.genes_cross, &s.call.allgenes, &s.call.tindex, &s.call.mindex})
        EXPECT_TRUE(Same(v->raw(), mwArray())) << v->name();

    // Labels 0, negative or fractional are in no class; a label no sample
    // carries is a class of size 0.
    Stages t(labels({1, 0, 2, 1.5, -1, 2, 4}), mwArray(2.0), mwArray(3.0));
    t.call.groupClasses();
    EXPECT_TRUE(Same(t.call.index.raw(), mwArray::row({1, 3, 6, 7})));
    EXPECT_TRUE(Same(t.call.nclass.raw(), mwArray::row({1, 2, 0, 1})));
}

TEST(CvalGrouping, DefaultAndCappedIterationCounts) {
    struct Case {
        const char* name;
        mwArray tree;
        double method;
        mwArray num;
        double expected;
    };
    const Case cases[] = {
        {"sizes 3 4 5, method 2: the product", classes({3, 4, 5}), 2, absent, 60},
        {"sizes 3 4 5, method 1: at most the samples", classes({3, 4, 5}), 1, absent, 12},
        {"sizes 10 10 10, method 2: at most 500", classes({10, 10, 10}), 2, absent, 500},
        {"sizes 10 10 10, method 1", classes({10, 10, 10}), 1, absent, 30},
        {"a product of exactly 500", classes({5, 10, 10}), 2, absent, 500},
        {"sizes 1 5, method 1: the product, one fewer than the samples", classes({1, 5}), 1, absent, 5},
        {"a label no sample carries: no iteration", labels({1, 3, 3, 1}), 2, absent, 0},
        {"num 50 with 20 samples, method 1", classes({10, 10}), 1, mwArray(50.0), 20},
        {"num 50 with 20 samples, method 2", classes({10, 10}), 2, mwArray(50.0), 50},
        {"a fractional num above the sample count", classes({1, 1}), 1, mwArray(2.5), 2},
        {"a fractional num below it stays", classes({2, 1}), 1, mwArray(2.5), 2.5},
        {"labels outside 1..nc still count for the cap", labels({1, 0, 0}), 1, mwArray(9.0), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stages s(c.tree, mwArray(c.method), c.num);
        s.call.groupClasses();
        EXPECT_TRUE(Same(s.call.num.raw(), mwArray(c.expected)));
    }
}

TEST(CvalGrouping, NoClassAtAll) {
    // The grouping loop does not run: nclass is never assigned, and each of the
    // two reads of prod(nclass) warns and takes the product of nothing, 1.
    for (const mwArray& tree : {labels({0, -2}), mwArray()}) {
        Stages s(tree, mwArray(2.0));
        testing::internal::CaptureStdout();
        s.call.groupClasses();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), uninitRead("nclass") + uninitRead("nclass"));
        EXPECT_TRUE(Same(s.call.index.raw(), mwArray()));
        EXPECT_TRUE(s.call.nclass.isUninitialized());
        EXPECT_TRUE(Same(s.call.num.raw(), mwArray(1.0)));
    }
    // With method 1 an empty tree caps a positive num at 0.
    Stages s(mwArray(), mwArray(1.0), mwArray(4.0));
    s.call.groupClasses();
    EXPECT_TRUE(Same(s.call.num.raw(), mwArray(0.0)));
}

TEST(CvalGrouping, TreeAsAColumn) {
    // Each class's positions are a column: unequal sizes cannot be put side by side.
    Stages s(mwArray::column({1, 2, 1}), mwArray(1.0), mwArray(1.0));
    EXPECT_EQ(errorOf([&] { s.call.groupClasses(); }),
              "All matrices on a row in the bracketed expression must have the same number of rows.");
    // Equal sizes give one column per class.
    Stages t(mwArray::column({1, 2, 2, 1}), mwArray(1.0), mwArray(1.0));
    t.call.groupClasses();
    EXPECT_TRUE(Same(t.call.index.raw(), mwArray::matrix({{1, 2}, {4, 3}})));
}

TEST(CvalGrouping, AnAbsentMethodIsAnUndefinedInput) {
    Stages s(classes({2, 2}), absent);
    EXPECT_EQ(errorOf([&] { s.call.groupClasses(); }), "Undefined function or variable 'method'.");
}

// ---- stage 4: error rates and gene selection frequencies ----------------------

namespace {

// Stage 4 on given predictions and gene lists.
struct Rates : Stages {
    Rates(double method, double nc, double num, const mwArray& determ, const mwArray& genes_cross,
          const mwArray& nclass = mwArray())
        : Stages(mwArray(), mwArray(method), mwArray(num)) {
        call.nc = nc;
        call.nclass = nclass;
        call.determ = determ;
        call.genes_cross = genes_cross;
        call.gene_no = colon(mwArray(1.0), mwArray(static_cast<double>(genes_cross.cols())));
    }
};

// Leave-one-out predictions: determ(i, j, 1) = predicted, (i, j, 2) = true class.
mwArray looDeterm(const std::vector<std::vector<double>>& predicted, const std::vector<double>& truth) {
    const std::size_t num = predicted.size(), G = predicted[0].size();
    std::vector<double> d(num * G * 2);
    for (std::size_t i = 0; i < num; ++i)
        for (std::size_t j = 0; j < G; ++j) {
            d[i + j * num] = predicted[i][j];
            d[i + j * num + num * G] = truth[i];
        }
    return mwArray::fromColumnMajor({num, G, 2}, d);
}

}  // namespace

TEST(CvalFrequencies, PercentageTablesWithTheirTies) {
    struct Case {
        const char* name;
        mwArray genes_cross, pertm, order, percentage;
    };
    const Case cases[] = {
        {"equal percentages: the larger gene number first", mwArray::matrix({{5, 3}, {3, 7}, {5, 3}, {9, 5}}),
         mwArray::matrix({{3, 75}, {5, 75}, {7, 25}, {9, 25}}), mwArray::column({3, 4, 1, 2}),
         mwArray::matrix({{5, 75}, {3, 75}})},
        {"a tie across the cut: the larger gene stays", mwArray::matrix({{1, 2}, {1, 3}}),
         mwArray::matrix({{1, 100}, {2, 50}, {3, 50}}), mwArray::column({2, 3, 1}),
         mwArray::matrix({{1, 100}, {3, 50}})},
        {"one iteration: every gene at 100, descending gene number", mwArray::row({4, 9, 2}),
         mwArray::matrix({{2, 100}, {4, 100}, {9, 100}}), mwArray::column({1, 2, 3}),
         mwArray::matrix({{9, 100}, {4, 100}, {2, 100}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t num = c.genes_cross.rows(), G = c.genes_cross.cols();
        Rates r(1, 2, static_cast<double>(num), mwArray::zeros({num, G, 2}), c.genes_cross);
        r.call.rates();
        EXPECT_TRUE(Same(r.call.pertm.raw(), c.pertm));
        EXPECT_TRUE(Same(r.call.order.raw(), c.order));
        EXPECT_TRUE(Same(r.call.percentage.raw(), c.percentage));
    }
    // One iteration out of three: (1/3) * 100, one unit in the last place below 100/3.
    Rates r(1, 2, 3, mwArray::zeros({3, 1, 2}), mwArray::column({4, 6, 6}));
    r.call.rates();
    EXPECT_TRUE(Same(r.call.percentage.raw(), mwArray::matrix({{6, 2.0 / 3 * 100}})));
    EXPECT_TRUE(Same(r.call.pertm.raw(), mwArray::matrix({{4, 1.0 / 3 * 100}, {6, 2.0 / 3 * 100}})));
    EXPECT_LT(1.0 / 3 * 100, 100.0 / 3);
}

TEST(CvalRates, LeaveOneOutCountsTheMisclassifiedHeldOutSamples) {
    // 10 iterations: with one gene the five samples of class 2 are wrong, with
    // two genes three of them.
    const std::vector<double> truth = {1, 1, 1, 1, 1, 2, 2, 2, 2, 2};
    std::vector<std::vector<double>> predicted(10, {1, 1});
    for (int i : {8, 9}) predicted[i][1] = 2;
    const mwArray gc = ones(mwArray(10.0), mwArray(1.0)) * mwArray::row({1, 2});
    Rates r(1, 2, 10, looDeterm(predicted, truth), gc);
    r.call.rates();
    EXPECT_TRUE(Same(r.call.error_rate.raw(), mwArray::row({50, 30})));
    // All right and all wrong are exact.
    std::vector<std::vector<double>> right(4, {1}), wrong(4, {2});
    Rates a(1, 2, 4, looDeterm(right, {1, 1, 1, 1}), mwArray::column({1, 1, 1, 1}));
    a.call.rates();
    EXPECT_TRUE(Same(a.call.error_rate.raw(), mwArray(0.0)));
    Rates b(1, 2, 4, looDeterm(wrong, {1, 1, 1, 1}), mwArray::column({1, 1, 1, 1}));
    b.call.rates();
    EXPECT_TRUE(Same(b.call.error_rate.raw(), mwArray(100.0)));
}

TEST(CvalRates, MethodTwoCountsOneTestSamplePerTestedClass) {
    // nc = 3, num = 4, every class of two or more: entry t is class t, and the
    // rate is over nc * num test samples.
    mwArray determ = mwArray::zeros({4, 1, 3});
    double* d = determ.mutableData();
    for (int i = 0; i < 4; ++i)
        for (int t = 0; t < 3; ++t) d[i + 4 * t] = t + 1;
    d[1 + 4 * 0] = 2;  // iteration 2: class 1's test sample taken for class 2
    d[3 + 4 * 2] = 1;  // iteration 4: class 3's test sample taken for class 1
    Rates r(2, 3, 4, determ, mwArray::column({1, 1, 1, 1}), mwArray::row({2, 3, 2}));
    r.call.rates();
    EXPECT_TRUE(Same(r.call.error_rate.raw(), mwArray((2.0 / 12) * 100)));

    // Class 2 has one sample: it gives no test sample, so entry 2 is class 3's,
    // and the rate is over 2 classes * 4 iterations. The same two predictions
    // (2 for class 1, 1 for class 3) are the only errors.
    mwArray pairs = mwArray::zeros({4, 1, 2});
    double* p = pairs.mutableData();
    for (int i = 0; i < 4; ++i) p[i] = 1, p[i + 4] = 3;
    p[1] = 2;
    p[3 + 4] = 1;
    Rates q(2, 3, 4, pairs, mwArray::column({1, 1, 1, 1}), mwArray::row({2, 1, 2}));
    q.call.rates();
    EXPECT_TRUE(Same(q.call.error_rate.raw(), mwArray((2.0 / 8) * 100)));
    // A single tested class: determ has two dimensions.
    Rates one(2, 2, 4, mwArray::column({1, 2, 2, 2}), mwArray::column({1, 1, 1, 1}), mwArray::row({1, 3}));
    one.call.rates();
    EXPECT_TRUE(Same(one.call.error_rate.raw(), mwArray(25.0)));
}

TEST(CvalRates, NoGeneCountOrNoIterationLeavesNoRateAndAnEmptyTable) {
    // tn_gene = 0: rows of zero width; the counts of no gene are never assigned.
    Rates r(1, 2, 3, mwArray(), mwArray::zeros(3, 0));
    testing::internal::CaptureStdout();
    r.call.rates();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), uninitRead("showup"));
    EXPECT_TRUE(r.call.error_rate.isUninitialized());
    EXPECT_TRUE(r.call.percentage.raw().isEmpty());
    EXPECT_FALSE(r.call.percentage.isUninitialized());

    // num = 0: gene_no was never assigned.
    Stages s(mwArray(), mwArray(1.0), mwArray(0.0));
    s.call.nc = 2.0;
    s.call.genes_cross = mwArray();
    testing::internal::CaptureStdout();
    s.call.rates();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              uninitRead("gene_no") + uninitRead("showup") + uninitRead("gene_no"));
    EXPECT_TRUE(s.call.error_rate.isUninitialized());
    EXPECT_TRUE(s.call.percentage.raw().isEmpty());
}

TEST(CvalRates, APredictionReadPastTheIterationsIsAnIndexError) {
    // Method 2 pairs entry t with the t-th tested class; a determ with fewer
    // entries than tested classes is read past its end.
    Rates r(2, 2, 2, mwArray::column({1, 1}), mwArray::column({1, 1}), mwArray::row({2, 2}));
    EXPECT_EQ(errorOf([&] { r.call.rates(); }), "Index exceeds matrix dimensions.");
}

// ---- whole runs -------------------------------------------------------------------

namespace {

const mwArray noThreshold(-kInf), cutoff95(0.95);

// Samples whose labels are `tree`, genes of noise of which the first
// `separating` carry a shift of 4 per class number, so that the F test
// selects them and the classes separate.
mwArray labelledGenes(const mwArray& tree, std::size_t genes, std::size_t separating, unsigned seed) {
    std::mt19937_64 gen(seed);
    std::normal_distribution<double> noise;
    const std::size_t n = tree.numel();
    std::vector<double> x(n * genes);
    for (std::size_t j = 0; j < genes; ++j)
        for (std::size_t i = 0; i < n; ++i) x[i + j * n] = noise(gen) + (j < separating ? 4 * tree.get(i) : 0);
    return mwArray::fromColumnMajor({n, genes}, x);
}

std::string iterationLines(int num) {
    std::string out;
    for (int i = 1; i <= num; ++i) out += "iteration = " + std::to_string(i) + "\n";
    return out;
}

struct CvalResults {
    mwArray error_rate, determ = mwArray(-1.0), genes_cross = mwArray(-1.0), percentage = mwArray(-1.0);
    std::string printed;
};

template <class... Inputs>
CvalResults runCval(const Inputs&... inputs) {
    CvalResults r;
    testing::internal::CaptureStdout();
    r.error_rate = cval(&r.determ, &r.genes_cross, &r.percentage, inputs...);
    r.printed = testing::internal::GetCapturedStdout();
    return r;
}

// The error rates that determ gives: method 1 compares pages 1 and 2, method
// 2 compares entry t with the t-th class in `tested`.
std::vector<double> ratesOf(const mwArray& determ, int method, const std::vector<double>& tested) {
    const std::size_t num = determ.rows(), G = determ.dims()[1];
    std::vector<double> rates;
    for (std::size_t j = 0; j < G; ++j) {
        double wrong = 0;
        for (std::size_t i = 0; i < num; ++i) {
            if (method == 1) wrong += determ.get(i + j * num) != determ.get(i + j * num + num * G);
            else
                for (std::size_t t = 0; t < tested.size(); ++t) wrong += determ.get(i + j * num + t * num * G) != tested[t];
        }
        const double tests = method == 1 ? 1 : static_cast<double>(tested.size());
        rates.push_back(wrong / (tests * static_cast<double>(num)) * 100);
    }
    return rates;
}

}  // namespace

TEST(CvalRun, LeaveOneOutFillsEveryResult) {
    const mwArray tree = classes({4, 4, 4});
    const mwArray data = labelledGenes(tree, 20, 5, 7);
    CvalResults r = runCval(data, tree, noThreshold, cutoff95, mwArray(1.0), mwArray(12.0), mwArray(3.0));
    EXPECT_EQ(r.printed, iterationLines(12) + iterationLines(12)) << "stage 2, then stage 3";
    ASSERT_EQ(r.determ.dims(), (mwDims{12, 3, 2}));
    for (std::size_t i = 0; i < 12; ++i)
        for (std::size_t j = 0; j < 3; ++j) {
            EXPECT_EQ(r.determ.get(i + j * 12 + 36), tree.get(i)) << "page 2: the true class";
            const double p = r.determ.get(i + j * 12);
            EXPECT_TRUE(p == 1 || p == 2 || p == 3) << p;
        }
    EXPECT_TRUE(Same(r.error_rate, labels(ratesOf(r.determ, 1, {}))));
    ASSERT_EQ(r.genes_cross.dims(), (mwDims{12, 3}));
    for (double gene : values(r.genes_cross)) EXPECT_TRUE(gene >= 1 && gene <= 5) << "a separating gene";
    EXPECT_EQ(r.percentage.dims(), (mwDims{3, 2}));
}

TEST(CvalRun, DefaultsForFiveAndSixInputs) {
    const mwArray tree = classes({2, 3});
    const mwArray data = labelledGenes(tree, 12, 4, 11);
    // Five inputs: num is the product of the class sizes, 6, capped at the 5
    // samples; tn_gene is the common length of the lists.
    CvalResults five = runCval(data, tree, noThreshold, cutoff95, mwArray(1.0));
    ASSERT_EQ(five.genes_cross.rows(), 5u);
    const std::size_t common = five.genes_cross.cols();
    EXPECT_GE(common, 1u);
    EXPECT_EQ(five.error_rate.dims(), (mwDims{1, common}));
    // Six inputs: num as given, tn_gene the common length again.
    CvalResults six = runCval(data, tree, noThreshold, cutoff95, mwArray(1.0), mwArray(3.0));
    EXPECT_EQ(six.genes_cross.rows(), 3u);
    EXPECT_EQ(six.printed, iterationLines(3) + iterationLines(3));
    // Seven, asking for more genes than the lists hold: the common length.
    CvalResults seven = runCval(data, tree, noThreshold, cutoff95, mwArray(1.0), mwArray(3.0), mwArray(1000.0));
    EXPECT_TRUE(Same(seven.genes_cross, six.genes_cross));
    EXPECT_TRUE(Same(seven.determ, six.determ));
}

TEST(CvalRun, MethodTwoSplitsFollowTheDrawsInOrder) {
    const mwArray tree = labels({1, 3, 1, 1, 2, 3, 3, 3});  // class sizes 3, 1, 4
    const mwArray data = labelledGenes(tree, 10, 3, 3);
    const std::uint64_t seed = 20240611;
    mclRandSeed(seed);
    Stages s(tree, mwArray(2.0), mwArray(5.0), mwArray(2.0), data);
    testing::internal::CaptureStdout();
    s.call.groupClasses();
    s.call.splitAndSelect();
    testing::internal::GetCapturedStdout();

    // Replay: per iteration, class 1 (samples 1 3 4) then class 3 (2 6 7 8),
    // one draw per sample; the test sample is the one with the smallest key.
    mclRandSeed(seed);
    const std::vector<std::vector<double>> blocks = {{1, 3, 4}, {2, 6, 7, 8}};
    std::vector<double> tindex, mindex;  // row-major, 5 x 2 and 5 x 5
    for (int i = 0; i < 5; ++i) {
        std::vector<double> rest;
        for (const auto& block : blocks) {
            const mwArray keys = rand(mwArray(static_cast<double>(block.size())), mwArray(1.0));
            std::size_t first = 0;
            for (std::size_t k = 1; k < block.size(); ++k)
                if (keys.get(k) < keys.get(first)) first = k;
            tindex.push_back(block[first]);
            for (std::size_t k = 0; k < block.size(); ++k)
                if (k != first) rest.push_back(block[k]);
        }
        mindex.insert(mindex.end(), rest.begin(), rest.end());
    }
    EXPECT_TRUE(Same(ctranspose(s.call.tindex.raw()), mwArray::fromColumnMajor({2, 5}, tindex)));
    EXPECT_TRUE(Same(ctranspose(s.call.mindex.raw()), mwArray::fromColumnMajor({5, 5}, mindex)));
    const double next = rand(mwArray(1.0), mwArray(1.0)).get(0);

    // The whole run from the same state draws exactly these and gives the same
    // results every time; the sample of class 2 is never tested.
    mclRandSeed(seed);
    CvalResults a = runCval(data, tree, noThreshold, cutoff95, mwArray(2.0), mwArray(5.0), mwArray(2.0));
    EXPECT_EQ(rand(mwArray(1.0), mwArray(1.0)).get(0), next);
    mclRandSeed(seed);
    CvalResults b = runCval(data, tree, noThreshold, cutoff95, mwArray(2.0), mwArray(5.0), mwArray(2.0));
    EXPECT_TRUE(Same(a.determ, b.determ));
    EXPECT_TRUE(Same(a.error_rate, b.error_rate));
    ASSERT_EQ(a.determ.dims(), (mwDims{5, 2, 2}));
    // Entry 2 belongs to class 3, the second class that gives a test sample;
    // the rates are over 2 test samples per iteration.
    EXPECT_TRUE(Same(a.error_rate, labels(ratesOf(a.determ, 2, {1, 3}))));
    EXPECT_EQ(a.printed.find("Error"), std::string::npos);
}

TEST(CvalRun, AClassWithoutModelSamplesIsNeverTheNearest) {
    // Leave-one-out with a one-sample class: when its sample is held out, the
    // class has no model sample and a NaN mean; that sample is misclassified
    // and the run goes on. A label no sample carries is never predicted either.
    struct Case {
        const char* name;
        mwArray tree;
        std::size_t alone;  // the 0-based sample of the one-sample class, or n
        double never;       // a class never predicted, or 0
    };
    const Case cases[] = {
        {"the one-sample class in the middle", labels({1, 1, 1, 1, 2, 3, 3, 3, 3}), 4, 0},
        {"the one-sample class last", labels({1, 1, 1, 1, 2, 2, 2, 2, 3}), 8, 0},
        {"a label no sample carries", labels({1, 1, 1, 1, 3, 3, 3, 3}), 8, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t n = c.tree.numel();
        const mwArray data = labelledGenes(c.tree, 12, 4, 5);
        CvalResults r = runCval(data, c.tree, noThreshold, cutoff95, mwArray(1.0), mwArray(static_cast<double>(n)),
                        mwArray(2.0));
        EXPECT_EQ(r.printed.find("Error"), std::string::npos) << r.printed;
        ASSERT_EQ(r.determ.dims(), (mwDims{n, 2, 2}));
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < 2; ++j) {
                const double p = r.determ.get(i + j * n);
                if (i == c.alone) {
                    EXPECT_NE(p, c.tree.get(i));
                }
                EXPECT_NE(p, c.never);
            }
        EXPECT_TRUE(Same(r.error_rate, labels(ratesOf(r.determ, 1, {}))));
    }
}

TEST(CvalRun, AnEmptyGeneListThenNonEmptyOnesLeaveACommonLengthOfZero) {
    // Holding out sample 1, the only one of class 2, leaves one class: unif
    // selects nothing. The later splits select genes, but the common length
    // stays 0: no gene count is evaluated and the frequency table is empty.
    const mwArray tree = labels({2, 1, 1, 1, 1, 1});
    const mwArray data = labelledGenes(tree, 6, 3, 9);
    CvalResults r = runCval(data, tree, noThreshold, cutoff95, mwArray(1.0), mwArray(6.0), mwArray(4.0));
    EXPECT_EQ(r.printed, iterationLines(6) + iterationLines(6) + uninitRead("showup") +
                             "Warning: Output argument 'error_rate' was not assigned during the call to 'cval'.\n");
    EXPECT_TRUE(r.error_rate.isUninitialized());
    EXPECT_TRUE(Same(r.genes_cross, mwArray::zeros(6, 0)));
    EXPECT_TRUE(Same(r.determ, mwArray()));
    EXPECT_TRUE(r.percentage.isEmpty());
    EXPECT_FALSE(r.percentage.isUninitialized());
}

TEST(CvalRun, NoIterationComputesNothing) {
    const mwArray tree = classes({3, 3});
    CvalResults r = runCval(labelledGenes(tree, 4, 2, 1), tree, noThreshold, cutoff95, mwArray(1.0), mwArray(0.0));
    EXPECT_EQ(r.printed, uninitRead("gene_no") + uninitRead("showup") + uninitRead("gene_no") +
                             "Warning: Output argument 'error_rate' was not assigned during the call to 'cval'.\n");
    EXPECT_TRUE(Same(r.determ, mwArray()));
    EXPECT_TRUE(Same(r.genes_cross, mwArray()));
    EXPECT_TRUE(r.percentage.isEmpty());
}

TEST(CvalRun, FailuresTakeTheFailurePath) {
    const mwArray tree = classes({3, 3});
    const mwArray data = labelledGenes(tree, 4, 2, 1);
    struct Case {
        const char* name;
        std::function<CvalResults()> run;
        std::string text;
    };
    const Case cases[] = {
        {"method 3: no split, an index error before any display",
         [&] { return runCval(data, tree, noThreshold, cutoff95, mwArray(3.0), mwArray(2.0), mwArray(2.0)); },
         "Index exceeds matrix dimensions."},
        {"fewer than five inputs: method is undefined",
         [&] { return runCval(data, tree, noThreshold, cutoff95, absent); },
         "Undefined function or variable 'method'."},
        {"method 2 with no class of two samples: an empty split",
         [&] { return runCval(data, labels({1, 2, 3, 4, 5, 6}), noThreshold, cutoff95, mwArray(2.0), mwArray(2.0)); },
         "Subscripted assignment dimension mismatch."},
        {"1e12 iterations, after another error: exhausted memory names itself, not the error before it",
         [&] {
             EXPECT_THROW(scaldat(data, mwArray(7.0)), mwRuntimeError);
             return runCval(data, tree, noThreshold, cutoff95, mwArray(2.0), mwArray(1e12), mwArray(2.0));
         },
         "Out of memory."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CvalResults r = c.run();
        EXPECT_EQ(r.printed, "Error while doing cross validation\n" + c.text + "\n");
        for (const mwArray* result : {&r.error_rate, &r.determ, &r.genes_cross, &r.percentage})
            EXPECT_TRUE(Same(*result, mwArray()));
    }
}

TEST(CvalSplits, GeneListsAreCutToTheirCommonLength) {
    // Leave-one-out on 8 samples of two classes. Genes 1-3 are constant within
    // each class (criterion Inf, always selected); each further gene is too,
    // except for one sample whose value lies far off: it is selected only when
    // that sample is held out. All have spread 1, so they rank in ascending
    // column order.
    const mwArray tree = classes({4, 4});
    auto genesOwnedBy = [&](const std::vector<int>& owner) {  // 1-based owning sample of each gene, 0 for none
        mwArray data = mwArray::zeros(8, owner.size());
        double* x = data.mutableData();
        for (std::size_t j = 0; j < owner.size(); ++j)
            for (std::size_t i = 0; i < 8; ++i) x[i + j * 8] = tree.get(i) - 1 + (owner[j] == int(i) + 1 ? 100 : 0);
        return data;
    };
    auto split = [&](const mwArray& data, double num, const mwArray& tn_gene) {
        auto s = std::make_unique<Stages>(tree, mwArray(1.0), mwArray(num), tn_gene, data);
        testing::internal::CaptureStdout();
        s->call.groupClasses();
        s->call.splitAndSelect();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), iterationLines(static_cast<int>(num)));
        return s;
    };
    // Samples 1, 2 and 3 own 2, 0 and 1 genes: lists of 5, 3 and 4 genes.
    const mwArray data = genesOwnedBy({0, 0, 0, 1, 1, 3});
    struct Case {
        mwArray tn_gene, bounded;
    };
    const Case cases[] = {{mwArray(10.0), mwArray(3.0)}, {mwArray(3.0), mwArray(3.0)}, {mwArray(2.0), mwArray(2.0)},
                          {mwArray(kNaN), mwArray(kNaN)}, {mwArray(), mwArray()}};
    for (const Case& c : cases) {
        auto s = split(data, 3, c.tn_gene);
        EXPECT_TRUE(Same(s->call.allgenes.raw(), mwArray::matrix({{1, 2, 3}, {1, 2, 3}, {1, 2, 3}})));
        EXPECT_TRUE(Same(s->call.cols.raw(), mwArray(3.0)));
        EXPECT_TRUE(Same(s->call.tn_gene.raw(), c.bounded));
        EXPECT_TRUE(Same(s->call.tindex.raw(), mwArray::column({1, 2, 3})));
        EXPECT_TRUE(Same(s->call.mindex.raw()(mwArray(2.0), colon()), mwArray::row({1, 3, 4, 5, 6, 7, 8})));
    }
    // Lists of 4, 5 and 3 genes: the first row is cut to 4, then all to 3.
    auto s = split(genesOwnedBy({0, 0, 0, 1, 2, 2}), 3, mwArray(9.0));
    EXPECT_TRUE(Same(s->call.allgenes.raw(), mwArray::matrix({{1, 2, 3}, {1, 2, 3}, {1, 2, 3}})));
    // A first list of 4 genes, then longer ones: every row keeps 4.
    s = split(genesOwnedBy({0, 0, 0, 1, 2, 2, 3, 3}), 3, mwArray(9.0));
    EXPECT_TRUE(Same(s->call.allgenes.raw(), mwArray::matrix({{1, 2, 3, 4}, {1, 2, 3, 5}, {1, 2, 3, 7}})));
    EXPECT_TRUE(Same(s->call.tn_gene.raw(), mwArray(4.0)));
}
