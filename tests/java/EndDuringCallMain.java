import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.Random;
import matlab.NativeMatrix;
import matlab.Quorvex;
import matlab.Tolvane;

/**
 * Run in a child virtual machine that is ended while a native call runs: a daemon thread calls one long
 * analysis over and over, and prints "calling" just before its first call. Arguments: the analysis (cval,
 * basic_pca or MinimalSet); then "exit" and a delay in milliseconds, after which the main thread calls
 * System.exit(3), or "signal", when the main thread waits to be ended from outside.
 */
public final class EndDuringCallMain {
    private EndDuringCallMain() {}

    public static void main(String[] args) throws Exception {
        Runnable calls = switch (args[0]) {
            case "cval" -> cval();
            case "basic_pca" -> basicPca();
            case "MinimalSet" -> minimalSet();
            default -> throw new IllegalArgumentException(args[0]);
        };
        Thread worker = new Thread(() -> {
            System.out.println("calling");
            System.out.flush();
            calls.run();
        });
        worker.setDaemon(true);
        worker.start();
        if (args[1].equals("exit")) {
            Thread.sleep(Long.parseLong(args[2]));
            System.exit(3);
        }
        worker.join();
    }

    private static long gaussian(int rows, int cols, long seed) {
        Random random = new Random(seed);
        double[] d = new double[rows * cols];
        for (int k = 0; k < d.length; k++) d[k] = random.nextGaussian();
        return NativeMatrix.create(rows, cols, d);
    }

    /** Random splits of 60 samples by 2000 genes, a million of them, each selecting genes with unif. */
    private static Runnable cval() {
        long data = gaussian(60, 2000, 1);
        double[] labels = new double[60];
        for (int i = 0; i < labels.length; i++) labels[i] = i < 30 ? 1 : 2;
        long tree = NativeMatrix.create(1, 60, labels);
        long threshold = NativeMatrix.scalar(Double.NEGATIVE_INFINITY), cutoff = NativeMatrix.scalar(0.95);
        long method = NativeMatrix.scalar(2), num = NativeMatrix.scalar(1e6), tnGene = NativeMatrix.scalar(5);
        return () -> {
            for (;;) NativeMatrix.free(Quorvex.nativeCval(0, 0, 0, data, tree, threshold, cutoff, method, num, tnGene));
        };
    }

    /** Principal components of 2500 samples by 2500 genes: a product and a decomposition of 2500 x 2500. */
    private static Runnable basicPca() {
        long data = gaussian(2500, 2500, 2);
        return () -> {
            for (;;) NativeMatrix.free(Quorvex.nativeBasic_pca(0, 0, 0, data));
        };
    }

    /** The minimal sets of the salmonella network, 2436 x 3357. */
    private static Runnable minimalSet() throws IOException {
        List<String> lines = Files.readAllLines(Path.of(System.getProperty("qv.data"), "salmonella", "S.txt"));
        String[] size = lines.get(0).trim().split("\\s+");
        int rows = Integer.parseInt(size[0]), cols = Integer.parseInt(size[1]);
        double[] s = new double[rows * cols];
        for (String line : lines.subList(1, lines.size())) {
            String[] t = line.trim().split("\\s+");
            s[Integer.parseInt(t[0]) - 1 + (Integer.parseInt(t[1]) - 1) * rows] = Double.parseDouble(t[2]);
        }
        long network = NativeMatrix.create(rows, cols, s);
        return () -> {
            for (;;) {
                long iflag = NativeMatrix.empty();
                NativeMatrix.free(Tolvane.nativeMinimalSet(iflag, network));
                NativeMatrix.free(iflag);
            }
        };
    }
}
