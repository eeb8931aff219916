// The run-time's decompositions, pseudo-inverse, norm, correlations, finding
// and sets, the distance function, and the reductions the analyses use.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>

#include "runtime/mwexception.h"
#include "runtime/ops.h"
#include "include/quorvex.h"
#include "tests/cpp/matrix_testing.h"

namespace {

mwArray eye(std::size_t n) {
    mwArray r = mwArray::zeros(n, n);
    for (std::size_t k = 0; k < n; ++k) r.mutableData()[k + k * n] = 1;
    return r;
}

// A rows x cols matrix of rank `rank` (the product of two random factors).
mwArray lowRank(std::size_t rows, std::size_t cols, std::size_t rank, unsigned seed) {
    return randomMatrix(rows, rank, seed) * randomMatrix(rank, cols, seed + 100);
}

// ---- products ----------------------------------------------------------------------

TEST(CrossProduct, IsExactlySymmetric) {
    const mwArray x = randomMatrix(37, 23, 61);
    const mwArray xt = ctranspose(x);
    for (const mwArray& p : {xt * x, x * xt}) {
        ASSERT_EQ(p.rows(), p.cols());
        EXPECT_TRUE(maxAbsDiff(p, ctranspose(p)) == 0);
    }
    // The same values as the sums written out.
    mwArray p = xt * x;
    for (std::size_t i = 0; i < 23; ++i)
        for (std::size_t j = 0; j < 23; ++j) {
            double s = 0;
            for (std::size_t k = 0; k < 37; ++k) s += x.get(k, i) * x.get(k, j);
            EXPECT_NEAR(p.get(i, j), s, 1e-12);
        }
    // A product of unrelated operands is the general one.
    mwArray y = randomMatrix(37, 2, 62);
    EXPECT_NEAR((xt * y).get(3, 1), [&] {
        double s = 0;
        for (std::size_t k = 0; k < 37; ++k) s += x.get(k, 3) * y.get(k, 1);
        return s;
    }(), 1e-12);
}

// A row times a column adds its products first to last from 0, each rounded
// before it is added, to the last bit (the gene selection's kernel forms the
// same sums), transposed or not, large or small, a cross-product or not.
TEST(CrossProduct, RowTimesColumnAddsInOrder) {
    for (std::size_t n : {1u, 7u, 37u, 5000u}) {
        const mwArray u = randomMatrix(n, 1, 66), v = randomMatrix(n, 1, 67);
        auto loopSum = [n](const mwArray& x, const mwArray& y) {
            double t = 0;
            for (std::size_t k = 0; k < n; ++k) {
                const double p = x.get(k) * y.get(k);
                t += p;
            }
            return mwArray(t);
        };
        EXPECT_TRUE(Same(ctranspose(u) * v, loopSum(u, v))) << n;
        EXPECT_TRUE(Same(ctranspose(u) * u, loopSum(u, u))) << n;
        EXPECT_TRUE(Same(ctranspose(v) * ctranspose(ctranspose(u)), loopSum(v, u))) << n;
    }
}

// A large transpose is written out only when read; the product takes it as
// its source transposed, in every position, and still finds the cross-products.
TEST(CrossProduct, LargeTransposesInProducts) {
    const mwArray x = randomMatrix(90, 70, 63), y = randomMatrix(90, 50, 64), z = randomMatrix(50, 90, 65);
    auto written = [](const mwArray& a) {  // the transpose, element by element
        mwArray t = mwArray::zeros(a.cols(), a.rows());
        for (std::size_t i = 0; i < a.rows(); ++i)
            for (std::size_t j = 0; j < a.cols(); ++j) t.mutableData()[j + i * a.cols()] = a.get(i, j);
        return t;
    };
    auto near = [](const mwArray& p, const mwArray& q) { return maxAbsDiff(p, q) < 1e-11; };
    const mwArray xt = ctranspose(x);
    ASSERT_NE(xt.pendingTransposeOf(), nullptr);
    EXPECT_TRUE(near(xt * y, written(x) * y));
    EXPECT_TRUE(near(ctranspose(y) * x, written(y) * x));
    EXPECT_TRUE(near(z * ctranspose(xt), z * x));
    EXPECT_TRUE(near(ctranspose(z) * ctranspose(y), written(z) * written(y)));
    for (const mwArray& gram : {xt * x, x * xt}) EXPECT_EQ(maxAbsDiff(gram, ctranspose(gram)), 0);
    EXPECT_TRUE(near(xt * x, written(x) * x));
    EXPECT_NE(xt.pendingTransposeOf(), nullptr);  // not written out by the products
    EXPECT_TRUE(Same(xt, written(x)));            // reading it writes it out
    EXPECT_EQ(xt.pendingTransposeOf(), nullptr);

    mwArray t = ctranspose(x), shared = t;
    t.set(mwArray(1.0), mwArray(1.0), mwArray(5.0));
    EXPECT_TRUE(Same(shared, written(x)));
    EXPECT_EQ(t.get(0, 0), 5);
    EXPECT_TRUE(Same(ctranspose(ctranspose(x)), x));
}

// ---- threads --------------------------------------------------------------------

// The libraries start no threads: the BLAS under the products and
// decompositions is the sequential build, and the largest of them leave the
// process with the threads it had.
TEST(LinearAlgebra, StartsNoThreads) {
    auto threads = [] {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
        return n;
    };
    const std::size_t before = threads();
    const mwArray a = randomMatrix(300, 300, 71), b = randomMatrix(300, 300, 72);
    mwArray S, V, D;
    mwArray product = a * b, gram = a * ctranspose(a);
    svd(&S, &V, a);
    eig(&D, a);
    pinv(gram);
    EXPECT_EQ(threads(), before);
    using Query = int (*)();
    auto parallel = reinterpret_cast<Query>(dlsym(RTLD_DEFAULT, "openblas_get_parallel"));
    ASSERT_NE(parallel, nullptr) << "OpenBLAS is not loaded";
    EXPECT_EQ(parallel(), 0) << "the OpenBLAS loaded is a threaded build";
}

// ---- singular value decomposition --------------------------------------------

struct SvdCase {
    const char* name;
    mwArray a;
};

class SvdFull : public ::testing::TestWithParam<SvdCase> {};

TEST_P(SvdFull, FactorsReconstructAndAreOrthonormalWithSortedValues) {
    const mwArray& a = GetParam().a;
    const std::size_t R = a.rows(), C = a.cols();
    mwArray S, V;
    mwArray U = svd(&S, &V, a);
    ASSERT_EQ(U.dims(), (mwDims{R, R}));
    ASSERT_EQ(S.dims(), (mwDims{R, C}));
    ASSERT_EQ(V.dims(), (mwDims{C, C}));
    const double scale = std::max(1.0, maxAbs(a));
    EXPECT_LT(maxAbsDiff(U * S * ctranspose(V), a), 1e-12 * scale * static_cast<double>(std::max(R, C)));
    EXPECT_LT(maxAbsDiff(ctranspose(U) * U, eye(R)), 1e-12 * static_cast<double>(R));
    EXPECT_LT(maxAbsDiff(ctranspose(V) * V, eye(C)), 1e-12 * static_cast<double>(C));
    for (std::size_t i = 0; i < R; ++i)
        for (std::size_t j = 0; j < C; ++j)
            if (i != j) {
                EXPECT_EQ(S.get(i, j), 0);
            }
    mwArray values = svd(a);
    ASSERT_EQ(values.dims(), (mwDims{std::min(R, C), 1}));
    for (std::size_t k = 0; k < values.numel(); ++k) {
        EXPECT_GE(S.get(k, k), 0);
        if (k > 0) {
            EXPECT_LE(S.get(k, k), S.get(k - 1, k - 1));
        }
        EXPECT_NEAR(values.get(k), S.get(k, k), 1e-12 * scale);
    }
}

// Sizes on both sides of the decomposition's switch from Jacobi (below 16
// columns) to the other solvers, rank-deficient ones included (the scatter
// matrices of many genes and few samples are singular, and pinv(within) *
// between is of low rank), and symmetric ones, which go through the
// symmetric eigen-decomposition.
INSTANTIATE_TEST_SUITE_P(
    Shapes, SvdFull,
    ::testing::Values(SvdCase{"square", mwArray::matrix({{4, 0}, {3, -5}})},
                      SvdCase{"tall", mwArray::matrix({{1, 2}, {3, 4}, {5, 6}})},
                      SvdCase{"wide", mwArray::matrix({{1, 2, 3}, {4, 5, 6}})},
                      SvdCase{"scalar", mwArray(-3.0)}, SvdCase{"zero", mwArray::zeros(3, 2)},
                      SvdCase{"random20", randomMatrix(20, 20, 1)}, SvdCase{"tall60x20", randomMatrix(60, 20, 2)},
                      SvdCase{"wide15x70", randomMatrix(15, 70, 3)}, SvdCase{"rank7of50", lowRank(50, 50, 7, 4)},
                      SvdCase{"rank1of40x30", lowRank(40, 30, 1, 5)},
                      SvdCase{"rank3of20x70", lowRank(20, 70, 3, 6)}, SvdCase{"rank2of70x20", lowRank(70, 20, 2, 7)},
                      SvdCase{"zero20x30", mwArray::zeros(20, 30)}, SvdCase{"random130", randomMatrix(130, 130, 8)},
                      SvdCase{"symmetric30", randomMatrix(30, 30, 9) + ctranspose(randomMatrix(30, 30, 9))},
                      SvdCase{"scatter120", ctranspose(randomMatrix(90, 120, 10)) * randomMatrix(90, 120, 10)}),
    [](const ::testing::TestParamInfo<SvdCase>& info) { return std::string(info.param.name); });

TEST(Svd, KnownValuesAndEmptyOperands) {
    // The singular values of [1 2; 3 4; 5 6].
    mwArray s = svd(mwArray::matrix({{1, 2}, {3, 4}, {5, 6}}));
    EXPECT_NEAR(s.get(0), 9.525518091565107, 1e-13);
    EXPECT_NEAR(s.get(1), 0.5143005806586431, 1e-13);

    // No values; the bases are the identities.
    mwArray S, V;
    mwArray U = svd(&S, &V, mwArray::zeros(0, 3));
    EXPECT_EQ(U.dims(), (mwDims{0, 0}));
    EXPECT_EQ(S.dims(), (mwDims{0, 3}));
    EXPECT_EQ(maxAbsDiff(V, eye(3)), 0);
    EXPECT_EQ(svd(mwArray::zeros(0, 0)).dims(), (mwDims{0, 1}));
    // Only what is asked for is given back.
    mwArray onlyV;
    svd(nullptr, &onlyV, mwArray::matrix({{2, 0}, {0, 1}}));
    EXPECT_EQ(onlyV.dims(), (mwDims{2, 2}));
}

TEST(Decompositions, RejectNonFiniteInput) {
    struct Case {
        void (*call)();
        const char* message;
    } cases[] = {
        {[] { svd(mwArray::matrix({{1, kNaN}, {0, 1}})); }, "Input to SVD must not contain NaN or Inf."},
        {[] {
             mwArray S, V;
             svd(&S, &V, mwArray::matrix({{1, kInf}, {0, 1}}));
         },
         "Input to SVD must not contain NaN or Inf."},
        {[] { eig(nullptr, mwArray::matrix({{1, 2}, {kNaN, 1}})); }, "Input to EIG must not contain NaN or Inf."},
        {[] { pinv(mwArray::matrix({{-kInf, 2}, {3, 1}})); }, "Input to PINV must not contain NaN or Inf."},
        {[] { eig(nullptr, mwArray::zeros(2, 3)); }, "Matrix must be square."},
    };
    for (const Case& c : cases) EXPECT_EQ(errorOf(c.call), c.message);
}

// ---- eigen-decomposition ------------------------------------------------------

// a * v = lambda * v and |v| = 1 for the columns of the real eigenvalues whose
// magnitude is at least `from` (all of them by default).
void expectEigenPairs(const mwArray& a, const mwArray& V, const mwArray& D, double tol, double from = -1) {
    ASSERT_EQ(V.dims(), a.dims());
    ASSERT_EQ(D.dims(), a.dims());
    for (std::size_t j = 0; j < V.cols(); ++j) {
        if (std::fabs(D.get(j, j)) < from) continue;
        mwArray v = V(colon(), mwArray(j + 1.0));
        EXPECT_LT(maxAbsDiff(a * v, v * mwArray(D.get(j, j))), tol);
        EXPECT_NEAR(norm(v).get(0), 1, 1e-12);
    }
}

TEST(Eig, GeneralMatrixWithRealEigenvalues) {
    mwArray D;
    mwArray a = mwArray::matrix({{2, 1}, {0, 3}});
    mwArray V = eig(&D, a);
    expectEigenPairs(a, V, D, 1e-14);
    mwArray d = diag(D);
    EXPECT_DOUBLE_EQ(std::min(d.get(0), d.get(1)), 2);
    EXPECT_DOUBLE_EQ(std::max(d.get(0), d.get(1)), 3);

    // The product of two symmetric positive semidefinite matrices, the shape of
    // pinv(within) * between: not symmetric, with three clear eigenvalues (the
    // rank of the second factor) and nine zeros, which rounding may turn into
    // small complex pairs.
    mwArray f = randomMatrix(12, 12, 7), g = randomMatrix(12, 3, 8);
    mwArray p = pinv(ctranspose(f) * f) * (g * ctranspose(g));
    const double big = 1e-8 * maxAbs(p);
    V = eig(&D, p);
    expectEigenPairs(p, V, D, 1e-9 * maxAbs(p), big);
    std::size_t large = 0;
    for (std::size_t k = 0; k < 12; ++k) {
        EXPECT_GT(D.get(k, k), -big);
        if (D.get(k, k) > big) ++large;
    }
    EXPECT_EQ(large, 3u);
}

TEST(Eig, LargerGeneralMatricesOfLowAndOfFullRank) {
    // pinv(within) * between for 40 variables, of rank 3: three eigenvalues
    // clear of 0, and 37 zeros whose vectors span the null space.
    mwArray f = randomMatrix(60, 40, 17), g = randomMatrix(40, 3, 18);
    mwArray p = pinv(ctranspose(f) * f) * (g * ctranspose(g));
    mwArray D;
    mwArray V = eig(&D, p);
    expectEigenPairs(p, V, D, 1e-12 * maxAbs(p));
    std::size_t large = 0;
    for (std::size_t k = 0; k < 40; ++k)
        if (std::fabs(D.get(k, k)) > 1e-8 * maxAbs(p)) ++large;
    EXPECT_EQ(large, 3u);
    mwArray rankOf = svd(V);  // the vectors are independent
    EXPECT_GT(rankOf.get(39), 1e-6);

    // 120 x 120 of full rank, with the real eigenvalues 1 to 120.
    mwArray b = randomMatrix(120, 120, 19);
    mwArray a = b * diag(colon(mwArray(1.0), mwArray(120.0))) * inv(b);
    V = eig(&D, a);
    expectEigenPairs(a, V, D, 1e-8 * maxAbs(a));
    mwArray sorted = sort(diag(D));
    for (std::size_t k = 0; k < 120; ++k) EXPECT_NEAR(sorted.get(k), k + 1.0, 1e-8 * 120);
}

TEST(Eig, SymmetricMatrixGivesAscendingValuesAndOrthonormalVectors) {
    mwArray a = mwArray::matrix({{2, 1, 0}, {1, 2, 1}, {0, 1, 2}});
    mwArray D;
    mwArray V = eig(&D, a);
    expectEigenPairs(a, V, D, 1e-14);
    EXPECT_NEAR(D.get(0, 0), 2 - std::sqrt(2.0), 1e-14);
    EXPECT_NEAR(D.get(1, 1), 2, 1e-14);
    EXPECT_NEAR(D.get(2, 2), 2 + std::sqrt(2.0), 1e-14);
    EXPECT_LT(maxAbsDiff(ctranspose(V) * V, eye(3)), 1e-14);
}

// The run-time has no complex values: a complex pair appears as its modulus,
// and the vectors by their real parts.
TEST(Eig, ComplexPairGivesModulusAndRealPartsOfTheVectors) {
    mwArray D;
    mwArray V = eig(&D, mwArray::matrix({{1, -2}, {2, 1}}));  // 1 +- 2i
    EXPECT_NEAR(D.get(0, 0), std::sqrt(5.0), 1e-14);
    EXPECT_NEAR(D.get(1, 1), std::sqrt(5.0), 1e-14);
    EXPECT_EQ(D.get(0, 1), 0);
    ASSERT_EQ(V.dims(), (mwDims{2, 2}));
    // The eigenvectors of a pair are conjugate: equal real parts.
    EXPECT_NEAR(V.get(0, 0), V.get(0, 1), 1e-14);
    EXPECT_NEAR(V.get(1, 0), V.get(1, 1), 1e-14);
    EXPECT_GT(maxAbs(V), 0);
}

TEST(Eig, EmptyMatrix) {
    mwArray D;
    EXPECT_EQ(eig(&D, mwArray::zeros(0, 0)).dims(), (mwDims{0, 0}));
    EXPECT_EQ(D.dims(), (mwDims{0, 0}));
}

// ---- pseudo-inverse -------------------------------------------------------------

TEST(Pinv, SatisfiesThePenroseConditions) {
    // General and symmetric (scatter-like, and indefinite) operands take
    // different solvers.
    const mwArray f = lowRank(30, 20, 9, 14);
    // Positive definite, semidefinite of low rank (the scatter of fewer
    // samples than variables, small and large) and indefinite symmetric
    // operands each take a path of their own too.
    const mwArray g = randomMatrix(6, 6, 15), h = randomMatrix(40, 20, 16), k = randomMatrix(38, 120, 17);
    for (const mwArray& a : {lowRank(8, 5, 3, 11), lowRank(5, 30, 2, 12), lowRank(40, 40, 25, 13),
                             mwArray::matrix({{1, 2}, {2, 4}}), ctranspose(f) * f, g + ctranspose(g),
                             ctranspose(h) * h, ctranspose(k) * k}) {
        mwArray x = pinv(a);
        ASSERT_EQ(x.dims(), (mwDims{a.cols(), a.rows()}));
        const double tol = 1e-10 * std::max(1.0, maxAbs(a) * maxAbs(x));
        EXPECT_LT(maxAbsDiff(a * x * a, a), tol * maxAbs(a));
        EXPECT_LT(maxAbsDiff(x * a * x, x), tol * maxAbs(x));
        EXPECT_LT(maxAbsDiff(ctranspose(a * x), a * x), tol);
        EXPECT_LT(maxAbsDiff(ctranspose(x * a), x * a), tol);
    }
}

TEST(Pinv, DefaultToleranceAndSpecialOperands) {
    // tol = max(size) * eps(largest singular value) = 2 * eps(1), about 4.4e-16.
    mwArray dropped = pinv(mwArray::matrix({{1, 0}, {0, 1e-16}}));
    EXPECT_EQ(dropped.get(1, 1), 0);
    EXPECT_DOUBLE_EQ(dropped.get(0, 0), 1);
    mwArray kept = pinv(mwArray::matrix({{1, 0}, {0, -1e-14}}));
    EXPECT_NEAR(kept.get(1, 1), -1e14, 1e14 * 1e-12);
    // The same through the general solver: singular values 1 and 1e-16.
    mwArray general = pinv(mwArray::matrix({{0, 1}, {1e-16, 0}}));
    EXPECT_LT(maxAbsDiff(general, mwArray::matrix({{0, 0}, {1, 0}})), 1e-15);

    EXPECT_EQ(maxAbsDiff(pinv(mwArray::zeros(2, 3)), mwArray::zeros(3, 2)), 0);
    EXPECT_EQ(maxAbsDiff(pinv(mwArray::zeros(3, 3)), mwArray::zeros(3, 3)), 0);
    EXPECT_EQ(pinv(mwArray::zeros(0, 4)).dims(), (mwDims{4, 0}));
    mwArray a = mwArray::matrix({{4, 7}, {2, 6}});
    EXPECT_LT(maxAbsDiff(pinv(a), inv(a)), 1e-14);
}

// ---- norm and correlations --------------------------------------------------------

TEST(Norm, VectorsMatricesAndSpecialValues) {
    EXPECT_DOUBLE_EQ(norm(mwArray::row({3, 4})).get(0), 5);
    EXPECT_DOUBLE_EQ(norm(mwArray::column({3, -4})).get(0), 5);
    EXPECT_NEAR(norm(mwArray::row({1e200, 1e200})).get(0), std::sqrt(2.0) * 1e200, 1e186);  // no overflow
    EXPECT_NEAR(norm(mwArray::row({3e-200, 4e-200})).get(0), 5e-200, 1e-213);              // no underflow
    EXPECT_NEAR(norm(mwArray::matrix({{1, 2}, {3, 4}})).get(0), 5.464985704219043, 1e-14);
    EXPECT_EQ(norm(mwArray::zeros(0, 0)).get(0), 0);
    EXPECT_TRUE(std::isnan(norm(mwArray::row({1, kNaN})).get(0)));
    EXPECT_EQ(norm(mwArray::row({1, -kInf})).get(0), kInf);
}

TEST(Corrcoef, PearsonCoefficientsBetweenColumns) {
    // x, 2x + 1, -x^2 over x = 1..4: r(x, x^2) = 0.9844 by hand.
    mwArray a = mwArray::matrix({{1, 3, -1}, {2, 5, -4}, {3, 7, -9}, {4, 9, -16}});
    mwArray r = corrcoef(a);
    ASSERT_EQ(r.dims(), (mwDims{3, 3}));
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(r.get(k, k), 1);
    EXPECT_NEAR(r.get(0, 1), 1, 1e-15);
    EXPECT_NEAR(r.get(0, 2), -0.9843740386976972, 1e-14);
    EXPECT_NEAR(r.get(1, 2), -0.9843740386976972, 1e-14);
    EXPECT_EQ(r.get(2, 0), r.get(0, 2));
}

TEST(Corrcoef, ConstantColumnGivesNaNOnlyInItsRowAndColumn) {
    // 0.1 three times has a computed mean that is not 0.1; the column is still
    // taken as exactly constant.
    mwArray r = corrcoef(mwArray::matrix({{1, 0.1, 2}, {2, 0.1, 1}, {4, 0.1, 0}}));
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_TRUE(std::isnan(r.get(1, k)));
        EXPECT_TRUE(std::isnan(r.get(k, 1)));
    }
    EXPECT_NEAR(r.get(0, 2), -0.9819805060619659, 1e-14);
    // A vector is one variable.
    EXPECT_EQ(corrcoef(mwArray::row({1, 5, 2})).dims(), (mwDims{1, 1}));
    // No observations: every correlation is 0 / 0.
    mwArray none = corrcoef(mwArray::zeros(0, 2));
    ASSERT_EQ(none.dims(), (mwDims{2, 2}));
    for (double v : values(none)) EXPECT_TRUE(std::isnan(v));
}

