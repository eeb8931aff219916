// Principal components, projection on a model, discriminant axes and
// representation, and class prediction.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "include/quorvex.h"
#include "runtime/mwexception.h"
#include "runtime/ops.h"
#include "tests/cpp/matrix_testing.h"

namespace {

mwArray column(const mwArray& a, std::size_t j) { return a(colon(), mwArray(static_cast<double>(j + 1))); }

// Equal up to the sign of the whole vector.
void expectEqualUpToSign(const mwArray& actual, const std::vector<double>& expected, double tol) {
    ASSERT_EQ(actual.numel(), expected.size());
    const double sign = actual.get(0) * expected[0] < 0 ? -1 : 1;
    for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(sign * actual.get(k), expected[k], tol) << k;
}

// n samples in classes given by `labels`, m variables: noise plus a class shift
// on every variable, so that the classes separate.
mwArray labelledData(const std::vector<double>& labels, std::size_t m, unsigned seed) {
    std::mt19937_64 gen(seed);
    std::normal_distribution<double> normal;
    const std::size_t n = labels.size();
    std::vector<double> x(n * m);
    for (std::size_t j = 0; j < m; ++j)
        for (std::size_t i = 0; i < n; ++i) x[i + j * n] = normal(gen) + labels[i] * static_cast<double>(j % 3 + 1);
    return mwArray::fromColumnMajor({n, m}, std::move(x));
}

mwArray rowOf(const std::vector<double>& v) { return mwArray::fromColumnMajor({1, v.size()}, std::vector<double>(v)); }

// The scatter matrices computed directly: each sample's class is classOf(label),
// or -1 for none. t is the total scatter about the overall mean, w the sum of
// the scatters about the class means.
struct Scatter {
    mwArray t, w;
    std::size_t classes = 0;
};

Scatter scatterOf(const mwArray& data, const std::vector<double>& labels, const std::function<int(double)>& classOf) {
    const std::size_t n = data.rows(), m = data.cols();
    std::map<int, std::vector<std::size_t>> members;
    for (std::size_t i = 0; i < n; ++i)
        if (classOf(labels[i]) >= 0) members[classOf(labels[i])].push_back(i);
    auto scatterAbout = [&](const std::vector<std::size_t>& rows, mwArray& into) {
        std::vector<double> mean(m, 0);
        for (std::size_t j = 0; j < m; ++j) {
            for (std::size_t i : rows) mean[j] += data.get(i, j);
            mean[j] /= static_cast<double>(rows.size());
        }
        double* o = into.mutableData();
        for (std::size_t a = 0; a < m; ++a)
            for (std::size_t b = 0; b < m; ++b)
                for (std::size_t i : rows) o[a + b * m] += (data.get(i, a) - mean[a]) * (data.get(i, b) - mean[b]);
    };
    Scatter s;
    s.t = mwArray::zeros(m, m);
    s.w = mwArray::zeros(m, m);
    std::vector<std::size_t> all(n);
    for (std::size_t i = 0; i < n; ++i) all[i] = i;
    scatterAbout(all, s.t);
    for (const auto& c : members) scatterAbout(c.second, s.w);
    s.classes = members.size();
    return s;
}

int byValue(const std::vector<double>& labels, double label) {
    std::map<double, int> rank;
    for (double l : labels) rank[l] = 0;
    int k = 0;
    for (auto& r : rank) r.second = k++;
    return rank.at(label);
}

// ---- basic_pca -------------------------------------------------------------------

struct PcaExample {
    const char* name;
    mwArray data;
    std::vector<std::vector<double>> ssq;  // rows
    std::vector<std::vector<double>> v;    // columns, up to sign
};

class BasicPcaExample : public ::testing::TestWithParam<PcaExample> {};

TEST_P(BasicPcaExample, TableLoadingsValuesAndCount) {
    const PcaExample& ex = GetParam();
    mwArray v, s, mescl;
    mwArray ssq = basic_pca(&v, &s, &mescl, ex.data);
    const std::size_t k = ex.ssq.size();
    ASSERT_EQ(ssq.dims(), (mwDims{k, 4}));
    for (std::size_t i = 0; i < k; ++i)
        for (std::size_t c = 0; c < 4; ++c) EXPECT_NEAR(ssq.get(i, c), ex.ssq[i][c], 5e-5) << i << "," << c;
    EXPECT_NEAR(ssq.get(k - 1, 3), 100, 1e-12);
    ASSERT_EQ(v.dims(), (mwDims{ex.data.cols(), k}));
    for (std::size_t j = 0; j < k; ++j) {
        expectEqualUpToSign(column(v, j), ex.v[j], 5e-5);
        EXPECT_NEAR(norm(column(v, j)).get(0), 1, 1e-14);
    }
    ASSERT_EQ(s.dims(), (mwDims{k, k}));
    for (std::size_t i = 0; i < k; ++i)
        for (std::size_t j = 0; j < k; ++j) EXPECT_NEAR(s.get(i, j), i == j ? ex.ssq[i][1] : 0, 5e-5);
    EXPECT_EQ(mescl.get(0), static_cast<double>(k));
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, BasicPcaExample,
    ::testing::Values(
        // Fewer columns than rows: the columns' matrix [17.5 22; 22 28].
        PcaExample{"tall",
                   mwArray::matrix({{1, 2}, {3, 4}, {5, 6}}),
                   {{1, 45.3677, 99.7093, 99.7093}, {2, 0.1323, 0.2907, 100}},
                   {{0.6196, 0.7849}, {0.7849, -0.6196}}},
        // More columns than rows: the rows' matrix [14 32; 32 77], divisor 1.
        PcaExample{"wide",
                   mwArray::matrix({{1, 2, 3}, {4, 5, 6}}),
                   {{1, 90.4027, 99.3436, 99.3436}, {2, 0.5973, 0.6564, 100}},
                   {{0.4287, 0.5663, 0.7039}, {0.8060, 0.1124, -0.5812}}}),
    [](const ::testing::TestParamInfo<PcaExample>& info) { return std::string(info.param.name); });

TEST(BasicPca, EachBranchGivesTheDecompositionsVectors) {
    // Fewer columns than rows: v is exactly the V of the columns' matrix.
    mwArray tall = labelledData({1, 2, 1, 2, 3, 1, 2}, 4, 21);
    mwArray V, S;
    svd(&S, &V, (ctranspose(tall) * tall) / mwArray(6.0));
    mwArray v;
    basic_pca(&v, nullptr, nullptr, tall);
    EXPECT_TRUE(Same(v, V));

    // A square matrix takes the rows' branch: v = data' * V, unit columns.
    mwArray square = labelledData({1, 2, 3}, 3, 22);
    svd(&S, &V, (square * ctranspose(square)) / mwArray(2.0));
    mwArray s;
    basic_pca(&v, &s, nullptr, square);
    mwArray carried = ctranspose(square) * V;
    for (std::size_t j = 0; j < 3; ++j) {
        mwArray c = column(carried, j);
        EXPECT_LT(maxAbsDiff(column(v, j), c / norm(c)), 1e-14);
    }
    EXPECT_TRUE(Same(s, S));
}

TEST(BasicPca, ManyGenesFewSamples) {
    // 5 samples, 200 genes: shapes k = 5, and the values are the eigenvalues of
    // the genes' matrix, so each v(:, j) satisfies data'data/(m-1) v = s_j v.
    mwArray data = labelledData({1, 2, 3, 1, 2}, 200, 23);
    mwArray v, s, mescl;
    mwArray ssq = basic_pca(&v, &s, &mescl, data);
    ASSERT_EQ(ssq.dims(), (mwDims{5, 4}));
    ASSERT_EQ(v.dims(), (mwDims{200, 5}));
    EXPECT_EQ(mescl.get(0), 5);
    for (std::size_t j = 0; j < 5; ++j) {
        mwArray vj = column(v, j);
        mwArray lhs = ctranspose(data) * (data * vj) / mwArray(4.0);
        EXPECT_LT(maxAbsDiff(lhs, vj * mwArray(s.get(j, j))), 1e-10 * s.get(0, 0));
        EXPECT_EQ(ssq.get(j, 0), j + 1.0);
    }
}

TEST(BasicPca, CentredDataSplitsTheTotalVariance) {
    mwArray data = mncn(nullptr, labelledData({1, 2, 3, 1, 2, 3, 1, 2}, 3, 24));
    mwArray ssq = basic_pca(nullptr, nullptr, nullptr, data);
    EXPECT_NEAR(sum(ssq(colon(), mwArray(2.0))).get(0), sum(times(stdev(data), stdev(data))).get(0), 1e-12);
}

TEST(BasicPca, AllZeroData) {
    mwArray v;
    mwArray ssq = basic_pca(&v, nullptr, nullptr, mwArray::zeros(2, 3));  // rows' branch
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(ssq.get(i, 1), 0);
        EXPECT_TRUE(std::isnan(ssq.get(i, 2)) && std::isnan(ssq.get(i, 3)));
    }
    ASSERT_EQ(v.dims(), (mwDims{3, 2}));
    for (std::size_t k = 0; k < v.numel(); ++k) EXPECT_TRUE(std::isnan(v.get(k)));  // 0 / 0
    ssq = basic_pca(&v, nullptr, nullptr, mwArray::zeros(3, 2));  // columns' branch
    EXPECT_EQ(ssq.dims(), (mwDims{2, 4}));
    EXPECT_EQ(v.dims(), (mwDims{2, 2}));
}

