// Minimal sets of a network matrix: the rational basis of its null space, one
// vector per row, rewritten by pairwise elimination so that each row has as
// many entries below the tolerance as the passes reach, then every row scaled
// so that its smallest retained magnitude is 1 and oriented so that its entries
// do not sum to a negative number.
//
// One tolerance, 1e-10, with three strictnesses: an entry counts as a zero when
// its magnitude is below it; it serves as a pivot, and is kept by the scaling,
// when its magnitude is above it; and it is set to 0 when a pass reaches it if
// its magnitude is not above it (so an entry of exactly 1e-10, and a NaN, is
// neither a zero nor a pivot, but is set to 0).
#include "include/frame.h"
#include "include/tolvane.h"
#include "minset/elimination.h"

namespace {
mwLibraryInitBuiltins library;
const mwArray& r = mclLibraryConstant(mwArray("r"));
const mwArray& zero = mclLibraryConstant(0.0);
const mwArray& one = mclLibraryConstant(1.0);
const mwArray& hundred = mclLibraryConstant(100.0);
const mwArray& tolerance = mclLibraryConstant(1e-10);
const mwArray& two = mclLibraryConstant(2.0);
}  // namespace

void initModule_MinimalSet() {}
void termModule_MinimalSet() {}

mwArray MinimalSet(mwArray* iflag_out, mwArray S_in) {
    Frame<2> f("MinimalSet", {"A", "iflag"}, {iflag_out});
    Var &A = f.result(1), &iflag = f.result(2);
    Var S("S", S_in);

    // Row t of A is the t-th basis vector: R x n, R = n - rank(S).
    A = ctranspose(null(S, r));
    A = ReduceRows(iflag.addr(), A);

    return f.finish();
}

mwArray ReduceRows(mwArray* iflag_out, mwArray A_in) {
    Var A("A", A_in), iflag("iflag"), R("R"), n("n"), counter("counter"), counter_max("counter_max"),
        changed("changed"), NonZero("NonZero"), MinValue("MinValue");

    R = size(A, one);
    n = size(A, two);
    iflag = zero;
    counter = one;
    counter_max = hundred;
    {
        // The passes work on a row-major copy of A with the rows' supports
        // (minset/elimination.h); A takes their result when they end.
        EliminationPasses passes(A, tolerance.scalar());
        // iflag first: once it is set the count is not compared. At most 99 passes.
        while (!tobool(iflag) && ltBool(counter, counter_max)) {
            changed = passes.pass() ? one : zero;
            if (!tobool(changed)) iflag = one;
            counter = counter + one;
        }
        A = passes.rows();
    }

    for (const mwArray& i : loop(one, R)) {
        NonZero = find(abs(A(i, colon())) > tolerance);
        // Empty when no entry is above the tolerance: the division below is then
        // a dimension mismatch, and the run-time raises it.
        MinValue = min(abs(A(i, NonZero)));
        A(i, colon()) = A(i, colon()) / MinValue;
        if (ltBool(sum(A(i, colon())), zero)) A(i, colon()) = -A(i, colon());
    }

    if (iflag_out) *iflag_out = iflag.whole();
    return A.whole();
}
