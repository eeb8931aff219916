// The beta density x^(a - 1) (1 - x)^(b - 1) / B(a, b) on [0, 1], 0 outside it.
#include <boost/math/special_functions/beta.hpp>
#include <limits>

#include "include/frame.h"
#include "include/quorvex.h"
#include "stats/degrees.h"

namespace {
mwLibraryInitBuiltins library;
const mwArray& zero = mclLibraryConstant(0.0);
const mwArray& one = mclLibraryConstant(1.0);
const mwArray& notANumber = mclLibraryConstant(std::numeric_limits<double>::quiet_NaN());

// At an end of the interval where the density has a pole, Boost.Math's
// derivative of the incomplete beta function gives Inf here instead of
// throwing; other domain errors give NaN.
using namespace boost::math::policies;
using Quiet = policy<domain_error<ignore_error>, pole_error<ignore_error>, overflow_error<ignore_error>,
                     underflow_error<ignore_error>, evaluation_error<ignore_error>, promote_double<false>>;

// The density elementwise: x, a and b of one size, x in [0, 1], a and b positive.
mwArray density(const mwArray& x, const mwArray& a, const mwArray& b) {
    mwArray y = zerosLike(x);
    double* o = y.mutableData();
    for (std::size_t k = 0, n = y.numel(); k < n; ++k)
        o[k] = boost::math::ibeta_derivative(a.get(k), b.get(k), x.get(k), Quiet());
    return y;
}
}  // namespace

void initModule_betapdf() {}
void termModule_betapdf() {}

mwArray betapdf(mwArray x_in, mwArray a_in, mwArray b_in) {
    Frame<1> f("betapdf", {"y"}, {});
    Var& y = f.result(1);
    Var x("x", x_in), a("a", a_in), b("b", b_in), valid("valid"), k("k");
    requireThreeArguments(nargin(x_in, a_in, b_in));

    x = distchck(a.addr(), b.addr(), x, a, b);
    valid = (a > zero) && (b > zero);
    y = zerosLike(x);
    k = find(valid && (x >= zero) && (x <= one));
    y(k) = density(x(k), a(k), b(k));
    y(find(!valid || isnan(x))) = notANumber;

    return f.finish();
}
