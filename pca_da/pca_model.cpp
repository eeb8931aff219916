// Projection on a component model: the leading lv columns of the loadings,
// and the data, unchanged, projected on them.
#include "include/frame.h"
#include "include/quorvex.h"

namespace {
mwLibraryInitBuiltins library;
const mwArray& one = mclLibraryConstant(1.0);
}  // namespace

void initModule_pca_model() {}
void termModule_pca_model() {}

// The third input is part of the interface but never read: it draws no
// guarded read, so whatever it holds changes nothing.
mwArray pca_model(mwArray* loads_out, mwArray data_in, mwArray v_in, mwArray /*unused*/, mwArray lv_in) {
    Frame<2> f("pca_model", {"scores", "loads"}, {loads_out});
    Var &scores = f.result(1), &loads = f.result(2);
    Var data("data", data_in), v("v", v_in), lv("lv", lv_in);

    loads = v(colon(), colon(one, lv));
    scores = data * loads;

    return f.finish();
}
