package matlab;

/**
 * Minimal sets of metabolic networks. The method takes first the handle of the object that is to receive
 * its second result (0 when it is not wanted), then the handle of its input, and returns the handle of a
 * new object holding its first result; the caller owns, and frees, every handle it passes and the one
 * returned (see the {@linkplain matlab package} for the conventions of every native method).
 */
public final class Tolvane {
    static {
        System.loadLibrary("tolvane");
    }

    private Tolvane() {}

    /**
     * Minimal sets, [A, iflag] = MinimalSet(S): the rational basis of the null space of S (the flux vectors
     * v with S * v = 0), one vector per row, reduced by pairwise elimination to vectors with as many zero
     * entries as the passes reach (a row is replaced by its difference with a multiple of another row when
     * that has more entries below 1e-10 in magnitude; such entries become 0). Each row is then scaled so that
     * its smallest nonzero magnitude is 1, and negated when its entries sum to a negative number. For
     * S = [1 -1 0 0; 0 1 -1 -1], A is [0 0 1 -1; 1 1 0 1].
     *
     * @param iflag object to receive iflag, 1 x 1: 1 when the passes settled (the last one replaced no row),
     *     0 when the limit of 99 passes ended them; or 0
     * @param S the network matrix, m x n: metabolites in rows, reactions in columns
     * @return a new object holding A, R x n: one minimal set per row, column j for reaction j; R is n minus
     *     the rank of S, so A is 0 x n when S has full column rank
     * @throws MathLibException when a row has no entry above 1e-10 in magnitude left to scale by ("Matrix
     *     dimensions must agree."), or a handle names no live object
     */
    public static native long nativeMinimalSet(long iflag, long S);
}
