package demo;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;

/**
 * A scatter or line plot written as plain SVG text: a frame with ticks and grid lines at round values, axis
 * labels, a title, series of points (joined by a line or not) and a legend.
 */
final class SvgPlot {
    private static final int WIDTH = 640, HEIGHT = 440;
    private static final int LEFT = 70, RIGHT = 150, TOP = 40, BOTTOM = 55;

    private final String title, xLabel, yLabel;
    private final Axis x, y;
    private final List<String> body = new ArrayList<>();
    private final List<String[]> legend = new ArrayList<>();  // colour, text

    /** A plot whose axes cover at least [xMin, xMax] and [yMin, yMax], widened to round values. */
    SvgPlot(String title, String xLabel, String yLabel, double xMin, double xMax, double yMin, double yMax) {
        this.title = title;
        this.xLabel = xLabel;
        this.yLabel = yLabel;
        this.x = new Axis(xMin, xMax, LEFT, WIDTH - RIGHT);
        this.y = new Axis(yMin, yMax, HEIGHT - BOTTOM, TOP);
    }

    /** Points joined in order by a line. */
    SvgPlot line(double[] xs, double[] ys, String colour, String label) {
        StringBuilder points = new StringBuilder();
        for (int k = 0; k < xs.length; k++) points.append(k == 0 ? "" : " ").append(f(x.at(xs[k]))).append(',')
                .append(f(y.at(ys[k])));
        body.add("<polyline fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"2\" points=\"" + points + "\"/>");
        return points(xs, ys, colour, label, 3);
    }

    /** Points as dots. */
    SvgPlot points(double[] xs, double[] ys, String colour, String label) {
        return points(xs, ys, colour, label, 5);
    }

    private SvgPlot points(double[] xs, double[] ys, String colour, String label, double radius) {
        body.add("<g fill=\"" + colour + "\" stroke=\"white\" stroke-width=\"0.8\">");
        for (int k = 0; k < xs.length; k++)
            body.add("  " + circle(x.at(xs[k]), y.at(ys[k]), radius, ""));
        body.add("</g>");
        legend.add(new String[] {colour, label});
        return this;
    }

    /** A ring around one point with a note beside it. */
    SvgPlot mark(double px, double py, String note) {
        double cx = x.at(px), cy = y.at(py);
        body.add(circle(cx, cy, 8, " fill=\"none\" stroke=\"black\" stroke-width=\"1.5\""));
        body.add(text(cx + 10, cy - 10, "start", 12, note));
        return this;
    }

    void write(Path file) throws IOException {
        List<String> svg = new ArrayList<>();
        svg.add("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        svg.add("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + WIDTH + "\" height=\"" + HEIGHT
                + "\" viewBox=\"0 0 " + WIDTH + " " + HEIGHT + "\" font-family=\"sans-serif\">");
        svg.add("<rect width=\"100%\" height=\"100%\" fill=\"white\"/>");
        svg.add(text(WIDTH / 2.0, 24, "middle", 16, title));
        for (double t : x.ticks()) {
            svg.add(gridLine(x.at(t), y.lo, x.at(t), y.hi));
            svg.add(text(x.at(t), y.lo + 18, "middle", 12, x.label(t)));
        }
        for (double t : y.ticks()) {
            svg.add(gridLine(x.lo, y.at(t), x.hi, y.at(t)));
            svg.add(text(x.lo - 8, y.at(t) + 4, "end", 12, y.label(t)));
        }
        svg.add("<rect x=\"" + f(x.lo) + "\" y=\"" + f(y.hi) + "\" width=\"" + f(x.hi - x.lo) + "\" height=\""
                + f(y.lo - y.hi) + "\" fill=\"none\" stroke=\"black\"/>");
        svg.add(text((x.lo + x.hi) / 2, HEIGHT - 14, "middle", 13, xLabel));
        svg.add("<text transform=\"translate(18," + f((y.lo + y.hi) / 2) + ") rotate(-90)\" text-anchor=\"middle\" "
                + "font-size=\"13\">" + escape(yLabel) + "</text>");
        svg.addAll(body);
        for (int k = 0; k < legend.size(); k++) {
            double ly = TOP + 12 + 20 * k;
            svg.add(circle(x.hi + 18, ly - 4, 5, " fill=\"" + legend.get(k)[0] + "\""));
            svg.add(text(x.hi + 30, ly, "start", 12, legend.get(k)[1]));
        }
        svg.add("</svg>");
        Files.createDirectories(file.toAbsolutePath().getParent());
        Files.write(file, svg, StandardCharsets.UTF_8);
    }

    private static String circle(double cx, double cy, double r, String attributes) {
        return "<circle cx=\"" + f(cx) + "\" cy=\"" + f(cy) + "\" r=\"" + f(r) + "\"" + attributes + "/>";
    }

    private static String gridLine(double x1, double y1, double x2, double y2) {
        return "<line x1=\"" + f(x1) + "\" y1=\"" + f(y1) + "\" x2=\"" + f(x2) + "\" y2=\"" + f(y2)
                + "\" stroke=\"#dddddd\"/>";
    }

    private static String text(double x, double y, String anchor, int size, String s) {
        return "<text x=\"" + f(x) + "\" y=\"" + f(y) + "\" text-anchor=\"" + anchor + "\" font-size=\"" + size + "\">"
                + escape(s) + "</text>";
    }

    private static String escape(String s) {
        return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace("\"", "&quot;");
    }

    /** A coordinate with two decimals, in the notation SVG reads whatever the user's locale. */
    private static String f(double v) {
        return String.format(Locale.ROOT, "%.2f", v);
    }

    /** One axis: data values from min to max, widened to whole steps, onto pixels from lo to hi. */
    private static final class Axis {
        final double lo, hi, step, min, max;

        Axis(double dataMin, double dataMax, double lo, double hi) {
            if (!(dataMax > dataMin)) {  // a single value, or none: a unit range about it
                dataMin = Double.isFinite(dataMin) ? dataMin - 0.5 : 0;
                dataMax = dataMin + 1;
            }
            this.lo = lo;
            this.hi = hi;
            this.step = roundStep((dataMax - dataMin) / 5);
            this.min = Math.floor(dataMin / step) * step;
            this.max = Math.ceil(dataMax / step) * step;
        }

        /** 1, 2 or 5 times a power of ten, the least not below raw. */
        private static double roundStep(double raw) {
            double power = Math.pow(10, Math.floor(Math.log10(raw)));
            for (double m : new double[] {1, 2, 5})
                if (m * power >= raw * (1 - 1e-9)) return m * power;
            return 10 * power;
        }

        double at(double v) {
            return lo + (v - min) / (max - min) * (hi - lo);
        }

        List<Double> ticks() {
            List<Double> t = new ArrayList<>();
            long count = Math.round((max - min) / step);
            for (long k = 0; k <= count; k++) t.add(min + k * step);
            return t;
        }

        String label(double v) {
            int decimals = (int) Math.max(0, -Math.floor(Math.log10(step) + 1e-9));
            return String.format(Locale.ROOT, "%." + decimals + "f", Math.abs(v) < step / 2 ? 0.0 : v);
        }
    }
}