// ---- pca_model ---------------------------------------------------------------------

TEST(PcaModel, ProjectsOnTheLeadingComponents) {
    const mwArray data = mwArray::matrix({{1, 2}, {3, 4}, {5, 6}});
    mwArray v;
    basic_pca(&v, nullptr, nullptr, data);
    mwArray loads;
    mwArray scores = pca_model(&loads, data, v, mwArray::zeros(0, 0), mwArray(1.0));
    ASSERT_EQ(loads.dims(), (mwDims{2, 1}));
    ASSERT_EQ(scores.dims(), (mwDims{3, 1}));
    // Both carry the sign the decomposition gave the component.
    const double sign = loads.get(0) < 0 ? -1 : 1;
    EXPECT_NEAR(sign * loads.get(0), 0.6196, 5e-5);
    EXPECT_NEAR(sign * loads.get(1), 0.7849, 5e-5);
    EXPECT_NEAR(sign * scores.get(0), 2.1894, 5e-5);
    EXPECT_NEAR(sign * scores.get(1), 4.9985, 5e-5);
    EXPECT_NEAR(sign * scores.get(2), 7.8075, 5e-5);

    // The number of components kept, and the third input, which is never read.
    struct Case {
        double lv;
        std::size_t kept;
    } cases[] = {{2, 2}, {2.5, 2}, {0, 0}, {-1, 0}};
    for (const Case& c : cases) {
        for (const mwArray& unused : {mwArray::zeros(0, 0), mwArray::uninitialized(), mwArray::matrix({{9, 9}})}) {
            scores = pca_model(&loads, data, v, unused, mwArray(c.lv));
            ASSERT_EQ(loads.dims(), (mwDims{2, c.kept}));
            ASSERT_EQ(scores.dims(), (mwDims{3, c.kept}));
            if (c.kept == 2) {
                EXPECT_TRUE(Same(loads, v));
                EXPECT_TRUE(Same(scores, data * v));
            }
        }
    }
}

