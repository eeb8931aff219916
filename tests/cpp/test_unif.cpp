// Gene selection by F test (unif) and the statistics functions behind it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "include/frame.h"
#include "include/quorvex.h"
#include "runtime/ops.h"
#include "selection/unif_kernel.h"
#include "tests/cpp/golub_data.h"
#include "tests/cpp/matrix_testing.h"

namespace {

const mwArray one(1.0), zero(0.0);

// The first stage of unif as its steps read, one run-time operation after
// another, with the per-gene and per-class loops: the reference that the
// kernel must match to the last bit.
mwArray literalCriteria(mwArray* index, const mwArray& data, const mwArray& tree, const mwArray& threshold) {
    mwArray n;
    const mwArray m = size(&n, data);
    const mwArray ex = stdev(data), exa = max(data);
    const mwArray ind = unique(horzcat({find(ex == zero), find(exa < threshold)}));
    const mwArray nc = max(tree);
    *index = setdiff(colon(one, n), ind);
    const mwArray dataa = autosc(nullptr, nullptr, data(colon(), *index));
    mwArray na;
    size(&na, dataa);
    mwArray cda_cri = mwArray::zeros(0, 0);
    for (const mwArray& i : loop(one, na)) {
        const mwArray sdata = dataa(colon(), i);
        const mwArray tem = sdata - ones(m, one) * mean(sdata);
        const mwArray t = ctranspose(tem) * tem;
        mwArray w = zero;
        for (const mwArray& j : loop(one, nc)) {
            const mwArray tm = sdata(find(tree == j));
            const mwArray temp = lengthInt(tm) == 1 ? zero : tm - ones(length(tm), one) * mean(tm);
            w = w + ctranspose(temp) * temp;
        }
        const mwArray b = t - w;
        cda_cri.set(i, eqBool(w, zero) ? mwArray(kInf) : b / w);
    }
    return cda_cri;
}

void expectKernelMatchesTheSteps(const mwArray& data, const mwArray& tree, const mwArray& threshold) {
    mwArray index, literalIndex;
    const mwArray fast = unifCriteria(&index, data, tree, threshold);
    const mwArray literal = literalCriteria(&literalIndex, data, tree, threshold);
    EXPECT_TRUE(Same(index, literalIndex));
    if (literal.isEmpty()) {
        EXPECT_TRUE(fast.isEmpty());
    } else {
        EXPECT_TRUE(Same(fast, literal));
    }
}

mwArray labels(std::initializer_list<double> v) { return mwArray::row(v); }

struct Selection {
    mwArray genes, univf, lamda, pvalues;
};

Selection select(const mwArray& data, const mwArray& tree, double threshold, double cutoff) {
    Selection s;
    s.genes = unif(&s.univf, &s.lamda, &s.pvalues, data, tree, mwArray(threshold), mwArray(cutoff));
    return s;
}

// The worked example: column 2 is constant, column 3 constant within each
// class (criterion Inf), column 1 has the criterion 4.
const mwArray kExample = mwArray::matrix({{1, 5, 1}, {2, 5, 1}, {3, 5, 2}, {4, 5, 2}});
const mwArray kExampleTree = labels({1, 1, 2, 2});

}  // namespace

// ---- the first stage against its literal steps ----------------------------------

TEST(UnifKernel, MatchesTheStepsOnGolub) {
    const LabelledData& g = golubData(QV_DATA_DIR);
    for (double threshold : {-kInf, 0.0, 1.5}) expectKernelMatchesTheSteps(g.data, g.tree, mwArray(threshold));
}

