// Mean centring: every column minus its mean.
#include "include/frame.h"
#include "include/quorvex.h"

namespace {
mwLibraryInitBuiltins library;
const mwArray& one = mclLibraryConstant(1.0);
}  // namespace

void initModule_mncn() {}
void termModule_mncn() {}

mwArray mncn(mwArray* mx_out, mwArray x_in) {
    Frame<2> f("mncn", {"mcx", "mx"}, {mx_out});
    Var &mcx = f.result(1), &mx = f.result(2);
    Var x("x", x_in), m("m");

    m = size(x, one);
    // Along the first dimension whose size is not 1: a single row is centred
    // on the mean of its own entries.
    mx = mean(x);
    mcx = x - mx(ones(m, one), colon());

    return f.finish();
}
