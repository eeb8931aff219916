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

// ---- near and beyond overflow -------------------------------------------------

constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kTiny = std::numeric_limits<double>::denorm_min();
const char* const kOverflows = "NULL cannot reduce the matrix: its reduced row echelon form overflows.";
const char* const kNormOverflows = "NULL cannot reduce the matrix: the magnitudes of a row sum beyond the largest double.";

// [first(1) 0 first(2) ...; 0 d 0 ...]: column 1 takes its pivot in row 1,
// which leaves row 2 as it is, and d, alone below the pivot row in column 2,
// is a pivot exactly when it is above the rank tolerance (row 2 sums to d,
// far below row 1). A d at the tolerance and the next double give the
// tolerance to the bit.
mwArray probe(const std::vector<double>& first, double d) {
    mwArray S = mwArray::zeros(2, first.size() + 1);
    double* x = S.mutableData();  // column-major
    x[0] = first[0];
    x[3] = d;
    for (std::size_t c = 1; c < first.size(); ++c) x[2 * (c + 1)] = first[c];
    return S;
}

TEST(NullSpace, RankToleranceNearAndBeyondOverflow) {
    struct Case {
        const char* name;
        std::vector<double> first;
        double tol;
    };
    const Case cases[] = {
        // max(m, n) * eps * norm(S, Inf), from the left, wherever the norm is
        // finite.
        {"moderate", {1, 2}, 3 * kEps * 3.0},
        {"a row sum that rounds down to the largest double", {kMax, std::ldexp(1.0, 969)}, 3 * kEps * kMax},
        // 3 * eps * 2^-1023 is 1.5 times the smallest subnormal and rounds to
        // 2 times it; from the row sums of eps * abs(S), each 2^-1076, it
        // would be 0.
        {"subnormal entries", {std::ldexp(1.0, -1024), std::ldexp(1.0, -1024)}, 2 * kTiny},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t n = c.first.size() + 1;
        EXPECT_EQ(null(probe(c.first, c.tol), r).cols(), n - 1);
        EXPECT_EQ(null(probe(c.first, std::nextafter(c.tol, kInf)), r).cols(), n - 2);
    }
}

// The m x (m + 1) matrix with d on its diagonal and 1 beside it: its null
// space is the vector ((-1/d)^m, ..., 1/d^2, -1/d, 1), which the reduction
// computes entry by entry.
mwArray bidiagonal(std::size_t m, double d) {
    mwArray S = mwArray::zeros(m, m + 1);
    double* x = S.mutableData();
    for (std::size_t i = 0; i < m; ++i) {
        x[i + i * m] = d;
        x[i + (i + 1) * m] = 1;
    }
    return S;
}

// The basis Z is null to rounding at the rank tolerance: no entry of S Z above
// n times it, times the largest entry of Z. On S / 256, which is exact here and
// keeps the sums of S Z and the norm in range.
::testing::AssertionResult NullToRounding(const mwArray& S, const mwArray& Z) {
    const mwArray scaled = times(mwArray(1.0 / 256), S);
    const double n = static_cast<double>(S.cols()), k = std::max(static_cast<double>(S.rows()), n);
    const double tol = k * kEps * norm(scaled, mwArray(kInf)).scalar();
    const double residual = networks::residual(scaled, Z), bound = n * tol * maxAbs(Z);
    if (residual <= bound) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "|S Z| / 256 reaches " << residual << ", above " << bound;
}

// Near overflow every computed value either stays finite or ends the
// reduction with an error, and a matrix whose norm overflows is refused (at
// its rank tolerance of 4e292 or more, a row of ordinary size would count as
// zero); never an identity, an infinity or a NaN in the basis.
TEST(NullSpace, NullVectorsOrAnErrorNearOverflow) {
    struct Reduced {
        const char* name;
        mwArray S;
        std::size_t nullity;
    };
    // [0 1 1] is within the rank tolerance 3 * eps * 2e307 of row 1: rank 1.
    const Reduced reduced[] = {
        {"a norm just within the range", mwArray::matrix({{1e307, 1e307, 0}, {0, 1, 1}}), 2},
        {"a basis vector up to 1e308", bidiagonal(22, 1e-14), 1},
    };
    for (const Reduced& c : reduced) {
        SCOPED_TRACE(c.name);
        const mwArray z = null(c.S, r);
        EXPECT_EQ(z.cols(), c.nullity);
        EXPECT_TRUE(NullToRounding(c.S, z));
    }
    EXPECT_TRUE(Same(null(reduced[0].S, r), mwArray::matrix({{-1, 0}, {1, 0}, {0, 1}})));

    struct Overflowing {
        const char* name;
        mwArray S;
        const char* error;
    };
    const Overflowing overflowing[] = {
        {"a norm beyond the range", mwArray::matrix({{1e308, 1e308, 0}, {0, 1, 1}}), kNormOverflows},
        {"a row sum of 2^1024", mwArray::matrix({{std::ldexp(1.0, 1023), std::ldexp(1.0, 1023)}, {0, 1}}),
         kNormOverflows},
        {"a row sum beyond the range, and a subnormal entry", mwArray::matrix({{kMax, kMax, kTiny}, {0, 1, 0}}),
         kNormOverflows},
        // Row 2 less row 1 is [0 -2e308 1e294], though both rows sum to below the largest double.
        {"an update beyond the range", mwArray::matrix({{1e294, 1e308, 0}, {1e294, -1e308, 1e294}}), kOverflows},
        // The first entry of the null vector would be 1e322.
        {"a basis vector beyond the range", bidiagonal(23, 1e-14), kOverflows},
    };
    for (const Overflowing& c : overflowing) {
        SCOPED_TRACE(c.name);
        try {
            null(c.S, r);
            ADD_FAILURE() << "no failure";
        } catch (const mwException& e) {
            EXPECT_STREQ(e.message(), c.error);
        }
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
