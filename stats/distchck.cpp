// The argument check that the F and beta functions share: all three arguments
// present, those that are not scalars of one size, and every scalar expanded
// to that size.
#include "include/frame.h"
#include "include/quorvex.h"
#include "stats/degrees.h"

namespace {
mwLibraryInitBuiltins library;
const mwArray& tooFew = mclLibraryConstant(mwArray("Requires three input arguments."));
const mwArray& mismatch = mclLibraryConstant(mwArray("Requires non-scalar arguments to match in size."));

mwArray expanded(const mwArray& a, const mwDims& dims) {
    if (!a.isScalar()) return a;
    mwArray r = mwArray::zeros(dims);
    double* o = r.mutableData();
    for (std::size_t k = 0, n = r.numel(); k < n; ++k) o[k] = a.get(0);
    return r;
}
}  // namespace

void requireThreeArguments(int given) {
    if (given < 3) mlxError(tooFew);
}

void initModule_distchck() {}
void termModule_distchck() {}

mwArray distchck(mwArray* out2, mwArray* out3, mwArray arg1_in, mwArray arg2_in, mwArray arg3_in) {
    Frame<3> f("distchck", {"out1", "out2", "out3"}, {out2, out3});
    Var &out1 = f.result(1), &o2 = f.result(2), &o3 = f.result(3);
    Var arg1("arg1", arg1_in), arg2("arg2", arg2_in), arg3("arg3", arg3_in);

    requireThreeArguments(nargin(arg1_in, arg2_in, arg3_in));
    const mwArray a = arg1, b = arg2, c = arg3;
    const mwArray* common = &a;  // the size of the first argument that is not a scalar
    for (const mwArray* v : {&a, &b, &c})
        if (!v->isScalar()) {
            common = v;
            break;
        }
    for (const mwArray* v : {&a, &b, &c})
        if (!v->isScalar() && v->dims() != common->dims()) mlxError(mismatch);
    out1 = expanded(a, common->dims());
    o2 = expanded(b, common->dims());
    o3 = expanded(c, common->dims());

    return f.finish();
}
