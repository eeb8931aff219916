package demo;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;

/**
 * Comma-separated numbers without a header, one row per line; blank lines are skipped. The demo, the tests and
 * the Java timings read their data through it.
 */
public final class Csv {
    private Csv() {}

    public static double[][] read(Path file) throws IOException {
        List<String> lines = Files.readAllLines(file);
        lines.removeIf(String::isBlank);
        double[][] rows = new double[lines.size()][];
        for (int i = 0; i < rows.length; i++) {
            String[] cells = lines.get(i).split(",");
            rows[i] = new double[cells.length];
            for (int j = 0; j < cells.length; j++) {
                try {
                    rows[i][j] = Double.parseDouble(cells[j].trim());
                } catch (NumberFormatException e) {
                    throw new IOException(file + ", line " + (i + 1) + ", field " + (j + 1) + ": not a number: "
                            + cells[j]);
                }
            }
        }
        return rows;
    }
}
