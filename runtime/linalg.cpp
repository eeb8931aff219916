// Matrix products, the inverse and the decompositions. Everything that needs
// Eigen, BLAS or LAPACK lives in this one source file, because Eigen compiles
// slowly.
//
// Which routine serves was chosen by measurement on the sizes the analyses
// meet (OpenBLAS's serial build, and Eigen built for the machine's
// instruction set), in the functions below. Every call into OpenBLAS runs
// inside a BlasRoutine, which the end of the process waits for.
// - products and cross-products of any size: OpenBLAS's dgemm and dsyrk,
//   1.5 times Eigen's speed on large operands, and taking a transposed
//   operand as it lies;
// - symmetric eigen-decompositions (and with them the singular value
//   decomposition of a symmetric matrix and its pseudo-inverse): Eigen's
//   solver below 100 rows, which is the fastest there, LAPACK's dsyevd from
//   there (1.3 to 2 times Eigen's at 200);
// - pseudo-inverses of symmetric matrices: of a positive definite one, the
//   inverse from its Cholesky factor; of a semidefinite one, the eigenproblem
//   of its rank through the pivoted Cholesky factor (pinvOfSemidefinite);
// - general singular value decompositions: Eigen's Jacobi below 16 columns,
//   the route through the rank for matrices of low numerical rank (LowRank;
//   pinv(within) * between is one: 5 to 20 times faster than any solver on
//   the whole matrix), LAPACK's dgesdd otherwise (1.5 times Eigen's divide
//   and conquer);
// - general eigen-decompositions: for a matrix of low numerical rank, the
//   small eigenproblem of its range (GeneralEigen); otherwise Eigen's solver
//   below 100 rows and LAPACK's dgeev from there.

// GCC 12's AVX-512 intrinsic headers make an undefined vector (the unused
// operand of an unmasked operation: _mm512_undefined_pd and the like) by
// initialising a variable with itself. Once Eigen's packet code has inlined
// such an operation into a function of this file, GCC reports the variable,
// hundreds of times, as used or maybe used uninitialised at its line in the
// intrinsic header: the reports come after inlining, from a chain that ends
// here, so the silence of system headers does not cover them. Both warnings
// are switched off for GCC's intrinsic headers alone: they are included here,
// inside the pragmas, before Eigen includes them (which their include guards
// then make empty). A warning is silenced only when its location, or one it
// was inlined through, lies in these headers, so Eigen's code and this file's
// keep both warnings.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#endif
#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <climits>
#include <complex>
#include <limits>
#include <string>
#include <vector>

#include <cblas.h>
#include <lapack.h>

#include "runtime/internal.h"
#include "runtime/ops.h"

using namespace mclrt;

