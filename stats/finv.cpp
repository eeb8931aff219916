// The inverse of the F distribution function, through the inverse of the
// beta distribution function: x = (v2 / z - v2) / v1, z = betainv(1 - p, v2 / 2, v1 / 2).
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
const mwArray& inf = mclLibraryConstant(std::numeric_limits<double>::infinity());
}  // namespace

void initModule_finv() {}
void termModule_finv() {}

mwArray finv(mwArray p_in, mwArray v1_in, mwArray v2_in) {
    Frame<1> f("finv", {"x"}, {});
    Var& x = f.result(1);
    Var p("p", p_in), v1("v1", v1_in), v2("v2", v2_in), valid("valid"), k("k"), z("z");
    requireThreeArguments(nargin(p_in, v1_in, v2_in));

    p = distchck(v1.addr(), v2.addr(), p, v1, v2);
    valid = positiveIntegers(v1) && positiveIntegers(v2);
    x = zerosLike(p);  // p <= 0, p > 1 and NaN p give 0
    x(find(!valid)) = notANumber;
    x(find(valid && (p == one))) = inf;
    k = find(valid && (p > zero) && (p < one));
    z = betainv(one - p(k), rdivide(v2(k), two), rdivide(v1(k), two));
    x(k) = rdivide(rdivide(v2(k), z) - v2(k), v1(k));

    return f.finish();
}
