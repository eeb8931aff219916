import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertDoesNotThrow;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.Arrays;
import java.util.stream.Stream;
import matlab.NativeMatrix;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/** The Java side's matrix library: objects behind handles, their round trips and refusals. */
class NativeMatrixTest extends HandleOwner {
    static Stream<Arguments> shapes() {
        return Stream.of(
                Arguments.of(new int[] {2, 3}, new double[] {1, 2, 3, 4, 5, 6}, new int[] {2, 3}),
                Arguments.of(new int[] {1, 1}, new double[] {-0.0}, new int[] {1, 1}),
                Arguments.of(new int[] {2, 2, 2}, new double[] {1, 2, 3, 4, 5, 6, 7, 8}, new int[] {2, 2, 2}),
                Arguments.of(new int[] {0, 3}, new double[0], new int[] {0, 3}),
                Arguments.of(new int[] {3, 0}, new double[0], new int[] {3, 0}),
                // Trailing singleton dimensions beyond the second carry no information.
                Arguments.of(new int[] {2, 3, 1}, new double[] {1, 2, 3, 4, 5, 6}, new int[] {2, 3}),
                Arguments.of(new int[] {2, 1}, new double[] {Double.NaN, Double.NEGATIVE_INFINITY}, new int[] {2, 1}));
    }

    @ParameterizedTest
    @MethodSource("shapes")
    void createThenReadBack(int[] dims, double[] data, int[] wantDims) {
        long h = NativeMatrix.create(dims, data);
        try {
            assertArrayEquals(wantDims, NativeMatrix.dims(h));
            assertArrayEquals(data, NativeMatrix.data(h));
            assertFalse(NativeMatrix.isUninitialized(h));
        } finally {
            NativeMatrix.free(h);
        }
    }

    @Test
    void scalarEmptyAndUninitialised() {
        long s = NativeMatrix.scalar(4.5), e = NativeMatrix.empty(), u = QvTestSupport.newUninitialized();
        try {
            assertNotEquals(0, s);
            assertNotEquals(s, e);
            assertArrayEquals(new int[] {1, 1}, NativeMatrix.dims(s));
            assertArrayEquals(new double[] {4.5}, NativeMatrix.data(s));
            assertArrayEquals(new int[] {0, 0}, NativeMatrix.dims(e));
            assertArrayEquals(new double[0], NativeMatrix.data(e));
            assertFalse(NativeMatrix.isUninitialized(e), "the empty matrix is not the uninitialised value");
            assertTrue(NativeMatrix.isUninitialized(u));
            assertArrayEquals(new int[] {0, 0}, NativeMatrix.dims(u));
            assertArrayEquals(new double[0], NativeMatrix.data(u));
        } finally {
            NativeMatrix.free(s);
            NativeMatrix.free(e);
            NativeMatrix.free(u);
        }
    }

    @Test
    void elementsAreCopiedBothWays() {
        double[] data = {1, 2};
        long h = NativeMatrix.create(1, 2, data);
        try {
            data[0] = 99;
            double[] read = NativeMatrix.data(h);
            read[1] = 99;
            assertArrayEquals(new double[] {1, 2}, NativeMatrix.data(h));
        } finally {
            NativeMatrix.free(h);
        }
    }

