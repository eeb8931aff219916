// Scaling with given means and deviations: every column minus a given mean,
// times the reciprocal of a given deviation.
#include "include/frame.h"
#include "include/quorvex.h"

namespace {
mwLibraryInitBuiltins library;
const mwArray& one = mclLibraryConstant(1.0);
}  // namespace

void initModule_scale() {}
void termModule_scale() {}

mwArray scale(mwArray data_in, mwArray m_in, mwArray s_in) {
    Frame<1> f("scale", {"sdata"}, {});
    Var& sdata = f.result(1);
    Var data("data", data_in), m("m", m_in), s("s", s_in), na("na");

    na = size(data, one);
    // The deviations enter through the general inverse of their diagonal
    // matrix, so each centred entry is multiplied by 1/s(j) (not divided by
    // s(j)): agreement with autosc is within rounding, not to the last bit. A
    // zero deviation makes the diagonal matrix singular; inv then warns and
    // gives non-finite entries, which the product carries into sdata.
    sdata = (data - ones(na, one) * m) * inv(diag(s));

    return f.finish();
}