namespace {

using Matrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::ColMajor>;
using ConstMap = Eigen::Map<const Matrix>;
using Map = Eigen::Map<Matrix>;

void requireMatrix(const mwArray& a) {
    requireValue(a);
    if (a.ndims() > 2) mclError("Matrix operations are not defined for arrays of more than two dimensions.");
}

ConstMap view(const mwArray& a) { return ConstMap(a.data(), a.rows(), a.cols()); }

mwArray fromEigen(const Matrix& m) { return mwArray::fromColumnMajor(m.rows(), m.cols(), m.data()); }

void requireSquare(const mwArray& a) {
    if (a.rows() != a.cols()) mclError("Matrix must be square.");
}

// The iterative decompositions are not defined for NaN or Inf, and Eigen's
// may loop long, or return garbage without a sign of it, on such input.
void requireFinite(const mwArray& a, const char* function) {
    if (!view(a).allFinite()) mclError(std::string("Input to ") + function + " must not contain NaN or Inf.");
}

// b holds exactly the transpose of a. A mismatch shows at once for unrelated
// operands, so the test costs little beside a product.
bool isTransposeOf(const mwArray& b, const mwArray& a) {
    const std::size_t R = a.rows(), C = a.cols();
    if (b.rows() != C || b.cols() != R) return false;
    const double* x = a.data();
    const double* y = b.data();
    for (std::size_t j = 0; j < C; ++j)
        for (std::size_t i = 0; i < R; ++i)
            if (x[i + j * R] != y[j + i * C]) return false;
    return true;
}

mwArray identity(std::size_t n) {
    mwArray r = mwArray::zeros(n, n);
    double* o = r.mutableData();
    for (std::size_t k = 0; k < n; ++k) o[k + k * n] = 1;
    return r;
}

// BLAS and LAPACK count in int.
bool fitsInt(std::size_t n) { return n <= static_cast<std::size_t>(INT_MAX); }

// A LAPACK routine with its workspaces: call(work, lwork, iwork, liwork)
// makes one call of it and gives its info. The first call, with lwork and
// liwork -1, only asks for the sizes, which the routine writes to work[0] (a
// double) and iwork[0] (a routine without a queried integer workspace leaves
// it 0, and then gets none); the second runs it with workspaces of those
// sizes. The info of the query when it fails, else of the run.
template <class Call>
int withWorkspace(Call call) {
    double workSize = 0;
    int iworkSize = 0;
    const int query = [&] {
        const BlasRoutine routine;
        return call(&workSize, -1, &iworkSize, -1);
    }();
    if (query != 0) return query;
    const int lwork = static_cast<int>(workSize), liwork = iworkSize;
    std::vector<double> work(static_cast<std::size_t>(std::max(lwork, 1)));
    std::vector<int> iwork(static_cast<std::size_t>(std::max(liwork, 0)));
    const BlasRoutine routine;
    return call(work.data(), lwork, iwork.data(), liwork);
}

// An operand of a product, taken as it is or transposed: a value whose
// transpose is pending (mwArray::pendingTransposeOf) enters as its source,
// transposed, so the transpose is never written out.
struct Factor {
    const mwArray* m;
    bool t;
    std::size_t rows() const { return t ? m->cols() : m->rows(); }
    std::size_t cols() const { return t ? m->rows() : m->cols(); }
};

Factor factorOf(const mwArray& a) {
    Factor f{&a, false};
    while (const mwArray* source = f.m->pendingTransposeOf()) f = {source, !f.t};
    return f;
}

// out (rows x cols of op(a) * op(b)) = op(a) * op(b).
void gemm(const Factor& a, const Factor& b, double* out) {
    const std::size_t m = a.rows(), n = b.cols(), k = a.cols();
    if (fitsInt(m) && fitsInt(n) && fitsInt(k) && fitsInt(a.m->rows()) && fitsInt(b.m->rows())) {
        const BlasRoutine routine;
        cblas_dgemm(CblasColMajor, a.t ? CblasTrans : CblasNoTrans, b.t ? CblasTrans : CblasNoTrans,
                    static_cast<int>(m), static_cast<int>(n), static_cast<int>(k), 1.0, a.m->data(),
                    static_cast<int>(std::max<std::size_t>(a.m->rows(), 1)), b.m->data(),
                    static_cast<int>(std::max<std::size_t>(b.m->rows(), 1)), 0.0, out,
                    static_cast<int>(std::max<std::size_t>(m, 1)));
        return;
    }
    Map o(out, m, n);
    ConstMap x = view(*a.m), y = view(*b.m);
    if (a.t && b.t) o.noalias() = x.transpose() * y.transpose();
    else if (a.t) o.noalias() = x.transpose() * y;
    else if (b.t) o.noalias() = x * y.transpose();
    else o.noalias() = x * y;
}

// out (n x n, n = rows of op(a)) = op(a) * op(a)', computed in the lower
// triangle and mirrored: half the work of a general product, and exactly
// symmetric.
void gram(const Factor& a, double* out) {
    const std::size_t n = a.rows(), k = a.cols();
    if (fitsInt(n) && fitsInt(k) && fitsInt(a.m->rows())) {
        const BlasRoutine routine;
        cblas_dsyrk(CblasColMajor, CblasLower, a.t ? CblasTrans : CblasNoTrans, static_cast<int>(n),
                    static_cast<int>(k), 1.0, a.m->data(), static_cast<int>(std::max<std::size_t>(a.m->rows(), 1)),
                    0.0, out, static_cast<int>(std::max<std::size_t>(n, 1)));
    } else {
        Map o(out, n, n);
        o.setZero();
        if (a.t) o.selfadjointView<Eigen::Lower>().rankUpdate(view(*a.m).transpose());
        else o.selfadjointView<Eigen::Lower>().rankUpdate(view(*a.m));
    }
    for (std::size_t j = 1; j < n; ++j)
        for (std::size_t i = 0; i < j; ++i) out[i + j * n] = out[j + i * n];
}

// The numerical rank of a (m x n), when it is low: the smallest r for which
// the rows past r of the triangular factor of the QR decomposition with
// column pivoting, a * P = Q * R, hold no more than max(m, n) * eps of the
// Frobenius norm of a. Setting them to 0 changes a by no more than the
// rounding of a backward-stable decomposition does. The Householder steps
// stop there, or, with `low` false, once more than a quarter of min(m, n) of
// them were needed (the rank is then not low enough to pay for the route
// below): the work is that of r steps, m * n * r, not of a whole
// decomposition.
//
// Below that rank, a = Q1 * C to rounding, with Q1 = Q(:, 1:r) (orthonormal
// columns) and C = R(1:r, :) * P' (r x n, of full row rank), which the
// decompositions of a low-rank matrix work from.
struct LowRank {
    Matrix f;                  // the Householder vectors below the diagonal of its first r columns, R above
    Eigen::VectorXd tau;       // their coefficients
    std::vector<Eigen::Index> order;  // column k of a * P is column order[k] of a
    Eigen::Index rank = 0;
    bool low = false;

    explicit LowRank(const ConstMap& a) : f(a), order(static_cast<std::size_t>(a.cols())) {
        const Eigen::Index m = f.rows(), n = f.cols(), size = std::min(m, n), most = size / 4;
        for (Eigen::Index k = 0; k < n; ++k) order[static_cast<std::size_t>(k)] = k;
        const double tol = static_cast<double>(std::max(m, n)) * std::numeric_limits<double>::epsilon() * a.norm();
        tau.resize(std::max<Eigen::Index>(most, 1));
        Eigen::VectorXd norms(n), workspace(n);
        for (Eigen::Index k = 0;; ++k) {
            // The trailing block's column norms, exactly: its Frobenius norm
            // decides the rank, its largest column is the next pivot.
            double trailing = 0;
            Eigen::Index pivot = k;
            for (Eigen::Index j = k; j < n; ++j) {
                norms(j) = f.col(j).tail(m - k).squaredNorm();
                trailing += norms(j);
                if (norms(j) > norms(pivot)) pivot = j;
            }
            if (k == size || std::sqrt(trailing) <= tol) {
                rank = k;
                low = true;
                return;
            }
            if (k == most) return;  // not low
            if (pivot != k) {
                f.col(k).swap(f.col(pivot));
                std::swap(order[static_cast<std::size_t>(k)], order[static_cast<std::size_t>(pivot)]);
            }
            double beta;
            f.col(k).tail(m - k).makeHouseholderInPlace(tau(k), beta);
            f(k, k) = beta;
            if (k + 1 < n)
                f.bottomRightCorner(m - k, n - k - 1)
                    .applyHouseholderOnTheLeft(f.col(k).tail(m - k - 1), tau(k), workspace.data());
        }
    }

