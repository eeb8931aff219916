/** Hooks into the native run-time for tests only (library qvtestsupport). */
final class QvTestSupport {
    static {
        System.loadLibrary("qvtestsupport");
    }

    private QvTestSupport() {}

    /** Makes the next {@code count} allocations of matrix objects fail. */
    static native void failNextMallocs(int count);

    /** The number of live matrix objects behind handles. */
    static native long heapArrayCount();

    /** A new matrix object holding the uninitialised value. */
    static native long newUninitialized();

    /**
     * A new matrix object of zeros of the given dimensions, which may exceed an int (an empty 0 x 2^32);
     * 0 when the run-time refuses them.
     */
    static native long newZeros(long... dims);
}