TEST(UnifKernel, MatchesTheStepsOnAwkwardInputs) {
    // Sizes around the block of eight columns; ties, constants, classes
    // constant within, missing values, and labels that make no class.
    mwArray data = randomMatrix(9, 21, 1);
    double* x = data.mutableData();
    for (std::size_t i = 0; i < 9; ++i) {
        x[i + 3 * 9] = x[i + 1 * 9];           // column 4 repeats column 2
        x[i + 5 * 9] = 0.1;                    // constant, of a value whose sum rounds
        x[i + 6 * 9] = i < 4 ? 1.0 : 2.0;      // constant within the classes below
        x[i + 7 * 9] = 1e-300 * (i % 2);       // tiny spread
    }
    x[2 + 9 * 9] = kNaN;  // a missing value
    x[0 + 10 * 9] = kInf;
    const mwArray trees[] = {
        labels({1, 1, 1, 1, 2, 2, 2, 2, 2}),
        mwArray::column({1, 2, 3, 1, 2, 3, 1, 2, 3}),
        labels({1, 3, 1, 3, 1, 3, 0, -1, 2.5}),       // a class number no sample bears; labels in no class
        labels({2, 2, 1, 1, kNaN, 1, 2, 1, 2}),
        labels({1, 1, 1, 1, 1, 1, 1, 1, 1}),          // one class
        labels({1, 2, 3, 4, 5, 6, 7, 8, 9}),          // one sample per class
        labels({1, 2, 1, 2, 1}),                      // shorter than the data
        labels({0.5, 0.2, 0, 0, 0, 0, 0, 0, 0}),      // no class at all
        // A matrix: the class loop runs to its first column's largest label,
        // which leaves out the class 3 of the others.
        mwArray::matrix({{1, 3, 1}, {2, 1, 3}, {1, 3, 2}}),
    };
    for (const mwArray& tree : trees)
        for (double threshold : {-kInf, 0.0, kNaN}) expectKernelMatchesTheSteps(data, tree, mwArray(threshold));
    for (std::size_t m : {2, 3, 17}) {
        for (std::size_t n : {0, 1, 7, 8, 9, 16, 33}) {
            std::vector<double> tree(m);
            for (std::size_t i = 0; i < m; ++i) tree[i] = static_cast<double>(1 + i % 3);
            expectKernelMatchesTheSteps(randomMatrix(m, n, static_cast<unsigned>(m * 100 + n)),
                                        mwArray::fromColumnMajor({1, m}, tree), mwArray(-kInf));
        }
    }
    // A single sample: the statistics go along the row.
    expectKernelMatchesTheSteps(mwArray::row({1, 2, 2, 5}), mwArray(1.0), mwArray(-kInf));
}

TEST(UnifKernel, SameInEveryRegisterWidth) {
    const LabelledData& g = golubData(QV_DATA_DIR);
    const Classes classes = membersOf(g.tree, 2, g.data.rows());
    const ColumnSummary wide = summarise(g.data, classes, KernelRegisters::avx2);
    const ColumnSummary narrow = summarise(g.data, classes, KernelRegisters::sse2);
    EXPECT_TRUE(Same(wide.deviation, narrow.deviation));
    EXPECT_TRUE(Same(wide.maximum, narrow.maximum));
    EXPECT_EQ(wide.mean, narrow.mean);
    EXPECT_EQ(wide.criterion, narrow.criterion);
    const std::vector<std::size_t> columns = {5, 0, 3000, 17, 17, 2, 9, 1, 44, 7, 8};  // a partial second block
    EXPECT_TRUE(Same(criteria(g.data.data(), g.data.rows(), columns, std::vector<double>(11, 0.5),
                              std::vector<double>(11, 1.5), classes, KernelRegisters::avx2),
                     criteria(g.data.data(), g.data.rows(), columns, std::vector<double>(11, 0.5),
                              std::vector<double>(11, 1.5), classes, KernelRegisters::sse2)));
}

// ---- every square rounded before it is added ---------------------------------------