    // The first `cols` columns of the orthogonal factor Q = H(1) * ... * H(r).
    Matrix q(Eigen::Index cols) const {
        const Eigen::Index m = f.rows();
        Matrix out = Matrix::Identity(m, cols);
        Eigen::VectorXd workspace(std::max<Eigen::Index>(cols, 1));
        for (Eigen::Index k = rank - 1; k >= 0; --k)
            out.bottomRows(m - k).applyHouseholderOnTheLeft(f.col(k).tail(m - k - 1), tau(k), workspace.data());
        return out;
    }

    // C = R(1:r, :) * P'.
    Matrix c() const {
        Matrix c = Matrix::Zero(rank, f.cols());
        for (Eigen::Index j = 0; j < f.cols(); ++j)
            for (Eigen::Index i = 0; i < std::min(rank, j + 1); ++i) c(i, order[static_cast<std::size_t>(j)]) = f(i, j);
        return c;
    }
};

// An orthonormal basis of R^n whose first r columns span the rows of c
// (r x n, of full row rank) and whose others span its null space: the
// orthogonal factor of c'.
Matrix rowSpaceAndNullSpace(const Matrix& c) { return Eigen::HouseholderQR<Matrix>(c.transpose()).householderQ(); }

// The probe of the rank is tried up to this size (its work is small beside
// any full decomposition, and the matrices of low rank that the analyses
// decompose are of the number of genes of a discriminant analysis).
constexpr Eigen::Index kRankProbeUpTo = 400;

bool isSymmetric(const mwArray& a) {
    ConstMap x = view(a);
    return x.rows() == x.cols() && x == x.transpose();
}

// The eigen-decomposition of an exactly symmetric matrix: real eigenvalues
// ascending, orthonormal eigenvectors. False when the solver fails.
bool symmetricEigen(const Eigen::Ref<const Matrix>& a, Eigen::VectorXd& values, Matrix& vectors) {
    const Eigen::Index n = a.rows();
    if (n < 100 || !fitsInt(static_cast<std::size_t>(n))) {
        Eigen::SelfAdjointEigenSolver<Matrix> sym(a);
        if (sym.info() != Eigen::Success) return false;
        values = sym.eigenvalues();
        vectors = sym.eigenvectors();
        return true;
    }
    vectors = a;
    values.resize(n);
    const int N = static_cast<int>(n);
    return withWorkspace([&](double* work, int lwork, int* iwork, int liwork) {
               int info = 0;
               LAPACK_dsyevd("V", "L", &N, vectors.data(), &N, values.data(), work, &lwork, iwork, &liwork, &info);
               return info;
           }) == 0;
}

// The singular value decomposition behind svd, pinv and norm: the values
// non-negative and non-increasing, U and V (when asked for, full or thin)
// with orthonormal columns.
struct Svd {
    Eigen::VectorXd s;
    Matrix U, V;

    Svd(const mwArray& a, bool wantU, bool wantV, bool full) {
        ConstMap x = view(a);
        const Eigen::Index n = std::min(x.rows(), x.cols());
        if (isSymmetric(a) && symmetricSvd(x, wantU, wantV)) return;
        if (n < 16) {
            jacobi(x, wantU, wantV, full);
            return;
        }
        if (std::max(x.rows(), x.cols()) <= kRankProbeUpTo) {
            LowRank probe(x);
            if (probe.low) {
                ofLowRank(probe, wantU, wantV, full);
                return;
            }
        }
        if (!lapackSvd(x, wantU, wantV, full)) jacobi(x, wantU, wantV, full);
    }

private:
    // a = Q1 * C (LowRank) with C' = X * S * Y' (thin, by Jacobi: n x r with
    // r small): a = (Q1 * Y) * S * X'. The r singular values are those of C,
    // the others 0; U = [Q1 * Y, the other columns of Q] and V = [X, a basis
    // of the null space of C], both orthonormal.
    void ofLowRank(const LowRank& probe, bool wantU, bool wantV, bool full) {
        const Eigen::Index m = probe.f.rows(), n = probe.f.cols(), r = probe.rank, k = std::min(m, n);
        s = Eigen::VectorXd::Zero(k);
        if (wantU) U = probe.q(full ? m : k);
        if (wantV) V = Matrix::Identity(n, full ? n : k);
        if (r == 0) return;  // a zero matrix
        const Matrix c = probe.c();
        Eigen::JacobiSVD<Matrix> small(c.transpose(), Eigen::ComputeThinU | Eigen::ComputeThinV);
        s.head(r) = small.singularValues();
        if (wantU) U.leftCols(r) = U.leftCols(r) * small.matrixV();
        if (wantV) {
            V.leftCols(r) = small.matrixU();
            V.rightCols(V.cols() - r) = rowSpaceAndNullSpace(c).middleCols(r, V.cols() - r);
        }
    }