// ---- find and unique ----------------------------------------------------------------

TEST(Find, PositionsAndShapes) {
    struct Case {
        mwArray a;
        mwDims dims;
        std::vector<double> positions;
    } cases[] = {
        {mwArray::row({0, 3, 0, kNaN}), {1, 2}, {2, 4}},    // NaN is nonzero
        {mwArray::column({1, 0, 1}), {2, 1}, {1, 3}},
        {mwArray::matrix({{0, 1}, {1, 1}}), {3, 1}, {2, 3, 4}},  // column-major
        {mwArray::row({0, 0}), {1, 0}, {}},
        {mwArray::zeros(2, 2), {0, 1}, {}},
        {mwArray(0.0), {1, 0}, {}},
        {mwArray(7.0), {1, 1}, {1}},
        {mwArray::zeros(0, 0), {0, 0}, {}},
    };
    for (const Case& c : cases) EXPECT_TRUE(Same(find(c.a), mwArray::fromColumnMajor(c.dims, c.positions)));
}

TEST(Unique, AscendingDistinctValuesInTheOrientationOfTheInput) {
    struct Case {
        mwArray a;
        mwDims dims;
        std::vector<double> values;
    } cases[] = {
        {mwArray::row({3, 1, 3, 2.5, 1}), {1, 3}, {1, 2.5, 3}},
        {mwArray::column({7, -3, 7}), {2, 1}, {-3, 7}},
        {mwArray::matrix({{2, 1}, {1, 0}}), {3, 1}, {0, 1, 2}},  // a matrix gives a column
        {mwArray(4.0), {1, 1}, {4}},
        {mwArray::row({-0.0, 0.0}), {1, 1}, {0}},
    };
    for (const Case& c : cases) EXPECT_TRUE(Same(unique(c.a), mwArray::fromColumnMajor(c.dims, c.values)));
    // Every NaN is a value of its own, after the numbers.
    mwArray u = unique(mwArray::row({kNaN, 2, kNaN, 1}));
    ASSERT_EQ(u.dims(), (mwDims{1, 4}));
    EXPECT_EQ(u.get(0), 1);
    EXPECT_EQ(u.get(1), 2);
    EXPECT_TRUE(std::isnan(u.get(2)) && std::isnan(u.get(3)));
    EXPECT_EQ(unique(mwArray::zeros(1, 0)).dims(), (mwDims{1, 0}));
}