namespace {

// total + x * x with the square rounded first: the volatile keeps the compiler
// from fusing the two roundings into one, whatever the build allows.
double plusSquare(double total, double x) {
    volatile double square = x * x;
    return total + square;
}
double plusSquareFused(double total, double x) { return std::fma(x, x, total); }

using PlusSquare = double (*)(double, double);

// The sum of (v - mean)^2 over the positions `at` of column x, the mean of
// those values summed first to last from 0.
double squaresAboutMean(const double* x, const std::vector<std::size_t>& at, PlusSquare plus) {
    double total = 0;
    for (std::size_t r : at) total = total + x[r];
    const double mean = total / static_cast<double>(at.size());
    double squares = 0;
    for (std::size_t r : at) squares = plus(squares, x[r] - mean);
    return squares;
}

// A column's deviation, and its criterion t - w over w for the classes, as the
// kernel must form them.
double deviationOf(const double* x, std::size_t m, PlusSquare plus) {
    std::vector<std::size_t> all(m);
    for (std::size_t r = 0; r < m; ++r) all[r] = r;
    return std::sqrt(squaresAboutMean(x, all, plus) / static_cast<double>(m - 1));
}
double criterionOf(const double* x, std::size_t m, const Classes& classes, PlusSquare plus) {
    std::vector<std::size_t> all(m);
    for (std::size_t r = 0; r < m; ++r) all[r] = r;
    const double t = squaresAboutMean(x, all, plus);
    double w = 0;
    for (std::size_t k = 0; k + 1 < classes.start.size(); ++k)
        w = w + squaresAboutMean(x, std::vector<std::size_t>(classes.members.begin() + classes.start[k],
                                                             classes.members.begin() + classes.start[k + 1]),
                                 plus);
    return w == 0 ? kInf : (t - w) / w;
}

}  // namespace

// The sums of squares of the kernel round every square before adding it, as
// the run-time's reductions do. What guarantees it is -ffp-contract=off, given
// to every source of the build: the kernel is built for processors that have
// fused multiply-add instructions (AVX2 does, and so may the machine a native
// build targets), and with contraction allowed the compiler fuses these sums.
// On data where a fused multiply-add rounds differently from the two separate
// roundings, a build that lost the flag fails here.
TEST(UnifKernel, EverySquareIsRoundedBeforeItIsAdded) {
    const std::size_t m = 13, n = 40;  // two whole blocks and a part
    const mwArray data = randomMatrix(m, n, 29);
    const Classes classes = membersOf(labels({1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3}), 3, m);
    std::vector<std::size_t> columns(n);
    for (std::size_t j = 0; j < n; ++j) columns[j] = j;
    std::size_t fusedDiffers = 0;
    for (std::size_t j = 0; j < n; ++j) {
        const double* x = data.data() + j * m;
        fusedDiffers += deviationOf(x, m, plusSquareFused) != deviationOf(x, m, plusSquare);
        fusedDiffers += criterionOf(x, m, classes, plusSquareFused) != criterionOf(x, m, classes, plusSquare);
    }
    ASSERT_GT(fusedDiffers, 0u) << "data on which fusing would show";
    for (KernelRegisters registers : {KernelRegisters::sse2, KernelRegisters::avx2}) {
        SCOPED_TRACE(registers == KernelRegisters::sse2 ? "SSE2" : "AVX2");
        const ColumnSummary summary = summarise(data, classes, registers);
        // Mean 0 and deviation 1: the kernel's autoscaled columns are the data itself.
        const mwArray criterion =
            criteria(data.data(), m, columns, std::vector<double>(n, 0.0), std::vector<double>(n, 1.0), classes,
                     registers);
        for (std::size_t j = 0; j < n; ++j) {
            const double* x = data.data() + j * m;
            EXPECT_EQ(summary.deviation.get(j), deviationOf(x, m, plusSquare)) << "column " << j + 1;
            EXPECT_EQ(criterion.get(j), criterionOf(x, m, classes, plusSquare)) << "column " << j + 1;
        }
    }
}

TEST(UnifKernel, ErrorsOfTheClassLoop) {
    const mwArray data = randomMatrix(4, 3, 2);
    // A label within 1..nc past the last row: the index error, as the steps give it.
    EXPECT_EQ(errorOf([&] { unif(nullptr, nullptr, nullptr, data, labels({1, 1, 2, 2, 2}), mwArray(-kInf), mwArray(0.9)); }),
              "Index exceeds matrix dimensions.");
    EXPECT_EQ(errorOf([&] { unif(nullptr, nullptr, nullptr, data, labels({1, 1, 2, 2, 0}), mwArray(-kInf), mwArray(0.9)); }),
              "(no error)");  // a label in no class may stand anywhere
    // Every gene dropped: the class loop never runs, so neither error arises.
    EXPECT_EQ(errorOf([&] { unif(nullptr, nullptr, nullptr, data, labels({1, 1, 2, 2, 2}), mwArray(kInf), mwArray(0.9)); }),
              "(no error)");
    // A threshold that fits neither a scalar nor a row of the column maxima.
    EXPECT_EQ(errorOf([&] { unif(nullptr, nullptr, nullptr, data, labels({1, 1, 2, 2}), mwArray::row({0, 0}), mwArray(0.9)); }),
              "Matrix dimensions must agree.");
}

