// Special values and functions: the test for NaN, rounding down, and the
// regularised incomplete beta function.
#include <boost/math/special_functions/beta.hpp>
#include <cmath>
#include <limits>

#include "runtime/elementwise.h"
#include "runtime/internal.h"
#include "runtime/ops.h"

using namespace mclrt;

namespace {

// Outside its domain Boost.Math returns NaN (and infinities where a value
// overflows) instead of throwing: the run-time's functions give values.
using namespace boost::math::policies;
using Quiet = policy<domain_error<ignore_error>, pole_error<ignore_error>, overflow_error<ignore_error>,
                     underflow_error<ignore_error>, evaluation_error<ignore_error>, promote_double<false>>;

}  // namespace

mwArray isnan(const mwArray& a) {
    requireValue(a);
    mwArray r = unfilled(a.dims());
    double* out = r.mutableData();
    const double* x = a.data();
    for (std::size_t k = 0, n = a.numel(); k < n; ++k) out[k] = std::isnan(x[k]) ? 1.0 : 0.0;
    return r;
}

mwArray floor(const mwArray& a) {
    requireValue(a);
    mwArray r = unfilled(a.dims());
    double* out = r.mutableData();
    const double* x = a.data();
    for (std::size_t k = 0, n = a.numel(); k < n; ++k) out[k] = std::floor(x[k]);
    return r;
}

mwArray betainc(const mwArray& x, const mwArray& a, const mwArray& b) {
    requireValue(x);
    requireValue(a);
    requireValue(b);
    mwArray r = mwArray::zeros(expandedShape({&x, &a, &b}));
    double* out = r.mutableData();
    auto at = [](const mwArray& v, std::size_t k) { return v.get(v.isScalar() ? 0 : k); };
    for (std::size_t k = 0, n = r.numel(); k < n; ++k) {
        const double xk = at(x, k), ak = at(a, k), bk = at(b, k);
        // Boost reads x outside [0, 1] and negative parameters as domain
        // errors (NaN here), and so NaN operands.
        out[k] = std::isnan(xk) || std::isnan(ak) || std::isnan(bk) ? std::numeric_limits<double>::quiet_NaN()
                                                                   : boost::math::ibeta(ak, bk, xk, Quiet());
    }
    return r;
}
