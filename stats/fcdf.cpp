// The F distribution function: p = 1 - I_xx(v2 / 2, v1 / 2), xx = v2 / (v2 + v1 x).
#include <limits>

#include "include/frame.h"
#include "include/quorvex.h"
#include "stats/degrees.h"

namespace {
mwLibraryInitBuiltins library;
const mwArray& zero = mclLibraryConstant(0.0);
const mwArray& one = mclLibraryConstant(1.0);
const mwArray& two = mclLibraryConstant(2.0);
const mwArray& notANumber = mclLibraryConstant(std::numeric_limits<double>::quiet_NaN());
}  // namespace

void initModule_fcdf() {}
void termModule_fcdf() {}

mwArray fcdf(mwArray x_in, mwArray v1_in, mwArray v2_in) {
    Frame<1> f("fcdf", {"p"}, {});
    Var& p = f.result(1);
    Var x("x", x_in), v1("v1", v1_in), v2("v2", v2_in), valid("valid"), k("k"), n1("n1"), n2("n2"), xx("xx");
    requireThreeArguments(nargin(x_in, v1_in, v2_in));

    x = distchck(v1.addr(), v2.addr(), x, v1, v2);
    valid = positiveIntegers(v1) && positiveIntegers(v2);
    p = zerosLike(x);  // x <= 0 and NaN x give 0
    p(find(!valid)) = notANumber;
    k = find(valid && (x > zero));
    n1 = v1(k);
    n2 = v2(k);
    xx = rdivide(n2, n2 + times(n1, x(k)));  // x = Inf gives xx = 0 and p = 1
    p(k) = one - betainc(xx, rdivide(n2, two), rdivide(n1, two));

    return f.finish();
}