    // A symmetric matrix Q * diag(lambda) * Q': its singular values are the
    // magnitudes of the eigenvalues, V = Q and U = Q with the sign of each
    // eigenvalue, in the order of decreasing magnitude (a full decomposition:
    // the matrix is square).
    bool symmetricSvd(const ConstMap& x, bool wantU, bool wantV) {
        Eigen::VectorXd lambda;
        Matrix q;
        if (!symmetricEigen(x, lambda, q)) return false;
        const Eigen::Index n = lambda.size();
        std::vector<Eigen::Index> order(static_cast<std::size_t>(n));
        for (Eigen::Index k = 0; k < n; ++k) order[static_cast<std::size_t>(k)] = k;
        // Stable, so equal magnitudes keep the solver's order.
        std::stable_sort(order.begin(), order.end(), [&](Eigen::Index p, Eigen::Index r) {
            return std::fabs(lambda(p)) > std::fabs(lambda(r));
        });
        s.resize(n);
        if (wantU) U.resize(n, n);
        if (wantV) V.resize(n, n);
        for (Eigen::Index k = 0; k < n; ++k) {
            const Eigen::Index from = order[static_cast<std::size_t>(k)];
            s(k) = std::fabs(lambda(from));
            if (wantV) V.col(k) = q.col(from);
            if (wantU) U.col(k) = lambda(from) < 0 ? Eigen::VectorXd(-q.col(from)) : Eigen::VectorXd(q.col(from));
        }
        return true;
    }

    void jacobi(const ConstMap& x, bool wantU, bool wantV, bool full) {
        unsigned options = 0;
        if (wantU) options |= full ? Eigen::ComputeFullU : Eigen::ComputeThinU;
        if (wantV) options |= full ? Eigen::ComputeFullV : Eigen::ComputeThinV;
        Eigen::JacobiSVD<Matrix> d(x, options);
        s = d.singularValues();
        if (wantU) U = d.matrixU();
        if (wantV) V = d.matrixV();
    }

    // LAPACK's divide and conquer; false when it fails or the sizes do not fit.
    bool lapackSvd(const ConstMap& x, bool wantU, bool wantV, bool full) {
        if (!fitsInt(static_cast<std::size_t>(x.rows())) || !fitsInt(static_cast<std::size_t>(x.cols())))
            return false;
        const int m = static_cast<int>(x.rows()), n = static_cast<int>(x.cols()), k = std::min(m, n);
        const char* job = !(wantU || wantV) ? "N" : full ? "A" : "S";
        Matrix a = x;
        s.resize(k);
        Matrix u(m, job[0] == 'N' ? 1 : full ? m : k), vt(job[0] == 'N' ? 1 : full ? n : k, n);
        const int ldu = static_cast<int>(u.rows()), ldvt = static_cast<int>(vt.rows());
        std::vector<int> iwork(static_cast<std::size_t>(8 * std::max(k, 1)));  // of a fixed size, not queried
        const int info = withWorkspace([&](double* work, int lwork, int*, int) {
            int status = 0;
            LAPACK_dgesdd(job, &m, &n, a.data(), &m, s.data(), u.data(), &ldu, vt.data(), &ldvt, work, &lwork,
                          iwork.data(), &status);
            return status;
        });
        if (info != 0) return false;
        if (wantU) U = std::move(u);
        if (wantV) V = vt.transpose();
        return true;
    }
};

// eps(x): the distance from |x| to the next larger double (the smallest
// subnormal for 0).
double epsOf(double x) {
    x = std::fabs(x);
    return std::nextafter(x, std::numeric_limits<double>::infinity()) - x;
}

}  // namespace

mwArray operator*(const mwArray& a, const mwArray& b) {
    requireMatrix(a);
    requireMatrix(b);
    if (a.isScalar() || b.isScalar()) return times(a, b);
    if (a.cols() != b.rows()) mclError("Inner matrix dimensions must agree.");
    // An empty inner dimension sums nothing (zeros); an empty result has no
    // storage to write.
    if (a.cols() == 0 || a.rows() == 0 || b.cols() == 0) return mwArray::zeros(a.rows(), b.cols());
    const Factor x = factorOf(a), y = factorOf(b);
    if (a.rows() == 1 && b.cols() == 1) {
        // A row times a column: the products added first to last, starting
        // from 0, each rounded before it is added, as a loop over the pair
        // reads; the gene selection's per-gene kernel forms exactly these
        // sums. Both are vectors, so their elements lie in order however
        // they are transposed.
        const double* u = x.m->data();
        const double* v = y.m->data();
        double total = 0;
        for (std::size_t k = 0, n = a.cols(); k < n; ++k) total += u[k] * v[k];
        return mwArray(total);
    }
    mwArray r = unfilled({a.rows(), b.cols()});
    // a * a' (and so x' * x, with a = x'): the product is symmetric, so only
    // one triangle is computed, in half the work, and mirrored. The result is
    // then exactly symmetric, as a scatter or cross-product matrix is, which a
    // general product need not be in its last bit; the pseudo-inverse and the
    // eigen-decomposition take their symmetric solvers for it. A pending
    // transpose shows the pair at once; otherwise b is compared with a.
    if (x.m->sharesWith(*y.m) && x.t != y.t) {
        gram(x, r.mutableData());
        return r;
    }
    if (!x.t && !y.t && isTransposeOf(b, a)) {
        gram(x, r.mutableData());
        return r;
    }
    gemm(x, y, r.mutableData());
    return r;
}

