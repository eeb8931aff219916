import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;
import static org.junit.jupiter.api.DynamicTest.dynamicTest;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.function.LongUnaryOperator;
import java.util.function.UnaryOperator;
import matlab.MathLibException;
import matlab.NativeMatrix;
import matlab.Quorvex;
import matlab.Tolvane;
import org.junit.jupiter.api.DynamicContainer;
import org.junit.jupiter.api.DynamicNode;
import org.junit.jupiter.api.TestFactory;
import org.junit.jupiter.api.function.Executable;

/**
 * Every native method of both libraries against bad handles, bad inputs and exhausted memory: a table of the
 * methods crossed with a table of faults. Each case ends in the documented result or in a MathLibException,
 * never in a crash; a failure leaves every object as it was (the result objects hold a sentinel beforehand),
 * no call changes its inputs, and no case leaves an object behind.
 */
class RobustnessTest extends HandleOwner {

    // ---- the methods --------------------------------------------------------------------------------

    /**
     * A value for an input: its dimensions (two or more) and its elements in column-major order, or the
     * uninitialised value (dims null) that a result holds when its analysis never assigned it.
     */
    record Value(int[] dims, double[] data) {
        static final Value UNINITIALIZED = new Value(null, new double[0]);

        static Value scalar(double v) {
            return new Value(new int[] {1, 1}, new double[] {v});
        }

        /** The matrix whose rows are given. */
        static Value rows(double[]... rows) {
            int r = rows.length, c = r == 0 ? 0 : rows[0].length;
            double[] a = new double[r * c];
            for (int i = 0; i < r; i++)
                for (int j = 0; j < c; j++) a[i + j * r] = rows[i][j];
            return new Value(new int[] {r, c}, a);
        }

        static Value row(double... v) {
            return new Value(new int[] {1, v.length}, v.clone());
        }

        static Value column(double... v) {
            return new Value(new int[] {v.length, 1}, v.clone());
        }

        static Value empty(int rows, int cols) {
            return new Value(new int[] {rows, cols}, new double[0]);
        }

        Value withElement(int k, double v) {
            double[] a = data.clone();
            a[k] = v;
            return new Value(dims, a);
        }

        long make() {
            return dims == null ? QvTestSupport.newUninitialized() : NativeMatrix.create(dims, data.clone());
        }
    }

    interface Call {
        long on(long[] h);
    }

    /**
     * A native method: its name, the names of its result handles (results 2..M) and of its input handles, a
     * call that takes the handles in that order, and inputs on which it completes.
     */
    record Method(String name, String[] results, String[] inputs, Call call, Value[] valid) {}

    private static String[] names(String... n) {
        return n;
    }

    private static Value[] values(Value... v) {
        return v;
    }

    private static Value s(double v) {
        return Value.scalar(v);
    }

    /** Six samples of two classes that three of four genes tell apart. */
    private static final Value DATA = Value.rows(
            new double[] {1.0, 5, 0.3, 2}, new double[] {1.2, 4, 0.1, 9}, new double[] {0.9, 6, 0.2, 4},
            new double[] {3.1, 1, 0.9, 3}, new double[] {2.8, 2, 1.1, 7}, new double[] {3.3, 0, 1.0, 5});
    /** The same with genes in rows, as fda_pred takes them. */
    private static final Value GENES_BY_SAMPLES = new Value(new int[] {4, 6}, transposed(DATA).data);
    private static final Value TREE = Value.row(1, 1, 1, 2, 2, 2);
    private static final Value LOADS = Value.rows(
            new double[] {0.5, 0.1}, new double[] {-0.2, 0.7}, new double[] {0.05, -0.6}, new double[] {0.8, 0.02});
    private static final Value IDENTITY4 = Value.rows(
            new double[] {1, 0, 0, 0}, new double[] {0, 1, 0, 0}, new double[] {0, 0, 1, 0}, new double[] {0, 0, 0, 1});
    /** A network of two metabolites and four reactions. */
    private static final Value NETWORK = Value.rows(new double[] {1, -1, 0, 0}, new double[] {0, 1, -1, -1});

