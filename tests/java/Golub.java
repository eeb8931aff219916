import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.Arrays;
import java.util.List;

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
            List<String> lines = Files.readAllLines(dir.resolve("golub_expression.csv"));
            lines.removeIf(String::isBlank);
            SAMPLES = lines.size();
            GENES = parse(lines.get(0)).length;
            ROW_MAJOR = new double[SAMPLES * GENES];
            for (int i = 0; i < SAMPLES; i++) System.arraycopy(parse(lines.get(i)), 0, ROW_MAJOR, i * GENES, GENES);
            LABELS = parse(Files.readAllLines(dir.resolve("golub_labels.csv")).get(0));
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }

    private Golub() {}

    private static double[] parse(String line) {
        return Arrays.stream(line.trim().split(",")).mapToDouble(Double::parseDouble).toArray();
    }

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
