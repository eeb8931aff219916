// Matrix products, the inverse and the decompositions. Everything that needs
// Eigen lives in this one source file, because Eigen compiles slowly.
#include <Eigen/Dense>
#include <cmath>
#include <limits>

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

}  // namespace

mwArray operator*(const mwArray& a, const mwArray& b) {
    requireMatrix(a);
    requireMatrix(b);
    if (a.isScalar() || b.isScalar()) return times(a, b);
    if (a.cols() != b.rows()) mclError("Inner matrix dimensions must agree.");
    mwArray r = mwArray::zeros(a.rows(), b.cols());
    if (a.cols() == 0) return r;  // an empty inner dimension sums nothing: zeros
    Map out(r.mutableData(), a.rows(), b.cols());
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
    mxArray_tag* out = mxCreateArray(a.classID(), {a.cols(), a.rows()});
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

mwArray pinv(const mwArray& a) {
    requireMatrix(a);
    if (!view(a).allFinite()) mclError("Input to PINV must not contain NaN or Inf.");
    if (a.isEmpty()) return mwArray::zeros(a.cols(), a.rows());
    Eigen::BDCSVD<Matrix> svd(view(a), Eigen::ComputeThinU | Eigen::ComputeThinV);
    const auto& s = svd.singularValues();
    // max(size) * eps(largest singular value)
    double tol = static_cast<double>(std::max(a.rows(), a.cols())) *
                 (std::nextafter(s(0), std::numeric_limits<double>::infinity()) - s(0));
    Matrix r = Matrix::Zero(a.cols(), a.rows());
    for (Eigen::Index k = 0; k < s.size(); ++k)
        if (s(k) > tol) r += svd.matrixV().col(k) * (1.0 / s(k)) * svd.matrixU().col(k).transpose();
    return fromEigen(r);
}