mwArray operator/(const mwArray& a, const mwArray& b) {
    requireMatrix(a);
    requireMatrix(b);
    if (b.isScalar()) return rdivide(a, b);
    // x = a / b solves x * b = a.
    if (a.cols() != b.cols()) mclError("Matrix dimensions must agree.");
    if (b.rows() == b.cols()) return a * inv(b);
    return a * pinv(b);
}

mwArray ctranspose(const mwArray& a) {
    requireMatrix(a);
    // A large transpose is written out only when its elements are read: the
    // product, its usual reader, takes it as its source transposed.
    if (a.numel() >= 4096) {
        if (const mwArray* source = a.pendingTransposeOf()) return *source;  // (x')' is x
        return mwArray::transposeLazily(a);
    }
    mxArray_tag* out = mxCreateUninitArray(a.classID(), {a.cols(), a.rows()});
    if (out->data.empty()) return mwArray(out);  // the loop below would walk every column of no rows
    const double* x = a.data();
    std::size_t R = a.rows(), C = a.cols();
    for (std::size_t j = 0; j < C; ++j)
        for (std::size_t i = 0; i < R; ++i) out->data[j + i * C] = x[i + j * R];
    return mwArray(out);
}

mwArray diag(const mwArray& a) {
    requireMatrix(a);
    if (a.isVector() || a.isEmpty()) {
        if (a.isEmpty() && !(a.rows() == 0 && a.cols() == 0) && !a.isVector()) return mwArray::zeros(0, 1);
        std::size_t n = a.numel();
        mwArray r = mwArray::zeros(n, n);
        double* o = r.mutableData();
        for (std::size_t k = 0; k < n; ++k) o[k + k * n] = a.get(k);
        return r;
    }
    std::size_t n = std::min(a.rows(), a.cols());
    mwArray r = mwArray::zeros(n, 1);
    double* o = r.mutableData();
    for (std::size_t k = 0; k < n; ++k) o[k] = a.get(k, k);
    return r;
}

mwArray inv(const mwArray& a) {
    requireMatrix(a);
    requireSquare(a);
    std::size_t n = a.rows();
    if (n == 0) return mwArray::zeros(0, 0);
    // A diagonal matrix (the deviations' diag(s) of the scaling, on every fit
    // of a cross-validation) whose inverse is exactly the reciprocals: what
    // the LU decomposition gives it, up to the sign of its zeros, without its
    // n^3 work. Its condition number is then max |d| / min |d| exactly, the
    // estimate of the general path is no larger, and so neither warns.
    if (const double* d = a.data(); ConstMap(d, n, n).isDiagonal(0.0)) {
        double lo = std::numeric_limits<double>::infinity(), hi = 0;
        for (std::size_t k = 0; k < n; ++k) {
            lo = std::min(lo, std::fabs(d[k + k * n]));
            hi = std::max(hi, std::fabs(d[k + k * n]));
        }
        if (lo > 0 && std::isfinite(hi) && lo / hi >= std::numeric_limits<double>::epsilon()) {
            mwArray r = mwArray::zeros(n, n);
            double* o = r.mutableData();
            for (std::size_t k = 0; k < n; ++k) o[k + k * n] = 1 / d[k + k * n];
            return r;
        }
    }
    Eigen::PartialPivLU<Matrix> lu(view(a));
    const Matrix& f = lu.matrixLU();
    bool finite = view(a).allFinite();
    bool singular = false;
    for (std::size_t k = 0; k < n; ++k)
        if (f(k, k) == 0) singular = true;
    if (finite && singular) {
        // As the matrix language does: a warning, and Inf in every entry.
        mclWarning("Matrix is singular to working precision.");
        return mwArray::filled(n, n, std::numeric_limits<double>::infinity());
    }
    Matrix r = lu.inverse();
    if (finite) {
        double rcond = lu.rcond();
        if (rcond < std::numeric_limits<double>::epsilon())
            mclWarning("Matrix is close to singular or badly scaled.\n         Results may be inaccurate. RCOND = " +
                       std::to_string(rcond) + ".");
    }
    return fromEigen(r);
}

