import demo.Csv;
import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.file.Path;
import java.nio.file.Paths;

/** The golub data set of examples/data (property qv.data), read once: 38 samples by 3051 genes, two classes. */
final class Golub {
    static final int SAMPLES, GENES;
    /** The expression matrix, row by row (sample i, gene j at i * GENES + j). */
    private static final double[] ROW_MAJOR;
    /** The class label of each sample, 1 or 2. */
    private static final double[] LABELS;

    static {
        try {
            Path dir = Paths.get(System.getProperty("qv.data"));
            double[][] rows = Csv.read(dir.resolve("golub_expression.csv"));
            SAMPLES = rows.length;
            GENES = rows[0].length;
            ROW_MAJOR = new double[SAMPLES * GENES];
            for (int i = 0; i < SAMPLES; i++) System.arraycopy(rows[i], 0, ROW_MAJOR, i * GENES, GENES);
            LABELS = Csv.read(dir.resolve("golub_labels.csv"))[0];
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }

    private Golub() {}

    static double at(int sample, int gene) {
        return ROW_MAJOR[sample * GENES + gene];
    }

    static double[] rowMajor() {
        return ROW_MAJOR.clone();
    }

    /** Samples in rows, genes in columns, column by column, as a matrix handle holds it. */
    static double[] columnMajor() {
        double[] a = new double[SAMPLES * GENES];
        for (int i = 0; i < SAMPLES; i++)
            for (int j = 0; j < GENES; j++) a[i + j * SAMPLES] = at(i, j);
        return a;
    }

    static double[] labels() {
        return LABELS.clone();
    }
}
