import demo.Csv;
import java.io.IOException;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Random;
import java.util.function.LongSupplier;
import matlab.NativeMatrix;
import matlab.Quorvex;

/**
 * Timings of the native methods as a Java caller sees them: the median of 15 calls, each timed alone with its
 * result objects made and freed around it, after five calls to warm up. Run by {@code ./run bench} after the
 * C++ benchmarks, in the layout of their table: each row bears the name of the C++ benchmark that times the
 * same call at the same size, and says what it times. The data folder (golub) is the first argument.
 */
public final class JniTiming {
    private static final int CALLS = 15;
    private static final int WARM_UP = 5;

    /** One row of the table: a timed call and what it times (the analysis and its input size). */
    private record Row(String name, String description, double medianMs) {}

    private JniTiming() {}

    public static void main(String[] args) throws IOException {
        Path data = Path.of(args.length > 0 ? args[0] : "examples/data");
        double[][] golub = Csv.read(data.resolve("golub_expression.csv"));
        double[] labels = Csv.read(data.resolve("golub_labels.csv"))[0];

        long large = NativeMatrix.create(128, 12625, randomColumnMajor(128, 12625, 1));
        long centred = NativeMatrix.create(128, 12625, centredColumns(randomColumnMajor(128, 12625, 2), 128, 12625));
        long golubAll = NativeMatrix.create(golub.length, golub[0].length, columnMajor(golub, golub[0].length));
        long golub200 = NativeMatrix.create(golub.length, 200, columnMajor(golub, 200));
        long tree = NativeMatrix.create(1, labels.length, labels);
        long one = NativeMatrix.scalar(1);

        List<Row> rows = new ArrayList<>();
        rows.add(time("Autosc128x12625", "nativeAutosc on random 128 samples x 12625 genes", () -> {
            long mx = NativeMatrix.empty(), stdx = NativeMatrix.empty();
            return freeAll(Quorvex.nativeAutosc(mx, stdx, large), mx, stdx);
        }));
        rows.add(time("BasicPcaCentred128x12625",
                "nativeBasic_pca on random 128 samples x 12625 genes, columns centred", () -> pca(centred)));
        rows.add(time("BasicPcaGolub38x3051", "nativeBasic_pca on golub, 38 samples x 3051 genes",
                () -> pca(golubAll)));
        rows.add(time("FdaRepreEigGolub/200",
                "nativeFda_repre_eig, method 1, on golub's first genes, 38 samples x 200 genes", () -> {
                    long gm = NativeMatrix.empty(), scores = NativeMatrix.empty(), loads = NativeMatrix.empty();
                    long mscores = NativeMatrix.empty(), corr = NativeMatrix.empty();
                    return freeAll(Quorvex.nativeFda_repre_eig(gm, scores, loads, mscores, corr, golub200, tree, one),
                            gm, scores, loads, mscores, corr);
                }));
        for (long h : new long[] {large, centred, golubAll, golub200, tree, one}) NativeMatrix.free(h);
        print(rows);
    }

    private static long pca(long x) {
        long v = NativeMatrix.empty(), s = NativeMatrix.empty(), mescl = NativeMatrix.empty();
        return freeAll(Quorvex.nativeBasic_pca(v, s, mescl, x), v, s, mescl);
    }

    private static long freeAll(long result, long... others) {
        if (result == 0) throw new IllegalStateException("the call returned no result");
        NativeMatrix.free(result);
        for (long h : others) NativeMatrix.free(h);
        return result;
    }

    private static Row time(String name, String description, LongSupplier call) {
        if (description.isBlank()) throw new IllegalArgumentException(name + " has no description");
        for (int k = 0; k < WARM_UP; k++) call.getAsLong();
        double[] ms = new double[CALLS];
        for (int k = 0; k < CALLS; k++) {
            long start = System.nanoTime();
            call.getAsLong();
            ms[k] = (System.nanoTime() - start) / 1e6;
        }
        Arrays.sort(ms);
        return new Row(name, description, ms[CALLS / 2]);
    }

    /** The table in the layout of the C++ benchmarks' own: a repetition here is one call. */
    private static void print(List<Row> rows) {
        int width = "Benchmark".length();
        for (Row row : rows) width = Math.max(width, row.name().length());
        String runs = CALLS + " x 1";
        System.out.printf("%nJNI timings, time per call in ms: the median of %d calls, each timed alone after %d to"
                + " warm up%n", CALLS, WARM_UP);
        System.out.printf("%-" + width + "s  %11s  %-12s  %s%n", "Benchmark", "Median (ms)", "Reps x calls",
                "What it times");
        for (Row row : rows)
            System.out.printf("%-" + width + "s  %11.3f  %-12s  %s%n", row.name(), row.medianMs(), runs,
                    row.description());
    }

    private static double[] randomColumnMajor(int rows, int cols, long seed) {
        Random random = new Random(seed);
        double[] x = new double[rows * cols];
        for (int k = 0; k < x.length; k++) x[k] = random.nextGaussian();
        return x;
    }

    private static double[] centredColumns(double[] x, int rows, int cols) {
        for (int j = 0; j < cols; j++) {
            double total = 0;
            for (int i = 0; i < rows; i++) total += x[i + j * rows];
            double mean = total / rows;
            for (int i = 0; i < rows; i++) x[i + j * rows] -= mean;
        }
        return x;
    }

    private static double[] columnMajor(double[][] rows, int cols) {
        double[] x = new double[rows.length * cols];
        for (int i = 0; i < rows.length; i++)
            for (int j = 0; j < cols; j++) x[i + j * rows.length] = rows[i][j];
        return x;
    }
}