TEST(PcaModel, RunTimeErrorsLeaveTheCallersObjectUnchanged) {
    const mwArray data = mwArray::matrix({{1, 2}, {3, 4}, {5, 6}});
    const mwArray v = mwArray::matrix({{1, 0}, {0, 1}});
    mwArray loads(42.0);
    EXPECT_EQ(errorOf([&] { pca_model(&loads, data, v, mwArray(), mwArray(3.0)); }),
              "Index exceeds matrix dimensions.");
    EXPECT_EQ(errorOf([&] { pca_model(&loads, mwArray::zeros(3, 3), v, mwArray(), mwArray(1.0)); }),
              "Inner matrix dimensions must agree.");
    EXPECT_EQ(loads.get(0), 42);
}

// ---- fda_pred -----------------------------------------------------------------------

struct PredInputs {
    mwArray data = mwArray::matrix({{1, 3}, {2, 6}});
    mwArray loads = mwArray(1.0);
    mwArray mscores = mwArray::column({-1, 1});
    mwArray discrim = mwArray::row({2, 1});
    mwArray tnd_genes = mwArray(1.0);
    mwArray test_data = mwArray::matrix({{0, 0}, {8, 4}});
    mwArray run(mwArray* tscores) const {
        return fda_pred(tscores, data, loads, mscores, discrim, tnd_genes, test_data);
    }
};