TEST(Setdiff, DistinctValuesOfTheFirstNotInTheSecondAscending) {
    struct Case {
        mwArray a, b;
        mwDims dims;
        std::vector<double> values;
    } cases[] = {
        {mwArray::row({5, 1, 4, 2, 3}), mwArray::row({4, 2}), {1, 3}, {1, 3, 5}},
        {mwArray::row({3, 3, 1}), mwArray::zeros(0, 0), {1, 2}, {1, 3}},       // each value once
        {mwArray::column({2, 7, 9}), mwArray::row({9}), {2, 1}, {2, 7}},        // a column stays a column
        {mwArray::row({1, 2}), mwArray::column({2, 1, 8}), {1, 0}, {}},         // nothing left
        {mwArray::zeros(1, 0), mwArray::row({1}), {1, 0}, {}},
        {mwArray::row({-0.0, 6}), mwArray::row({0.0}), {1, 1}, {6}},            // -0 and +0 are one value
    };
    for (const Case& c : cases) EXPECT_TRUE(Same(setdiff(c.a, c.b), mwArray::fromColumnMajor(c.dims, c.values)));
    // NaN matches nothing: every NaN of the first stays, after the numbers.
    mwArray d = setdiff(mwArray::row({kNaN, 2, kNaN}), mwArray::row({kNaN}));
    ASSERT_EQ(d.dims(), (mwDims{1, 3}));
    EXPECT_EQ(d.get(0), 2);
    EXPECT_TRUE(std::isnan(d.get(1)) && std::isnan(d.get(2)));
}