// ---- the worked example -----------------------------------------------------------

TEST(Unif, WorkedExampleByCutoff) {
    mwArray index;
    const mwArray cda_cri = unifCriteria(&index, kExample, kExampleTree, mwArray(1.5));
    ASSERT_EQ(cda_cri.dims(), (mwDims{1, 2}));
    EXPECT_NEAR(cda_cri.get(0), 4, 1e-12);
    EXPECT_EQ(cda_cri.get(1), kInf);
    EXPECT_TRUE(Same(index, mwArray::row({1, 3})));

    struct Case {
        double cutoff;
        std::vector<double> genes, univf, pvalues;
    };
    const Case cases[] = {
        {0.8, {3, 1}, {kInf, 8}, {0, 1 - std::sqrt(0.8)}},  // cri = 32/9: both pass
        {0.95, {3}, {kInf}, {0}},                              // cri about 18.5
        {1.0, {}, {}, {}},                                     // cri = Inf
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cutoff);
        const Selection s = select(kExample, kExampleTree, 1.5, c.cutoff);
        EXPECT_EQ(values(s.genes), c.genes);
        ASSERT_EQ(s.univf.numel(), c.univf.size());
        if (!c.univf.empty()) {
            EXPECT_EQ(s.univf.get(0), kInf);
        }
        for (std::size_t k = 1; k < c.univf.size(); ++k) EXPECT_NEAR(s.univf.get(k), c.univf[k], 1e-12);
        ASSERT_EQ(s.pvalues.numel(), c.pvalues.size());
        for (std::size_t k = 0; k < c.pvalues.size(); ++k) EXPECT_NEAR(s.pvalues.get(k), c.pvalues[k], 1e-12);
        EXPECT_TRUE(Near(s.lamda, mwArray::row({0, 0.2}), 1e-15));  // every kept gene, selected or not
    }
    // With threshold 4.5 the maxima 4 and 2 are below it too: every gene dropped.
    const Selection none = select(kExample, kExampleTree, 4.5, 0.8);
    for (const mwArray& r : {none.genes, none.univf, none.lamda, none.pvalues}) EXPECT_TRUE(r.isEmpty());
}

// The F value of a one-way analysis of variance, from its textbook sums.
double anovaF(const mwArray& data, std::size_t gene, const mwArray& tree) {
    const std::size_t m = data.rows();
    double total = 0, classes = 0;
    for (std::size_t i = 0; i < m; ++i) total += data.get(i, gene);
    const double grand = total / static_cast<double>(m);
    double between = 0, within = 0;
    for (double label = 1;; ++label) {
        double sum = 0, count = 0;
        for (std::size_t i = 0; i < m; ++i)
            if (tree.get(i) == label) sum += data.get(i, gene), ++count;
        if (count == 0) break;
        ++classes;
        const double mean = sum / count;
        between += count * (mean - grand) * (mean - grand);
        for (std::size_t i = 0; i < m; ++i)
            if (tree.get(i) == label) within += (data.get(i, gene) - mean) * (data.get(i, gene) - mean);
    }
    return between / (classes - 1) / (within / (static_cast<double>(m) - classes));
}

TEST(Unif, GolubAgainstTheTextbookAnalysisOfVariance) {
    const LabelledData& g = golubData(QV_DATA_DIR);
    const Selection s = select(g.data, g.tree, -kInf, 0.99);
    ASSERT_GT(s.genes.numel(), 100u);
    for (std::size_t k = 0; k < s.genes.numel(); ++k) {
        const double f = s.univf.get(k);
        EXPECT_NEAR(f, anovaF(g.data, static_cast<std::size_t>(s.genes.get(k)) - 1, g.tree), 1e-9 * f);
        if (k > 0) {
            EXPECT_LE(f, s.univf.get(k - 1));
        }
    }
    // Asking for the genes alone computes the same genes.
    EXPECT_TRUE(Same(unif(nullptr, nullptr, nullptr, g.data, g.tree, mwArray(-kInf), mwArray(0.99)), s.genes));
}