TEST(FdaPred, WorkedExample) {
    // Gene 2 only: mean 4, deviation 2 * sqrt(2) (count minus one); the second
    // test sample is equally far from both class means and takes class 1.
    PredInputs in;
    mwArray tscores;
    mwArray pclass = in.run(&tscores);
    ASSERT_EQ(pclass.dims(), (mwDims{2, 1}));
    EXPECT_EQ(pclass.get(0), 2);
    EXPECT_EQ(pclass.get(1), 1);
    ASSERT_EQ(tscores.dims(), (mwDims{2, 1}));
    EXPECT_NEAR(tscores.get(0), std::sqrt(2.0), 1e-15);
    EXPECT_EQ(tscores.get(1), 0);
    EXPECT_TRUE(Same(in.run(nullptr), pclass));  // the same without tscores
}

TEST(FdaPred, ClassesAndShapes) {
    {  // one class: every sample gets 1
        PredInputs in;
        in.mscores = mwArray(5.0);
        mwArray p = in.run(nullptr);
        EXPECT_EQ(p.get(0), 1);
        EXPECT_EQ(p.get(1), 1);
    }
    {  // no axes: all distances 0, so class 1
        PredInputs in;
        in.loads = mwArray::zeros(1, 0);
        in.mscores = mwArray::zeros(2, 0);
        mwArray tscores;
        mwArray p = in.run(&tscores);
        EXPECT_EQ(tscores.dims(), (mwDims{2, 0}));
        EXPECT_EQ(p.get(0), 1);
        EXPECT_EQ(p.get(1), 1);
    }
    {  // one test sample
        PredInputs in;
        in.test_data = mwArray::column({0, 8});
        mwArray tscores;
        EXPECT_EQ(in.run(&tscores).dims(), (mwDims{1, 1}));
        EXPECT_EQ(tscores.dims(), (mwDims{1, 1}));
    }
}

