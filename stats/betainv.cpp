// The inverse of the beta distribution function, by Newton's method on the
// regularised incomplete beta function.
#include <cmath>
#include <limits>

#include "include/frame.h"
#include "include/quorvex.h"
#include "stats/degrees.h"

namespace {
mwLibraryInitBuiltins library;
const mwArray& zero = mclLibraryConstant(0.0);
const mwArray& one = mclLibraryConstant(1.0);
const mwArray& ten = mclLibraryConstant(10.0);
const mwArray& hundred = mclLibraryConstant(100.0);
// The square root of the spacing of the doubles at 1 (2^-52): the tolerance of
// a step, and how far the start is kept from the ends of the interval.
const mwArray& crit = mclLibraryConstant(std::ldexp(1.0, -26));
const mwArray& notANumber = mclLibraryConstant(std::numeric_limits<double>::quiet_NaN());
const mwArray& notConverged = mclLibraryConstant(mwArray("\nWarning: BETAINV did not converge.\n"));
const mwArray& lastStep = mclLibraryConstant(mwArray("The last step was:  %13.8f"));
}  // namespace

void initModule_betainv() {}
void termModule_betainv() {}

mwArray betainv(mwArray p_in, mwArray a_in, mwArray b_in) {
    Frame<1> f("betainv", {"x"}, {});
    Var& x = f.result(1);
    Var p("p", p_in), a("a", a_in), b("b", b_in), valid("valid"), k("k"), pk("pk"), ak("ak"), bk("bk"),
        xk("xk"), h("h"), xnew("xnew"), below("below"), above("above"), count("count");
    requireThreeArguments(nargin(p_in, a_in, b_in));

    p = distchck(a.addr(), b.addr(), p, a, b);
    valid = (a > zero) && (b > zero);
    x = zerosLike(p);  // p = 0 gives 0
    x(find(valid && (p == one))) = one;
    x(find(!(valid && (p >= zero) && (p <= one)))) = notANumber;

    // Newton's method on the inner probabilities, all elements stepping together.
    k = find(valid && (p > zero) && (p < one));
    pk = p(k);
    ak = a(k);
    bk = b(k);
    xk = rdivide(ak, ak + bk);  // the mean of the distribution, kept inside (0, 1)
    xk(find(xk == zero)) = crit;
    xk(find(xk == one)) = one - crit;
    count = zero;
    do {
        h = rdivide(betacdf(xk, ak, bk) - pk, betapdf(xk, ak, bk));
        xnew = xk - h;
        // A step out of the interval goes a tenth of the way to its end instead.
        below = find(xnew < zero);
        xnew(below) = rdivide(xk(below), ten);
        above = find(xnew > one);
        xnew(above) = one - rdivide(one - xk(above), ten);
        xk = xnew;
        count = count + one;
    } while (tobool(any(abs(h) > times(crit, abs(xk)))) && gtBool(max(abs(h)), crit) && ltBool(count, hundred));
    if (eqBool(count, hundred)) {
        fprintf(notConverged);
        fprintf(lastStep, h);
    }
    x(k) = xk;

    return f.finish();
}
