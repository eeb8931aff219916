// Random row order: the rows of x in an order drawn from the run-time's
// uniform generator, every order equally likely.
#include "include/frame.h"
#include "include/quorvex.h"

namespace {
mwLibraryInitBuiltins library;
const mwArray& one = mclLibraryConstant(1.0);
}  // namespace

void initModule_shuffle() {}
void termModule_shuffle() {}

mwArray shuffle(mwArray x_in) {
    Frame<1> f("shuffle", {"y"}, {});
    Var& y = f.result(1);
    Var x("x", x_in), m("m"), n("n"), ind("ind"), b("b");

    m = size(n.addr(), x);
    y = zeros(m, n);
    // m independent keys; the positions that sort them ascending are a
    // uniformly random permutation. The sort is stable, so should two keys
    // ever be equal the row of the earlier key comes first.
    ind = rand(m, one);
    sort(b.addr(), ind);
    for (const mwArray& k : loop(one, m)) y(k, colon()) = x(b(k, one), colon());

    return f.finish();
}
