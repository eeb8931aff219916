// Matrix products, the inverse and the decompositions. Everything that needs
// Eigen lives in this one source file, because Eigen compiles slowly.
#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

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

// out += a * a', computed in the lower triangle and mirrored: half the work of
// a general product, and exactly symmetric.
template <class A>
void addGram(Map& out, const A& a) {
    if (out.size() == 0 || a.cols() == 0) return;  // nothing to add, and no storage to map
    out.selfadjointView<Eigen::Lower>().rankUpdate(a);
    for (Eigen::Index j = 1; j < out.cols(); ++j)
        for (Eigen::Index i = 0; i < j; ++i) out(i, j) = out(j, i);
}

mwArray identity(std::size_t n) {
    mwArray r = mwArray::zeros(n, n);
    double* o = r.mutableData();
    for (std::size_t k = 0; k < n; ++k) o[k + k * n] = 1;
    return r;
}

// The singular value decomposition behind svd, pinv and norm.
//
// BDCSVD rather than JacobiSVD: below 16 columns (its switch-over size) BDCSVD
// runs the one-sided Jacobi method itself, which is the accurate choice for the
// small matrices of cross-validation, and above it the bidiagonal divide and
// conquer is much faster than Jacobi's sweeps, and more so as the size grows
// (with U and V: 50 x 50 about 0.7 ms against 1.7 ms, 200 x 200 about 12 ms
// against 100 ms). Both give the singular values non-negative and in
// non-increasing order. Should the divide and conquer report a failure,
// Jacobi, which always converges, takes over.
struct Svd {
    Eigen::VectorXd s;
    Matrix U, V;

    Svd(const mwArray& a, unsigned options) {
        Eigen::BDCSVD<Matrix> bdc(view(a), options);
        if (bdc.info() == Eigen::Success) {
            take(bdc, options);
        } else {
            Eigen::JacobiSVD<Matrix> jacobi(view(a), options);
            take(jacobi, options);
        }
    }

private:
    template <class Decomposition>
    void take(const Decomposition& d, unsigned options) {
        s = d.singularValues();
        if (options & (Eigen::ComputeFullU | Eigen::ComputeThinU)) U = d.matrixU();
        if (options & (Eigen::ComputeFullV | Eigen::ComputeThinV)) V = d.matrixV();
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
    mwArray r = mwArray::zeros(a.rows(), b.cols());
    // An empty inner dimension sums nothing (zeros); an empty result has no
    // storage for Eigen to map.
    if (a.cols() == 0 || r.isEmpty()) return r;
    Map out(r.mutableData(), a.rows(), b.cols());
    if (isTransposeOf(b, a)) {
        // a * a' (and so x' * x, with a = x'): the product is symmetric, so only
        // one triangle is computed, in half the work, and mirrored. The result is
        // then exactly symmetric, as a scatter or cross-product matrix is, which
        // a general product need not be in its last bit; the pseudo-inverse and
        // the eigen-decomposition take their symmetric solvers for it.
        addGram(out, view(a));
        return r;
    }
    out.noalias() = view(a) * view(b);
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
    mxArray_tag* out = mxCreateUninitArray(a.classID(), {a.cols(), a.rows()});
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
    if (R == C && m == m.transpose()) {
        // A symmetric matrix (every scatter matrix is one): its singular values
        // are the magnitudes of its eigenvalues and its singular vectors its
        // eigenvectors, so this is the same pseudo-inverse with the same
        // tolerance, from a solver several times faster than the SVD.
        Eigen::SelfAdjointEigenSolver<Matrix> sym(m);
        if (sym.info() == Eigen::Success) {
            const Eigen::VectorXd& lambda = sym.eigenvalues();
            const double tol = size * epsOf(lambda.cwiseAbs().maxCoeff());
            Eigen::VectorXd inverse = Eigen::VectorXd::Zero(lambda.size());
            for (Eigen::Index k = 0; k < lambda.size(); ++k)
                if (std::fabs(lambda(k)) > tol) inverse(k) = 1 / lambda(k);
            out.noalias() = sym.eigenvectors() * inverse.asDiagonal() * sym.eigenvectors().transpose();
            return x;
        }
    }
    Svd d(a, Eigen::ComputeThinU | Eigen::ComputeThinV);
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
    Svd d(a, Eigen::ComputeFullU | (V ? unsigned{Eigen::ComputeFullV} : 0u));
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
    Svd d(a, 0);
    return mwArray::fromColumnMajor(static_cast<std::size_t>(d.s.size()), 1, d.s.data());
}

// The run-time holds real values only. An exactly symmetric matrix goes to the
// symmetric solver (real eigenvalues in ascending order, orthonormal
// eigenvectors). Any other goes through the real Schur form, whose order of
// the eigenvalues is kept as it comes; a complex eigenvalue of such a matrix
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
    mwArray values = mwArray::zeros(n, n), vectors = mwArray::zeros(n, n);
    double* dv = values.mutableData();
    Map out(vectors.mutableData(), n, n);
    if (x == x.transpose()) {
        Eigen::SelfAdjointEigenSolver<Matrix> sym(x);
        if (sym.info() != Eigen::Success) mclError("EIG did not converge.");
        for (std::size_t k = 0; k < n; ++k) dv[k + k * n] = sym.eigenvalues()(k);
        out = sym.eigenvectors();
    } else {
        Eigen::EigenSolver<Matrix> gen(x);
        if (gen.info() != Eigen::Success) mclError("EIG did not converge.");
        const auto& lambda = gen.eigenvalues();
        for (std::size_t k = 0; k < n; ++k)
            dv[k + k * n] = lambda(k).imag() == 0 ? lambda(k).real() : std::abs(lambda(k));
        out = gen.eigenvectors().real();
    }
    if (D) *D = values;
    return vectors;
}

mwArray norm(const mwArray& a) {
    requireMatrix(a);
    if (a.isEmpty()) return mwArray(0.0);
    ConstMap x = view(a);
    if (x.hasNaN()) return mwArray(std::numeric_limits<double>::quiet_NaN());
    if (!x.allFinite()) return mwArray(std::numeric_limits<double>::infinity());
    // stableNorm scales as it goes, so neither huge nor tiny entries
    // overflow or underflow in their squares.
    if (a.isVector()) return mwArray(x.stableNorm());
    return mwArray(Svd(a, 0).s(0));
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
    mwArray r = mwArray::zeros(p, p);
    Map c(r.mutableData(), p, p);
    addGram(c, centred.transpose());  // centred' * centred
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
