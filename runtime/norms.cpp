// The 1- and infinity-norms. The 2-norm needs the singular value
// decomposition and lives with it in linalg.cpp.
#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/internal.h"
#include "runtime/ops.h"

using namespace mclrt;

namespace {

// The largest of the sums of magnitudes along lines of `count` elements `step`
// apart, the lines starting `stride` apart: the column sums of a matrix for
// the 1-norm, its row sums for the infinity-norm. A NaN anywhere gives NaN.
double largestLineSum(const double* x, std::size_t lines, std::size_t stride, std::size_t count, std::size_t step) {
    double best = 0;
    for (std::size_t l = 0; l < lines; ++l) {
        double total = 0;
        for (std::size_t k = 0; k < count; ++k) total += std::fabs(x[l * stride + k * step]);
        if (std::isnan(total)) return std::numeric_limits<double>::quiet_NaN();
        best = std::max(best, total);
    }
    return best;
}

}  // namespace

mwArray norm(const mwArray& a, const mwArray& p) {
    requireValue(a);
    requireValue(p);
    if (a.ndims() > 2) mclError("Matrix operations are not defined for arrays of more than two dimensions.");
    if (p.isText() || !p.isScalar()) mclError("The norm type must be 1, 2 or Inf.");
    const double type = p.get(0);
    if (type == 2) return norm(a);
    const bool inf = type == std::numeric_limits<double>::infinity();
    if (!inf && type != 1) mclError("The norm type must be 1, 2 or Inf.");
    if (a.isEmpty()) return mwArray(0.0);
    const std::size_t R = a.rows(), C = a.cols();
    const double* x = a.data();
    if (a.isVector()) {
        // A vector's own norm: the largest magnitude, or the sum of magnitudes.
        return inf ? mwArray(largestLineSum(x, a.numel(), 1, 1, 1)) : mwArray(largestLineSum(x, 1, 0, a.numel(), 1));
    }
    // The matrix norms: the largest row sum (Inf) or column sum (1) of magnitudes,
    // each summed in order along its line.
    return inf ? mwArray(largestLineSum(x, R, 1, C, R)) : mwArray(largestLineSum(x, C, R, R, 1));
}