    static final List<Method> METHODS = List.of(
            new Method("nativeAutosc", names("mx", "stdx"), names("x"),
                    h -> Quorvex.nativeAutosc(h[0], h[1], h[2]), values(DATA)),
            new Method("nativeScaldat", names(), names("data", "scaling"),
                    h -> Quorvex.nativeScaldat(h[0], h[1]), values(DATA, s(3))),
            new Method("nativeFda_repre_eig", names("gm", "scores", "loads", "mscores", "corr"),
                    names("data", "tree", "method"),
                    h -> Quorvex.nativeFda_repre_eig(h[0], h[1], h[2], h[3], h[4], h[5], h[6], h[7]),
                    values(DATA, TREE, s(1))),
            new Method("nativeFda_pred", names("tscores"),
                    names("data", "loads", "mscores", "discrim", "tnd_genes", "test_data"),
                    h -> Quorvex.nativeFda_pred(h[0], h[1], h[2], h[3], h[4], h[5], h[6]),
                    values(GENES_BY_SAMPLES, Value.column(1, -0.5), Value.column(-1, 1), Value.row(1, 2, 3, 4),
                            s(2), GENES_BY_SAMPLES)),
            new Method("nativeBasic_pca", names("v", "s", "mescl"), names("data"),
                    h -> Quorvex.nativeBasic_pca(h[0], h[1], h[2], h[3]), values(DATA)),
            new Method("nativePca_model", names("loads"), names("data", "v", "unused", "lv"),
                    h -> Quorvex.nativePca_model(h[0], h[1], h[2], h[3], h[4]),
                    values(DATA, IDENTITY4, Value.empty(0, 0), s(2))),
            new Method("nativeUnif", names("univf", "lamda", "pvalues"), names("data", "tree", "threshold", "cutoff"),
                    h -> Quorvex.nativeUnif(h[0], h[1], h[2], h[3], h[4], h[5], h[6]),
                    values(DATA, TREE, s(0), s(0.8))),
            new Method("nativeCval", names("determ", "genes_cross", "percentage"),
                    names("data", "tree", "threshold", "cutoff", "method", "num", "tn_gene"),
                    h -> Quorvex.nativeCval(h[0], h[1], h[2], h[3], h[4], h[5], h[6], h[7], h[8], h[9]),
                    values(DATA, TREE, s(0), s(0.5), s(1), s(2), s(2))),
            new Method("nativeRemovelow", names("kept_genes"), names("data", "loads", "threshold"),
                    h -> Quorvex.nativeRemovelow(h[0], h[1], h[2], h[3]), values(DATA, LOADS, s(0.2))),
            new Method("nativeCalcang", names("freq", "bin_centers"), names("loads", "hist_bins", "x_pc", "y_pc"),
                    h -> Quorvex.nativeCalcang(h[0], h[1], h[2], h[3], h[4], h[5]), values(LOADS, s(5), s(1), s(2))),
            new Method("nativeChoosebyangle", names("kept_genes"), names("data", "angles", "min_angle", "max_angle"),
                    h -> Quorvex.nativeChoosebyangle(h[0], h[1], h[2], h[3], h[4]),
                    values(DATA, Value.row(0.5, -2, 0.1, 3), s(-1), s(1))),
            new Method("nativeMinimalSet", names("iflag"), names("S"),
                    h -> Tolvane.nativeMinimalSet(h[0], h[1]), values(NETWORK)));

    private static Value transposed(Value v) {
        int r = v.dims[0], c = v.dims[1];
        double[] t = new double[r * c];
        for (int i = 0; i < r; i++)
            for (int j = 0; j < c; j++) t[j + i * c] = v.data[i + j * r];
        return new Value(new int[] {c, r}, t);
    }

    // ---- one call -----------------------------------------------------------------------------------

    private static final double SENTINEL = -12345.5;

