import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Enumeration;
import java.util.List;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.TimeUnit;
import java.util.jar.JarEntry;
import java.util.jar.JarFile;
import java.util.stream.Stream;
import matlab.MathLibException;
import matlab.NativeMatrix;
import matlab.Quorvex;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/** nativeAutosc through the virtual machine: the handle convention, the exception path and its refusals. */
class AutoscTest extends HandleOwner {
    private static final double R2 = Math.sqrt(2);
    /** x = [5 1; 5 3], column-major. */
    private static final double[] X = {5, 5, 1, 3};
    private static final double[] AX = {Double.NaN, Double.NaN, -1 / R2, 1 / R2};


    private long x() {
        return own(NativeMatrix.create(2, 2, X));
    }

    private long threeD() {
        return own(NativeMatrix.create(new int[] {2, 2, 2}, new double[] {1, 2, 3, 4, 5, 6, 7, 8}));
    }

    private static void assertData(double[] want, long h) {
        assertArrayEquals(want, NativeMatrix.data(h), 1e-15);
    }

    @Test
    void allResultHandlesZeroGiveAxAlone() {
        long x = x();
        long ax = own(Quorvex.nativeAutosc(0, 0, x));
        assertArrayEquals(new int[] {2, 2}, NativeMatrix.dims(ax));
        assertData(AX, ax);
        assertData(X, x);
    }

    @Test
    void resultsTwoAndThreeGoIntoTheCallersObjects() {
        long x = x();
        long mx = own(NativeMatrix.empty()), stdx = own(NativeMatrix.scalar(-1));
        long ax = own(Quorvex.nativeAutosc(mx, stdx, x));
        assertData(AX, ax);
        assertData(new double[] {5, 2}, mx);
        assertData(new double[] {0, R2}, stdx);
    }

    @Test
    void resultHandleEqualToTheInputHandle() {
        // The analysis sees the old value; the object receives the result afterwards.
        long x = own(NativeMatrix.create(1, 3, new double[] {1, 2, 3}));
        long ax = own(Quorvex.nativeAutosc(x, 0, x));
        assertData(new double[] {-1, 0, 1}, ax);
        assertData(new double[] {2}, x);

        long y = own(NativeMatrix.create(1, 3, new double[] {1, 3, 5}));
        long ay = own(Quorvex.nativeAutosc(0, y, y));
        assertData(new double[] {-1, 0, 1}, ay);
        assertData(new double[] {2}, y);
    }

    @Test
    void twoResultHandlesNamingOneObjectEndWithTheLater() {
        long x = x();
        long both = own(NativeMatrix.empty());
        own(Quorvex.nativeAutosc(both, both, x));
        assertData(new double[] {0, R2}, both);
    }

    @Test
    void failureThrowsMathLibExceptionAndLeavesResultObjects() {
        long x = threeD();
        long mx = own(NativeMatrix.scalar(7)), stdx = own(NativeMatrix.create(1, 2, new double[] {8, 9}));
        MathLibException e = assertThrows(MathLibException.class, () -> Quorvex.nativeAutosc(mx, stdx, x));
        String[] lines = e.getMessage().split("\n", -1);
        assertEquals(4, lines.length, e.getMessage());
        assertEquals("RuntimeError", lines[0]);
        assertTrue(lines[1].matches("Exception!  File: runtime/\\w+\\.cpp, Line: [1-9][0-9]*"), lines[1]);
        assertEquals("    Matrix dimensions must agree.", lines[2]);
        assertEquals("", lines[3], "the text ends with a newline");
        assertData(new double[] {7}, mx);
        assertData(new double[] {8, 9}, stdx);
        assertArrayEquals(new int[] {2, 2, 2}, NativeMatrix.dims(x));
    }

    @Test
    void missingExceptionClassLeavesTheLookupErrorPending(@TempDir Path dir) throws Exception {
        try (JarFile jar = new JarFile(System.getProperty("qv.jar"))) {
            for (Enumeration<JarEntry> en = jar.entries(); en.hasMoreElements(); ) {
                JarEntry entry = en.nextElement();
                if (entry.isDirectory() || !entry.getName().endsWith(".class")) continue;
                if (entry.getName().equals("matlab/MathLibException.class")) continue;
                Path target = dir.resolve(entry.getName());
                Files.createDirectories(target.getParent());
                try (InputStream in = jar.getInputStream(entry)) {
                    Files.copy(in, target);
                }
            }
        }
        assertFalse(Files.exists(dir.resolve("matlab/MathLibException.class")));
        assertTrue(Files.exists(dir.resolve("matlab/Quorvex.class")));

        Process child = new ProcessBuilder(
                        System.getProperty("qv.java"),
                        "-Xcheck:jni",
                        "-Djava.library.path=" + System.getProperty("qv.lib"),
                        "-cp",
                        dir + System.getProperty("path.separator") + System.getProperty("qv.testjar"),
                        "NoExceptionClassMain")
                .redirectErrorStream(true)
                .start();
        String out;
        try (InputStream in = child.getInputStream()) {
            out = new String(in.readAllBytes(), StandardCharsets.UTF_8);
        }
        assertTrue(child.waitFor(60, TimeUnit.SECONDS));
        assertEquals(0, child.exitValue(), out);
        assertTrue(out.contains("caught java.lang.NoClassDefFoundError: matlab/MathLibException\n"), out);
        assertTrue(out.contains("then [-1.0, 0.0, 1.0]\n"), out);
        assertFalse(out.contains("WARNING"), out);
    }

