package matlab;

/**
 * Minimal sets of metabolic networks. The method takes first the handle of the object that is to receive
 * its second result (0 when it is not wanted), then the handle of its input, and returns the handle of a
 * new object holding its first result. A failure throws {@link MathLibException} and the method returns 0;
 * the result object then keeps what it held.
 */
public final class Tolvane {
    static {
        System.loadLibrary("tolvane");
    }

    private Tolvane() {}

    /**
     * [A, iflag] = MinimalSet(S): the rational null-space basis of the network matrix S (metabolites in
     * rows, reactions in columns), one vector per row, reduced by pairwise elimination to vectors with as
     * many zero entries as the passes reach, each scaled so that its smallest nonzero magnitude is 1 and
     * oriented so that its entries do not sum to a negative number. iflag is 1 when the passes settled,
     * 0 when the limit of 99 passes ended them.
     */
    public static native long nativeMinimalSet(long iflag, long S);
}