TEST(FdaPred, TestSamplesScaledWithTheTrainingStatistics) {
    // Test = training, loads = identity: tscores is the autoscaled selection,
    // mean 0 and deviation 1 per column; a repeated gene comes twice; rows that
    // are not selected (row 2 here, NaN) are never read.
    PredInputs in;
    in.data = mwArray::matrix({{1, 4, 2, 9}, {NAN, NAN, NAN, NAN}, {3, 3, 8, 1}});
    in.test_data = in.data;
    in.discrim = mwArray::row({3, 1, 3, 2});
    in.tnd_genes = mwArray(3.0);
    in.loads = mwArray::matrix({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    in.mscores = mwArray::zeros(2, 3);
    mwArray tscores;
    in.run(&tscores);
    ASSERT_EQ(tscores.dims(), (mwDims{4, 3}));
    mwArray m = mean(tscores), s = stdev(tscores);
    for (std::size_t j = 0; j < 3; ++j) {
        EXPECT_NEAR(m.get(j), 0, 1e-15);
        EXPECT_NEAR(s.get(j), 1, 1e-15);
    }
    EXPECT_TRUE(Same(column(tscores, 0), column(tscores, 2)));
}

TEST(FdaPred, TieGivesTheLowestClass) {
    PredInputs in;
    in.mscores = mwArray::column({3, -1, 1, -1});  // the first sample (sqrt 2) lies nearest 1; then a tie of -1, 1
    in.test_data = mwArray::matrix({{0, 0}, {8, 4}});
    mwArray p = in.run(nullptr);
    EXPECT_EQ(p.get(0), 3);
    EXPECT_EQ(p.get(1), 2);  // 0 is 1 from rows 2, 3 and 4: the lowest
}

TEST(FdaPred, FailuresLeaveTheCallersObjectUnchanged) {
    mwArray tscores(7.0);
    PredInputs in;
    in.mscores = mwArray::zeros(2, 2);  // two axes for one column of loads
    EXPECT_EQ(errorOf([&] { in.run(&tscores); }), "Inner matrix dimensions do not match.");
    PredInputs tooMany;
    tooMany.tnd_genes = mwArray(3.0);
    EXPECT_EQ(errorOf([&] { tooMany.run(&tscores); }), "Index exceeds matrix dimensions.");
    EXPECT_EQ(tscores.get(0), 7);
}

// ---- cda_svd --------------------------------------------------------------------------

int integerClass(double label) { return label >= 1 && label == std::floor(label) ? static_cast<int>(label) : -1; }

// The axes computed here from the scatter matrices: the leading right singular
// vectors of pinv(w) * (t - w).
mwArray expectedAxes(const mwArray& data, const std::vector<double>& labels, std::size_t count) {
    Scatter s = scatterOf(data, labels, integerClass);
    mwArray V;
    svd(nullptr, &V, pinv(s.w) * (s.t - s.w));
    return V(colon(), colon(mwArray(1.0), mwArray(static_cast<double>(count))));
}

TEST(CdaSvd, AxesAreTheLeadingSingularVectors) {
    const std::vector<double> labels = {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3};
    const mwArray data = labelledData(labels, 4, 31);
    for (const mwArray& tree : {rowOf(labels), ctranspose(rowOf(labels))}) {
        mwArray loads;
        mwArray scores = cda_svd(&loads, data, tree);
        ASSERT_EQ(loads.dims(), (mwDims{4, 2}));
        ASSERT_EQ(scores.dims(), (mwDims{12, 2}));
        mwArray expected = expectedAxes(data, labels, 2);
        for (std::size_t j = 0; j < 2; ++j) {
            std::vector<double> e(expected.data() + 4 * j, expected.data() + 4 * (j + 1));
            expectEqualUpToSign(column(loads, j), e, 1e-10);
        }
        EXPECT_LT(maxAbsDiff(ctranspose(loads) * loads, mwArray::matrix({{1, 0}, {0, 1}})), 1e-14);
        EXPECT_TRUE(Same(scores, data * loads));  // the data as given, not centred
        EXPECT_TRUE(Same(cda_svd(nullptr, data, tree), scores));
    }
}

TEST(CdaSvd, ClassesAreTheIntegersUpToTheLargestLabel) {
    // A class of one sample (3), labels in no class (0, -1, 1.5) and missing
    // class numbers (4) add nothing within; the samples still count in t.
    const std::vector<double> labels = {1, 2, 1, 2, 3, 1, 2, 0, -1, 1.5, 5, 5};
    const mwArray data = labelledData(labels, 6, 32);
    mwArray loads;
    mwArray scores = cda_svd(&loads, data, rowOf(labels));
    // nc = 5: num_ss = min(min(12 - 5, 6), 4) = 4.
    ASSERT_EQ(loads.dims(), (mwDims{6, 4}));
    ASSERT_EQ(scores.dims(), (mwDims{12, 4}));
    mwArray expected = expectedAxes(data, labels, 4);
    for (std::size_t j = 0; j < 2; ++j) {  // the leading two are well separated
        std::vector<double> e(expected.data() + 6 * j, expected.data() + 6 * (j + 1));
        expectEqualUpToSign(column(loads, j), e, 1e-8);
    }
}

TEST(CdaSvd, OneGeneGivesPlusOrMinusTheData) {
    const mwArray data = mwArray::column({1, 2, 4, 7, 8});
    mwArray loads;
    mwArray scores = cda_svd(&loads, data, mwArray::row({1, 1, 2, 2, 2}));
    ASSERT_EQ(loads.dims(), (mwDims{1, 1}));
    EXPECT_EQ(std::fabs(loads.get(0)), 1);
    EXPECT_TRUE(Same(scores, data * loads));
}

TEST(CdaSvd, NoAxesWithoutEnoughClassesOrSamples) {
    const mwArray data = labelledData({1, 1, 1, 1}, 3, 33);
    struct Case {
        mwArray tree;
    } cases[] = {{mwArray::row({1, 1, 1, 1})}, {mwArray::row({1, 2, 3, 4})}, {mwArray::row({0, -2, 0.5, 0})}};
    for (const Case& c : cases) {
        mwArray loads;
        mwArray scores = cda_svd(&loads, data, c.tree);
        EXPECT_EQ(loads.dims(), (mwDims{3, 0}));
        EXPECT_EQ(scores.dims(), (mwDims{4, 0}));
    }
}

// ---- fda_repre_eig ----------------------------------------------------------------------

struct Representation {
    mwArray pro, gm, scores, loads, mscores, corr;
};

Representation represent(const mwArray& data, const mwArray& tree, double method) {
    Representation r;
    r.pro = fda_repre_eig(&r.gm, &r.scores, &r.loads, &r.mscores, &r.corr, data, tree, mwArray(method));
    return r;
}

// Every result the same, the first that differs named.
::testing::AssertionResult Same(const Representation& a, const Representation& b) {
    const struct {
        const char* name;
        const mwArray &a, &b;
    } results[] = {{"pro", a.pro, b.pro},       {"gm", a.gm, b.gm},             {"scores", a.scores, b.scores},
                   {"loads", a.loads, b.loads}, {"mscores", a.mscores, b.mscores}, {"corr", a.corr, b.corr}};
    for (const auto& r : results)
        if (::testing::AssertionResult same = Same(r.a, r.b); !same)
            return ::testing::AssertionFailure() << r.name << ": " << same.message();
    return ::testing::AssertionSuccess();
}

// Everything that follows from the definitions, computed here independently.
void expectRepresentation(const Representation& r, const mwArray& data, const std::vector<double>& labels,
                          std::size_t axes, int method) {
    const std::size_t n = data.rows(), m = data.cols();
    Scatter s = scatterOf(data, labels, [&](double l) { return byValue(labels, l); });
    const std::size_t nc = s.classes;
    ASSERT_EQ(r.pro.dims(), (mwDims{axes, 1}));
    ASSERT_EQ(r.gm.dims(), (mwDims{axes, 1}));
    ASSERT_EQ(r.scores.dims(), (mwDims{n, axes}));
    ASSERT_EQ(r.loads.dims(), (mwDims{m, axes}));
    ASSERT_EQ(r.mscores.dims(), (mwDims{nc, axes}));
    ASSERT_EQ(r.corr.dims(), (mwDims{m, axes}));

    EXPECT_NEAR(sum(r.pro).get(0), 100, 1e-12);
    for (std::size_t k = 1; k < axes; ++k) EXPECT_LE(r.gm.get(k), r.gm.get(k - 1));
    const mwArray sp = s.w / mwArray(static_cast<double>(n - nc));
    const mwArray b = s.t - s.w;
    for (std::size_t k = 0; k < axes; ++k) {
        mwArray a = column(r.loads, k);
        EXPECT_NEAR((ctranspose(a) * sp * a).get(0), 1, 1e-12);  // unit pooled within-class variance
        if (method == 1) {  // eigenvectors of inv(w) * b: b a = gm w a
            EXPECT_LT(maxAbsDiff(b * a, s.w * a * mwArray(r.gm.get(k))), 1e-9 * r.gm.get(0) * norm(s.w).get(0));
        }
    }
    if (method == 2) {
        mwArray values = svd(pinv(s.w) * b);
        for (std::size_t k = 0; k < axes; ++k) EXPECT_NEAR(r.gm.get(k), values.get(k), 1e-10 * values.get(0));
    }
    EXPECT_LT(maxAbsDiff(r.scores, data * r.loads), 1e-12 * std::max(1.0, norm(r.scores).get(0)));

    std::map<double, std::vector<std::size_t>> members;
    for (std::size_t i = 0; i < n; ++i) members[labels[i]].push_back(i);
    std::size_t row = 0;
    for (const auto& c : members) {  // classes in ascending order of label
        for (std::size_t k = 0; k < axes; ++k) {
            double mean = 0;
            for (std::size_t i : c.second) mean += r.scores.get(i, k);
            EXPECT_NEAR(r.mscores.get(row, k), mean / static_cast<double>(c.second.size()), 1e-12);
        }
        ++row;
    }
    for (std::size_t j = 0; j < m; ++j)
        for (std::size_t k = 0; k < axes; ++k) {
            mwArray pair = corrcoef(horzcat({column(data, j), column(r.scores, k)}));
            EXPECT_NEAR(r.corr.get(j, k), pair.get(0, 1), 1e-12);
        }
}

class FdaRepreEigMethod : public ::testing::TestWithParam<int> {};

TEST_P(FdaRepreEigMethod, ThreeClasses) {
    const std::vector<double> labels = {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 2};
    const mwArray data = labelledData(labels, 4, 41);
    expectRepresentation(represent(data, rowOf(labels), GetParam()), data, labels, 2, GetParam());
}

// With two classes b is of rank one, b = c * d * d' for the difference d of the
// class means, and cda = inv(w) * b = c * (inv(w) * d) * d'. Its eigenvector
// (method 1) is the Fisher direction inv(w) * d; its right singular vector
// (method 2) is d itself.
TEST_P(FdaRepreEigMethod, TwoClassesGiveTheDirectionOfTheMethod) {
    const std::vector<double> labels = {1, 1, 2, 2, 1, 2, 2, 1, 1};
    const mwArray data = labelledData(labels, 3, 42);
    Representation r = represent(data, ctranspose(rowOf(labels)), GetParam());
    expectRepresentation(r, data, labels, 1, GetParam());
    EXPECT_NEAR(r.pro.get(0), 100, 1e-12);
    Scatter s = scatterOf(data, labels, [&](double l) { return byValue(labels, l); });
    mwArray d = ctranspose(mean(data(mwArray::row({1, 2, 5, 8, 9}), colon())) -
                           mean(data(mwArray::row({3, 4, 6, 7}), colon())));
    mwArray direction = GetParam() == 1 ? inv(s.w) * d : d;
    direction = direction / norm(direction);
    mwArray a = column(r.loads, 0);
    expectEqualUpToSign(a / norm(a), std::vector<double>(direction.data(), direction.data() + 3), 1e-12);
}

INSTANTIATE_TEST_SUITE_P(EigAndSvd, FdaRepreEigMethod, ::testing::Values(1, 2));

TEST(FdaRepreEig, ResultsDoNotDependOnTheLabelValues) {
    struct Case {
        std::vector<double> classes, relabelled;
    } cases[] = {{{1, 2, 1, 2, 2, 1, 1, 2}, {0, 1, 0, 1, 1, 0, 0, 1}},
                 {{1, 2, 3, 1, 2, 3, 1, 2, 3, 3}, {-3, 2.5, 7, -3, 2.5, 7, -3, 2.5, 7, 7}}};
    for (const Case& c : cases)
        for (double method : {1.0, 2.0}) {
            const mwArray data = labelledData(c.classes, 3, 43);
            const mwArray tree = rowOf(c.relabelled);
            Representation a = represent(data, rowOf(c.classes), method);
            Representation b = represent(data, tree, method);
            EXPECT_TRUE(Same(a, b)) << method;
            EXPECT_TRUE(Same(tree, rowOf(c.relabelled)));  // the caller's labels are untouched
        }
}

TEST(FdaRepreEig, ClassOfOneSample) {
    const std::vector<double> labels = {1, 1, 1, 2, 2, 2, 2, 3};
    const mwArray data = labelledData(labels, 2, 44);
    Representation r = represent(data, rowOf(labels), 1);
    expectRepresentation(r, data, labels, 2, 1);
    for (std::size_t k = 0; k < 2; ++k) EXPECT_EQ(r.mscores.get(2, k), r.scores.get(7, k));
}

TEST(FdaRepreEig, ConstantVariableGivesNaNCorrelations) {
    const std::vector<double> labels = {1, 1, 2, 2, 1, 2};
    mwArray data = labelledData(labels, 3, 45);
    for (std::size_t i = 0; i < 6; ++i) data.mutableData()[i + 6] = 0.1;
    mwArray corr;
    fda_repre_eig(nullptr, nullptr, nullptr, nullptr, &corr, data, rowOf(labels), mwArray(2.0));
    ASSERT_EQ(corr.dims(), (mwDims{3, 1}));
    EXPECT_TRUE(std::isnan(corr.get(1)));
    EXPECT_FALSE(std::isnan(corr.get(0)) || std::isnan(corr.get(2)));
}

TEST(FdaRepreEig, OnlyProRequested) {
    const std::vector<double> labels = {1, 2, 3, 1, 2, 3, 1, 2, 3};
    const mwArray data = labelledData(labels, 3, 46);
    for (double method : {1.0, 2.0})
        EXPECT_TRUE(Same(fda_repre_eig(nullptr, nullptr, nullptr, nullptr, nullptr, data, rowOf(labels),
                                       mwArray(method)),
                         represent(data, rowOf(labels), method).pro));
}

TEST(FdaRepreEig, Failures) {
    const mwArray data = labelledData({1, 2, 1, 2, 1, 2}, 3, 47);
    mwArray gm(5.0), corr(6.0);
    // One class: no axes, and the product with the empty loads fails.
    EXPECT_EQ(errorOf([&] {
                  fda_repre_eig(&gm, nullptr, nullptr, nullptr, &corr, data, mwArray::row({4, 4, 4, 4, 4, 4}),
                                mwArray(1.0));
              }),
              "Inner matrix dimensions must agree.");
    // Another method: gm is read unassigned (a warning naming it), then the
    // positions of the largest values are taken from an empty list.
    testing::internal::CaptureStdout();
    std::string message = errorOf([&] {
        fda_repre_eig(&gm, nullptr, nullptr, nullptr, &corr, data, mwArray::row({1, 2, 1, 2, 1, 2}), mwArray(3.0));
    });
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning: Variable 'gm' is used before it is assigned a value.\n");
    EXPECT_EQ(message, "Index exceeds matrix dimensions.");
    EXPECT_EQ(gm.get(0), 5);
    EXPECT_EQ(corr.get(0), 6);
}

}  // namespace
