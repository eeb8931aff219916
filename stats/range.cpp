// The spread of each column: largest minus smallest value.
#include "include/frame.h"
#include "include/quorvex.h"

namespace {
mwLibraryInitBuiltins library;
}  // namespace

void initModule_range() {}
void termModule_range() {}

mwArray range(mwArray x_in) {
    Frame<1> f("range", {"y"}, {});
    Var& y = f.result(1);
    Var x("x", x_in);

    // Along the first dimension whose size is not 1; max and min pass over NaN.
    y = max(x) - min(x);

    return f.finish();
}
