package matlab;

/**
 * Creates, reads and frees the native matrix objects whose handles the analyses take and return.
 *
 * <p>Every handle made here, and every handle an analysis returns, is owned by the caller and must be
 * given back to {@link #free(long)} once. A handle is any non-zero {@code long}, negative ones included.
 * A handle that names no live matrix object is refused with an {@link IllegalArgumentException}; this
 * holds for the handle of a freed object even when a new object has since been made at the same place in
 * memory, so a stale handle can neither read nor free another caller's object.
 */
public final class NativeMatrix {
    static {
        System.loadLibrary("nativematrix");
    }

    private NativeMatrix() {}

    /** A new matrix of the given dimensions (at least two, none negative) from its column-major elements. */
    public static long create(int[] dims, double[] columnMajor) {
        if (dims == null || columnMajor == null) throw new IllegalArgumentException("dims and data must not be null");
        if (dims.length < 2) throw new IllegalArgumentException("a matrix has at least two dimensions");
        long count = 1;
        for (int d : dims) {
            if (d < 0) throw new IllegalArgumentException("dimensions must not be negative");
            count *= d;
            if (count > Integer.MAX_VALUE) throw new IllegalArgumentException("too many elements");
        }
        if (count != columnMajor.length)
            throw new IllegalArgumentException(
                    "the dimensions hold " + count + " elements but " + columnMajor.length + " were given");
        return nCreate(dims.clone(), columnMajor);
    }

    /** A new rows-by-cols matrix from its column-major elements. */
    public static long create(int rows, int cols, double[] columnMajor) {
        return create(new int[] {rows, cols}, columnMajor);
    }

    /** A new 1-by-1 matrix. */
    public static long scalar(double v) {
        return create(new int[] {1, 1}, new double[] {v});
    }

    /** A new object holding the empty 0-by-0 matrix. */
    public static long empty() {
        return nEmpty();
    }

    /** The dimensions, at least two entries; an uninitialised value reports 0 by 0. */
    public static int[] dims(long h) {
        return nDims(h);
    }

    /** The elements in column-major order (the character codes of a text). */
    public static double[] data(long h) {
        return nData(h);
    }

    public static boolean isUninitialized(long h) {
        return nIsUninitialized(h);
    }

    /** Frees the object; 0 is ignored. */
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
