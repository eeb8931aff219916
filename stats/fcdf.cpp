// The F distribution function: p = 1 - I_xx(v2 / 2, v1 / 2), xx = v2 / (v2 + v1 x).
#include <limits>

#include "include/frame.h"
#include "include/quorvex.h"
#include "stats/degrees.h"

namespace {
mwLibraryInitBuiltins library;
const mwArray zero(0.0);
const mwArray one(1.0);
const mwArray two(2.0);
const mwArray notANumber(std::numeric_limits<double>::quiet_NaN());
}  // namespace

void initModule_fcdf() {}
void termModule_fcdf() {}

mwArray fcdf(mwArray x_in, mwArray v1_in, mwArray v2_in) {
    Frame<1> f("fcdf", {"p"}, {});
    Var& p = f.result(1);
    Var x("x", x_in), v1("v1", v1_in), v2("v2", v2_in), valid("valid"), k("k"), xx("xx");

    x = distchck(v1.addr(), v2.addr(), x, v1, v2);
    valid = positiveIntegers(v1) && positiveIntegers(v2);
    p = zerosLike(x);  // x <= 0 and NaN x give 0
    p(find(!valid)) = notANumber;
    k = find(valid && (x > zero));
    xx = rdivide(v2(k), v2(k) + times(v1(k), x(k)));  // x = Inf gives xx = 0 and p = 1
    p(k) = one - betainc(xx, rdivide(v2(k), two), rdivide(v1(k), two));

    return f.finish();
}