    static Stream<Arguments> refusals() {
        return Stream.of(
                Arguments.of("null dims", (Executable) () -> NativeMatrix.create(null, new double[0])),
                Arguments.of("null data", (Executable) () -> NativeMatrix.create(new int[] {0, 0}, null)),
                Arguments.of("one dimension", (Executable) () -> NativeMatrix.create(new int[] {3}, new double[3])),
                Arguments.of("negative dimension", (Executable) () -> NativeMatrix.create(-1, 2, new double[0])),
                Arguments.of("too few elements", (Executable) () -> NativeMatrix.create(2, 2, new double[3])),
                Arguments.of("too many elements", (Executable) () -> NativeMatrix.create(2, 2, new double[5])),
                Arguments.of("more elements than an array holds",
                        (Executable) () -> NativeMatrix.create(65536, 65536, new double[0])),
                Arguments.of("no elements, but dimensions whose product is no count",
                        (Executable) () -> NativeMatrix.create(
                                new int[] {0, Integer.MAX_VALUE, Integer.MAX_VALUE, Integer.MAX_VALUE}, new double[0])),
                Arguments.of("dims of a handle never made", (Executable) () -> NativeMatrix.dims(12345)),
                Arguments.of("data of handle 0", (Executable) () -> NativeMatrix.data(0)),
                Arguments.of("isUninitialized of a handle never made",
                        (Executable) () -> NativeMatrix.isUninitialized(12345)),
                Arguments.of("free of a handle never made", (Executable) () -> NativeMatrix.free(12345)));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("refusals")
    void refusedWithIllegalArgument(String name, Executable call) {
        assertThrows(IllegalArgumentException.class, call);
    }

    static final int M = Integer.MAX_VALUE;
    static final String NO_COUNT = "Maximum variable size allowed by the program is exceeded.";

    /** Dimensions and how create takes them (null: it makes the empty matrix), in each of their rotations. */
    static Stream<Arguments> products() {
        int[] manyLarge = new int[12];
        Arrays.fill(manyLarge, M);
        return Stream.of(
                Arguments.of(new int[] {M, M, 0}, null),
                Arguments.of(new int[] {0, M, 5}, null),
                Arguments.of(new int[] {M, M}, "too many elements"),
                Arguments.of(new int[] {46341, 46341, 1}, "too many elements"),
                Arguments.of(manyLarge, "too many elements"),
                Arguments.of(new int[] {0, M, M, M}, NO_COUNT),
                Arguments.of(Arrays.copyOf(manyLarge, 13), NO_COUNT),
                Arguments.of(new int[] {M, M, -1}, "dimensions must not be negative"));
    }

    @ParameterizedTest
    @MethodSource("products")
    void theProductOfTheDimensionsIsJudgedWholeInEveryOrder(int[] dims, String refusal) {
        for (int shift = 0; shift < dims.length; ++shift) {
            int[] d = new int[dims.length];
            for (int k = 0; k < d.length; ++k) d[k] = dims[(k + shift) % d.length];
            String order = Arrays.toString(d);
            if (refusal == null) {
                long h = own(NativeMatrix.create(d, new double[0]));
                assertArrayEquals(d, NativeMatrix.dims(h), order);
                assertArrayEquals(new double[0], NativeMatrix.data(h), order);
            } else {
                IllegalArgumentException e = assertThrows(
                        IllegalArgumentException.class, () -> NativeMatrix.create(d, new double[0]), order);
                assertEquals(refusal, e.getMessage(), order);
            }
        }
    }

    /** Empty matrices made by native code, and their dimensions as dims reads them (null: refused). */
    static Stream<Arguments> nativeShapes() {
        return Stream.of(
                Arguments.of(new long[] {0, M}, new int[] {0, M}),
                Arguments.of(new long[] {M, 0, M}, new int[] {M, 0, M}),
                Arguments.of(new long[] {0, 1L << 32}, null),
                Arguments.of(new long[] {1L << 31, 0}, null),
                Arguments.of(new long[] {0, 3, (1L << 32) + 3}, null));
    }

    @ParameterizedTest
    @MethodSource("nativeShapes")
    void aDimensionBeyondAnIntIsRefusedNotTruncated(long[] made, int[] want) {
        long h = keep(QvTestSupport.newZeros(made));
        if (want != null) {
            assertArrayEquals(want, NativeMatrix.dims(h));
        } else {
            IllegalArgumentException e = assertThrows(IllegalArgumentException.class, () -> NativeMatrix.dims(h));
            assertEquals("the matrix has a dimension larger than a Java int can hold", e.getMessage());
        }
        assertArrayEquals(new double[0], NativeMatrix.data(h), "no element either way");
        assertFalse(NativeMatrix.isUninitialized(h));
    }

    @Test
    void exhaustedMemoryIsOutOfMemoryError() {
        long live = QvTestSupport.heapArrayCount();
        Executable[] makers = {NativeMatrix::empty, () -> NativeMatrix.scalar(1), () -> NativeMatrix.create(1, 2, new double[2])};
        for (Executable make : makers) {
            QvTestSupport.failNextMallocs(1);
            try {
                OutOfMemoryError e = assertThrows(OutOfMemoryError.class, make);
                assertEquals("no memory for a matrix object", e.getMessage());
            } finally {
                QvTestSupport.failNextMallocs(0);
            }
        }
        assertEquals(live, QvTestSupport.heapArrayCount(), "no object made");
    }

    @Test
    void aFreedHandleIsRefused() {
        long h = NativeMatrix.scalar(1);
        NativeMatrix.free(h);
        assertThrows(IllegalArgumentException.class, () -> NativeMatrix.free(h), "free twice");
        assertThrows(IllegalArgumentException.class, () -> NativeMatrix.data(h));
        assertDoesNotThrow(() -> NativeMatrix.free(0), "0 is ignored");
        long live = QvTestSupport.heapArrayCount();
        long k = NativeMatrix.scalar(2);
        assertEquals(live + 1, QvTestSupport.heapArrayCount());
        NativeMatrix.free(k);
        assertEquals(live, QvTestSupport.heapArrayCount());
    }

    @Test
    void aStaleHandleIsRefusedWhileItsAddressHoldsAnotherObject() {
        Stale s = staleHandle();
        assertNotEquals(s.handle(), s.twin(), "the new object carries another tag");
        long live = QvTestSupport.heapArrayCount();
        long retagged = s.twin() ^ (1L << 63);
        for (long h : new long[] {s.handle(), retagged, s.twin() & ADDRESS_BITS}) {
            assertThrows(IllegalArgumentException.class, () -> NativeMatrix.data(h));
            assertThrows(IllegalArgumentException.class, () -> NativeMatrix.dims(h));
            assertThrows(IllegalArgumentException.class, () -> NativeMatrix.isUninitialized(h));
            assertThrows(IllegalArgumentException.class, () -> NativeMatrix.free(h));
        }
        assertEquals(live, QvTestSupport.heapArrayCount(), "free of the stale handle freed nothing");
        assertArrayEquals(new int[] {0, 0}, NativeMatrix.dims(s.twin()));
        assertArrayEquals(new double[0], NativeMatrix.data(s.twin()));
    }
}
