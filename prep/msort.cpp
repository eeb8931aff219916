// Descending sort with positions: the ascending stable sort, reversed, so
// equal values come out with the later position first.
#include "include/frame.h"
#include "include/quorvex.h"

namespace {
mwLibraryInitBuiltins library;
const mwArray& minusOne = mclLibraryConstant(-1.0);
const mwArray& one = mclLibraryConstant(1.0);
}  // namespace

void initModule_msort() {}
void termModule_msort() {}

mwArray msort(mwArray* i_out, mwArray data_in) {
    Frame<2> f("msort", {"y", "i"}, {i_out});
    Var &y = f.result(1), &i = f.result(2);
    Var data("data", data_in), n("n");

    y = sort(i.addr(), data);
    n = static_cast<double>(lengthInt(data));
    y = y(colon(n, minusOne, one));
    i = i(colon(n, minusOne, one));

    return f.finish();
}
