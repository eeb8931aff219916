import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.function.LongSupplier;
import java.util.stream.Stream;
import matlab.MathLibException;
import matlab.NativeMatrix;
import matlab.Quorvex;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/** nativeScaldat through the virtual machine: the three modes, and the error for any other mode. */
class ScaldatTest extends HandleOwner {
    private static final int ROWS = 4, COLS = 3;
    // Column-major: the columns are {1, 2, 4, 9}, {10, 10, 30, 50}, {-1, 0.5, 2, 0.25}.
    private static final double[] DATA = {1, 2, 4, 9, 10, 10, 30, 50, -1, 0.5, 2, 0.25};
    private static final String MESSAGE = "\"SCALING\" parameter must have a value of 1, 2 or 3";

    private long data() {
        return own(NativeMatrix.create(ROWS, COLS, DATA));
    }

    private long run(long data, long scaling) {
        long h = Quorvex.nativeScaldat(data, scaling);
        assertNotEquals(0L, h);
        return own(h);
    }

    private static double columnMean(double[] a, int rows, int j) {
        double s = 0;
        for (int i = 0; i < rows; i++) s += a[i + j * rows];
        return s / rows;
    }

    // The expected result computed here: column minus its mean, divided by its
    // deviation (normalised by rows - 1) when scaling.
    private static double[] expected(double[] a, int rows, int cols, boolean scale) {
        double[] out = new double[a.length];
        for (int j = 0; j < cols; j++) {
            double m = columnMean(a, rows, j), ss = 0;
            for (int i = 0; i < rows; i++) ss += (a[i + j * rows] - m) * (a[i + j * rows] - m);
            double sd = scale ? Math.sqrt(ss / (rows - 1)) : 1;
            for (int i = 0; i < rows; i++) out[i + j * rows] = (a[i + j * rows] - m) / sd;
        }
        return out;
    }

    @Test
    void modeOneReturnsTheDataUnchanged() {
        long sdata = run(data(), own(NativeMatrix.scalar(1)));
        assertArrayEquals(new int[] {ROWS, COLS}, NativeMatrix.dims(sdata));
        assertArrayEquals(DATA, NativeMatrix.data(sdata));
        long empty = run(own(NativeMatrix.empty()), own(NativeMatrix.scalar(1)));
        assertArrayEquals(new int[] {0, 0}, NativeMatrix.dims(empty));
    }

    @Test
    void modeTwoCentresEveryColumn() {
        long sdata = run(data(), own(NativeMatrix.scalar(2)));
        assertArrayEquals(new int[] {ROWS, COLS}, NativeMatrix.dims(sdata));
        assertArrayEquals(expected(DATA, ROWS, COLS, false), NativeMatrix.data(sdata), 1e-12);
    }

    @Test
    void modeThreeAutoscalesEveryColumn() {
        long data = data();
        long sdata = run(data, own(NativeMatrix.scalar(3)));
        assertArrayEquals(new int[] {ROWS, COLS}, NativeMatrix.dims(sdata));
        assertArrayEquals(expected(DATA, ROWS, COLS, true), NativeMatrix.data(sdata), 1e-12);
        // The input object is not changed.
        assertArrayEquals(DATA, NativeMatrix.data(data));
        // A one-row matrix is scaled along the row.
        long row = own(NativeMatrix.create(1, 3, new double[] {1, 2, 3}));
        assertArrayEquals(new double[] {-1, 0, 1}, NativeMatrix.data(run(row, own(NativeMatrix.scalar(3)))), 1e-15);
    }

    static Stream<Arguments> badModes() {
        return Stream.of(
                Arguments.of("1.5", (LongSupplier) () -> NativeMatrix.scalar(1.5)),
                Arguments.of("0", (LongSupplier) () -> NativeMatrix.scalar(0)),
                Arguments.of("4", (LongSupplier) () -> NativeMatrix.scalar(4)),
                Arguments.of("-1", (LongSupplier) () -> NativeMatrix.scalar(-1)),
                Arguments.of("NaN", (LongSupplier) () -> NativeMatrix.scalar(Double.NaN)),
                Arguments.of("empty", (LongSupplier) NativeMatrix::empty),
                Arguments.of("[2 3]", (LongSupplier) () -> NativeMatrix.create(1, 2, new double[] {2, 3})));
    }

    @ParameterizedTest(name = "scaling {0}")
    @MethodSource("badModes")
    void anyOtherModeThrowsMathLibException(String name, LongSupplier scaling) {
        long data = data();
        long mode = own(scaling.getAsLong());
        MathLibException e = assertThrows(MathLibException.class, () -> own(Quorvex.nativeScaldat(data, mode)));
        String text = e.getMessage();
        assertTrue(text.endsWith("\n"), text);
        String[] lines = text.split("\n", -1);
        assertEquals(4, lines.length, text);  // three lines, each ended by a newline
        assertEquals("RuntimeError", lines[0]);
        assertTrue(lines[1].startsWith("Exception!  File: "), lines[1]);
        assertEquals("    " + MESSAGE, lines[2]);
        assertEquals(50, MESSAGE.length());
        assertArrayEquals(DATA, NativeMatrix.data(data));
    }

    @Test
    void aModeOfEqualElementsSelectsThatMode() {
        long mode = own(NativeMatrix.create(1, 2, new double[] {2, 2}));
        assertArrayEquals(expected(DATA, ROWS, COLS, false), NativeMatrix.data(run(data(), mode)), 1e-12);
    }
}
