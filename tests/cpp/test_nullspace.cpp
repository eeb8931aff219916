// null(a, 'r') and norm(a, p): the rational basis from the reduced row echelon
// form, checked against a literal Gauss-Jordan elimination written out here,
// and the norms its tolerance uses.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "runtime/mwexception.h"
#include "runtime/ops.h"
#include "tests/cpp/matrix_testing.h"
#include "tests/cpp/networks.h"

namespace {

const mwArray r("r");
constexpr double kEps = std::numeric_limits<double>::epsilon();

// The elimination as it reads: for each column, the largest magnitude at or
// below the next pivot row (the first on ties); a negligible column is zeroed
// there; otherwise swap, divide the pivot row from the pivot column on, and
// subtract multiples of it from every other row, zero multiplier or not.
mwArray literalNull(const mwArray& a) {
    const std::size_t m = a.rows(), n = a.cols();
    std::vector<std::vector<double>> A(m, std::vector<double>(n));
    double normInf = 0;
    for (std::size_t i = 0; i < m; ++i) {
        double s = 0;
        for (std::size_t j = 0; j < n; ++j) {
            A[i][j] = a.get(i, j);
            s += std::fabs(A[i][j]);
        }
        normInf = std::max(normInf, s);
    }
    const double tol = static_cast<double>(std::max(m, n)) * kEps * normInf;
    std::vector<std::size_t> pivots;
    std::size_t i = 0;
    for (std::size_t j = 0; j < n && i < m; ++j) {
        std::size_t k = i;
        for (std::size_t p = i + 1; p < m; ++p)
            if (std::fabs(A[p][j]) > std::fabs(A[k][j])) k = p;
        if (std::fabs(A[k][j]) <= tol) {
            for (std::size_t p = i; p < m; ++p) A[p][j] = 0;
            continue;
        }
        pivots.push_back(j);
        for (std::size_t c = j; c < n; ++c) std::swap(A[i][c], A[k][c]);
        const double pivot = A[i][j];
        for (std::size_t c = j; c < n; ++c) A[i][c] = A[i][c] / pivot;
        for (std::size_t p = 0; p < m; ++p) {
            if (p == i) continue;
            const double f = A[p][j];
            for (std::size_t c = j; c < n; ++c) A[p][c] = A[p][c] - f * A[i][c];
        }
        ++i;
    }
    std::vector<std::size_t> free;
    for (std::size_t c = 0, s = 0; c < n; ++c) {
        if (s < pivots.size() && pivots[s] == c) ++s;
        else free.push_back(c);
    }
    mwArray z = mwArray::zeros(n, free.size());
    if (z.isEmpty()) return z;
    double* o = z.mutableData();
    for (std::size_t t = 0; t < free.size(); ++t) {
        o[free[t] + t * n] = 1;
        for (std::size_t s = 0; s < pivots.size(); ++s) o[pivots[s] + t * n] = -A[s][free[t]];
    }
    return z;
}

// Same dimensions, every nonzero element bit for bit equal, and zeros where
// the other has zeros (of either sign). The count of differing zero signs goes
// to *signs.
::testing::AssertionResult EqualUpToZeroSign(const mwArray& got, const mwArray& want, std::size_t* signs) {
    *signs = 0;
    if (got.dims() != want.dims()) return ::testing::AssertionFailure() << "dimensions differ";
    for (std::size_t k = 0; k < got.numel(); ++k) {
        const double g = got.get(k), w = want.get(k);
        if (g != w) return ::testing::AssertionFailure() << "element " << k << ": " << g << " against " << w;
        if (std::signbit(g) != std::signbit(w)) ++*signs;
    }
    return ::testing::AssertionSuccess();
}

// The worked cases: S, then the expected basis, column by column as rows.
struct NullCase {
    const char* name;
    mwArray S, Z;
};

TEST(NullSpace, RationalBasisOfSmallMatrices) {
    const NullCase cases[] = {
        {"two reactions in a chain", mwArray::matrix({{1, -1, 0, 0}, {0, 1, -1, -1}}),
         ctranspose(mwArray::matrix({{1, 1, 1, 0}, {1, 1, 0, 1}}))},
        {"one row", mwArray::matrix({{2, 1, 1}}), ctranspose(mwArray::matrix({{-0.5, 1, 0}, {-0.5, 0, 1}}))},
        {"a zero column", mwArray::matrix({{1, 2, 0}, {0, 0, 1}}), mwArray::column({-2, 1, 0})},
        {"full column rank", mwArray::matrix({{1, 0}, {0, 1}}), mwArray::zeros(2, 0)},
        {"all zero", mwArray::zeros(2, 3), mwArray::matrix({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}})},
        {"no rows", mwArray::zeros(0, 2), mwArray::matrix({{1, 0}, {0, 1}})},
        {"no columns", mwArray::zeros(3, 0), mwArray::zeros(0, 0)},
        // The pivot of column 1 is the -4 of row 3; the pivot rows keep the
        // echelon order, so the basis is that of the exact reduced form.
        {"largest pivot below", mwArray::matrix({{1, 1, 2}, {2, 1, 3}, {-4, 0, -4}}), mwArray::column({-1, -1, 1})},
    };
    for (const NullCase& c : cases) {
        SCOPED_TRACE(c.name);
        const mwArray z = null(c.S, r);
        EXPECT_TRUE(Same(z, c.Z));
        EXPECT_EQ(maxAbs(c.S * z), 0.0);
    }
}

