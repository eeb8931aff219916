// Choice of genes by angle: those whose angle lies strictly between two bounds.
#include "include/frame.h"
#include "include/quorvex.h"

namespace {
mwLibraryInitBuiltins library;
}  // namespace

void initModule_choosebyangle() {}
void termModule_choosebyangle() {}

mwArray choosebyangle(mwArray* kept_genes_out, mwArray data_in, mwArray angles_in, mwArray min_angle_in,
                      mwArray max_angle_in) {
    Frame<2> f("choosebyangle", {"new_data", "kept_genes"}, {kept_genes_out});
    Var &new_data = f.result(1), &kept_genes = f.result(2);
    Var data("data", data_in), angles("angles", angles_in), min_angle("min_angle", min_angle_in),
        max_angle("max_angle", max_angle_in), angle_set("angle_set");

    // Both comparisons are made in full, the lower bound's first (the operands
    // of && are evaluated left to right). No wrap-around at +-pi.
    angle_set = find((angles > min_angle) && (angles < max_angle));
    new_data = ctranspose(data(colon(), angle_set));
    kept_genes = angle_set;

    return f.finish();
}