// ---- ranking and ties ---------------------------------------------------------------

TEST(Unif, EqualCriteriaPutTheLaterColumnFirst) {
    // Columns 1 and 3 are equal (equal criteria); column 2 separates less.
    const mwArray data = mwArray::matrix({{1, 1, 1}, {2, 3, 2}, {4, 2, 4}, {5, 4, 5}});
    const Selection s = select(data, labels({1, 1, 2, 2}), -kInf, 0.0);
    EXPECT_EQ(values(s.genes), (std::vector<double>{3, 1, 2}));
}

TEST(Unif, GenesWithoutWithinClassSpreadComeFirstByDecreasingSpread) {
    // Columns 2, 3, 5 are constant within each class (criterion Inf) with the
    // spreads 1, 3 and 3; column 1 is dropped as constant, which moves every
    // later gene one place in the kept list, so each spread must be that of
    // the gene's own column. Column 4 has a finite criterion.
    const mwArray data = mwArray::matrix({{7, 0, 0, 1, 10}, {7, 0, 0, 2, 10}, {7, 1, 3, 3, 13}, {7, 1, 3, 5, 13}});
    const Selection s = select(data, labels({1, 1, 2, 2}), -kInf, 0.5);
    // Equal spreads: the smaller column number first.
    EXPECT_EQ(values(s.genes), (std::vector<double>{3, 5, 2, 4}));
    EXPECT_EQ(values(s.univf).size(), 4u);
    EXPECT_EQ(values(s.pvalues)[0], 0);
    EXPECT_EQ(values(s.lamda)[2], 0);
}

TEST(Unif, NaNCriteriaRankLastAndAreNeverSelected) {
    // Column 2 has a missing value: its criterion is NaN. Column 3 has none
    // within its classes (Inf), column 1 a finite criterion.
    const mwArray data = mwArray::matrix({{1, 1, 1}, {2, kNaN, 1}, {3, 2, 2}, {5, 3, 2}});
    mwArray index;
    const mwArray cri = unifCriteria(&index, data, labels({1, 1, 2, 2}), mwArray(-kInf));
    ASSERT_TRUE(std::isnan(cri.get(1)));
    for (double cutoff : {0.0, 0.5, 0.95}) {
        SCOPED_TRACE(cutoff);
        const Selection s = select(data, labels({1, 1, 2, 2}), -kInf, cutoff);
        ASSERT_EQ(s.lamda.numel(), 3u);
        EXPECT_EQ(s.lamda.get(0), 0);  // the Inf gene leads
        EXPECT_TRUE(std::isfinite(s.lamda.get(1)));
        EXPECT_TRUE(std::isnan(s.lamda.get(2)));
        for (double g : values(s.genes)) EXPECT_NE(g, 2);
        ASSERT_FALSE(s.genes.isEmpty());
        EXPECT_EQ(s.genes.get(0), 3);
        for (double p : values(s.pvalues)) EXPECT_FALSE(std::isnan(p));
    }
}

// ---- degenerate statistics --------------------------------------------------------