    /** The objects of one call: result objects holding the sentinel, then the inputs. The test owns them. */
    private final class CallObjects {
        final Method m;
        final Value[] inputs;
        final long[] h;

        CallObjects(Method m, Value[] inputs) {
            this.m = m;
            this.inputs = inputs;
            h = new long[m.results.length + inputs.length];
            for (int k = 0; k < m.results.length; k++) h[k] = keep(NativeMatrix.scalar(SENTINEL));
            for (int k = 0; k < inputs.length; k++) h[m.results.length + k] = keep(inputs[k].make());
        }

        long result(int k) {  // the object of result k + 2
            return h[k];
        }

        /** The call on these handles, or on others put in their place. */
        long call(long[] handles) {
            return own(m.call.on(handles));
        }

        /** After a failure every object is as it was: the result objects hold the sentinel. */
        void assertUnchanged(long[] called) {
            for (int k = 0; k < m.results.length; k++)
                if (called[k] == h[k]) assertHolds(Value.scalar(SENTINEL), h[k], m.results[k]);
            assertInputsUnchanged();
        }

        void assertInputsUnchanged() {
            for (int k = 0; k < inputs.length; k++) assertHolds(inputs[k], h[m.results.length + k], m.inputs[k]);
        }
    }

    private static void assertHolds(Value want, long h, String what) {
        assertEquals(want.dims == null, NativeMatrix.isUninitialized(h), what);
        if (want.dims == null) return;
        assertArrayEquals(want.dims, NativeMatrix.dims(h), what);
        assertArrayEquals(want.data, NativeMatrix.data(h), what);  // NaN equals NaN here
    }

    private static boolean holdsSentinel(long h) {
        return Arrays.equals(new double[] {SENTINEL}, NativeMatrix.data(h));
    }

    /** The lines of a MathLibException's text; the first is its category. */
    private static String[] lines(MathLibException e) {
        return e.getMessage().split("\n", -1);
    }

    /** A case: whatever it makes is freed afterwards, and nothing else is left behind. */
    private DynamicNode test(String name, Executable body) {
        return dynamicTest(name, () -> {
            long live = QvTestSupport.heapArrayCount();
            try {
                body.execute();
            } finally {
                freeOwned();
            }
            assertEquals(live, QvTestSupport.heapArrayCount(), "objects left behind");
        });
    }

    private static String position(Method m, int k) {
        return k < m.results.length ? "result " + (k + 2) + " (" + m.results[k] + ")"
                                    : "input " + (k - m.results.length + 1) + " (" + m.inputs[k - m.results.length] + ")";
    }

    // ---- bad handles --------------------------------------------------------------------------------

    /** The live object at the address of the last stale handle made, 0 before any. */
    private long twin;

    /** A handle in place of a live one: how a caller may come to hold it. */
    record HandleFault(String name, LongUnaryOperator from) {}

    private final List<HandleFault> handleFaults = List.of(
            new HandleFault("0", live -> 0),
            new HandleFault("freed", live -> {
                long h = NativeMatrix.scalar(1);
                NativeMatrix.free(h);
                return h;
            }),
            new HandleFault("stale, its address holding a newer object", live -> {
                Stale stale = staleHandle();
                twin = stale.twin();
                return stale.handle();
            }),
            new HandleFault("never made", live -> 12345),
            new HandleFault("-1", live -> -1),
            new HandleFault("Long.MIN_VALUE", live -> Long.MIN_VALUE),
            new HandleFault("a live object's address under another tag", live -> live ^ (1L << 48)),
            new HandleFault("a live object's bare address", live -> live & ADDRESS_BITS),
            new HandleFault("inside a live object", live -> live + 8));

    @TestFactory
    List<DynamicNode> badHandles() {
        List<DynamicNode> methods = new ArrayList<>();
        for (Method m : METHODS) {
            List<DynamicNode> cases = new ArrayList<>();
            for (int k = 0; k < m.results.length + m.inputs.length; k++) {
                final int p = k;
                for (HandleFault f : handleFaults)
                    cases.add(test(position(m, p) + ": " + f.name(), () -> badHandle(m, p, f)));
            }
            methods.add(DynamicContainer.dynamicContainer(m.name(), cases));
        }
        return methods;
    }

