// The beta distribution function: the regularised incomplete beta function
// I_x(a, b), 0 below the interval [0, 1] and 1 above it.
#include <limits>

#include "include/frame.h"
#include "include/quorvex.h"
#include "stats/degrees.h"

namespace {
mwLibraryInitBuiltins library;
const mwArray& zero = mclLibraryConstant(0.0);
const mwArray& one = mclLibraryConstant(1.0);
const mwArray& notANumber = mclLibraryConstant(std::numeric_limits<double>::quiet_NaN());
}  // namespace

void initModule_betacdf() {}
void termModule_betacdf() {}

mwArray betacdf(mwArray x_in, mwArray a_in, mwArray b_in) {
    Frame<1> f("betacdf", {"p"}, {});
    Var& p = f.result(1);
    Var x("x", x_in), a("a", a_in), b("b", b_in), valid("valid"), k("k");
    requireThreeArguments(nargin(x_in, a_in, b_in));

    // Scalars grow to the common size here, a and b through their addresses, so the masks below
    // can index all three alike.
    x = distchck(a.addr(), b.addr(), x, a, b);
    valid = (a > zero) && (b > zero);
    p = zerosLike(x);
    p(find(valid && (x >= one))) = one;
    // Strict bounds leave the other elements as set: with a = b = 1, x = [-1 0.5 2] gives p = [0
    // 0.5 1], and only 0.5 reaches betainc.
    k = find(valid && (x > zero) && (x < one));
    p(k) = betainc(x(k), a(k), b(k));
    // A NaN x fails the comparisons in both masks above, so its element would otherwise stay 0.
    p(find(!valid || isnan(x))) = notANumber;

    return f.finish();
}
