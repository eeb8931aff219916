// Scaling chosen by a mode: 1 leaves the data as it is, 2 centres every column
// on its mean (mncn), 3 autoscales it (autosc).
#include "include/frame.h"
#include "include/quorvex.h"

namespace {
mwLibraryInitBuiltins library;
const mwArray& one = mclLibraryConstant(1.0);
const mwArray& two = mclLibraryConstant(2.0);
const mwArray& three = mclLibraryConstant(3.0);
const mwArray& badScaling = mclLibraryConstant(mwArray("\"SCALING\" parameter must have a value of 1, 2 or 3"));
}  // namespace

void initModule_scaldat() {}
void termModule_scaldat() {}

mwArray scaldat(mwArray data_in, mwArray scaling_in) {
    Frame<1> f("scaldat", {"sdata"}, {});
    Var& sdata = f.result(1);
    Var data("data", data_in), scaling("scaling", scaling_in), mx("mx"), stdx("stdx");

    // Each test is the condition form of ==: it holds only when every element
    // of scaling equals the mode and scaling is not empty, so 1.5, NaN, [] and
    // [2 3] match no mode, while [2 2] selects mean centring.
    if (eqBool(scaling, one)) {
        sdata = data;
    } else if (eqBool(scaling, two)) {
        sdata = mncn(mx.addr(), data);
    } else if (eqBool(scaling, three)) {
        sdata = autosc(mx.addr(), stdx.addr(), data);
    } else {
        mlxError(badScaling);
    }

    return f.finish();
}