    private void badHandle(Method m, int p, HandleFault f) {
        CallObjects o = new CallObjects(m, m.valid());
        long[] h = o.h.clone();
        twin = 0;
        h[p] = f.from().applyAsLong(o.h[p]);
        boolean input = p >= m.results.length;
        if (h[p] == 0 && !input) {
            // A result that is not wanted: the call completes, and the other results are assigned.
            assertNotEquals(0, o.call(h));
            for (int k = 0; k < m.results.length; k++)
                if (k != p) assertFalse(holdsSentinel(o.result(k)), m.results[k] + " is assigned");
            assertTrue(holdsSentinel(o.result(p)), "the object whose handle was not passed");
            o.assertInputsUnchanged();
            return;
        }
        MathLibException e = assertThrows(MathLibException.class, () -> o.call(h));
        String[] lines = lines(e);
        assertEquals("LogicError", lines[0], e.getMessage());
        String which = (input ? "Input handle " + (p - m.results.length + 1) : "Result handle " + (p + 2));
        assertTrue(lines[2].startsWith("    " + which + (h[p] == 0 ? " is 0" : " names no live matrix object")),
                e.getMessage());
        o.assertUnchanged(h);
        // The object now at the stale handle's address is another caller's, and is not reached.
        if (twin != 0) assertArrayEquals(new int[] {0, 0}, NativeMatrix.dims(twin));
    }

    // ---- bad inputs ---------------------------------------------------------------------------------

    /** An input in place of one that fits; null when the fault does not apply to it. */
    record ValueFault(String name, UnaryOperator<Value> from) {}

    private static final List<ValueFault> VALUE_FAULTS = List.of(
            new ValueFault("NaN", v -> s(Double.NaN)),
            new ValueFault("Inf", v -> s(Double.POSITIVE_INFINITY)),
            new ValueFault("-Inf", v -> s(Double.NEGATIVE_INFINITY)),
            new ValueFault("1e300", v -> s(1e300)),
            new ValueFault("NaN in it", v -> v.data.length == 0 ? null : v.withElement(0, Double.NaN)),
            new ValueFault("Inf in it", v -> v.data.length == 0 ? null : v.withElement(v.data.length - 1,
                    Double.POSITIVE_INFINITY)),
            new ValueFault("0 x 0", v -> Value.empty(0, 0)),
            new ValueFault("0 x 3", v -> Value.empty(0, 3)),
            new ValueFault("3 x 0", v -> Value.empty(3, 0)),
            new ValueFault("three-dimensional", v -> {
                double[] twice = Arrays.copyOf(v.data, 2 * v.data.length);
                System.arraycopy(v.data, 0, twice, v.data.length, v.data.length);
                return new Value(new int[] {v.dims[0], v.dims[1], 2}, twice);
            }),
            new ValueFault("transposed", v -> v.dims[0] == v.dims[1] ? null : transposed(v)),
            new ValueFault("1 x 2 of its first element", v -> v.data.length == 0 ? null
                    : Value.row(v.data[0], v.data[0])),
            new ValueFault("uninitialised, as a result never assigned", v -> Value.UNINITIALIZED));

    @TestFactory
    List<DynamicNode> badInputs() {
        List<DynamicNode> methods = new ArrayList<>();
        for (Method m : METHODS) {
            List<DynamicNode> cases = new ArrayList<>();
            for (int k = 0; k < m.inputs.length; k++) {
                final int p = k;
                for (ValueFault f : VALUE_FAULTS) {
                    Value bad = f.from().apply(m.valid()[p]);
                    if (bad == null) continue;
                    Value[] inputs = m.valid().clone();
                    inputs[p] = bad;
                    cases.add(test(position(m, m.results.length + p) + ": " + f.name(), () -> badInput(m, p, inputs)));
                }
            }
            methods.add(DynamicContainer.dynamicContainer(m.name(), cases));
        }
        return methods;
    }

