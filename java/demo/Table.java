package demo;

import java.io.PrintStream;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Locale;
import java.util.regex.Pattern;

/**
 * A table of text cells printed in aligned columns under a header row: columns of numbers are aligned right,
 * columns that hold any other text left.
 */
final class Table {
    private static final Pattern NUMBER = Pattern.compile("[-+]?[0-9.]+([eE][-+]?[0-9]+)?%?|NaN|[-+]?Infinity");

    private final String[] header;
    private final List<String[]> rows = new ArrayList<>();

    Table(String... header) {
        this.header = header;
    }

    /** A row of cells: strings as they are, numbers as String.valueOf gives them. */
    Table row(Object... cells) {
        if (cells.length != header.length) throw new IllegalArgumentException("a row of " + cells.length + " cells");
        String[] text = new String[cells.length];
        for (int k = 0; k < cells.length; k++) text[k] = String.valueOf(cells[k]);
        rows.add(text);
        return this;
    }

    void print(PrintStream out) {
        int[] width = new int[header.length];
        boolean[] numeric = new boolean[header.length];
        Arrays.fill(numeric, true);
        for (String[] r : allRows())
            for (int k = 0; k < r.length; k++) width[k] = Math.max(width[k], r[k].length());
        for (String[] r : rows)
            for (int k = 0; k < r.length; k++) numeric[k] &= NUMBER.matcher(r[k]).matches();
        for (String[] r : allRows()) {
            StringBuilder line = new StringBuilder("  ");
            for (int k = 0; k < r.length; k++) {
                if (k > 0) line.append("  ");
                line.append(String.format(Locale.ROOT, (numeric[k] ? "%" : "%-") + width[k] + "s", r[k]));
            }
            out.println(line.toString().stripTrailing());
        }
    }

    private List<String[]> allRows() {
        List<String[]> all = new ArrayList<>(rows.size() + 1);
        all.add(header);
        all.addAll(rows);
        return all;
    }

    /** A number with the given format, in the same notation whatever the user's locale. */
    static String num(String format, double v) {
        return String.format(Locale.ROOT, format, v);
    }
}
