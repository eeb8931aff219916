// The distance function dist: z(i, j) is the Euclidean distance between row i
// of w and column j of p.
#include <cmath>

#include "include/frame.h"
#include "include/quorvex.h"

namespace {
mwLibraryInitBuiltins library;
}  // namespace

void initModule_dist() {}
void termModule_dist() {}

mwArray dist(mwArray w_in, mwArray p_in) {
    Frame<1> f("dist", {"z"}, {});
    Var& z = f.result(1);
    Var w("w", w_in), p("p", p_in);

    const mwArray a = w, b = p;
    if (a.ndims() > 2 || b.ndims() > 2) mclError("DIST is not defined for arrays of more than two dimensions.");
    const std::size_t S = a.rows(), R = a.cols(), Q = b.cols();
    if (R != b.rows()) mclError("Inner matrix dimensions do not match.");

    // One pass over the pairs: z(i, j) = sqrt(sum over r of (w(i, r) - p(r, j))^2).
    // Cross-validation calls this for every test sample, so it works on the
    // elements directly rather than through temporaries.
    mwArray out = mwArray::zeros(S, Q);
    double* o = out.mutableData();
    const double* x = a.data();
    const double* y = b.data();
    // Without rows of w there are no pairs, and the columns of p (of which
    // there may be billions) are not walked.
    for (std::size_t j = 0; j < (S == 0 ? 0 : Q); ++j) {
        const double* col = y + j * R;
        for (std::size_t i = 0; i < S; ++i) {
            double total = 0;
            for (std::size_t r = 0; r < R; ++r) {
                const double e = x[i + r * S] - col[r];
                total += e * e;
            }
            o[i + j * S] = std::sqrt(total);
        }
    }
    z = out;

    return f.finish();
}