    /**
     * Handle roles: a live object, 0, a freed object, a freed object whose address now holds another live
     * object, a handle never made.
     */
    static Stream<Arguments> badHandles() {
        return Stream.of(
                Arguments.of("input 0", "live", "live", "zero", "Input handle 1 is 0"),
                Arguments.of("input freed", "live", "live", "freed", "Input handle 1 names no live matrix object"),
                Arguments.of("input stale", "live", "live", "stale", "Input handle 1 names no live matrix object"),
                Arguments.of("result stale", "live", "stale", "live", "Result handle 3 names no live matrix object"),
                Arguments.of("input never made", "zero", "zero", "never", "Input handle 1 names no live matrix object"),
                Arguments.of("result freed", "freed", "live", "live", "Result handle 2 names no live matrix object"),
                Arguments.of(
                        "result never made", "live", "never", "live", "Result handle 3 names no live matrix object"));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("badHandles")
    void badHandlesAreRefusedWithAClearMessage(String name, String mxRole, String stdxRole, String xRole, String says) {
        long live = own(NativeMatrix.scalar(7));
        long liveX = x();
        long freed = NativeMatrix.scalar(1);
        NativeMatrix.free(freed);
        Stale stale = staleHandle();
        long[] h = new long[3];
        String[] roles = {mxRole, stdxRole, xRole};
        for (int k = 0; k < 3; k++) {
            switch (roles[k]) {
                case "live": h[k] = k == 2 ? liveX : live; break;
                case "zero": h[k] = 0; break;
                case "freed": h[k] = freed; break;
                case "stale": h[k] = stale.handle(); break;
                default: h[k] = 12345; break;
            }
        }
        MathLibException e = assertThrows(MathLibException.class, () -> Quorvex.nativeAutosc(h[0], h[1], h[2]));
        String[] lines = e.getMessage().split("\n", -1);
        assertEquals(5, lines.length, e.getMessage());
        assertEquals("LogicError", lines[0]);
        assertTrue(lines[2].startsWith("    " + says), e.getMessage());
        assertEquals("", lines[4]);
        assertData(new double[] {7}, live);
        assertArrayEquals(new int[] {0, 0}, NativeMatrix.dims(stale.twin()), "the object at the stale address");

        // The virtual machine is unharmed: a sound call goes on working.
        assertData(AX, own(Quorvex.nativeAutosc(0, 0, liveX)));
    }

    @Test
    void resultObjectThatCannotBeAllocatedGivesZeroWithoutException() {
        long x = x();
        long mx = own(NativeMatrix.empty()), stdx = own(NativeMatrix.empty());
        long live = QvTestSupport.heapArrayCount();
        long ax;
        QvTestSupport.failNextMallocs(1);
        try {
            ax = Quorvex.nativeAutosc(mx, stdx, x);
        } finally {
            QvTestSupport.failNextMallocs(0);
        }
        assertEquals(0, ax);
        assertData(new double[] {5, 2}, mx);
        assertData(new double[] {0, R2}, stdx);
        assertEquals(live, QvTestSupport.heapArrayCount(), "nothing is left allocated");
    }

    @Test
    void callsFromSeveralThreadsAtOnce() throws Exception {
        final int threads = 8, calls = 200;
        long x = own(NativeMatrix.create(4, 3, new double[] {1, 2, 3, 4, 0, 0, 1, 1, -5, 7, 2, 9}));
        long bad = threeD();
        long mx0 = own(NativeMatrix.empty()), stdx0 = own(NativeMatrix.empty());
        long ax0 = own(Quorvex.nativeAutosc(mx0, stdx0, x));
        double[] wantAx = NativeMatrix.data(ax0), wantMx = NativeMatrix.data(mx0), wantStdx = NativeMatrix.data(stdx0);
        long live = QvTestSupport.heapArrayCount();

        ExecutorService pool = Executors.newFixedThreadPool(threads);
        try {
            List<Future<?>> done = new ArrayList<>();
            for (int t = 0; t < threads; t++) {
                done.add(pool.submit(() -> {
                    long mx = NativeMatrix.empty(), stdx = NativeMatrix.empty();
                    try {
                        for (int k = 0; k < calls; k++) {
                            if (k % 25 == 7) {  // the exception path, interleaved with sound calls
                                assertThrows(MathLibException.class, () -> Quorvex.nativeAutosc(mx, stdx, bad));
                                continue;
                            }
                            long ax = Quorvex.nativeAutosc(mx, stdx, x);
                            try {
                                assertArrayEquals(wantAx, NativeMatrix.data(ax));
                                assertArrayEquals(wantMx, NativeMatrix.data(mx));
                                assertArrayEquals(wantStdx, NativeMatrix.data(stdx));
                            } finally {
                                NativeMatrix.free(ax);
                            }
                        }
                    } finally {
                        NativeMatrix.free(mx);
                        NativeMatrix.free(stdx);
                    }
                    return null;
                }));
            }
            for (Future<?> f : done) f.get(120, TimeUnit.SECONDS);
        } finally {
            pool.shutdownNow();
        }
        assertEquals(live, QvTestSupport.heapArrayCount(), "every object made is freed");
        assertArrayEquals(new double[] {1, 2, 3, 4, 0, 0, 1, 1, -5, 7, 2, 9}, NativeMatrix.data(x));
    }
}