TEST(Unif, NothingIsSelectedWithoutValidDegreesOfFreedom) {
    const mwArray data = randomMatrix(6, 5, 3);
    struct Case {
        const char* what;
        mwArray tree;
    };
    const Case cases[] = {
        {"one class", labels({1, 1, 1, 1, 1, 1})},
        {"a fractional largest label", labels({1, 1, 2, 2, 2.5, 2.5})},
        {"no more samples than classes", labels({1, 2, 3, 4, 5, 6})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Selection s = select(data, c.tree, -kInf, 0.9);
        EXPECT_TRUE(s.genes.isEmpty());
        EXPECT_TRUE(s.univf.isEmpty());
        EXPECT_TRUE(s.pvalues.isEmpty());
        EXPECT_EQ(s.lamda.numel(), 5u);
    }
    // One class: the within-class sum is the total sum exactly.
    const Selection s = select(data, cases[0].tree, -kInf, 0.9);
    EXPECT_TRUE(Same(s.lamda, mwArray::filled(1, 5, 1.0)));
}

TEST(Unif, CutoffOutsideTheOpenIntervalSelectsEveryPositiveF) {
    for (double cutoff : {0.0, -1.0, 1.5, kNaN}) {
        SCOPED_TRACE(cutoff);
        EXPECT_EQ(values(select(kExample, kExampleTree, -kInf, cutoff).genes), (std::vector<double>{3, 1}));
    }
}

// ---- the statistics functions ---------------------------------------------------------

TEST(Finv, ClosedFormsForTwoDenominatorDegrees) {
    // Newton's steps stop once they are small against 2^-26: the last one is
    // taken from an iterate about that close, and squares its error.
    for (double p : {0.01, 0.1, 0.5, 0.8, 0.95, 0.999}) {
        SCOPED_TRACE(p);
        const double one2 = finv(mwArray(p), mwArray(1.0), mwArray(2.0)).get(0);
        const double two2 = finv(mwArray(p), mwArray(2.0), mwArray(2.0)).get(0);
        EXPECT_NEAR(one2, 2 * p * p / (1 - p * p), 1e-9 * one2);
        EXPECT_NEAR(two2, p / (1 - p), 1e-9 * two2);
        // And fcdf inverts it.
        EXPECT_NEAR(fcdf(mwArray(one2), mwArray(1.0), mwArray(2.0)).get(0), p, 1e-11);
    }
    // Near the ends the tolerance is absolute: 2^-26 on the beta quantile.
    EXPECT_NEAR(finv(mwArray(1e-6), mwArray(1.0), mwArray(2.0)).get(0), 2e-12, 1e-8);
    EXPECT_NEAR(finv(mwArray(1 - 1e-6), mwArray(2.0), mwArray(2.0)).get(0), (1 - 1e-6) / 1e-6, 1e-8 * 1e6);
}

TEST(Finv, EdgeValuesAndDegreesOfFreedom) {
    const mwArray x = finv(mwArray::row({0, 1, -0.5, 1.5, kNaN, 0.5}), mwArray(2.0), mwArray(2.0));
    ASSERT_EQ(x.dims(), (mwDims{1, 6}));
    EXPECT_TRUE(Same(x(colon(one, mwArray(5.0))), mwArray::row({0, kInf, 0, 0, 0})));
    EXPECT_NEAR(x.get(5), 1, 1e-12);
    // Not positive integers: NaN, before every other rule.
    for (double v : {0.0, -1.0, 1.5, kNaN}) {
        SCOPED_TRACE(v);
        EXPECT_TRUE(Same(finv(mwArray::row({1, 0.5}), mwArray(v), mwArray(3.0)), mwArray::row({kNaN, kNaN})));
        EXPECT_TRUE(Same(finv(mwArray::row({1, 0.5}), mwArray(3.0), mwArray(v)), mwArray::row({kNaN, kNaN})));
    }
    // Non-scalar degrees of freedom of the size of p.
    const mwArray y = finv(mwArray(0.5), mwArray::column({2, 0}), mwArray::column({2, 2}));
    EXPECT_EQ(y.dims(), (mwDims{2, 1}));
    EXPECT_NEAR(y.get(0), 1, 1e-12);
    EXPECT_TRUE(std::isnan(y.get(1)));
}

TEST(Fcdf, EdgeValues) {
    // 1 - sqrt(F / (F + 2)) is the upper tail for 1 and 2 degrees of freedom.
    const mwArray f = mwArray::row({0, -3, kNaN, kInf, 8});
    const mwArray p = fcdf(f, mwArray(1.0), mwArray(2.0));
    EXPECT_TRUE(Near(p, mwArray::row({0, 0, 0, 1, std::sqrt(0.8)}), 1e-14));
    EXPECT_TRUE(Same(fcdf(f, mwArray(0.5), mwArray(2.0)), mwArray::filled(1, 5, kNaN)));
    EXPECT_TRUE(fcdf(mwArray::zeros(0, 0), mwArray(1.0), mwArray(2.0)).isEmpty());
}

TEST(StatisticsFunctions, ArgumentErrors) {
    const char* const kThree = "Requires three input arguments.";
    const char* const kMatch = "Requires non-scalar arguments to match in size.";
    EXPECT_EQ(errorOf([] { finv(mwArray(0.5), mwArray(1.0)); }), kThree);
    EXPECT_EQ(errorOf([] { fcdf(mwArray(0.5)); }), kThree);
    EXPECT_EQ(errorOf([] { betainv(mwArray(0.5), mwArray(1.0)); }), kThree);
    EXPECT_EQ(errorOf([] { betacdf(mwArray(0.5)); }), kThree);
    EXPECT_EQ(errorOf([] { betapdf(mwArray(0.5), mwArray(1.0)); }), kThree);
    EXPECT_EQ(errorOf([] { finv(mwArray::row({0.1, 0.2}), mwArray::row({1, 2, 3}), mwArray(2.0)); }), kMatch);
    EXPECT_EQ(errorOf([] { fcdf(mwArray::row({1, 2}), mwArray(1.0), mwArray::column({1, 2})); }), kMatch);
    // An empty matrix given is an argument like any other.
    EXPECT_TRUE(finv(mwArray::zeros(0, 0), mwArray(1.0), mwArray(2.0)).isEmpty());
    mwArray b, c;
    EXPECT_TRUE(Same(distchck(&b, &c, mwArray(1.0), mwArray::row({2, 3}), mwArray(4.0)), mwArray::row({1, 1})));
    EXPECT_TRUE(Same(c, mwArray::row({4, 4})));
}

TEST(Betainv, InvertsTheDistributionFunction) {
    for (double a : {0.5, 1.0, 3.0, 40.0})
        for (double b : {0.5, 2.0, 17.0})
            for (double p : {0.05, 0.5, 0.95}) {
                const double x = betainv(mwArray(p), mwArray(a), mwArray(b)).get(0);
                EXPECT_NEAR(betacdf(mwArray(x), mwArray(a), mwArray(b)).get(0), p, 1e-10)
                    << a << " " << b << " " << p;
            }
    EXPECT_TRUE(Same(betainv(mwArray::row({0, 1, -1, 2, kNaN}), mwArray(2.0), mwArray(3.0)),
                     mwArray::row({0, 1, kNaN, kNaN, kNaN})));
    EXPECT_TRUE(Same(betainv(mwArray(0.5), mwArray(0.0), mwArray(3.0)), mwArray(kNaN)));
}

TEST(Betainv, WarnsAfterAHundredSteps) {
    // Denominator degrees of freedom so many that the start 1 - 2^-26 lies
    // where the density underflows: every step is infinite.
    testing::internal::CaptureStdout();
    finv(mwArray(0.5), mwArray(3.0), mwArray(1e20));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\nWarning: BETAINV did not converge.\nThe last step was:            Inf");
    // A quantile found quietly prints nothing.
    testing::internal::CaptureStdout();
    finv(mwArray(0.95), mwArray(1.0), mwArray(36.0));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(BetaFunctions, DistributionAndDensity) {
    // Beta(2, 1): I_x = x^2, density 2x.
    const mwArray x = mwArray::row({-1, 0, 0.25, 1, 2, kNaN});
    EXPECT_TRUE(Near(betacdf(x, mwArray(2.0), mwArray(1.0)), mwArray::row({0, 0, 0.0625, 1, 1, kNaN}), 1e-15));
    EXPECT_TRUE(Near(betapdf(x, mwArray(2.0), mwArray(1.0)), mwArray::row({0, 0, 0.5, 2, 0, kNaN}), 1e-15));
    EXPECT_TRUE(Same(betacdf(x, mwArray(-1.0), mwArray(1.0)), mwArray::filled(1, 6, kNaN)));
    EXPECT_TRUE(Same(betapdf(x, mwArray(1.0), mwArray(0.0)), mwArray::filled(1, 6, kNaN)));
}

TEST(Range, LargestMinusSmallestPerColumn) {
    EXPECT_TRUE(Same(range(mwArray::matrix({{1, 5}, {4, kNaN}, {2, 3}})), mwArray::row({3, 2})));
    EXPECT_TRUE(Same(range(mwArray::row({4, -1, 2})), mwArray(5.0)));  // a single row: its own spread
    EXPECT_TRUE(range(mwArray::zeros(3, 0)).isEmpty());
}