namespace {

// The pseudo-inverse of a symmetric positive semidefinite matrix a (n x n)
// through its Cholesky decomposition with complete pivoting, P' * a * P =
// L * L' + E, stopped where no remaining diagonal entry exceeds tol / n, so
// that E, semidefinite with a trace at most tol, is below the tolerance of
// the pseudo-inverse: the r columns of L carry everything the tolerance
// keeps. The nonzero eigenvalues of L * L' are those of the r x r matrix
// L' * L = Y * diag(lambda) * Y', and pinv(L * L') = W * W' with W = L * Y *
// diag(1 / lambda) over the values above the tolerance. For the scatter
// matrices of fewer samples than genes the eigenproblem is then of the rank
// instead of the size (36 instead of 200 for the within-class scatter of
// golub's 38 samples). False, and out untouched, when a is not semidefinite
// (the decomposition leaves more than rounding behind) or a solver fails.
bool pinvOfSemidefinite(const ConstMap& a, double size, Map& out) {
    const Eigen::Index n = a.rows();
    if (!fitsInt(static_cast<std::size_t>(n))) return false;
    const double largestDiagonal = a.diagonal().maxCoeff();
    if (!(largestDiagonal > 0)) return false;
    const double tol = size * epsOf(largestDiagonal);  // no larger than the pseudo-inverse's own
    Matrix f = a;
    const int N = static_cast<int>(n);
    std::vector<int> piv(static_cast<std::size_t>(n));
    std::vector<double> work(static_cast<std::size_t>(2 * n));
    int rank = 0, info = 0;
    const double stop = tol / static_cast<double>(n);
    {
        const BlasRoutine routine;
        LAPACK_dpstrf("L", &N, f.data(), &N, piv.data(), &rank, &stop, work.data(), &info);
    }
    if (info < 0 || rank == 0) return false;
    const Eigen::Index r = rank;
    Matrix l = f.leftCols(r).triangularView<Eigen::Lower>();
    // Check what the decomposition leaves: an indefinite matrix stops early
    // too. The first r rows and columns the factor reproduces to rounding
    // (its pivots were all positive); the rest, E, must be below tol.
    const Eigen::Index rest = n - r;
    if (rest > 0) {
        Matrix e(rest, rest);
        for (Eigen::Index j = 0; j < rest; ++j)
            for (Eigen::Index i = 0; i < rest; ++i) e(i, j) = a(piv[r + i] - 1, piv[r + j] - 1);
        e.noalias() -= l.bottomRows(rest) * l.bottomRows(rest).transpose();
        if (e.norm() > tol) return false;
    }
    Eigen::VectorXd lambda;
    Matrix y;
    const Matrix b = l.transpose() * l;
    if (!symmetricEigen(b, lambda, y)) return false;
    const double keep = size * epsOf(lambda.cwiseAbs().maxCoeff());
    Eigen::Index kept = 0;
    for (Eigen::Index k = 0; k < r; ++k)
        if (lambda(k) > keep) ++kept;
    Matrix w(n, kept);
    for (Eigen::Index k = 0, c = 0; k < r; ++k)
        if (lambda(k) > keep) w.col(c++) = l * y.col(k) / lambda(k);
    Matrix m = Matrix::Zero(n, n);
    if (kept > 0) m.selfadjointView<Eigen::Lower>().rankUpdate(w);
    for (Eigen::Index j = 0; j < n; ++j)
        for (Eigen::Index i = j; i < n; ++i) out(piv[i] - 1, piv[j] - 1) = out(piv[j] - 1, piv[i] - 1) = m(i, j);
    return true;
}

}  // namespace

// Singular values not above max(size) * eps(largest) are rounding noise of a
// zero and are left out.
mwArray pinv(const mwArray& a) {
    requireMatrix(a);
    const std::size_t R = a.rows(), C = a.cols();
    if (a.isEmpty()) return mwArray::zeros(C, R);
    requireFinite(a, "PINV");
    const double size = static_cast<double>(std::max(R, C));
    mwArray x = mwArray::zeros(C, R);
    Map out(x.mutableData(), C, R);
    ConstMap m = view(a);
    if (isSymmetric(a)) {
        // A symmetric matrix (every scatter matrix is one): its singular values
        // are the magnitudes of its eigenvalues and its singular vectors its
        // eigenvectors, so this is the same pseudo-inverse with the same
        // tolerance, from a solver several times faster than the SVD.
        //
        // When every eigenvalue is positive and above the tolerance (the
        // within-class scatter of more samples than genes), nothing is left
        // out and the pseudo-inverse is the inverse: for the sizes of Eigen's
        // solver it is then faster to find the eigenvalues alone and invert
        // through the Cholesky factor than to form the eigenvectors. The
        // factor comes first, as the cheaper test: no eigenvalue exceeds the
        // smallest pivot of the factor, and none the trace, so a pivot at or
        // below the largest possible tolerance sends a singular matrix (the
        // scatter of fewer samples than genes) straight to the eigenvectors.
        // With L the factor, inv(a) = inv(L)' * inv(L), and no eigenvalue is
        // below 1 / trace(inv(a)) = 1 / |inv(L)|^2 (Frobenius): when that
        // bound clears the tolerance, as it does for any matrix not close to
        // singular, the eigenvalues need not be found at all.
        if (R < 100) {
            Eigen::LLT<Matrix> cholesky(m);
            const double largestTol = size * epsOf(m.trace());
            if (cholesky.info() == Eigen::Success &&
                cholesky.matrixLLT().diagonal().cwiseAbs2().minCoeff() > largestTol) {
                Matrix linv = Matrix::Identity(m.rows(), m.cols());
                cholesky.matrixL().solveInPlace(linv);
                bool invertible = 1 / linv.squaredNorm() > largestTol;
                if (!invertible) {
                    Eigen::SelfAdjointEigenSolver<Matrix> values(m, Eigen::EigenvaluesOnly);
                    const Eigen::VectorXd& lambda = values.eigenvalues();  // ascending
                    invertible = values.info() == Eigen::Success &&
                                 lambda(0) > size * epsOf(lambda.cwiseAbs().maxCoeff());
                }
                if (invertible) {
                    out.setZero();
                    out.selfadjointView<Eigen::Lower>().rankUpdate(linv.transpose());
                    for (Eigen::Index j = 1; j < out.cols(); ++j)
                        for (Eigen::Index i = 0; i < j; ++i) out(i, j) = out(j, i);
                    return x;
                }
            }
        }
        if (pinvOfSemidefinite(m, size, out)) return x;
        Eigen::VectorXd lambda;
        Matrix q;
        if (symmetricEigen(m, lambda, q)) {
            const double tol = size * epsOf(lambda.cwiseAbs().maxCoeff());
            Eigen::VectorXd inverse = Eigen::VectorXd::Zero(lambda.size());
            for (Eigen::Index k = 0; k < lambda.size(); ++k)
                if (std::fabs(lambda(k)) > tol) inverse(k) = 1 / lambda(k);
            out.noalias() = q * inverse.asDiagonal() * q.transpose();
            return x;
        }
    }
    Svd d(a, true, true, false);
    const double tol = size * epsOf(d.s(0));
    Eigen::Index r = 0;  // the values come sorted, so the kept ones lead
    while (r < d.s.size() && d.s(r) > tol) ++r;
    if (r == 0) return x;  // the pseudo-inverse of a zero matrix is zero
    out.noalias() = d.V.leftCols(r) * d.s.head(r).cwiseInverse().asDiagonal() * d.U.leftCols(r).transpose();
    return x;
}