// ---- dist -----------------------------------------------------------------------------

TEST(Dist, EuclideanDistancesBetweenRowsAndColumns) {
    // Rows of w: (0, 0), (3, 4); columns of p: (0, 0), (6, 8), (3, 0).
    mwArray z = dist(mwArray::matrix({{0, 0}, {3, 4}}), mwArray::matrix({{0, 6, 3}, {0, 8, 0}}));
    ASSERT_EQ(z.dims(), (mwDims{2, 3}));
    const double expected[2][3] = {{0, 10, 3}, {5, 5, 4}};
    for (std::size_t i = 0; i < 2; ++i)
        for (std::size_t j = 0; j < 3; ++j) EXPECT_DOUBLE_EQ(z.get(i, j), expected[i][j]);

    EXPECT_EQ(dist(mwArray::zeros(0, 2), mwArray::zeros(2, 3)).dims(), (mwDims{0, 3}));
    mwArray none = dist(mwArray::zeros(2, 0), mwArray::zeros(0, 3));  // an empty sum is 0
    EXPECT_EQ(maxAbsDiff(none, mwArray::zeros(2, 3)), 0);
    EXPECT_EQ(errorOf([] { dist(mwArray::zeros(2, 2), mwArray::zeros(3, 1)); }),
              "Inner matrix dimensions do not match.");
}