    private void badInput(Method m, int p, Value[] inputs) {
        CallObjects o = new CallObjects(m, inputs);
        long result;
        try {
            result = o.call(o.h);
        } catch (MathLibException e) {
            assertEquals("RuntimeError", lines(e)[0], "a run-time error, not a refused handle: " + e.getMessage());
            o.assertUnchanged(o.h);
            documentedFailure(m, p, inputs[p], e);
            return;
        }
        assertNotEquals(0, result);
        assertFalse(mustFail(m, p, inputs[p]), "a documented failure completed");
        o.assertInputsUnchanged();
        documentedResult(m, p, inputs[p], o, result);
    }

    /** Whether the input is one of the faults that hold NaN or an infinity. */
    private static boolean notFinite(Value v) {
        return Arrays.stream(v.data).anyMatch(x -> !Double.isFinite(x));
    }

    /** Whether the input is a mode of scaldat: not empty, every element 1, 2 or 3 and all alike. */
    private static boolean isMode(Value v) {
        return v.data.length > 0 && Arrays.stream(v.data).allMatch(x -> x == v.data[0])
                && (v.data[0] == 1 || v.data[0] == 2 || v.data[0] == 3);
    }

    /** Inputs on which the method is documented to fail. */
    private static boolean mustFail(Method m, int p, Value bad) {
        switch (m.name()) {
            case "nativeScaldat":
                return p == 1 && !isMode(bad);  // no mode: the error of scaldat
            case "nativeMinimalSet":
                return notFinite(bad);  // the null space of S is not defined with NaN or Inf in S
            default:
                return false;
        }
    }

    /** What is documented of a failure of the method on these inputs. */
    private static void documentedFailure(Method m, int p, Value bad, MathLibException e) {
        // cval catches every failure in its body: no exception reaches Java.
        if (m.name().equals("nativeCval")) fail("nativeCval threw " + e.getMessage());
        // pca_model never reads its third input.
        if (m.name().equals("nativePca_model") && p == 2) fail("the unused input was read: " + e.getMessage());
        if (m.name().equals("nativeScaldat") && p == 1)
            assertEquals("    \"SCALING\" parameter must have a value of 1, 2 or 3", lines(e)[2]);
    }

    /** What is documented of a completed call of the method on these inputs. */
    private void documentedResult(Method m, int p, Value bad, CallObjects o, long result) {
        switch (m.name()) {
            case "nativeUnif": {
                // NaN criteria are ranked last and never selected; no p-value is NaN.
                double[] genes = NativeMatrix.data(result), univf = NativeMatrix.data(o.result(0)),
                        pvalues = NativeMatrix.data(o.result(2));
                for (double g : genes) assertTrue(g >= 1 && g == Math.floor(g), "a column number: " + g);
                for (double f : univf) assertFalse(Double.isNaN(f), "F of a selected gene");
                for (double q : pvalues) assertFalse(Double.isNaN(q), "p-value of a selected gene");
                assertEquals(genes.length, univf.length);
                assertTrue(pvalues.length == genes.length, "one p-value per selected gene");
                break;
            }
            case "nativeCval": {
                // A failure inside cval: all four results empty; otherwise a rate per number of genes.
                boolean failed = NativeMatrix.data(result).length == 0 && !NativeMatrix.isUninitialized(result);
                if (failed)
                    for (int k = 0; k < 3; k++)
                        assertArrayEquals(new int[] {0, 0}, NativeMatrix.dims(o.result(k)), m.results[k]);
                break;
            }
            case "nativePca_model": {
                // Any third input gives the same results.
                if (p == 2) {
                    CallObjects valid = new CallObjects(m, m.valid());
                    long scores = valid.call(valid.h);
                    assertArrayEquals(NativeMatrix.data(scores), NativeMatrix.data(result));
                    assertArrayEquals(NativeMatrix.data(valid.result(0)), NativeMatrix.data(o.result(0)));
                }
                break;
            }
            default:
                break;
        }
    }