TEST(NullSpace, ColumnAtOrBelowTheToleranceHasNoPivot) {
    // norm(S, Inf) = 1, so the tolerance is max(2, 3) * eps = 3 eps.
    const double tol = 3 * kEps;
    for (double d : {tol, std::nextafter(tol, 1.0)}) {
        const mwArray S = mwArray::matrix({{1, 0, 0}, {0, d, 0}});
        const mwArray z = null(S, r);
        if (d <= tol) EXPECT_TRUE(Same(z, mwArray::matrix({{0, 0}, {1, 0}, {0, 1}})));
        else EXPECT_TRUE(Same(z, mwArray::column({0, 0, 1})));
    }
}

TEST(NullSpace, RefusesWhatItCannotReduce) {
    const double nan = kNaN, inf = kInf;
    EXPECT_THROW(null(mwArray::matrix({{1, nan}}), r), mwException);
    EXPECT_THROW(null(mwArray::matrix({{1, inf}}), r), mwException);
    EXPECT_THROW(null(mwArray::zeros(mwDims{2, 2, 2}), r), mwException);
    EXPECT_THROW(null(mwArray::matrix({{1, 1}}), mwArray("x")), mwException);
    EXPECT_THROW(null(mwArray::matrix({{1, 1}}), mwArray(1.0)), mwException);
}

// The elimination on real networks is the literal one: the same pivots, ties
// and rank decisions, so every nonzero entry of the basis is bit for bit the
// same; only zeros that the literal steps reach as x - 0 * p may differ in sign.
TEST(NullSpace, AgreesWithTheLiteralEliminationOnNetworks) {
    const mwArray salmonella = networks::salmonella();
    const mwArray nets[] = {networks::eColiCore(), networks::compactSubNetwork(salmonella, 2, 600),
                            networks::reachedSubNetwork(salmonella, 1, 300, 20)};
    for (const mwArray& S : nets) {
        SCOPED_TRACE(std::to_string(S.rows()) + " x " + std::to_string(S.cols()));
        const mwArray z = null(S, r);
        std::size_t signs;
        EXPECT_TRUE(EqualUpToZeroSign(z, literalNull(S), &signs));
        EXPECT_LE(networks::residual(S, z), 1e-12 * maxAbs(z) * maxAbs(S));
    }
}

TEST(NullSpace, WholeGenomeScaleNetwork) {
    const mwArray S = networks::salmonella();
    const mwArray z = null(S, r);
    ASSERT_EQ(z.rows(), 3357u);
    EXPECT_EQ(z.cols(), 991u);  // rank 2366
    // Entries of the basis reach some thousands; the residual is rounding.
    EXPECT_LE(networks::residual(S, z), 1e-12 * maxAbs(z) * maxAbs(S));
}

TEST(Norm, OneAndInfinity) {
    const mwArray inf(kInf), one(1.0), two(2.0);
    const mwArray M = mwArray::matrix({{1, -2}, {3, 4}});
    EXPECT_TRUE(Same(norm(M, inf), mwArray(7.0)));  // largest row sum
    EXPECT_TRUE(Same(norm(M, one), mwArray(6.0)));  // largest column sum
    EXPECT_TRUE(Same(norm(M, two), norm(M)));
    const mwArray v = mwArray::row({3, -4});
    EXPECT_TRUE(Same(norm(v, inf), mwArray(4.0)));  // a vector's own norms
    EXPECT_TRUE(Same(norm(v, one), mwArray(7.0)));
    EXPECT_TRUE(Same(norm(ctranspose(v), inf), mwArray(4.0)));
    EXPECT_TRUE(Same(norm(mwArray::matrix({{1, kNaN}, {0, 0}}), inf), mwArray(kNaN)));
    EXPECT_TRUE(Same(norm(mwArray::zeros(0, 3), inf), mwArray(0.0)));
    EXPECT_THROW(norm(M, mwArray(3.0)), mwException);
}

}  // namespace