// ---- reductions and elementwise operations the analyses rely on -----------------

TEST(Reductions, MinWithPositionsAlongRows) {
    mwArray index;
    mwArray m = min(&index, mwArray::matrix({{3, 1, 1}, {2, 2, 5}, {kNaN, 4, 4}, {kNaN, kNaN, kNaN}}),
                    mwArray::zeros(0, 0), mwArray(2.0));
    ASSERT_EQ(index.dims(), (mwDims{4, 1}));
    const double positions[] = {2, 1, 2, 1};  // ties: the lowest position; NaN passed over
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(index.get(k), positions[k]);
    EXPECT_EQ(m.get(2), 4);
    // One column: every position is 1.
    min(&index, mwArray::column({5, -1}), mwArray::zeros(0, 0), mwArray(2.0));
    EXPECT_EQ(index.get(0), 1);
    EXPECT_EQ(index.get(1), 1);
}

TEST(Reductions, SumCumsumAndScalarDivision) {
    mwArray c = mwArray::column({1, 2, 3.5});
    EXPECT_EQ(sum(c).get(0), 6.5);
    mwArray cs = cumsum(c);
    ASSERT_EQ(cs.dims(), (mwDims{3, 1}));
    EXPECT_EQ(cs.get(2), 6.5);
    EXPECT_EQ(cumsum(mwArray::row({1, 2})).get(1), 3);
    EXPECT_EQ(sum(mwArray::matrix({{1, 2}, {3, 4}})).dims(), (mwDims{1, 2}));

    mwArray q = mwArray::row({1, -1, 0}) / mwArray(0.0);
    EXPECT_EQ(q.get(0), kInf);
    EXPECT_EQ(q.get(1), -kInf);
    EXPECT_TRUE(std::isnan(q.get(2)));
    EXPECT_EQ((mwArray::column({3, 6}) / mwArray(3.0)).get(1), 2);
    EXPECT_EQ(abs(mwArray::row({-2, 2})).get(0), 2);
    EXPECT_EQ(sqrt(mwArray(9.0)).get(0), 3);
    EXPECT_TRUE(std::isnan(sqrt(mwArray(-1.0)).get(0)));  // no complex values in this run-time

    mwArray h = horzcat({mwArray::column({1, 2}), mwArray::column({3, 4})});
    ASSERT_EQ(h.dims(), (mwDims{2, 2}));
    EXPECT_EQ(h.get(1, 1), 4);
}

}  // namespace