mwArray svd(mwArray* S, mwArray* V, const mwArray& a) {
    requireMatrix(a);
    const std::size_t R = a.rows(), C = a.cols();
    if (a.isEmpty()) {
        // No values; the bases of the two spaces are the identities.
        if (S) *S = mwArray::zeros(R, C);
        if (V) *V = identity(C);
        return identity(R);
    }
    requireFinite(a, "SVD");
    Svd d(a, true, V != nullptr, true);
    if (S) {
        mwArray s = mwArray::zeros(R, C);
        double* o = s.mutableData();
        for (Eigen::Index k = 0; k < d.s.size(); ++k) o[k + k * R] = d.s(k);
        *S = s;
    }
    if (V) *V = fromEigen(d.V);
    return fromEigen(d.U);
}

mwArray svd(const mwArray& a) {
    requireMatrix(a);
    if (a.isEmpty()) return mwArray::zeros(0, 1);
    requireFinite(a, "SVD");
    Svd d(a, false, false, false);
    return mwArray::fromColumnMajor(static_cast<std::size_t>(d.s.size()), 1, d.s.data());
}

namespace {

// The general eigen-decomposition of a real square matrix: eigenvalues and
// eigenvectors, complex in general, each vector of unit length.
struct GeneralEigen {
    Eigen::VectorXcd values;
    Eigen::MatrixXcd vectors;
    bool ok = true;

    explicit GeneralEigen(const ConstMap& a) {
        const Eigen::Index n = a.rows();
        if (n >= 16 && n <= kRankProbeUpTo) {
            LowRank probe(a);
            if (probe.low) {
                ofLowRank(probe);
                return;
            }
        }
        if (n >= 100 && fitsInt(static_cast<std::size_t>(n)) && lapack(a)) return;
        eigen(a);
    }

private:
    void eigen(const Matrix& a) {
        Eigen::EigenSolver<Matrix> gen(a);
        ok = gen.info() == Eigen::Success;
        if (!ok) return;
        values = gen.eigenvalues();
        vectors = gen.eigenvectors();
    }

    // LAPACK's dgeev; false when it fails. A complex pair comes as the real
    // and imaginary parts of the first vector in two columns.
    bool lapack(const ConstMap& x) {
        const int n = static_cast<int>(x.rows()), one = 1;
        Matrix a = x, vr(n, n);
        Eigen::VectorXd wr(n), wi(n);
        double vl = 0;
        const int info = withWorkspace([&](double* work, int lwork, int*, int) {
            int status = 0;
            LAPACK_dgeev("N", "V", &n, a.data(), &n, wr.data(), wi.data(), &vl, &one, vr.data(), &n, work, &lwork,
                         &status);
            return status;
        });
        if (info != 0) return false;
        values.resize(n);
        vectors.resize(n, n);
        for (int k = 0; k < n; ++k) {
            values(k) = {wr(k), wi(k)};
            if (wi(k) == 0) {
                vectors.col(k) = vr.col(k).cast<std::complex<double>>();
            } else if (k + 1 < n) {
                vectors.col(k).real() = vr.col(k);
                vectors.col(k).imag() = vr.col(k + 1);
                vectors.col(k + 1) = vectors.col(k).conjugate();
                values(k + 1) = {wr(k + 1), wi(k + 1)};
                ++k;
            }
        }
        return true;
    }

    // a of numerical rank r well below n: a = Q1 * C to rounding, with Q1 the
    // first r columns of Q (orthonormal) and C = R(1:r, :) * P'. Its nonzero
    // eigenvalues are those of the r x r matrix C * Q1, and an eigenvector y
    // of that matrix gives the eigenvector Q1 * y of a (a * Q1 * y = Q1 * (C *
    // Q1) * y), of the same length; the other n - r eigenvalues are 0, with an
    // orthonormal basis of the null space of C as their vectors. The work is
    // that of the QR decomposition instead of the QR iterations on the whole
    // matrix.
    void ofLowRank(const LowRank& probe) {
        const Eigen::Index n = probe.f.rows(), r = probe.rank;
        const Matrix q1 = probe.q(r), c = probe.c();
        values = Eigen::VectorXcd::Zero(n);
        vectors.resize(n, n);
        if (r > 0) {
            Eigen::EigenSolver<Matrix> small(c * q1);
            ok = small.info() == Eigen::Success;
            if (!ok) return;
            values.head(r) = small.eigenvalues();
            vectors.leftCols(r) = q1.cast<std::complex<double>>() * small.eigenvectors();
        }
        vectors.rightCols(n - r) = rowSpaceAndNullSpace(c).rightCols(n - r).cast<std::complex<double>>();
    }
};

}  // namespace

