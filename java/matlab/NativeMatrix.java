package matlab;

/**
 * Creates, reads and frees the native matrix objects whose handles the analyses take and return. A matrix
 * holds doubles in column-major order (column 1 top to bottom, then column 2, ...) and has two or more
 * dimensions.
 *
 * <p>Every handle made here, and every handle an analysis returns, is owned by the caller and must be
 * given back to {@link #free(long)} once. A handle is any non-zero {@code long}, negative ones included.
 * A handle that names no live matrix object is refused with an {@link IllegalArgumentException}; this
 * holds for the handle of a freed object even when a new object has since been made at the same place in
 * memory, so a stale handle can neither read nor free another caller's object. Each method holds the
 * process-wide lock of the native libraries for its call, so it waits while another thread's analysis runs.
 */
public final class NativeMatrix {
    static {
        System.loadLibrary("nativematrix");
    }

    private NativeMatrix() {}

    /**
     * A new matrix of the given dimensions from its elements. Trailing dimensions of 1 beyond the second are
     * dropped: {2, 1, 1} makes a 2 x 1 matrix.
     *
     * @param dims the dimensions, at least two, none negative; copied
     * @param columnMajor the elements in column-major order, as many as the product of dims; copied
     * @return the handle of the new object, which the caller frees
     * @throws IllegalArgumentException if an argument is null, dims has fewer than two entries or a negative
     *     one, or its product exceeds {@link Integer#MAX_VALUE} or differs from {@code columnMajor.length}; or
     *     if dims holds a 0 but the product of its other entries exceeds 2<sup>64</sup> - 1, such as
     *     {0, 2<sup>31</sup> - 1, 2<sup>31</sup> - 1, 2<sup>31</sup> - 1} (message "Maximum variable size
     *     allowed by the program is exceeded."); the order of the dimensions never changes the verdict
     * @throws OutOfMemoryError if no memory is left for the object
     */
    public static long create(int[] dims, double[] columnMajor) {
        if (dims == null || columnMajor == null) throw new IllegalArgumentException("dims and data must not be null");
        if (dims.length < 2) throw new IllegalArgumentException("a matrix has at least two dimensions");
        // The product is judged whole, so that the verdict is the same in every order: a 0 anywhere makes
        // an empty matrix. Past Integer.MAX_VALUE the product stops growing, so that it never overflows
        // (at most (2^31 - 1)^2 before it stops); only whether it exceeds Integer.MAX_VALUE counts then.
        long count = 1;
        boolean none = false;
        for (int d : dims) {
            if (d < 0) throw new IllegalArgumentException("dimensions must not be negative");
            if (d == 0) none = true;
            else if (count <= Integer.MAX_VALUE) count *= d;
        }
        if (none) count = 0;
        else if (count > Integer.MAX_VALUE) throw new IllegalArgumentException("too many elements");
        if (count != columnMajor.length)
            throw new IllegalArgumentException(
                    "the dimensions hold " + count + " elements but " + columnMajor.length + " were given");
        return nCreate(dims.clone(), columnMajor);
    }

    /**
     * A new rows x cols matrix from its elements: {@code create(3, 2, new double[] {1, 3, 5, 2, 4, 6})} is
     * [1 2; 3 4; 5 6].
     *
     * @param rows the number of rows, not negative
     * @param cols the number of columns, not negative
     * @param columnMajor the rows * cols elements in column-major order; copied
     * @return the handle of the new object, which the caller frees
     * @throws IllegalArgumentException if columnMajor is null, rows or cols is negative, or rows * cols
     *     exceeds {@link Integer#MAX_VALUE} or differs from {@code columnMajor.length}
     * @throws OutOfMemoryError if no memory is left for the object
     */
    public static long create(int rows, int cols, double[] columnMajor) {
        return create(new int[] {rows, cols}, columnMajor);
    }

    /**
     * A new 1 x 1 matrix, as the analyses take their numbers (mode, cutoff, count, ...).
     *
     * @param v its element
     * @return the handle of the new object, which the caller frees
     * @throws OutOfMemoryError if no memory is left for the object
     */
    public static long scalar(double v) {
        return create(new int[] {1, 1}, new double[] {v});
    }

    /**
     * A new object holding the empty 0 x 0 matrix, typically to pass as the object for a result.
     *
     * @return the handle of the new object, which the caller frees
     * @throws OutOfMemoryError if no memory is left for the object
     */
    public static long empty() {
        return nEmpty();
    }

    /**
     * The dimensions of a matrix.
     *
     * @param h the handle of a live object
     * @return a new array of at least two entries, rows first; {0, 0} for an uninitialised value
     * @throws IllegalArgumentException if h names no live object (0, never made, or freed), or a dimension
     *     of the matrix exceeds {@link Integer#MAX_VALUE} (an empty matrix made by native code, such as
     *     0 x 2<sup>32</sup>)
     */
    public static int[] dims(long h) {
        return nDims(h);
    }

    /**
     * The elements of a matrix.
     *
     * @param h the handle of a live object
     * @return a new array of the elements in column-major order; empty for an uninitialised value
     * @throws IllegalArgumentException if h names no live object (0, never made, or freed), or the matrix
     *     holds more elements than a Java array can
     */
    public static double[] data(long h) {
        return nData(h);
    }

    /**
     * Whether an object holds the uninitialised value: a result that its analysis left unassigned (with a
     * warning on standard output), such as the error_rate of {@link Quorvex#nativeCval} when no number of
     * genes could be evaluated, or the angles of {@link Quorvex#nativeCalcang} for loadings without rows. It
     * is neither a matrix nor empty; it reports 0 x 0 and no elements, and an analysis that is given it as an
     * input reads an empty matrix there, with a warning on standard output at each read.
     *
     * @param h the handle of a live object
     * @return true for the uninitialised value, false for a matrix (an empty one included)
     * @throws IllegalArgumentException if h names no live object (0, never made, or freed)
     */
    public static boolean isUninitialized(long h) {
        return nIsUninitialized(h);
    }

    /**
     * Frees an object; its handle names nothing afterwards. Every handle that the caller made or was returned
     * is freed this way, once.
     *
     * @param h the handle of a live object, or 0, which is ignored
     * @throws IllegalArgumentException if h is not 0 and names no live object (never made, or already freed)
     */
    public static void free(long h) {
        if (h != 0) nFree(h);
    }

    private static native long nCreate(int[] dims, double[] columnMajor);
    private static native long nEmpty();
    private static native int[] nDims(long h);
    private static native double[] nData(long h);
    private static native boolean nIsUninitialized(long h);
    private static native void nFree(long h);
}