    // ---- exhausted memory ---------------------------------------------------------------------------

    @TestFactory
    List<DynamicNode> resultObjectThatCannotBeAllocated() {
        List<DynamicNode> cases = new ArrayList<>();
        for (Method m : METHODS)
            cases.add(test(m.name(), () -> {
                CallObjects full = new CallObjects(m, m.valid());
                full.call(full.h);
                CallObjects o = new CallObjects(m, m.valid());
                long result;
                QvTestSupport.failNextMallocs(1);
                try {
                    result = o.call(o.h);
                } finally {
                    QvTestSupport.failNextMallocs(0);
                }
                // 0 without an exception; results 2..M are in the caller's objects.
                assertEquals(0, result);
                for (int k = 0; k < m.results.length; k++)
                    assertArrayEquals(NativeMatrix.data(full.result(k)), NativeMatrix.data(o.result(k)), m.results[k]);
                o.assertInputsUnchanged();
            }));
        return cases;
    }

    /** Inputs in place of valid ones, at the given positions. */
    record Huge(String method, String what, int[] positions, Value[] values) {}

    /**
     * Inputs whose results no machine has memory for: a count of 1e15 (8 PB of positions), or a width of 5e6
     * where the analysis forms a square of it (200 TB). Both lie beyond every address space, so the allocation
     * fails at once, however the system overcommits.
     */
    private static List<Huge> hugeInputs() {
        double[] ones = new double[5_000_000];
        Arrays.fill(ones, 1);
        Value wide = Value.row(ones);
        Value classOf1e15 = Value.row(1, 1, 1, 2, 2, 1e15);
        return List.of(
                new Huge("nativeFda_repre_eig", "data 1 x 5e6: its scatter matrices", new int[] {0}, values(wide)),
                new Huge("nativeFda_pred", "tnd_genes 1e15", new int[] {4}, values(s(1e15))),
                new Huge("nativePca_model", "lv 1e15", new int[] {3}, values(s(1e15))),
                new Huge("nativeUnif", "a class 1e15", new int[] {1}, values(classOf1e15)),
                new Huge("nativeCval", "a class 1e15", new int[] {1}, values(classOf1e15)),
                new Huge("nativeCval", "method 2, num 1e15", new int[] {4, 5}, values(s(2), s(1e15))),
                new Huge("nativeMinimalSet", "S 1 x 5e6: its null space basis", new int[] {0}, values(wide)));
    }

    @TestFactory
    List<DynamicNode> inputsThatNoMemoryCanHold() {
        List<DynamicNode> cases = new ArrayList<>();
        for (Huge c : hugeInputs()) {
            Method m = METHODS.stream().filter(x -> x.name().equals(c.method())).findFirst().orElseThrow();
            Value[] inputs = m.valid().clone();
            for (int k = 0; k < c.positions().length; k++) inputs[c.positions()[k]] = c.values()[k];
            cases.add(test(c.method() + ": " + c.what(), () -> {
                CallObjects o = new CallObjects(m, inputs);
                if (m.name().equals("nativeCval")) {
                    // cval's failure path: empty results and no exception.
                    long errorRate = o.call(o.h);
                    assertArrayEquals(new int[] {0, 0}, NativeMatrix.dims(errorRate));
                    for (int k = 0; k < m.results.length; k++)
                        assertArrayEquals(new int[] {0, 0}, NativeMatrix.dims(o.result(k)), m.results[k]);
                    o.assertInputsUnchanged();
                    return;
                }
                MathLibException e = assertThrows(MathLibException.class, () -> o.call(o.h));
                assertEquals("RuntimeError", lines(e)[0], e.getMessage());
                assertEquals("    Out of memory.", lines(e)[2], e.getMessage());
                o.assertUnchanged(o.h);
            }));
        }
        return cases;
    }
}