// The run-time holds real values only. An exactly symmetric matrix goes to the
// symmetric solver (real eigenvalues in ascending order, orthonormal
// eigenvectors). Any other goes to the general solver, whose order of the
// eigenvalues is kept as it comes; a complex eigenvalue of such a matrix
// (a conjugate pair, which rounding can make of a matrix whose eigenvalues are
// real in exact arithmetic) appears in D as its modulus, and its eigenvector in
// V by its real part. Both eigenvalues of a pair then carry the same modulus,
// so ranking by magnitude treats them as the run-time's abs would.
mwArray eig(mwArray* D, const mwArray& a) {
    requireMatrix(a);
    requireSquare(a);
    const std::size_t n = a.rows();
    if (n == 0) {
        if (D) *D = mwArray::zeros(0, 0);
        return mwArray::zeros(0, 0);
    }
    requireFinite(a, "EIG");
    ConstMap x = view(a);
    mwArray values = mwArray::zeros(n, n), vectors = unfilled({n, n});
    double* dv = values.mutableData();
    Map out(vectors.mutableData(), n, n);
    if (isSymmetric(a)) {
        Eigen::VectorXd lambda;
        Matrix q;
        if (!symmetricEigen(x, lambda, q)) mclError("EIG did not converge.");
        for (std::size_t k = 0; k < n; ++k) dv[k + k * n] = lambda(k);
        out = q;
    } else {
        GeneralEigen gen(x);
        if (!gen.ok) mclError("EIG did not converge.");
        for (std::size_t k = 0; k < n; ++k)
            dv[k + k * n] = gen.values(k).imag() == 0 ? gen.values(k).real() : std::abs(gen.values(k));
        out = gen.vectors.real();
    }
    if (D) *D = values;
    return vectors;
}

mwArray norm(const mwArray& a) {
    requireMatrix(a);
    if (a.isEmpty()) return mwArray(0.0);
    ConstMap x = view(a);
    // A vector: the plain sum of squares, unless it is not finite (a NaN or
    // an infinity in the vector, or an overflow) or falls where squares lose
    // their digits to underflow; then stableNorm, which scales as it goes, so
    // that neither huge nor tiny entries spoil the result.
    const double tiny = std::numeric_limits<double>::min() / std::numeric_limits<double>::epsilon();
    const double squares = a.isVector() ? x.squaredNorm() : 0;
    if (a.isVector() && std::isfinite(squares) && squares >= tiny) return mwArray(std::sqrt(squares));
    if (x.hasNaN()) return mwArray(std::numeric_limits<double>::quiet_NaN());
    if (!x.allFinite()) return mwArray(std::numeric_limits<double>::infinity());
    if (a.isVector()) return mwArray(x.stableNorm());
    return mwArray(Svd(a, false, false, false).s(0));
}

// Pearson correlations between the columns of a (a vector is one variable).
// A column whose values are all equal is centred to exact zeros, so its
// variance is exactly 0 and its correlations NaN (0 / 0), instead of the
// rounding noise its computed mean would leave. The divisor n - 1 of the
// covariances cancels and is never applied.
mwArray corrcoef(const mwArray& a) {
    requireMatrix(a);
    const bool vector = a.isVector();
    const std::size_t n = vector ? a.numel() : a.rows(), p = vector ? 1 : a.cols();
    // The p x p result first: for many variables and no observations it is
    // what cannot be had, and then exhausted memory is the answer at once,
    // before the loop over the variables.
    mwArray r = mwArray::zeros(p, p);
    Matrix centred(n, p);
    for (std::size_t j = 0; j < p; ++j) {
        const double* col = a.data() + j * n;
        bool constant = true;
        double total = 0;
        for (std::size_t i = 0; i < n; ++i) {
            total += col[i];
            constant = constant && col[i] == col[0];
        }
        const double mean = total / static_cast<double>(n);
        for (std::size_t i = 0; i < n; ++i) centred(i, j) = constant && std::isfinite(col[i]) ? 0.0 : col[i] - mean;
    }
    Map c(r.mutableData(), p, p);
    if (n > 0 && p > 0) {
        const mwArray centredArray = fromEigen(centred);
        gram(Factor{&centredArray, true}, r.mutableData());  // centred' * centred
    }
    Eigen::VectorXd d = c.diagonal().cwiseSqrt();
    for (std::size_t j = 0; j < p; ++j)
        for (std::size_t i = 0; i < p; ++i) {
            double v = c(i, j) / (d(i) * d(j));
            // Rounding can carry a correlation just past +-1; the diagonal is 1 exactly.
            if (i == j && d(i) > 0 && std::isfinite(d(i))) v = 1;
            else if (v > 1) v = 1;
            else if (v < -1) v = -1;
            c(i, j) = v;
        }
    return r;
}
